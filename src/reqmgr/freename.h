#pragma once
// The free-name dialog vxreqofl_rdf: offers a temporary name for the output of a request that another
// user holds. What it decides lives here (Qt-free); its window (freenamewindow.cpp) only shows it. The
// dialog answers in its opener's values: the name in lcOutput, the answer in gcMM.

#include <string>

#include "shell/forms.h"

namespace reqmgr {

class FreeNameForm : public shell::FormLogic {
 public:
  static constexpr const char* kLabel = "Temporary Name:";
  FreeNameForm(std::string prompt, std::string proposal);
  std::string className() const override { return "vxreqofl"; }

  std::string caption() const;  // the program's title
  const std::string& prompt() const noexcept { return prompt_; }
  const std::string& name() const noexcept { return name_; }  // lcOutput
  // The longest name the box takes: the width of the request name field.
  static size_t maxLength();
  // A key in the box: the text in capitals, cut to the longest name.
  void edit(const std::string& text);
  // Leaving the box: the request-name check (VXVALNAM, where the program has it) over the name, whose
  // blanks it turns into "_". False, with the check's own message shown, when it refuses the name.
  bool leave();
  // OK: true, answering "OK", only for a name that is not empty and passes the check; otherwise the
  // dialog stays open and the answer is unchanged.
  bool ok();
  void cancel();
  // The time-out: OK for a name that passes the check, else Cancel, so that no one's absence lets a
  // refused name through.
  void timedOut();
  // Seconds after which the time-out comes (vx_timeout); 0 for never.
  int timeoutSeconds() const;
  const std::string& answer() const noexcept { return answer_; }  // gcMM

 private:
  void setName(std::string name);
  void setAnswer(std::string answer);
  std::string prompt_, name_, answer_ = "Cancel";
};

// Shows the dialog when the run has windows: true on OK with `proposal` set to the name in the box. With
// no window to show (an unattended run) the proposal stands when it passes the same check as OK.
bool showFreeName(const std::string& prompt, std::string& proposal);

}  // namespace reqmgr
