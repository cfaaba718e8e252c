/*
 * Lets the user edit what one dashboard step keeps: its timeout, its filter answers and its chart
 * options. The constructor reads the step's row in TMP_BATCH and fills the controls; edits stay in
 * the dialog until ok() gathers them into a DashStep and stores it. A storing error is kept in
 * failure_ and reported by openRequestDashboardOptions once the dialog has closed. The request
 * manager reaches that function through a service slot filled at program start. A separate
 * scheduler window shows choices that cannot be used.
 */
#include "exchange/dashoptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "exchange/chartoptionspanel.h"
#include "reqmgr/exchangeservices.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/handlers.h"
#include "ui/newobj.h"
#include "ui/showmodal.h"

namespace exchange {

namespace {

std::string trim(std::string_view s) { return std::string(rt::chars::trim(s)); }

// Gives an empty text for a null object, an unknown property or a value that is not text, so
// callers need no checks of their own.
std::string textOf(const rt::ObjectRef& o, std::string_view property) {
  rt::Value v;
  return o && o->getProperty(property, v) && v.isText() ? v.asString() : std::string();
}

}  // namespace

vxreqdashoptions::vxreqdashoptions(const rt::ObjectRef& req, const std::string& request, uint32_t stepRecord,
                                   QWidget* parent)
    : ui::vxform(parent) {
  setObjectName("vxreqdashoptions");
  vxhelpno = rt::Value::number(296);
  cRequest = request;
  step_ = findStepRow(request, stepRecord);
  std::string code, askatrun;
  int timeout = 0;
  // Without a step row the dialog still opens, with timeout 0, no stored answers and the default
  // chart options. With one, TMP_BATCH is left standing on that row.
  if (step_) {
    rt::WorkArea& a = rt::session().byAlias("TMP_BATCH");
    a.goTo(step_);
    timeout = static_cast<int>(a.get("timeout").asNumber());
    code = a.get("out_b4gen").asString();
    askatrun = a.get("askatrun").asString();
  }
  setCaption("Request Dashboard Options - " + trim(request) + " - " + textOf(req, "Description"));

  auto* layout = new QVBoxLayout(this);
  auto* wait = new QGridLayout;
  auto* question = new QLabel(
      tr("If a dialog appears requesting information, how long should Kelvane! wait before continuing without a "
         "response?"),
      this);
  question->setWordWrap(true);
  timeout_ = new QSpinBox(this);
  timeout_->setObjectName("txtTimeout");
  // The range must be set before the value: a spin box starts with 0 to 99 and would cut a stored
  // 300 down to 99. A stored timeout above 9999 is shown as 9999.
  timeout_->setRange(0, 9999);
  timeout_->setValue(timeout);
  wait->addWidget(question, 0, 0, 1, 3);
  wait->addWidget(timeout_, 1, 0);
  wait->addWidget(new QLabel(tr("seconds"), this), 1, 1);
  wait->setColumnStretch(2, 1);
  layout->addLayout(wait);

  layout->addWidget(new QLabel(tr("Filter Runtime Parameters (double-click to edit)"), this));
  filters_ = new QTreeWidget(this);
  filters_->setObjectName("lstFilters");
  filters_->setColumnCount(3);
  filters_->setHeaderHidden(true);
  filters_->setRootIsDecorated(false);
  filters_->setColumnWidth(0, 250);
  filters_->setColumnWidth(1, 0);
  filters_->setColumnWidth(2, 100);
  filters_->setColumnHidden(1, true);
  answers_ = stepAnswers(req, askatrun);
  // Items are added in the order of answers_.rows, and editAnswer uses an item's position as the
  // index into that vector. Sorting the tree or leaving a row out would make it edit the wrong
  // answer.
  for (const FilterRow& r : answers_.rows) {
    auto* item = new QTreeWidgetItem(filters_, {QString::fromStdString(r.shown), r.asked ? "Yes" : "No",
                                                QString::fromStdString(r.answer)});
    if (!r.asked) item->setDisabled(true);
  }
  connect(filters_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item, int) { editAnswer(filters_->indexOfTopLevelItem(item)); });
  layout->addWidget(filters_);
  prompt_ = new QCheckBox(tr("Prompt for values"), this);
  prompt_->setObjectName("chkPrompt");
  prompt_->setChecked(answers_.promptForValues);
  layout->addWidget(prompt_);

  // The editor is made by its class name, so that a site can put its own in its place.
  chart_ = ui::newobjAs<cntchartoptions>("cntchartoptions", "vxworkbench").release();
  // Falls back to the built-in editor when the class name yields no cntchartoptions. Either way
  // the pointer has no owner until setParent gives it to the dialog.
  if (!chart_) chart_ = new cntchartoptions;
  chart_->setParent(this);
  // The entries have to be there before FillValues selects among them; in empty lists, legend
  // position 3 for example would match nothing.
  chart_->PopulateChartOptions();
  chart_->FillValues(code);
  layout->addWidget(chart_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &vxreqdashoptions::ok);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

void vxreqdashoptions::editAnswer(int row) {
  // The position is -1 for an item that is not at the top level, and rows that are not asked take
  // no answer. Both are turned away before the vector is indexed.
  if (row < 0 || static_cast<size_t>(row) >= answers_.rows.size() || !answers_.rows[row].asked) return;
  rt::InputRequest ask;
  ask.prompt = "Enter the filter responses";
  ask.title = "Kelvane!";
  ask.text = answers_.rows[row].answer;
  const rt::InputAnswer answer = rt::current().host().inputBox(ask);
  // Cancelling the box gives an empty answer; the row's shown text stays as it was.
  answers_.rows[row].answer = answer.ok ? answer.text : std::string();
  // The tree shows a copy of the answer, so both change together. Nothing is stored until OK is
  // pressed.
  filters_->topLevelItem(row)->setText(2, QString::fromStdString(answers_.rows[row].answer));
}

void vxreqdashoptions::ok() {
  // Must precede saveStepAnswers, which is handed answers_ and would otherwise get the tick as it
  // was when the dialog opened.
  answers_.promptForValues = prompt_->isChecked();
  DashStep step;
  step.timeout = timeout_->value();
  step.options = chart_->GetOptions();
  step.askatrun = saveStepAnswers(answers_);
  try {
    storeDashStep(cRequest, step_, step);
    failure_.clear();
  } catch (const rt::Error& e) {
    // The dialog closes on an error as well; the message outlasts it in failure_ for the caller to
    // report.
    failure_ = e.message();
  }
  accept();
}

void openRequestDashboardOptions(const std::string& request, uint32_t stepRecord) {
  const rt::ObjectRef req = findRequest(request);
  if (!req) return;
  // The dialog lives on the stack, so it still exists after showModal returns and its failure can
  // be read. An unknown request never gets this far and opens nothing.
  vxreqdashoptions dialog(req, request, stepRecord);
  ui::showModal(dialog);
  if (!dialog.failure().empty()) shell::vxerroru(1098, dialog.failure(), "vxreqdashoptions.ok", 0);
}

namespace {

// The scheduler form. The running row number places each block below the last: outputs in rows 1
// to 3, the interval in 4, the weekdays in 5, the time in 6 and the buttons in 7.
class vxschedulewindow : public ui::vxform {
 public:
  vxschedulewindow() {
    setObjectName("vxschedule");
    setCaption("Dashboard Scheduler");
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Output Options"), this), 0, 0, 1, 3);
    int row = 1;
    for (const char* output : {"PDF", "Publish on Inter/Intranet", "Public on Inter/Intranet (for mobile devices)"}) {
      grid->addWidget(new QCheckBox(tr(output), this), row, 0);
      grid->addWidget(new QLabel(tr("Location"), this), row, 1);
      grid->addWidget(new QLineEdit(this), row, 2);
      ++row;
    }
    grid->addWidget(new QLabel(tr("Run Every"), this), row, 0);
    auto* every = new QComboBox(this);
    every->addItems({tr("Daily"), tr("Weekly"), tr("Monthly")});
    every->setCurrentIndex(-1);
    grid->addWidget(every, row++, 1, 1, 2);
    auto* days = new QGridLayout;
    int d = 0;
    for (const char* day : {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"}) {
      // Four days to a line: Monday to Thursday fill the first, Friday to Sunday the second.
      days->addWidget(new QCheckBox(tr(day), this), d / 4, d % 4);
      ++d;
    }
    grid->addLayout(days, row++, 0, 1, 3);
    grid->addWidget(new QLabel(tr("Time:"), this), row, 0);
    grid->addWidget(new QLineEdit(this), row++, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, row, 0, 1, 3);
    // No scheduler or publishing stands behind the choices, and nothing chosen is kept: they stand
    // greyed, saying why; only OK and Cancel work.
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      // The button box must be skipped because disabling a widget also disables its children, here
      // OK and Cancel. Only direct children are visited, which is why each control above is
      // created with the window as its parent.
      if (w == buttons || qobject_cast<QLabel*>(w)) continue;
      w->setEnabled(false);
      w->setToolTip(tr("Not available on this platform"));
    }
  }
};

// Also made by class name, for the dashboard options' "Schedule..." button.
const ui::QtClassRegistrar scheduler{"vxschedule", "", [](shell::ObjectArgs&) -> QObject* { return new vxschedulewindow; }};

// The variable exists for its initialiser, which runs at program start and puts the dialog into
// the request manager's service slot.
const bool registered = [] {
  reqmgr::exchangeServices().vxreqdashoptions = [](const std::string& request, uint32_t stepRecord) {
    openRequestDashboardOptions(request, stepRecord);
  };
  return true;
}();

}  // namespace

// Returns an empty text whichever button closes the window.
std::string vxschedule() {
  vxschedulewindow dialog;
  ui::showModal(dialog);
  return {};
}

}  // namespace exchange
