/*
 * Decides how the guided wizard moves through a request: which steps it has, which buttons and
 * list entries are usable, and what each operation does. wizardInputs gathers the request's
 * settings, wizardButtons turns them into enabled states, and wizardEntries turns those into list
 * texts. The WizardPage operations act through the editor's verb and the rq_wizfin flag, and their
 * result tells the form whether to close. Preview and Finish also commit the page and run a verb
 * at once through dispatch; a refused commit ends them before the verb runs.
 */
#include "editor/windows/wizard.h"

#include "editor/edtbutton.h"
#include "editor/edtsummary.h"
#include "model/textrules.h"
#include "reqmgr/menubtn.h"
#include "reqmgr/state.h"
#include "runtime/expr/chars.h"
#include "runtime/runtime.h"
#include "shell/dialogs.h"
#include "shell/values.h"

namespace editor {

namespace {

using rt::Value;

std::string trimmed(std::string_view s) {
  return std::string(rt::chars::trim(s));
}
std::string upperTrim(std::string_view s) {
  return rt::chars::upper(trimmed(s));
}

// Only the first five characters of the interface word count: with the fallbacks, "Cross-Tab" is
// cut to "Cross" and "Labels" to "Label". The word is trimmed before the cut, so surrounding
// blanks do not use up the five.
bool typeIs(const char* word, const char* fallback) {
  return model::beginsWith(trimmed(shell::textSetting("rq_reqtype")),
                           trimmed(shell::textSetting(word, fallback)).substr(0, 5));
}

// Pages 1 to 5 stand at indexes 0 to 4, and wizardSteps relies on this when it exchanges index 1
// for the label step. The list is static, so wizardStep can hand out references into it.
const std::vector<WizardStep>& ordinarySteps() {
  static const std::vector<WizardStep> steps = {
      {1, "Step 1: Specify the Request Name", "lb_wizReqEdt",
       "Specify a Name and Description for the Request", "wizreqedt.bmp", 15},
      {2, "Step 2: Select Data Items", "lb_wizReqFld",
       "Select the Data Items to appear in the Request Output", "wizditem.bmp", 8},
      {3, "Step 3: Filter Request Results (Optional)", "lb_wizReqFlt",
       "Limit the Request Output by adding Filters", "wizfilter.bmp", 9},
      {4, "Step 4: Sort and Group Request Results (Optional)", "lb_wizReqSrt",
       "Specify the Sort Order and Output Grouping", "wizsort.bmp", 10},
      {5, "Step 5: Select Output Type", "lb_wizReqOut", "Select the Output type and Destination",
       "wizoutput.bmp", 11},
  };
  return steps;
}

const WizardStep& labelFieldsStep() {
  static const WizardStep step{2,
                               "Step 2: Select Data Items",
                               "lb_wizReqFldLabel",
                               "Choose the Label Type and Design the Label",
                               "wizditem.bmp",
                               12};
  return step;
}

// Page numbers and list positions part here: filters are page 3 but stand second, output is page 5
// but stands third. Going from one to the other has to pass through the list, as position() and
// choose() do.
const std::vector<WizardStep>& crossTabSteps() {
  static const std::vector<WizardStep> steps = {
      {1, "Step 1: Specify the Request Name", "lb_wizReqFldXtab",
       "Specify Row and Column Data Items to tabulate", "wizreqedt.bmp", 16},
      {3, "Step 2: Filter Request Results (Optional)", "lb_wizReqFlt",
       "Limit the Request Output by adding Filters", "wizfilter.bmp", 9},
      {5, "Step 3: Select Output Type", "lb_wizReqOut", "Select the Output type and Destination",
       "wizoutput.bmp", 11},
  };
  return steps;
}

// Case does not matter: "Report file" becomes "REPORT FILE" and passes.
bool previewType(std::string_view outType) {
  const std::string t = upperTrim(outType);
  return t.starts_with("REPORT") || t.starts_with("LABEL");
}

}  // namespace

bool wizardCrossTab() {
  return typeIs("lb_xtab", "Cross-Tab");
}
bool wizardLabels() {
  return typeIs("lb_labels", "Labels");
}

std::vector<WizardStep> wizardSteps() {
  if (wizardCrossTab()) return crossTabSteps();
  // A copy, because the label step replaces an entry and the shared static list has to stay as it
  // is for other requests.
  std::vector<WizardStep> steps = ordinarySteps();
  if (wizardLabels()) steps[1] = labelFieldsStep();
  return steps;
}

const WizardStep& wizardStep(int page) {
  const bool xtab = wizardCrossTab();
  // Both lists are lvalues of one type, so the choice binds a reference without copying and the
  // returned step stays valid. A cross-tab asked for page 2 or 4 finds nothing and gets its first
  // step.
  for (const WizardStep& s : xtab ? crossTabSteps() : ordinarySteps())
    if (s.page == page) return page == 2 && wizardLabels() ? labelFieldsStep() : s;
  return xtab ? crossTabSteps().front() : ordinarySteps().front();
}

std::string wizardPrompt(const WizardStep& step) {
  const std::string word = trimmed(shell::textSetting(step.word.c_str()));
  return word.empty() ? step.prompt : word;
}

std::string wizardVerb(int page) {
  switch (page) {
    case 2:
      return "FIELD";
    case 3:
      return "FILTER";
    case 4:
      return "SORT";
    case 5:
      return "OUTPUT";
    default:
      return "";
  }
}

// nameChecked keeps its default of -1 here, and wizardButtons lets -1 pass like 1: only a name
// already refused (0) blocks the first step.
WizardInputs wizardInputs(int page) {
  WizardInputs in;
  in.page = page;
  in.crossTab = wizardCrossTab();
  in.nameGiven = !trimmed(shell::textSetting("rq_name")).empty();
  in.itemsSelected = shell::numberSetting("fld_cnt") > 0;
  in.previewType = previewType(shell::textSetting("out_type"));
  in.saved = shell::flagSetting("rq_wizsav");
  return in;
}

WizardButtons wizardButtons(const WizardInputs& in) {
  WizardButtons b;
  const size_t count = in.crossTab ? 3 : 5;
  // The steps start out reachable, so the cases below only switch some off; pages 3, 4 and 5 leave
  // the whole list usable.
  b.reachable.assign(count, true);
  b.cancel = !in.saved;
  switch (in.page) {
    case 1: {
      // A named ordinary request without items gets reachable = true, true, false, false, false,
      // with Finish off; a cross-tab in the same state gets true, false, false.
      const bool named = in.nameGiven && in.nameChecked != 0;
      b.next = named;
      b.finish = named && in.itemsSelected;
      b.preview = b.finish && in.previewType;
      // Step 2 once a name is there, the later steps once data items are selected too (a cross-tab's
      // items are chosen on its first step).
      for (size_t i = 1; i < count; ++i)
        b.reachable[i] = named && (i == 1 && !in.crossTab ? true : in.itemsSelected);
      break;
    }
    case 2:
      // Without items, Next, Finish, Preview and steps 3 to 5 (index 2 onward) are all off; the
      // first step stays reachable.
      b.next = b.finish = in.itemsSelected;
      b.preview = in.itemsSelected && in.previewType;
      for (size_t i = 2; i < count; ++i) b.reachable[i] = in.itemsSelected;
      break;
    case 3:
    case 4:
      // Filters and sorts are optional, so nothing has to be entered to go on. Preview keeps its
      // default of false on both pages.
      b.next = b.finish = true;
      break;
    default:
      b.finish = true;
      b.preview = in.previewType;
      break;
  }
  return b;
}

std::vector<std::string> wizardEntries(const WizardButtons& shown) {
  std::vector<std::string> entries;
  // The number of flags tells the kind of request: three for a cross-tab, five otherwise. A label
  // request needs no list of its own, as its second entry has the same text as the ordinary one.
  const std::vector<WizardStep>& steps = shown.reachable.size() == 3 ? crossTabSteps() : ordinarySteps();
  for (size_t i = 0; i < steps.size(); ++i)
    entries.push_back((i < shown.reachable.size() && !shown.reachable[i] ? "\\" : "") + steps[i].text);
  return entries;
}

// ---- the operations ------------------------------------------------------------------------------------

WizardPage::WizardPage(int page, Hooks hooks) : dispatch(edt_button), page_(page), hooks_(std::move(hooks)) {}

// For the output page this gives 3 in a cross-tab and 5 otherwise. A page without a step counts as
// position 1, in line with wizardStep's fallback.
int WizardPage::position() const {
  const std::vector<WizardStep> steps = wizardSteps();
  for (size_t i = 0; i < steps.size(); ++i)
    if (steps[i].page == page_) return static_cast<int>(i) + 1;
  return 1;
}

namespace {

void notFinished() {
  shell::setSetting("rq_wizfin", Value::logical(false));
}
void finished() {
  shell::setSetting("rq_wizfin", Value::logical(true));
}
bool changed() {
  return shell::flagSetting("ed_change");
}

}  // namespace

// Pages 3 and 5 return before notFinished(), so they leave the verb and rq_wizfin untouched.
bool WizardPage::next() {
  if (hooks_.shown && !hooks_.shown().next) return false;
  const bool xtab = wizardCrossTab();
  switch (page_) {
    case 1:
      // A cross-tab has no page 2, so its first step leads straight to the filters.
      optbtn_val(xtab ? "FILTER" : "FIELD");
      break;
    case 2:
      reqmgr::rq_menubtn(3);
      break;
    case 4:
      reqmgr::rq_menubtn(5);
      break;
    default:
      return false;  // the filter step checks its lines itself; the output step is the last
  }
  notFinished();
  return true;
}

bool WizardPage::back() {
  switch (page_) {
    case 1:
      reqmgr::ManagerState::setEdOptbtn("WIZARD WELCOME");
      break;
    case 2:
      if (hooks_.keep) hooks_.keep();
      optbtn_val("");
      break;
    case 4:
      reqmgr::rq_menubtn(3);
      break;
    case 5:
      // A cross-tab has no sort step either, so its output step goes back to page 3.
      reqmgr::rq_menubtn(wizardCrossTab() ? 3 : 4);
      break;
    default:
      return false;
  }
  notFinished();
  return true;
}

// dispatch takes no arguments, so the verb has to be stored before the call. In a label request
// the sample array, whose elements count from 1, is blanked before edt_lblsmpl gets it, so nothing
// of an earlier sample is left in it.
void WizardPage::run(const std::string& verb) {
  optbtn_val(verb);
  for (const char* page : {"ed_optfld", "ed_optflt", "ed_optsrt", "ed_optout"})
    shell::setSetting(page, Value::number(0));
  if (wizardLabels()) {
    rt::Names& names = rt::current().names();
    if (rt::Variable* sample = names.find("lbl_sample"); sample && sample->isArray()) {
      for (size_t i = 1; i <= sample->array->size(); ++i) sample->array->at(i) = Value::text("");
      edt_lblsmpl(*sample->array);
    }
  }
  if (dispatch) dispatch();
}

// rq_wizfin is false during the commit and the verb and turns true only at the end, so a refused
// commit leaves it false.
bool WizardPage::preview() {
  if (hooks_.shown && !hooks_.shown().preview) return false;
  notFinished();
  if (hooks_.commit && !hooks_.commit()) return false;
  run("PREVIEW");
  // The same step again, with its page committed already.
  optbtn_val(wizardVerb(page_));
  finished();
  return true;
}

bool WizardPage::finish() {
  if (hooks_.shown && !hooks_.shown().finish) return false;
  // Each Finish starts with preview as the choice, whatever an earlier one left behind. If fin_ok
  // is not OK afterwards, the step stays open with its page uncommitted.
  shell::setSetting("fin_preview", Value::number(1));
  shell::vxreqfin();
  if (upperTrim(shell::textSetting("fin_ok")) != "OK") return false;
  notFinished();
  if (hooks_.commit && !hooks_.commit()) return false;
  // Unlike in preview(), the flag is already true while the verb runs.
  finished();
  // fin_preview is read back here: 1 runs PREVIEW, any other number SAVE.
  const std::string verb = shell::numberSetting("fin_preview", 1) == 1 ? "PREVIEW" : "SAVE";
  run(verb);
  // The verb just run is cleared if it is still there, so that it cannot be taken up a second
  // time; a different one set meanwhile is left alone here.
  if (upperTrim(reqmgr::ManagerState::edOptbtn()) == verb) optbtn_val("");
  // A save that failed (or was refused) leaves the changes unsaved: the step stays open with the save's
  // message, where the wizard's CANCEL would throw the request away without a word.
  if (changed()) return false;
  optbtn_val("DONE");
  return true;
}

// drop runs first, so ed_change is read as it stands afterwards. Without changes there is nothing
// to throw away, and the verb is DONE.
bool WizardPage::cancel() {
  if (hooks_.drop) hooks_.drop();
  optbtn_val(changed() ? "CANCEL" : "DONE");
  return true;
}

// In a cross-tab, position 2 gives page 3 and so the verb FILTER. A position out of range, or the
// step already shown, answers false and leaves the verb and rq_wizfin as they were.
bool WizardPage::choose(int position) {
  const std::vector<WizardStep> steps = wizardSteps();
  if (position < 1 || position > static_cast<int>(steps.size())) return false;
  const int page = steps[static_cast<size_t>(position) - 1].page;
  if (page == page_) return false;
  if (page == 1) {
    // The page's driver commits it as after OK; the editing loop then finds no verb of its own and
    // shows the first step.
    if (hooks_.keep) hooks_.keep();
  } else {
    optbtn_val(wizardVerb(page));
  }
  notFinished();
  return true;
}

}  // namespace editor
