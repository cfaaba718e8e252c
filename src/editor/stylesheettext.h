#pragma once
// The text of a stylesheet file while the plain-text editor window "vxedtxsl" has it open: read when the
// window opens, written back (whole, replacing the file) on Save, dropped on Cancel. Qt-free.

#include <string>

#include "shell/forms.h"

namespace editor {

class StylesheetText : public shell::FormLogic {
 public:
  explicit StylesheetText(std::string file);
  std::string className() const override { return "vxedtxsl"; }

  const std::string& file() const noexcept { return file_; }
  std::string caption() const { return "Stylesheet: " + file_; }
  const std::string& text() const noexcept { return text_; }
  void edit(std::string text) { text_ = std::move(text); }
  // Writes the text to the file; false, with the message shown, when it cannot be written.
  bool save();
  bool saved() const noexcept { return saved_; }

 private:
  std::string file_, text_;
  bool saved_ = false;
};

// Opens the window on the file and returns when it is closed (at once when no window can be shown).
void editStylesheet(const std::string& file);

}  // namespace editor
