#pragma once
// The value rules every typed filter value passes before it is stored (vxfltval): empty values, the
// pieces of Between and In the List values, dates, wildcards, quote marks, blanks and the data item's own
// validation expression. They bring a value into its stored text and may change the operator; they never
// build query text (the query's literal rules do that). The caller positions Rpt_Ditem on the line's
// data item first.
//
// Modes: "GET_FILTER" and "READ_FILTER" work on the classic editor's working values (fl_), "GET_ASK" and
// "READ_ASK" on line n of the filter value group, through the group's typed view. The "GET" modes run when
// a value box is left, the "READ" modes at OK.

#include <optional>
#include <string>

#include "editor/filters/valuetexts.h"
#include "runtime/value/value.h"

namespace editor {

struct FilterValueCheck {
  std::string mode;         // GET_FILTER, READ_FILTER, GET_ASK or READ_ASK
  std::string focusField;   // takes the focus when an OK-time check fails
  bool mouse = false;       // the box was left with the mouse (Shift+Tab, Up and Left arrows count so)
  size_t line = 0;          // line n of the ask modes
  double row = 0, col = 0;  // the value box in its window
  ValueBoxWindow window;
  std::string shownText;  // the text the line's value control shows when it is a combo box, else empty
  std::string focusTo;    // out: the field to take the focus after a refusal
  bool unattended = false;  // nobody can answer: a question takes the answer that changes nothing
};

// The verdict. In the "GET" modes true whatever the check found, except for a line without a data item
// and a cancelled quote question; a refusal shows its message and keeps the value as typed.
bool vxfltval(FilterValueCheck& check);

// How the blanks rule treats blanks around a value.
enum class TrimMode { Ask, Keep, Trailing, Trim };
// The trim mode an operator starts a check with.
TrimMode trimModeFor(std::string_view opr);
// The value after the blanks rule; nullopt when the user cancels. An answer switches the mode for the
// rest of the check. When nobody can answer (`canAsk` false) the blanks are kept, as the keeping answer does.
std::optional<std::string> embeddedspaces(std::string_view value, TrimMode& mode, bool canAsk = true);

// Whether the first end of a Between pair lies after the second (texts, dates, date-times and numbers
// each by their own order).
bool firstGreater(const rt::Value& low, const rt::Value& high);

// The value-list messages of the rules, for the editors that check a list themselves.
enum class ListMessage { TooManyBetween, TooManyInList, BadDate, BadDateTime, BetweenTwo, FirstLess };
// Shows one by its key, with `value` for its "%C1%".
void showListMessage(ListMessage which, const std::string& value = {});

}  // namespace editor
