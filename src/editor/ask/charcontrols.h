#pragma once
// The character, lookup and Between value controls without their screen. A character box runs the entry
// and value checks of the host it sits on (the run-time prompt or the classic filter-line editor); a lookup
// box adds a right-click pick list of a column's values; a Between holder writes its two halves into one
// filter value when the focus leaves it. The windows are in charwidgets.h.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "runtime/value/value.h"

namespace editor {

// The filter line of a control named AAROBJ followed by the line number; 0 for any other name.
size_t lineOfControlName(std::string_view name);

// The prompt's record of its value controls: the place of each among them, from 1, which is its entry in
// ask_objs. The prompt (or an adder working for it) records a control when it adds it.
void recordAskPlace(std::string_view controlName, size_t place);
void clearAskPlaces();
// The recorded place of a control; 0 when it has none.
size_t askPlaceOf(std::string_view controlName);

// The status text of the filter value controls.
std::string filterValueStatusText();

class CharBox {
 public:
  std::string cFormType;  // "RUNTIME" on the prompt
  std::string cOperator;
  std::string name;           // its name on its form
  std::string ControlSource;  // its bound value

  bool runtime() const;
  // The filter line: on the prompt the ask_objs entry of the control's recorded place; elsewhere, or
  // without a record, the number its name AAROBJ n gives (1 when none).
  size_t line() const;

  // The entry check (When); answers whether the box may be entered.
  bool when(bool* f2Armed = nullptr) const;
  // The value check (Valid), skipped after Esc. A lookup box judges each half of a Between line alone.
  void valid(bool mouse, bool lookup = false) const;
};

// The lookup box's right-click, around a host that is hidden and shown again.
struct LookupBoxSettings {
  std::string cTable, cRowSource;
  bool lOdbc = false;
  double nConnection = 0;
};
// Opens the In the List lookup (cOperator beginning with "In the List:") or the Filter Lookup Value
// dialog; an OK answer is stored into the bound value. `hide` and `show` hide and show the host form.
// Answers whether a value was stored.
bool lookupRightClick(const CharBox& box, const LookupBoxSettings& settings, const std::function<void()>& hide,
                      const std::function<void()>& show);

// The text of one half of a Between holder: a date in the run time's date format (the empty date's text
// for an empty date), a text as it is, another value as its text.
std::string betweenHalfText(const rt::Value& half);
// The two halves joined with the filter list codec, stored into the value named `fltvar`; answers the
// stored text.
std::string storeBetween(const std::string& fltvar, const std::string& first, const std::string& second);

}  // namespace editor
