/*
 * Takes a request file from a tree node into the pending cursor RQSTOUT, then through the
 * importer's merge, and finally into the already-imported folder. The importer object does the
 * loading and merging by its methods ImpFile and Import; the code here reads its answers, walks
 * RQSTOUT to build the action list, and files the source away. RQSTOUT and the importer's
 * properties (such as nJoins, cMsg and lRemove) are the shared state. A file has to be loaded
 * before importLoaded is called, because that returns false at once while no undeleted row is
 * pending.
 */
#include "reqmgr/importlist.h"

#include <algorithm>
#include <filesystem>
#include <functional>

#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/filecase.h"
#include "shell/msgsvc.h"
#include "shell/text.h"
#include "shell/values.h"

namespace reqmgr::importlist {

namespace fs = std::filesystem;
using shell::text::trimAll;
using shell::text::upper;

// A property that exists but holds another type or a null object gives nullptr as well, so callers
// need a single test.
rt::ObjectRef exchangeObject(std::string_view property) {
  rt::Runtime& run = rt::current();
  if (!run.hasHost()) return nullptr;
  rt::Value held;
  if (!run.host().screen().getProperty(property, held) || held.type() != rt::Type::Object || held.isNull()) return nullptr;
  return held.asObject();
}

// A missing object, a missing property and a value that is not a number all read as 0, which
// importListRows takes as "no count row".
double numberOf(const rt::ObjectRef& object, std::string_view property) {
  rt::Value v;
  if (!object || !object->getProperty(property, v)) return 0;
  return v.isNumeric() ? v.asNumber() : 0;
}

std::string textOf(const rt::ObjectRef& object, std::string_view property) {
  rt::Value v;
  if (!object || !object->getProperty(property, v) || !v.isText()) return {};
  return v.asString();
}

namespace {

// A cursor that is found but not in use counts as closed.
rt::WorkArea* pending() {
  rt::WorkArea* a = rt::session().find("RQSTOUT");
  return a && a->used() ? a : nullptr;
}

// Every row of a cursor that is not deleted, the pointer back where it was afterwards.
void eachRow(rt::WorkArea& a, const std::function<void()>& fn) {
  // Record numbers start at 1, so 0 can mark "was at the end"; the pointer then simply stays at
  // the end after the loop. The function passed in must not move the pointer, because skip(1)
  // counts from the current row.
  const uint32_t at = a.eof() ? 0 : a.recno();
  for (a.goTop(); !a.eof(); a.skip(1))
    if (!a.deleted()) fn();
  if (at) a.goTo(at);
}

// The column is looked up before it is read, so a cursor without it yields empty text, as does a
// value that is not text.
std::string field(rt::WorkArea& a, std::string_view name) {
  if (a.table().fieldIndex(name) < 0) return {};
  rt::Value v = a.get(name);
  return v.isText() ? v.asString() : std::string();
}

}  // namespace

bool pendingOpen() { return pending() != nullptr; }

int pendingCount() {
  rt::WorkArea* a = pending();
  int n = 0;
  if (a) eachRow(*a, [&] { ++n; });
  return n;
}

void emptyPending() {
  if (rt::WorkArea* a = pending()) eachRow(*a, [&] { a->deleteRecord(); });
  // Nothing is loaded any more: the counts of the last file go too.
  if (rt::ObjectRef imp = importer()) {
    // The counts are cleared even when RQSTOUT is closed; otherwise importListRows would go on
    // adding a row such as "3 Relationships" for a file that is gone.
    imp->setProperty("nJoins", rt::Value::number(0));
    imp->setProperty("nDataItems", rt::Value::number(0));
  }
}

void removeRows(std::string_view alias, std::string_view fieldName, const std::vector<std::string>& names) {
  rt::WorkArea* a = rt::session().find(alias);
  if (!a || !a->used() || a->table().fieldIndex(fieldName) < 0) return;
  std::vector<std::string> wanted;
  // Both sides are brought to the same form before comparing: " Sales " takes out the row "SALES"
  // but not "Sales 2".
  for (const std::string& n : names) wanted.push_back(upper(trimAll(n)));
  eachRow(*a, [&] {
    const std::string name = upper(trimAll(field(*a, fieldName)));
    if (std::find(wanted.begin(), wanted.end(), name) != wanted.end()) a->deleteRecord();
  });
}

void removePending(const std::vector<std::string>& names) { removeRows("RQSTOUT", "rq_name", names); }

std::string typePicture(std::string_view type) {
  const std::string t(trimAll(type));
  // rfind(..., 0) == 0 is a prefix test and minds the case: "Cross-Tab" gets smallxtb.bmp, while
  // "cross-tab" falls through to smalldet.bmp.
  const char* file = t.rfind("Cross", 0) == 0     ? "BMPS\\smallxtb.bmp"
                     : t.rfind("Summary", 0) == 0 ? "BMPS\\smallsum.bmp"
                                                  : "BMPS\\smalldet.bmp";
  return shell::findFile(file).value_or(std::string());
}

std::optional<ImportList> importListRows(const rt::ObjectRef& importer) {
  rt::WorkArea* a = pending();
  if (!a) return std::nullopt;
  ImportList list;
  eachRow(*a, [&] {
    action::ActionRow row;
    row.columns[0] = field(*a, "rq_name");
    row.columns[1] = field(*a, "rq_desc");
    row.columns[2] = field(*a, "rq_reqtype");
    row.picture = typePicture(row.columns[2]);
    list.rows.push_back(std::move(row));
  });
  // This must be settled before the "No requests" row goes in, since after that the list is never
  // empty and the button would always be enabled.
  list.importEnabled = !list.rows.empty();
  if (list.rows.empty()) {
    list.columns = 0;
    action::ActionRow none;
    none.columns[0] = "No requests in import file";
    list.rows.push_back(none);
  }
  // Count rows follow the requests and are disabled. A count of 3.0 gives "3 Relationships"; zero
  // or less adds nothing. A file with no requests but two data items shows the "No requests" row
  // and then "2 Data Items".
  auto count = [&](const char* property, const char* what) {
    const double n = numberOf(importer, property);
    if (n <= 0) return;
    action::ActionRow row;
    row.columns[0] = std::to_string(static_cast<long long>(n)) + what;
    row.disabled = true;
    list.rows.push_back(row);
  };
  count("nJoins", " Relationships");
  count("nDataItems", " Data Items");
  return list;
}

bool loadFile(const rt::ObjectRef& importer, const std::string& path, std::string& reason) {
  if (!importer) {
    reason = "the importer is not available";
    return false;
  }
  rt::Value ok;
  // The result of callMethod tells whether ImpFile could be called at all; the importer's own
  // verdict arrives in `ok`. An answer that is not logical counts as a refusal, and cMsg supplies
  // the reason.
  if (!importer->callMethod("ImpFile", {rt::Value::text(path)}, ok)) {
    reason = "the importer cannot load files";
    return false;
  }
  if (ok.type() == rt::Type::Logical && ok.asLogical()) return true;
  reason = textOf(importer, "cMsg");
  return false;
}

NodeLoad loadFromNode(const rt::ObjectRef& importer, std::string_view key) {
  NodeLoad load;
  // The prefix is compared with its case, as "_i" and "_I" name different folders.
  const std::string prefix(key.substr(0, 2));
  const std::string folder = prefix == "_i"   ? action::importsFolder()
                             : prefix == "_I" ? action::importedFolder()
                                              : action::savedExportsFolder();
  // The min keeps substr from throwing when the key is shorter than two characters; the file name
  // is then empty.
  load.path = action::listedFile(folder, key.substr(std::min<size_t>(2, key.size())));
  load.label = std::string(prefix == "_E" ? "Contents of export file:" : "Contents of import file:") + " " + load.path;
  load.loaded = loadFile(importer, load.path, load.reason);
  return load;
}

bool mayImportRelationships() {
  return !shell::flagSetting("pg_uselogin") || shell::fullAccessLevel();
}

Kept keepImportedFile(const std::string& loadedPath, const std::string& importedFolder, bool remove) {
  Kept kept;
  std::error_code ec;
  // A failure here is not tested by itself: the copy below then fails too, and the source file
  // stays where it is.
  fs::create_directories(importedFolder, ec);
  // A file that lies in the already-imported folder stays where it is: the folders are compared as the
  // file system has them, whatever path led there.
  std::error_code folderError, fileError;
  const fs::path folder = fs::weakly_canonical(importedFolder, folderError);
  const fs::path file = fs::weakly_canonical(loadedPath, fileError);
  // Only the direct parent counts, so a file in a sub-folder of the imported folder is still
  // copied up into it. When either path cannot be resolved, the code goes on to the copy.
  if (!folderError && !fileError && file.parent_path() == folder) return kept;
  const std::string target = action::joinPath(importedFolder, fs::path(loadedPath).filename().string());
  // A file of the same name from an earlier import is replaced.
  kept.copied = fs::copy_file(loadedPath, target, fs::copy_options::overwrite_existing, ec) && !ec;
  // The file goes only once its copy is there, whole.
  const auto size = fs::file_size(loadedPath, ec);
  // On failure file_size returns one fixed value, so two failures would compare as equal without
  // the tests of `ec`. If the source has 2048 bytes and the copy 1024, `copied` turns false and
  // the source is not erased.
  kept.copied = kept.copied && !ec && fs::file_size(target, ec) == size && !ec;
  if (kept.copied && remove) kept.erased = fs::remove(loadedPath, ec);
  return kept;
}

}  // namespace reqmgr::importlist

namespace reqmgr::importlist {

namespace {

rt::Value say(const char* key, const std::string& values = {}) {
  return shell::msgsvc(rt::Value::text(key), values.empty() ? rt::Value() : rt::Value::text(values));
}

}  // namespace

bool importLoaded(const rt::ObjectRef& importer) {
  if (!importer || pendingCount() == 0) return false;
  // Relationship rows replace the whole relationship table: only a user with full access may do that.
  if (numberOf(importer, "nJoins") > 0 && !mayImportRelationships()) {
    rt::MessageRequest m;
    m.title = shell::textSetting("vx_title", "Kelvane!");
    m.text = "This file holds relationships, which replace those of the data dictionary. Only a user with full "
             "access may import it; nothing was imported.";
    m.icon = rt::Icon::Stop;
    rt::current().host().messageBox(m);
    return false;
  }
  shell::msgsvcverify("Remove Imported File?", "YN", "Do you want the file to be removed after importing?");
  const rt::Value answer = say("Remove Imported File?");
  // The answer may come as a logical, as the number 1 or 6, or as text beginning with "Y" in
  // either case. Any other answer means the file is kept.
  const bool remove = answer.type() == rt::Type::Logical ? answer.asLogical()
                      : answer.isNumeric()               ? answer.asNumber() == 1 || answer.asNumber() == 6
                      : answer.isText()                  ? upper(trimAll(answer.asString())).rfind("Y", 0) == 0
                                                         : false;
  importer->setProperty("lRemove", rt::Value::logical(remove));
  // The path is read before Import runs, so whatever the merge does to cImportFile cannot change
  // which file is filed away.
  const std::string loaded(trimAll(textOf(importer, "cImportFile")));
  rt::Value merged;
  importer->callMethod("Import", {}, merged);
  // The result of callMethod is not looked at: if Import could not run, `merged` has no logical
  // true in it and the import counts as refused.
  if (merged.type() != rt::Type::Logical || !merged.asLogical()) {
    // Nothing changed: the list and the file stay as they were, and the user is told why.
    shell::msgsvcverify("No Import Reason", "OK", "Kelvane! could not import the file because %C%.");
    say("No Import Reason", textOf(importer, "cMsg"));
    return false;
  }
  rt::Value flag;
  // lRemove was set before the merge and is read again here, so a change made by the importer
  // wins. If it is missing or not logical, the user's answer stands.
  const bool removeNow = importer->getProperty("lRemove", flag) && flag.type() == rt::Type::Logical ? flag.asLogical() : remove;
  // The outcome of the copy does not alter the result: the requests are merged by now, and a
  // source whose copy failed is not erased.
  if (!loaded.empty()) keepImportedFile(loaded, action::importedFolder(), removeNow);
  // Emptying only after a successful merge lets a refused import be tried again, while a second
  // call after a success finds nothing pending and returns false.
  emptyPending();
  // The application object reads its requests and data items again.
  rt::Value app, ignored;
  if (rt::current().hasHost() && rt::current().host().screen().getProperty("oVX", app) && app.type() == rt::Type::Object &&
      !app.isNull() && app.asObject()) {
    app.asObject()->callMethod("loadrequests", {}, ignored);
    app.asObject()->callMethod("loaditems", {}, ignored);
  }
  return true;
}

}  // namespace reqmgr::importlist
