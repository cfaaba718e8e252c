#pragma once
// The too-wide question: what to do with a generated layout that is wider than the paper. Its window is
// the class "vxtoowid_rdf" of the replaceable subclass layer (vxtoowidform.cpp); this is what it decides,
// Qt-free. "Fit" fits the layout to the page for this run, "Run" keeps the wide layout, "Cancel" ends the
// generation. A time-out (vx_timeout seconds, 0: none) presses "Run As Is" so an unattended run goes on.

#include <functional>
#include <string>

#include "shell/forms.h"

namespace layout {

class TooWideForm : public shell::FormLogic {
 public:
  TooWideForm();
  std::string className() const override { return "vxtoowid"; }

  // The program title between blanks.
  const std::string& caption() const noexcept { return caption_; }
  // The texts of the message rows "Too Wide Title", "Too Wide Options" and "Too Wide Expain techniques".
  const std::string& title() const noexcept { return title_; }
  const std::string& options() const noexcept { return options_; }
  const std::string& techniques() const noexcept { return techniques_; }
  // Seconds after which "Run As Is" is pressed; 0 waits for the user.
  int timeoutSeconds() const noexcept { return timeout_; }

  // The choices: each closes the window.
  void fit() { answer_ = "Fit"; }
  void run() { answer_ = "Run"; }
  void cancel() { answer_ = "Cancel"; }
  void timerFired() { run(); }
  // The explanations: the window stays open.
  void explainFit();
  void explainMasterDetail();
  void explainOther();

  // Shows the explanation of a help number, on a screen of its own when one is named (shell::vxexplan
  // unless replaced).
  std::function<void(int, std::string_view screen)> explainer;

  // "Cancel" until a choice is made.
  const std::string& answer() const noexcept { return answer_; }

 private:
  std::string caption_, title_, options_, techniques_;
  int timeout_ = 0;
  std::string answer_ = "Cancel";
};

// Shows the window modally and answers "Fit", "Run" or "Cancel". Where no window can be made, the host
// asks the same question with the buttons "Fit to Page", "Run As Is" (the default) and "Cancel".
std::string vxtoowid();

}  // namespace layout
