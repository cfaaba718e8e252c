#pragma once
// What the buttons of the print options window (class "vxrpgprt", printoptionswindow.cpp)
// do, Qt-free: the texts shown, which controls are shown and enabled, "Modify...", the default options,
// saving the request's options as the default, OK and Cancel. It works on the output::PrintOptions object
// that output::vxrpgprt hands the window and on the named values; vxrpgprt stores or restores the
// request's values when the window has closed.

#include <memory>
#include <string>

#include "output/vxrpgprt.h"

namespace editor {

class PrintOptionsForm {
 public:
  static constexpr const char* kCaption = "Print Options for Reports and Labels";
  static constexpr const char* kNoLibraries = "(Print Support libraries not installed)";
  static constexpr const char* kNoPrinter = "(No printer is installed)";
  static constexpr const char* kUserLocked = "Could not update User fi";
  static constexpr const char* kPreferenceLocked = "Could not update Preference fi";
  static constexpr int kDefaultHelp = 350, kPromptHelp = 608, kModifyHelp = 447, kSaveHelp = 448;

  explicit PrintOptionsForm(std::shared_ptr<output::PrintOptions> options);

  // What the window shows; refresh() computes it again.
  struct Display {
    std::string printer, paper, orientation;
    bool defaultShown = false, defaultEnabled = false;  // "Use Default Print Options"
    bool modifyShown = false, modifyEnabled = false;    // "Modify..."
    bool saveShown = false, saveEnabled = false;        // "Save Print Options as Default"
    bool promptEnabled = true;                          // "Prompt for Print Options at Runtime"
    bool cancelEnabled = true;
    bool noteShown = false;  // the printer services are not loaded, and why
    std::string note;
  };
  const Display& display() const noexcept { return display_; }
  void refresh();

  const output::PrintOptions& options() const noexcept { return *options_; }
  // The request's output is locked to this user: nothing can change.
  bool readOnly() const noexcept { return readOnly_; }

  void modify();
  // The box "Use Default Print Options": ticking it drops the request's own settings.
  void setUseDefault(bool on);
  void setPrompt(bool on);
  // "Save Print Options as Default": false (with the message) when the row could not be locked.
  bool saveAsDefault();
  void ok();
  void cancel();

 private:
  void dropOwnSettings();
  void storeRequest() const;

  std::shared_ptr<output::PrintOptions> options_;
  bool readOnly_ = false;
  bool userPrinter_ = false;  // the user's printer settings replace the preference set's
  bool right_ = false;        // may change the print defaults
  Display display_;
};

}  // namespace editor
