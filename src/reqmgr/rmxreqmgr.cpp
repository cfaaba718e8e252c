/*
 * Builds the request manager window, fills and lays it out, passes its events to logic_ and
 * presents it to scripts as a runtime object. The constructor makes the controls first and then
 * lets Init() load data into them; a change of row goes through logic_.selectRow() to
 * rq_readwhen(), and mapped keys go through keyAction() to the same commands the menus use.
 * filling_ keeps signals raised by the program's own filling from being taken for the user's
 * choices. A showing ends through endShow(), which stops the loop in showAndWait(), while
 * hiddenForVerb_, released_ and destroyed_ keep a temporary hide apart from the final closing and
 * stop the closing steps from running twice.
 */
#include "reqmgr/rmxreqmgr.h"

#include <QApplication>
#include <QEventLoop>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "reqmgr/commandbars.h"
#include "reqmgr/folders.h"
#include "reqmgr/helpcontainer.h"
#include "reqmgr/listfill.h"
#include "reqmgr/state.h"
#include "reqmgr/sunkenbox.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/filecase.h"
#include "shell/msgsvc.h"
#include "shell/newobj.h"
#include "shell/text.h"
#include "shell/values.h"
#include "ui/activex.h"
#include "ui/basecontrols.h"
#include "ui/newobj.h"
#include "ui/qthost.h"
#include "ui/showmodal.h"

namespace reqmgr {

namespace {

using shell::text::trimAll;
using shell::text::upper;

constexpr int kDesignWidth = 800;
constexpr int kDesignHeight = 600;
// descriptionBar() fixes its labels at this height and Resize() reserves the same amount, so both
// have to use this constant.
constexpr int kBarHeight = 20;
constexpr int kStatusHeight = 23;

// A setting that holds a yes: true, a number other than 0, or ".T.".
bool yes(std::string_view name) {
  if (!rt::current().names().exists(name)) return false;
  const rt::Value v = rt::current().names().value(name);
  if (v.type() == rt::Type::Logical) return v.asLogical();
  if (v.isNumeric()) return v.asNumber() != 0;
  if (v.isText()) {
    // The words T, Y and YES count as well as ".T.", in any case and with blanks around them: "
    // yes " is true, but the text "1" is not.
    const std::string t = upper(trimAll(v.asString()));
    return t == ".T." || t == "T" || t == "Y" || t == "YES";
  }
  return false;
}

// A file that is not found gives an empty icon, so callers can still register the image key.
QIcon iconFile(std::string_view name) {
  std::optional<std::string> path = shell::findFile(name);
  return path ? QIcon(QString::fromStdString(*path)) : QIcon();
}

// The frame belongs to its parent and starts hidden; Resize() or the action area gives it its
// place later.
QFrame* frame(QWidget* parent, const char* name, QFrame::Shape shape, QFrame::Shadow shadow) {
  auto* f = new QFrame(parent);
  f->setObjectName(name);
  f->setFrameShape(shape);
  f->setFrameShadow(shadow);
  f->hide();
  return f;
}

QWidget* button(QWidget* parent, const char* name, const char* caption) {
  auto* b = new ui::vxcmdbtn(caption, parent);
  b->setObjectName(name);
  b->hide();
  return b;
}

QLabel* descriptionBar(QWidget* parent, const char* name) {
  auto* bar = new QLabel(parent);
  bar->setObjectName(name);
  bar->setFrameShape(QFrame::StyledPanel);
  bar->setFrameShadow(QFrame::Sunken);
  bar->setIndent(4);
  bar->setFixedHeight(kBarHeight);
  bar->setFocusPolicy(Qt::NoFocus);
  return bar;
}

// The key code and the modifier sum of a key event, as the keyboard map numbers them.
std::pair<int, int> keyCode(const QKeyEvent& e) {
  // The modifiers add up as separate bits, Shift 1, Ctrl 2 and Alt 4, so Ctrl+Shift gives 3.
  int shift = 0;
  if (e.modifiers() & Qt::ShiftModifier) shift += 1;
  if (e.modifiers() & Qt::ControlModifier) shift += 2;
  if (e.modifiers() & Qt::AltModifier) shift += 4;
  int code = 0;
  const int k = e.key();
  // Letters give their capital's character code, so R is 82 with or without Shift. F1 to F12 give
  // 112 to 123, which makes F9 120, and both Enter keys give 13. Other keys leave 0, which
  // eventFilter() does not pass to onkeypress().
  if (k >= Qt::Key_A && k <= Qt::Key_Z) code = 'A' + (k - Qt::Key_A);
  else if (k >= Qt::Key_F1 && k <= Qt::Key_F12) code = 112 + (k - Qt::Key_F1);
  else if (k >= Qt::Key_0 && k <= Qt::Key_9) code = '0' + (k - Qt::Key_0);
  else if (k == Qt::Key_Return || k == Qt::Key_Enter) code = 13;
  return {code, shift};
}

// Lets showAndWait() choose ui::showModal() under a scripted host instead of its own event loop.
bool scriptedRun() {
  rt::Runtime& run = rt::current();
  return run.hasHost() && dynamic_cast<rt::ScriptedHost*>(&run.host()) != nullptr;
}

// Gives null when there is no host or when the host is not the Qt one; showAndWait() then does
// without the filter on the main screen.
QMainWindow* mainScreen() {
  rt::Runtime& run = rt::current();
  if (!run.hasHost()) return nullptr;
  auto* host = dynamic_cast<ui::QtHost*>(&run.host());
  return host ? host->mainWindow() : nullptr;
}

// The exchange objects of the action area stand on the screen object for the whole run of the manager:
// a window makes those that are missing, and none takes them away when it goes; the keeper, a value of the
// manager's run, removes them when the run ends.
// Whether the run that made a keeper still has its screen: the run's components go before its values.
struct ExchangeLife {
  // The flag is shared so that a keeper can still read it after this object has gone.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  ~ExchangeLife() { *alive = false; }
};

class ExchangeKeeper : public rt::Object {
 public:
  ExchangeKeeper(rt::Screen& screen, std::shared_ptr<bool> alive) : screen_(screen), alive_(std::move(alive)) {}
  ~ExchangeKeeper() override {
    // Once the flag is false the screen may already be destroyed, and screen_ would refer to
    // nothing, so it must not be touched.
    if (!*alive_) return;
    // A null object is what ensureExchangeObjects() takes as missing, so a later window can make
    // the objects again.
    for (const char* p : {"_vxExp", "_vxImp", "_vxBatch"}) screen_.setProperty(p, rt::Value::null(rt::Type::Object));
  }
  std::string className() const override { return "ExchangeKeeper"; }
  bool getProperty(std::string_view, rt::Value&) const override { return false; }
  bool setProperty(std::string_view, const rt::Value&) override { return false; }

 private:
  rt::Screen& screen_;
  std::shared_ptr<bool> alive_;
};

}  // namespace

// Can be called for every new window: objects already on the screen are kept, so windows of the
// same run share them, and only missing ones are made.
void ensureExchangeObjects() {
  rt::Runtime& run = rt::current();
  if (!run.hasHost()) return;
  rt::Screen& screen = run.host().screen();
  struct Exchange {
    const char* property;
    const char* className;
    const char* library;
  };
  static constexpr Exchange objects[] = {{"_vxExp", "cRqstExport", "vxrqstexp"},
                                         {"_vxImp", "cImpRqst", "vxrqstimp"},
                                         {"_vxBatch", "cBatchrequest", "vxrqstbatch"}};
  for (const Exchange& e : objects) {
    rt::Value held;
    if (screen.getProperty(e.property, held) && held.type() == rt::Type::Object && !held.isNull()) continue;
    if (!shell::classes().find(e.className)) continue;  // the exchange part of the program is not there
    rt::Value made = shell::vxnewobj(e.className, rt::Value::text(e.library));
    // When creation fails the property stays unset, and the next window tries again.
    if (made.type() != rt::Type::Object) continue;
    screen.setProperty(e.property, made);
    rt::Names& n = run.names();
    // One keeper serves all three objects, so it is made only if the name is not yet taken, after
    // the first object has been stored.
    if (!n.exists("rq_vxexchange"))
      n.assign("rq_vxexchange",
               rt::Value::object(std::make_shared<ExchangeKeeper>(screen, run.get<ExchangeLife>().alive)));
  }
}

rmxreqmgr::rmxreqmgr(std::string_view tcLast, std::string_view tcGroup) {
  setObjectName("rmxreqmgr");
  // Modal for the driver, which waits while it is shown; the main screen beneath stays open to a
  // shut-down request.
  setModal(false);
  setWindowModality(Qt::NonModal);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  setMinimumSize(300, 500);
  vxhelpno = rt::Value::number(342);
  vxform::setCaption("Request Manager");
  // The logic gets its view before anything is built, because Init() makes it load data and it
  // needs the window to show the result.
  logic_.setView(this);
  makeMembers();
  Init(tcLast, tcGroup);
}

rmxreqmgr::~rmxreqmgr() {
  // screen_ is set only when showAndWait() put the filter on the main screen, which outlives this
  // window.
  if (screen_) screen_->removeEventFilter(this);
}

// Makes a control through a loader object that is looked up by class name. The loader becomes a
// child of the window, and the control it created is returned. Null comes back when the class
// cannot be made or its init() fails, so the members filled from here have to be tested before
// use.
QWidget* rmxreqmgr::load(const char* loaderClass, const char* member, const char* placeholder) {
  std::unique_ptr<ui::vxactivex> loader = ui::newobjAs<ui::vxactivex>(loaderClass, "vxrdfctrls");
  if (!loader) return nullptr;
  loader->setParent(this);
  // The names of the placeholder and the new member are set before init(), which creates the
  // control.
  loader->cobjectname = placeholder ? placeholder : "";
  loader->cnewobjectname = member;
  // The window already owns the loader as its parent, so the smart pointer gives it up. If init()
  // fails it is deleted by hand at once, instead of staying with the window as a useless child.
  ui::vxactivex* kept = loader.release();
  if (!kept->init()) {
    delete kept;
    return nullptr;
  }
  return kept->control();
}

// Creates all child controls and connects their signals, before Init() puts data into them. The
// order matters: the placeholders come before the controls that name them, and the controls before
// their connections.
void rmxreqmgr::makeMembers() {
  ActionBorder_ = frame(this, "ActionBorder", QFrame::Box, QFrame::Plain);
  shpAction_ = frame(this, "shpAction", QFrame::NoFrame, QFrame::Plain);
  shpAction_->setAutoFillBackground(true);
  for (auto [box, name] : {std::pair{&boxAction_, "boxAction"}, std::pair{&boxRequests_, "boxRequests"}}) {
    *box = ui::newobjAs<QFrame>("sunkenbox", "rmxlib").release();
    // Without a class that can be made under that name, the built-in box is used, so boxAction_
    // and boxRequests_ are not null afterwards.
    if (!*box) *box = new sunkenbox;
    (*box)->setParent(this);
    (*box)->setObjectName(name);
    (*box)->hide();
  }
  CBM_ = load("vxcoolbar_rdf", "CBM", nullptr);
  if (CBM_) {
    if (auto* menu = CBM_->findChild<QMenuBar*>()) menu->setObjectName("MainMenu");
    if (auto* tools = CBM_->findChild<QToolBar*>()) tools->setObjectName("ToolBar");
  }
  // Has to follow the loading of CBM_, because declareBars() takes bars_ from it.
  declareBars();
  // These names are the ones handed to load() below as placeholders, so the shapes have to exist
  // before those calls.
  for (const char* shape : {"shpLvwReqMgr", "shpTvwReqMgr", "shpSbrReqMgr"}) {
    auto* s = new ui::vxshape(this);
    s->setObjectName(shape);
  }
  // The cast gives null for a control of another type, so a wrong class is treated like a missing
  // one.
  imlTvwIcons_ = qobject_cast<ui::ImageList*>(load("vximagelist_rdf", "imlTvwIcons", nullptr));
  imlLvwLargeIcons_ = qobject_cast<ui::ImageList*>(load("vximagelist_rdf", "imlLvwLargeIcons", nullptr));
  imlLvwSmallIcons_ = qobject_cast<ui::ImageList*>(load("vximagelist_rdf", "imlLvwSmallIcons", nullptr));
  if (imlLvwLargeIcons_) imlLvwLargeIcons_->imageSize = QSize(32, 32);
  lvwReqMgr_ = qobject_cast<ui::ListView*>(load("vxlistview_rdf", "lvwReqMgr", "shpLvwReqMgr"));
  sbrReqMgr_ = qobject_cast<QStatusBar*>(load("vxstatusbar_rdf", "sbrReqMgr", "shpSbrReqMgr"));
  tvwReqMgr_ = qobject_cast<QTreeWidget*>(load("vxtreeview_rdf", "tvwReqMgr", "shpTvwReqMgr"));
  sbrTvwReqMgr_ = descriptionBar(this, "sbrTvwReqMgr");
  sbrLvwReqMgr_ = descriptionBar(this, "sbrLvwReqMgr");

  // The action area, hidden until one of its modes is chosen.
  ActionTree_ = new QTreeWidget(this);
  ActionTree_->setObjectName("ActionTree");
  ActionTree_->hide();
  auto* exportTree = new QTreeWidget(this);
  exportTree->setObjectName("ExportTree");
  exportTree->hide();
  lstBatchReqs_ = new QTreeWidget(this);
  lstBatchReqs_->setObjectName("lstBatchReqs");
  lstBatchReqs_->hide();
  for (auto [name, caption] : {std::pair{"cmdExport", "Export"}, std::pair{"cmdImport", "Import"},
                               std::pair{"cmdRunBatch", "Run"}, std::pair{"cmdSaveBatch", "Save"},
                               std::pair{"cmdOpen", "Open"}, std::pair{"cmdBatchDetails", "Details"}})
    actionButtons_.push_back(button(this, name, caption));
  lblHeader_ = new QLabel(this);
  lblHeader_->setObjectName("lblHeader");
  lblHeader_->hide();
  lblActionList_ = new QLabel(this);
  lblActionList_->setObjectName("lblActionList");
  lblActionList_->hide();
  cntDash_ = frame(this, "cntDash", QFrame::NoFrame, QFrame::Plain);
  // The dashboard area shows one layout panel, filling it.
  auto* dashLayout = new QVBoxLayout(cntDash_);
  dashLayout->setContentsMargins(0, 0, 0, 0);
  // Asked for by class name first, with the built-in panel as the fallback, so the layout has a
  // widget to hold.
  QWidget* layoutPanel = ui::newobjAs<QWidget>("cntlayout2x2", "rmxlib").release();
  if (!layoutPanel) layoutPanel = new cntlayout2x2;
  layoutPanel->setParent(cntDash_);
  layoutPanel->setObjectName("Layout");
  dashLayout->addWidget(layoutPanel);
  cntBatch_ = frame(this, "cntBatch", QFrame::NoFrame, QFrame::Plain);
  cmdHideTree_ = button(this, "cmdHideTree", "X");
  actionButtons_.push_back(cmdHideTree_);
  // The help pane and the blank page are the same class under two names, and a task clicked in
  // either goes to runTask().
  for (QWidget** pane : {&cntHelp_, &cntBlankPage_}) {
    auto* help = new helpcontainer(pane == &cntHelp_ ? "cntHelp" : "cntBlankPage", this);
    help->onTask = [this](const std::string& task) { runTask(*this, task); };
    *pane = help;
  }

  if (lvwReqMgr_) {
    QTreeView* details = lvwReqMgr_->detailsView();
    // Both views share one selection model, so the chosen rows survive a change of view and a
    // single connection below serves both.
    lvwReqMgr_->listView()->setSelectionModel(details->selectionModel());
    connect(details->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
              // While showRows() replaces the rows the current row changes by itself; reacting to
              // that would run the whole command refresh on a half-filled list.
              if (filling_) return;
              // An invalid index becomes -1, which rq_readwhen() reads as nothing selected.
              logic_.selectRow(current.isValid() ? current.row() : -1);
              rq_readwhen();  // the commands and the help pane follow the selected request
            });
    details->header()->setSectionsClickable(true);
    connect(details->header(), &QHeaderView::sectionClicked, this, [this](int column) { logic_.sortClick(column); });
    // The filter on both views lets eventFilter() see Delete, Enter, Escape and the mapped keys
    // before the views use them.
    details->installEventFilter(this);
    lvwReqMgr_->listView()->installEventFilter(this);
    connect(details, &QAbstractItemView::doubleClicked, this, [this] { chooseRow(); });
    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(details), static_cast<QAbstractItemView*>(lvwReqMgr_->listView())}) {
      v->setContextMenuPolicy(Qt::CustomContextMenu);
      connect(v, &QWidget::customContextMenuRequested, this, [this, v](const QPoint& at) {
        // A click beside the rows still opens the menu when some row is current; with neither a
        // row under the pointer nor a current one there is nothing to act on.
        if (!v->indexAt(at).isValid() && !v->currentIndex().isValid()) return;
        // Cleared before requestMenu() is called, so the flag is already set when the menu is
        // made.
        if (runOnlyUser()) logic_.props().setFlag("lmenu_moverequest_visible", false);
        QMenu* menu = requestMenu();
        // popup() returns at once while the menu is still open, so the menu has to delete itself
        // when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(v->viewport()->mapToGlobal(at));
      });
    }
    connect(lvwReqMgr_->listView(), &QAbstractItemView::doubleClicked, this, [this] { chooseRow(); });
  }
  actionareasetup();
  if (tvwReqMgr_) {
    tvwReqMgr_->setHeaderHidden(true);
    tvwReqMgr_->installEventFilter(this);
    // The arrow keys move from one node to the next; the tree's own first choice of a node is no move.
    connect(tvwReqMgr_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
      // Both items must be there: the first choice has no previous node, and clearing the tree
      // leaves no current one.
      if (!filling_ && previous && current) nodeSelected(current);
    });
    // A click on the node that is already current raises no currentItemChanged, so without this
    // connection it would do nothing.
    connect(tvwReqMgr_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { nodeSelected(item); });
    tvwReqMgr_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tvwReqMgr_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
      if (!tvwReqMgr_->currentItem()) return;
      QMenu* menu = folderMenu();
      menu->setAttribute(Qt::WA_DeleteOnClose);
      menu->popup(tvwReqMgr_->viewport()->mapToGlobal(at));
    });
  }
}

// Fills the finished controls and opens the window at its size and place. The menu state comes
// first, then the bars, tree, list and status bar, and rq_readwhen() follows them because it
// counts rows and nodes. Painting is off in between, so the half-built window is not drawn.
void rmxreqmgr::Init(std::string_view tcLast, std::string_view tcGroup) {
  logic_.begin(tcLast, tcGroup);
  ensureExchangeObjects();
  setUpdatesEnabled(false);
  // The run time here has no event-yield setting: lwasyield keeps its value and nothing else follows.
  menusetup();
  sbrlvwreqmgrsetup();
  sbrtvwreqmgrsetup();
  tvwreqmgrsetup();
  lvwreqmgrsetup();
  sbrreqmgrsetup();
  vxform::setCaption(translated("Request Manager - Requests"));
  rq_readwhen();

  // The screen of the window may not be known yet; the primary screen then supplies the usable
  // area.
  const QRect area = (screen() ? screen() : QGuiApplication::primaryScreen())->availableGeometry();
  const OpeningSize size = openingSize(shell::flagSetting("pg_uselogin"), static_cast<int>(shell::numberSetting("lg_wWidth")),
                                       static_cast<int>(shell::numberSetting("lg_wHeight")),
                                       static_cast<int>(shell::numberSetting("lg_wState")), area.width(), area.height(),
                                       kDesignWidth, kDesignHeight);
  // The size is set before the move, because the centring below uses width() and height().
  resize(size.width, size.height);
  // A window opened minimised could not be found again: it opens in its normal size.
  if (size.state == 2) setWindowState(Qt::WindowMaximized);
  // Centres the window but keeps its top inside the usable area. With an area 500 high starting at
  // 0 and a window 600 high, the centred top would be -50, hiding the title bar, so 0 is used.
  move(area.x() + (area.width() - width()) / 2, std::max(area.y(), area.y() + (area.height() - height()) / 2));
  logic_.props().set("cCurGroup", rt::Value::text(std::string(kRootKey)));
  // The window is not shown yet and Qt holds back its resize event until it is, so the layout is
  // done by hand here.
  Resize();
  setUpdatesEnabled(true);

  // Goes back to the request the caller named, in its group or, when the group is blank, in the
  // root folder. A blank name keeps the list that lvwreqmgrsetup() loaded.
  if (!trimAll(tcLast).empty()) listload(tcLast, trimAll(tcGroup).empty() ? std::string_view(kRootKey) : tcGroup);
  pixel2twips();
  // With a batch being built the action area opens on it; otherwise the import folder is made when missing.
  if (ManagerState::inBatch()) showactiontree("BATCH");
  else {
    hideactionoptions();
    haspendingimports();
  }
}

void rmxreqmgr::lvwreqmgrsetup() {
  if (!lvwReqMgr_) return;
  struct Image {
    const char* key;
    const char* large;
    const char* small;
  };
  static constexpr Image images[] = {{"DETAIL", "REPORT.ICO", "sreport.ico"},   {"LABELS", "vxlabs.ico", "vxlabs.ico"},
                                     {"SUMMARY", "summary.ico", "ssummary.ico"}, {"CROSS-TAB", "xtab.ico", "sxtab.ico"},
                                     {"GRAPH", "graph.ico", "graph.ico"},       {"EXCEL", "excel.ico", "excel.ico"},
                                     {"WORD", "word.ico", "word.ico"},          {"PIVOT", "pivot.ico", "pivot.ico"}};
  // Each kind has the same key in the large and the small list, so a row finds its picture by one
  // key in whichever view is on.
  for (const Image& i : images) {
    if (imlLvwLargeIcons_) imlLvwLargeIcons_->add(i.key, iconFile(std::string("BMPS\\") + i.large));
    if (imlLvwSmallIcons_) imlLvwSmallIcons_->add(i.key, iconFile(std::string("BMPS\\") + i.small));
  }
  if (imlLvwSmallIcons_) {
    imlLvwSmallIcons_->add("SORTUP", iconFile("BMPS\\up.ico"));
    imlLvwSmallIcons_->add("SORTDOWN", iconFile("BMPS\\down.ico"));
  }

  QTreeView* details = lvwReqMgr_->detailsView();
  setListColumns(*lvwReqMgr_);
  QFont font("Arial", 8);
  lvwReqMgr_->setFont(font);
  details->setAllColumnsShowFocus(true);
  // Both views get the same mode because they share one selection model.
  details->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvwReqMgr_->listView()->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvwReqMgr_->listView()->setWordWrap(false);
  details->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvwReqMgr_->listView()->setEditTriggers(QAbstractItemView::NoEditTriggers);
  details->setFrameShape(QFrame::NoFrame);
  lvwReqMgr_->listView()->setFrameShape(QFrame::NoFrame);

  // Kept in a named string because listload() below receives a view into it.
  const std::string current = ManagerState::currentRequest();
  // Without a current request the list is loaded with RESET in place of a name.
  listload(trimAll(current).empty() ? std::string_view("RESET") : std::string_view(current), std::string_view());

  // The list comes first in the tab order, then the folder tree.
  if (tvwReqMgr_) setTabOrder(details, tvwReqMgr_);
  const bool login = shell::flagSetting("pg_uselogin");
  // The saved value counts from 0 and setIconView() from 1: a saved 0 opens large icons, and 3,
  // also the value without a login, opens details. The clamp keeps a damaged setting in range.
  const int view = login ? std::clamp(static_cast<int>(shell::numberSetting("lg_lstview")), 0, 3) : 3;
  setIconView(view + 1);
}

void rmxreqmgr::sbrlvwreqmgrsetup() {
  logic_.sbrlvwreqmgrsetup();
  const bool login = shell::flagSetting("pg_uselogin");
  // Without a login the bar is shown; with one, both settings must say yes.
  sbrLvwReqMgr_->setVisible(!login || (yes("lg_shwdbar") && yes("lg_dbar")));
}

void rmxreqmgr::sbrreqmgrsetup() {
  if (!sbrReqMgr_) return;
  sbrReqMgr_->setSizeGripEnabled(false);
  QFont font = sbrReqMgr_->font();
  font.setPointSize(8);
  font.setBold(false);
  sbrReqMgr_->setFont(font);
  // The first two panels have fixed widths. The 0 marks the last one, which gets no fixed width
  // and a stretch of 1, so it takes up the remaining room.
  const int widths[] = {102, 150, 0};
  for (int i = 0; i < 3; ++i) {
    // A script can call this method again through the window's object, so panels that exist are
    // kept and not added twice.
    if (!statusPanels_[i]) {
      statusPanels_[i] = new QLabel(sbrReqMgr_);
      statusPanels_[i]->setObjectName(QString("Panel%1").arg(i + 1));
      statusPanels_[i]->setFrameShape(QFrame::StyledPanel);
      statusPanels_[i]->setFrameShadow(QFrame::Sunken);
      if (widths[i]) statusPanels_[i]->setFixedWidth(widths[i]);
      sbrReqMgr_->addWidget(statusPanels_[i], widths[i] ? 0 : 1);
    }
  }
  // The panels have to exist by now, because setStatusText() drops text meant for one that does
  // not.
  logic_.sbrreqmgrsetup();
  const bool login = shell::flagSetting("pg_uselogin");
  sbrReqMgr_->setVisible(!login || (yes("lg_shwbar") && yes("lg_statbar")));
}

// Collects what is on show into a LayoutInput, lets layoutWindow() work out the rectangles and
// then moves the controls. The arithmetic therefore stays in one place, and this method has to run
// after every change of what is visible.
void rmxreqmgr::Resize() {
  if (lvwReqMgr_) {
    LayoutInput in;
    in.W = width();
    in.H = height();
    if (CBM_) {
      CBM_->setGeometry(0, 0, std::max(width(), 300), CBM_->sizeHint().height());
      // QRect::bottom() is the last row inside the rectangle, so adding 1 gives the first free
      // one: bars 50 high at the top end at row 49 and M is 50. Hidden bars take no room.
      in.M = CBM_->isHidden() ? 0 : CBM_->geometry().bottom() + 1;
    }
    // isHidden() also gives the right answer before the window is shown, which Init() needs.
    in.statusVisible = sbrReqMgr_ && !sbrReqMgr_->isHidden();
    in.S = in.statusVisible ? kStatusHeight : 0;
    in.D = sbrLvwReqMgr_->isHidden() ? 0 : kBarHeight;
    in.Dt = sbrTvwReqMgr_->isHidden() ? 0 : kBarHeight;
    in.T = logic_.treeWidth();
    in.L = logic_.listLeft();
    // The action area counts as open when its tree is not hidden; there is no separate flag.
    in.actionArea = !ActionTree_->isHidden();
    in.dashboard = logic_.props().text("cMode") == "DASHBOARD";
    in.help = !cntHelp_->isHidden();
    in.blankPage = !cntBlankPage_->isHidden();
    in.barHeight = kBarHeight;
    in.statusHeight = kStatusHeight;
    const Layout o = layoutWindow(in);
    auto place = [](QWidget* w, const Rect& r) {
      // In a very small window the computed sizes can fall below zero, so they are cut off at 0.
      if (w) w->setGeometry(r.x, r.y, std::max(r.w, 0), std::max(r.h, 0));
    };
    place(sbrTvwReqMgr_, o.treeBar);
    place(sbrLvwReqMgr_, o.listBar);
    place(lvwReqMgr_, o.list);
    place(tvwReqMgr_, o.tree);
    place(sbrReqMgr_, o.status);
    if (in.actionArea) {
      place(ActionBorder_, o.actionBorder);
      place(shpAction_, o.shpAction);
      place(cmdHideTree_, o.hideButton);
      place(boxAction_, o.boxAction);
      place(boxRequests_, o.boxRequests);
      lblHeader_->move(o.headerLeft, o.labelTop);
      lblActionList_->move(o.actionListLabelLeft, o.labelTop);
      // Only the height changes; each button keeps its own x. cmdHideTree_ is in this list too, so
      // its top ends up at buttonTop after the placing above.
      for (QWidget* b : actionButtons_) b->move(b->x(), o.buttonTop);
      place(ActionTree_, o.actionTree);
      place(cntBatch_, o.batchPanel);
      cntBatch_->show();
      place(lstBatchReqs_, o.actionList);
      lstBatchReqs_->show();
      if (in.dashboard) place(cntDash_, o.dashPanel);
    } else {
      lstBatchReqs_->hide();
    }
    if (in.help) place(cntHelp_, o.help);
    if (in.blankPage) place(cntBlankPage_, o.blankPage);
  }
  // Stands outside the test for the list, so the hook runs even when there is no list control.
  shell::hook("MANAGER RESIZE");
}

void rmxreqmgr::resizeEvent(QResizeEvent* e) {
  vxform::resizeEvent(e);
  Resize();
}

// Takes a picture of the window for save_state(), in the same numbering that the opening code
// reads back.
SavedSettings rmxreqmgr::currentSettings() const {
  SavedSettings s;
  // Without bars the toolbar is recorded as on.
  s.toolbar = bars_ ? bars_->toolBarVisible() : true;
  s.statusBar = sbrReqMgr_ && !sbrReqMgr_->isHidden();
  s.descriptionBar = !sbrLvwReqMgr_->isHidden();
  s.requestTree = logic_.props().flag("lMenu_RequestTree_checked");
  s.showCaption = logic_.props().flag("lToolBarShowCaption");
  s.textBelow = logic_.props().flag("lToolBarTextBelow");
  // The state is 2 for maximised, 1 for minimised and 0 for normal; Init() acts on the 2 alone.
  s.state = isMaximized() ? 2 : isMinimized() ? 1 : 0;
  s.width = width();
  s.height = height();
  // Takes off the 1 that lvwreqmgrsetup() adds, so details, nViewType 4, is saved as 3 and opens
  // as 4 again.
  s.listView = static_cast<int>(logic_.props().number("nViewType")) - 1;
  return s;
}

void rmxreqmgr::save_state(std::string_view event) { logic_.save_state(event, currentSettings()); }

// keyAction() decides from the key and the window's flags what is meant, and this method only
// carries it out, through the commands the menus use.
void rmxreqmgr::onkeypress(int code, int shift) {
  switch (keyAction(code, shift, logic_.props())) {
    case KeyAction::Comments: command("comments"); break;
    case KeyAction::DataDict: command("editdataitems"); break;
    case KeyAction::AddToBatch: command("addtobatch"); break;
    case KeyAction::Edit: command("editrequest"); break;
    case KeyAction::Preview: command("preview"); break;
    case KeyAction::New: command("newthings", "NEW..."); break;
    case KeyAction::Run: command("run"); break;
    case KeyAction::SysAdmin: command("sysadmin"); break;
    case KeyAction::FileMenu: if (bars_) bars_->Click("FileBar"); break;
    case KeyAction::ViewMenu: if (bars_) bars_->Click("viewbar"); break;
    case KeyAction::ToolsMenu: if (bars_) bars_->Click("toolsbar"); break;
    case KeyAction::HelpMenu: if (bars_) bars_->Click("helpbar"); break;
    case KeyAction::MenuBar: if (bars_) bars_->SetFocus("FileBar"); break;
    case KeyAction::None: break;
  }
}

void rmxreqmgr::showrequesttree() {
  // The logic changes the state first, because Resize() reads the tree width and the left edge of
  // the list from it; the ticks are refreshed last.
  logic_.showrequesttree();
  Resize();
  if (bars_) bars_->RefreshCommandbars();
}

void rmxreqmgr::loadimages() {
  if (!imlTvwIcons_) return;
  // VXX.BMP is optional, and XML.BMP takes its place under the same key when it is absent.
  const char* vxx = shell::fileExists("BMPS\\VXX.BMP") ? "BMPS\\VXX.BMP" : "BMPS\\XML.BMP";
  const std::pair<const char*, const char*> images[] = {
      {"FLDCLOSE", "BMPS\\FOLDER2.ICO"},       {"FLDOPEN", "BMPS\\POFLDR2.ICO"},
      {"FLDBATCH", "BMPS\\BATCHFOLDER.ICO"},   {"FLDIMPORT", "BMPS\\IMPORTFOLDER.ICO"},
      {"FLDEXPORT", "BMPS\\EXPORTFOLDER.ICO"}, {"VXXFILE", vxx},
      {"NEWBATCH", "BMPS\\BATCHFILE.ICO"},     {"BATCHFILE", "BMPS\\BATCHFILE.ICO"}};
  for (const auto& [key, file] : images) imlTvwIcons_->add(key, iconFile(file));
}

void rmxreqmgr::pixel2twips() { logic_.pixel2twips(logicalDpiX(), logicalDpiY()); }

void rmxreqmgr::listload(std::string_view name, std::optional<std::string_view> folderKey) {
  logic_.listload(name, folderKey);
  // An empty list has no row that could become current and trigger the refresh, so the commands
  // are brought up to date here.
  if (logic_.list().rows.empty()) rq_readwhen();
}

void rmxreqmgr::showRows(const ListLoad& load) {
  if (!lvwReqMgr_) return;
  // Stops the selection signals raised by the refill from being handled as a user's choice; it has
  // to be cleared again afterwards, or the list would stop reacting.
  filling_ = true;
  showListRows(*lvwReqMgr_, load, imlLvwSmallIcons_, imlLvwLargeIcons_);
  filling_ = false;
}

void rmxreqmgr::setStatusText(int panel, const std::string& text) {
  // Panels count from 1. A number outside 1 to 3, or a panel not made yet, is ignored.
  if (panel >= 1 && panel <= 3 && statusPanels_[panel - 1]) statusPanels_[panel - 1]->setText(QString::fromStdString(text));
}

void rmxreqmgr::setCaption(const std::string& caption) { vxform::setCaption(caption); }

void rmxreqmgr::setDescription(const std::string& text) { sbrLvwReqMgr_->setText(QString::fromStdString(text)); }

// Finds a folder by the key stored in the item's user data, not by its caption, and stops at the
// first match. Making it current raises currentItemChanged, so unless filling_ is set the folder
// is handled as if it had been chosen. An unknown key changes nothing.
void rmxreqmgr::selectFolderNode(const std::string& key) {
  if (!tvwReqMgr_) return;
  const QString wanted = QString::fromStdString(key);
  for (QTreeWidgetItemIterator it(tvwReqMgr_); *it; ++it)
    if ((*it)->data(0, Qt::UserRole).toString() == wanted) {
      tvwReqMgr_->setCurrentItem(*it);
      return;
    }
}

bool rmxreqmgr::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) {
    Activate();
    // Activate() may have released the window. It is deleted later, so the flag can still be read,
    // but neither the base class nor the hook should work on it any more.
    if (released_) return true;
    const bool handled = vxform::event(e);
    shell::hook("MANAGER ACTIVATE");
    return handled;
  }
  return vxform::event(e);
}

// A refusal from the logic closes the window. Otherwise the refresh is done only while the request
// table is the selected work area; with another area selected nothing is touched.
void rmxreqmgr::Activate() {
  if (!logic_.activate()) {
    release();
    return;
  }
  rt::WorkArea* requests = rt::session().find("Rpt_Rqst");
  if (requests && requests->number() == rt::session().selected()) {
    Resize();
    rq_readwhen();
  }
}

void rmxreqmgr::Destroy() {
  // The closing steps run once, however often this is called.
  if (destroyed_) return;
  destroyed_ = true;
  // Settings are kept only for a logged-in user and not after an error marked by llError.
  if (shell::flagSetting("pg_uselogin") && !shell::flagSetting("llError")) save_state("Destroy");
  // The exchange objects stay on the screen object for the manager's next window (see ensureExchangeObjects).
  shell::hook("MANAGER UNLOAD");
}

void rmxreqmgr::Unload() { logic_.unload(); }

// Hides before it stops the loop, because showAndWait() checks after the loop whether the window
// is still visible and would otherwise wait again. loop_ is null when nobody is waiting.
void rmxreqmgr::endShow() {
  hide();
  if (loop_) loop_->exit();
}

// QDialog comes here when the user closes the window. A window hidden for a verb is coming back,
// so Unload() is left out then.
void rmxreqmgr::reject() {
  if (!hiddenForVerb_) Unload();
  endShow();
  setResult(QDialog::Rejected);
}

// Escape is taken here so that QDialog does not close the window by itself. The logic decides, and
// when it says no the window stays.
void rmxreqmgr::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
    e->accept();
    if (logic_.exitByEscape()) endShow();
    return;
  }
  vxform::keyPressEvent(e);
}

bool rmxreqmgr::eventFilter(QObject* watched, QEvent* e) {
  // Looks at the main screen being hidden only while this window is on show and the manager is
  // done, so an ordinary hide does not close it.
  if (watched == screen_ && e->type() == QEvent::Hide && isVisible() && ManagerState::done()) {
    // The main screen was closed and the shut-down took it: the window goes with it.
    Unload();
    endShow();
    return false;
  }
  const bool inList =
      lvwReqMgr_ && (watched == lvwReqMgr_->detailsView() || watched == lvwReqMgr_->listView());
  if (e->type() == QEvent::FocusIn && inList) listGotFocus();
  // A row chosen in the list took the folder commands away; back in the tree they serve its folder.
  if (e->type() == QEvent::FocusIn && watched == tvwReqMgr_ && !filling_) folderCommands(tvwReqMgr_->currentItem());
  // The main screen is watched for hiding alone; its key presses must not start commands here.
  if (e->type() == QEvent::KeyPress && watched != screen_) {
    auto* key = static_cast<QKeyEvent*>(e);
    if (inList && key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
      deleteKey();
      return true;
    }
    if (inList && key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
      // Shift+F10 opens the list's menu as the context-menu key does.
      auto* view = static_cast<QAbstractItemView*>(watched);
      // The signal carries a point relative to the viewport, which is what visualRect() gives and
      // what the context-menu handler maps to the screen.
      emit view->customContextMenuRequested(view->visualRect(view->currentIndex()).center());
      return true;
    }
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
      // Handed on directly and then consumed, so the focused list or tree does not use Escape for
      // itself.
      keyPressEvent(key);
      return true;
    }
    if (watched == tvwReqMgr_ && key->modifiers() == Qt::NoModifier && treeKey(key->key())) return true;
    auto [code, shift] = keyCode(*key);
    // Enter opens the chosen request unless the focus is in the folder tree. This comes before
    // onkeypress(), so the key is not handled twice.
    if (code == 13 && shift == 0 && lvwReqMgr_ && watched != tvwReqMgr_) {
      chooseRow();
      return true;
    }
    // The key is not consumed here: after the command the event still goes on to the base class.
    if (code) onkeypress(code, shift);
  }
  return vxform::eventFilter(watched, e);
}

// Handles a double click or Enter on a request. pf_run_mod decides whether it is run or edited,
// and the logic may still refuse the verb. The list is reloaded after an edit because the request
// may have changed; a run skips that.
void rmxreqmgr::chooseRow() {
  if (!requestSelected()) return;
  const bool runs = upper(trimAll(shell::textSetting("pf_run_mod"))) == "RUN";
  if (!logic_.optbtn_val(runs ? "RUN" : "Edit...")) return;
  exec_btn();
  if (!runs) reloadList();
}

// Shows the window and returns only when its showing has ended, which is how the caller gets
// control back with the chosen verb. A scripted host uses its own modal routine instead.
void rmxreqmgr::showAndWait() {
  // Clears the mark of the last hide for a verb; if it stayed set, closing the window would skip
  // Unload().
  hiddenForVerb_ = false;
  if (scriptedRun()) {
    ui::showModal(*this);
    return;
  }
  // The filter is installed only when the main screen is not yet the watched one, so showing the
  // window repeatedly does not install it each time.
  if (QMainWindow* main = mainScreen(); main && screen_ != main) {
    screen_ = main;
    main->installEventFilter(this);
  }
  show();
  raise();
  activateWindow();
  QEventLoop loop;
  loop_ = &loop;
  // The window may be destroyed while the loop runs, so members are reached only after this
  // pointer has been tested.
  QPointer<rmxreqmgr> self(this);
  // A verb may hide the window and show it again before its event ends; the wait ends only when the
  // window is not on show once the event is over.
  do {
    loop.exec();
  } while (self && isVisible() && !released_);
  // The loop lives on this stack frame, so the pointer to it must not outlast the call.
  if (self) loop_ = nullptr;
}

void rmxreqmgr::hideForVerb() {
  // Marks the hide as temporary, so that a later reject() or release() leaves out Unload().
  hiddenForVerb_ = true;
  endShow();
}

// Closes the window for good, once. The flag is set first so that a call arriving during the steps
// below returns at once and the wait loop does not start again. Unload() runs only for a window
// still on show, Destroy() saves the state while the controls exist, and deletion is put off
// because the call may come from one of the window's own events.
void rmxreqmgr::release() {
  if (released_) return;
  released_ = true;
  if (isVisible() && !hiddenForVerb_) Unload();
  endShow();
  Destroy();
  deleteLater();
}

// ---- the object the driver and the configuration program see ------------------------------------------

namespace {

// Ties the window's life to the runtime object: letting go of the last reference releases the
// window. Calls are translated by name, without regard to case, into the window's methods.
class RequestManagerObject : public ui::UiObject {
 public:
  explicit RequestManagerObject(rmxreqmgr* w) : ui::UiObject("rmxreqmgr", w), window_(w) {}
  ~RequestManagerObject() override {
    if (window_) window_->release();
  }

  bool getProperty(std::string_view name, rt::Value& out) const override {
    if (!window_) return false;
    const std::string key = upper(name);
    // The logic's own properties come first, so one with the same name as a built-in property
    // below hides it.
    if (window_->logic().props().has(name)) {
      out = window_->logic().props().get(name);
      return true;
    }
    if (key == "VISIBLE") {
      out = rt::Value::logical(window_->isVisible());
      return true;
    }
    if (key == "CAPTION") {
      out = rt::Value::text(window_->windowTitle().toStdString());
      return true;
    }
    if (key == "NAME") {
      out = rt::Value::text("rmxreqmgr");
      return true;
    }
    if ((key == "CBM" || key == "MAINMENU" || key == "TOOLBAR") && window_->bars()) {
      out = rt::Value::object(barObject(window_->bars(), key == "CBM" ? "CBM" : key == "TOOLBAR" ? "ToolBar" : "MainMenu"));
      return true;
    }
    return UiObject::getProperty(name, out);
  }

  bool setProperty(std::string_view name, const rt::Value& v) override {
    if (!window_) return false;
    // A name the logic does not take is passed to the general object.
    if (window_->logic().props().set(name, v)) return true;
    return UiObject::setProperty(name, v);
  }

  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override {
    if (!window_) return false;
    rmxreqmgr& w = *window_;
    // An argument that is missing or of the wrong type becomes an empty text here, or 0 in
    // number(), so a short argument list is no error.
    auto text = [&](size_t i) { return i < args.size() && args[i].isText() ? args[i].asString() : std::string(); };
    auto number = [&](size_t i) { return i < args.size() && args[i].isNumeric() ? static_cast<int>(args[i].asNumber()) : 0; };
    const std::string m = upper(name);
    // Methods that give no result of their own answer true.
    result = rt::Value::logical(true);
    if (m == "SHOW") {
      // Show with 1 waits until the window closes; any other value, or none, shows it and returns
      // at once.
      if (number(0) == 1) w.showAndWait();
      else w.show();
    } else if (m == "HIDE") {
      w.hideForVerb();
    } else if (m == "RELEASE") {
      w.release();
      // Dropping the pointer makes later calls on this object return false and keeps the
      // destructor from releasing again.
      window_ = nullptr;
    } else if (m == "LISTLOAD") {
      // A missing folder is not the same as an empty one: with one argument the window gets no
      // folder key at all.
      if (args.size() > 1) w.listload(text(0), text(1));
      else w.listload(text(0));
    } else if (m == "OPTBTN_VAL") {
      result = rt::Value::logical(w.optbtn_val(text(0)));
    } else if (m == "RESIZE") {
      w.Resize();
    } else if (m == "SAVE_STATE") {
      w.save_state(text(0));
    } else if (m == "SHOWREQUESTTREE") {
      w.showrequesttree();
    } else if (m == "ONKEYPRESS") {
      w.onkeypress(number(0), number(1));
    } else if (m == "PIXEL2TWIPS") {
      w.pixel2twips();
    } else if (m == "LOADIMAGES") {
      w.loadimages();
    } else if (m == "SBRREQMGRSETUP") {
      w.sbrreqmgrsetup();
    } else if (m == "SBRLVWREQMGRSETUP") {
      w.sbrlvwreqmgrsetup();
    } else if (m == "POPULATELIST") {
      w.populatelist();
    } else if (m == "RQ_READWHEN") {
      w.rq_readwhen();
    } else if (m == "MENUSETUP") {
      w.menusetup();
    } else if (m == "EXEC_BTN") {
      w.exec_btn();
    } else if (m == "TVWREQMGRSETUP") {
      w.tvwreqmgrsetup();
    } else if (m == "SBRTVWREQMGRSETUP") {
      w.sbrtvwreqmgrsetup();
    } else if (m == "TREELOAD") {
      w.treeload();
    } else if (m == "CHANGETOOLBARAPPEARANCE") {
    } else if (m == "LVWREQMGRSETUP") {
      w.lvwreqmgrsetup();
    } else if (w.actionMethod(m, args, result)) {
    } else {
      // Passes on the name as the caller wrote it, not the upper-cased copy.
      return UiObject::callMethod(name, args, result);
    }
    return true;
  }

 private:
  // Becomes null by itself when the window is deleted from another side, which is why each method
  // tests it first.
  QPointer<rmxreqmgr> window_;
};

const shell::ClassRegistrar registrar("rmxreqmgr", "rmxlib", [](shell::ObjectArgs& args) -> rt::ObjectRef {
  // Widgets cannot exist without a QApplication, so in a program that has none the class gives
  // null instead of a window.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  auto text = [&](size_t i) { return i < args.size() && args[i].isText() ? args[i].asString() : std::string(); };
  return makeRequestManagerObject(text(0), text(1));
});

}  // namespace

// The raw window has no parent to own it; the returned object releases it, and the window then
// deletes itself through deleteLater().
rt::ObjectRef makeRequestManagerObject(std::string_view tcLast, std::string_view tcGroup) {
  return std::make_shared<RequestManagerObject>(new rmxreqmgr(tcLast, tcGroup));
}

}  // namespace reqmgr
