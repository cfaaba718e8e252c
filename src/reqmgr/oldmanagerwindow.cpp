/*
 * Builds and runs the request manager's window: a modal form holding a command bar, folder tree,
 * request list, status bar and panes for batch, import and export. The constructor declares the
 * properties, makes the child controls, ties the command bar to a dispatcher and then lets Init
 * fill the controls and restore the stored size. Resize measures what is shown, has frameLayout
 * compute the rectangles and places the children. While the window is active, an application-wide
 * event filter sends trapped keys to the command bar. Closing runs through reject or release, and
 * OldManagerObject lets runtime callers reach the window by class, property and method name.
 */
#include "reqmgr/oldmanagerwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>

#include "reqmgr/olddispatch.h"
#include "reqmgr/oldpanes.h"
#include "reqmgr/oldcommandbarwidget.h"
#include "reqmgr/requestlist.h"
#include "reqmgr/rmxreqmgr.h"
#include "reqmgr/state.h"
#include "runtime/error.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/newobj.h"
#include "shell/text.h"
#include "shell/values.h"
#include "ui/activex.h"
#include "ui/basecontrols.h"
#include "ui/newobj.h"
#include "ui/qthost.h"
#include "ui/showmodal.h"
#include "ui/wrapperforms.h"

namespace reqmgr::windows {

namespace {

using shell::text::trimAll;
using shell::text::upper;

// Handed to frameOpening together with the stored size and the size of the main screen when Init
// chooses the opening size.
constexpr int kDesignWidth = 760;
constexpr int kDesignHeight = 520;
constexpr int kTreeWidth = 210;

// Null when the runtime has no host or the host is not a QtHost. The form then has no parent, and
// Init centres it on the screen instead of the main window.
QMainWindow* mainScreen() {
  rt::Runtime& run = rt::current();
  if (!run.hasHost()) return nullptr;
  auto* host = dynamic_cast<ui::QtHost*>(&run.host());
  return host ? host->mainWindow() : nullptr;
}

// Decides whether Destroy saves the window state, and feeds the choice of the opening size and of
// which bars are shown.
bool logon() { return shell::flagSetting("pg_uselogin"); }

// The key code and shift state of a key event as the traps number them; {0, 0} for any other key.
std::pair<int, int> trapCode(const QKeyEvent& e) {
  // Only these three modifiers count, so a keypad flag on the event does not stop a match. Shift
  // alone, or two modifiers together, matches none of the cases below and leaves shift at -1,
  // which means not trapped.
  const Qt::KeyboardModifiers mods = e.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  int shift = -1;
  if (mods == Qt::NoModifier) shift = 0;
  else if (mods == Qt::ControlModifier) shift = 2;
  else if (mods == Qt::AltModifier) shift = 4;
  const int k = e.key();
  int code = 0;
  // Ctrl+C gives 65 + 2 = 67 with shift 2; F5 gives 112 + 4 = 116 with shift 0.
  if (k >= Qt::Key_A && k <= Qt::Key_Z) code = 'A' + (k - Qt::Key_A);
  else if (k >= Qt::Key_F1 && k <= Qt::Key_F24) code = 112 + (k - Qt::Key_F1);
  if (shift < 0 || !isTrapped(code, shift)) return {0, 0};
  return {code, shift};
}

}  // namespace

// The order matters: the properties must be declared before Init sets them and getmenuid reads
// them, and makeMembers must come before Init, which uses the buttons, bars and panes without
// testing them for null.
vxreqmgr::vxreqmgr(QWidget* parent) : ui::vxform(parent ? parent : mainScreen()) {
  setObjectName("vxreqmgr");
  setModal(true);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  vxform::setCaption("Request Manager");
  props_.declare("ccurgroup", rt::Value::text(""));
  props_.declare("ccurrentkey", rt::Value::text(""));
  props_.declare("menuid", rt::Value::number(0));
  props_.declare("cdragsource", rt::Value::text(""));
  props_.declare("batchname", rt::Value::text("Untitled"));
  props_.declare("lwasyield", rt::Value::logical(false));
  props_.declare("nxtwips", rt::Value::number(0));
  props_.declare("nytwips", rt::Value::number(0));
  props_.declare("PreviousNode", rt::Value::text(""));
  props_.declare("ActKey", rt::Value::text(""));
  makeMembers();
  Init();
}

// Covers a window deleted without release(). After release() the flags turn both calls into
// no-ops. The child widgets go only in the base destructor, after this body, so Destroy can still
// read the bar ticks and the list view for the saved state.
vxreqmgr::~vxreqmgr() {
  onkeycleanup();
  Destroy();
}

// Makes a loader object, gives it the name and class of the control it is to create, and returns
// that control. The result is null when the loader cannot be made or its init fails, and the name
// joins memberOrder_ only on success, so memberNames() lists no control that failed to load.
QWidget* vxreqmgr::load(const char* loaderClass, const char* memberName, const char* placeholder, const char* cclass,
                        const char* clibrary) {
  std::unique_ptr<ui::vxactivex> loader = ui::newobjAs<ui::vxactivex>(loaderClass, "vxrdfctrls");
  if (!loader) return nullptr;
  loader->setParent(this);
  loader->cobjectname = placeholder ? placeholder : "";
  loader->cnewobjectname = memberName;
  if (cclass) loader->cclass = cclass;
  if (clibrary) loader->clibrary = clibrary;
  // From here the window owns the loader as its Qt parent, so the unique_ptr must let go or it
  // would be deleted twice. The delete on failure also takes it out of the window's children.
  ui::vxactivex* kept = loader.release();
  bool made = false;
  // A runtime error counts as a failed load, so one missing control does not stop the window from
  // opening. Other exception types pass through.
  try {
    made = kept->init();
  } catch (const rt::Error&) {
    made = false;
  }
  if (!made) {
    delete kept;
    return nullptr;
  }
  memberOrder_.push_back(memberName);
  return kept->control();
}

// Creates the children in a fixed order, which is also the order memberNames() reports. The
// controls that come from load may be null and are tested wherever they are used; those made here
// with new always exist.
void vxreqmgr::makeMembers() {
  auto shape = [this](const char* name) {
    auto* s = new ui::vxshape(this);
    s->setObjectName(name);
    memberOrder_.push_back(name);
    return s;
  };
  shpAction_ = shape("shpAction");
  static_cast<QFrame*>(shpAction_)->setFrameShape(QFrame::HLine);
  shpAction_->hide();
  // Made before the loaders below, which are given these names as their placeholders.
  for (const char* name : {"shpTvwReqMgr", "shpSbrReqMgr", "shpCbrReqMgr", "shpLvwReqMgr"}) shape(name);

  // qobject_cast also gives null when the loader produced a control of another type, so a wrong
  // type is treated like a missing control.
  cbrReqMgrMenu_ = qobject_cast<cbrReqMgrMenu*>(
      load("vxcoolbar_rdf", "cbrReqMgrMenu", "shpCbrReqMgr", "cbrReqMgrMenu", "vxdefCbrReqMgr"));
  imlTvwIcons_ = qobject_cast<ui::ImageList*>(load("vximagelist_rdf", "imlTvwIcons", nullptr));
  imlLvwLargeIcons_ = qobject_cast<ui::ImageList*>(load("vximagelist_rdf", "imlLvwLargeIcons", nullptr));
  imlLvwSmallIcons_ = qobject_cast<ui::ImageList*>(load("vximagelist_rdf", "imlLvwSmallIcons", nullptr));
  lvwReqMgr_ = qobject_cast<ui::ListView*>(load("vxlistview_rdf", "lvwReqMgr", "shpLvwReqMgr"));
  sbrReqMgr_ = qobject_cast<QStatusBar*>(load("vxstatusbar_rdf", "sbrReqMgr", "shpSbrReqMgr"));
  tvwReqMgr_ = qobject_cast<QTreeWidget*>(
      load("vxtreeview_rdf", "tvwReqMgr", "shpTvwReqMgr", "tvwReqMgr", "vxdefTvwReqMgr"));
  // The labels that name the loaders on the design surface; never shown.
  for (const char* name : {"lblCoolBar", "lblTreeIcons", "lblLargeIcons", "lblSmallIcons", "lblRequestList",
                           "lblStatusBar", "lblRequestTree"}) {
    auto* l = new ui::vxlabel(name, this);
    l->setObjectName(name);
    l->hide();
    memberOrder_.push_back(name);
  }
  for (auto [bar, name] : {std::pair{&sbrTvwReqMgr_, "sbrTvwReqMgr"}, std::pair{&sbrLvwReqMgr_, "sbrLvwReqMgr"}}) {
    *bar = new ui::vxdescbar(this);
    removeEventFilter(*bar);  // not docked: the layout places it over its pane
    (*bar)->setObjectName(name);
    (*bar)->setSizeGripEnabled(false);
    memberOrder_.push_back(name);
  }
  ActionTree_ = new QTreeWidget(this);
  ActionTree_->setObjectName("ActionTree");
  ActionTree_->setHeaderHidden(true);
  ActionTree_->hide();
  memberOrder_.push_back("ActionTree");
  // The order fixes the indexes in actionButtons_: Resize takes the button height from index 0,
  // cmdExport.
  for (const char* name : {"cmdExport", "cmdImport", "cmdRunBatch", "cmdSaveBatch"}) {
    auto* b = new ui::vxcmdbtn("", this);
    b->setObjectName(name);
    b->hide();
    actionButtons_.push_back(b);
    memberOrder_.push_back(name);
  }
  // Five columns: a tree control without branches stands in for the list box.
  lstBatchReqs_ = new QTreeWidget(this);
  lstBatchReqs_->setObjectName("lstBatchReqs");
  lstBatchReqs_->hide();
  memberOrder_.push_back("lstBatchReqs");
  cmdHideTree_ = new ui::vxcmdbtn("X", this);
  cmdHideTree_->setObjectName("cmdHideTree");
  cmdHideTree_->setFixedSize(20, 20);
  cmdHideTree_->hide();
  memberOrder_.push_back("cmdHideTree");
  lblActionList_ = new ui::vxlabel("", this);
  lblActionList_->setObjectName("lblActionList");
  lblActionList_->hide();
  memberOrder_.push_back("lblActionList");
  cboTree_ = new ui::vxcombobox(this);
  cboTree_->setObjectName("cboTree");
  cboTree_->hide();
  memberOrder_.push_back("cboTree");
  if (tvwReqMgr_) tvwReqMgr_->setHeaderHidden(true);
  panesetup();
  // The dispatcher is built on this side object, so the side comes first, and both must exist
  // before the signals below are connected because the handlers use dispatch_ untested.
  dispatchSide_ = dispatchSide(*this);
  dispatch_ = std::make_unique<CommandDispatch>(*dispatchSide_);
  if (cbrReqMgrMenu_) {
    connect(cbrReqMgrMenu_, &cbrReqMgrMenu::toolClicked, this, [this](const QString& band, const QString& tool) {
      dispatch_->CLICK(cbrReqMgrMenu_->model().tool(band.toStdString(), tool.toStdString()));
    });
    connect(cbrReqMgrMenu_, &cbrReqMgrMenu::bandOpened, this,
            [this](const QString& band) { dispatch_->bandopen(band.toStdString()); });
    connect(cbrReqMgrMenu_, &cbrReqMgrMenu::bandClosed, this,
            [this](const QString& band) { dispatch_->bandclose(band.toStdString()); });
    connect(cbrReqMgrMenu_, &cbrReqMgrMenu::sysMenuAboutToShow, this,
            [this](CommandBand* band) { dispatch_->presysmenu(*band); });
  }
}

QWidget* vxreqmgr::member(const char* name) const { return findChild<QWidget*>(name, Qt::FindDirectChildrenOnly); }

std::vector<std::string> vxreqmgr::memberNames() const { return memberOrder_; }

// Adds one to the stored number and returns the new value, so the first id after Init's reset to 0
// is 1. Rebuilding the move menu later goes on counting upward, so new ids do not repeat those
// handed out since the reset.
int vxreqmgr::getmenuid() {
  const int id = static_cast<int>(props_.number("menuid")) + 1;
  props_.set("menuid", rt::Value::number(id));
  return id;
}

// Runs once from the constructor, before the window is shown. The steps depend on each other: the
// set-ups fill the controls, the size is chosen next, and only then does Resize lay the children
// out.
void vxreqmgr::Init() {
  // The folder tree's load hides the panes and clears plInBatch: the window opens on the batch pane when
  // the driver came back from a batch run.
  const bool inBatch = ManagerState::inBatch();
  // 1: the exchange objects, made once for the manager's run.
  ensureExchangeObjects();
  // 2: a command runs to its end before the next event here, so lwasyield is kept with no other effect.
  props_.set("menuid", rt::Value::number(0));
  // Holds back painting until the layout is finished; the matching call further down must be
  // reached or the window stays unpainted.
  setUpdatesEnabled(false);
  // Set before the set-ups because definemovemenu, which the command bar set-up can call, reads
  // this key.
  props_.set("ccurrentkey", rt::Value::text("Requests"));
  // 3: the set-ups; the status bar after the list, whose count it shows.
  cbrreqmgrsetup();
  sbrlvwreqmgrsetup();
  sbrtvwreqmgrsetup();
  tvwreqmgrsetup();
  lvwreqmgrsetup();
  sbrreqmgrsetup();
  // 4, 5
  vxform::setCaption(translated("Request Manager - Requests Root"));
  rq_readwhen();
  // 6, 7: the size from the main screen, centred, its top never above it.
  QWidget* main = parentWidget();
  const QRect area = main ? main->geometry()
                          : (screen() ? screen() : QGuiApplication::primaryScreen())->availableGeometry();
  const OpeningSize size = frameOpening(logon(), static_cast<int>(shell::numberSetting("lg_wWidth")),
                                        static_cast<int>(shell::numberSetting("lg_wHeight")),
                                        static_cast<int>(shell::numberSetting("lg_wState")), area.width(),
                                        area.height(), kDesignWidth, kDesignHeight);
  resize(size.width, size.height);
  // With an area 500 high at y 0 and a window 520 high, centring gives -10 and the maximum brings
  // it back to 0, so the title bar stays reachable. The left edge has no such limit.
  move(area.x() + (area.width() - width()) / 2, std::max(area.y(), area.y() + (area.height() - height()) / 2));
  props_.set("ccurgroup", rt::Value::text("Requests"));
  // 8, 9
  Resize();
  // The codes are those currentSettings saves: 2 maximized, 1 minimized, 0 normal. Applied after
  // the resize and move, so the normal geometry is already set when the state changes.
  if (size.state == 2) setWindowState(Qt::WindowMaximized);
  else if (size.state == 1) setWindowState(Qt::WindowMinimized);
  setUpdatesEnabled(true);
  // 10: no start-up splash window here. 11, 12:
  pixel2twips();
  // Uses the value read at the top of Init, since the tree set-up has cleared the live flag by
  // now.
  if (inBatch) showactiontree("BATCH");
}

// isHidden asks whether the bar itself was hidden, so the answer is right even before the window
// is shown, when isVisible would be false for each child. Resize relies on this because Init calls
// it that early.
int vxreqmgr::commandBarHeight() const {
  return cbrReqMgrMenu_ && !cbrReqMgrMenu_->isHidden() ? cbrReqMgrMenu_->sizeHint().height() : 0;
}

// Can be called at any time and starts from the current state of the controls. frameLayout works
// in coordinates that begin below the command bar, so M is taken off the height going in and added
// to each top coming out: with M at 26, a rectangle at y 20 is placed at y 46.
void vxreqmgr::Resize() {
  const int M = commandBarHeight();
  FrameInput in;
  in.W = width();
  in.H = height() - M;
  in.listExists = lvwReqMgr_ != nullptr;
  in.S = sbrReqMgr_ && !sbrReqMgr_->isHidden() ? sbrReqMgr_->height() : 0;
  in.D = sbrLvwReqMgr_ && !sbrLvwReqMgr_->isHidden() ? sbrLvwReqMgr_->height() : 0;
  in.listBarVisible = sbrLvwReqMgr_ && !sbrLvwReqMgr_->isHidden();
  in.treeBarVisible = sbrTvwReqMgr_ && !sbrTvwReqMgr_->isHidden();
  in.actionPanes = ActionTree_ && !ActionTree_->isHidden();
  const bool treeShown = tvwReqMgr_ && !tvwReqMgr_->isHidden() && !treeNarrowed_;
  in.tree = Rect{0, tvwReqMgr_ ? tvwReqMgr_->y() - M : 0, treeShown ? kTreeWidth : 0, 0};
  in.listLeft = treeShown ? kActionListLeft : 1;
  // Leaves a gap of 4 between the tree and the list while the tree is shown.
  in.tree.w = treeShown ? in.listLeft - 4 : 2;  // a narrowed tree keeps a sliver
  in.hideButtonHeight = cmdHideTree_->height();
  in.exportButtonHeight = actionButtons_[0]->sizeHint().height();
  const FrameLayout o = frameLayout(in);
  // The layout can decline the input; the children then keep their places.
  if (!o.applied) return;
  // Enlarges the window to the layout's minimum and never shrinks it: a minimum height of 300 with
  // M at 26 means at least 326. On a visible window this resize comes back into Resize through
  // resizeEvent before the placing below goes on. A maximized window keeps its size.
  if (!isMaximized() && (width() < o.W || height() - M < o.H)) resize(std::max(width(), o.W), std::max(height(), o.H + M));
  // Accepts a null widget, and raises negative sizes, which a very small window could yield, to 0.
  auto place = [M](QWidget* w, const Rect& r) {
    if (w) w->setGeometry(r.x, r.y + M, std::max(r.w, 0), std::max(r.h, 0));
  };
  if (cbrReqMgrMenu_) cbrReqMgrMenu_->setGeometry(0, 0, width(), M);
  place(sbrLvwReqMgr_, o.listBar);
  place(sbrTvwReqMgr_, o.treeBar);
  place(lvwReqMgr_, o.list);
  place(tvwReqMgr_, o.tree);
  // A hidden tree keeps a sliver of 2 at the left; the list begins at 1.
  if (tvwReqMgr_ && !treeShown) tvwReqMgr_->setGeometry(3, o.tree.y + M, 2, std::max(o.tree.h, 0));
  if (sbrReqMgr_) sbrReqMgr_->setGeometry(0, o.status.y + M, o.status.w, sbrReqMgr_->height());
  if (in.actionPanes) {
    cmdHideTree_->move(0, o.hideButtonTop + M);
    place(shpAction_, o.shpAction);
    cboTree_->move(cmdHideTree_->width() + 2, o.cboTreeTop + M);
    place(ActionTree_, Rect{0, o.actionTree.y, kActionListLeft - 4, o.actionTree.h});
  }
  // The layout result, not the caller, decides whether the batch list shows, so each pass sets it
  // again.
  lstBatchReqs_->setVisible(o.actionListVisible);
  if (o.actionListVisible) {
    place(lstBatchReqs_, o.actionList);
    lblActionList_->move(o.actionListLabelLeft, o.actionListLabelTop + M);
    placePaneRow(o.buttonsTop + M);
  }
}

void vxreqmgr::resizeEvent(QResizeEvent* e) {
  vxform::resizeEvent(e);
  Resize();
}

// May be called repeatedly: the three panels are made on the first call, later calls only refresh
// texts, visibility and the menu tick. The row count comes from the list's model, so the list must
// be filled first; without a list it is 0.
void vxreqmgr::sbrreqmgrsetup() {
  if (!sbrReqMgr_) return;
  sbrReqMgr_->setFixedHeight(21);
  sbrReqMgr_->setSizeGripEnabled(false);
  QFont f = sbrReqMgr_->font();
  f.setPointSize(8);
  f.setBold(false);
  sbrReqMgr_->setFont(f);
  const int count = lvwReqMgr_ ? lvwReqMgr_->model()->rowCount() : 0;
  const std::vector<std::string> texts =
      statusTexts(count, shell::textSetting("pf_user"), shell::textSetting("pf_name"));
  const int widths[] = {102, 150, 0};
  for (int i = 0; i < 3; ++i) {
    if (!statusPanels_[i]) {
      statusPanels_[i] = new QLabel(sbrReqMgr_);
      statusPanels_[i]->setObjectName(QString("panel%1").arg(i + 1));
      // A width of 0 marks the panel that stretches: the first two stay at 102 and 150 pixels and
      // the third takes the rest.
      if (widths[i]) statusPanels_[i]->setFixedWidth(widths[i]);
      sbrReqMgr_->addWidget(statusPanels_[i], widths[i] ? 0 : 1);
    }
    statusPanels_[i]->setText(QString::fromStdString(texts[static_cast<size_t>(i)]));
  }
  const StatusBarState st = statusBarState(logon(), userSwitch("lg_shwbar"), userSwitch("lg_statbar"));
  sbrReqMgr_->setVisible(st.visible);
  // Keeps the View menu's tick in step with the bar. currentSettings later reads that tick, not
  // the bar, when the state is saved.
  if (cbrReqMgrMenu_)
    if (CommandTool* t = cbrReqMgrMenu_->model().tool("ViewMenu", "Statusbar")) {
      t->checked = st.toolTicked;
      t->visible = st.toolVisible;
      cbrReqMgrMenu_->RecalcLayout();
    }
}

void vxreqmgr::sbrlvwreqmgrsetup() {
  sbrLvwReqMgr_->setText(translated("Contents of 'Requests Root'"));
  sbrLvwReqMgr_->setVisible(descriptionBarsVisible(logon(), userSwitch("lg_shwDbar"), userSwitch("lg_dbar")));
}

// Tests the same switches as the bar over the list, so the two description bars appear and vanish
// together.
void vxreqmgr::sbrtvwreqmgrsetup() {
  sbrTvwReqMgr_->setText(translated("Request Tree"));
  sbrTvwReqMgr_->setVisible(descriptionBarsVisible(logon(), userSwitch("lg_shwDbar"), userSwitch("lg_dbar")));
}

// Collects rights and stored settings, lets the function of the same name in the namespace fill
// the bar's model, and then redraws from the model. The callbacks let that function draw menu ids,
// translate captions and build the move menu without knowing the window.
void vxreqmgr::cbrreqmgrsetup() {
  // Without the control its loader has told the user; the window goes on without a command bar.
  if (!cbrReqMgrMenu_) return;
  CommandBarInput in;
  in.rights = CommandInput::gather(0, false, 0);
  in.storedStyle = shell::numberSetting("lg_btnstyl", 3);
  in.storedPosition = shell::numberSetting("lg_cappos", 4);
  in.floatBars = shell::flagSetting("lg_floattb");
  in.lgToolbar = userSwitch("lg_toolbar", true);
  in.lgReqtree = userSwitch("lg_reqtree", true);
  in.lgDbar = userSwitch("lg_dbar", true);
  in.adminCaption = shell::textSetting("pg_adminCaption");
  const CommandBarResult r = windows::cbrreqmgrsetup(
      cbrReqMgrMenu_->model(), in, [this] { return getmenuid(); },
      [](const std::string& t) { return translated(t); }, [this] { definemovemenu(); });
  // Comes after the model is filled, since it works on the tools in it, and before RecalcLayout,
  // which shows the result.
  dispatchToolStates(cbrReqMgrMenu_->model());
  if (r.runModeRun) shell::setSetting("pf_run_mod", rt::Value::text("RUN"), false);
  // An empty caption means there is nothing to write back, and the stored one stays.
  if (!r.adminCaptionStored.empty()) shell::setSetting("pg_adminCaption", rt::Value::text(r.adminCaptionStored), false);
  cbrReqMgrMenu_->RecalcLayout();
}

// Rebuilds the folder entries of the move menu from the REQ_TREE table. Reading moves the table's
// record pointer, so the record and the selected work area are put back for the code that relies
// on them. With the table closed, the menu is built from an empty folder list.
void vxreqmgr::definemovemenu() {
  if (!cbrReqMgrMenu_) return;
  std::vector<FolderNode> nodes;
  rt::Session& s = rt::session();
  const int former = s.selected();
  if (rt::WorkArea* folders = s.find("REQ_TREE"); folders && folders->used()) {
    // 0 stands for end of file, where there is no record to return to.
    const uint32_t at = folders->eof() ? 0 : folders->recno();
    nodes = folderNodes(*folders, onlyMarkedFolders(), trimAll(shell::textSetting("pf_user")));
    if (at) folders->goTo(at);
  }
  s.select(former);
  windows::definemovemenu(cbrReqMgrMenu_->model(), nodes, props_.text("ccurrentkey"), [this] { return getmenuid(); },
                          [](const std::string& t) { return translated(t); });
}

// A twip is 1/1440 inch, so 96 dots per inch give 15 twips per pixel. A resolution that is not
// positive gives 0 rather than a division by zero.
void vxreqmgr::pixel2twips() {
  props_.set("nxtwips", rt::Value::number(logicalDpiX() > 0 ? 1440.0 / logicalDpiX() : 0));
  props_.set("nytwips", rt::Value::number(logicalDpiY() > 0 ? 1440.0 / logicalDpiY() : 0));
}

// Edits the request on the current Rpt_Rqst record. It returns without a dialog when the table is
// closed or at its end, when the name is blank, or when the collection has no such request.
void vxreqmgr::showprops() {
  rt::WorkArea* requests = rt::session().find("Rpt_Rqst");
  if (!requests || !requests->used() || requests->eof()) return;
  const std::string name(trimAll(requests->get("rq_name").asString()));
  for (const char* flag : {"ed_change", "ed_new"}) shell::setSetting(flag, rt::Value::logical(false), false);
  rt::ObjectRef request = name.empty() ? nullptr : collectionRequest(name);
  if (!request) return;
  // Remembered because refilling the list can move the record pointer; it is restored below only
  // if the table still has that many records.
  const uint32_t record = requests->recno();
  // The dialog writes the request when it is confirmed; Cancel leaves it as it was.
  ui::vxreqprops(request);
  lvwreqmgrsetup();
  if (record <= requests->table().recordCount()) requests->goTo(record);
  if (lvwReqMgr_) lvwReqMgr_->setFocus();
}

// Reads the settings from the live controls rather than from stored values. When the command bar
// or the list is missing, its fields keep the defaults of FrameSettings.
FrameSettings vxreqmgr::currentSettings() const {
  FrameSettings s;
  if (cbrReqMgrMenu_) {
    const CommandBarModel& m = cbrReqMgrMenu_->model();
    auto ticked = [&](const char* tool) {
      const CommandTool* t = m.tool("ViewMenu", tool);
      return t && t->checked;
    };
    s.toolbar = ticked("Toolbar");
    s.statusBar = ticked("Statusbar");
    s.descriptionBar = ticked("Descriptionbar");
    s.requestTree = ticked("RequestTree");
    // The Run button's style and caption position stand for the whole toolbar.
    if (const CommandTool* run = m.tool("cbrReqMgrToolBar", "Run")) {
      s.buttonStyle = run->style;
      s.captionPosition = run->captionPosition;
    }
  }
  s.state = isMaximized() ? 2 : isMinimized() ? 1 : 0;
  s.width = width();
  s.height = height();
  if (lvwReqMgr_) {
    const ui::ListView::View v = lvwReqMgr_->view();
    const bool small = lvwReqMgr_->listView()->iconSize().width() <= 16;
    // 3 is details, 2 is list, 1 is small icons and 0 large icons. The last two differ only by
    // icon width: up to 16 pixels counts as small.
    s.listView = v == ui::ListView::View::Details ? 3 : v == ui::ListView::View::List ? 2 : small ? 1 : 0;
  }
  return s;
}

void vxreqmgr::save_state(std::string_view event) { writeUserFields(event, frameUserFields(currentSettings())); }

// The filter sits on the application, so it sees keys meant for any widget, and must therefore be
// on only while this window is active. Activate installs it; Deactivate and the closing paths
// remove it. The flag makes repeated calls harmless.
void vxreqmgr::onkeysetup() {
  if (keysTrapped_) return;
  qApp->installEventFilter(this);
  keysTrapped_ = true;
}

void vxreqmgr::onkeycleanup() {
  if (!keysTrapped_) return;
  qApp->removeEventFilter(this);
  keysTrapped_ = false;
}

// Passes a trapped key to the command bar as a press followed by a release, with the request list
// disabled in the meantime.
void vxreqmgr::onkeydown(int code, int shift) {
  if (lvwReqMgr_) lvwReqMgr_->setEnabled(false);
  if (cbrReqMgrMenu_) {
    // Once the press is taken, the release step gets 0 and 0, so one key is not acted on twice.
    if (cbrReqMgrMenu_->keyDown(code, shift)) code = shift = 0;
    if (cbrReqMgrMenu_->keyUp(code, shift)) code = shift = 0;
  }
  if (lvwReqMgr_) lvwReqMgr_->setEnabled(true);
}

// Returning true swallows the key. The list's own keys are tested first and work even when the
// traps are off; anything not handled goes on to the base class.
bool vxreqmgr::eventFilter(QObject* watched, QEvent* e) {
  // The list's own keys: Enter runs or edits the highlighted request, Del deletes it after the checks.
  if (lvwReqMgr_ && e->type() == QEvent::KeyPress &&
      (watched == lvwReqMgr_->detailsView() || watched == lvwReqMgr_->listView())) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      chooseRow();
      return true;
    }
    if (key == Qt::Key_Delete) {
      deleteKey();
      return true;
    }
  }
  // Qt can deliver a key to the native window object before the focused widget, and an application
  // filter sees both. Accepting widgets only keeps the key from being handled at the first stage.
  if (keysTrapped_ && e->type() == QEvent::KeyPress && watched->isWidgetType()) {
    auto [code, shift] = trapCode(*static_cast<QKeyEvent*>(e));
    if (code) {
      onkeydown(code, shift);
      return true;
    }
  }
  return vxform::eventFilter(watched, e);
}

bool vxreqmgr::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) {
    Activate();
    // Activate may just have released the window, so the base class is not given the event.
    if (released_) return true;
  } else if (e->type() == QEvent::WindowDeactivate) {
    Deactivate();
  }
  return vxform::event(e);
}

// Checks on each activation that the request table is still open. If not, the window closes itself
// and tells the driver to finish without a restart. Otherwise it refreshes and traps keys, but
// only while that table is the selected work area.
void vxreqmgr::Activate() {
  rt::Session& s = rt::session();
  rt::WorkArea* requests = s.find("Rpt_Rqst");
  if (!requests || !requests->used()) {
    ManagerState::setOptbtn("EXIT");
    // release() bypasses Unload, so the done flag is set explicitly afterwards. Deletion is
    // deferred, so the object is still valid when this returns to event().
    release();
    ManagerState::setDone(true);
    ManagerState::setRestart(false);
    return;
  }
  if (requests->number() == s.selected()) {
    Resize();
    rq_readwhen();
    onkeysetup();
  }
}

void vxreqmgr::Deactivate() { onkeycleanup(); }

// Tells the driver to end when no command was chosen or the command is an exit: " exit " becomes
// "EXIT" and sets done, while "RUN" leaves the flag as it was.
void vxreqmgr::Unload() {
  const std::string verb = upper(trimAll(ManagerState::optbtn()));
  if (verb.empty() || verb.starts_with("EXIT")) ManagerState::setDone(true);
}

// Reached from both release() and the destructor; the flag makes the state be saved at most once.
// Nothing is saved without logon or after an error was flagged.
void vxreqmgr::Destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  onkeycleanup();
  if (logon() && !shell::flagSetting("llError")) save_state("Destroy");
  // The exporter, importer and batch builder stay for the manager's run (see ensureExchangeObjects).
}

// The path for a dialog dismissed by the user. Unlike release() it runs Unload, and it does not
// delete the window.
void vxreqmgr::reject() {
  onkeycleanup();
  Unload();
  vxform::reject();
}

void vxreqmgr::showAndWait() { ui::showModal(*this); }

void vxreqmgr::release() {
  if (released_) return;
  // Set before anything else, because hiding the window can send events that lead back here.
  released_ = true;
  onkeycleanup();
  if (isVisible()) vxform::reject();
  Destroy();
  // Deferred because release() can be called from the window's own event handling, where an
  // immediate delete would destroy the object still running.
  deleteLater();
}

// ---- the object the driver and a configuration program see -----------------------------------------

namespace {

// Joins the runtime's object interface to the window. Lookups try the window's own property table
// first and then the general UiObject handling, so a declared property hides a general one of the
// same name.
class OldManagerObject : public ui::UiObject {
 public:
  explicit OldManagerObject(vxreqmgr* w) : ui::UiObject("vxreqmgr", w), window_(w) {}
  // A window taken by its caller (ui::newobj) is the caller's to release.
  ~OldManagerObject() override {
    if (window_ && object()) window_->release();
  }
  bool getProperty(std::string_view name, rt::Value& out) const override {
    if (window_ && window_->props().has(name)) {
      out = window_->props().get(name);
      return true;
    }
    return UiObject::getProperty(name, out);
  }
  bool setProperty(std::string_view name, const rt::Value& v) override {
    if (window_ && window_->props().set(name, v)) return true;
    // The shared list and tree controls' menu states: kept as plain properties that nothing here reads.
    if (window_ && upper(name).starts_with("LMENU_")) {
      window_->props().declare(name, v);
      return true;
    }
    return UiObject::setProperty(name, v);
  }
  // Names match in any letter case. The result starts as true, so methods without a value of their
  // own report true. A missing or non-text argument becomes an empty string, and unknown names go
  // to the base class. Once the window is gone, calls return false.
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override {
    if (!window_) return false;
    const std::string m = upper(name);
    auto text = [&](size_t i) { return i < args.size() && args[i].isText() ? args[i].asString() : std::string(); };
    result = rt::Value::logical(true);
    if (m == "SHOW") window_->showAndWait();
    else if (m == "RELEASE") {
      window_->release();
      // The window lives on until its deferred deletion, so the pointer is cleared here to stop
      // further calls at once and to keep the destructor from releasing again.
      window_ = nullptr;
    } else if (m == "RESIZE") window_->Resize();
    else if (m == "SAVE_STATE") window_->save_state(text(0));
    else if (m == "GETMENUID") result = rt::Value::number(window_->getmenuid());
    else if (m == "SBRREQMGRSETUP") window_->sbrreqmgrsetup();
    else if (m == "PIXEL2TWIPS") window_->pixel2twips();
    else if (m == "SHOWPROPS") window_->showprops();
    else if (m == "TVWREQMGRSETUP") window_->tvwreqmgrsetup();
    else if (m == "LVWREQMGRSETUP") window_->lvwreqmgrsetup();
    else if (m == "TREELOAD") window_->treeload();
    else if (m == "SEARCHTREE") result = rt::Value::logical(window_->searchtree(text(0), text(1)));
    else if (m == "LISTLOAD") {
      // A second argument counts only when it is text; otherwise the one-argument form is used.
      if (args.size() > 1 && args[1].isText()) window_->listload(text(0), text(1));
      else window_->listload(text(0));
    } else if (m == "POPULATELIST") window_->populatelist();
    else if (m == "RQ_READWHEN") window_->rq_readwhen();
    else if (m == "OPTBTN_VAL") result = rt::Value::logical(window_->optbtn_val(text(0)));
    else if (m == "MOVEREQUEST") window_->moverequest(text(0));
    else if (m == "DEFINEMOVEMENU") window_->definemovemenu();
    else if (m == "VXMNGFDR") window_->vxmngfdr(text(0));
    else if (m == "RESETDIFLT") window_->resetdiflt();
    else if (m == "SHOWACTIONTREE") window_->showactiontree(text(0));
    else if (m == "POPULATEBATCHLIST") window_->populatebatchlist();
    else if (m == "POPULATEEXPORTLIST") window_->populateexportlist();
    else if (m == "POPULATEIMPORTLIST") window_->populateimportlist();
    else if (m == "IMPORTFILE") window_->importfile();
    else if (m == "ONKEYPRESS") {
      // Its keys come through the window's traps; the shared controls' key handler has nothing to do.
    }
    else return UiObject::callMethod(name, args, result);
    return true;
  }

 private:
  // Becomes null by itself when Qt deletes the window, for instance along with its parent, which
  // is why the methods test it first.
  QPointer<vxreqmgr> window_;
};

// Registers the class at program start so that it can be created by name. Widgets need a
// QApplication, so under a plain core application, or none, the result is null instead of a
// window.
const shell::ClassRegistrar windowClass("vxreqmgr", "vxforms", [](shell::ObjectArgs&) -> rt::ObjectRef {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  return std::make_shared<OldManagerObject>(new vxreqmgr);
});

}  // namespace

}  // namespace reqmgr::windows
