#include "workbench/frmvxreport.h"

#include <QApplication>
#include <QAbstractButton>
#include <QFileInfo>
#include <QIcon>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <map>

#include "model/orequest.h"
#include "model/textrules.h"
#include "runtime/error.h"
#include "runtime/filecase.h"
#include "runtime/runtime.h"
#include "runtime/script/scriptstate.h"
#include "shell/handlers.h"
#include "shell/newobj.h"
#include "ui/basecontrols.h"
#include "ui/designerbases.h"
#include "ui/newobj.h"
#include "ui/qthost.h"
#include "ui/showmodal.h"
#include "workbench/cntreqbuttons.h"
#include "workbench/cntreqtabs.h"
#include "workbench/frmreqedit.h"
#include "workbench/workbenchrules.h"
#include "workbench/vxrepset.h"

namespace workbench {

namespace {

QMainWindow* mainWindow() {
  if (!rt::current().hasHost()) return nullptr;
  auto* host = dynamic_cast<ui::QtHost*>(&rt::current().host());
  return host ? host->mainWindow() : nullptr;
}

}  // namespace

WindowRect mainAreaOf() {
  if (QMainWindow* main = mainWindow()) return {0, 0, main->width(), main->height()};
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect r = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  return {0, 0, r.width(), r.height()};
}

QPoint mainOrigin() {
  if (QMainWindow* main = mainWindow()) return main->geometry().topLeft();
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry().topLeft() : QPoint();
}

void setButtonImage(QAbstractButton& button, const char* image, const char* caption) {
  const std::string file = image && *image ? rt::resolveFileCase(std::string("BMPS/") + image) : std::string();
  QIcon icon;
  if (!file.empty() && QFileInfo::exists(QString::fromStdString(file))) icon = QIcon(QString::fromStdString(file));
  button.setIcon(icon);
  // Without its picture a button that has no caption of its own shows a word.
  if (icon.isNull() && caption && button.text().isEmpty()) button.setText(QString::fromUtf8(caption));
  if (!icon.isNull() && caption && button.text() == QString::fromUtf8(caption)) button.setText(QString());
}

namespace {

// ---- the live preview, until it is registered: an empty page

class StandInPreview : public QFrame, public RequestPreview {
 public:
  explicit StandInPreview(QWidget* parent) : QFrame(parent) {
    setObjectName("Preview");
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setFrameShape(QFrame::Box);
  }
  void Requery(std::shared_ptr<model::orequest>) override {}
};

// ---- the form set, made by name

template <class View>
std::shared_ptr<View> owned(QObject* object, View* view) {
  QPointer<QObject> guard(object);
  return std::shared_ptr<View>(view, [guard](View*) {
    if (!guard) return;
    guard->deleteLater();
    // The form set goes once its modal run has returned, often inside an event loop that goes on running
    // (the request manager's, from Run to the editor opening again), where a deferred deletion would wait
    // for that loop to end: the window and its panels go now.
    QCoreApplication::sendPostedEvents(guard, QEvent::DeferredDelete);
  });
}

rt::ObjectRef makeFormSet(shell::ObjectArgs& args) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  std::unique_ptr<QObject> form1 = ui::newobj("frmvxreport_rdf", "vxui");
  auto* design = dynamic_cast<DesignView*>(form1.get());
  auto* designWidget = qobject_cast<QWidget*>(form1.get());
  if (!design || !designWidget) return nullptr;
  std::unique_ptr<QObject> form2 = madeByName<QObject>("frmreqedit_rdf", "vxui");
  auto* floating = dynamic_cast<FloatingView*>(form2.get());
  auto* floatingWidget = qobject_cast<QWidget*>(form2.get());
  if (!floating || !floatingWidget) {
    auto* own = new frmreqedit;
    form2.reset(own);
    floating = own;
    floatingWidget = own;
  }
  // The floating Workbench is a tool window of the design window, so it stays usable while the design
  // window runs modally; it keeps its own title bar and buttons (the design window keeps it above itself).
  floatingWidget->setParent(designWidget, floatingWidget->windowFlags() | Qt::Tool);
  floatingWidget->hide();
  auto set = std::make_shared<vxrepset>(owned(form1.release(), design), owned(form2.release(), floating));
  const rt::Value request = !args.empty() ? args[0] : rt::Value();
  const rt::ObjectRef object =
      request.type() == rt::Type::Object && !request.isNull() ? request.asObject() : rt::ObjectRef();
  auto textArg = [&](size_t i) { return args.size() > i && args[i].isText() ? args[i].asString() : std::string(); };
  set->Open(object, textArg(1), textArg(2));
  return set;
}

struct Registration {
  Registration() {
    ui::QtClassRegistrar("frmvxreport", "vxlivedesign", [](shell::ObjectArgs&) -> QObject* { return new frmvxreport; });
    shell::classes().add("vxrepset", "vxlivedesign", makeFormSet);
  }
};
const Registration registration;

}  // namespace

QWidget* makeTabFrame(PanelHost& host, QWidget* parent) {
  std::unique_ptr<QWidget> made = madeByName<QWidget>("cntreqtabs_rdf", "vxui");
  QWidget* frame = made && dynamic_cast<TabFrame*>(made.get()) ? made.release() : new cntreqtabs;
  frame->setParent(parent);
  dynamic_cast<TabFrame*>(frame)->setHost(&host);
  return frame;
}

// ---- frmvxreport

frmvxreport::frmvxreport(QWidget* parent) : ui::vxform(parent), logic_(*this) {
  setObjectName("frmvxreport");
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
  setMinimumSize(553, 467);
  vxhelpno = rt::Value::number(1000);
  setProperty("HelpContextID", 326);

  std::unique_ptr<QWidget> bar = madeByName<QWidget>("cntreqbuttons_rdf", "vxui");
  barWidget_ = bar && dynamic_cast<ButtonBar*>(bar.get()) ? bar.release() : new cntreqbuttons;
  barWidget_->setParent(this);
  bar_ = dynamic_cast<ButtonBar*>(barWidget_);

  tabsWidget_ = makeTabFrame(*this, this);
  tabs_ = dynamic_cast<TabFrame*>(tabsWidget_);

  scroll_ = new QScrollArea(this);
  scroll_->setObjectName("PreviewArea");
  scroll_->setWidgetResizable(false);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  std::unique_ptr<QWidget> preview = madeByName<QWidget>("cntpreview_rdf", "vxui");
  if (preview) {
    previewWidget_ = preview.release();
  } else {
    previewWidget_ = new StandInPreview(nullptr);
  }
  preview_ = dynamic_cast<RequestPreview*>(previewWidget_);
  scroll_->setWidget(previewWidget_);

  Timer1 = new ui::vxtimer(this);
  Timer1->setEnabled(false);
  Timer1->setInterval(1000);
  connect(Timer1, &ui::vxtimer::timer, this, [this] {
    Timer1->setEnabled(false);
    if (logic_.menuTimerFired()) installMenuBar();
  });
  resize(760, 560);
}

frmvxreport::~frmvxreport() { restoreMenuBar(); }

void frmvxreport::setFormSet(vxrepset* formSet) { logic_.setFormSet(formSet); }
vxrepset* frmvxreport::formSet() const { return logic_.formSet(); }

void frmvxreport::rollTabsDown() {
  if (tabsHeight_ <= 40) bar_->pressRollup();
}

void frmvxreport::setHelpTopic(int topic) { setProperty("HelpContextID", topic); }

void frmvxreport::setRequest(std::shared_ptr<model::orequest> request) {
  request_ = request;
  tabs_->setRequest(std::move(request));
}

WindowRect rectOnMain(const QWidget& window) {
  const QRect g = window.geometry().translated(-mainOrigin());
  return {g.x(), g.y(), g.width(), g.height()};
}

void placeOnMain(QWidget& window, WindowRect r) {
  window.setGeometry(QRect(r.left, r.top, r.width, r.height).translated(mainOrigin()));
}

WindowRect frmvxreport::windowRect() const { return rectOnMain(*this); }

void frmvxreport::setWindowRect(WindowRect r) {
  setWindowState(windowState() & ~Qt::WindowMaximized);
  placeOnMain(*this, r);
}

void frmvxreport::setEditorCaption(const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); }
std::string frmvxreport::editorCaption() const { return windowTitle().toStdString(); }
WindowRect frmvxreport::mainArea() const { return mainAreaOf(); }

void frmvxreport::maximise() {
  const WindowRect main = mainAreaOf();
  setGeometry(QRect(0, 0, main.width, main.height).translated(mainOrigin()));
  setWindowState(windowState() | Qt::WindowMaximized);
}

bool frmvxreport::maximised() const { return windowState() & Qt::WindowMaximized; }

void frmvxreport::Requery(int page) { logic_.Requery(page); }

void frmvxreport::rollTabs() {
  tabsHeight_ = rolledHeight(tabsHeight_);
  if (vxrepset* set = logic_.formSet()) set->storeSetting("RequestEditorRollup", tabsHeight_ <= 40 ? "Up" : "Down");
  layout();
}

void frmvxreport::layout() {
  if (!tabsWidget_ || layingOut_ || closing_) return;
  layingOut_ = true;
  const WindowRect main = mainAreaOf();
  WindowRect here = windowRect();
  if (!maximised() && here.left + here.width > main.width) setWindowRect({0, here.top, main.width - 10, here.height});
  // A bar too wide for one row takes more rows.
  const int barHeight =
      barWidget_->hasHeightForWidth() ? barWidget_->heightForWidth(width()) : barWidget_->sizeHint().height();
  barWidget_->setGeometry(0, 0, width(), barHeight);
  tabsWidget_->setVisible(bar_->pinPressed());
  int top = barHeight;
  if (!tabsWidget_->isHidden()) {
    tabsWidget_->setGeometry(1, barHeight, width() - 2, tabsHeight_);
    top = barHeight + tabsHeight_ + 1;
  }
  scroll_->setGeometry(0, top, width(), std::max(0, height() - top));
  const int room = scroll_->viewport()->height() - 5;
  // The page width, or the width of columns that run past it.
  const int wide = std::max(logic_.nRealWidth, preview_ ? preview_->columnsWidth() : 0);
  previewWidget_->resize(wide, std::max(previewWidget_->height(), room));
  layingOut_ = false;
  logic_.laidOut(windowRect(), maximised(), height() <= minimumHeight(), width() <= minimumWidth());
}

void frmvxreport::runModal() { ui::showModal(*this); }

void frmvxreport::closeWindow() {
  closing_ = true;
  if (isVisible()) done(QDialog::Accepted);
}

void frmvxreport::reject() {
  if (closing_ || logic_.CloseBox()) {
    closing_ = true;
    QDialog::reject();
  }
}

void frmvxreport::restoreMenuBar() {
  QMainWindow* main = mainWindow();
  if (!designerBar_ || !main) return;
  main->layout()->setMenuBar(nullptr);
  designerBar_->hide();
  designerBar_->deleteLater();
  designerBar_.clear();
  if (mainBar_) {
    main->layout()->setMenuBar(mainBar_);
    mainBar_->show();
  }
  mainBar_.clear();
}

void frmvxreport::installMenuBar() {
  QMainWindow* main = mainWindow();
  if (!main || designerBar_) return;
  std::unique_ptr<QMenuBar> bar = madeByName<QMenuBar>("vxreqedit", "vxlivedesign");
  QMenuBar* designer = bar ? bar.release() : new QMenuBar;
  designer->setObjectName("vxreqedit");
  mainBar_ = main->menuWidget();
  if (mainBar_) {
    main->layout()->setMenuBar(nullptr);
    mainBar_->hide();
  }
  main->setMenuBar(designer);
  designerBar_ = designer;
}

void frmvxreport::highlightBand(int tab) {
  if (preview_) preview_->HighlightTab(tab);
}

void frmvxreport::activated() {
  // An activation that the window system delivers after the window closed is none.
  if (!isVisible()) return;
  if (logic_.activated()) Timer1->setEnabled(true);
}

// The floating Workbench is a tool window of this one, but a window manager raises a modal window above
// the tool windows it owns (openbox does, when it is clicked and when a dialog over it ends), and one that
// was shown before this window was mapped is not stacked with it at all. So each activation and each
// click of this window puts the Workbench back above it.
void frmvxreport::raiseWorkbench() {
  vxrepset* set = logic_.formSet();
  auto* floating = set ? dynamic_cast<QWidget*>(set->Form2()) : nullptr;
  if (floating && floating->isVisible() && isVisible()) floating->raise();
}

bool frmvxreport::event(QEvent* e) {
  const bool handled = ui::vxform::event(e);
  if (e->type() == QEvent::WindowActivate) {
    activated();
    raiseWorkbench();
  }
  return handled;
}

bool frmvxreport::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonPress)
    if (auto* w = qobject_cast<QWidget*>(watched); w && w->window() == this) raiseWorkbench();
  return ui::vxform::eventFilter(watched, e);
}

void frmvxreport::showEvent(QShowEvent* e) {
  ui::vxform::showEvent(e);
  // A click anywhere in the window raises it: the Workbench goes back above it.
  qApp->installEventFilter(this);
  // A window shown without a window system (an unattended run) is never activated by one.
  if (!shownOnce_) {
    shownOnce_ = true;
    activated();
  }
}

void frmvxreport::hideEvent(QHideEvent* e) {
  // A window that closes within a second of its activation puts up no menu bar afterwards: the bar would
  // stand on the main screen over the next window and take its keys (Ctrl+R among them). Showing and
  // activating the window again starts the count again.
  if (Timer1) Timer1->setEnabled(false);
  qApp->removeEventFilter(this);
  ui::vxform::hideEvent(e);
}

void frmvxreport::resizeEvent(QResizeEvent* e) {
  ui::vxform::resizeEvent(e);
  layout();
}

void frmvxreport::moveEvent(QMoveEvent* e) {
  ui::vxform::moveEvent(e);
  logic_.moved(windowRect(), height() <= minimumHeight(), width() <= minimumWidth());
}

void frmvxreport::keyPressEvent(QKeyEvent* e) {
  const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
  if (enter && (e->modifiers() & Qt::ControlModifier)) {
    logic_.closeFilterLine();
    return;
  }
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
    bar_->click("cmdClose");
    return;
  }
  ui::vxform::keyPressEvent(e);
}

}  // namespace workbench
