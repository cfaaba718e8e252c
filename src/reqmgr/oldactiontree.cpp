/*
 * Holds the rules of the batch, export and import panes apart from their widgets: which nodes,
 * rows and buttons a pane has, and what a click or a drop means. A node's key ties it together:
 * paneNodes writes it from kPanes and the folder's files, and nodeKind, nodePath and treeDrop read
 * it back. The window passes its button states through clickButtons or dropButtons and shows the
 * result. Rows come from the working batch or from RQSTOUT, which export and import share.
 * openBatchNode, saveBatchAs and exportPane do the actual work and report problems to the user.
 */
#include "reqmgr/oldactiontree.h"

#include <filesystem>

#include "query/mailsender.h"
#include "reqmgr/actionarea.h"
#include "reqmgr/batchlist.h"
#include "reqmgr/commandstate.h"
#include "reqmgr/exchangeservices.h"
#include "reqmgr/exportlist.h"
#include "reqmgr/importlist.h"
#include "reqmgr/reqmgrwindow.h"
#include "runtime/error.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "shell/filecase.h"
#include "shell/msgsvc.h"
#include "shell/text.h"

namespace reqmgr::windows {

namespace fs = std::filesystem;

namespace {

using shell::text::trimAll;
using shell::text::upper;

// substr stops at the end of the text, so a text shorter than the prefix compares as unequal and
// does not throw.
bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

struct Group {
  const char* key;
  const char* text;
  // The key of a group that comes earlier in the same pane, or empty for the top node.
  const char* parent;
  const char* image;
  const char* selectedImage;
};

// Each pane's groups in the order they are added; the last one holds the file nodes.
struct PaneTable {
  Pane pane;
  Group groups[3];
  // Has to be two characters long, as nodeFile cuts off exactly two, and is case-sensitive.
  const char* filePrefix;
};
constexpr PaneTable kPanes[] = {
    {Pane::Batch,
     {{"_Batches", "Batch Folders", "", "FLDBATCH", "FLDBATCH"},
      {"_NewBatch", "New Batch", "_Batches", "FLDCLOSE", "NEWBATCH"},
      {"_BatchList", "Existing Batches", "_Batches", "FLDCLOSE", "FLDBATCH"}},
     "_b"},
    {Pane::Export,
     {{"_Export", "Export Folders", "", "FLDEXPORT", "FLDEXPORT"},
      {"_NewExport", "New Export File", "_Export", "XMLFILE", "XMLFILE"},
      {"_Exported", "Previous Exports", "_Export", "FLDCLOSE", "FLDCLOSE"}},
     "_E"},
    {Pane::Import,
     {{"_Import", "Import Folders", "", "FLDIMPORT", "FLDIMPORT"},
      {"_LoadImp", "New Import File...", "_Import", "", ""},
      {"_Imported", "Previous Imports", "_Import", "FLDCLOSE", "FLDCLOSE"}},
     "_I"},
};

const PaneTable* table(Pane pane) {
  for (const PaneTable& t : kPanes)
    if (t.pane == pane) return &t;
  return nullptr;
}

// The prefix alone is not a file, so a key needs more than two characters. Group keys such as
// "_Exported" match a prefix too; nodeKind has to rule them out first.
const PaneTable* tableOfFile(std::string_view key) {
  for (const PaneTable& t : kPanes)
    if (key.size() > 2 && startsWith(key, t.filePrefix)) return &t;
  return nullptr;
}

bool isGroupKey(std::string_view key) {
  for (const PaneTable& t : kPanes)
    for (const Group& g : t.groups)
      if (key == g.key) return true;
  return false;
}

// Takes an answer as a logical, as text or as a number: "yes", 1 and 6 count as yes, while 7, an
// empty text and values of other types count as no.
bool yes(const rt::Value& answer) {
  if (answer.type() == rt::Type::Logical) return answer.asLogical();
  if (answer.isText()) return upper(trimAll(answer.asString())).starts_with("Y");
  return answer.isNumeric() && (answer.asNumber() == 1 || answer.asNumber() == 6);
}

}  // namespace

// Ignores case and outer blanks, so " batch " is the batch pane. Whatever is not a pane's name,
// "NONE" included, gives None, which makes the window hide the panes.
Pane paneOf(std::string_view name) {
  const std::string n = upper(trimAll(name));
  if (n == "BATCH") return Pane::Batch;
  if (n == "EXPORT") return Pane::Export;
  if (n == "IMPORT") return Pane::Import;
  return Pane::None;
}

// These words are also the data of the window's pane list. They must match the choice given by
// paneLook letter for letter, or findData will not find the pane's entry.
const std::vector<std::string>& paneChoices() {
  static const std::vector<std::string> items{"Batch", "Import", "Export"};
  return items;
}

Pane paneOfChoice(std::string_view item) {
  for (const std::string& c : paneChoices())
    if (item == c) return paneOf(c);
  return Pane::None;
}

const char* paneTool(Pane pane) {
  switch (pane) {
    case Pane::Batch: return "BatchBuilder";
    case Pane::Export: return "ViewExportList";
    case Pane::Import: return "ViewImportList";
    case Pane::None: break;
  }
  return "";
}

// Used both for listing the files and for turning a key back into a path, so a node leads to the
// file it was made from.
std::string paneFolder(Pane pane) {
  switch (pane) {
    case Pane::Batch: return action::batchFolder();
    case Pane::Export: return action::savedExportsFolder();
    case Pane::Import: return action::importedFolder();
    case Pane::None: break;
  }
  return {};
}

std::vector<PaneNode> paneNodes(Pane pane) {
  std::vector<PaneNode> nodes;
  const PaneTable* t = table(pane);
  if (!t) return nodes;
  for (const Group& g : t->groups) nodes.push_back({g.key, g.text, g.parent, g.image, g.selectedImage});
  // The third group is the one that holds the files, so its place in kPanes matters.
  const std::string holder = t->groups[2].key;
  for (const action::FileEntry& f : action::listFiles(paneFolder(pane), pane == Pane::Batch)) {
    // A batch is shown by its name in proper case, an exchange file as the folder lists it.
    const std::string name = pane == Pane::Batch ? action::batchCaption(f.name) : f.name;
    // The key keeps the file name as listed, while only the caption is made readable: month.dbf in
    // the batch folder gets the key "_bmonth.dbf", from which nodeFile gets month.dbf back.
    nodes.push_back({t->filePrefix + f.name, action::datedCaption(name, f.modified), holder, "XMLFILE", "XMLFILE"});
  }
  return nodes;
}

PaneLook paneLook(Pane pane) {
  PaneLook look;
  switch (pane) {
    case Pane::Batch:
      // "_" is no node's key, so the first click on "New Batch" counts as coming from elsewhere
      // and empties the batch. The export pane names its own node instead and keeps its rows.
      look = {"Batch", "Requests in batch", "_NewBatch", std::string("_"), {"cmdSaveBatch", "cmdRunBatch"}, false};
      break;
    case Pane::Export:
      look = {"Export", "Requests to be exported", "_NewExport", std::string("_NewExport"), {"cmdExport"}, false};
      break;
    case Pane::Import: look = {"Import", "Requests to be imported", "", std::nullopt, {"cmdImport"}, true}; break;
    case Pane::None: break;
  }
  return look;
}

// Full access opens each pane. Otherwise import and export need the override as well as their own
// permission, while the batch builder needs its permission alone. None is allowed, as it only
// hides.
bool paneAllowed(Pane pane, const CommandInput& in) {
  const bool all = in.fullAccess;
  switch (pane) {
    case Pane::Import: return all || (in.overridePrivileges && in.allowImport);
    case Pane::Export: return all || (in.overridePrivileges && in.allowExport);
    case Pane::Batch: return all || in.allowBatchBuilder;
    case Pane::None: break;
  }
  return true;
}

std::string paneRefusal(Pane pane) {
  switch (pane) {
    case Pane::Import: return "You do not have access to import requests";
    case Pane::Export: return "You do not have access to export requests";
    case Pane::Batch: return "You do not have access to the batch builder";
    case Pane::None: break;
  }
  return {};
}

// The order of the tests matters. "_Exported" begins with the file prefix "_E" and would pass for
// a file named "xported" if the groups were not tested first. An unknown key counts as a group,
// for which a click does no work of its own.
NodeKind nodeKind(std::string_view key) {
  if (key == "_NewBatch") return NodeKind::NewBatch;
  if (key == "_NewExport") return NodeKind::NewExport;
  if (key == "_LoadImp") return NodeKind::NewImport;
  if (isGroupKey(key)) return NodeKind::Group;
  if (const PaneTable* t = tableOfFile(key)) {
    switch (t->pane) {
      case Pane::Batch: return NodeKind::BatchFile;
      case Pane::Export: return NodeKind::ExportFile;
      case Pane::Import: return NodeKind::ImportFile;
      case Pane::None: break;
    }
  }
  return NodeKind::Group;
}

std::string nodeFile(std::string_view key) {
  const NodeKind kind = nodeKind(key);
  if (kind != NodeKind::BatchFile && kind != NodeKind::ExportFile && kind != NodeKind::ImportFile) return {};
  return std::string(key.substr(2));
}

// Empty for groups and unknown keys; the window's fileNodeThere relies on that to refuse deleting
// them.
std::string nodePath(std::string_view key) {
  const std::string file = nodeFile(key);
  const PaneTable* t = file.empty() ? nullptr : tableOfFile(key);
  return t ? action::listedFile(paneFolder(t->pane), file) : std::string();
}

Pane PaneButtons::shown() const {
  if (exportButton.visible) return Pane::Export;
  if (importButton.visible) return Pane::Import;
  // Save is not asked, since paneLook shows it together with Run.
  if (runButton.visible) return Pane::Batch;
  return Pane::None;
}

// Changes only the enabled marks, because the visible ones tell which pane is shown.
void clickButtons(NodeKind kind, std::string_view previousNode, PaneButtons& b) {
  auto set = [](std::initializer_list<PaneButtons::Button*> which, bool on) {
    for (PaneButtons::Button* x : which) x->enabled = on;
  };
  switch (kind) {
    case NodeKind::NewBatch:
    case NodeKind::BatchFile:
      set({&b.saveButton, &b.runButton}, true);
      set({&b.exportButton, &b.importButton}, false);
      break;
    case NodeKind::NewExport:
      // A repeated click on the same node leaves the buttons alone, just as the window then keeps
      // the rows.
      if (previousNode != "_NewExport") set({&b.importButton, &b.runButton, &b.saveButton}, false);
      break;
    case NodeKind::ExportFile:
      set({&b.importButton}, true);
      set({&b.exportButton, &b.runButton, &b.saveButton}, false);
      break;
    case NodeKind::ImportFile:
      set({&b.importButton, &b.runButton, &b.saveButton}, false);
      set({&b.exportButton}, true);
      break;
    case NodeKind::NewImport:
    case NodeKind::Group: break;
  }
}

Drop treeDrop(std::string_view key) {
  // Compares beginnings, so "_Exported" takes a drop as well as "_Export". In the batch pane only
  // "_NewBatch" does; "_Batches" and "_BatchList" give Unknown.
  if (startsWith(key, "_Export") || startsWith(key, "_NewExport")) return Drop::AddToExport;
  if (startsWith(key, "_NewBatch")) return Drop::AddToBatch;
  return Drop::Unknown;
}

// Refused makes the window show a message, while Unknown, with no pane open, passes in silence.
Drop listDrop(Pane pane) {
  switch (pane) {
    case Pane::Export: return Drop::AddToExport;
    case Pane::Batch: return Drop::AddToBatch;
    case Pane::Import: return Drop::Refused;
    case Pane::None: break;
  }
  return Drop::Unknown;
}

bool dropFromRequests(std::string_view dragSource) { return upper(trimAll(dragSource)) == "REQUESTS"; }

void dropButtons(Drop drop, PaneButtons& b) {
  if (drop == Drop::AddToExport) b.exportButton.enabled = true;
  // An export drop only switches Export on. A batch drop also switches Export and Import off; Save
  // keeps its state in both cases.
  if (drop != Drop::AddToBatch) return;
  b.exportButton.enabled = b.importButton.enabled = false;
  b.runButton.enabled = true;
}

std::vector<PaneRow> paneRows(Pane pane) {
  std::vector<PaneRow> rows;
  if (pane == Pane::Batch) {
    for (const BatchRow& r : populatebatchlist().rows) rows.push_back({r.step, r.request, r.title});
  } else if (pane != Pane::None && pendingListOpen()) {
    // The export list and the loaded import rows are one list, RQSTOUT.
    for (const ExportRow& r : pendingRows()) rows.push_back({0, r.name, r.title});
  }
  return rows;
}

void removeRow(Pane pane, const PaneRow& row) {
  // A batch row is removed by its step number. The other rows all carry step 0, so there the name
  // has to do.
  if (pane == Pane::Batch) removeSteps({row.step});
  else if (pane != Pane::None) importlist::removeRows("RQSTOUT", "rq_name", {row.name});
}

bool newBatchEmpties(std::string_view previousNode) { return previousNode != "_NewBatch"; }

void openBatchNode(WindowProperties& props, std::string_view key) {
  const std::string file = nodeFile(key);
  // A click on the batch already open does not load it again, so changes made to the working batch
  // since then are kept.
  if (file.empty() || props.text("batchname") == file) return;
  props.set("batchname", rt::Value::text(file));
  // Emptied before the file is looked for, so if the file is gone the batch is left empty under
  // the new name and does not show the old steps.
  clearBatch();
  const std::string path = nodePath(key);
  if (!shell::findFile(path)) return;
  try {
    loadbatch(path);
  } catch (const rt::Error& e) {
    exchangeProblem(e.message());
  }
}

// Returns the path written, or nothing if the user cancelled, the name was refused or writing
// failed.
std::optional<std::string> saveBatchAs(const std::string& batchName, const std::vector<uint32_t>& listOrder) {
  const std::string folder = action::batchFolder();
  const std::string name(trimAll(batchName));
  rt::FileRequest request = batchSaveRequest(folder);
  // An untitled batch gets no proposed name, as that name would be refused below.
  if (!upper(name).starts_with("UNTITLED")) request.fileName = name;
  const std::optional<std::string> chosen = rt::current().host().putFile(request);
  if (!chosen || trimAll(*chosen).empty()) return std::nullopt;
  fs::path path(rt::withExtension(std::string(trimAll(*chosen)), {"DBF"}));
  // A bare name belongs in the batch folder, not in the current directory.
  if (path.is_relative()) path = fs::path(folder) / path;
  std::string target = path.string();
  if (upper(target).find("UNTITLED") != std::string::npos) {
    shell::msgsvcverify("Can't call it Untitled", "OK", "Can't call it Untitled");
    shell::msgsvc(rt::Value::text("Can't call it Untitled"));
    return std::nullopt;
  }
  if (!plainBatchName(path.filename().string())) return std::nullopt;
  if (const std::optional<std::string> there = shell::findFile(target)) {
    // The message's text is handed over under its key first, since the msgsvc call after it gives
    // only that key and the file's path.
    shell::msgsvcverify("Overwrite Batch File", "YN", "The batch file %C1% exists already. Do you want to overwrite it?");
    if (!yes(shell::msgsvc(rt::Value::text("Overwrite Batch File"), rt::Value::text(*there)))) return std::nullopt;
    // From here on the file that was found is the target, in the spelling findFile gave, so the
    // file the user was asked about is the one replaced.
    target = *there;
  }
  // The order shown is the order saved.
  reorderbatch(listOrder);
  try {
    // The working batch has already been put in the new order and stays so even if writing fails.
    // Catching std::exception covers file errors from the standard library too.
    writebatch(target);
  } catch (const std::exception& e) {
    shell::msgsvcverify("Batch not saved", "OK", "The batch could not be saved: %C1%");
    shell::msgsvc(rt::Value::text("Batch not saved"), rt::Value::text(e.what()));
    return std::nullopt;
  }
  return target;
}

std::string exportPane(const rt::ObjectRef& exporter) {
  // Both the exporter object and the export dialog's service are needed. An empty answer stands
  // for each failure, and the user has been told by then.
  if (!exporter || !exchangeServices().vxexp) {
    exchangeProblem("The export is not available.");
    return {};
  }
  ExportServices s;
  s.dialog = exchangeServices().vxexp;
  s.mail = [](const std::string& file, const std::string& to, const std::string& note, const std::string& subject) {
    return query::vxsendemail(file, to, note, subject);
  };
  s.definitions = s.folders = true;
  s.layoutsFollowDefinitions = true;
  try {
    return exportRequests(exporter, s);
  } catch (const rt::Error& e) {
    exchangeProblem(e.message());
  }
  return {};
}

}  // namespace reqmgr::windows
