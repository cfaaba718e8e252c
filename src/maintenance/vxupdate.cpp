/*
 * Brings the installation's tables to their current form, report set by report set. vxupdate opens
 * the report-set table exclusively, routes progress and questions to the upgrade's windows, and
 * for each undeleted row with a request file loads the row into the settings, runs updatefls and
 * writes the file names back. updateSystemObjects then stores the table structures in VXSYSOBJ and
 * creates the folder tables that sets lack. Settings are the channel between these steps, so they
 * must be filled before updatefls runs and read back before the next row is loaded. At the end the
 * tables are reopened for normal use.
 */
#include "maintenance/vxupdate.h"

#include <filesystem>
#include <fstream>

#include "maintenance/common.h"
#include "maintenance/ditemupgrade.h"
#include "maintenance/prefupgrade.h"
#include "maintenance/reindex.h"
#include "maintenance/requpgrade.h"
#include "maintenance/structedit.h"
#include "maintenance/updateforms.h"
#include "model/preferences.h"
#include "query/dialect.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/index/indexes.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/msgsvc.h"
#include "shell/netuse.h"
#include "shell/newobj.h"
#include "shell/openfl.h"
#include "shell/structure.h"
#include "shell/values.h"
#include "systables/tabledef.h"

namespace fs = std::filesystem;

namespace maintenance {

namespace {

using rt::Value;

std::string trimmed(std::string_view s) { return std::string(rt::chars::trim(s)); }
std::string upper(std::string_view s) { return rt::chars::upper(s); }

// A field the table lacks, a null and a value that is not text all read as empty, so callers can
// ask for fields that an older table may not have.
std::string textOf(rt::WorkArea& a, std::string_view field) {
  if (a.table().fieldIndex(field) < 0) return {};
  Value v = a.get(field);
  return v.isText() && !v.isNull() ? v.asString() : std::string();
}

// The value a field of VXPREFER takes: text for character fields, a memo for memo fields.
Value asField(rt::WorkArea& a, std::string_view field, const std::string& text) {
  const int i = a.table().fieldIndex(field);
  return i >= 0 && a.table().fields()[i].type == 'M' ? Value::memo(text) : Value::text(text);
}

// A report set's files, as its tables' steps may have changed them.
constexpr const char* kFileSettings[] = {"pf_rqstfl", "pf_ditemfl", "pf_joinfl", "pf_stylfl"};

}  // namespace

// Keeps the folder's own style: C:\out becomes C:\out\, while out and C:/a\b get a "/" because
// they have no backslash or already mix both. An empty folder stays empty, since a lone separator
// would mean the root.
std::string withSeparator(std::string_view folder) {
  std::string f = trimmed(folder);
  if (f.empty() || f.back() == '\\' || f.back() == '/') return f;
  const bool back = f.find('\\') != std::string::npos && f.find('/') == std::string::npos;
  return f + (back ? "\\" : "/");
}

// Takes the first four characters of the request file's name: data/sales.dbf gives
// data/salegrps.dbf, or data/salegrps2.dbf when that exists, then 3 and so on. An existing file is
// therefore not chosen. A name without a folder is placed in the current directory.
std::string newFolderFile(std::string_view requestFile) {
  fs::path request(trimmed(requestFile));
  const fs::path folder = request.has_parent_path() ? request.parent_path() : fs::current_path();
  const std::string stem = request.stem().string().substr(0, 4);
  fs::path name = folder / (stem + "grps.dbf");
  for (int n = 2; fs::exists(name); ++n) name = folder / (stem + "grps" + std::to_string(n) + ".dbf");
  return name.string();
}

// ---- the stored structures and the folder tables ---------------------------------------------------------------

std::string updateSystemObjects() {
  // Works in two stages. The first describes the request, data item and relationship tables of one
  // set and stores the descriptions in VXSYSOBJ; the second builds missing folder tables from a
  // description already stored there. A problem in the first stage ends the routine before the
  // second.
  rt::Session& s = rt::session();
  rt::WorkArea* prefs = s.find("VXPREFER");
  if (!prefs) return "There are no Request files loaded. VXSYSOBJ not updated!";
  // The first set that names a request file.
  uint32_t setRow = 0;
  // Record numbers start at 1, so 0 can stand for "none found" and also ends the loop as soon as a
  // row is chosen.
  for (uint32_t r = 1; r <= prefs->table().recordCount() && !setRow; ++r) {
    prefs->goTo(r);
    if (!prefs->deleted() && !trimmed(textOf(*prefs, "pf_rqstfl")).empty()) setRow = r;
  }
  if (!setRow) return "There are no Request files loaded. VXSYSOBJ not updated!";
  prefs->goTo(setRow);
  // The tables described below are located through these settings, so they have to name the files
  // of the chosen set.
  for (const char* f : kFileSettings) shell::setSetting(f, Value::text(trimmed(textOf(*prefs, f))));

  // It may be open in shared mode; closing it lets the open below ask for exclusive use.
  if (rt::WorkArea* open = s.find("VXSYSOBJ")) s.close(open->number());
  shell::OpenFlOptions o;
  o.exclusive = true;
  // Area 0 means a free work area, so the open does not replace a table already in use.
  s.select(0);
  if (!shell::vxopenfl("System Object", "VXSYSOBJ", shell::textSetting("pg_sysobj", "VXSYSOBJ.DBF"), o))
    return "Could Not open VXSYSOBJ!";
  rt::WorkArea& sys = s.byAlias("VXSYSOBJ");
  // A filter left on the table could hide the rows searched for below.
  sys.setFilter({});
  try {
    sys.goTop();
    // Writing a value back to itself tests whether the table accepts changes without altering it.
    // An empty table has no row to try, so the read-only flag is checked as well; both failures
    // end in the same message.
    if (!sys.eof()) sys.replace("obj_class", sys.get("obj_class"));
    if (sys.table().readOnly()) throw rt::Error(111, "read-only");
  } catch (const rt::Error&) {
    s.close(sys.number());
    return "Could not update VXSYSOBJ because it was read-only. ";
  }
  // Gives the record number of the undeleted structure row for a class, or 0. The stored texts are
  // compared in upper case, so cls has to be passed in upper case. The search moves the record
  // pointer of VXSYSOBJ.
  auto rowOf = [&](const std::string& cls) -> uint32_t {
    for (uint32_t r = 1; r <= sys.table().recordCount(); ++r) {
      sys.goTo(r);
      if (sys.deleted()) continue;
      if (upper(trimmed(textOf(sys, "obj_class"))) == cls && upper(trimmed(textOf(sys, "obj_type"))) == "STRUCTURE EXTENDED")
        return r;
    }
    return 0;
  };
  // Problems are collected so that one table that cannot be opened or stored does not keep the
  // others from being described.
  std::string problems;
  const std::string structure = (fs::current_path() / "vxstruct.str").string();
  struct Described {
    const char* alias;
    const char* setting;
    const char* prompt;
    const char* cls;
    const char* missing;
  } tables[] = {
      {"Rpt_Rqst", "pf_rqstfl", "Find a Request file:", "REQUEST STRUCTURE",
       "Could not find Request Structure record in VXSYSOBJ"},
      {"Rpt_Ditem", "pf_ditemfl", "Find a Data Item file:", "DATAITEM STRUCTURE",
       "Could not find Data Item Structure record in VXSYSOBJ"},
      {"Rpt_Join", "pf_joinfl", "Find the Relationships (Joins) file:", "RELATIONSHIP STRUCTURE",
       "Could not find Relationship Structure record in VXSYSOBJ"},
  };
  for (const Described& t : tables) {
    // A table the upgrade has left open is used as it stands; otherwise it is located and opened
    // exclusively here.
    rt::WorkArea* open = s.find(t.alias);
    if (!open) {
      const std::string path = shell::vxlocfil(shell::textSetting(t.setting), "DBF", t.prompt);
      shell::NetUseOptions use;
      use.exclusive = true;
      use.alias = t.alias;
      use.noretry = true;
      use.wait = std::max(1, shell::waitCount());
      s.select(0);
      if (path.empty() || !shell::vxnetuse(path, use)) {
        problems += std::string("Could not open the ") + t.alias + " table. ";
        continue;
      }
      open = s.find(t.alias);
    }
    // The structure file of the table; the described table opens again afterwards.
    const std::string file = open->table().path();
    // Path, mode and area are noted first, because the table is opened anew after its structure
    // has been written and has to come back in the same area and mode.
    const bool exclusive = open->table().exclusive();
    const int area = open->number();
    s.select(area);
    shell::StructureExtended(structure);
    s.select(area);
    s.use(file, {.alias = t.alias, .exclusive = exclusive, .area = area});
    if (const uint32_t row = rowOf(t.cls)) {
      sys.goTo(row);
      std::string bytes;
      {
        // Read in binary, since the structure file is itself a table and newline translation would
        // damage it. The inner block closes the stream before the file is written again for the
        // next table or removed.
        std::ifstream in(structure, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
      }
      sys.replace("obj_memo", Value::memo(bytes));
    } else {
      problems += t.missing;
    }
  }
  std::error_code ec;
  // The error code form does not throw when no table was described and the file does not exist.
  fs::remove(structure, ec);
  s.select(sys.number());
  upgradeReindex("VXSYSOBJ");
  if (!problems.empty()) return problems;

  // The folder tables that sets lack, from the stored folder structure.
  rt::WorkArea* sysAgain = s.find("VXSYSOBJ");
  // The area is looked up again after the re-indexing instead of relying on the earlier reference.
  if (!sysAgain) return "Could Not open VXSYSOBJ!";
  rt::WorkArea& so = *sysAgain;
  uint32_t folderRow = 0;
  for (uint32_t r = 1; r <= so.table().recordCount() && !folderRow; ++r) {
    so.goTo(r);
    if (!so.deleted() && upper(trimmed(textOf(so, "obj_class"))) == "REQUESTGROUP STRUCTURE" &&
        upper(trimmed(textOf(so, "obj_type"))) == "STRUCTURE EXTENDED")
      folderRow = r;
  }
  if (!folderRow) return "Could not find Request Group Structure record in VXSYSOBJ";
  so.goTo(folderRow);
  // The memo holds the bytes of a whole structure table, which is written to a file below so that
  // CreateFrom can build a table from it.
  const std::string stored = so.get("obj_memo").asString();
  prefs = s.find("VXPREFER");
  for (uint32_t r = 1; prefs && r <= prefs->table().recordCount(); ++r) {
    prefs->goTo(r);
    // A set that already names a folder table keeps it, which makes a second run leave it alone.
    if (prefs->deleted() || !trimmed(textOf(*prefs, "pf_groupfl")).empty()) continue;
    const std::string request = trimmed(textOf(*prefs, "pf_rqstfl"));
    if (request.empty()) continue;
    // The new table is opened under this alias further down, so an earlier one must give it up.
    if (rt::WorkArea* tree = s.find("REQ_TREE")) s.close(tree->number());
    const std::string file = newFolderFile(request);
    const std::string temporary = (fs::temp_directory_path() / ("vxgrp" + std::to_string(r) + ".dbf")).string();
    {
      // The inner block flushes and closes the file before CreateFrom reads it.
      std::ofstream out(temporary, std::ios::binary);
      out << stored;
    }
    try {
      s.select(0);
      shell::CreateFrom(file, temporary);
      // The new table is closed and opened again exclusively under its alias, because
      // upgradeReindex finds its table by alias.
      s.close(s.selected());
      s.select(0);
      shell::NetUseOptions use;
      use.exclusive = true;
      use.alias = "REQ_TREE";
      use.noretry = true;
      if (shell::vxnetuse(file, use)) {
        upgradeReindex("REQ_TREE");
        if (rt::WorkArea* tree = s.find("REQ_TREE")) s.close(tree->number());
      }
      prefs = s.find("VXPREFER");
      // The row is sought again before writing, since other tables have been opened and closed
      // meanwhile. The name is stored after the table has been created, so a failed creation
      // leaves the field empty and a later run tries again.
      prefs->goTo(r);
      prefs->replace("pf_groupfl", asField(*prefs, "pf_groupfl", file));
    } catch (const rt::Error& e) {
      // The failure is recorded and the loop goes on with the next set.
      problems += "The folder table " + file + " could not be created: " + e.message() + " ";
    }
    fs::remove(temporary, ec);
  }
  return problems;
}

// ---- the driver -----------------------------------------------------------------------------------------------

bool vxupdate() {
  // Returns true only when the upgrade ran through, the tables opened again and
  // updateSystemObjects reported no problem.
  rt::Session& s = rt::session();
  // 1. The object model's tables close.
  callApplication("VXHIDEFILES");

  // 2. The report-set table, exclusively.
  std::string prefFile;
  if (rt::WorkArea* p = s.find("VXPREFER")) {
    // The path is taken before closing; afterwards the open table can no longer supply it.
    prefFile = p->table().path();
    s.close(p->number());
  } else {
    prefFile = shell::textSetting("vx_prefdbf", "VXPREFER.DBF");
  }
  {
    shell::NetUseOptions use;
    use.exclusive = true;
    use.alias = "VXPREFER";
    use.noretry = true;
    use.wait = std::max(1, shell::waitCount());
    s.select(0);
    if (!shell::vxnetuse(prefFile, use)) {
      shell::msgsvcverify("Could not open - restart", "OK",
                          "The Preference file could not be opened. Kelvane! will attempt to restart. If problems "
                          "continue, you may need to restart.");
      shell::msgsvc(Value::text("Could not open - restart"));
      return false;
    }
    // Later opens use the path of the table actually opened, not the name the setting gave.
    prefFile = s.byAlias("VXPREFER").table().path();
  }
  // Gives the report-set table in exclusive mode, closing and reopening a shared one, or null when
  // that fails. Steps in between may close or reopen the table, so callers must take the returned
  // pointer in place of an older one and go to their row again.
  auto reopenPrefs = [&]() -> rt::WorkArea* {
    if (rt::WorkArea* p = s.find("VXPREFER")) {
      if (p->table().exclusive()) return p;
      s.close(p->number());
    }
    shell::NetUseOptions use;
    use.exclusive = true;
    use.alias = "VXPREFER";
    use.noretry = true;
    use.wait = std::max(1, shell::waitCount());
    s.select(0);
    return shell::vxnetuse(prefFile, use) ? s.find("VXPREFER") : nullptr;
  };

  // 3. The progress window (the status line without one).
  auto progress = std::make_shared<UpdateProgress>(trimmed(shell::textSetting("pf_name")));
  // The window and the progress line share one logic object. When no window can be made, the texts
  // still go to the host.
  shell::ObjectArgs args{Value::object(progress)};
  Value window = shell::vxnewobj("frmupdate", Value::text("vxgenforms"), args);
  // The former line and question are kept before they are replaced, so that Restore can put them
  // back on each way out.
  UpgradeProgress formerLine = upgradeProgressLine();
  upgradeProgressLine() = [progress](const std::string& text) { progress->showmessage(text); };
  MiscQuestion formerQuestion = miscQuestion();
  miscQuestion() = frmupdatemisc;
  // The window closes however the upgrade ends, stopped or done.
  struct Restore {
    // These are references to the live hooks and to the window variable above. Because restore is
    // declared after them, it is destroyed first and they are still valid in its destructor.
    UpgradeProgress& line;
    UpgradeProgress former;
    MiscQuestion formerQuestion;
    Value& window;
    ~Restore() {
      line = former;
      miscQuestion() = formerQuestion;
      release(window);
    }
    static void release(Value& w) {
      if (w.type() == rt::Type::Object && !w.isNull() && w.asObject()) {
        Value ignored;
        w.asObject()->callMethod("Release", {}, ignored);
      }
      // Emptying the value makes a second release do nothing.
      w = Value();
    }
  } restore{upgradeProgressLine(), formerLine, formerQuestion, window};
  // Reports the stop and returns false, so callers can return its result directly. The two values
  // are joined by "~": "Style~Sales" fills %C1% with Style and %C2% with Sales.
  auto stopped = [&](const std::string& set, const std::string& table) {
    shell::msgsvcverify("The upgrade stopped at %C1%", "OK",
                        "The upgrade stopped at the %C1% table of the report set %C2%. The tables upgraded so far "
                        "are in their new form; the others are as they were.");
    shell::msgsvc(Value::text("The upgrade stopped at %C1%"), Value::text(table + "~" + set));
    return false;
  };

  // 4. The report-set table, its tags.
  if (!upgradePreferenceTable()) return stopped(trimmed(shell::textSetting("pf_name")), "VXPREFER");
  upgradeProgress("Re-indexing %C1% file...", {shell::textSetting("lb_prefset", "Report Set")});
  upgradeReindex("VXPREFER");
  // 5. The printer table.
  if (!upgradePrinterTable()) return false;

  // 6. Every report set.
  convertedFiles().clear();
  rt::WorkArea* prefs = reopenPrefs();
  if (!prefs) return stopped("", "VXPREFER");
  for (uint32_t r = 1; r <= prefs->table().recordCount(); ++r) {
    // Fetched again for each row, since the work on the previous set may have left the table
    // closed or shared.
    prefs = reopenPrefs();
    if (!prefs) return stopped("", "VXPREFER");
    prefs->goTo(r);
    if (prefs->deleted()) continue;
    std::vector<std::pair<int, Value>> values;
    for (const char* folder : {"pf_frxdir", "pf_outdir"}) {
      if (prefs->table().fieldIndex(folder) < 0) continue;
      // Only a real change is written: "out" becomes "out/" and is stored, while "out/" and an
      // empty folder are left as they are.
      const std::string before = textOf(*prefs, folder), after = withSeparator(before);
      if (after != trimmed(before)) values.emplace_back(prefs->table().fieldIndex(folder), asField(*prefs, folder, after));
    }
    // The cache is emptied in each undeleted row, including those without a request file that are
    // skipped further down.
    if (prefs->table().fieldIndex("pf_cache") >= 0) values.emplace_back(prefs->table().fieldIndex("pf_cache"), Value::memo(""));
    if (!values.empty()) prefs->replace(values);
    const std::string setName = trimmed(textOf(*prefs, "pf_name"));
    shell::setSetting("vx_remote", Value::logical(query::dialectOf(textOf(*prefs, "pf_rmdtype")) !=
                                                   query::Dialect::Native));
    if (trimmed(textOf(*prefs, "pf_rqstfl")).empty()) continue;

    // The set is loaded from its own row, its tables upgraded, its file names written back.
    s.select(prefs->number());
    // updatefls takes no arguments; it learns which set to work on from these settings, so the
    // whole row has to be loaded before the call.
    shell::setSetting("vx_prefset", Value::text(setName));
    for (const char* f : kFileSettings) shell::setSetting(f, Value::text(trimmed(textOf(*prefs, f))));
    for (const char* f : {"pf_name", "pf_rmdtype", "pf_groupfl"})
      shell::setSetting(f, Value::text(trimmed(textOf(*prefs, f))));
    shell::hook("GLOBAL SETUP");
    const bool ok = updatefls();
    // The table is needed again in both cases: to write the file names after success, and to tell
    // a lost report-set table from a stopped set.
    prefs = reopenPrefs();
    if (!prefs) return stopped(setName, "VXPREFER");
    prefs->goTo(r);
    if (!ok) {
      // Which table stopped it: the first one of the set that is not open.
      std::string table = "Request";
      // Later lines override earlier ones: with Rpt_Rqst and Rpt_Ditem open but not Rpt_Join, the
      // answer is Relationship.
      if (s.find("Rpt_Rqst")) table = "Data Item";
      if (s.find("Rpt_Ditem")) table = "Relationship";
      if (s.find("Rpt_Join")) table = "Style";
      return stopped(setName, table);
    }
    std::vector<std::pair<int, Value>> files;
    for (const char* f : kFileSettings)
      if (prefs->table().fieldIndex(f) >= 0) files.emplace_back(prefs->table().fieldIndex(f), asField(*prefs, f, shell::textSetting(f)));
    // The settings may name other files than before the upgrade, so the row takes over what they
    // hold now.
    prefs->replace(files);
  }

  // 7. The obsolete template table.
  std::error_code ec;
  // Both spellings are tried because file names can be case-sensitive. A file that does not exist
  // is no error, as the error code form does not throw.
  for (const char* f : {"VXTEMPLA.DBF", "VXTEMPLA.CDX", "VXTEMPLA.FPT", "vxtempla.dbf", "vxtempla.cdx", "vxtempla.fpt"})
    fs::remove(f, ec);

  // 8, 9. The stored structures and folder tables; the closing message.
  const std::string problems = updateSystemObjects();
  // Problems here do not stop the routine; the tables are still reopened below, and the return
  // value tells the caller.
  if (!problems.empty()) {
    shell::msgsvcverify(" %C1% UPDATE INCOMPLETE!", "OK", "Kelvane! UPDATE INCOMPLETE!|%C1%");
    shell::msgsvc(Value::text(" %C1% UPDATE INCOMPLETE!"), Value::text(problems));
  } else {
    shell::msgsvcverify("Kelvane! files verified.", "OK", "Kelvane! files have been verified and are ready to go!");
    shell::msgsvc(Value::text("Kelvane! files verified."));
  }

  // 10. The tables open again as the program uses them.
  rt::current().host().clearWait();
  // The window closes here and not at the return, so it is gone while the tables are reopened. The
  // release in the destructor then finds an empty value.
  Restore::release(window);
  // The upgrade opened tables exclusively; they have to be closed before they can be opened for
  // normal use.
  for (const char* alias : {"VXPREFER", "Rpt_Ditem", "Rpt_Join", "Rpt_Rqst", "REQ_TREE", "Rpt_Style", "VXSYSOBJ"})
    if (rt::WorkArea* a = s.find(alias)) s.close(a->number());
  s.select(0);
  shell::NetUseOptions shared;
  shared.alias = "VXPREFER";
  if (!shell::vxnetuse(prefFile, shared)) {
    shell::setSetting("vx_done", Value::logical(true));
    return false;
  }
  // In the order of its first tag.
  if (rt::WorkArea* p = s.find("VXPREFER")) {
    const std::vector<rt::CdxTagInfo> tags = rt::tagInfos(p->table());
    // A table without tags keeps the order in which it was opened.
    if (!tags.empty()) p->setOrder(tags.front().name);
  }
  // Describes one table to reopen: its name for messages, its alias, the setting that holds its
  // file, and the two field names that vxopenfl receives as firstField and newField.
  struct Reopen {
    const char* name;
    const char* alias;
    const char* setting;
    const char* first;
    const char* newest;
  } reopen[] = {{"Data Item", "Rpt_Ditem", "pf_ditemfl", "RDI_NAME", "RDI_SYSTEM"},
                {"Relationship", "Rpt_Join", "pf_joinfl", "ALIAS1", "ALIAS2KEY"},
                {"Request", "Rpt_Rqst", "pf_rqstfl", "RQ_NAME", "OUT_GSTYLE"},
                {"Label Layouts", "VX_LABELS", "pg_labelfl", "TYPE", "CSPACEBTWN"},
                {"Request Groups", "REQ_TREE", "pf_groupfl", "GRP_NAME", "GRP_CKEY"},
                {"Rpt Style", "Rpt_Style", "pf_stylfl", "STYLE_NAME", "VER3X"}};
  bool reopened = true;
  for (const Reopen& t : reopen) {
    const std::string file = trimmed(shell::textSetting(t.setting));
    // A table that has no file in the settings is skipped and does not count as a failure.
    if (file.empty()) continue;
    // Needed above all for VX_LABELS, which is not among the aliases closed earlier.
    if (rt::WorkArea* a = s.find(t.alias)) s.close(a->number());
    shell::OpenFlOptions o;
    o.firstField = t.first;
    o.newField = t.newest;
    s.select(0);
    // The loop continues after a failure, so the remaining tables still get opened; the flag is
    // judged afterwards.
    if (!shell::vxopenfl(t.name, t.alias, file, o)) reopened = false;
  }
  if (!reopened) {
    // Set whenever a table does not come back, as with VXPREFER above; VXSHOWFILES is then not
    // called.
    shell::setSetting("vx_done", Value::logical(true));
    return false;
  }
  callApplication("VXSHOWFILES");
  return problems.empty();
}

namespace {
// Registered while the program starts, which makes the upgrade callable from scripts as VXUPDATE
// without arguments.
const rt::FunctionRegistrar registerUpdate{
    {"VXUPDATE", 0, 0, [](std::vector<rt::CallArg>&) { return rt::Value::logical(vxupdate()); }},
};
}  // namespace

}  // namespace maintenance
