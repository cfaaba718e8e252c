#pragma once
// The small dialogs of the dialog library (vxforms): what each shows, its buttons and what they leave
// behind. Each logic class here is shown by a window class of the ui library registered under its
// customisation name (the class name with "_rdf", in the library vxformsrdf); the functions below make
// and show it. Answers go back through the caller's named values, as the callers read them. Where no
// window can be made (no screen), a dialog answers as its Cancel (or No) would.

#include <string>
#include <string_view>
#include <vector>

#include "shell/forms.h"

namespace shell {

inline constexpr std::string_view kFormsLibrary = "vxformsrdf";

// A button of a dialog: its caption (with the access-key marker "\<") and what pressing it gives.
struct DialogButton {
  std::string caption;
  int result = 0;
  bool isDefault = false;
  bool isCancel = false;  // the button Esc presses
};

// "Overwrite Warning": Yes 1, Yes to All 2, No 0 (also Esc), No to All -1.
class OverwriteDialog : public FormLogic {
 public:
  explicit OverwriteDialog(std::string_view warning = {});
  std::string className() const override { return "overwrite"; }
  static constexpr const char* kCaption = "Overwrite Warning";
  const std::string& text() const noexcept { return text_; }
  static const std::vector<DialogButton>& buttons();
  void press(int result) { result_ = result; }
  int result() const noexcept { return result_; }

 private:
  std::string text_;
  int result_ = 0;
};

// "Finish Request Wizard": fin_preview (1 "Preview Request", 2 "Return to Request Manager"); OK and Cancel
// set fin_ok.
class ReqFinishDialog : public FormLogic {
 public:
  std::string className() const override { return "vxreqfin"; }
  static constexpr const char* kCaption = "Finish Request Wizard";
  static const std::vector<std::string>& options();
  int choice() const;  // fin_preview
  void choose(int option);
  void ok();
  void cancel();
};

// "Kelvane! View Support ": the full help text of help number 357; OK and Cancel set vw_okcan.
class ViewSupportDialog : public FormLogic {
 public:
  ViewSupportDialog();  // positions the help table on 357
  std::string className() const override { return "vxdemov1"; }
  static constexpr const char* kCaption = "Kelvane! View Support ";
  const std::string& text() const noexcept { return text_; }
  void ok();
  void cancel();

 private:
  std::string text_;
};

// A text to read in a read-only box, under the caption the caller gives; one "Close" button.
class MessageTextDialog : public FormLogic {
 public:
  MessageTextDialog(std::string caption, std::string text) : caption_(std::move(caption)), text_(std::move(text)) {}
  std::string className() const override { return "vxmsgtxt"; }
  const std::string& caption() const noexcept { return caption_; }
  const std::string& text() const noexcept { return text_; }
  // The status line for a control: the one-line help of 187 (the text box) or 188 (the button).
  void focusText();
  void focusButton();

 private:
  std::string caption_;
  std::string text_;
};

// " Number of Lines Following Header ": a spinner over `lines` (1 to 66); OK writes `lines` and sets
// okcan to "OK", Cancel sets it to "Cancel" and leaves `lines` alone.
class HeaderLinesDialog : public FormLogic {
 public:
  HeaderLinesDialog();
  std::string className() const override { return "vxhdrlin"; }
  static constexpr const char* kCaption = " Number of Lines Following Header ";
  static constexpr const char* kBefore = "Start a new page if there are less than ";
  static constexpr const char* kAfter = "lines available after the group header.";
  static constexpr int kMin = 1, kMax = 66, kHelp = 527;
  int lines() const noexcept { return lines_; }
  void setLines(int n);  // kept within 1 to 66
  void focusSpinner();   // the status line: the one-line help of 527
  void ok();
  void cancel();

 private:
  int lines_ = kMin;
};

// "Edit Message": the caller's prompt and a text box over `msg`; OK leaves the text without trailing
// blanks in ret_val, Cancel the starting text as the caller passed it. The box takes at most `length`
// characters (79 for a length below 1), or the starting text's own length when that is longer.
class EditMessageDialog : public FormLogic {
 public:
  static constexpr int kLength = 79;
  EditMessageDialog(std::string prompt, std::string start, int length = kLength);
  std::string className() const override { return "vxedtmsg"; }
  static constexpr const char* kCaption = "Edit Message";
  const std::string& prompt() const noexcept { return prompt_; }
  int length() const noexcept { return length_; }  // the most characters the box takes
  std::string text() const;  // msg
  void setText(const std::string& text);
  void ok();
  void cancel();

 private:
  std::string prompt_;
  std::string start_;
  int length_;
};

// Shows the dialogs. Each returns what its dialog leaves (also in the named values above).
int overwrite(std::string_view warning = {});
void vxreqfin();
std::string vxdemov1();
void vxmsgtxt(std::string_view caption, std::string_view text);
std::string vxhdrlin();
std::string vxedtmsg(std::string_view prompt, std::string_view start = {}, int length = EditMessageDialog::kLength);

}  // namespace shell
