/*
 * Builds the "Run If" window and keeps its controls in step with a RunIfLogic, which holds the
 * rules. The constructor creates the controls, opens the logic with the working set's steps and
 * shows its state through fromLogic(). After that, a change of a condition box or option goes
 * through applyRule(): toLogic() reads the controls, enable() settles the choices, and fromLogic()
 * shows the outcome. OK reads the controls once more and leaves the conditions text in cresult.
 */
#include "exchange/runconditionsdialog.h"

#include <optional>

#include "ui/newobj.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "runtime/session/session.h"
#include "shell/batchfile.h"
#include "ui/basecontrols.h"

namespace exchange {

namespace {

// The request names of the working set's rows in stored order; empty without a working set.
// The requests of the working set's rows in stored order, and the place among them of the row `record`.
std::vector<std::string> workingSteps(uint32_t record, std::optional<size_t>& place) {
  std::vector<std::string> out;
  rt::WorkArea* set = rt::session().find(shell::kWorkingBatch);
  if (!set) return out;
  shell::KeepPosition keep(*set);
  for (uint32_t r = 1; r <= set->table().recordCount(); ++r) {
    set->goTo(r);
    if (set->deleted()) continue;
    // The place counts only rows that are not deleted, because it indexes the returned list: with
    // record 2 deleted, record 3 has place 1. A record that is 0 or deleted leaves the place
    // empty, and the logic then looks for the request name.
    if (r == record) place = out.size();
    out.push_back(set->get("request").asString());
  }
  return out;
}

// The order matters beyond the captions: scheduleDay() assumes that box 0 is Monday and box 6 is
// Sunday.
const char* const kWeekdaysShown[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
// The schedule's weekday (Sunday first) of a box as shown (Monday first).
size_t scheduleDay(size_t shown) { return (shown + 1) % 7; }

}  // namespace

vxbatchconditions::vxbatchconditions(const std::string& requestName, const std::string& b4gen, uint32_t stepRecord,
                                     QWidget* parent)
    : ui::frmdialog(parent), requestname(requestName) {
  setObjectName("vxbatchconditions");
  setCaption("Run If");
  auto* panel = new QWidget(this);
  auto* body = new QVBoxLayout(panel);
  body->setContentsMargins(8, 8, 8, 0);

  chkTime = new ui::vxchkbox("Time Conditions", panel);
  body->addWidget(chkTime);
  auto* time = new QGroupBox(panel);
  auto* timeGrid = new QGridLayout(time);
  optAlways = new QRadioButton(tr("Always"), time);
  optSpecific = new QRadioButton(tr("Specific Days"), time);
  // Radio buttons with the same parent exclude each other unless they are grouped. This box also
  // holds the hidden day-kind pair, so each pair needs a group of its own.
  auto* timeButtons = new QButtonGroup(this);
  timeButtons->addButton(optAlways);
  timeButtons->addButton(optSpecific);
  timeGrid->addWidget(optAlways, 0, 0);
  timeGrid->addWidget(optSpecific, 1, 0);
  for (size_t i = 0; i < 7; ++i) {
    chkDays[i] = new ui::vxchkbox(kWeekdaysShown[i], time);
    // Four boxes go in the first column and three in the second: Monday to Thursday fill rows 2 to
    // 5, Friday to Sunday rows 2 to 4. Row 6 is left for the day and month lists.
    timeGrid->addWidget(chkDays[i], 2 + static_cast<int>(i % 4), 1 + static_cast<int>(i / 4));
  }
  cboDay = new ui::vxcombobox(time);
  // The entry's index is the value the logic stores, 0 for every day and 15 for the 15th, so
  // nothing may be inserted before or between these entries. The month list works the same way.
  cboDay->addItem(tr("Every day"));
  for (int d = 1; d <= 31; ++d) cboDay->addItem(QString::number(d));
  cboMonth = new ui::vxcombobox(time);
  cboMonth->addItem(tr("Every month"));
  for (const char* m : kMonths) cboMonth->addItem(tr(m));
  auto* dayRow = new QHBoxLayout;
  dayRow->addWidget(cboDay);
  dayRow->addWidget(new ui::vxlabel("of", time));
  dayRow->addWidget(cboMonth);
  timeGrid->addLayout(dayRow, 6, 1, 1, 2);
  chkSpecificDate = new ui::vxchkbox("On a specific date", time);
  chkSpecificDate->hide();
  cboDayName = new ui::vxcombobox(time);
  for (const char* d : kWeekdaysShown) cboDayName->addItem(tr(d));
  cboDayName->hide();
  optDayOfWeek = new QRadioButton(tr("Day Of Week"), time);
  optCalendar = new QRadioButton(tr("Calendar Specific"), time);
  auto* kindButtons = new QButtonGroup(this);
  kindButtons->addButton(optDayOfWeek);
  kindButtons->addButton(optCalendar);
  optDayOfWeek->hide();
  optCalendar->hide();
  body->addWidget(time);

  chkSuccess = new ui::vxchkbox("Success / Fail Conditions", panel);
  body->addWidget(chkSuccess);
  auto* success = new QGroupBox(panel);
  auto* successGrid = new QGridLayout(success);
  optAllPrior = new QRadioButton(tr("All prior steps successful"), success);
  optStep = new QRadioButton(tr("Step"), success);
  auto* stepButtons = new QButtonGroup(this);
  stepButtons->addButton(optAllPrior);
  stepButtons->addButton(optStep);
  cboStep = new ui::vxcombobox(success);
  successGrid->addWidget(optAllPrior, 0, 0, 1, 2);
  successGrid->addWidget(optStep, 1, 0);
  successGrid->addWidget(cboStep, 1, 1);
  // The four results need their own group, or choosing one would clear the "All prior steps" or
  // "Step" option in the same box.
  auto* resultButtons = new QButtonGroup(this);
  const char* const results[] = {"Failed", "Did not fail", "Ran with results", "Ran without results"};
  for (size_t i = 0; i < 4; ++i) {
    optResult[i] = new QRadioButton(tr(results[i]), success);
    resultButtons->addButton(optResult[i]);
    successGrid->addWidget(optResult[i], 2 + static_cast<int>(i / 2), static_cast<int>(i % 2));
  }
  body->addWidget(success);

  chkCustom = new ui::vxchkbox("Custom Conditions", panel);
  body->addWidget(chkCustom);
  edtCustom = new QPlainTextEdit(panel);
  edtCustom->setMaximumHeight(60);
  body->addWidget(edtCustom);

  resize(440, 560);
  panel->setGeometry(0, 0, 440, 510);
  setInterface(panel);

  std::optional<size_t> edited;
  std::vector<std::string> steps = workingSteps(stepRecord, edited);
  logic_.open(requestName, b4gen, std::move(steps), edited);
  // Steps are added in the logic's order, so a list index is also an index into steps(); the
  // disabling below and logic_.step both depend on that.
  for (const RunIfStep& s : logic_.steps()) cboStep->addItem(QString::fromStdString(s.request));
  if (auto* model = qobject_cast<QStandardItemModel*>(cboStep->model()))
    for (size_t i = 0; i < logic_.steps().size(); ++i)
      if (!logic_.steps()[i].enabled) model->item(static_cast<int>(i))->setEnabled(false);
  fromLogic();

  // Connected only after the first fill. The weekday boxes and the lists are left out because no
  // enabling depends on them; toLogic() picks up their values at the next rule run or at OK.
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{chkTime, chkSuccess, chkCustom, optAlways,
                                                                   optSpecific, optAllPrior, optStep})
    connect(b, &QAbstractButton::toggled, this, [this] { applyRule(); });
}

// Reads every choice, not just the one that changed, so that the following fromLogic() does not
// put back old values. A list without a selection gives -1, which is also the logic's mark for
// none chosen.
void vxbatchconditions::toLogic() {
  logic_.timeConditions = chkTime->isChecked();
  logic_.specificDays = optSpecific->isChecked();
  // The boxes start on Monday and the schedule on Sunday: box 0 goes to flag 1, and box 6 to flag
  // 0.
  for (size_t i = 0; i < 7; ++i) logic_.weekdays[scheduleDay(i)] = chkDays[i]->isChecked();
  logic_.day = cboDay->currentIndex();
  logic_.month = cboMonth->currentIndex();
  logic_.successConditions = chkSuccess->isChecked();
  logic_.stepChosen = optStep->isChecked();
  logic_.step = cboStep->currentIndex();
  // With no result button checked, the logic keeps the result it had.
  for (size_t i = 0; i < 4; ++i)
    if (optResult[i]->isChecked()) logic_.result = static_cast<int>(i);
  logic_.customConditions = chkCustom->isChecked();
  logic_.customText = edtCustom->toPlainText().toStdString();
}

void vxbatchconditions::fromLogic() {
  updating_ = true;
  // Has to come before the controls are set, because enable() can itself change the day, month,
  // step and option choices shown below.
  const RunIfEnabled e = logic_.enable();
  chkTime->setChecked(logic_.timeConditions);
  (logic_.specificDays ? optSpecific : optAlways)->setChecked(true);
  for (size_t i = 0; i < 7; ++i) chkDays[i]->setChecked(logic_.weekdays[scheduleDay(i)]);
  cboDay->setCurrentIndex(logic_.day);
  cboMonth->setCurrentIndex(logic_.month);
  chkSuccess->setChecked(logic_.successConditions);
  (logic_.stepChosen ? optStep : optAllPrior)->setChecked(true);
  // An index beyond the list shows no selection, as -1 does.
  cboStep->setCurrentIndex(logic_.step < cboStep->count() ? logic_.step : -1);
  chkCustom->setChecked(logic_.customConditions);

  optAlways->setEnabled(e.timeGroup);
  optSpecific->setEnabled(e.timeGroup);
  for (ui::vxchkbox* d : chkDays) d->setEnabled(e.weekdays);
  cboDay->setEnabled(e.dayList);
  cboMonth->setEnabled(e.monthList);
  for (QWidget* w : std::initializer_list<QWidget*>{cboDayName, chkSpecificDate, optDayOfWeek, optCalendar})
    w->setEnabled(e.dayList);
  optAllPrior->setEnabled(e.successGroup);
  optStep->setEnabled(e.successGroup);
  cboStep->setEnabled(e.stepList);
  for (QRadioButton* r : optResult) r->setEnabled(e.resultGroup);
  edtCustom->setEnabled(e.customText);
  updating_ = false;
}

// An example: "Specific Days" is chosen while the month list has no selection. toLogic() stores
// -1, enable() raises it to 0, and fromLogic() shows "Every month".
void vxbatchconditions::applyRule() {
  // The setChecked calls in fromLogic() emit toggled as well. Without this guard the rule would
  // start again and read half-updated controls back into the logic.
  if (updating_) return;
  toLogic();
  fromLogic();
}

void vxbatchconditions::onOK() {
  toLogic();
  // Set before accept(), so that the result is in place when the dialog closes.
  cresult = logic_.conditionsText();
  accept();
}

void vxbatchconditions::onCancel() {
  // A word rather than an empty text, because OK gives an empty text when neither a schedule nor
  // success conditions are chosen.
  cresult = "Cancel";
  reject();
}

namespace {
// Made by class name too: the request name, the before-generation text and the step's record number.
const ui::QtClassRegistrar runIf{"vxbatchconditions", "", [](shell::ObjectArgs& args) -> QObject* {
  // A missing argument, or one that is not text, counts as an empty string.
  auto text = [&](size_t i) { return i < args.size() && args[i].isText() ? args[i].asString() : std::string(); };
  // Without a numeric third argument the record is 0, which matches no row since records count
  // from 1.
  const uint32_t record = args.size() > 2 && args[2].isNumeric() ? static_cast<uint32_t>(args[2].asNumber()) : 0;
  return new vxbatchconditions(text(0), text(1), record);
}};
}  // namespace

}  // namespace exchange
