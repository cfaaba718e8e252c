#pragma once
// The guided request wizard: a request defined in numbered steps (name, data items, filters, sorts and
// groups, output; a cross-tab has name with its items, filters, output). Each step is one of the classic
// page dialogs showing its wizard page, and every wizard page carries the same frame: the step's prompt
// and picture, the step list, and Next, Back, Finish, Cancel, Preview and Help.
//
// This file holds what the frame decides, Qt-free: the steps of the request being edited, which buttons
// and later steps are usable at each refresh, and the five operations every step's form offers. The
// operations talk to the editing loop only through the editor's verb (ed_optbtn) and the wizard flags
// rq_wizfin (the step committed and ran its verb already) and rq_wizsav (the request was saved during the
// wizard). The step's own form supplies what differs: how its page is kept (as on OK) and committed.
//
// The wizard runs only while rq_wizard is true at the start of an editing; a site's configuration
// program turns it on in its REQUEST SETUP hook.

#include <functional>
#include <string>
#include <vector>

namespace editor {

// One step of the wizard.
struct WizardStep {
  int page;             // the editor page it is: 1 name, 2 data items, 3 filters, 4 sorts, 5 output
  std::string text;     // the step list's entry
  std::string word;     // the interface word of the prompt
  std::string prompt;   // the prompt when the site gives no word
  std::string picture;  // the picture in BMPS
  int help;             // the explanation shown by Help...
};

// Whether the request being edited is a cross-tab (three steps) or a label request.
bool wizardCrossTab();
bool wizardLabels();

// The steps of the request being edited, in order.
std::vector<WizardStep> wizardSteps();
// The step of that editor page; a page the request has no step for gives step 1.
const WizardStep& wizardStep(int page);
// The step's prompt: the site's interface word, else the program's text.
std::string wizardPrompt(const WizardStep& step);
// The editor verb of a page ("" for page 1).
std::string wizardVerb(int page);

// What the enabling table reads.
struct WizardInputs {
  int page = 1;
  bool crossTab = false;
  bool nameGiven = false;      // the name box holds text
  int nameChecked = -1;        // -1 not checked yet, 0 refused, 1 passed
  bool itemsSelected = false;  // fld_cnt > 0 (the step 2 page: its own list holds an entry)
  bool previewType = false;    // the output type begins with "Report" or "Label"
  bool saved = false;          // rq_wizsav
};
// The current request values' inputs for a page; the caller corrects what its page knows better.
WizardInputs wizardInputs(int page);

// What the frame shows enabled.
struct WizardButtons {
  bool next = false, back = true, finish = false, preview = false, cancel = true;
  std::vector<bool> reachable;  // one per step: false shows the step disabled
};
WizardButtons wizardButtons(const WizardInputs& in);

// The step list's entries, a disabled one with a leading "\".
std::vector<std::string> wizardEntries(const WizardButtons& shown);

// The five operations of one step's form. Each answers true when the form closes.
class WizardPage {
 public:
  struct Hooks {
    // The page kept as on OK: the dialog's OK answer set, so that its driver commits it once it closes.
    std::function<void()> keep;
    // The page committed now (Preview and Finish); false stops the operation and keeps the form open.
    std::function<bool()> commit;
    // The page's own ending without its changes (the wizard's Cancel).
    std::function<void()> drop;
    // The frame's state, when the page decides it: Next, Preview and Finish act only while enabled.
    std::function<WizardButtons()> shown;
  };
  WizardPage(int page, Hooks hooks);

  int page() const { return page_; }
  // The step's position in the step list, from 1.
  int position() const;

  bool next();
  bool back();
  bool preview();
  bool finish();
  bool cancel();
  // The step list's entry at `position` (from 1) was chosen.
  bool choose(int position);

  // The editor's verb dispatcher that Preview and Finish run (edt_button unless replaced).
  std::function<void()> dispatch;

 private:
  // Runs the verb through the dispatcher as the editing loop would, after the same preparations.
  void run(const std::string& verb);
  int page_;
  Hooks hooks_;
};

}  // namespace editor
