#pragma once
// The free-name dialog vxreqofl_rdf: offers a temporary name for the output of a request that another
// user holds. What it decides lives here (Qt-free); its window (freenamewindow.cpp) only shows it.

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
  // The box was edited: the text in capitals, cut to the longest name. False when the request-name
  // check refuses it (the name stays as it was).
  bool edit(const std::string& text);
  // Seconds after which OK presses itself (vx_timeout); 0 for never.
  int timeoutSeconds() const;
  void ok() { answer_ = "OK"; }
  void cancel() { answer_ = "Cancel"; }
  const std::string& answer() const noexcept { return answer_; }  // gcMM

 private:
  std::string prompt_, name_, answer_ = "Cancel";
};

// Shows the dialog when the run has windows: true on OK with `proposal` set to the name in the box. With
// no window to show (an unattended run) the proposal stands, as the dialog's time-out would leave it.
bool showFreeName(const std::string& prompt, std::string& proposal);

}  // namespace reqmgr
