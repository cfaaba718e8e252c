/*
 * Holds the words of the wizard's welcome window and turns its buttons into verbs for the editing
 * loop. The greeting is built on request from the current settings and step list, and unload
 * supplies a verb when no button did.
 */
#include "editor/windows/vxreqwiz.h"

#include "editor/edtbutton.h"
#include "editor/windows/wizard.h"
#include "model/textrules.h"
#include "reqmgr/state.h"
#include "runtime/expr/chars.h"
#include "shell/prompts.h"
#include "shell/values.h"

namespace editor {

namespace {

std::string trimmed(std::string_view s) {
  return std::string(rt::chars::trim(s));
}

}  // namespace

std::string WizardWelcome::heading() const {
  return "Welcome to the Request Wizard";
}

std::string WizardWelcome::text() const {
  const std::string word = model::properCase(trimmed(shell::textSetting("lb_request", "Request")));
  const std::string type = trimmed(shell::textSetting("rq_reqtype"));
  const std::vector<WizardStep> steps = wizardSteps();
  // With type "Report", word "Request" and four steps this reads "a Report Request in 4 steps:";
  // an empty type drops out together with its space.
  std::string t = "This wizard guides you through the definition of a " +
                  (type.empty() ? word : type + " " + word) + " in " + std::to_string(steps.size()) +
                  " steps:\n";
  for (const WizardStep& s : steps) t += "\n    " + s.text;
  t += "\n\nPress Next to begin. Back on the first step returns here; Finish saves the " + word +
       " at any step once it has data items.";
  return t;
}

void WizardWelcome::next() {
  optbtn_val("");
}

void WizardWelcome::cancel() {
  optbtn_val("CANCEL");
}

void WizardWelcome::help() {
  shell::vxexplan(kOverview);
}

void WizardWelcome::unload() {
  // After next or cancel the verb has already changed, so this matches only while the welcome verb
  // still stands.
  if (rt::chars::upper(trimmed(reqmgr::ManagerState::edOptbtn())) == "WIZARD WELCOME") cancel();
}

}  // namespace editor
