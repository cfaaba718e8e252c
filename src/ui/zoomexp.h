#pragma once
// What the zoom editor decides, without a screen. The editor edits a named value that its caller holds:
// it refuses a value that is not text, remembers the text it started with (restored on Cancel), can
// force upper case, and offers the expression builder when the loaded preference set gives access to it
// and the caller does not forbid it.

#include <optional>
#include <string>
#include <string_view>

namespace ui {

// Whether the loaded preference set lets its users open the expression builder: the
// `AccessExpressionBuilder` of the application object's current preference (`_screen.oVX.Preference`)
// when there is one, else the setting `pf_expbldr`; false when neither is there.
bool expressionBuilderAllowed();

// Why an expression the builder returns cannot be taken: it does not compile, or its result is not of
// the expected type letter ("C" text, "N" number, "D", "T", "L"); empty when it can. An expression whose
// type cannot be told here (it names fields or values of a later run) is taken.
std::string checkExpression(std::string_view text, std::string_view type);

class ZoomExp {
 public:
  // The editor on the named value, or nothing when the value is not text. Missing flags count as false
  // and a missing type as empty ("C" is used then).
  static std::optional<ZoomExp> create(std::string_view name, std::string_view caption = {}, bool upper = false,
                                       std::string_view type = {}, bool nobuilder = false);

  std::string edt_fld;     // the name of the value being edited
  std::string edt_savfld;  // its text when the editor opened
  bool edt_upper = false;
  std::string edt_type;
  bool edt_nobldr = false;
  std::string edt_ok;      // "OK", "Cancel", or empty when closed otherwise
  std::string caption = "Edit Expression";

  bool builderShown() const;
  std::string text() const;
  void setText(const std::string& text) const;

  void ok();
  void cancel();
  // The builder gave `result` for the text `before`: when it differs (trailing blanks aside), the text
  // becomes the result (padded with blanks to the starting text's length) and the editor closes as
  // with OK, so true; otherwise the text stays and the editor stays open.
  bool builderReturned(const std::string& before, const std::string& result);

 private:
  ZoomExp() = default;
};

}  // namespace ui
