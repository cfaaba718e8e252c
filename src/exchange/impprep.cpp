/*
 * Imports one exchange file into the request and data-item tables, with vximpprep as the driver.
 * fn_prepimpfiles opens the targets and builds an empty list table, fn_impXML loads the file into
 * working tables, vximpprep copies the wanted rows of RQSTOUT into the list, and vximprqst merges
 * the requests the list names. The steps share state through session aliases and the path in
 * ChosenFile rather than through arguments, so they must run in that order. The clean-up runs on
 * success, refusal and exception alike.
 */
#include "exchange/impprep.h"

#include <filesystem>
#include <set>

#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "runtime/host/host.h"
#include "runtime/index/indexes.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/table/dbf.h"
#include "shell/filer.h"
#include "shell/msgsvc.h"
#include "shell/text.h"
#include "shell/values.h"

namespace exchange {

namespace fs = std::filesystem;
using shell::text::trimAll;
using shell::text::trimRight;
using shell::text::upper;

namespace {

// This is an alias only; the file behind it gets a generated name for each run.
constexpr const char* kChosen = "rqstin";
// The message of a request name that the file does not hold.
constexpr const char* kMissingRequest = "Import Request Not In File";

rt::Session& session() {
  return rt::session();
}

void importerError(const std::string& text) {
  rt::MessageRequest box;
  box.title = "Request Importer Error";
  box.text = text;
  box.buttons = rt::Buttons::Ok;
  rt::current().host().messageBox(box);
}

// What an import did, for the person and the log.
void importerNote(const std::string& text) {
  rt::MessageRequest box;
  box.title = "Request Importer";
  box.text = text;
  box.buttons = rt::Buttons::Ok;
  box.icon = rt::Icon::Information;
  rt::current().host().messageBox(box);
}

// A reason as the middle of a sentence: without the full stops it may end in.
std::string clause(std::string_view reason) {
  // The callers add their own full stop, so "bad file." would otherwise end the message in two.
  // Trimming comes first because a space after the stop would hide it.
  std::string out(trimAll(reason));
  while (!out.empty() && out.back() == '.') out.pop_back();
  return out;
}

// The file name as the messages show it: trimmed, upper-cased, with one ".DBF" ending.
std::string shownName(std::string_view file) {
  std::string n = upper(trimAll(file));
  while (n.size() >= 4 && n.compare(n.size() - 4, 4, ".DBF") == 0) n.resize(n.size() - 4);
  return n + ".DBF";
}

// The table file a setting names, with ".DBF" added when the name has no extension; empty when missing.
std::string tableFile(std::string_view setting) {
  // "REQ" is tried as it stands and then as "REQ.DBF", while "REQ.TXT" is tried only as it stands.
  // The error code turns a file-system error into "missing" instead of an exception.
  const std::string n(trimAll(setting));
  std::error_code ec;
  if (n.empty()) return {};
  if (fs::is_regular_file(n, ec)) return n;
  if (fs::path(n).extension().empty() && fs::is_regular_file(n + ".DBF", ec)) return n + ".DBF";
  return {};
}

// Request names are compared in this form, so " Sales " and "SALES" are one name. Both sides of a
// comparison must pass through it.
std::string key(std::string_view s) {
  return upper(trimAll(s));
}

// The chosen-request table's file, deleted when the run ends.
struct ChosenFile {
  // Set once the table is created, opened and indexed; empty means the clean-up has no file to
  // delete.
  std::string path;
};

// Closes any earlier use of the alias first, so the name is free, and opens in an unused area.
// Only a failing setOrder is tolerated; an error from the open itself reaches the caller.
void openAgainAs(const std::string& file, const char* alias, const char* tag) {
  rt::Session& s = session();
  closeAlias(alias);
  s.select(0);
  rt::UseOptions u;
  u.alias = alias;
  u.again = true;
  u.area = 0;
  rt::WorkArea& a = s.use(file, u);
  try {
    a.setOrder(tag);
  } catch (const rt::Error&) {
    // a table without the tag is read in record order
  }
}

}  // namespace

// Both paths are resolved before any table is opened, so a missing data-item file leaves the
// session untouched.
bool fn_prepimpfiles(const std::string& requestTable, const std::string& dataItemTable) {
  if (trimAll(requestTable).empty()) {
    importerError("You must include a valid Request DBF file name for the Request Importer.");
    return false;
  }
  const std::string requests = tableFile(requestTable);
  if (requests.empty()) {
    importerError("Request file [" + shownName(requestTable) + "] doesn't exist. Unable to open Importer.");
    return false;
  }
  const std::string items = tableFile(dataItemTable);
  if (items.empty()) {
    importerError("Data Item file [" + shownName(dataItemTable) + "] doesn't exist. Unable to open Importer.");
    return false;
  }
  openAgainAs(items, "itemscur", "rdi_name");
  openAgainAs(requests, "rqstcur", "rq_name");
  rt::WorkArea& r = session().byAlias("rqstcur");
  const int name = r.table().fieldIndex("rq_name");
  // A character field rq_name is what marks a request table. The index is tested first because a
  // missing field gives a negative one.
  if (name < 0 || r.table().fields()[static_cast<size_t>(name)].type != 'C') {
    importerError("Table [" + shownName(requestTable) + "] is not a valid Kelvane request file. Unable to open Importer.");
    return false;
  }
  // The chosen requests, with the request table's four catalogue columns.
  std::vector<rt::FieldDef> fields;
  for (const char* c : {"rq_name", "rq_desc", "rq_date", "rq_user"}) {
    const int i = r.table().fieldIndex(c);
    if (i < 0) continue;
    rt::FieldDef f = r.table().fields()[static_cast<size_t>(i)];
    // Offset, null bit and auto-increment state belong to the source table's record layout and
    // must not carry over. Type and width stay, so values copied later fit.
    f.offset = 0, f.nullBit = -1, f.autoNext = 0, f.autoStep = 0;
    fields.push_back(f);
  }
  closeAlias(kChosen);
  std::string temp(trimAll(shell::textSetting("vx_tempdir")));
  if (temp.empty()) temp = fs::temp_directory_path().string();
  // SYS(3) whole: unique within the process, whose temporary folder is its own.
  const std::string file = (fs::path(temp) / ("X" + rt::Expr::compile("SYS(3)").eval().asString() + ".DBF")).string();
  rt::Session& s = session();
  s.select(0);
  s.createTable(file, fields);
  // The new table is closed here so that it can be opened again under its alias and with exclusive
  // use.
  s.close(s.selected());
  s.select(0);
  rt::UseOptions u;
  u.alias = kChosen;
  u.exclusive = true;
  u.area = 0;
  rt::WorkArea& chosen = s.use(file, u);
  rt::IndexOnOptions io;
  io.tag = "rq_name";
  rt::indexOn(chosen, "UPPER(rq_name)", io);
  rt::current().get<ChosenFile>().path = file;
  return true;
}

// The caller's `doc` is assigned only on success, so after a false return it still holds what it
// held before.
bool fn_impXML(const std::string& file, std::shared_ptr<XmlDocument>& doc, std::string* reason) {
  const std::string name(trimAll(file));
  std::error_code ec;
  if (name.empty() || !fs::is_regular_file(name, ec)) {
    if (reason) *reason = "the file does not exist";
    return false;
  }
  auto made = std::make_shared<XmlDocument>();
  closeWorkingTables();
  LoadOutcome o = loadExchangeFile(name, *made);
  if (!o.loaded) {
    if (reason) *reason = std::string(trimAll(o.message));
    return false;
  }
  // Upper-casing in the tag makes lookups by name independent of case, as in the chosen list.
  if (rt::WorkArea* list = session().find("RQSTOUT")) {
    rt::IndexOnOptions io;
    io.tag = "rq_name";
    rt::indexOn(*list, "UPPER(rq_name)", io);
  }
  doc = made;
  return true;
}

// The names go into a set that mergeLoaded receives by pointer, and names it takes out mark the
// refused requests. If the list holds A and B and only A is left in the set afterwards, B's record
// is deleted. Without an open list the set is empty.
MergeOutcome vximprqst(const XmlDocument& doc) {
  rt::Session& s = session();
  rt::WorkArea* chosenTable = s.find(kChosen);
  std::set<std::string> chosen;
  for (uint32_t r = 1; chosenTable && r <= chosenTable->table().recordCount(); ++r) {
    chosenTable->goTo(r);
    if (!chosenTable->deleted()) chosen.insert(key(chosenTable->get("rq_name").asString()));
  }
  MergeOptions options;
  options.chosen = &chosen;
  options.keepTargets = true;
  MergeOutcome merged = mergeLoaded(doc, options);
  // The requests answered No leave the chosen list.
  for (uint32_t r = 1; chosenTable && r <= chosenTable->table().recordCount(); ++r) {
    chosenTable->goTo(r);
    if (!chosenTable->deleted() && !chosen.count(key(chosenTable->get("rq_name").asString()))) chosenTable->deleteRecord();
  }
  return merged;
}

// The result is true only when the merge took something; a merge that ran but took nothing counts
// as a failure.
bool vximpprep(const std::string& file, const std::string& request) {
  rt::Session& s = session();
  const int former = s.selected();
  bool merged = false;
  // The list must be closed before its file is deleted, since it is held open exclusively. The
  // path is then cleared so that a later run cannot delete it again. The former area may no longer
  // be selectable, which is ignored.
  auto cleanUp = [&] {
    closeAlias(kChosen);
    std::string& chosenFile = rt::current().get<ChosenFile>().path;
    if (!chosenFile.empty()) {
      shell::vxfiler("DELETE", chosenFile);
      chosenFile.clear();
    }
    closeWorkingTables();
    try {
      s.select(former);
    } catch (const rt::Error&) {
    }
  };
  try {
    if (fn_prepimpfiles(shell::textSetting("pf_rqstfl"), shell::textSetting("pf_ditemfl"))) {
      // Sent once the target tables are open and before the file is read.
      shell::hook("BEFORE XML IMPORT");
      std::shared_ptr<XmlDocument> doc;
      std::string reason;
      if (!fn_impXML(file, doc, &reason)) {
        importerError("Kelvane! could not import the file " + std::string(trimAll(file)) + " because " + clause(reason) + ".");
      } else {
        rt::WorkArea& list = s.byAlias("RQSTOUT");
        rt::WorkArea& chosen = s.byAlias(kChosen);
        const std::string wanted = key(request);
        bool found = false;
        // A named request ends the loop at its first match; a blank name takes each live record.
        // With "Budget", "SALES" and "Sales" in the file, "sales" takes record 2 only, and a blank
        // takes all three.
        for (uint32_t r = 1; r <= list.table().recordCount() && !(found && !wanted.empty()); ++r) {
          list.goTo(r);
          if (list.deleted()) continue;
          if (!wanted.empty() && key(list.get("rq_name").asString()) != wanted) continue;
          found = true;
          chosen.appendBlank();
          // A named request is stored in the caller's spelling; the merge still matches it because
          // both sides go through key().
          chosen.replace("rq_name", wanted.empty() ? list.get("rq_name") : rt::Value::text(std::string(trimAll(request))));
          for (const char* c : {"rq_desc", "rq_date", "rq_user"})
            if (chosen.table().fieldIndex(c) >= 0 && list.table().fieldIndex(c) >= 0) chosen.replace(c, list.get(c));
        }
        if (!wanted.empty() && !found) {
          // Nothing of the file is taken: no data item, layout or relationship row.
          shell::msgsvcverify(kMissingRequest, "OK", "The file %C2% holds no request %C1%; nothing was imported.");
          // The joined text gives the request first and the file second, matching %C1% and %C2% in
          // the template.
          shell::msgsvc(rt::Value::text(kMissingRequest),
                        rt::Value::text(std::string(trimAll(request)) + "~" + std::string(trimAll(file))));
        } else {
          // Also reached with an empty list when no name was given, so a file without requests is
          // judged by the merge's outcome.
          const MergeOutcome outcome = vximprqst(*doc);
          if (!outcome.merged) {
            importerError("Kelvane! could not import the file " + std::string(trimAll(file)) + " because " +
                          clause(outcome.reason) + ".");
          } else if (!outcome.anything()) {
            // Nothing of the file was taken: the import failed, and says why.
            importerError("Kelvane! imported nothing from the file " + std::string(trimAll(file)) + ". " +
                          mergeSummary(outcome) + (liveRows(list) == 0 ? " The file holds no request." : ""));
          } else {
            merged = true;
            importerNote("From the file " + std::string(trimAll(file)) + ": " + mergeSummary(outcome));
            if (!outcome.imported.empty()) shell::hook("AFTER XML IMPORT SUCCESS");
          }
        }
      }
    }
  } catch (...) {
    // An exception is not turned into a message here; the caller receives it after the tables are
    // closed.
    cleanUp();
    throw;
  }
  cleanUp();
  return merged;
}

}  // namespace exchange
