#include "model/preferences.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/adminprogram.h"
#include "runtime/error.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/filecase.h"
#include "shell/msgsvc.h"
#include "shell/netuse.h"
#include "shell/openfl.h"
#include "shell/password.h"
#include "shell/paths.h"
#include "shell/protect.h"
#include "shell/rights.h"
#include "shell/sqlconmgr.h"
#include "shell/text.h"
#include "shell/values.h"
#include "shell/vocabulary.h"
#include "shell/vxbatch.h"

namespace model {

namespace {

namespace fs = std::filesystem;
using rt::Value;
using shell::flagSetting;
using shell::msgsvc;
using shell::msgsvcverify;
using shell::textSetting;
using shell::text::trimAll;
using shell::text::upper;

constexpr const char* kAlias = "VXPREFER";

rt::Names& names() { return rt::current().names(); }

std::string trimmed(std::string_view s) { return std::string(trimAll(s)); }

void assign(std::string_view name, Value v) { shell::setSetting(name, std::move(v), /*makePublic=*/false); }

bool isSeparator(char c) { return c == '\\' || c == '/'; }

std::string textOf(const Value& v) { return v.isText() && !v.isNull() ? v.asString() : std::string(); }

// Shows a message of the program's own, adding its row first when the table has none.
Value say(std::string_view key, std::string_view function, std::string_view text, const std::string& values = {}) {
  msgsvcverify(key, function, text);
  return values.empty() ? msgsvc(Value::text(std::string(key))) : msgsvc(Value::text(std::string(key)), Value::text(values));
}

// A question's answer, whether its message row answers with the button's caption or with a logical.
bool saidYes(const Value& answer) {
  if (answer.type() == rt::Type::Logical) return !answer.isNull() && answer.asLogical();
  return upper(trimmed(textOf(answer))) == "YES";
}

// The function the program was called with, and the action of the command table's current row.
std::string calledFunction() { return upper(trimmed(textSetting("vx_func"))); }
rt::WorkArea* batch() { return rt::session().find("VX_Batch"); }
std::string batchText(std::string_view field) {
  rt::WorkArea* b = batch();
  if (!b || b->eof() || b->table().fieldIndex(field) < 0) return {};
  return textOf(b->get(field));
}
bool updateAction() { return upper(trimmed(batchText("action"))).rfind("UPDATE", 0) == 0; }

std::string currentFolder() {
  std::error_code ec;
  std::string f = fs::current_path(ec).string();
  if (f.empty() || !isSeparator(f.back())) f += '/';
  return f;
}

// Writes one field of the current row of VXPREFER for later runs.
void storeInRow(rt::WorkArea& prefs, std::string_view field, const Value& v) {
  if (prefs.eof() || prefs.table().fieldIndex(field) < 0) return;
  if (!shell::vxnetrlk(shell::waitCount(), std::to_string(prefs.recno()), kAlias)) return;
  prefs.replace(field, v);
  prefs.unlock(prefs.recno());
}

// The rows of the table in its order and filter, deleted rows left out.
template <class F>
void eachRow(rt::WorkArea& area, F&& fn) {
  for (area.goTop(); !area.eof(); area.skip())
    if (!area.deleted() && !fn()) return;
}

std::string rowName(rt::WorkArea& prefs) { return trimmed(textOf(prefs.get("pf_name"))); }

// Moves to the first set in name order whose upper-cased name is `name`; false (on the first row) when
// there is none.
bool seekUpperName(rt::WorkArea& prefs, const std::string& name) {
  bool found = false;
  eachRow(prefs, [&] { return !(found = upper(rowName(prefs)) == name); });
  if (!found) prefs.goTop();
  return found;
}

// The sample set's database: a set named exactly "Northwind Sample" needs Northwind.dbc in its search
// path. The user may locate it (its folder is then stored as the set's search path) or decline.
enum class Sample { NotSample, Found, Declined };
Sample checkSampleData(rt::WorkArea& prefs) {
  if (rowName(prefs) != "Northwind Sample") return Sample::NotSample;
  std::string path = trimmed(textOf(prefs.get("pf_setpath")));
  std::string folder = path.empty() || isSeparator(path.back()) ? path : path + "\\";
  if (shell::fileExists(folder + "Northwind.dbc")) return Sample::Found;
  const char* key = "Invalid Northwind Sample Data Directory";
  msgsvcverify(key, "YN", "The Northwind sample database cannot be found in %C1%.|Do you want to locate it?");
  if (!saidYes(msgsvc(Value::text(key), Value::text(path)))) return Sample::Declined;
  rt::FileRequest r;
  r.title = "Cannot find the Northwind Sample Database";
  r.extensions = {"DBC"};
  r.buttonCaption = "Locate";
  std::optional<std::string> chosen = rt::current().host().getFile(r);
  if (!chosen || upper(shell::Strippath(*chosen)) != "NORTHWIND.DBC") return Sample::Declined;
  std::string located = shell::JUSTPATH(*chosen);
  if (located.size() > 1 && isSeparator(located.back())) located.pop_back();
  storeInRow(prefs, "pf_setpath", Value::text(located));
  assign("pf_setpath", Value::text(located));
  return Sample::Found;
}

// The first name in a pair of "%" replaced, everywhere, by that environment variable's value (an
// undefined variable by nothing); other names in "%" stay.
std::string expandFirstVariable(std::string s) {
  size_t open = s.find('%');
  if (open == std::string::npos) return s;
  size_t close = s.find('%', open + 1);
  if (close == std::string::npos || close == open + 1) return s;
  std::string token = s.substr(open, close - open + 1);
  const char* value = std::getenv(s.substr(open + 1, close - open - 1).c_str());
  std::string replacement = value ? value : "";
  for (size_t at = s.find(token); at != std::string::npos; at = s.find(token, at + replacement.size()))
    s.replace(at, token.size(), replacement);
  return s;
}

// The folder in its normal form: trimmed, a trailing ":" of a longer name made a separator, a separator
// at the end, and relative names taken from the current folder.
std::string normalFolder(std::string_view folderArg) {
  std::string f = trimmed(folderArg);
  if (f.size() > 2 && f.back() == ':') f.back() = '\\';
  if (f.empty() || !isSeparator(f.back())) f += '\\';
  if (f.front() != '/') f = currentFolder() + f;
  return f;
}

bool folderExists(const std::string& normal) {
  std::optional<std::string> found = shell::findFile(normal);
  std::error_code ec;
  return found && fs::is_directory(*found, ec);
}

// Whether a search path is one this platform can use: folders without control characters or wildcards.
bool usablePath(std::string_view path) {
  for (unsigned char c : path)
    if (c < 0x20 || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|') return false;
  return true;
}

std::vector<std::string> splitPath(std::string_view path) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of(";,", start);
    std::string part = trimmed(path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (!part.empty()) out.push_back(part);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

std::string joinPath(const std::vector<std::string>& folders) {
  std::string out;
  for (const std::string& f : folders) out += f + ";";
  return out;
}

// Step 12: the set's search path before (pf_pathopt 0 or 2) or instead of the current one. The set's
// path finds data files; programs are found in the program's own folders only.
void applySearchPath() {
  std::string setPath = trimmed(textSetting("pf_setpath"));
  if (setPath.empty()) return;
  auto& search = rt::current().get<shell::SearchPath>();
  if (!usablePath(setPath)) {
    say("Invalid path:  %C1% ", "OK", "Invalid path: %C1%", setPath);
    return;  // the previous search path stays
  }
  if (setPath.back() != ';') setPath += ';';
  double option = shell::numberSetting("pf_pathopt");
  std::string current = joinPath(search.folders);
  if (option == 2 || option == 0) {
    if (upper(current).find(upper(setPath)) != std::string::npos) return;
    std::vector<std::string> folders = splitPath(setPath);
    folders.insert(folders.end(), search.folders.begin(), search.folders.end());
    search.folders = std::move(folders);
  } else {
    search.folders = splitPath(setPath);
  }
}

// Step 14: the logged-on user's account laid over the set.
bool applyUserOverrides() {
  if (!flagSetting("pg_uselogin") || updateAction()) {
    if (!flagSetting("pg_uselogin"))
      for (const char* name : {"lg_ovrpath", "lg_ovrpriv", "lg_ovrprn"}) assign(name, Value::logical(false));
    return true;
  }
  assign("pf_user", Value::text(upper(trimmed(textSetting("lg_userid")))));
  // The same resolver as the application object's preference-set object.
  auto userValue = [](std::string_view field) -> std::optional<Value> {
    const rt::Variable* v = names().find(field);
    if (!v || v->isArray()) return std::nullopt;
    return v->value;
  };
  for (const shell::RightOverride& r : shell::userRightOverrides(userValue)) assign(r.setField, r.value);
  if (flagSetting("lg_ovrprn"))
    for (const char* name : {"wtag", "wtag2", "worien", "wpaper", "wprnam"})
      if (const rt::Variable* v = names().find(std::string("lg_") + name); v && !v->isArray())
        assign(std::string("pf_") + name, v->value);
  if (flagSetting("lg_ovrpath")) {
    std::string own = upper(trimmed(textSetting("lg_outdir")));
    if (!own.empty() && !isSeparator(own.back())) own += '\\';
    std::string checked = vxchkdir(own, "Output");
    if (checked.empty()) return false;
    assign("lg_outdir", Value::text(checked));
  }
  // A pass-through user logs on to the server as himself; the password is the one typed at this run's
  // logon, which only the connection sees.
  if (flagSetting("lg_passthr")) assign("pf_rmuid", Value::text(trimmed(textSetting("lg_userid"))));
  if (flagSetting("lg_runtime")) {
    for (const char* lock : {"pf_locknew", "pf_lockmod", "pf_lockdel"}) assign(lock, Value::logical(true));
    assign("pf_ditemok", Value::logical(false));
  }
  const bool admin = flagSetting("lg_admin");
  assign("pf_utility", Value::logical(admin));
  assign("vx_seclvl", Value::text(admin ? "*" : "user"));
  return true;
}

// Step 16: the set's remote data source.
void connectRemoteData() {
  shell::vxsqlconmgr* mgr = shell::sqlManager();
  if (!mgr) return;
  const bool on = flagSetting("pf_rmon");
  const std::string type = upper(trimmed(textSetting("pf_rmctype")));
  if (!on && mgr->nConnection() > 0) mgr->disconnect();
  if (on && type != "EXTERNAL" && mgr->nConnection() > 0) {
    shell::hook("BEFORE DISCONNECT");
    mgr->disconnect();
    mgr->set("NewDSN", Value::logical(true));
    shell::hook("AFTER DISCONNECT");
  }
  if (on && type == "KELVANE" && mgr->flag("NewDSN")) {
    mgr->set("nConnectTimeout", Value::number(shell::numberSetting("pf_rmcto")));
    mgr->set("nIdleTimeout", Value::number(shell::numberSetting("pf_rmito")));
    mgr->set("nQueryTimeout", Value::number(shell::numberSetting("pf_rmqto")));
    mgr->set("lDispWarnings", Value::logical(flagSetting("pf_rmdspw")));
    const bool passthrough = flagSetting("lg_passthr");
    const bool withString = flagSetting("pf_usestr");
    const bool withId = withString || flagSetting("pf_rmuseid");
    std::string uid, pwd;
    if (passthrough) {
      uid = trimmed(textSetting("lg_userid"));
      pwd = rt::current().get<shell::LogonSecret>().typed;
    } else if (withId) {
      uid = trimmed(textSetting("pf_rmuid"));
      const rt::Variable* stored = names().find("pf_rmpwd");
      pwd = stored && !stored->isArray() ? trimmed(shell::fngetpwd(stored->value)) : std::string();
    }
    std::string connStr = withString ? trimmed(textSetting("pf_connstr")) : std::string();
    shell::hook("BEFORE CONNECTION");
    mgr->connect(Value::text(trimmed(textSetting("pf_rmdsrc"))), Value::text(uid), Value::text(pwd),
                 Value::text(connStr));
    pwd.assign(pwd.size(), '\0');
    shell::hook("AFTER CONNECTION");
  }
  if (mgr->nConnection() > 0 && upper(textSetting("pf_rmdtype")).find("SQL SERVER") != std::string::npos)
    shell::sqlServerProbe(*mgr, /*textOnly=*/true);
}

// Opens VXPREFER through the system-table opener.
bool openTable(const std::string& file) {
  rt::Session& s = rt::session();
  int former = s.selected();
  std::string filter = textSetting("vx_prefflt");
  shell::OpenFlOptions o;
  o.filter = filter;
  o.firstField = "pf_name";
  o.newField = "pf_colspc";
  bool ok = shell::vxopenfl(textSetting("lb_prefset", "Report Set"), kAlias, file, o);
  if (!ok) s.select(former);
  return ok;
}

}  // namespace

bool open_pref() {
  rt::Session& s = rt::session();
  auto setupHook = [] {
    auto frame = names().pushFrame();
    names().declarePrivate("vx_prefok");
    names().assign("vx_prefok", Value::logical(true));
    shell::hook("PREFERENCE FILE SETUP");  // the feature switches are set again after it
    return flagSetting("vx_prefok", true);
  };
  // 1. Not open: the table of an earlier pass, or the one the configuration program opens.
  if (!s.find(kAlias)) {
    if (!trimmed(textSetting("vx_prefdbf")).empty()) {
      if (!openTable(textSetting("vx_prefdbf"))) return false;
    } else if (!setupHook()) {
      return false;
    }
  } else {
    // 2. Open already: left by an earlier pass, the host or the configuration program.
    if (trimmed(textSetting("pf_name")).empty() && !setupHook()) return false;
    assign("vx_restview", Value::logical(true));
    if (s.byAlias(kAlias).eof()) {
      say("Preference at EOF", "OK", "The Report Set table is positioned past its last row.");
      return false;
    }
  }
  // 3. Still not open: the table in the working folder.
  if (!s.find(kAlias)) {
    if (!shell::fileExists("VXPREFER.DBF")) {
      say("No Kelvane! Preference set dat", "OK", "No Kelvane! Preference set data file (VXPREFER.DBF) was found.");
      return false;
    }
    if (s.nextFree() == 0) {
      say("Can't open Preference Set file", "OK", "Can't open the Report Set file: no work area is free.");
      return false;
    }
    if (!openTable("VXPREFER")) {
      say("Can't open Preference Set 2", "OK", "Can't open the Report Set file VXPREFER.DBF.");
      return false;
    }
    rt::WorkArea& prefs = s.byAlias(kAlias);
    int sets = 0;
    eachRow(prefs, [&] { return ++sets < 2; });
    if (sets == 1 || calledFunction().rfind("UPDATE", 0) == 0) {
      prefs.goTop();
    } else {
      std::string config = trimmed(textSetting("pg_config"));
      if (config.empty() || upper(config) == "NOCONFIG") config = "VXCONFIG";
      say("Kelvane! cannot determine whic", "OK",
          "Kelvane! cannot determine which Report Set to use. Name it in the command table or in the "
          "configuration program %C1%.",
          "(" + config + ")");
      s.close(prefs.number());
      return false;
    }
  }
  // 4. What a later pass needs to open the same table again.
  rt::WorkArea& prefs = s.byAlias(kAlias);
  assign("vx_prefdbf", Value::text(prefs.table().path()));
  assign("vx_prefflt", Value::text(prefs.filter().text));
  assign("vx_homedir", Value::text(shell::JUSTPATH(prefs.table().path())));
  try {
    prefs.setOrder("PF_NAME");
  } catch (const rt::Error&) {
    // A table without its index keeps its record order.
  }
  return true;
}

bool load_prefs() {
  rt::Session& s = rt::session();
  // 1. A set loaded while the table is closed (an upgrade has it) stays.
  if (!s.find(kAlias) && !trimmed(textSetting("pf_name")).empty()) return true;
  // 2.
  if (!open_pref()) return false;
  int former = s.selected();
  rt::WorkArea& prefs = s.byAlias(kAlias);
  s.select(prefs.number());

  // 3. The set the command row names: the first in name order whose name begins with it.
  std::string wanted(shell::text::trimRight(batchText("prefset")));
  if (!wanted.empty()) {
    bool found = false;
    eachRow(prefs, [&] { return !(found = textOf(prefs.get("pf_name")).rfind(wanted, 0) == 0); });
    if (!found) {
      std::string text = "The report set " + wanted + " does not exist.";
      say("The report set %C1% does not e", "OK", "The report set %C1% does not exist.", wanted);
      shell::UpdBatch("error", Value::text(text));
      s.select(former);
      return false;
    }
  }
  if (prefs.eof()) prefs.goTop();

  // 4, 5. Every field into its value; the sample set's database.
  auto loadRow = [&] {
    for (const rt::FieldDef& f : prefs.table().fields()) assign(f.name, prefs.get(f.name));
  };
  loadRow();
  if (checkSampleData(prefs) == Sample::Declined) {
    seekUpperName(prefs, "SAMPLE DATA SET");
    loadRow();
  }

  // 6.
  std::string logo = trimmed(textSetting("pf_logo"));
  if (!logo.empty()) assign("vx_userlogo", Value::text(logo));
  names().release("pf_cache");
  if (trimmed(textSetting("vx_startup")).empty()) assign("vx_startup", Value::text(rowName(prefs)));

  // 7. Normal forms and default file names.
  for (const char* name : {"pf_frxdir", "pf_outdir", "pf_ditemfl", "pf_joinfl", "pf_rqstfl", "pf_groupfl", "pf_setpath",
                           "pf_svquefl", "pf_svreqfl", "pf_svdtpth", "pf_svoutdr", "pf_instdbf"})
    assign(name, Value::text(upper(trimmed(textSetting(name)))));
  for (const char* name : {"pf_rmdsrc", "pf_rmdtype"}) assign(name, Value::text(trimmed(textSetting(name))));
  for (auto [name, file] : {std::pair{"pf_ditemfl", "VXRDITMF.DBF"}, std::pair{"pf_joinfl", "VXRDJOIF.DBF"},
                            std::pair{"pf_rqstfl", "VXREQMAS.DBF"}, std::pair{"pf_groupfl", "VXREQGRP.DBF"}})
    if (textSetting(name).empty()) assign(name, Value::text(file));

  // 8. An environment variable in the two folders.
  for (const char* name : {"pf_frxdir", "pf_outdir"}) assign(name, Value::text(expandFirstVariable(textSetting(name))));

  // 9. System data items are never offered.
  std::string test = "rdi_system = \"          \"";
  std::string filter = trimmed(textSetting("pf_fltitm"));
  assign("pf_fltitm", Value::text(filter.empty() ? test : test + " AND (" + filter + ")"));

  // 10. The layout and output folders must exist; a replacement is stored for later runs.
  if (calledFunction().rfind("UPDATE", 0) != 0) {
    for (auto [name, label] : {std::pair{"pf_frxdir", "Reports"}, std::pair{"pf_outdir", "Output"}}) {
      std::string folder = textSetting(name);
      if (trimmed(folder).empty()) folder = currentFolder();
      if (!vxchkdir(folder)) {
        folder = vxchkdir(folder, label);
        if (folder.empty()) {
          s.select(former);
          return false;
        }
        storeInRow(prefs, name, Value::text(folder));
      }
      assign(name, Value::text(folder));
      if (std::string_view(name) == "pf_frxdir") {
        auto bare = [](std::string f) {
          f = upper(trimmed(f));
          while (f.size() > 1 && isSeparator(f.back())) f.pop_back();
          return f;
        };
        if (bare(folder) == bare(textSetting("vx_tempdir")))
          say("Temp Dir same as Frx Dir", "OK",
              "The Reports directory is the temporary files directory: layouts may be removed with the "
              "temporary files.");
      }
    }
    assign("pg_wpheadr", Value::text(textSetting("pf_frxdir") + "VXHEADER.WP"));
  }

  // 11. Colour schemes.
  for (auto [name, scheme] : {std::pair{"pf_hlpschm", 18}, std::pair{"pf_outschm", 19}}) {
    const rt::Variable* v = names().find(name);
    if (!v || v->isArray() || v->value.isEmptyValue()) assign(name, Value::number(scheme));
  }

  // 12, 13.
  applySearchPath();
  assign("pf_outfont", Value::text(trimmed(textSetting("pf_outfont"))));
  if (const rt::Variable* g = names().find("pf_gstyle"); g && !g->isArray()) assign("pf_style", g->value);

  // 14.
  if (!applyUserOverrides()) {
    s.select(former);
    return false;
  }

  // 15. Export, import and batch folders.
  for (auto [name, folder] :
       {std::pair{"pf_expdr", "Exports"}, std::pair{"pf_impdr", "Imports"}, std::pair{"pf_batchdr", "Batches"}})
    if (trimmed(textSetting(name)).empty()) assign(name, Value::text(currentFolder() + folder));

  s.select(former);
  // 16. The remote data source.
  if (!updateAction()) connectRemoteData();
  return true;
}

bool vxchkdir(std::string_view folder) { return folderExists(normalFolder(folder)); }

std::string vxchkdir(std::string_view folderArg, std::string_view labelArg) {
  std::string folder = normalFolder(folderArg);
  if (folderExists(folder)) return folder;
  const char* missing = "The preference  %C1%  director";
  const char* confirm = "Use  %C1%  for Report  %C2% Ou";
  msgsvcverify(missing, "NY", "The %C1% directory %C2% of the Report Set does not exist.|Do you want to pick another one?");
  msgsvcverify(confirm, "YN", "Use %C1% for the Report Set's %C2% directory?");
  std::string label(labelArg);
  for (;;) {
    if (!saidYes(msgsvc(Value::text(missing), Value::text(shell::vxmemloc(label) + "~" + folder)))) return {};
    rt::FolderRequest r;
    r.title = "Dir for " + shell::vxmemloc(label);
    r.folder = currentFolder();
    std::optional<std::string> picked = rt::current().host().getFolder(r);
    if (label == "Reports") label = "Forms";
    if (!picked || trimmed(*picked).empty()) continue;
    std::string chosen = normalFolder(*picked);
    if (saidYes(msgsvc(Value::text(confirm), Value::text(chosen + "~" + shell::vxmemloc(label)))) && folderExists(chosen))
      return chosen;
  }
}

std::vector<PrefRow> load_pfpop() {
  std::vector<PrefRow> rows;
  rt::Session& s = rt::session();
  rt::WorkArea* prefs = s.find(kAlias);
  if (prefs) {
    uint32_t at = prefs->eof() ? 0 : prefs->recno();
    std::string startup = upper(trimmed(textSetting("vx_startup")));
    eachRow(*prefs, [&] {
      // A set that names no request, relationship or data-item file cannot be worked with.
      for (const char* f : {"pf_rqstfl", "pf_joinfl", "pf_ditemfl"})
        if (trimmed(textOf(prefs->get(f))).empty()) return true;
      std::string name = rowName(*prefs);
      rows.push_back({name, trimmed(textOf(prefs->get("pf_user"))), trimmed(textOf(prefs->get("pf_dept"))),
                      upper(name) == startup ? "Use at startup" : ""});
      return true;
    });
    if (at) prefs->goTo(at);
  }
  if (!names().exists("laprefs")) names().declarePrivate("laprefs");
  rt::Array& list = names().dimension("laprefs", std::max<size_t>(rows.size(), 1), 4);
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t c = 0; c < 4; ++c) list.at(i + 1, c + 1) = Value::text(rows[i][c]);
  return rows;
}

PrefChooser::PrefChooser(std::vector<PrefRow> rows, bool fromManager, int current)
    : rows_(std::move(rows)), fromManager_(fromManager), current_(current) {}

void PrefChooser::highlight(int row) {
  if (row < 1 || static_cast<size_t>(row) > rows_.size()) return;
  if (rt::WorkArea* prefs = rt::session().find(kAlias)) seekUpperName(*prefs, upper(rows_[static_cast<size_t>(row - 1)][0]));
}

void PrefChooser::accept(int row) {
  highlight(row);
  assign("pk_okcan", Value::text(fromManager_ ? "OK" : ""));
}

void PrefChooser::editSets() { assign("pk_prefmnt", Value::text("Edit...")); }

bool vxpkpref(std::string_view /*title*/, bool pickIfOne, bool fromManager) {
  // 1.
  if (!flagSetting("pf_pkpref") && trimmed(textSetting("vx_seclvl")) != "*") return false;
  rt::Session& s = rt::session();
  int former = s.selected();
  rt::WorkArea* prefs = s.find(kAlias);
  if (!prefs) return false;
  // 2, 3.
  std::vector<PrefRow> rows = load_pfpop();
  if (rows.empty() && pickIfOne) {
    plat::runAdminProgram("SETUP WIZARD");
    rows = load_pfpop();
  }
  if (rows.empty()) {
    say("There are no preference sets t", "OK", "There are no Report Sets to choose from.");
    return false;
  }
  // 4.
  if (rows.size() == 1 && pickIfOne) {
    seekUpperName(*prefs, upper(rows.front()[0]));
    return true;
  }
  // 5. The window, on the current set.
  std::string loaded = upper(trimmed(textSetting("pf_name")));
  seekUpperName(*prefs, loaded);
  int current = 0;
  for (size_t i = 0; i < rows.size(); ++i)
    if (upper(rows[i][0]) == loaded) current = static_cast<int>(i) + 1;
  auto frame = names().pushFrame();
  for (const char* name : {"pk_okcan", "pk_prefmnt"}) {
    names().declarePrivate(name);
    names().assign(name, Value::text(""));
  }
  auto chooser = std::make_shared<PrefChooser>(rows, fromManager, current);
  std::shared_ptr<shell::ShellForm> form = shell::makeForm("vxpkpref_rdf", "vxgenforms", chooser);
  if (!form) {
    rt::MessageRequest box;
    box.title = "Kelvane!";
    box.text = "The Choose Report Set window is not available yet.";
    rt::current().host().messageBox(box);
    s.select(former);
    return false;
  }
  form->showModal();
  // 6. Edit the sets.
  if (textSetting("pk_prefmnt").rfind("Edit", 0) == 0) {
    plat::runAdminProgram("PREFERENCE");
    return true;
  }
  // 7. A chosen set, with the sample set's database found.
  if (textSetting("pk_okcan") == "OK") {
    if (checkSampleData(*prefs) != Sample::Declined) return true;
    seekUpperName(*prefs, loaded);
    return false;
  }
  // 8. Nothing chosen: the table goes back to the loaded set, which the next pass loads again.
  seekUpperName(*prefs, loaded);
  s.select(former);
  return false;
}

}  // namespace model
