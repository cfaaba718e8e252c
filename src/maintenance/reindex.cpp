/*
 * Rebuilds the index tags of the report tables and, when asked, packs out deleted records. The
 * entries pass their arguments to run(), which settles the options, closes tables that would be in
 * the way, works with or without a status window, and then restores the caller's place. UpdIndex
 * walks the rows of VXPREFER to find each set's files and gives them one at a time to xre_index,
 * which needs the table exclusively. The cursors VXUserTags and VXSysTags carry tag definitions
 * across the deletion, so a site's own tags can be built again beside the listed ones.
 */
#include "maintenance/reindex.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "maintenance/common.h"
#include "maintenance/reindexstatus.h"
#include "model/prefprocs.h"
#include "model/vxapplication.h"
#include "runtime/functions.h"
#include "runtime/error.h"
#include "runtime/host/host.h"
#include "runtime/expr/chars.h"
#include "runtime/index/indexes.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/forms.h"
#include "shell/labels.h"
#include "shell/msgsvc.h"
#include "shell/netuse.h"
#include "shell/values.h"
#include "systables/tagbuild.h"

namespace fs = std::filesystem;

namespace maintenance {

namespace {

constexpr int kAttempts = 30;

// The accepted names, in this order; a requested name is accepted when this text contains it.
constexpr std::string_view kNames =
    "ALL|RPT_DITEM|RPT_JOIN|RPT_RQST|REQ_TREE|VXPREFER|VX_HELP|RPT_STYLE|VXSYSOBJ|VXPDSETF|VXMSGSVC|VXWIZARD|"
    "VX_LABELS|VXJOBQUE|VXJOBREQ|VXSERVER|VXPRINTF";

// The tables that have no description of their own.
constexpr systables::TagDef kWizardTags[] = {{"context", "UPPER(context)"}, {"wizname", "UPPER(wizname)"}};
constexpr systables::TagDef kServerTags[] = {{"cname", "UPPER(cname)"}, {"deleted", "DELETED()"}};

std::string upper(std::string_view s) {
  return rt::chars::upper(s);
}
std::string trimmed(std::string_view s) {
  return std::string(rt::chars::trim(s));
}

rt::FieldDef field(const char* name, char type, int width) {
  rt::FieldDef f;
  f.name = name;
  f.type = type;
  f.width = width;
  return f;
}

// Whether a step for this table runs for the requested name.
bool selects(std::string_view name, std::string_view table) {
  // The name is sought as a piece of text, so "ALL" selects every table and "VXPR" selects both
  // VXPREFER and VXPRINTF. An empty name would match everything too.
  return ("ALL|" + upper(table)).find(upper(name)) != std::string::npos;
}

// Gives different spellings of one path the same form, since xre_index compares these texts to
// recognise a file it has already done. Errors go to the code instead of being thrown.
std::string fullPath(const std::string& file) {
  std::error_code ec;
  return fs::weakly_canonical(fs::absolute(file, ec), ec).string();
}

// Packs the tag's options into one number that fits the cursor's FLAGS field; addUserTags tests
// the same bits to get them back.
unsigned flagsOf(const rt::CdxTagInfo& t) {
  unsigned f = 0;
  if (t.descending) f |= systables::TagDescending;
  if (t.unique) f |= systables::TagUnique;
  if (t.candidate) f |= systables::TagCandidate;
  return f;
}

// Opens the table exclusively in the selected area: 30 attempts a second apart on the run's clock, without
// asking anybody (another user's table is skipped with its reason, not waited for by hand).
bool openExclusive(const std::string& file, const std::string& alias) {
  shell::NetUseOptions use;
  use.exclusive = true;
  use.alias = alias;
  use.noretry = true;
  use.quiet = true;
  std::optional<rt::OpenWithoutIndexes> without;
  // Created only when the structural index is missing, and kept outside the loop so that it lasts
  // through all the attempts.
  if (structuralIndexMissing(file)) without.emplace();
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    if (shell::vxnetuse(file, use)) return true;
    // No wait follows the last attempt, so a table that stays busy costs 29 pauses of a second,
    // not 30.
    if (attempt < kAttempts) rt::current().clock().sleep(1000);
  }
  return false;
}

// A tag of the list with its own copies of the texts (a computed key needs them).
struct ListedTag {
  std::string name, key, forExpr;
  unsigned flags;
};

}  // namespace

// The two tables without a description are answered first, the others from the system table
// descriptions. An unknown alias gives an empty list, and then xre_index builds only the tags the
// table had before.
std::vector<systables::TagDef> tagList(std::string_view alias) {
  if (systables::sameName(alias, "VXWIZARD")) return {std::begin(kWizardTags), std::end(kWizardTags)};
  if (systables::sameName(alias, "VXSERVER")) return {std::begin(kServerTags), std::end(kServerTags)};
  const systables::TableDef* def = systables::findTable(alias);
  if (!def) return {};
  return {def->tags.begin(), def->tags.end()};
}

namespace {

// The list's tags for the open table. The sort-prefix key of the data item table is padded to the
// combined width of rdi_srtprf and rdi_name as this table has them.
std::vector<ListedTag> listedTags(rt::WorkArea& t, std::string_view alias) {
  std::vector<ListedTag> out;
  for (const systables::TagDef& tag : tagList(alias)) {
    ListedTag l{std::string(tag.name), std::string(tag.key), std::string(tag.forExpr), tag.flags};
    if (systables::sameName(alias, "Rpt_Ditem") && upper(l.name) == "RDI_SRTPRF") {
      const int prefix = t.table().fieldIndex("rdi_srtprf"), name = t.table().fieldIndex("rdi_name");
      if (prefix >= 0 && name >= 0) {
        // RTRIM makes the joined text vary in length from row to row, and PADR brings it back to
        // one fixed key length. With fields 10 and 30 wide the key ends in ",40)". If either field
        // is missing, the listed key stays as it is.
        const int width = t.table().fields()[prefix].width + t.table().fields()[name].width;
        l.key = "PADR(UPPER(RTRIM(rdi_srtprf)+rdi_name)," + std::to_string(width) + ")";
      }
    }
    out.push_back(std::move(l));
  }
  return out;
}

}  // namespace

bool acceptedName(std::string_view name) {
  return kNames.find(upper(trimmed(name))) != std::string_view::npos;
}

// ---- one run ------------------------------------------------------------------------------------------------

ReindexRun::ReindexRun(Options options) : o_(std::move(options)) {
  rt::Session& s = rt::session();
  callerArea_ = s.selected();
  for (const char* name : {"VXUserTags", "VXSysTags"}) {
    // A cursor left open under this name is closed first, so the new one starts empty. Creating
    // cursors may move the selected area, which is why the caller's area is noted before and
    // selected again after the loop. Whoever builds a run must therefore select the right area
    // first.
    if (rt::WorkArea* open = s.find(name)) s.close(open->number());
    s.createCursor(name, {field("TAGNAME", 'C', 10), field("KEYEXP", 'M', 4), field("FOREXP", 'M', 4),
                          field("FLAGS", 'N', 2)});
  }
  s.select(callerArea_);
}

// Closes both cursors and goes back to the area that was selected at construction, so the outcome
// must be copied out before the run goes out of scope.
ReindexRun::~ReindexRun() {
  rt::Session& s = rt::session();
  for (const char* name : {"VXUserTags", "VXSysTags"})
    if (rt::WorkArea* open = s.find(name)) s.close(open->number());
  s.select(callerArea_);
}

void ReindexRun::record(ReindexRow row) {
  if (!row.reason.empty() && row.reason != "Already processed")
    outcome_.skipped.push_back(row.alias + " (" + row.file + "): " + row.reason);
  // The listener sees the row before it is moved into the outcome; after the move its texts could
  // no longer be relied on.
  if (o_.row) o_.row(row);
  outcome_.rows.push_back(std::move(row));
}

// Copies the tags of the selected table into the named cursor, replacing what the cursor held. The
// caller must have selected the table, because it is taken from the current area.
void ReindexRun::saveTags(std::string_view cursor) {
  rt::Session& s = rt::session();
  rt::WorkArea& table = s.current();
  rt::WorkArea& c = s.byAlias(cursor);
  c.zap();
  for (const rt::CdxTagInfo& t : rt::tagInfos(table.table())) {
    c.appendBlank();
    c.replace("tagname", rt::Value::text(t.name));
    c.replace("keyexp", rt::Value::memo(t.keyExpr));
    c.replace("forexp", rt::Value::memo(t.forExpr));
    c.replace("flags", rt::Value::number(flagsOf(t)));
  }
}

// Runs after the listed tags are built, with the table selected. VXSysTags receives the tags as
// they now stand, while VXUserTags still holds those from before the deletion. A saved name that
// is not in the list is built again with its old key, condition and flags.
void ReindexRun::addUserTags(std::string_view alias) {
  rt::Session& s = rt::session();
  rt::WorkArea& table = s.current();
  saveTags("VXSysTags");
  rt::WorkArea& user = s.byAlias("VXUserTags");
  std::vector<std::string> listed;
  for (const systables::TagDef& t : tagList(alias)) listed.push_back(upper(t.name));
  for (uint32_t r = 1; r <= user.table().recordCount(); ++r) {
    user.goTo(r);
    const std::string name = upper(trimmed(user.get("tagname").asString()));
    const std::string key = user.get("keyexp").asString();
    if (std::find(listed.begin(), listed.end(), name) != listed.end()) {
      // A listed name keeps the list's key; a site key found under it is reported.
      rt::WorkArea& sys = s.byAlias("VXSysTags");
      // The comparison is between the full key texts, so even a difference in spelling or spacing
      // counts as a replaced key and is reported as "alias.TAG".
      for (uint32_t k = 1; k <= sys.table().recordCount(); ++k) {
        sys.goTo(k);
        if (upper(trimmed(sys.get("tagname").asString())) == name && sys.get("keyexp").asString() != key)
          outcome_.replaced.push_back(std::string(alias) + "." + name);
      }
      continue;
    }
    rt::IndexOnOptions io;
    io.tag = name;
    io.forExpr = user.get("forexp").asString();
    unsigned flags = static_cast<unsigned>(user.get("flags").asNumber());
    io.descending = flags & systables::TagDescending;
    io.unique = flags & systables::TagUnique;
    io.candidate = flags & systables::TagCandidate;
    try {
      rt::indexOn(table, key, io);
    } catch (const rt::Error&) {
      // A site tag that fails is noted and the loop goes on, so it costs neither the other site
      // tags nor the table's result. An error in a listed tag, by contrast, ends the table in
      // xre_index.
      outcome_.skipped.push_back(std::string(alias) + "." + name + ": the site's tag could not be built again");
    }
  }
  table.setOrder("");
}

// Does one table from finding its file to reopening it for the caller. False means it could not be
// found, opened or finished, and UpdIndex then passes over the rest of that set's tables. Each way
// out records a row.
bool ReindexRun::xre_index(std::string_view aliasArg, std::string file, std::string_view description) {
  rt::Session& s = rt::session();
  const std::string alias(aliasArg);
  ReindexRow row{alias, file, {}, 0, -1, false};
  bool wasOpen = false;
  // In current-file mode the selected area is the table, whatever its alias; the alias argument
  // then serves to pick the tag list and to label the reports.
  rt::WorkArea* open = o_.currentFile ? &s.current() : s.find(alias);
  if (open && open->used()) {
    wasOpen = true;
    // An open table's own path overrides the file passed in. For this reason run() closes the
    // loaded set's tables before an all-sets run: otherwise each set would lead back to the loaded
    // set's files.
    file = open->table().path();
  } else {
    open = nullptr;
    if (o_.currentFile) {
      row.reason = "Can't find file";
      record(row);
      return false;
    }
    // With no file name to show, the user is first told which alias is wanted, and the prompt then
    // uses the description instead of a name.
    const bool unnamed = trimmed(file).empty();
    if (unnamed) {
      rt::MessageRequest box;
      box.text = "Looking for " + alias;
      box.title = shell::textSetting("vx_title", "Kelvane!");
      rt::current().host().messageBox(box);
    }
    shell::msgsvcverify("Where is your %C1% File?", "TEXT", "Where is your %C1% File?");
    const std::string prompt =
        shell::msgsvc(rt::Value::text("Where is your %C1% File?"),
                      rt::Value::text(unnamed ? std::string(description) : trimmed(file)))
            .asString();
    file = shell::vxlocfil(unnamed ? std::string() : trimmed(file), "DBF", prompt);
  }
  row.file = file;
  if (file.empty()) {
    row.reason = "Can't find file";
    record(row);
    return false;
  }
  const std::string full = fullPath(file);
  // Several report sets may share one file. In an all-sets run the second set to name it gets true
  // here, so its remaining tables are still done.
  if (o_.allSets && std::find(done_.begin(), done_.end(), full) != done_.end()) {
    row.reason = "Already processed";
    record(row);
    return true;
  }

  // What to put back afterwards.
  uint32_t recno = 0;
  std::string order;
  rt::Condition filter;
  if (wasOpen) {
    // Zero stands for a table at its end, which has no record to return to; putBack then looks for
    // another place.
    recno = open->eof() ? 0 : open->recno();
    order = open->order().name();
    filter = open->filter();
  }
  // Noted before the open is tried, so in an all-sets run a busy file shared by several sets is
  // waited for only once.
  done_.push_back(full);
  // A table that was open keeps its area number, so code that refers to the area by number finds
  // the same table there afterwards.
  const int area = wasOpen ? open->number() : s.nextFree();
  // Reopens the table in its old area with its place, order and filter. It does nothing for a
  // table the run opened itself or for the current file, which was never closed. An error is added
  // to the skipped list, so the row can still be recorded.
  auto putBack = [&](bool packed) {
    if (!wasOpen || o_.currentFile) return;
    try {
      s.select(area);
      rt::WorkArea& back = s.use(file, {.alias = alias, .area = area});
      // A saved number is valid only without a pack: with three deleted records ahead of it,
      // record 12 becomes record 9. After a pack VXPREFER is searched for the loaded set's name,
      // and other tables go to the top.
      if (recno && !packed) {
        back.goTo(recno);
      } else if (systables::sameName(alias, "VXPREFER")) {
        // The loaded set, located by name.
        const std::string loaded = upper(trimmed(shell::textSetting("pf_name")));
        for (back.goTop(); !back.eof() && upper(trimmed(back.get("pf_name").asString())) != loaded;) back.skip(1);
        if (back.eof()) back.goTop();
      } else {
        back.goTop();
      }
      if (!order.empty()) back.setOrder(order);
      back.setFilter(filter);
    } catch (const rt::Error& e) {
      outcome_.skipped.push_back(alias + " (" + file + "): could not be opened again: " + e.what());
    }
  };
  if (o_.currentFile) {
    // The current file is worked on where it stands, without closing it, so it must already be
    // open exclusively.
    if (!open->table().exclusive()) {
      row.reason = "File in use";
      record(row);
      return false;
    }
  } else {
    // The session's own opening has to go first, since it would stand in the way of the exclusive
    // one. If that fails, putBack opens the table again as it was.
    if (wasOpen) s.close(area);
    s.select(area);
    if (!openExclusive(file, alias)) {
      row.reason = wasOpen ? "File in use" : "Can't open file";
      putBack(false);
      record(row);
      s.select(callerArea_);
      return false;
    }
  }
  rt::WorkArea& t = s.area(area);
  s.select(area);
  bool ok = true;
  bool packed = false;
  try {
    // The order matters: the tags are copied before they are deleted, because nothing else holds
    // the site's definitions. Packing comes while no tag exists, so the new tags are built once,
    // over the final records. Site tags come last, when the listed names are in place.
    saveTags("VXUserTags");
    s.select(area);
    rt::deleteAllTags(t);
    row.records = t.table().recordCount();
    // The listener can get the same table up to three times: here, after the pack and from
    // record(). It should update its line for the alias rather than add one each time.
    if (o_.row) o_.row(row);
    if (o_.pack) {
      t.pack();
      packed = true;
      row.packedRecords = t.table().recordCount();
      if (o_.row) o_.row(row);
    }
    for (const ListedTag& tag : listedTags(t, alias))
      systables::buildTag(t, {tag.name, tag.key, tag.forExpr, tag.flags});
    addUserTags(alias);
    row.indexed = true;
  } catch (const rt::Error& e) {
    row.reason = e.what();
    ok = false;
  }
  if (!o_.currentFile) {
    // Reached after an error too, so a table that failed halfway is still closed and reopened. The
    // packed flag tells putBack whether record numbers changed before the error.
    s.close(area);
    putBack(packed);
  }
  record(row);
  s.select(o_.currentFile ? area : callerArea_);
  return ok;
}

// VXPREFER goes first, because its rows name the files of all the sets. Without it open nothing is
// done.
void ReindexRun::UpdIndex(std::string_view name) {
  rt::Session& s = rt::session();
  rt::WorkArea* prefs = s.find("VXPREFER");
  if (!prefs) return;
  auto step = [&](std::string_view alias, std::string file, std::string_view description) {
    if (o_.begin) o_.begin(alias);
    return xre_index(alias, std::move(file), description);
  };
  const std::string setWord = shell::textSetting("lb_prefset", "Report Set");
  if (selects(name, "VXPREFER")) step("VXPREFER", prefs->table().path(), setWord);
  // The step closed and reopened VXPREFER, so the earlier pointer may no longer be valid. The area
  // is looked up again here and before each later use, and the run ends if it could not be
  // reopened.
  prefs = s.find("VXPREFER");
  if (!prefs) return;
  const std::string loaded = upper(trimmed(shell::textSetting("pf_name")));
  // Reads a field of the current VXPREFER row. A field the table does not have gives an empty
  // text, which makes xre_index ask for the file unless that table is already open.
  auto text = [&](std::string_view f) {
    rt::WorkArea* p = s.find("VXPREFER");
    return p && p->table().fieldIndex(f) >= 0 ? trimmed(p->get(f).asString()) : std::string();
  };
  struct Step {
    const char* alias;
    const char* setting;
    const char* description;
  };
  const std::string requestWord = shell::textSetting("lb_request", "Request");
  bool first = true;
  // Counted after VXPREFER's own step, so a pack has already taken effect. The rows are then
  // visited by record number, independent of any order.
  const uint32_t count = prefs->table().recordCount();
  for (uint32_t r = 1; r <= count; ++r) {
    prefs = s.find("VXPREFER");
    if (!prefs) break;
    prefs->goTo(r);
    if (prefs->deleted()) continue;
    if (!o_.allSets && upper(text("pf_name")) != loaded) continue;
    if (o_.setStarted) o_.setStarted(text("pf_name"));
    const Step kSet[] = {{"Rpt_Ditem", "pf_ditemfl", "Data Item"},
                         {"Rpt_Join", "pf_joinfl", "Relationship"},
                         {"Rpt_Rqst", "pf_rqstfl", requestWord.c_str()},
                         {"REQ_TREE", "pf_groupfl", "Request Groups"},
                         {"Rpt_Style", "pf_stylfl", "Style"}};
    bool failed = false;
    for (const Step& st : kSet) {
      // One failure passes over the rest of this set only; the next row starts again with the flag
      // cleared.
      if (failed || !selects(name, st.alias)) continue;
      // xre_index takes the selected area as its table in this mode, so the caller's area must be
      // selected again before each step.
      if (o_.currentFile) s.select(callerArea_);
      if (rt::WorkArea* p = s.find("VXPREFER")) p->goTo(r);
      if (!step(st.alias, text(st.setting), st.description)) failed = true;
    }
    // The tables below belong to no single set. In an all-sets run over three sets they are done
    // with the first and passed over for the second and third.
    const bool common = !failed && !(o_.allSets && !first);
    first = false;
    if (common) {
      static const Step kCommon[] = {{"VX_HELP", "pg_helpfl", "Messages"},
                                     {"VXSYSOBJ", "pg_sysobj", "System Object"},
                                     {"VXMSGSVC", "vx_msgfl", "Message Dialogs"},
                                     {"VXWIZARD", "pg_wizfl", "Wizard Database"},
                                     {"VX_LABELS", "pg_labelfl", "Label Format"},
                                     {"VXPRINTF", "pg_prntfl", "Installed Printers"}};
      for (const Step& st : kCommon) {
        if (failed || !selects(name, st.alias)) continue;
        // The label table may also be open under the alias LABELS, where a search for VX_LABELS
        // would not find it. That opening would block the exclusive one.
        if (std::string_view(st.alias) == "VX_LABELS")
          if (rt::WorkArea* labels = s.find("LABELS")) s.close(labels->number());
        if (!step(st.alias, shell::textSetting(st.setting), st.description)) failed = true;
      }
      if (!failed && o_.withServer && selects(name, "VXSERVER"))
        if (rt::WorkArea* batch = s.find("VX_Batch"); batch && batch->table().fieldIndex("serverfile") >= 0 && !batch->eof()) {
          rt::Value server = batch->get("serverfile");
          if (server.isText() && !trimmed(server.asString()).empty())
            step("VXSERVER", trimmed(server.asString()), "Server File");
        }
    }
    if (o_.setDone) o_.setDone();
    // Lets the window repaint and react between sets, as the loop otherwise holds the thread.
    rt::current().host().processEvents();
  }
}

// ---- the entries --------------------------------------------------------------------------------------------

namespace {

// A table's place as the caller left it.
struct TableState {
  std::string alias, file, order;
  uint32_t recno = 0;
  rt::Condition filter;
};

TableState stateOf(rt::WorkArea& a, std::string alias) {
  TableState st;
  st.alias = std::move(alias);
  st.file = a.table().path();
  st.recno = a.eof() ? 0 : a.recno();
  st.order = a.order().name();
  st.filter = a.filter();
  return st;
}

// Only a logical true counts as yes; an answer of another type is taken as no, so an unclear reply
// never starts a pack. The value, when given, fills %C1%.
bool yes(std::string_view key, std::string_view text, std::optional<std::string> value = std::nullopt) {
  shell::msgsvcverify(key, "YN", text, "QUESTION.BMP");
  rt::Value answer = value ? shell::msgsvc(rt::Value::text(std::string(key)), rt::Value::text(*value))
                           : shell::msgsvc(rt::Value::text(std::string(key)));
  return answer.type() == rt::Type::Logical && answer.asLogical();
}

struct Call {
  std::string name;
  bool nostop = false, quiet = true, curfile = false, allprefs = false;
  std::optional<bool> pack;  // set: the caller decides packing itself
  bool tellSkipped = true;   // a quiet run names the skipped tables in one message
};

ReindexOutcome run(const Call& call) {
  // 1. The name.
  std::string name = upper(trimmed(call.name));
  if (name.empty()) name = "ALL";
  // A refused name returns before the escape setting, the open tables or the selected area are
  // touched, so there is nothing to restore.
  if (!acceptedName(name)) {
    shell::msgsvcverify("Unable to reindex -- invalid a", "OK", "Unable to reindex -- invalid alias %C1%.", "STOP.BMP");
    shell::msgsvc(rt::Value::text("Unable to reindex -- invalid a"), rt::Value::text(name));
    ReindexOutcome refused;
    refused.accepted = false;
    return refused;
  }
  rt::Runtime& runtime = rt::current();
  rt::Session& s = rt::session();
  const int callerArea = s.selected();
  // Zero marks an unused area or one at its end; the record is then left alone when the run is
  // over.
  const uint32_t callerRecord = s.current().used() && !s.current().eof() ? s.current().recno() : 0;

  // 2. Esc does not interrupt the run.
  const bool escape = runtime.sets().escape;
  runtime.sets().escape = false;

  // 3. The object model's tables close.
  const bool itemsOpen = s.find("_VXITEMS") != nullptr;
  // itemsOpen is read before this call because the call closes the tables it tells of. Step 11
  // uses both values to decide whether to open them again.
  const bool application = callApplication("VXHIDEFILES");
  s.select(callerArea);

  // 4. The questions, or the unattended rules of the command table.
  ReindexRun::Options o;
  bool nostop = call.nostop;
  o.currentFile = call.curfile;
  o.allSets = call.allprefs;
  rt::WorkArea* batch = s.find("VX_Batch");
  const std::string action =
      batch && !batch->eof() && batch->table().fieldIndex("action") >= 0 ? upper(batch->get("action").asString()) : "";
  // Without VX_Batch, or with an action that starts with the re-index command, no question is
  // asked and packing is on. "UTILITIES:REINDEX ALL" also turns on all sets, as does a missing
  // VX_Batch; a plain "UTILITIES:REINDEX" leaves that to the caller's argument.
  if (!batch || action.rfind("UTILITIES:REINDEX", 0) == 0) {
    nostop = true;
    o.pack = true;
    if (!batch || action.find("ALL") != std::string::npos) o.allSets = true;
  } else if (nostop) {
    o.pack = true;
  } else {
    o.pack = yes("Permanently remove deleted rec",
                 "Permanently remove deleted records from the tables while they are re-indexed?");
    if (!o.allSets)
      o.allSets = yes("Reindex All Pref Sets?", "Re-index the tables of all %C1%?", shell::vxplural(shell::textSetting("lb_prefset", "Report Set")));
  }
  // Comes after the rules and questions so that it overrides them: repairReindex passes false and
  // keeps deleted records even where the rules above chose to pack.
  if (call.pack) o.pack = *call.pack;
  o.withServer = call.quiet;

  // 6. VXPREFER's filter; in an all-sets run the loaded set's four tables close, each set's files open by name.
  rt::Condition prefFilter;
  if (rt::WorkArea* prefs = s.find("VXPREFER")) prefFilter = prefs->filter();
  std::vector<TableState> four;
  if (o.allSets) {
    o.currentFile = false;
    if (s.find("Rpt_Rqst"))
      for (const char* alias : {"Rpt_Rqst", "REQ_TREE", "Rpt_Ditem", "Rpt_Join"})
        if (rt::WorkArea* a = s.find(alias)) {
          // Place, order and filter are saved before the close, because step 10 has only this copy
          // to restore from.
          four.push_back(stateOf(*a, alias));
          s.close(a->number());
        }
  }

  // 7. The loop, with or without the window.
  ReindexOutcome out;
  {
    s.select(callerArea);
    if (call.quiet) {
      ReindexRun loop(o);
      s.select(callerArea);
      loop.UpdIndex(name);
      out = loop.outcome();
    } else {
      auto status = std::make_shared<ReindexStatus>(name, o.currentFile, nostop);
      status->loop = [&](ReindexStatus& window) {
        // A copy takes the callbacks, since they refer to this window and must not outlive it in
        // the shared options.
        ReindexRun::Options windowed = o;
        windowed.begin = [&window](std::string_view alias) { window.begin(alias); };
        windowed.row = [&window](const ReindexRow& row) { window.update(row); };
        windowed.setStarted = [&window](std::string_view set) { window.setStarted(set); };
        ReindexRun loop(windowed);
        s.select(callerArea);
        if (s.find("VXPREFER")) loop.UpdIndex(name);
        out = loop.outcome();
      };
      s.select(callerArea);
      if (std::shared_ptr<shell::ShellForm> form = shell::makeForm("vxreindex", "vxgenforms", status)) {
        form->showModal();
      } else {
        // No screen: the window's work without the window; each table's row goes to the status line.
        status->changed = [&runtime, &status] {
          if (!status->rows().empty() && !status->finished()) {
            const ReindexStatus::Line& line = status->rows().back();
            runtime.host().setStatus(status->caption() + ": " + line.alias + " " + line.file);
          }
        };
        // With no form to drive the logic, its start, work and end are called here in turn;
        // reindex() is what reaches the loop set above.
        status->Init();
        status->reindex();
        status->Destroy();
      }
    }
  }

  // 9. The next load of a report set reads its data items from the data item table again.
  model::upd_pref("PF_CACHE", rt::Value::text(""), true);

  // 10. The four tables as they were.
  for (const TableState& st : four) {
    // Each table has its own try, so one that cannot be reopened is reported and the others still
    // come back.
    try {
      s.select(0);
      rt::WorkArea& a = s.use(st.file, {.alias = st.alias});
      shell::vxgorecn(st.recno);
      a.setFilter(st.filter);
      if (!st.order.empty()) a.setOrder(st.order);
    } catch (const rt::Error& e) {
      out.skipped.push_back(st.alias + " (" + st.file + "): could not be opened again: " + e.what());
    }
  }

  // 11. The object model's tables open again.
  // (The window's run reopens them in any case, as the repair of a missing index expects.)
  if (application && (itemsOpen || !call.quiet)) callApplication("VXSHOWFILES");

  // 12. VXPREFER on the loaded set, the caller's area and record, the escape setting.
  if (rt::WorkArea* prefs = s.find("VXPREFER")) {
    s.select(prefs->number());
    prefs->setFilter(prefFilter);
    const std::string loaded = upper(trimmed(shell::textSetting("pf_name")));
    for (prefs->goTop(); !prefs->eof() && upper(trimmed(prefs->get("pf_name").asString())) != loaded;)
      prefs->skip(1);
  }
  s.select(callerArea);
  if (s.current().used() && callerRecord) shell::vxgorecn(callerRecord);
  runtime.sets().escape = escape;

  // A quiet run has no window to show its rows, so the skipped tables go into one message, one to
  // a line. upgradeReindex turns this off and leaves the report to its caller.
  if (call.quiet && call.tellSkipped && !out.skipped.empty()) {
    std::string list;
    for (const std::string& skip : out.skipped) list += (list.empty() ? "" : "\n") + skip;
    shell::msgsvcverify("These tables were not reindexed: %C1%", "OK",
                        "These tables were not re-indexed:|%C1%", "STOP.BMP");
    shell::msgsvc(rt::Value::text("These tables were not reindexed: %C1%"), rt::Value::text(list));
  }
  return out;
}

}  // namespace

// The third argument keeps its place in the list but has no effect. Packing is left to the rules
// in run().
ReindexOutcome vxindex(std::string_view lcpackals, bool llnostop, bool /*llkeepwind*/, bool llquiet,
                       bool llcurfile, bool llallprefs) {
  return run({std::string(lcpackals), llnostop, llquiet, llcurfile, llallprefs, std::nullopt});
}

ReindexOutcome vxreindx(std::string_view lcpackals, bool llnostop, bool /*llkeepwind*/, bool llquiet,
                        bool llcurfile, bool llallprefs) {
  return run({std::string(lcpackals), llnostop, llquiet, llcurfile, llallprefs, std::nullopt});
}

ReindexOutcome repairReindex() {
  // Runs over all sets with the window and without stopping. Packing is ruled out explicitly, so a
  // repair of indexes never removes a record.
  return run({"ALL", true, false, false, true, false});
}

// With VXPREFER open, or the table not open, this is an ordinary quiet run for one name. Otherwise
// UpdIndex would have no rows to walk, so xre_index is called directly on the open table, with
// packing on.
ReindexOutcome upgradeReindex(std::string_view table) {
  rt::Session& s = rt::session();
  if (s.find("VXPREFER") || !s.find(table))
    return run({std::string(table), true, true, false, false, std::nullopt, false});
  // Without the report-set table (an upgrade step on its own) the open table is the one to do.
  ReindexRun::Options o;
  o.pack = true;
  const int caller = s.selected();
  ReindexOutcome out;
  {
    // The inner block ends the run before the caller's area is selected, so its cursors are closed
    // by then.
    ReindexRun one(o);
    one.xre_index(table, s.byAlias(table).table().path(), table);
    out = one.outcome();
  }
  s.select(caller);
  return out;
}

}  // namespace maintenance

// ---- what the program reaches by name ------------------------------------------------------------------------

namespace maintenance {
namespace {

// A missing argument or one that is not logical counts as false, so callers may leave off trailing
// arguments.
bool flagAt(const std::vector<rt::CallArg>& args, size_t i) {
  return i < args.size() && args[i].value.type() == rt::Type::Logical && args[i].value.asLogical();
}

// The result tells only whether the name was accepted; tables that were skipped do not change it.
// Quietness comes from the fourth argument, not from the entry chosen.
rt::Value reindexCall(std::vector<rt::CallArg>& args, bool quietEntry) {
  const std::string name = !args.empty() && args[0].value.isText() ? args[0].value.asString() : std::string();
  ReindexOutcome out = quietEntry ? vxindex(name, flagAt(args, 1), flagAt(args, 2), flagAt(args, 3),
                                            flagAt(args, 4), flagAt(args, 5))
                                  : vxreindx(name, flagAt(args, 1), flagAt(args, 2), flagAt(args, 3),
                                             flagAt(args, 4), flagAt(args, 5));
  return rt::Value::logical(out.accepted);
}

const rt::FunctionRegistrar registerEntries{
    {"VXINDEX", 0, 6, [](std::vector<rt::CallArg>& args) { return reindexCall(args, true); }},
    {"VXREINDX", 0, 6, [](std::vector<rt::CallArg>& args) { return reindexCall(args, false); }},
};

// The application object's repair of a missing or damaged index file runs the full re-index.
const bool repairInstalled = [] {
  // The list of damaged indexes is not consulted: whichever file is at fault, every set is done.
  model::reindexHook() = [](model::vxapplication&, const std::vector<model::IndexRepair>&) { repairReindex(); };
  return true;
}();

}  // namespace
}  // namespace maintenance
