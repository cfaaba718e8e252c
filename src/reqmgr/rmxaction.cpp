// The request manager window's action area: its modes, the action tree and the action list, their
// events and the file actions on tree nodes. What the modes decide is in actionarea.h; the import side
// is in rmxactionimport.cpp; the export, batch and dashboard sides plug in through actionsides.h.

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>
#include <algorithm>

#include "reqmgr/actionevents.h"
#include "reqmgr/actionsides.h"
#include "reqmgr/batchlist.h"
#include "reqmgr/helpcontainer.h"
#include "reqmgr/importlist.h"
#include "reqmgr/listfill.h"
#include "reqmgr/rmxreqmgr.h"
#include "reqmgr/state.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/text.h"
#include "shell/values.h"
#include "ui/activex.h"

namespace reqmgr {

// One table shared by the whole program, made on the first call. The window looks its steps up at
// the moment they are needed and calls notAvailable() for many that are empty, so a side can be
// filled in at any time before its first use.
ActionSides& actionSides() {
  static ActionSides table;
  return table;
}

namespace {

using action::Mode;
using shell::text::trimAll;
using shell::text::upper;

// Holds a tree node's key in column 0. selectedRequests reads the same role from the request
// list's model.
constexpr int kKeyRole = Qt::UserRole;
// Holds the record number behind a row of the action list, so that rows with the same text can
// still be told apart.
constexpr int kRecordRole = Qt::UserRole + 1;

QString qs(const std::string& s) { return QString::fromStdString(s); }

// A null node gives an empty key, which lets callers pass node->parent() of a top-level node
// unchecked.
std::string keyOf(const QTreeWidgetItem* node) { return node ? node->data(0, kKeyRole).toString().toStdString() : std::string(); }

// substr stops at the end of the text, so a text shorter than the prefix simply compares unequal.
bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The pressed button is handed back when answer is given; otherwise the box just informs.
void box(const std::string& text, rt::Icon icon = rt::Icon::None, rt::Buttons buttons = rt::Buttons::Ok, int* answer = nullptr) {
  rt::MessageRequest m;
  m.title = shell::textSetting("vx_title", "Kelvane!");
  m.text = text;
  m.icon = icon;
  m.buttons = buttons;
  const rt::MessageAnswer a = rt::current().host().messageBox(m);
  if (answer) *answer = a.button;
}

bool askYes(const std::string& text) {
  int answer = 0;
  box(text, rt::Icon::Question, rt::Buttons::YesNo, &answer);
  return answer == 1;
}

// The local files a drop offers.
// The files of a drop: its local files, and the mail message a desktop mail program drags as
// message/rfc822 data, written to a temporary folder that lives as long as the answer.
struct DroppedFiles {
  std::vector<std::string> paths;
  std::unique_ptr<QTemporaryDir> temporary;
};
// A drop may carry both kinds of data, and then the paths of both are returned. Null data gives an
// empty answer.
DroppedFiles droppedFiles(const QMimeData* data) {
  DroppedFiles d;
  if (!data) return d;
  if (data->hasUrls())
    for (const QUrl& url : data->urls())
      if (url.isLocalFile()) d.paths.push_back(url.toLocalFile().toStdString());
  if (data->hasFormat("message/rfc822")) {
    d.temporary = std::make_unique<QTemporaryDir>();
    const QString file = d.temporary->filePath("dropped.eml");
    QFile out(file);
    // The path is offered when the folder exists, the file opens and the write reports no error;
    // otherwise the message is left out of the answer.
    if (d.temporary->isValid() && out.open(QIODevice::WriteOnly) && out.write(data->data("message/rfc822")) >= 0) {
      // Closing flushes the message to disk before anyone opens it by its path.
      out.close();
      d.paths.push_back(file.toStdString());
    }
  }
  return d;
}

// The key events, drops and focus of the action tree and the action list, handed to the window.
class ActionEvents : public ActionAreaEvents {
 public:
  ActionEvents(rmxreqmgr& w, QTreeWidget* tree, QTreeWidget* list) : ActionAreaEvents(&w, tree, list), w_(w) {}

 private:
  void treeDrop(QTreeWidgetItem* node, const QMimeData* data) override { w_.actionTreeDrop(node, data); }
  void listDrop(const QMimeData* data) override { w_.actionListDrop(data); }
  // Focus entering the list clears the four request menu flags, as actionNodeClick does for a
  // click in the tree. The false result lets the focus event run its usual course.
  bool other(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::FocusIn && watched == list_)
      for (const char* f : {"lmenu_run_enabled", "lmenu_design_enabled", "lmenu_preview_enabled", "lmenu_delete_enabled"})
        w_.logic().props().setFlag(f, false);
    return false;
  }
  // Answers true for the keys handled here. Delete, Menu and Enter do for the current node or row
  // what the mouse does through the context menu and clicks.
  bool key(bool onTree, int code) override {
    if (onTree) {
      QTreeWidgetItem* node = tree_->currentItem();
      if (code == Qt::Key_Delete) {
        // The node may be null here; actionNodeMenu then returns no menu and removefilenode does
        // nothing. The false argument makes a file's deletion ask first instead of opening a menu.
        w_.removefilenode(false, node, {});
        return true;
      }
      if (code == Qt::Key_Menu) {
        if (node) w_.removefilenode(true, node, menuPoint(tree_));
        return true;
      }
      if (code == Qt::Key_Return || code == Qt::Key_Enter) {
        if (node) w_.actionNodeClick(node);
        return true;
      }
      return false;
    }
    if (code == Qt::Key_Delete) {
      w_.removeActionRows();
      return true;
    }
    if (code == Qt::Key_Menu) {
      w_.actionListMenu(menuPoint(list_));
      return true;
    }
    if (code == Qt::Key_Return || code == Qt::Key_Enter) {
      w_.actionListDoubleClick();
      return true;
    }
    return false;
  }

  rmxreqmgr& w_;
};

}  // namespace

// ---- set-up -------------------------------------------------------------------------------------------

void rmxreqmgr::actionareasetup() {
  struct Caption {
    const char* member;
    const char* caption;
  };
  static constexpr Caption captions[] = {{"cmdImport", "&Import"},     {"cmdOpen", "Fin&d..."},
                                         {"cmdExport", "&Export"},     {"cmdSaveBatch", "&Save..."},
                                         {"cmdRunBatch", "&Run..."},   {"cmdBatchDetails", "&Options..."},
                                         {"cmdHideTree", "&X"}};
  // A name without a button, or with a widget that is not a push button, is passed over. The size
  // is adjusted here because setactionlabel later measures the buttons' widths.
  for (const Caption& c : captions)
    if (auto* b = qobject_cast<QPushButton*>(actionButton(c.member))) {
      b->setText(c.caption);
      b->adjustSize();
    }
  if (auto* open = actionButton("cmdOpen")) open->setToolTip("Open an export file from another location");
  // The window is the context object of the connection, so the handler is dropped when the window
  // is destroyed.
  auto click = [this](const char* member, std::function<void()> fn) {
    if (auto* b = qobject_cast<QPushButton*>(actionButton(member))) connect(b, &QPushButton::clicked, this, fn);
  };
  // Takes a pointer to the table's member and not the step itself. The step is looked up at each
  // click, so one registered after this set-up still runs.
  auto side = [this](ActionSides::Step ActionSides::*member) {
    return [this, member] {
      if (const ActionSides::Step& step = actionSides().*member) step(*this);
      else notAvailable();
    };
  };
  click("cmdImport", [this] { importrequests(); });
  click("cmdOpen", [this] { importfile(); });
  click("cmdExport", side(&ActionSides::exportrequests));
  click("cmdSaveBatch", side(&ActionSides::savebatch));
  click("cmdBatchDetails", side(&ActionSides::batchoptions));
  // This step takes the dashboard flag as a second argument, so it cannot go through side(). The
  // flag is read at the click, as showbatchlist and showdashboard change it.
  click("cmdRunBatch", [this] {
    if (actionSides().runbatch) actionSides().runbatch(*this, logic_.props().flag("lIsDashboard"));
    else notAvailable();
  });
  click("cmdHideTree", [this] {
    showactiontree("NONE");
    Resize();
  });

  QTreeWidget* tree = actionTree();
  QTreeWidget* list = actionList();
  // Declared if absent, so a value already there survives. actionListDrop reads it to see whether
  // a node was clicked before.
  if (!logic_.props().has("ActKey")) logic_.props().declare("ActKey", rt::Value::text(""));
  tree->setHeaderHidden(true);
  tree->setFocusPolicy(Qt::StrongFocus);
  tree->viewport()->setAcceptDrops(true);
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { actionNodeClick(node); });
  // Qt gives this position in viewport coordinates, which itemAt expects, while the menu needs a
  // screen position. A right click beside the nodes opens nothing.
  connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& at) {
    if (QTreeWidgetItem* node = tree->itemAt(at)) removefilenode(true, node, tree->viewport()->mapToGlobal(at));
  });

  setUpActionList(*list, QAbstractItemView::ExtendedSelection);
  connect(list, &QWidget::customContextMenuRequested, this,
          [this, list](const QPoint& at) { actionListMenu(list->viewport()->mapToGlobal(at)); });
  connect(list, &QTreeWidget::itemDoubleClicked, this, [this] { actionListDoubleClick(); });
  // The step details belong to the batch and dashboard modes, and the visible Run button tells
  // that one of them is on.
  connect(list, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (buttonVisible("cmdRunBatch") && actionSides().showbatchstep) actionSides().showbatchstep(*this);
  });

  new ActionEvents(*this, tree, list);

  // Requests are dragged from the request list onto the action area.
  if (ui::ListView* requests = this->list()) {
    // The request list has two views on its data, and both need the setting for dragging to work
    // in either display. They are drag sources and take no drops.
    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(requests->detailsView()),
                                 static_cast<QAbstractItemView*>(requests->listView())}) {
      v->setDragEnabled(true);
      v->setDragDropMode(QAbstractItemView::DragOnly);
    }
  }
}

// The cast is unchecked, so the member has to hold a QTreeWidget by the time this is called.
QTreeWidget* rmxreqmgr::actionTree() const { return static_cast<QTreeWidget*>(ActionTree_); }
QTreeWidget* rmxreqmgr::actionList() const { return static_cast<QTreeWidget*>(lstBatchReqs_); }

// Compares object names exactly, case included, and returns null for an unknown name; callers have
// to test for that.
QWidget* rmxreqmgr::actionButton(std::string_view name) const {
  for (QWidget* b : actionButtons_)
    if (b->objectName().toStdString() == name) return b;
  return nullptr;
}

// An empty optional leaves that property alone: setButton("cmdImport", std::nullopt, false)
// disables the button without hiding it. Unknown names are ignored.
void rmxreqmgr::setButton(std::string_view name, std::optional<bool> visible, std::optional<bool> enabled) {
  QWidget* b = actionButton(name);
  if (!b) return;
  if (visible) b->setVisible(*visible);
  if (enabled) b->setEnabled(*enabled);
}

// Asks for the button's own hidden state, because isVisible() would also be false while the window
// itself is not shown. Much of the code below tells the current mode by this answer, so changing
// which buttons are shown changes what the list's events do.
bool rmxreqmgr::buttonVisible(std::string_view name) const {
  QWidget* b = actionButton(name);
  return b && !b->isHidden();
}

void rmxreqmgr::notAvailable() {
  box("This step of the action area is not available yet.", rt::Icon::Information);
}

// ---- showing and hiding -------------------------------------------------------------------------------

namespace {
// The mode-dependent buttons. cmdHideTree is not among them because it is shown and hidden with
// the panel itself.
const char* const kPanelButtons[] = {"cmdImport", "cmdOpen", "cmdExport", "cmdSaveBatch", "cmdRunBatch", "cmdBatchDetails"};
}

// The order of the steps matters. showactionoptions clears the previous mode's buttons and flags,
// the mode's builder shows its own, and populatelist then picks its filler by the visible buttons.
// A blank argument counts as "NONE" and hides the area.
void rmxreqmgr::showactiontree(std::string_view typeArg) {
  std::string type = upper(trimAll(typeArg));
  if (type.empty()) type = "NONE";
  if (!rt::current().names().exists("plInBatch")) shell::setSetting("plInBatch", rt::Value::logical(false));
  if (type == "NONE") {
    hideactionoptions();
    return;
  }
  showactionoptions();
  switch (action::modeOf(type)) {
    case Mode::Batch: showbatchlist(); break;
    case Mode::Export: showexportlist(); break;
    case Mode::Import: showimportlist(); break;
    case Mode::Dashboard: showdashboard(); break;
    case Mode::None: break;
  }
  populatelist();
  if (QTreeWidgetItem* first = actionTree()->topLevelItem(0)) first->setExpanded(true);
  QTreeWidget* list = actionList();
  if (list->topLevelItemCount() > 0 && list->selectedItems().isEmpty()) {
    // setCurrentItem also selects the row if it can be selected, which fires itemSelectionChanged;
    // with the Run button visible this brings up the details of the first step.
    list->setCurrentItem(list->topLevelItem(0));
  }
}

// Brings the panel to a neutral state in which no mode is on; buildMode then shows what its mode
// needs. The action label is left to setactionlabel, which shows it when there is a caption.
void rmxreqmgr::showactionoptions() {
  for (QWidget* w : std::initializer_list<QWidget*>{ActionBorder_, boxAction_, boxRequests_, cmdHideTree_, ActionTree_,
                                                    lblHeader_, lstBatchReqs_})
    w->show();
  for (const char* b : kPanelButtons) setButton(b, false);
  cntDash_->hide();
  for (const char* f : action::viewFlags()) logic_.props().setFlag(f, false);
  Resize();
}

// Does not lay the window out again, so the hide button's click and viewlists call Resize()
// afterwards.
void rmxreqmgr::hideactionoptions() {
  for (QWidget* w : std::initializer_list<QWidget*>{cmdHideTree_, lblHeader_, ActionTree_, lstBatchReqs_, cntBatch_, cntDash_, lblActionList_,
                     static_cast<QWidget*>(ActionBorder_), static_cast<QWidget*>(shpAction_),
                     static_cast<QWidget*>(boxAction_), static_cast<QWidget*>(boxRequests_)})
    w->hide();
  for (const char* b : kPanelButtons) setButton(b, false);
  for (const char* f : action::viewFlags()) logic_.props().setFlag(f, false);
}

// Has to be called after the buttons' visibility is settled, since hidden buttons are left out of
// the row. An empty caption hides the label and leaves the buttons where they are.
void rmxreqmgr::setactionlabel(const std::string& caption) {
  lblActionList_->setText(qs(caption));
  lblActionList_->adjustSize();
  lblActionList_->setVisible(!caption.empty());
  if (caption.empty()) return;
  // The buttons stand in a row after the label: Export 5 points after it and Import 2 after Export (Find...
  // after Import); Save where Export would stand, Run and Options... 5 points apart. A hidden button takes
  // no room, and a label too long for the row (a file's path) is cut short so that the buttons stay left
  // of the hide button.
  struct Row {
    std::vector<std::pair<QWidget*, int>> buttons;  // with the gap before each
    int width = 0;
  };
  auto row = [this](std::initializer_list<std::pair<const char*, int>> names) {
    Row r;
    // The first button shown gets the gap of 5, whichever it is. With Export hidden and Import and
    // Find... each 60 wide, the row is 5 + 60 + 2 + 60 = 127.
    int gap = 5;
    for (auto [name, after] : names) {
      QWidget* b = actionButton(name);
      if (!b || b->isHidden()) continue;
      r.buttons.push_back({b, gap});
      r.width += gap + b->width();
      gap = after;
    }
    return r;
  };
  const Row exchange = row({{"cmdExport", 2}, {"cmdImport", 2}, {"cmdOpen", 2}});
  const Row batch = row({{"cmdSaveBatch", 5}, {"cmdRunBatch", 5}, {"cmdBatchDetails", 5}});
  // Both rows start at the end of the label, so room is kept for the wider one.
  const int needed = std::max(exchange.width, batch.width);
  const int limit = cmdHideTree_->x() - 4;
  // A hide button still at x 0 has not been placed yet and gives no usable limit, so the caption
  // is then left whole.
  if (cmdHideTree_->x() > 0 && lblActionList_->x() + lblActionList_->width() + needed > limit) {
    // With the hide button at 500 the limit is 496; a row of 125 and a label starting at 10 leave
    // 361 for the text. It gets at least 40, even if the buttons then pass the limit.
    const int room = std::max(40, limit - needed - lblActionList_->x());
    // Cutting in the middle keeps both the start of a path and the file name at its end; the
    // tooltip below holds the full caption.
    lblActionList_->setText(lblActionList_->fontMetrics().elidedText(qs(caption), Qt::ElideMiddle, room));
    lblActionList_->adjustSize();
  }
  lblActionList_->setToolTip(qs(caption));
  for (const Row* r : {&exchange, &batch}) {
    // Each row starts again from the label's end, so the second does not continue behind the
    // first.
    int left = lblActionList_->x() + lblActionList_->width();
    for (auto [b, gap] : r->buttons) {
      b->move(left + gap, b->y());
      left += gap + b->width();
    }
  }
}

// Works as a switch: a first call with "IMPORT" opens the import mode and a second one closes the
// area. A type that names no mode changes nothing.
void rmxreqmgr::viewlists(std::string_view typeArg) {
  const Mode mode = action::modeOf(typeArg);
  if (mode == Mode::None) return;
  actionList()->clear();
  actionList()->hide();
  ActionTree_->hide();
  for (const char* b : {"cmdExport", "cmdImport", "cmdSaveBatch", "cmdRunBatch"}) setButton(b, false);
  const std::string flag = action::viewFlag(mode);
  // Worked out before showactiontree runs, because that clears the view flags on the way;
  // buildMode sets the flag again for a mode that opens.
  const bool on = !logic_.props().flag(flag);
  logic_.props().setFlag(flag, on);
  showactiontree(on ? action::modeName(mode) : "NONE");
  Resize();
}

// Does not switch off on a second call as viewlists does. It builds the mode afresh, and
// showimportlist then discards the imports still pending.
void rmxreqmgr::importMode() {
  showactiontree("IMPORT");
  Resize();
}

void rmxreqmgr::exportMode() {
  showactiontree("EXPORT");
  Resize();
}

// The qualified name picks the free function; without it the member would call itself.
bool rmxreqmgr::haspendingimports() { return action::haspendingimports(); }

// ---- the mode builders --------------------------------------------------------------------------------

void rmxreqmgr::buildMode(const action::ModeBuild& b) {
  // Fills the panel from the mode's description. Nodes are made before the default and expanded
  // ones are looked up by key, and buttons are shown before the label lines them up. Clearing the
  // tree deletes its items, so node pointers kept from before are no longer valid.
  QTreeWidget* tree = actionTree();
  tree->clear();
  // actionNodeMenu reads this back to work out which file a node stands for.
  logic_.props().set("cMode", rt::Value::text(action::modeName(b.mode)));
  setDashboardsShown(b.mode == action::Mode::Dashboard);
  lblHeader_->setText(qs(translated(b.header)));
  lblHeader_->adjustSize();
  for (const action::Node& n : b.nodes) {
    // A parent has to come before its children in the list. A node whose parent is not found
    // becomes a top-level node.
    QTreeWidgetItem* parent = n.parent.empty() ? nullptr : actionNode(n.parent);
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    item->setText(0, qs(n.caption));
    item->setData(0, kKeyRole, qs(n.key));
    // A node's own image key outranks its image number.
    const std::string image = n.imageKey.empty() ? action::treeImageKey(n.image) : n.imageKey;
    if (treeIcons()) item->setIcon(0, treeIcons()->icon(image));
  }
  // The default node is selected without its click.
  if (QTreeWidgetItem* node = b.defaultKey.empty() ? nullptr : actionNode(b.defaultKey)) tree->setCurrentItem(node);
  else tree->setCurrentItem(nullptr);
  // Without a value here the earlier PreviousNode stays, and the next click is judged against it.
  if (b.previousNode) logic_.props().set("PreviousNode", rt::Value::text(*b.previousNode));
  for (const std::string& name : b.shown)
    setButton(name, true, std::find(b.enabled.begin(), b.enabled.end(), name) != b.enabled.end());
  setactionlabel(translated(b.label));
  if (b.dashboardArea) cntDash_->show();
  tree->show();
  if (QTreeWidgetItem* root = tree->topLevelItem(0)) root->setExpanded(true);
  if (QTreeWidgetItem* node = b.expandKey.empty() ? nullptr : actionNode(b.expandKey)) node->setExpanded(true);
  logic_.props().setFlag(action::viewFlag(b.mode), true);
  QTreeWidget* list = actionList();
  // setActionRows reads this mode back to decide whether rows can be dragged, so the mode must be
  // built before the list is filled.
  list->setDragDropMode(b.dropsAndMovers ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
  list->setDragEnabled(b.dropsAndMovers);
  list->setDefaultDropAction(Qt::MoveAction);
  // Comes after setDragDropMode, which turns drops off for NoDragDrop. The list still has to take
  // files and requests from outside in modes whose own rows do not move.
  list->viewport()->setAcceptDrops(true);
}

void rmxreqmgr::showimportlist() {
  // Opening the import mode starts with nothing pending, so files loaded earlier and not yet
  // imported are dropped.
  importlist::emptyPending();
  buildMode(action::buildMode(Mode::Import));
}

void rmxreqmgr::showexportlist() { buildMode(action::buildMode(Mode::Export)); }

// A file read in the other of the two modes (a batch file when the dashboards are shown, a dashboard
// file when the batches are) is not this mode's contents: the mode opens on "New Batch" or "New
// Dashboard", so it starts on a new, empty one. Steps added to a new batch stay.
void rmxreqmgr::leaveOtherModesFile(const char* mode) {
  WindowProperties& p = logic_.props();
  // An empty mode means there is no file to leave. With "DASHBOARD" recorded, showbatchlist passes
  // "BATCH" and goes on to reset the name, the steps and the Save caption.
  if (batchFileMode_.empty() || batchFileMode_ == mode) return;
  // Cleared before the test for "Untitled", so the next change of mode does not judge the same
  // file again.
  batchFileMode_.clear();
  if (p.text("BatchName") == "Untitled") return;
  p.set("BatchName", rt::Value::text("Untitled"));
  clearBatch();
  if (auto* save = qobject_cast<QAbstractButton*>(actionButton("cmdSaveBatch"))) save->setText("&Save...");
}

void rmxreqmgr::showbatchlist() {
  // The other mode's file is left before the mode is built, so the tree and the list that follow
  // start from the cleared batch.
  leaveOtherModesFile("BATCH");
  ManagerState::setInBatch(true);
  // Batches and dashboards share the Run button, and its click passes this flag on to tell them
  // apart.
  logic_.props().setFlag("lIsDashboard", false);
  buildMode(action::buildMode(Mode::Batch));
  // The help is switched to the batch topic when its panel is open; a closed panel is left alone.
  if (auto* help = qobject_cast<helpcontainer*>(cntHelp_); help && !help->isHidden()) help->loadhelp("Batch");
}

void rmxreqmgr::showdashboard() {
  leaveOtherModesFile("DASHBOARD");
  ManagerState::setInBatch(true);
  logic_.props().setFlag("lIsDashboard", true);
  buildMode(action::buildMode(Mode::Dashboard));
}

// Searches the whole tree, parents before children, and returns the first node with exactly this
// key, or null.
QTreeWidgetItem* rmxreqmgr::actionNode(std::string_view key) const {
  // The length is passed along because a string_view need not end in a zero byte.
  const QString wanted = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
  for (QTreeWidgetItemIterator it(actionTree()); *it; ++it)
    if ((*it)->data(0, kKeyRole).toString() == wanted) return *it;
  return nullptr;
}

// ---- the action list ----------------------------------------------------------------------------------

void rmxreqmgr::populatelist() {
  rt::Session& s = rt::session();
  // The fillers may select another work area, so the selected one is noted here and put back at
  // the end.
  const int area = s.selected();
  lstBatchReqs_->show();
  const ActionSides& sides = actionSides();
  // The visible button names the mode. Export is asked first, so if both Export and Import are
  // visible the export list is filled.
  if (buttonVisible("cmdExport")) {
    if (sides.populateexportlist) sides.populateexportlist(*this);
    else actionList()->clear();
  } else if (buttonVisible("cmdImport")) {
    populateimportlist();
  } else if (buttonVisible("cmdRunBatch")) {
    if (sides.populatebatchlist) sides.populatebatchlist(*this);
    else actionList()->clear();
  }
  s.select(area);
}

void rmxreqmgr::setActionRows(const std::vector<action::ActionRow>& rows, int columns, const std::vector<uint32_t>& records) {
  // records runs parallel to rows and may be shorter; columns sets how many of a row's five texts
  // are shown, with a minimum of one.
  QTreeWidget* list = actionList();
  list->clear();
  list->setColumnCount(std::max(columns, 1));
  // Rows can be dragged if buildMode gave the list the DragDrop mode.
  const bool movers = list->dragDropMode() == QAbstractItemView::DragDrop;
  for (size_t i = 0; i < rows.size(); ++i) {
    const action::ActionRow& r = rows[i];
    auto* item = new QTreeWidgetItem(list);
    bool disabled = r.disabled;
    for (int c = 0; c < 5; ++c) {
      std::string text = r.columns[static_cast<size_t>(c)];
      // A leading backslash in the first text marks a disabled row and is not shown: "\\Sales"
      // appears as "Sales" and cannot be selected.
      if (c == 0 && startsWith(text, "\\")) {
        disabled = true;
        text.erase(0, 1);
      }
      if (c < std::max(columns, 1)) item->setText(c, qs(text));
    }
    if (!r.picture.empty()) item->setIcon(0, QIcon(qs(r.picture)));
    // A row without a record number keeps no data here, and actionRowRecords then reports 0 for
    // it.
    if (i < records.size()) item->setData(0, kRecordRole, records[i]);
    // ItemIsDropEnabled is left out on purpose of the order: a dragged row lands between others
    // and cannot become the child of one.
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (movers) flags |= Qt::ItemIsDragEnabled;
    if (disabled) flags &= ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setFlags(flags);
  }
  for (int c = 0; c < list->columnCount(); ++c) list->resizeColumnToContents(c);
}

// Follows the rows as they stand now, so after rows have been dragged it gives their new order.
std::vector<uint32_t> rmxreqmgr::actionRowRecords() const {
  std::vector<uint32_t> out;
  QTreeWidget* list = actionList();
  for (int i = 0; i < list->topLevelItemCount(); ++i) out.push_back(list->topLevelItem(i)->data(0, kRecordRole).toUInt());
  return out;
}

// These are the displayed texts of column 0, without the backslash that marks a disabled row.
std::vector<std::string> rmxreqmgr::selectedActionNames() const {
  std::vector<std::string> out;
  QTreeWidget* list = actionList();
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (QTreeWidgetItem* item = list->topLevelItem(i); item->isSelected()) out.push_back(item->text(0).toStdString());
  return out;
}

// Walks the model from top to bottom, so the names come in list order and not in the order they
// were clicked. Each name is the key stored in the item's data, not its displayed text.
std::vector<std::string> rmxreqmgr::selectedRequests() const {
  std::vector<std::string> out;
  ui::ListView* requests = list();
  if (!requests) return out;
  QStandardItemModel* model = requests->model();
  QItemSelectionModel* chosen = requests->detailsView()->selectionModel();
  for (int row = 0; row < model->rowCount(); ++row)
    if (chosen->isRowSelected(row, QModelIndex())) out.push_back(model->item(row, 0)->data(kKeyRole).toString().toStdString());
  return out;
}

void rmxreqmgr::removeActionRows() {
  if (buttonVisible("cmdRunBatch")) {
    // Each row is its own step: a request listed twice loses only the row removed.
    std::vector<uint32_t> steps;
    QTreeWidget* rows = actionList();
    for (int i = 0; i < rows->topLevelItemCount(); ++i)
      if (QTreeWidgetItem* item = rows->topLevelItem(i); item->isSelected()) steps.push_back(item->data(0, kRecordRole).toUInt());
    removeSteps(steps);
  } else {
    // Here the rows are identified by name and not by record number.
    importlist::removePending(selectedActionNames());
  }
  populatelist();
}

void rmxreqmgr::actionListDoubleClick() {
  if (!buttonVisible("cmdRunBatch")) return;
  if (actionSides().requestbatchoptions) actionSides().requestbatchoptions(*this);
  else notAvailable();
  // The list is filled again because the options step may have changed what the rows show.
  populatelist();
}

// Builds the menu without opening it. It belongs to the window, so it stays until the window goes
// unless the caller deletes it or sets it to delete on close.
QMenu* rmxreqmgr::actionListMenuFor() {
  auto* menu = new QMenu(this);
  menu->setObjectName("ActionListMenu");
  connect(menu->addAction("&Remove"), &QAction::triggered, this, [this] { removeActionRows(); });
  if (buttonVisible("cmdRunBatch"))
    connect(menu->addAction("&Request Options..."), &QAction::triggered, this, [this] {
      if (actionSides().requestbatchoptions) actionSides().requestbatchoptions(*this);
      else notAvailable();
      populatelist();
    });
  return menu;
}

void rmxreqmgr::actionListMenu(const QPoint& at) {
  QMenu* menu = actionListMenuFor();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // popup() returns at once, so the menu cannot be deleted here; the attribute set above frees it
  // when it closes.
  menu->popup(at);
}

// The dropped data matters in the import mode alone. In the others the step gets the window and no
// data, so the drop merely triggers it.
void rmxreqmgr::actionListDrop(const QMimeData* data) {
  const ActionSides& sides = actionSides();
  if (buttonVisible("cmdExport")) {
    if (sides.addtoexport) sides.addtoexport(*this);
    else notAvailable();
    // Moves the highlight without the node's click, so the action of "_NewExport" does not run on
    // top of the drop.
    if (QTreeWidgetItem* node = actionNode("_NewExport")) actionTree()->setCurrentItem(node);
  } else if (buttonVisible("cmdRunBatch")) {
    if (sides.addtobatchselected) sides.addtobatchselected(*this);
    else notAvailable();
    setButton("cmdExport", std::nullopt, false);
    setButton("cmdImport", std::nullopt, false);
    setButton("cmdRunBatch", std::nullopt, true);
    // A blank ActKey means no node has been clicked yet. The new batch is then recorded as if it
    // had been, without running the new batch step.
    if (trimAll(logic_.props().text("ActKey")).empty()) {
      logic_.props().set("ActKey", rt::Value::text("_NewBatch"));
      logic_.props().set("PreviousNode", rt::Value::text("_NewBatch"));
    }
  } else if (buttonVisible("cmdImport")) {
    // The answer of droppedFiles lives until this whole statement ends, so the temporary folder
    // with a mail message is still there during the import.
    importDroppedFiles(droppedFiles(data).paths);
    return;
  }
  populatelist();
  Resize();
}

// ---- the action tree ----------------------------------------------------------------------------------

void rmxreqmgr::actionNodeClick(QTreeWidgetItem* node) {
  // Runs the action of a node, then records it and fills the list again. Besides real clicks it
  // serves the Enter key and the deletion of a file.
  if (!node) return;
  const std::string key = keyOf(node);
  WindowProperties& p = logic_.props();
  for (const char* f : {"lmenu_run_enabled", "lmenu_design_enabled", "lmenu_preview_enabled", "lmenu_delete_enabled"})
    p.setFlag(f, false);
  const ActionSides& sides = actionSides();
  auto clearList = [this] {
    setactionlabel("");
    actionList()->clear();
  };
  auto disable = [this](std::initializer_list<const char*> names) {
    for (const char* n : names) setButton(n, std::nullopt, false);
  };
  // The choice depends on the node clicked before as well, so PreviousNode must not be overwritten
  // until the switch is done.
  switch (action::clickAction(key, p.text("PreviousNode"))) {
    case action::Click::FolderNode:
      // Going to a folder gives up the imports still pending from a file loaded before.
      importlist::emptyPending();
      disable({"cmdExport", "cmdImport"});
      clearList();
      break;
    case action::Click::LoadBatch:
      if (sides.loadbatch) sides.loadbatch(*this, key);
      else notAvailable();
      break;
    case action::Click::NewBatch:
      if (sides.newbatch) sides.newbatch(*this);
      else notAvailable();
      break;
    case action::Click::ImportRoot:
      clearList();
      disable({"cmdImport", "cmdRunBatch", "cmdSaveBatch"});
      break;
    case action::Click::ExportRoot:
      clearList();
      disable({"cmdExport", "cmdImport", "cmdRunBatch", "cmdSaveBatch"});
      break;
    case action::Click::LoadImported:
    case action::Click::LoadImports:
    case action::Click::LoadExported: {
      // The three kinds of file share one loader, which gets the node's key. The label is set from
      // its answer whether or not the load worked.
      const importlist::NodeLoad load = importlist::loadFromNode(importlist::importer(), key);
      setactionlabel(load.label);
      if (load.loaded) {
        disable({"cmdRunBatch", "cmdSaveBatch"});
        if (startsWith(key, "_E")) disable({"cmdExport"});
        // Import is enabled once the load has left something pending; a file without entries does
        // not enable it.
        if (importlist::pendingCount() > 0) setButton("cmdImport", std::nullopt, true);
      } else {
        rt::MessageRequest m;
        m.title = "Kelvane!";
        m.text = "Import was not successful: " + load.reason;
        m.icon = rt::Icon::Stop;
        rt::current().host().messageBox(m);
      }
      break;
    }
    case action::Click::NewExport:
      if (sides.newexport) sides.newexport(*this);
      else notAvailable();
      break;
    case action::Click::Nothing: break;
  }
  p.set("ActKey", rt::Value::text(key));
  // Recorded for each key, even when the load failed or the click did nothing, so the next click
  // is judged against this node.
  p.set("PreviousNode", rt::Value::text(key));
  lstBatchReqs_->show();
  populatelist();
  rt::current().host().clearWait();
}

void rmxreqmgr::actionTreeDrop(QTreeWidgetItem* node, const QMimeData* data) {
  if (node) {
    // Highlights the target without running its click, which could load or reset something before
    // the drop is handled.
    actionTree()->setCurrentItem(node);
    node->setExpanded(true);
    const std::string key = keyOf(node);
    const ActionSides& sides = actionSides();
    switch (action::treeDropAction(key)) {
      case action::TreeDrop::AddToExport:
        if (sides.addtoexport) sides.addtoexport(*this);
        else notAvailable();
        setButton("cmdExport", std::nullopt, true);
        break;
      case action::TreeDrop::ImportFiles:
        // As in actionListDrop, the temporary folder of a dropped mail message lasts until this
        // call returns.
        importDroppedFiles(droppedFiles(data).paths);
        return;
      case action::TreeDrop::AddToBatch:
        if (sides.addtobatchselected) sides.addtobatchselected(*this);
        else notAvailable();
        setButton("cmdExport", std::nullopt, false);
        setButton("cmdImport", std::nullopt, false);
        setButton("cmdRunBatch", std::nullopt, true);
        break;
      case action::TreeDrop::Unknown:
        box("Unknown key: " + key);
        break;
    }
  }
  populatelist();
  Resize();
}

// Returns null when there is no node or when the node stands for neither a file nor a folder of
// files. With prompt false, a file gets a single entry that asks before it deletes.
QMenu* rmxreqmgr::actionNodeMenu(QTreeWidgetItem* node, bool prompt) {
  if (!node) return nullptr;
  const std::string key = keyOf(node);
  const Mode mode = action::modeOf(logic_.props().text("cMode"));
  const action::FileTarget target = action::fileTarget(key, keyOf(node->parent()), mode);
  if (target.kind == action::FileTarget::Kind::None) return nullptr;
  auto* menu = new QMenu(this);
  menu->setObjectName("ActionNodeMenu");
  if (target.kind == action::FileTarget::Kind::Folder) {
    QAction* all = menu->addAction("Delete &All");
    // An empty folder still shows the entry, but greyed.
    all->setEnabled(node->childCount() > 0);
    const std::string caption = node->text(0).toStdString();
    // The target and caption are captured by value and the node is not, because the entry runs
    // later, when the node may be gone.
    connect(all, &QAction::triggered, this, [this, target, caption] {
      // Listed once when the entry is chosen, so the number in the question is the number of files
      // then erased.
      const std::vector<std::string> files = action::listedFiles(target);
      if (files.empty()) return;
      const std::string what = files.size() == 1 ? "the 1 file" : "the " + std::to_string(files.size()) + " files";
      if (!askYes("Delete " + what + " listed under '" + caption + "'?")) return;
      for (const std::string& f : files) action::eraseListedFile(f);
      showactiontree(action::modeName(target.rebuild));
    });
    return menu;
  }
  // Looks the node up again by its key instead of keeping a pointer to it. After the file and the
  // node are gone the first node is clicked, so the label, the buttons and the list no longer
  // belong to the erased file.
  auto erase = [this, path = target.path, key] {
    action::eraseListedFile(path);
    if (QTreeWidgetItem* gone = actionNode(key)) delete gone;
    QTreeWidgetItem* first = actionTree()->topLevelItem(0);
    actionTree()->setCurrentItem(first);
    // Called directly because setCurrentItem does not count as a click. With an empty tree first
    // is null and the call returns at once.
    actionNodeClick(first);
  };
  // removefilenode recognises this one-entry menu and triggers it straight away.
  if (!prompt) {
    // The Delete key asks before it erases a file.
    const std::string name = action::joinPath("", key.substr(2));
    connect(menu->addAction("&Delete"), &QAction::triggered, this, [erase, name] {
      if (askYes("Delete the file " + name + "?")) erase();
    });
    return menu;
  }
  connect(menu->addAction("&Delete"), &QAction::triggered, this, erase);
  if (buttonVisible("cmdOpen")) connect(menu->addAction("&Open..."), &QAction::triggered, this, [this] { importfile(); });
  // Duplicating is offered for nodes whose key starts with "_b", and the whole key is passed to
  // the step.
  if (startsWith(key, "_b"))
    connect(menu->addAction("D&uplicate..."), &QAction::triggered, this, [this, key] {
      if (actionSides().duplicatebatch) actionSides().duplicatebatch(*this, key);
      else notAvailable();
    });
  return menu;
}

void rmxreqmgr::removefilenode(bool prompt, QTreeWidgetItem* node, const QPoint& at) {
  QMenu* menu = actionNodeMenu(node, prompt);
  if (!menu) return;
  // The test is on the exact caption, so it has to match the text given in actionNodeMenu. A
  // folder's menu also has one entry, but its "Delete &All" does not match and the menu opens.
  if (!prompt && menu->actions().size() == 1 && menu->actions().front()->text() == "&Delete") {
    // The Delete key on a file: its question stands in for the menu.
    menu->actions().front()->trigger();
    // The menu was never opened, so deleting on close would not free it. trigger() has already run
    // the question and the deletion to their end.
    delete menu;
    return;
  }
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // The Delete key passes no position, so a folder's menu opens in the middle of the node's row.
  const QPoint where = prompt || !actionTree()->currentItem()
                           ? at
                           : actionTree()->viewport()->mapToGlobal(actionTree()->visualItemRect(node).center());
  menu->popup(where);
}

// ---- commands -----------------------------------------------------------------------------------------

bool rmxreqmgr::actionCommand(std::string_view method, std::string_view argument) {
  // Method names match in any case. False tells the caller that the name is not one of these
  // commands.
  const std::string m = upper(method);
  if (m == "VIEWLISTS") viewlists(argument);
  else if (m == "IMPORT") importMode();
  else if (m == "EXPORT") exportMode();
  else if (m == "SHOWACTIONTREE") showactiontree(argument);
  else if (m == "ADDTOBATCH") {
    if (actionSides().addtobatch) actionSides().addtobatch(*this);
    else notAvailable();
  } else return false;
  return true;
}

bool rmxreqmgr::actionMethod(std::string_view method, const std::vector<rt::Value>& args, rt::Value& result) {
  // A missing or non-text argument reads as empty, so SHOWACTIONTREE without one hides the area
  // and VIEWLISTS leaves the decision to modeOf.
  auto text = [&](size_t i) { return i < args.size() && args[i].isText() ? args[i].asString() : std::string(); };
  const std::string m = upper(method);
  // Set before the name is known, so result is true even for an unknown method; the return value
  // tells whether the method was handled.
  result = rt::Value::logical(true);
  if (m == "SHOWACTIONTREE") showactiontree(text(0));
  else if (m == "VIEWLISTS") viewlists(text(0));
  else if (m == "SHOWACTIONOPTIONS") showactionoptions();
  else if (m == "HIDEACTIONOPTIONS") hideactionoptions();
  else if (m == "SETACTIONLABEL") setactionlabel(text(0));
  else if (m == "IMPORT") importMode();
  else if (m == "EXPORT") exportMode();
  else if (m == "HASPENDINGIMPORTS") result = rt::Value::logical(haspendingimports());
  else if (m == "SHOWIMPORTLIST") showimportlist();
  else if (m == "SHOWEXPORTLIST") showexportlist();
  else if (m == "SHOWBATCHLIST") showbatchlist();
  else if (m == "SHOWDASHBOARD") showdashboard();
  else if (m == "IMPORTFILE") importfile();
  else if (m == "POPULATEIMPORTLIST") populateimportlist();
  else return false;
  return true;
}

}  // namespace reqmgr
