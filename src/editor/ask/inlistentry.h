#pragma once
// The In the List entry controls without their screen: a text box for the comma-separated values and a
// "Choose..." button that opens a picker. aarInListCombo lists a table column's distinct values,
// aarInListListCombo the entries of a fixed list, aarInListDateCombo collects dates. The values are split
// and joined with the filter list codec, so a value holding a comma comes back quoted and stays one value.
// The windows are in inlistwidgets.h.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/ask/lookup.h"
#include "runtime/value/value.h"

namespace editor {

// Whether a text is the sample that the in-place editor shows for an empty In the List value.
bool isInListSample(std::string_view text);
// The values of an In the List text, one a line; the sample text gives none.
std::string inListLines(std::string_view text);
// The lines of a picker's answer joined into an In the List text; nothing when a value cannot be written.
std::optional<std::string> joinedAnswer(std::string_view answer);
// The table, column and expression of the data item of the filter line that a control named AAROBJ and
// the line number stands for; false when the name gives no line or the line's item is not found.
bool lookupSettingsOfLine(std::string_view controlName, LookupSettings& settings);

class InListEntry {
 public:
  enum class Kind { Table, List, Date };  // aarInListCombo, aarInListListCombo, aarInListDateCombo
  explicit InListEntry(Kind kind) : kind_(kind) {}

  LookupSettings settings;
  std::string ControlSource;
  std::string name;  // the control's name: AAROBJ followed by its filter line
  bool Setup = false;  // accepted; it has no effect here

  // The value protocol: the text box's text; a written value is shown without trailing blanks and stored
  // into ControlSource.
  const std::string& text() const noexcept { return text_; }
  rt::Value Value() const { return rt::Value::text(text_); }
  void setValue(const rt::Value& value);
  // The user types into the text box, and leaves it (the text goes to ControlSource).
  void type(const std::string& text) { text_ = text; }
  void leave() const;

  // Choose...: opens the picker on the listed values with the current selection and takes its answer.
  // A list that cannot be read shows the failure message and leaves the value as it is.
  void choose();

 private:
  void store() const;
  Kind kind_;
  std::string text_;
};

}  // namespace editor
