#include "workbench/frmvxreport.h"

#include <QApplication>
#include <QCheckBox>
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

#include "model/crqstitem.h"
#include "model/orequest.h"
#include "model/textrules.h"
#include "runtime/error.h"
#include "runtime/runtime.h"
#include "runtime/script/scriptstate.h"
#include "shell/handlers.h"
#include "shell/newobj.h"
#include "ui/basecontrols.h"
#include "ui/designerbases.h"
#include "ui/newobj.h"
#include "ui/qthost.h"
#include "ui/showmodal.h"
#include "workbench/cntfilteredit.h"
#include "workbench/cnttabcontainer.h"
#include "workbench/vxrepset.h"

namespace workbench {

namespace {

// A class made by name through the layer, or nullptr when it is not there (yet).
template <class T>
std::unique_ptr<T> madeByName(const char* className, const char* library) {
  try {
    return ui::newobjAs<T>(className, library);
  } catch (const rt::ScriptStopped&) {
    throw;
  } catch (const rt::Error&) {
    return nullptr;
  }
}

QMainWindow* mainWindow() {
  if (!rt::current().hasHost()) return nullptr;
  auto* host = dynamic_cast<ui::QtHost*>(&rt::current().host());
  return host ? host->mainWindow() : nullptr;
}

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

// ---- the tab frame

struct PageInfo {
  const char* caption;
  const char* className;  // the panel made at creation; none for page 2, which follows the request type
  const char* library;
};
constexpr PageInfo kPages[6] = {
    {"Request \\<Info", "cntgeneral_rdf", "vxui"},      {"\\<Data Items", nullptr, nullptr},
    {"\\<Filters", "cntfilteredit_rdf", "vxui"},        {"\\<Sort/Group", "cntsortfull_rdf", "vxui"},
    {"\\<Output", "cntoutputoptions_rdf", "vxui"},      {"Custom \\<Processing", "cntspecproc", "vxworkbench"},
};

class StandInTabs : public QTabWidget, public TabFrame {
 public:
  StandInTabs(PanelHost& host, QWidget* parent) : QTabWidget(parent), host_(host) {
    setObjectName("Tabs");
    for (int page = 1; page <= 6; ++page) {
      auto* holder = new QWidget;
      auto* box = new QVBoxLayout(holder);
      box->setContentsMargins(12, 4, 12, 4);
      addTab(holder, ui::qtCaption(kPages[page - 1].caption));
      if (kPages[page - 1].className) addPanel(page, kPages[page - 1].className, kPages[page - 1].library);
    }
  }

  int ActivePage() const override { return currentIndex() + 1; }
  void setActivePage(int page) override {
    if (page >= 1 && page <= count()) setCurrentIndex(page - 1);
  }
  int PageCount() const override { return count(); }
  bool frameShown() const override { return !isHidden(); }
  int frameHeight() const override { return QWidget::height(); }
  void setRequest(std::shared_ptr<model::orequest> request) override { request_ = std::move(request); }
  void EnableTabs() override {
    if (!request_) return;
    const bool items = request_->columns() && request_->columns()->Count() > 0;
    const std::string type = request_->text("RequestType");
    const bool crossTab = model::beginsWith(type, "Cross") || model::beginsWith(type, "X");
    const bool formFill = model::beginsWith(type, "Form Fill");
    for (int page = 1; page <= count(); ++page) {
      bool on = page <= 2 || items;
      if (page == 4 && (crossTab || formFill)) on = false;
      if (page == 6 && formFill) on = false;
      setTabEnabled(page - 1, on);
    }
  }
  void setPageEnabled(int page, bool enabled) override {
    if (page >= 1 && page <= count()) setTabEnabled(page - 1, enabled);
  }
  bool hasPanel(int page) const override { return panels_.count(page) > 0; }
  void addPanel(int page, const std::string& className) override { addPanel(page, className, "vxui"); }
  void requeryPanel(int page) override {
    cnttabcontainer* panel = panelOf(page);
    if (!panel || !request_) return;
    try {
      panel->Requery(request_);
    } catch (const rt::ScriptStopped&) {
      throw;
    } catch (const rt::Error& e) {
      shell::vxerroru(e.number(), e.message(), panel->metaObject()->className(), 0);
    }
  }
  void updatePanel(int page) override {
    if (cnttabcontainer* panel = panelOf(page)) panel->Update();
  }
  void enablePanel(int page, bool on) override {
    if (cnttabcontainer* panel = panelOf(page)) panel->Enable(on);
  }
  bool storeOpenLine(int page) override {
    cnttabcontainer* panel = panelOf(page);
    return !panel || panel->storeOpenLine();
  }

 private:
  void addPanel(int page, const std::string& className, const std::string& library) {
    if (page < 1 || page > count() || hasPanel(page)) return;
    std::unique_ptr<cnttabcontainer> made = madeByName<cnttabcontainer>(className.c_str(), library.c_str());
    cnttabcontainer* panel = made ? made.release() : new cnttabcontainer;
    panel->setObjectName("Interface");
    if (auto* filters = qobject_cast<cntfilteredit*>(panel)) filters->setHost(&host_);
    widget(page - 1)->layout()->addWidget(panel);
    panel->show();
    panels_[page] = panel;
  }
  cnttabcontainer* panelOf(int page) const {
    auto found = panels_.find(page);
    return found == panels_.end() ? nullptr : found->second.data();
  }

  PanelHost& host_;
  std::shared_ptr<model::orequest> request_;
  std::map<int, QPointer<cnttabcontainer>> panels_;
};

// ---- the button bar

class StandInBar : public QFrame, public ButtonBar {
 public:
  explicit StandInBar(frmvxreport& window) : QFrame(&window), window_(window) {
    setObjectName("cntButtons");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    DesignLogic& logic = window.logic();
    add(row, "cmdRun", "\\<Run", [&logic] { logic.Run(); });
    add(row, "cmdPreview", "\\<Preview", [&logic] { logic.Preview(); });
    add(row, "cmdSQL", "Show S\\<QL...", [&logic] { logic.ShowSQL(); });
    add(row, "cmdSave", "\\<Save", [&logic] { logic.Save(); });
    add(row, "cmdSaveAs", "Save \\<As...", [&logic] { logic.SaveAs(); });
    add(row, "cmdClose", "\\<Close", [&logic] { logic.Close(); })->cancel = true;
    add(row, "cmdHelp", "\\<Help...", [&logic] { logic.ShowHelp(); });
    row->addStretch();
    add(row, "cmdBrowseData", "\\<View Data...", [&logic] { logic.ViewData(); });
    pin_ = new QCheckBox(ui::qtCaption("Doc\\<ked"), this);
    pin_->setObjectName("chkPin");
    pin_->setChecked(true);
    pin_->hide();
    connect(pin_, &QCheckBox::toggled, this, [this](bool docked) { pinChanged(docked); });
    row->addWidget(pin_);
    auto* hide = new QToolButton(this);
    hide->setObjectName("cmdHide");
    hide->setText(ui::qtCaption("Ro\\<ll"));
    hide->setToolTip("Roll-up the workbench");
    connect(hide, &QToolButton::clicked, &window, &frmvxreport::rollTabs);
    row->addWidget(hide);
  }

  bool pinPressed() const override { return pin_->isChecked(); }
  void setPinPressed(bool pressed) override {
    if (pin_->isChecked() == pressed)
      pinChanged(pressed);
    else
      pin_->setChecked(pressed);
  }
  void showPin() override { pin_->show(); }
  void pressRollup() override { window_.rollTabs(); }
  bool saveEnabled() const override { return button("cmdSave")->isEnabled(); }
  void setSaveEnabled(bool enabled) override { button("cmdSave")->setEnabled(enabled); }
  std::string closeCaption() const override { return closeCaption_; }
  void setCloseCaption(const std::string& caption) override {
    closeCaption_ = caption;
    button("cmdClose")->setText(ui::qtCaption(caption));
  }
  bool verbEnabled(std::string_view member) const override {
    const QAbstractButton* b = button(member);
    return b && b->isEnabled();
  }
  void setVerbEnabled(std::string_view member, bool enabled) override {
    if (QAbstractButton* b = button(member)) b->setEnabled(enabled);
  }
  bool click(std::string_view member) override {
    QAbstractButton* b = member == "chkPin" ? pin_ : button(member);
    if (!b) b = findChild<QAbstractButton*>(QString::fromUtf8(member.data(), static_cast<int>(member.size())));
    if (!b) return false;
    b->click();
    return true;
  }

 private:
  ui::vxcmdbtn* add(QHBoxLayout* row, const char* member, const char* caption, std::function<void()> act) {
    auto* b = new ui::cmdrolloverbutton(caption, this);
    b->setObjectName(member);
    connect(b, &QPushButton::clicked, this, [act = std::move(act)] { act(); });
    row->addWidget(b);
    buttons_[member] = b;
    return b;
  }
  QAbstractButton* button(std::string_view member) const {
    auto found = buttons_.find(std::string(member));
    return found == buttons_.end() ? nullptr : found->second;
  }
  void pinChanged(bool docked) {
    vxrepset* set = window_.logic().formSet();
    if (!set) return;
    if (docked)
      set->Dock();
    else
      set->Undock();
  }

  frmvxreport& window_;
  QCheckBox* pin_;
  std::map<std::string, QAbstractButton*> buttons_;
  std::string closeCaption_ = "\\<Close";
};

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

// ---- the floating Workbench, until it is registered

class StandInWorkbench : public QWidget, public FloatingView {
 public:
  explicit StandInWorkbench(QWidget* parent = nullptr) : QWidget(parent, Qt::Tool) {
    setObjectName("frmreqedit");
    setMinimumSize(406, 265);
    resize(420, designedHeight());
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    tabsWidget_ = makeTabFrame(*this, this);
    tabs_ = dynamic_cast<TabFrame*>(tabsWidget_);
    box->addWidget(tabsWidget_);
    box->addWidget(new QStatusBar(this));
  }
  void setFormSet(vxrepset* formSet) override { formSet_ = formSet; }
  void setRequest(std::shared_ptr<model::orequest> request) override { tabs_->setRequest(std::move(request)); }
  TabFrame& Tabs() override { return *tabs_; }
  WindowRect windowRect() const override {
    const QRect g = geometry().translated(-mainOrigin());
    return {g.x(), g.y(), g.width(), g.height()};
  }
  void setWindowRect(WindowRect r) override {
    setGeometry(QRect(r.left, r.top, r.width, r.height).translated(mainOrigin()));
  }
  void setEditorCaption(const std::string& caption) override { setWindowTitle(QString::fromStdString(caption)); }
  std::string editorCaption() const override { return windowTitle().toStdString(); }
  bool isShown() const override { return !isHidden(); }
  void setShown(bool shown) override { setVisible(shown); }
  void setSaveSize(bool) override {}
  WindowRect mainArea() const override { return mainAreaOf(); }
  int designedHeight() const override { return 282; }
  void layout() override {}

  void ShowChanges(bool noRedraw, bool reload) override {
    if (formSet_) formSet_->Form1()->ShowChanges(noRedraw, reload);
  }
  void Requery(int page) override {
    if (formSet_) formSet_->Requery(page);
  }
  bool InFilter() const override { return inFilter_; }
  void setInFilter(bool on) override {
    inFilter_ = on;
    if (formSet_) formSet_->Form1()->setInFilter(on);
  }
  PanelHost* oForm() override { return formSet_ ? formSet_->Form1() : nullptr; }
  RequestPreview* Preview() override { return formSet_ ? formSet_->Form1()->Preview() : nullptr; }

 private:
  vxrepset* formSet_ = nullptr;
  QWidget* tabsWidget_;
  TabFrame* tabs_;
  bool inFilter_ = false;
};

// ---- the form set, made by name

template <class View>
std::shared_ptr<View> owned(QObject* object, View* view) {
  QPointer<QObject> guard(object);
  return std::shared_ptr<View>(view, [guard](View*) {
    if (guard) guard->deleteLater();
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
    auto* standIn = new StandInWorkbench;
    form2.reset(standIn);
    floating = standIn;
    floatingWidget = standIn;
  }
  // The floating Workbench is a tool window of the design window, so it stays usable while the design
  // window runs modally.
  floatingWidget->setParent(designWidget, Qt::Tool);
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
  if (made && dynamic_cast<TabFrame*>(made.get())) {
    made->setParent(parent);
    return made.release();
  }
  return new StandInTabs(host, parent);
}

// ---- frmvxreport

frmvxreport::frmvxreport(QWidget* parent) : ui::vxform(parent), logic_(*this) {
  setObjectName("frmvxreport");
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
  setMinimumSize(553, 467);
  vxhelpno = rt::Value::number(1000);
  setProperty("HelpContextID", 326);

  std::unique_ptr<QWidget> bar = madeByName<QWidget>("cntreqbuttons_rdf", "vxui");
  if (bar && dynamic_cast<ButtonBar*>(bar.get())) {
    bar->setParent(this);
    barWidget_ = bar.release();
  } else {
    barWidget_ = new StandInBar(*this);
  }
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

void frmvxreport::setRequest(std::shared_ptr<model::orequest> request) {
  request_ = request;
  tabs_->setRequest(std::move(request));
}

WindowRect frmvxreport::windowRect() const {
  const QRect g = geometry().translated(-mainOrigin());
  return {g.x(), g.y(), g.width(), g.height()};
}

void frmvxreport::setWindowRect(WindowRect r) {
  setWindowState(windowState() & ~Qt::WindowMaximized);
  setGeometry(QRect(r.left, r.top, r.width, r.height).translated(mainOrigin()));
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
  tabsHeight_ = tabsHeight_ == 30 ? 277 : 30;
  if (vxrepset* set = logic_.formSet()) set->storeSetting("RequestEditorRollup", tabsHeight_ <= 40 ? "Up" : "Down");
  layout();
}

void frmvxreport::layout() {
  if (!tabsWidget_ || layingOut_ || closing_) return;
  layingOut_ = true;
  const WindowRect main = mainAreaOf();
  WindowRect here = windowRect();
  if (!maximised() && here.left + here.width > main.width) setWindowRect({0, here.top, main.width - 10, here.height});
  const int barHeight = barWidget_->sizeHint().height();
  barWidget_->setGeometry(0, 0, width(), barHeight);
  tabsWidget_->setVisible(bar_->pinPressed());
  int top = barHeight;
  if (!tabsWidget_->isHidden()) {
    tabsWidget_->setGeometry(1, barHeight, width() - 2, tabsHeight_);
    top = barHeight + tabsHeight_ + 1;
  }
  scroll_->setGeometry(0, top, width(), std::max(0, height() - top));
  const int room = scroll_->viewport()->height() - 5;
  previewWidget_->resize(logic_.nRealWidth, std::max(previewWidget_->height(), room));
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
  std::unique_ptr<QMenuBar> bar = madeByName<QMenuBar>("vxreqedit", "");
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
  if (logic_.activated()) Timer1->setEnabled(true);
}

bool frmvxreport::event(QEvent* e) {
  const bool handled = ui::vxform::event(e);
  if (e->type() == QEvent::WindowActivate) activated();
  return handled;
}

void frmvxreport::showEvent(QShowEvent* e) {
  ui::vxform::showEvent(e);
  // A window shown without a window system (an unattended run) is never activated by one.
  if (!shownOnce_) {
    shownOnce_ = true;
    activated();
  }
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
