#pragma once
// The template style picker: which layout style's report or label template is to be edited. Its window
// is the class "vxgetstyle" of the form library (vxgetstyform.cpp); this is what it decides, Qt-free.
// The list is the style list of vxlodsty (entry 1 the default-style entry when there are several; an
// entry that may not be chosen begins with "\"). Edit sets get_opt "OK" and keeps the chosen entry;
// Cancel (and Esc) sets get_opt "CANCEL" and answers an empty text.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/forms.h"

namespace layout {

class StylePickerForm : public shell::FormLogic {
 public:
  StylePickerForm(std::string caption, std::vector<std::string> entries);
  std::string className() const override { return "vxgetstyle"; }

  const std::string& caption() const noexcept { return caption_; }
  // The entries as the list shows them (without the "\" mark) and whether each may be chosen.
  std::vector<std::string> shown() const;
  bool enabled(size_t index) const;  // from 1
  // The status texts of the list and of Edit (help texts 617 and 618).
  std::string listStatus() const;
  std::string editStatus() const;

  // The entry chosen in the list, from 1; an entry that may not be chosen is refused.
  void choose(size_t index);
  size_t chosen() const noexcept { return chosen_; }
  void edit();
  void cancel();
  // The answer: the chosen entry, or an empty text after Cancel.
  const std::string& result() const noexcept { return result_; }

 private:
  std::string caption_;
  std::vector<std::string> entries_;
  size_t chosen_ = 0;
  std::string result_;
};

// The style names of the picker's list (vxlodsty unless replaced, for tests).
using StyleLister = std::function<std::vector<std::string>()>;

// "FRX" asks for a report template's style, anything else a label template's. One style answers at once;
// with several the window asks (`show` shows it modally; the form library's window unless given). An
// empty text when cancelled or when no window can be made.
std::string vxgetsty(std::string_view kind, const StyleLister& styles = {},
                     const std::function<void(StylePickerForm&)>& show = {});

// The designer's font dialog form: the ui foundation's vxgetfont, made through vxnewobj, with its four
// values unchanged; its font description unchanged ("Cancel", "Default" or "name,size pt,letters,colour").
std::string vxgetfontForm(const std::string& name, double size, const std::string& styles, double color);

}  // namespace layout
