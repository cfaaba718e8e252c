// The older request manager window's action panes: the batch, export and import panes below the folder
// tree and the request list, their action tree and list, the pane buttons, the pane list and the drops
// from the request list. What they decide lives in oldactiontree.h; the exchange objects, the working
// batch and the folders are the live window's.

#include <QComboBox>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <filesystem>

#include "reqmgr/actionarea.h"
#include "reqmgr/actionevents.h"
#include "reqmgr/batchlist.h"
#include "reqmgr/commandstate.h"
#include "reqmgr/exchangeservices.h"
#include "reqmgr/exportlist.h"
#include "reqmgr/importlist.h"
#include "reqmgr/listfill.h"
#include "reqmgr/oldactiontree.h"
#include "reqmgr/oldcommandbarwidget.h"
#include "reqmgr/oldmanagerwindow.h"
#include "reqmgr/runbatch.h"
#include "reqmgr/state.h"
#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/filecase.h"
#include "shell/text.h"
#include "shell/values.h"
#include "ui/activex.h"
#include "ui/basecontrols.h"

namespace reqmgr::windows {

namespace {

namespace fs = std::filesystem;
using shell::text::trimAll;
using shell::text::upper;

constexpr int kKeyRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kSelectedImageRole = Qt::UserRole + 2;
// The same number as kKeyRole. The two do not meet: keys sit on the action tree's nodes, steps on
// the list's rows.
constexpr int kStepRole = Qt::UserRole;

QString qs(const std::string& s) { return QString::fromStdString(s); }
// A null node gives an empty key, which nodeKind takes for a group and nodePath answers with an
// empty path.
std::string keyOf(const QTreeWidgetItem* node) {
  return node ? node->data(0, kKeyRole).toString().toStdString() : std::string();
}

int box(const std::string& text, rt::Icon icon = rt::Icon::None, rt::Buttons buttons = rt::Buttons::Ok) {
  rt::MessageRequest m;
  m.title = shell::textSetting("vx_title", "Kelvane!");
  m.text = text;
  m.icon = icon;
  m.buttons = buttons;
  return rt::current().host().messageBox(m).button;
}
// Only button 1 counts as yes; whatever else the host returns leaves things as they are.
bool askYes(const std::string& text) { return box(text, rt::Icon::Question, rt::Buttons::YesNo) == 1; }

void notLoaded(const std::string& reason) { box("Import was not successful: " + reason, rt::Icon::Stop); }

// Tells the user about a refusal itself, so callers only have to stop.
bool mayUse(Pane pane) {
  if (paneAllowed(pane, CommandInput::gather(0, false, 0))) return true;
  box(translated(paneRefusal(pane)), rt::Icon::Stop);
  return false;
}

// The working batch's steps or the export list's rows: what choosing a pane in the pane list empties.
bool holdsWork(Pane pane) {
  // Inside this unnamed namespace the call reaches the free function that returns the batch's
  // rows, not the window's member of the same name that fills the list.
  if (pane == Pane::Batch) return !populatebatchlist().rows.empty();
  // RQSTOUT is the export list while it has the exporter's column rq_exp; loaded import rows are not work.
  rt::WorkArea* list = rt::session().find("RQSTOUT");
  return list && list->used() && list->table().fieldIndex("rq_exp") >= 0 && !pendingRows().empty();
}

// The action tree's and the list's keys, drops and presses: only a drag from the request list is taken.
class PaneEvents : public ActionAreaEvents {
 public:
  PaneEvents(vxreqmgr& w, QTreeWidget* tree, QTreeWidget* list) : ActionAreaEvents(&w, tree, list), w_(w) {}

 private:
  // The drop's source widget is checked here and the "cdragsource" property again in the drop
  // handlers; both must point to the request list.
  bool takes(const QDropEvent& d) const override { return w_.fromRequestList(d.source()); }
  void treeDrop(QTreeWidgetItem* node, const QMimeData*) override { w_.actionTreeDrop(node); }
  void listDrop(const QMimeData*) override { w_.actionListDrop(); }
  // Notes that a drag beginning now comes from the batch list, so dropFromRequests turns it down
  // later. Returning false lets the press go on to the list, which still has to select the row or
  // start the drag.
  bool other(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonPress && (watched == list_ || watched == list_->viewport()))
      w_.props().set("cdragsource", rt::Value::text("BATCH"));
    return false;
  }
  // True means the key is used up. Delete on a tree node without a file behind it is passed on, as
  // are other keys.
  bool key(bool onTree, int code) override {
    if (onTree) {
      QTreeWidgetItem* node = tree_->currentItem();
      if (code == Qt::Key_Delete && node && w_.fileNodeThere(node)) {
        w_.deleteFileNode(node);
        return true;
      }
      if (code == Qt::Key_Menu && node) {
        w_.popupNodeMenu(node, menuPoint(tree_));
        return true;
      }
      return false;
    }
    // Over the list, Delete and Menu are used up even when no row is selected; removeActionRow and
    // actionListMenu then do nothing.
    if (code == Qt::Key_Delete) {
      w_.removeActionRow();
      return true;
    }
    if (code == Qt::Key_Menu) {
      if (QMenu* menu = w_.actionListMenu()) {
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(menuPoint(list_));
      }
      return true;
    }
    return false;
  }

  vxreqmgr& w_;
};

}  // namespace

// ---- set-up -------------------------------------------------------------------------------------------

void vxreqmgr::panesetup() {
  static constexpr std::pair<const char*, const char*> captions[] = {
      {"cmdExport", "&Export"}, {"cmdImport", "&Import"}, {"cmdRunBatch", "&Run..."}, {"cmdSaveBatch", "&Save..."}};
  for (auto [name, caption] : captions)
    if (QPushButton* b = paneButton(name)) {
      b->setText(caption);
      b->adjustSize();
    }
  // Ties a button to a member function by the button's name and passes over a button the window
  // does not have.
  auto click = [this](const char* name, void (vxreqmgr::*step)()) {
    if (QPushButton* b = paneButton(name)) connect(b, &QPushButton::clicked, this, [this, step] { (this->*step)(); });
  };
  click("cmdExport", &vxreqmgr::exportClick);
  click("cmdImport", &vxreqmgr::importClick);
  click("cmdSaveBatch", &vxreqmgr::saveBatchClick);
  click("cmdRunBatch", &vxreqmgr::runBatchClick);
  if (auto* hide = qobject_cast<QPushButton*>(cmdHideTree_))
    connect(hide, &QPushButton::clicked, this, [this] { hideTreeClick(); });

  ActionTree_->setFocusPolicy(Qt::StrongFocus);
  ActionTree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Item views get their drag and drop events on the viewport, so it is the viewport that has to
  // accept them.
  ActionTree_->viewport()->setAcceptDrops(true);
  ActionTree_->setContextMenuPolicy(Qt::CustomContextMenu);
  // itemClicked comes only from the user. The setCurrentItem calls in this code therefore move the
  // highlight without running actionNodeClick, which could empty the batch or load a file.
  connect(ActionTree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { actionNodeClick(node); });
  connect(ActionTree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    if (QTreeWidgetItem* node = ActionTree_->itemAt(at)) popupNodeMenu(node, ActionTree_->viewport()->mapToGlobal(at));
  });

  QTreeWidget* list = lstBatchReqs_;
  setUpActionList(*list, QAbstractItemView::SingleSelection);
  for (auto [column, width] : {std::pair{0, 100}, std::pair{1, 250}, std::pair{2, 100}, std::pair{3, 100}})
    list->setColumnWidth(column, width);
  list->setDefaultDropAction(Qt::MoveAction);
  connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& at) {
    if (QMenu* menu = actionListMenu()) {
      menu->setAttribute(Qt::WA_DeleteOnClose);
      menu->popup(list->viewport()->mapToGlobal(at));
    }
  });
  // fillPaneRows clears and refills the list, which can change the selection. The flag keeps those
  // changes from moving the batch to another step.
  connect(list, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (!fillingPane_) actionRowChosen();
  });

  // The entry shows the translated word but carries the untranslated one as its data. findData and
  // paneOfChoice work on the data, so the choice does not depend on the language.
  for (const std::string& item : paneChoices()) cboTree_->addItem(qs(translated(item)), qs(item));
  cboTree_->setFocusPolicy(Qt::StrongFocus);
  // activated is sent for a user's choice only, and also when the entry already shown is picked
  // again. Picking the current pane again thus goes through paneChosen and its question too.
  connect(cboTree_, &QComboBox::activated, this, [this](int index) { paneChosen(index); });

  new PaneEvents(*this, ActionTree_, list);

  // Tab goes from the request list to the folder tree, the action tree, the list, the pane buttons, the
  // pane list and "X".
  QWidget* previous = nullptr;
  std::vector<QWidget*> order;
  if (lvwReqMgr_) order.push_back(lvwReqMgr_->detailsView());
  if (tvwReqMgr_) order.push_back(tvwReqMgr_);
  order.insert(order.end(), {ActionTree_, list});
  for (const char* name : {"cmdExport", "cmdImport", "cmdSaveBatch", "cmdRunBatch"}) order.push_back(paneButton(name));
  order.push_back(cboTree_);
  order.push_back(cmdHideTree_);
  for (QWidget* w : order) {
    if (previous) setTabOrder(previous, w);
    previous = w;
  }
}

// Finds a button by its object name. The answer is null when there is no such widget or it is not
// a push button.
QPushButton* vxreqmgr::paneButton(std::string_view name) const {
  for (QWidget* b : actionButtons_)
    if (b->objectName().toStdString() == name) return qobject_cast<QPushButton*>(b);
  return nullptr;
}

// Walks the whole tree, nested nodes included. An empty key finds nothing, since showactiontree
// gives each node a key; the import pane relies on that to start with no node chosen.
QTreeWidgetItem* vxreqmgr::actionNode(std::string_view key) const {
  const QString wanted = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
  for (QTreeWidgetItemIterator it(ActionTree_); *it; ++it)
    if ((*it)->data(0, kKeyRole).toString() == wanted) return *it;
  return nullptr;
}

// Takes a snapshot of the buttons that the rules in oldactiontree can change without knowing the
// widgets. It asks isHidden and not isVisible, because isVisible is also false while the window
// itself is not on screen, and the pane would then seem to be none.
PaneButtons vxreqmgr::paneButtons() const {
  PaneButtons b;
  auto read = [this](const char* name, PaneButtons::Button& into) {
    if (QPushButton* w = paneButton(name)) into = {!w->isHidden(), w->isEnabled()};
  };
  read("cmdExport", b.exportButton);
  read("cmdImport", b.importButton);
  read("cmdSaveBatch", b.saveButton);
  read("cmdRunBatch", b.runButton);
  return b;
}

// Writes the whole snapshot back. Callers read it with paneButtons first and change only the
// enabled marks, so the visible buttons, and with them the pane shown, stay the same.
void vxreqmgr::setPaneButtons(const PaneButtons& b) {
  auto write = [this](const char* name, const PaneButtons::Button& from) {
    if (QPushButton* w = paneButton(name)) {
      w->setVisible(from.visible);
      w->setEnabled(from.enabled);
    }
  };
  write("cmdExport", b.exportButton);
  write("cmdImport", b.importButton);
  write("cmdSaveBatch", b.saveButton);
  write("cmdRunBatch", b.runButton);
}

// The pane shown is not stored anywhere: it follows from which buttons are visible. Hiding or
// showing a button elsewhere would change what populatelist, the drops and the menus act on.
Pane vxreqmgr::paneShown() const { return paneButtons().shown(); }

// A drag can start in either view of the request list. One from another application has no source
// widget and is refused.
bool vxreqmgr::fromRequestList(const QObject* source) const {
  if (!lvwReqMgr_ || !source) return false;
  return source == lvwReqMgr_->detailsView() || source == lvwReqMgr_->listView();
}

// ---- showing a pane -----------------------------------------------------------------------------------

void vxreqmgr::showactiontree(std::string_view paneArg) {
  const Pane pane = paneOf(paneArg);
  // A pane the user may not use is not shown, whoever asks for it.
  if (pane != Pane::None && !mayUse(pane)) return;
  // 1. Everything hidden and the list cleared.
  ManagerState::setInBatch(false);
  lstBatchReqs_->clear();
  for (QWidget* w : std::initializer_list<QWidget*>{ActionTree_, lstBatchReqs_, cboTree_, cmdHideTree_,
                                                    lblActionList_, shpAction_})
    w->hide();
  // With all the buttons hidden paneShown answers None, until the new pane's buttons are shown
  // further down.
  for (QWidget* b : actionButtons_) b->hide();
  // 2. "NONE" leaves the command bar's ticks as they were.
  if (pane == Pane::None) {
    Resize();
    return;
  }
  // 3. The pane's controls and nodes.
  for (QWidget* w : std::initializer_list<QWidget*>{cmdHideTree_, ActionTree_, cboTree_, lstBatchReqs_,
                                                    lblActionList_, shpAction_})
    w->show();
  ActionTree_->clear();
  const PaneLook look = paneLook(pane);
  {
    const QSignalBlocker quiet(cboTree_);  // showing the pane is not a choice
    cboTree_->setCurrentIndex(cboTree_->findData(qs(look.choice)));
  }
  lblActionList_->setText(qs(translated(look.label)));
  lblActionList_->adjustSize();
  if (pane == Pane::Batch) ManagerState::setInBatch(true);
  // Parents are looked up among the nodes already made, so paneNodes has to give a parent before
  // its children. "_Batches" has an empty parent, is not found and becomes a top node; "_NewBatch"
  // then finds "_Batches" and goes below it.
  std::map<std::string, QTreeWidgetItem*> made;
  for (const PaneNode& n : paneNodes(pane)) {
    auto parent = made.find(n.parent);
    auto* item = parent == made.end() ? new QTreeWidgetItem(ActionTree_) : new QTreeWidgetItem(parent->second);
    item->setText(0, qs(n.text));
    item->setData(0, kKeyRole, qs(n.key));
    item->setData(0, kImageRole, qs(n.image));
    item->setData(0, kSelectedImageRole, qs(n.selectedImage));
    // A node with an empty image name, such as "_LoadImp", gets no icon. For the others each size
    // of both images is copied into one icon, so Qt changes the picture by itself when the node is
    // selected.
    if (imlTvwIcons_ && !n.image.empty()) {
      QIcon icon;
      for (auto [key, mode] : {std::pair{n.image, QIcon::Normal}, std::pair{n.selectedImage, QIcon::Selected}})
        for (const QSize& size : imlTvwIcons_->icon(key).availableSizes())
          icon.addPixmap(imlTvwIcons_->icon(key).pixmap(size), mode);
      item->setIcon(0, icon);
    }
    made[n.key] = item;
  }
  if (QTreeWidgetItem* chosen = actionNode(look.selectedKey)) ActionTree_->setCurrentItem(chosen);
  // What the property holds decides whether the first click on a "New" node empties the work. The
  // batch pane sets "_", so a click on "New Batch" empties; the export pane sets "_NewExport", so
  // a click on "New Export File" keeps the rows; the import pane leaves the property alone.
  if (look.previousNode) props_.set("PreviousNode", rt::Value::text(*look.previousNode));
  // The buttons must be visible before populatelist runs, because it tells from them which rows to
  // fetch.
  for (const std::string& name : look.buttons)
    if (QPushButton* b = paneButton(name)) b->show();
  // There is nothing to import yet; importfile or a click on a previous export enables the button.
  if (look.importDisabled) paneButton("cmdImport")->setEnabled(false);
  // 4. The list, the folder tree's first node (the request list stays as it is), the first group open.
  populatelist();
  if (tvwReqMgr_ && tvwReqMgr_->topLevelItemCount()) tvwReqMgr_->setCurrentItem(tvwReqMgr_->topLevelItem(0));
  if (QTreeWidgetItem* first = ActionTree_->topLevelItem(0)) first->setExpanded(true);
  // 5. The pane tools' ticks.
  if (cbrReqMgrMenu_) {
    // Ticks the tool of the pane shown and takes the tick off the other two. A tool missing from
    // the menu is passed over.
    for (Pane p : {Pane::Batch, Pane::Export, Pane::Import})
      if (CommandTool* t = cbrReqMgrMenu_->model().tool("ViewMenu", paneTool(p))) t->checked = p == pane;
    cbrReqMgrMenu_->RecalcLayout();
  }
  // 6. A row chosen.
  if (lstBatchReqs_->topLevelItemCount() > 0 && lstBatchReqs_->selectedItems().isEmpty()) {
    // Without the blocker, highlighting the first row would run actionRowChosen, which moves to
    // that step and selects the batch's work area.
    const QSignalBlocker quiet(lstBatchReqs_);
    lstBatchReqs_->setCurrentItem(lstBatchReqs_->topLevelItem(0));
  }
  Resize();
}

void vxreqmgr::placePaneRow(int top) {
  // The caption and the buttons of the pane shown share the row of "X" and the pane list.
  int left = lblActionList_->x() + lblActionList_->width() + 8;
  // Hidden buttons take no room. With the caption at 100 and 120 wide the first button stands at
  // 100 + 120 + 8 = 228; if it is 75 wide, the next one stands at 228 + 75 + 5 = 308.
  for (const char* name : {"cmdExport", "cmdImport", "cmdSaveBatch", "cmdRunBatch"}) {
    QWidget* b = paneButton(name);
    if (!b || b->isHidden()) continue;
    b->move(left, top);
    left += b->width() + 5;
  }
}

// ---- the list -----------------------------------------------------------------------------------------

void vxreqmgr::populatelist() {
  rt::Session& s = rt::session();
  // The selected work area is put back at the end, so refilling the list does not change it for
  // the caller.
  const int former = s.selected();
  lstBatchReqs_->show();
  lstBatchReqs_->clear();
  const PaneButtons b = paneButtons();
  // Asks the buttons in the same order as PaneButtons::shown. With none of them visible the list
  // stays empty.
  if (b.exportButton.visible) populateexportlist();
  else if (b.importButton.visible) populateimportlist();
  else if (b.runButton.visible) populatebatchlist();
  s.select(former);
}

// Rebuilds the list from the working batch or the pending rows, so changes go into that data first
// and then show here. Item pointers held from before are dead after this call.
void vxreqmgr::fillPaneRows(Pane pane) {
  fillingPane_ = true;
  lstBatchReqs_->clear();
  // The batch list's rows can be dragged into another order; Save... and Run... take the order shown.
  const bool movers = pane == Pane::Batch;
  // The other panes take drops but let no row be dragged, as their order is not read back from the
  // list.
  lstBatchReqs_->setDragDropMode(movers ? QAbstractItemView::InternalMove : QAbstractItemView::DropOnly);
  lstBatchReqs_->setDragEnabled(movers);
  for (const PaneRow& r : paneRows(pane)) {
    auto* item = new QTreeWidgetItem(lstBatchReqs_);
    item->setText(0, qs(std::string(trimAll(r.name))));
    item->setText(1, qs(std::string(shell::text::trimRight(r.description))));
    // Export and import rows carry step 0; they are known by their name.
    item->setData(0, kStepRole, r.step);
    // ItemIsDropEnabled is left out on purpose of the order: a dragged row can then only land
    // between rows. Dropped onto a row it would become that row's child, and actionRowSteps, which
    // reads top rows only, would lose its step.
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (movers) flags |= Qt::ItemIsDragEnabled;
    item->setFlags(flags);
  }
  fillingPane_ = false;
}

void vxreqmgr::populatebatchlist() { fillPaneRows(Pane::Batch); }

void vxreqmgr::populateexportlist() {
  if (!pendingListOpen()) return;
  fillPaneRows(Pane::Export);
  // populatelist runs after clickButtons and dropButtons, so in the export pane the number of rows
  // has the last word on this button.
  paneButton("cmdExport")->setEnabled(lstBatchReqs_->topLevelItemCount() > 0);
}

void vxreqmgr::populateimportlist() {
  if (!pendingListOpen()) return;
  fillPaneRows(Pane::Import);
}

// Gives the step numbers from top to bottom as the rows stand now. If steps 1, 2, 3 are shown and
// the last row is dragged to the top, the answer is 3, 1, 2, which reorderbatch then applies.
std::vector<uint32_t> vxreqmgr::actionRowSteps() const {
  std::vector<uint32_t> steps;
  for (int i = 0; i < lstBatchReqs_->topLevelItemCount(); ++i)
    steps.push_back(lstBatchReqs_->topLevelItem(i)->data(0, kStepRole).toUInt());
  return steps;
}

// The current item need not be a selected one in Qt. An unselected current item is passed over for
// the first selected row, and with none selected there is no answer. The row is a copy, so it
// outlives a refill of the list.
std::optional<PaneRow> vxreqmgr::selectedRow() const {
  QTreeWidgetItem* item = lstBatchReqs_->currentItem();
  if (!item || !item->isSelected()) {
    const QList<QTreeWidgetItem*> chosen = lstBatchReqs_->selectedItems();
    if (chosen.isEmpty()) return std::nullopt;
    item = chosen.front();
  }
  return PaneRow{item->data(0, kStepRole).toUInt(), item->text(0).toStdString(), item->text(1).toStdString()};
}

void vxreqmgr::removeActionRow() {
  const std::optional<PaneRow> row = selectedRow();
  if (!row) return;
  // The data is changed first and the list then filled again from it; the list item is not removed
  // by hand.
  removeRow(paneShown(), *row);
  populatelist();
}

// Builds the menu for the selected row, or returns null without one. The caller shows it and sets
// WA_DeleteOnClose; otherwise it would live as long as the window, its parent.
QMenu* vxreqmgr::actionListMenu() {
  const std::optional<PaneRow> row = selectedRow();
  if (!row) return nullptr;
  auto* menu = new QMenu(this);
  menu->setObjectName("ActionListMenu");
  // The row is captured by value, because the list may be refilled while the menu is open and its
  // items deleted.
  connect(menu->addAction("&Remove"), &QAction::triggered, this, [this, row = *row] {
    removeRow(paneShown(), row);
    populatelist();
  });
  if (paneShown() == Pane::Batch)
    connect(menu->addAction("&Request Options..."), &QAction::triggered, this, [this, step = row->step, name = row->name] {
      if (!exchangeServices().vxreqbatchoptions) return exchangeProblem("The step options are not available.");
      // The dialog opens only if the step can still be reached. The list is refilled either way,
      // so it shows what the batch holds now.
      if (gotoStep(step)) exchangeServices().vxreqbatchoptions(name, step);
      populatelist();
    });
  return menu;
}

void vxreqmgr::actionRowChosen() {
  // Only batch rows stand for a step to move to. The batch's work area is selected after gotoStep
  // succeeded, so what follows works on the step chosen.
  if (paneShown() != Pane::Batch) return;
  const std::optional<PaneRow> row = selectedRow();
  if (!row || !gotoStep(row->step)) return;
  if (rt::WorkArea* batch = workingBatch()) rt::session().select(batch->number());
}

// ---- the action tree ----------------------------------------------------------------------------------

void vxreqmgr::actionNodeClick(QTreeWidgetItem* node) {
  if (!node) return;
  const std::string key = keyOf(node);
  const NodeKind kind = nodeKind(key);
  // Read before the property is overwritten at the end: the button rules and the choice to empty
  // or keep the work both compare the new node with the last one.
  const std::string previous = props_.text("PreviousNode");
  PaneButtons buttons = paneButtons();
  // The buttons are set before the node's own work, since importfile sets the Import button by its
  // result and that must not be overwritten.
  clickButtons(kind, previous, buttons);
  setPaneButtons(buttons);
  switch (kind) {
    case NodeKind::NewBatch:
      props_.set("batchname", rt::Value::text("Untitled"));
      // A second click on "New Batch" in a row keeps the steps gathered so far; coming from
      // another node it starts empty.
      if (newBatchEmpties(previous)) clearBatch();
      break;
    case NodeKind::BatchFile: openBatchNode(props_, key); break;
    case NodeKind::NewExport:
      if (previous != "_NewExport") clearPending();
      break;
    case NodeKind::ExportFile:
    case NodeKind::ImportFile: {
      std::string reason;
      if (!importlist::loadFile(importlist::importer(), nodePath(key), reason)) {
        // A failed load may have left some rows behind, so the pending list is emptied before the
        // reason is shown.
        importlist::emptyPending();
        notLoaded(reason);
      }
      break;
    }
    case NodeKind::NewImport: importfile(); break;
    case NodeKind::Group: break;
  }
  // The common steps.
  props_.set("ActKey", rt::Value::text(key));
  props_.set("PreviousNode", rt::Value::text(key));
  populatelist();
  rt::current().host().clearWait();
}

// Asks for a file and loads it. Leaving the dialog without a name changes neither the rows nor the
// Import button.
void vxreqmgr::importfile() {
  // 1. An exchange file or a report layout file.
  rt::FileRequest request;
  request.title = "Select File";
  request.buttonCaption = "Import";
  request.folder = action::importsFolder();
  request.extensions = {"VXX", "XML", "FRX"};
  const std::optional<std::string> chosen = rt::current().host().getFile(request);
  if (!chosen || trimAll(*chosen).empty()) return;
  const std::string path(trimAll(*chosen));
  // 2. A layout becomes a new request of its own.
  if (upper(path).find(".FRX") != std::string::npos) {
    // The layout import is looked up by name at run time, so it can be absent; that is reported
    // instead of called.
    const rt::FunctionInfo* importfrx = rt::functions().find("IMPORTFRX");
    if (!importfrx) return exchangeProblem("The layout import is not available.");
    std::vector<rt::CallArg> args;
    args.push_back({rt::Value::text(path), nullptr, {}});
    importfrx->fn(args);
    // Returns before the loading below, so a layout leaves the pending rows and the Import button
    // untouched.
    return;
  }
  // 3, 4. The exchange file loaded, and Import by the answer.
  std::string reason;
  const bool loaded = importlist::loadFile(importlist::importer(), path, reason);
  if (!loaded) {
    importlist::emptyPending();
    notLoaded(reason);
  }
  paneButton("cmdImport")->setEnabled(loaded);
  populatelist();
}

// False for a group node, whose path is empty, and for a file that has gone from the folder since
// the tree was filled.
bool vxreqmgr::fileNodeThere(QTreeWidgetItem* node) const {
  const std::string path = nodePath(keyOf(node));
  return !path.empty() && shell::findFile(path).has_value();
}

QMenu* vxreqmgr::actionNodeMenu(QTreeWidgetItem* node) {
  if (!node || !fileNodeThere(node)) return nullptr;
  auto* menu = new QMenu(this);
  menu->setObjectName("ActionNodeMenu");
  // The menu keeps the node's key and not its pointer, because the tree may be rebuilt before the
  // user picks "Delete". The key is looked up again then, and nothing happens if the node is gone.
  connect(menu->addAction("&Delete"), &QAction::triggered, this, [this, key = keyOf(node)] {
    if (QTreeWidgetItem* still = actionNode(key)) deleteFileNode(still);
  });
  return menu;
}

void vxreqmgr::popupNodeMenu(QTreeWidgetItem* node, const QPoint& at) {
  if (QMenu* menu = actionNodeMenu(node)) {
    // popup returns at once, so the menu cannot be deleted here; it has to free itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
  }
}

void vxreqmgr::deleteFileNode(QTreeWidgetItem* node) {
  const std::string key = keyOf(node);
  const std::optional<std::string> path = shell::findFile(nodePath(key));
  if (!path) return;
  // The path as the user knows it: the folder's name and the file's.
  const fs::path file(*path);
  const std::string shown = action::joinPath(file.parent_path().filename().string(), file.filename().string());
  if (!askYes("Are you sure you want to remove file " + shown + "?")) return;
  action::eraseListedFile(*path);
  // Deleting the item also takes it out of the tree. The caller's pointer is dead from here on.
  delete node;
  if (QTreeWidgetItem* first = ActionTree_->topLevelItem(0)) ActionTree_->setCurrentItem(first);
}

// ---- drops --------------------------------------------------------------------------------------------

void vxreqmgr::addSelection(Drop drop) {
  // Sends the requests selected in the list to the exporter or the batch builder. Runtime errors
  // are shown here and not passed on, so the drop handlers still refill the list and put the
  // selected work area back.
  const std::vector<std::string> names = selectedRequests();
  try {
    if (drop == Drop::AddToExport) {
      const rt::ObjectRef exporter = importlist::exchangeObject("_vxExp");
      if (!exporter) return exchangeProblem("The exporter is not available.");
      addToExport(exporter, names);
    } else if (drop == Drop::AddToBatch) {
      const rt::ObjectRef builder = importlist::exchangeObject("_vxBatch");
      if (!builder) return exchangeProblem("The batch builder is not available.");
      addtobatch(builder, names);
    }
  } catch (const rt::Error& e) {
    exchangeProblem(e.message());
  }
}

void vxreqmgr::dropped(Drop drop) {
  PaneButtons buttons = paneButtons();
  dropButtons(drop, buttons);
  setPaneButtons(buttons);
}

void vxreqmgr::actionTreeDrop(QTreeWidgetItem* node) {
  if (!dropFromRequests(props_.text("cdragsource"))) return;
  rt::Session& s = rt::session();
  const int former = s.selected();
  if (node) {
    // Moves the highlight to the node dropped on without counting as a click, so "PreviousNode" is
    // unchanged and no batch is emptied.
    ActionTree_->setCurrentItem(node);
    node->setExpanded(true);
    const std::string key = keyOf(node);
    const Drop drop = treeDrop(key);
    // Nodes such as "_BatchList" take no requests. The message names the key, and the buttons stay
    // as they were.
    if (drop == Drop::Unknown) {
      box("Unknown key: " + key);
    } else {
      addSelection(drop);
      dropped(drop);
    }
  }
  populatelist();
  Resize();
  s.select(former);
}

void vxreqmgr::actionListDrop() {
  if (!dropFromRequests(props_.text("cdragsource"))) return;
  rt::Session& s = rt::session();
  const int former = s.selected();
  const Drop drop = listDrop(paneShown());
  if (drop == Drop::Refused) {
    box("Import??");
  } else if (drop != Drop::Unknown) {
    addSelection(drop);
    // An export drop needs no call of dropped here: populatelist below sets the Export button from
    // the number of rows.
    if (drop == Drop::AddToBatch) {
      dropped(drop);
      // A first drop before any node click belongs to "New Batch", so that clicking it keeps the steps.
      if (trimAll(props_.text("ActKey")).empty()) {
        props_.set("ActKey", rt::Value::text("_NewBatch"));
        props_.set("PreviousNode", rt::Value::text("_NewBatch"));
      }
    }
  }
  populatelist();
  Resize();
  s.select(former);
}

// ---- the buttons and the pane list --------------------------------------------------------------------

void vxreqmgr::exportClick() {
  if (!mayUse(Pane::Export)) return;
  // With no list open or no rows in it the click does nothing at all, and the pane is not rebuilt.
  if (!pendingListOpen() || pendingRows().empty()) return;
  exportPane(importlist::exchangeObject("_vxExp"));
  // Whether or not a file was written: the folders again, and the export pane.
  treeload();
  showactiontree("EXPORT");
}

void vxreqmgr::importClick() {
  if (!mayUse(Pane::Import)) return;
  // When nothing was imported, the trees, the request list and the loaded rows stay as they are
  // for another try.
  if (!importlist::importLoaded(importlist::importer())) return;
  treeload();
  listload("RESET", props_.text("ccurrentkey"));
  showactiontree("IMPORT");
}

void vxreqmgr::saveBatchClick() {
  // The answer is not used: saved or not, the pane is built again. That sets "PreviousNode" back
  // to "_", so the next click on "New Batch" empties the batch.
  saveBatchAs(props_.text("batchname"), actionRowSteps());
  if (rt::WorkArea* requests = rt::session().find("Rpt_Rqst"); requests && requests->used())
    rt::session().select(requests->number());
  showactiontree("BATCH");
}

void vxreqmgr::runBatchClick() {
  // The window's part of the run is handed over as callbacks, so the rows' order is read from the
  // list only when runbatch asks for it.
  BatchRunSteps steps;
  // The steps run in the order the list shows them.
  steps.reorderbatch = [this] { reorderbatch(actionRowSteps()); };
  steps.saveFolder = [] { return action::batchFolder(); };
  steps.close = [this] { reject(); };
  // A run that does not hand over leaves the window open on its batch.
  if (runbatch(props_, [this](std::string_view verb) { return optbtn_val(verb); }, steps) != BatchRunResult::HandedOver)
    populatelist();
}

void vxreqmgr::hideTreeClick() {
  // Only the pane goes away; the working batch and the pending rows are kept.
  showactiontree("NONE");
  Resize();
}

void vxreqmgr::paneChosen(int index) {
  const Pane shown = paneShown();
  const Pane pane = paneOfChoice(cboTree_->itemData(index).toString().toStdString());
  // The pane list already shows the new entry when this runs. After a refusal or a "no" it has to
  // be set back to the pane that is still open.
  auto keep = [this, shown] {
    const QSignalBlocker quiet(cboTree_);
    cboTree_->setCurrentIndex(cboTree_->findData(qs(paneLook(shown).choice)));
  };
  if (pane == Pane::None) return showactiontree("NONE");
  if (!mayUse(pane)) return keep();
  // Choosing a pane empties the working batch or the export list: only after the user agreed.
  if (holdsWork(pane)) {
    // The export and import panes share one list, so choosing Import while requests wait for
    // export asks as well.
    const std::string what = pane == Pane::Batch ? "the working batch" : "the list of requests to be exported";
    if (!askYes("Choosing this pane empties " + what + ". Do you want to go on?")) return keep();
  }
  if (pane == Pane::Batch) clearBatch();
  else clearPending();
  showactiontree(paneLook(pane).choice);
}

}  // namespace reqmgr::windows
