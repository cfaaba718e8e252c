// The request manager window's batch side of the action area (BATCH and DASHBOARD modes): the working
// batch in the action list, "New Batch", loading a batch file, adding steps, the step detail panel, the
// step and batch options, Save and Duplicate, and Ctrl+Up / Ctrl+Down moving rows as the mover bars do.
// What it decides is in batchlist.cpp; the dialogs and the panel come from the exchange folder through
// exchangeservices.h and the batch builder is the screen's _vxBatch.

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <filesystem>

#include "reqmgr/actionsides.h"
#include "reqmgr/batchlist.h"
#include "reqmgr/exchangeservices.h"
#include "reqmgr/rmxreqmgr.h"
#include "ui/activex.h"
#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/text.h"
#include "shell/values.h"

namespace reqmgr {

namespace {

using shell::text::trimAll;
using shell::text::upper;

constexpr int kKeyRole = Qt::UserRole;  // where the action tree keeps a node's key

rt::ObjectRef builder() { return exchangeObject("_vxBatch"); }

void tell(const std::string& text) { exchangeProblem(text); }

bool dashboardMode(rmxreqmgr& w) { return upper(w.logic().props().text("cMode")) == "DASHBOARD"; }

// The cast gives null for a missing control or one that is not a button, and the caption is then
// left alone.
void setSaveCaption(rmxreqmgr& w, const char* caption) {
  if (auto* b = qobject_cast<QAbstractButton*>(w.actionButton("cmdSaveBatch"))) b->setText(caption);
}

// The step of the action list's current row; 0 when there is none.
uint32_t currentStep(rmxreqmgr& w) {
  QTreeWidget* list = w.actionList();
  QTreeWidgetItem* item = list->currentItem();
  // Falls back to the first selected row when the list has no current item.
  if (!item && !list->selectedItems().isEmpty()) item = list->selectedItems().front();
  if (!item) return 0;
  const int row = list->indexOfTopLevelItem(item);
  const std::vector<uint32_t> records = w.actionRowRecords();
  // Row i belongs to records[i]. An item that is not at top level has index -1, and that or a row
  // past the end of the records gives 0, which callers treat as no step.
  return row >= 0 && static_cast<size_t>(row) < records.size() ? records[static_cast<size_t>(row)] : 0;
}

// Ctrl+Up and Ctrl+Down move the current row as the mover bars move it.
class RowMover : public QObject {
 public:
  using QObject::QObject;
  // Returning true consumes the key, so the tree's own handling of Ctrl+Up and Ctrl+Down does not
  // run as well; false passes the event on.
  bool eventFilter(QObject* watched, QEvent* e) override {
    auto* list = qobject_cast<QTreeWidget*>(watched);
    if (!list || e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (!(k->modifiers() & Qt::ControlModifier) || (k->key() != Qt::Key_Up && k->key() != Qt::Key_Down)) return false;
    // The keys move rows only while the list's drag mode is one of these two; in other modes they
    // keep their usual meaning.
    if (list->dragDropMode() != QAbstractItemView::InternalMove && list->dragDropMode() != QAbstractItemView::DragDrop)
      return false;
    QTreeWidgetItem* item = list->currentItem();
    if (!item) return true;
    const int row = list->indexOfTopLevelItem(item);
    const int to = k->key() == Qt::Key_Up ? row - 1 : row + 1;
    // At either end the key is consumed but nothing moves: with three rows, Down on row 2 gives to
    // = 3, which equals the count.
    if (row < 0 || to < 0 || to >= list->topLevelItemCount()) return true;
    // Taking the item out passes ownership to this code without deleting it, and the insert hands
    // it back. The target index still fits after the removal: with three rows, moving row 1 down
    // leaves two and inserts at 2, the end.
    list->takeTopLevelItem(row);
    list->insertTopLevelItem(to, item);
    list->clearSelection();
    list->setCurrentItem(item);
    item->setSelected(true);
    return true;
  }
};

void watchKeys(QTreeWidget* list) {
  // populate comes through here on every refresh, so the property marks a list that already has
  // its filter and keeps more from piling up. The list is the RowMover's parent and deletes it.
  if (list->property("kvRowMover").toBool()) return;
  list->setProperty("kvRowMover", true);
  list->installEventFilter(new RowMover(list));
}

void populate(rmxreqmgr& w) {
  QTreeWidget* list = w.actionList();
  watchKeys(list);
  const BatchList batch = populatebatchlist();
  std::vector<action::ActionRow> rows;
  std::vector<uint32_t> records;
  for (const BatchRow& r : batch.rows) {
    action::ActionRow row;
    row.columns = {r.request, r.title, r.sendto, r.ask, r.schedule};
    rows.push_back(std::move(row));
    // Rows and records are filled in step, one record for each row; currentStep and selectedSteps
    // look steps up by row index.
    records.push_back(r.step);
  }
  // The 5 matches the five columns filled for each row above; change both together.
  w.setActionRows(rows, 5, records);
  // topLevelItem returns null for an index out of range, so an empty batch selects nothing.
  if (QTreeWidgetItem* item = list->topLevelItem(batch.selected)) {
    list->clearSelection();
    list->setCurrentItem(item);
    item->setSelected(true);
  }
}

void newbatch(rmxreqmgr& w) {
  w.setButton("cmdExport", std::nullopt, false);
  w.setButton("cmdImport", std::nullopt, false);
  w.setButton("cmdSaveBatch", std::nullopt, true);
  setSaveCaption(w, "&Save...");
  w.setButton("cmdRunBatch", std::nullopt, false);
  WindowProperties& p = w.logic().props();
  p.set("BatchName", rt::Value::text("Untitled"));
  p.setFlag("lIsDashboard", dashboardMode(w));
  const std::string previous = p.text("PreviousNode");
  // The working batch is cleared only when coming from some other node. A blank previous node,
  // "_NewBatch" or "_BatchList" keeps the steps already gathered, which is why addSelected sets
  // PreviousNode to "_NewBatch".
  if (!trimAll(previous).empty() && previous != "_NewBatch" && previous != "_BatchList") clearBatch();
}

void loadFile(rmxreqmgr& w, const std::string& key) {
  w.setButton("cmdExport", std::nullopt, false);
  w.setButton("cmdImport", std::nullopt, false);
  w.setButton("cmdSaveBatch", std::nullopt, true);
  setSaveCaption(w, "&Save");
  w.setButton("cmdRunBatch", std::nullopt, true);
  WindowProperties& p = w.logic().props();
  // Drops the two-character prefix that save puts on node keys: "_bNIGHTLY.XML" gives
  // "NIGHTLY.XML". A key of two characters or fewer gives an empty name.
  const std::string file = key.size() > 2 ? key.substr(2) : std::string();
  // A batch that is already open is not read again, so its working steps stay as they are. To
  // force a reload, BatchName has to be changed first, as save does.
  if (p.text("BatchName") == file) return;
  QTreeWidgetItem* node = w.actionNode(key);
  try {
    // BatchName is set only after loadbatch returns, so a load that throws leaves the former name
    // in place, though the buttons have already been switched.
    const bool dashboardSteps = loadbatch(action::joinPath(saveFolder(dashboardMode(w)), file));
    p.set("BatchName", rt::Value::text(file));
    w.setBatchFileMode(p.text("cMode"));
    // A file with dashboard steps sets the flag even in BATCH mode, and stepOptions then opens the
    // dashboard dialog for it.
    p.setFlag("lIsDashboard", dashboardMode(w) || dashboardSteps);
    w.setactionlabel("Steps in batch: " + (node ? node->text(0).toStdString() : file));
  } catch (const rt::Error& e) {
    tell(e.message());
  }
}

// The request list's selection added as steps; false when there is no builder.
bool addSelection(rmxreqmgr& w) {
  const rt::ObjectRef b = builder();
  if (!b) {
    tell("The batch builder is not available.");
    return false;
  }
  try {
    // An error from the builder is shown, but the result is still true, so the callers carry on.
    addtobatch(b, w.selectedRequests());
  } catch (const rt::Error& e) {
    tell(e.message());
  }
  return true;
}

// Dropped on the action area.
void addSelected(rmxreqmgr& w) {
  if (!addSelection(w)) return;
  WindowProperties& p = w.logic().props();
  // Only a blank ActKey is replaced; steps dropped while a node is active leave that node's key
  // alone.
  if (trimAll(p.text("ActKey")).empty()) {
    p.set("ActKey", rt::Value::text("_NewBatch"));
    p.set("PreviousNode", rt::Value::text("_NewBatch"));
  }
}

// The File menu's "Add to Batch..." (Ctrl+B): then BATCH mode.
void addFromMenu(rmxreqmgr& w) {
  if (!addSelection(w)) return;
  w.showactiontree("BATCH");
  w.Resize();
}

// The request object of a step's request, for the panel's filters; null when there is none.
rt::ObjectRef requestObject(const std::string& name) {
  rt::Value app, requests, found;
  // Goes from the screen's oVX to its Requests and on to the item, checking at each stage for a
  // non-null object, since any of them may be absent.
  if (!rt::current().host().screen().getProperty("oVX", app) || app.type() != rt::Type::Object || app.isNull())
    return nullptr;
  if (!app.asObject()->getProperty("Requests", requests) || requests.type() != rt::Type::Object || requests.isNull())
    return nullptr;
  // A name that lookupRequest does not find never reaches the Items call.
  if (!lookupRequest(name).found) return nullptr;
  if (!requests.asObject()->callMethod("Items", {rt::Value::text(std::string(trimAll(name)))}, found) ||
      found.type() != rt::Type::Object)
    return nullptr;
  return found.isNull() ? nullptr : found.asObject();
}

// The steps of the action list's selected rows.
std::vector<uint32_t> selectedSteps(rmxreqmgr& w) {
  QTreeWidget* list = w.actionList();
  const std::vector<uint32_t> records = w.actionRowRecords();
  std::vector<uint32_t> out;
  // The loop stops at the shorter of the list and the records, so a row without a record is
  // skipped.
  for (int i = 0; i < list->topLevelItemCount() && static_cast<size_t>(i) < records.size(); ++i)
    if (list->topLevelItem(i)->isSelected()) out.push_back(records[static_cast<size_t>(i)]);
  return out;
}

// Declared ahead because showStep and panel need each other: the panel's queueupdate callback
// calls showStep, which calls panel.
void showStep(rmxreqmgr& w);

// "Run If" for the step shown; its answer becomes the run conditions of every selected step.
void requestbatchconditions(rmxreqmgr& w) {
  const uint32_t step = currentStep(w);
  // gotoStep puts the working batch on the step, and the field reads below depend on that
  // position.
  if (!step || !gotoStep(step)) return;
  if (!exchangeServices().vxbatchconditions) return tell("The run conditions are not available.");
  rt::WorkArea* batch = workingBatch();
  const std::optional<std::string> conditions = exchangeServices().vxbatchconditions(
      batch->get("request").asString(), batch->get("out_b4gen").asString(), step);
  // No value means no change. An empty string is still an answer and is written to the steps.
  if (!conditions) return;
  std::vector<uint32_t> steps = selectedSteps(w);
  // The current row need not be selected; the step shown then takes the conditions alone.
  if (steps.empty()) steps.push_back(step);
  writeRunConditions(steps, *conditions);
  // Returns to the shown step before the list is rebuilt, wherever the writes left the working
  // batch.
  gotoStep(step);
  w.populatelist();
}

// The panel is made on first use and afterwards found again as a child of cntBatch, so the
// callbacks are set once. Null means there is no container, no service to make a panel, or that
// the service made none.
BatchPanel* panel(rmxreqmgr& w) {
  QWidget* box = w.findChild<QWidget*>("cntBatch");
  if (!box) return nullptr;
  if (auto* made = box->findChild<BatchPanel*>()) return made;
  if (!exchangeServices().batchcontainer) return nullptr;
  BatchPanel* p = exchangeServices().batchcontainer(box);
  if (!p) return nullptr;
  auto* layout = box->layout() ? box->layout() : new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(p);
  // These callbacks hold the window by reference, so they must not run after it is gone.
  p->editrequest = [&w] {
    if (actionSides().requestbatchoptions) actionSides().requestbatchoptions(w);
    w.populatelist();
  };
  p->editrunconditions = [&w] { requestbatchconditions(w); };
  // The panel is shown again after the update, so that it reflects the step's new state. If the
  // current directory cannot be read, an empty path is passed.
  p->queueupdate = [&w] {
    std::error_code ec;
    queueupdate(w.logic().props().text("BatchName"), std::filesystem::current_path(ec).string());
    showStep(w);
  };
  return p;
}

void showStep(rmxreqmgr& w) {
  const uint32_t step = currentStep(w);
  if (!step || !gotoStep(step)) return;
  BatchPanel* p = panel(w);
  if (!p) return;
  const std::string request = workingBatch()->get("request").asString();
  // The filter may be null when the request cannot be found; the step's options are shown all the
  // same.
  p->showfilter(requestObject(request));
  p->showbatchoptions(step, w.logic().props().text("BatchName"));
}

void stepOptions(rmxreqmgr& w) {
  const uint32_t step = currentStep(w);
  if (!step || !gotoStep(step)) return;
  const std::string request = workingBatch()->get("request").asString();
  // The batch's own flag decides here, not the window's mode, so a dashboard batch opened in BATCH
  // mode still gets the dashboard dialog.
  const auto& dialog = w.logic().props().flag("lIsDashboard") ? exchangeServices().vxreqdashoptions
                                                              : exchangeServices().vxreqbatchoptions;
  if (!dialog) return tell("The step options are not available.");
  dialog(request, step);
}

void batchOptions(rmxreqmgr& w) {
  if (!exchangeServices().vxbatchoptions) return tell("The batch options are not available.");
  exchangeServices().vxbatchoptions(w.logic().props().text("BatchName"));
}

void save(rmxreqmgr& w) {
  WindowProperties& p = w.logic().props();
  const bool dashboard = dashboardMode(w);
  const SaveResult saved = savebatch(p.text("BatchName"), dashboard, w.actionRowRecords());
  // An unsaved result leaves the tree, the buttons and the batch name untouched.
  if (!saved.saved) return;
  // The key uses the name in upper case, so saving "nightly.xml" looks for "_bNIGHTLY.XML" and
  // finds a node whose key was made the same way.
  const std::string key = "_b" + upper(saved.fileName);
  QTreeWidget* tree = w.actionTree();
  QTreeWidgetItem* node = w.actionNode(key);
  // True only for a file written to this mode's save folder, compared without regard to case. A
  // file saved elsewhere gets no new node.
  const bool listed = upper(action::joinPath(saveFolder(dashboard), saved.fileName)) == upper(saved.path);
  if (!node && listed) {
    if (QTreeWidgetItem* parent = w.actionNode("_BatchList")) {
      // Stamps the caption with the current date and time; a result that is not text leaves the
      // brackets empty.
      const rt::Value when = rt::evaluate("DTOC(DATE()) + ' ' + TIME()");
      node = new QTreeWidgetItem(parent);
      node->setText(0, QString::fromStdString(action::batchCaption(saved.fileName) + " (" +
                                              (when.isText() ? when.asString() : std::string()) + ")"));
      // The key has to be stored with the node, since the caption carries a date and cannot serve
      // to identify it.
      node->setData(0, kKeyRole, QString::fromStdString(key));
      node->setIcon(0, w.treeIcons() ? w.treeIcons()->icon("BATCHFILE") : QIcon());
    }
  }
  if (QTreeWidgetItem* parent = w.actionNode("_BatchList")) parent->setExpanded(true);
  w.setButton("cmdRunBatch", std::nullopt, true);
  // The working batch is read back from the file just written.
  p.set("BatchName", rt::Value::text(""));
  // With a node, the file is opened as if the user had clicked it. Without one, it is loaded here
  // by its full path, and the name, mode and dashboard flag are set as loadFile sets them.
  if (node) {
    tree->setCurrentItem(node);
    w.actionNodeClick(node);
  } else {
    try {
      const bool steps = loadbatch(saved.path);
      p.set("BatchName", rt::Value::text(saved.fileName));
      w.setBatchFileMode(p.text("cMode"));
      p.setFlag("lIsDashboard", dashboard || steps);
    } catch (const rt::Error& e) {
      tell(e.message());
    }
    setSaveCaption(w, "&Save");
    w.populatelist();
  }
}

// The string argument is not used; the mode and the list's records are all that duplicatebatch
// gets.
void duplicate(rmxreqmgr& w, const std::string&) { duplicatebatch(dashboardMode(w), w.actionRowRecords()); }

// The initialiser runs during static initialisation and fills the shared ActionSides table,
// through which the rest of the window reaches these file-local functions. The variable exists
// only to trigger that. A new batch action needs its entry here.
const bool registered = [] {
  ActionSides& sides = actionSides();
  sides.populatebatchlist = populate;
  sides.newbatch = newbatch;
  sides.loadbatch = loadFile;
  sides.addtobatchselected = addSelected;
  sides.addtobatch = addFromMenu;
  sides.showbatchstep = showStep;
  sides.requestbatchoptions = stepOptions;
  sides.batchoptions = batchOptions;
  sides.savebatch = save;
  sides.duplicatebatch = duplicate;
  return true;
}();

}  // namespace

}  // namespace reqmgr
