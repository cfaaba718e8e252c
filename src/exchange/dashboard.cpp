/*
 * Shows the charts of a dashboard run in one scrolling window and lets run-time code drive that
 * window. The registered class "dashboard" makes a DashboardObject, which creates the window
 * hidden and translates property and method names into calls on it. ADDSTEPRESULT has the current
 * step's result drawn and puts the chart on the canvas; arrange() later gives every chart its
 * place, on request, on a resize or when the window is activated. The canvas's child list is the
 * only record of the charts. The window can disappear before its run-time object does, so the
 * object checks its pointer before using it.
 */
#include "exchange/dashboard.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtCharts/QChartView>

#include "model/chartoptions.h"
#include "exchange/dashboardchart.h"
#include "exchange/dashboardlayout.h"
#include "exchange/dashoptions.h"
#include "exchange/vxbldchart.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/newobj.h"
#include "shell/runlog.h"
#include "shell/values.h"
#include "shell/vxbatch.h"
#include "ui/showmodal.h"

namespace exchange {

namespace {

constexpr int kButtonTop = 5, kButtonHeight = 25, kButtonWidth = 80;

std::string trim(std::string_view s) { return std::string(rt::chars::trim(s)); }

// The chart options of the step being run: the block of its command-table row, so that a step without
// one never takes the options of the step before; outside a command-table row, the value vxdash.
std::string stepOptions() {
  // The row counts only when the cursor is in use, stands on a record and has the field out_b4gen.
  // Such a row without a block gives an empty text and does not fall through to vxdash.
  rt::WorkArea* row = rt::session().find("VX_Batch");
  if (row && row->used() && !row->eof() && row->table().fieldIndex("out_b4gen") >= 0)
    return model::vxdashBlock(row->get("out_b4gen").asString()).value_or(std::string());
  return shell::textSetting("vxdash");
}

}  // namespace

dashboard::dashboard(QWidget* parent) : QDialog(parent) {
  setObjectName("dashboard");
  setWindowTitle(tr("Kelvane! Dashboard"));
  setWindowFlags(Qt::Window);
  resize(900, 600);
  scroll_ = new QScrollArea(this);
  // The canvas keeps the size arrange() gives it. A resizable widget would be stretched by the
  // scroll area instead.
  scroll_->setWidgetResizable(false);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  canvas_ = new QWidget;
  canvas_->setAutoFillBackground(true);
  scroll_->setWidget(canvas_);

  // Buttons stand 85 pixels apart from left 5, so indexes 0 to 3 start at 5, 90, 175 and 260.
  // Auto-default is off because a QDialog would otherwise let Enter press one of them.
  auto button = [this](const char* name, const QString& caption, int index) {
    auto* b = new QPushButton(caption, canvas_);
    b->setObjectName(name);
    b->setGeometry(5 + index * (kButtonWidth + 5), kButtonTop, kButtonWidth, kButtonHeight);
    b->setAutoDefault(false);
    return b;
  };
  cmdClose_ = button("cmdClose", tr("&Close"), 0);
  cmdPrint_ = button("cmdPrint", tr("&Print"), 1);
  cmdPublish_ = button("cmdPublish", tr("P&ublish.."), 2);
  cmdEmail_ = button("cmdEmail", tr("&Email"), 3);
  lblLayout_ = new QLabel(tr("Layout"), canvas_);
  lblLayout_->setObjectName("lblLayout");
  lblLayout_->setGeometry(5 + 4 * (kButtonWidth + 5) + 20, kButtonTop, 50, kButtonHeight);
  cboLayout_ = new QComboBox(canvas_);
  cboLayout_->setObjectName("cboLayout");
  cboLayout_->addItems({tr("1 Across"), tr("2 Across"), tr("3 Across")});
  cboLayout_->setCurrentIndex(-1);  // no entry chosen while two across
  cboLayout_->setGeometry(lblLayout_->geometry().right() + 5, kButtonTop, 100, kButtonHeight);

  connect(cmdClose_, &QPushButton::clicked, this, &QDialog::close);
  connect(cmdPublish_, &QPushButton::clicked, this, [] { vxschedule(); });
  // Neither printing nor mailing a dashboard is built: the buttons stand greyed.
  for (QPushButton* idle : {cmdPrint_, cmdEmail_}) {
    idle->setEnabled(false);
    idle->setToolTip(tr("Not available on this platform"));
  }
  // The signal activated comes only from a choice by the user, not from setCurrentIndex. Index 0
  // means one across, so "3 Across" at index 2 sets maxperrow to 3. With an orientation other than
  // 1 the number is stored but the layout ignores it.
  connect(cboLayout_, &QComboBox::activated, this, [this](int index) {
    maxperrow = index + 1;
    arrange();
  });
}

// Relies on QObject keeping children in the order they were added. Raising or lowering a chart
// would move it in that list, and so in the layout.
QList<QChartView*> dashboard::charts() const {
  QList<QChartView*> out;
  for (QObject* child : canvas_->children())
    if (auto* c = qobject_cast<QChartView*>(child)) out.push_back(c);
  return out;
}

// Reparenting makes the canvas the owner and also hides the widget, hence the show() after it. The
// chart has no proper place until the next arrange().
void dashboard::addChart(QChartView* chart) {
  chart->setParent(canvas_);
  chart->show();
}

void dashboard::arrange() {
  const QList<QChartView*> list = charts();
  // Shows every child first, the layout label and list included; those two are hidden again below
  // when there is a single chart.
  for (QObject* child : canvas_->children())
    if (auto* w = qobject_cast<QWidget*>(child)) w->setVisible(true);
  DashArea area;
  // The window's inner size less the scroll bar, known also before the window is first shown.
  scroll_->setGeometry(rect());
  area.width = std::max(0, width() - scroll_->verticalScrollBar()->sizeHint().width());
  area.height = height();
  area.buttonTop = cmdClose_->y();
  area.buttonHeight = cmdClose_->height();
  const DashArrangement placed = arrangeCharts(static_cast<int>(list.size()), area, maxperrow, orientation);
  lblLayout_->setVisible(placed.layoutShown);
  cboLayout_->setVisible(placed.layoutShown);
  // The canvas is at least as high as the window and grows only if a chart reaches lower. Five
  // charts two across in a window 600 high make three rows: the first starts at 5 + 25 + 2 = 32,
  // each is 568 / 3 = 189 high, and the last ends at 599, so the canvas stays at 600.
  int bottom = area.height;
  for (qsizetype i = 0; i < list.size() && i < static_cast<qsizetype>(placed.charts.size()); ++i) {
    const DashRect& r = placed.charts[static_cast<size_t>(i)];
    list[i]->setGeometry(r.left, r.top, r.width, r.height);
    bottom = std::max(bottom, r.top + r.height);
  }
  canvas_->resize(area.width, bottom);
}

// Draws the result cursor named by run_resultcursor, or the one named by rq_name when that is
// blank. The drawing is complete before the canvas is touched, so a failure to build it leaves the
// charts already there as they were. It does not place the new chart; arrange() does.
bool dashboard::addstepresult() {
  try {
    std::string alias = trim(shell::textSetting("run_resultcursor"));
    if (alias.empty()) alias = trim(shell::textSetting("rq_name"));
    const plat::ChartSpec drawing = dashboardChart(alias, stepOptions());
    addChart(plat::Chart(drawing).view());
    return true;
  } catch (const std::exception& e) {
    std::string why = "Error: " + std::string(e.what());
    // A run-time error has a message of its own, which is used in place of what().
    if (const auto* err = dynamic_cast<const rt::Error*>(&e)) why = "Error: " + err->message();
    // A dashboard step runs unattended: the step's command row and the error log say why its chart is
    // missing, and the next step runs.
    if (chartErrorsShown()) {
      rt::MessageRequest box;
      box.text = why;
      rt::current().host().messageBox(box);
    } else {
      shell::UpdBatch("error", rt::Value::memo(why));
      shell::logProblem(why);
    }
    return false;
  }
}

void dashboard::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  arrange();
}

// Charts may have been added since the last layout, so activating the window places them again.
// The base class handles the event first, and its answer is the one returned.
bool dashboard::event(QEvent* event) {
  const bool done = QDialog::event(event);
  if (event->type() == QEvent::WindowActivate) arrange();
  return done;
}

namespace {

// The window as a run-time object: what the request manager's driver and the dashboard steps ask of it.
class DashboardObject : public rt::Object {
 public:
  // The window has no parent; this object owns it. The QPointer turns null by itself when the
  // window is destroyed elsewhere, for instance on closing, which keeps the destructor from
  // deleting it twice. Copying is barred because two objects would then own one window.
  DashboardObject() : form_(new dashboard) {}
  ~DashboardObject() override { delete form_.data(); }
  DashboardObject(const DashboardObject&) = delete;
  DashboardObject& operator=(const DashboardObject&) = delete;

  std::string className() const override { return "dashboard"; }

  bool getProperty(std::string_view name, rt::Value& out) const override {
    const std::string n = upper(name);
    // Answered even when the window is gone, as false, so a caller can go on asking whether it is
    // still open. Every other property is then reported as unknown.
    if (n == "VISIBLE") return out = rt::Value::logical(form_ && form_->isVisible()), true;
    if (!form_) return false;
    if (n == "ORIENTATION") return out = rt::Value::number(form_->orientation), true;
    if (n == "MAXPERROW") return out = rt::Value::number(form_->maxperrow), true;
    if (n == "CAPTION") return out = rt::Value::text(form_->windowTitle().toStdString()), true;
    if (n == "WINDOWSTATE") return out = rt::Value::number(form_->isMaximized() ? 2 : form_->isMinimized() ? 1 : 0), true;
    if (n == "ALWAYSONTOP")
      return out = rt::Value::logical(form_->windowFlags().testFlag(Qt::WindowStaysOnTopHint)), true;
    if (n == "CHARTCOUNT") return out = rt::Value::number(static_cast<double>(form_->charts().size())), true;
    return false;
  }

  bool setProperty(std::string_view name, const rt::Value& v) override {
    const std::string n = upper(name);
    // Once the window is gone, these three are accepted without effect, while other names are
    // reported as unknown.
    if (!form_) return n == "VISIBLE" || n == "WINDOWSTATE" || n == "ALWAYSONTOP";
    // A value that is not numeric counts as 0. For MAXPERROW that still gives one chart a row,
    // since the layout uses at least 1. Neither layout property moves a chart before the next
    // arrange().
    auto number = [&] { return v.isNumeric() ? static_cast<int>(v.asNumber()) : 0; };
    if (n == "ORIENTATION") return form_->orientation = number(), true;
    if (n == "MAXPERROW") return form_->maxperrow = number(), true;
    if (n == "WINDOWSTATE") {
      // 2 is maximised, 1 minimised and any other number normal, matching what getProperty
      // returns.
      const int state = number();
      form_->setWindowState(state == 2 ? Qt::WindowMaximized : state == 1 ? Qt::WindowMinimized : Qt::WindowNoState);
      return true;
    }
    if (n == "ALWAYSONTOP") {
      const bool on = v.type() == rt::Type::Logical && v.asLogical();
      // Read before the flag changes, because Qt hides a visible window when its flags are set.
      // One that was showing has to be shown again; a hidden one stays hidden.
      const bool shown = form_->isVisible();
      form_->setWindowFlag(Qt::WindowStaysOnTopHint, on);
      if (shown) form_->show(), form_->raise();
      return true;
    }
    if (n == "VISIBLE") {
      form_->setVisible(v.type() == rt::Type::Logical && v.asLogical());
      return true;
    }
    return false;
  }

  // The return value says whether the method name is known, while the method's own answer goes
  // into result, which is true unless ADDSTEPRESULT replaces it.
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override {
    const std::string n = upper(name);
    result = rt::Value::logical(true);
    if (n == "RELEASE") {
      // Deleting clears the QPointer, so a second RELEASE deletes null and does nothing.
      delete form_.data();
      return true;
    }
    if (!form_) return n == "ARRANGE" || n == "SHOW" || n == "ADDSTEPRESULT" || n == "HIDE";
    if (n == "ARRANGE") {
      form_->arrange();
      return true;
    }
    if (n == "ADDSTEPRESULT") {
      result = rt::Value::logical(form_->addstepresult());
      return true;
    }
    if (n == "HIDE") {
      form_->hide();
      return true;
    }
    if (n == "SHOW") {
      const bool modal = !args.empty() && args[0].isNumeric() && args[0].asNumber() == 1;
      if (modal) {
        // Shown until the user closes it; afterwards the value holds no window.
        ui::showModal(*form_);
        // Closing a dialog normally only hides it, so the modal case deletes the window itself
        // once showModal returns.
        delete form_.data();
      } else {
        // Without a modal loop nobody waits for the close, so Qt deletes the window then and form_
        // becomes null.
        form_->setAttribute(Qt::WA_DeleteOnClose);
        form_->show();
      }
      return true;
    }
    return false;
  }

  dashboard* form() const { return form_.data(); }

 private:
  static std::string upper(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 127 can have.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
  }
  QPointer<dashboard> form_;
};

// A widget cannot exist without a QApplication, so in a process without one the class yields no
// object.
const shell::ClassRegistrar registrar{"dashboard", "", [](shell::ObjectArgs&) -> rt::ObjectRef {
                                        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
                                        return std::make_shared<DashboardObject>();
                                      }};

}  // namespace

// An empty reference or an object of another class fails the cast, and a closed window leaves
// form() null; each gives nullptr.
dashboard* dashboardOf(const rt::ObjectRef& object) {
  auto* o = dynamic_cast<DashboardObject*>(object.get());
  return o ? o->form() : nullptr;
}

}  // namespace exchange
