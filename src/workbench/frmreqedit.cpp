#include "workbench/frmreqedit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <climits>
#include <vector>

#include "runtime/filecase.h"
#include "shell/msgsvc.h"
#include "ui/newobj.h"
#include "workbench/frmvxreport.h"
#include "workbench/vxrepset.h"
#include "workbench/workbenchrules.h"

namespace workbench {

frmreqedit::frmreqedit(QWidget* parent) : ui::vxform(parent) {
  setObjectName("frmreqedit");
  setModal(false);
  // Above its design window (which raises it, frmvxreport.cpp), but not above every window of the
  // screen: the dialogs the editor opens over the design window stay in front of it.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowTitle("Workbench");
  setMinimumSize(406, 265);
  vxhelpno = rt::Value::number(2000);
  setProperty("HelpContextID", 335);
  resize(kDesignedWidth, kDesignedHeight);
  DefaultHeight = height();

  tabsWidget_ = makeTabFrame(*this, this);
  tabs_ = dynamic_cast<TabFrame*>(tabsWidget_);
  chkPin = new QToolButton(this);
  chkPin->setObjectName("chkPin");
  chkPin->setCheckable(true);
  chkPin->setToolTip("Click here to re-dock the Workbench");
  chkPin->setProperty("vxhelpno", 998);
  setButtonImage(*chkPin, "pinout.bmp", "Pin");
  connect(chkPin, &QToolButton::clicked, this, &frmreqedit::pinClicked);
  cmdHide = new QToolButton(this);
  cmdHide->setObjectName("cmdHide");
  cmdHide->setToolTip("Roll-up the workbench");
  cmdHide->setProperty("vxhelpno", 999);
  setButtonImage(*cmdHide, "wbup.gif", "Up");
  connect(cmdHide, &QToolButton::clicked, this, &frmreqedit::rollTabs);
  StatusBar = new QStatusBar(this);
  StatusBar->setSizeGripEnabled(false);
  // The pin and the roll-up button sit at the top right, beside the tabs.
  if (auto* frame = qobject_cast<QTabWidget*>(tabsWidget_)) {
    auto* corner = new QWidget;
    auto* row = new QHBoxLayout(corner);
    row->setContentsMargins(0, 0, 2, 0);
    row->setSpacing(0);
    row->addWidget(chkPin);
    row->addWidget(cmdHide);
    frame->setCornerWidget(corner, Qt::TopRightCorner);
    cornered_ = true;
  }
}

frmreqedit::~frmreqedit() = default;

void frmreqedit::setRequest(std::shared_ptr<model::orequest> request) {
  request_ = request;
  tabs_->setRequest(std::move(request));
}

WindowRect frmreqedit::windowRect() const { return rectOnMain(*this); }
void frmreqedit::setWindowRect(WindowRect r) { placeOnMain(*this, r); }

void frmreqedit::setEditorCaption(const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); }
std::string frmreqedit::editorCaption() const { return windowTitle().toStdString(); }
WindowRect frmreqedit::mainArea() const { return mainAreaOf(); }
void frmreqedit::setHelpTopic(int topic) { setProperty("HelpContextID", topic); }

void frmreqedit::storeSetting(const char* name, const std::string& value) const {
  if (formSet_) formSet_->storeSetting(name, value);
}

void frmreqedit::layout() {
  if (layingOut_) return;
  layingOut_ = true;
  Resized = true;
  if (request_ && lSaveSize) {
    storeSetting("RequestWorkBenchHeight", std::to_string(height()));
    storeSetting("RequestWorkBenchWidth", std::to_string(width()));
  }
  const int statusHeight = StatusBar->sizeHint().height();
  const int tabsHeight = lRolled ? kFloatingRolled : std::max(kFloatingRolled, height() - statusHeight);
  tabsWidget_->setGeometry(0, 0, width() - 1, tabsHeight);
  StatusBar->setGeometry(0, tabsHeight, width(), statusHeight);
  if (!cornered_) {
    const int button = 22;
    cmdHide->setGeometry(width() - 2 - button, 0, button, button);
    chkPin->setGeometry(width() - 2 - 2 * button, 0, button, button);
    cmdHide->raise();
    chkPin->raise();
  }
  layingOut_ = false;
  // An error of the site's program at this event goes to the error handler.
  shell::hook("DESIGNER RESIZE");
}

namespace {

// Lays a widget out at a size as its resize does, also while its window is hidden (when Qt keeps the
// resize for the showing).
void layOutAt(QWidget& w, QSize size) {
  const QSize old = w.size();
  w.resize(size);
  QResizeEvent resized(size, old);
  QCoreApplication::sendEvent(&w, &resized);
}

// The least size from `start` on at which every control the panel shows lies inside it: the panels place
// their controls from their width and height, so the panel grows until nothing reaches past its edges.
// A control that keeps reaching past by as much after the panel grew follows the panel's edge: growing
// does not help it, and the panel stops there.
QSize controlsSize(QWidget& panel, QSize start) {
  QSize size = start;
  int lastOverWidth = INT_MAX, lastOverHeight = INT_MAX;
  for (int pass = 0; pass < 8; ++pass) {
    layOutAt(panel, size);
    QRect used;
    for (QWidget* w : panel.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (!w->isHidden() && !w->isWindow()) used |= w->geometry();
    const int overWidth = used.right() + 1 - size.width(), overHeight = used.bottom() + 1 - size.height();
    QSize next = size;
    if (overWidth > 0 && overWidth < lastOverWidth) next.setWidth(size.width() + overWidth + 2);
    if (overHeight > 0 && overHeight < lastOverHeight) next.setHeight(size.height() + overHeight + 2);
    if (next == size) break;
    lastOverWidth = overWidth, lastOverHeight = overHeight;
    size = next;
  }
  return size;
}

}  // namespace

void frmreqedit::fitControls() {
  auto* frame = qobject_cast<QTabWidget*>(tabsWidget_);
  if (!frame || lRolled) return;
  QSize wanted = size().expandedTo(QSize(kDesignedWidth, kDesignedHeight));
  // The pages first: each panel at the page's share of the window, grown to what its controls take; the
  // tab frame's least size then holds the largest of them with the tab bar and the frame around it.
  std::vector<std::pair<QWidget*, QSize>> minimums;
  const QSize page(std::max(1, wanted.width() - 8), std::max(1, wanted.height() - 60));
  for (int i = 0; i < frame->count(); ++i) {
    QWidget* panel = frame->widget(i) ? frame->widget(i)->findChild<QWidget*>("Interface") : nullptr;
    if (!panel) continue;
    minimums.emplace_back(panel, panel->minimumSize());
    panel->setMinimumSize(controlsSize(*panel, page));
  }
  const int statusHeight = StatusBar->sizeHint().height();
  const QSize framed = frame->minimumSizeHint();
  for (auto& [panel, minimum] : minimums) panel->setMinimumSize(minimum);
  wanted = wanted.expandedTo(QSize(framed.width() + 1, framed.height() + statusHeight));
  // Then the tab bar: its captions follow the frame's width, and every one is shown whole.
  for (int pass = 0; pass < 4; ++pass) {
    layOutAt(*frame, QSize(wanted.width() - 1, wanted.height() - statusHeight));
    const QWidget* corner = frame->cornerWidget(Qt::TopRightCorner);
    const int bar = frame->tabBar()->sizeHint().width() + (corner ? corner->sizeHint().width() : 0) + 8;
    if (bar <= wanted.width() - 1) break;
    wanted.setWidth(bar + 1);
  }
  // On the main window: moved in from its right and bottom edges rather than made smaller.
  WindowRect r = windowRect();
  const WindowRect main = mainArea();
  r.width = wanted.width(), r.height = wanted.height();
  if (main.width > 0) {
    r.width = std::min(r.width, main.width), r.height = std::min(r.height, main.height);
    r.left = std::max(0, std::min(r.left, main.width - r.width));
    r.top = std::max(0, std::min(r.top, main.height - r.height));
  }
  setWindowRect(r);
  DefaultHeight = height();
  layout();
}

void frmreqedit::resizeEvent(QResizeEvent* event) {
  ui::vxform::resizeEvent(event);
  layout();
}

void frmreqedit::moveEvent(QMoveEvent* event) {
  ui::vxform::moveEvent(event);
  if (!request_ || !lSaveSize) return;
  const WindowRect r = windowRect();
  storeSetting("RequestWorkBenchLeft", std::to_string(r.left));
  storeSetting("RequestWorkBenchTop", std::to_string(r.top));
}

bool frmreqedit::event(QEvent* e) {
  const bool handled = ui::vxform::event(e);
  if (e->type() == QEvent::WindowActivate && !Resized) layout();
  return handled;
}

void frmreqedit::rollTabs() {
  const int statusHeight = StatusBar->sizeHint().height();
  if (lRolled) {
    lRolled = false;
    setMinimumHeight(265);
    resize(width(), DefaultHeight);
    setButtonImage(*cmdHide, "wbup.gif", "Up");
  } else {
    lRolled = true;
    setMinimumHeight(kFloatingRolled + statusHeight);
    resize(width(), kFloatingRolled + statusHeight);
    setButtonImage(*cmdHide, "wbdown.gif", "Down");
  }
  layout();
}

void frmreqedit::rollTabsDown() {
  if (lRolled) rollTabs();
}

void frmreqedit::pinClicked() {
  if (formSet_ && formSet_->Form1()) formSet_->Form1()->cntButtons().setPinPressed(true);
  setButtonImage(*chkPin, chkPin->isChecked() ? "pinout.bmp" : "pinin.bmp", "Pin");
  chkPin->setChecked(false);
}

void frmreqedit::reject() {
  // The close box docks the Workbench and rolls the docked tabs once; the window itself stays.
  pinClicked();
  if (formSet_ && formSet_->Form1()) formSet_->Form1()->cntButtons().pressRollup();
}

void frmreqedit::showWindow() {
  if (formSet_ && formSet_->oRequest)
    for (int page = 1; page <= tabs_->PageCount(); ++page) tabs_->requeryPanel(page);
  const WindowRect main = mainArea();
  WindowRect r = windowRect();
  if (r.left < 0) r.left = 20;
  if (r.width + 20 > main.width) r.width = main.width - 40;
  setWindowRect(r);
  if (lRolled == false && tabsWidget_->height() <= kFloatingRolled) rollTabs();
  setVisible(true);
}

void frmreqedit::hideWindow() {
  const WindowRect r = windowRect();
  storeSetting("RequestWorkBenchTop", rightAligned(r.top));
  storeSetting("RequestWorkBenchLeft", rightAligned(r.left));
  storeSetting("RequestWorkBenchWidth", rightAligned(r.width));
  storeSetting("RequestWorkBenchHeight", rightAligned(r.height));
  setVisible(false);
}

void frmreqedit::ShowChanges(bool noRedraw, bool reload) {
  if (formSet_ && formSet_->Form1()) formSet_->Form1()->ShowChanges(noRedraw, reload);
}

void frmreqedit::Requery(int page) {
  if (formSet_) formSet_->Requery(page);
}

void frmreqedit::setInFilter(bool on) {
  inFilter_ = on;
  if (formSet_ && formSet_->Form1()) formSet_->Form1()->setInFilter(on);
}

PanelHost* frmreqedit::oForm() { return formSet_ ? formSet_->Form1() : nullptr; }
RequestPreview* frmreqedit::Preview() { return formSet_ && formSet_->Form1() ? formSet_->Form1()->Preview() : nullptr; }

namespace {
const ui::QtClassRegistrar registrar{"frmreqedit", "vxworkbench",
                                     [](shell::ObjectArgs&) -> QObject* { return new frmreqedit; }};
}  // namespace

}  // namespace workbench
