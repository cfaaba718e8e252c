#pragma once
// The request wizard's welcome window (class "vxreqwiz" of vxforms, made as vxreqwiz_rdf of vxformsrdf over
// WizardWelcome): the editing loop shows it for the verb "WIZARD WELCOME" when an editing starts in the
// guided wizard, and again when a step's Back returns to it. It greets the user with the kind of request
// being defined and offers Next (the first step), Cancel (the editing ends) and Help (the wizard's
// overview). Whichever way it closes it leaves a new verb in ed_optbtn, so the loop never shows it again
// for the same verb. This is its logic, Qt-free.

#include <string>

#include "shell/forms.h"

namespace editor {

class WizardWelcome : public shell::FormLogic {
 public:
  static constexpr const char* kCaption = "Request Wizard";
  static constexpr int kOverview = 709;  // the wizard's overview in the help table

  std::string className() const override { return "vxreqwiz"; }

  // The greeting's heading and text, for the request being edited.
  std::string heading() const;
  std::string text() const;

  // Next: an empty verb, so the loop opens the first step.
  void next();
  // Cancel: the editing ends.
  void cancel();
  void help();
  // Unload: a window closed without a choice counts as Cancel.
  void unload();
};

}  // namespace editor
