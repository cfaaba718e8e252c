#pragma once
// The lookup check of a typed value against a table: a value the table holds is valid; any other is
// corrected through a pick list of the table's values (the window `vxvaltable`), or left as typed when
// the user closes the list without picking or the table cannot be opened. The check never refuses.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shell/forms.h"
#include "shell/valuesource.h"

namespace shell {

// The arguments of the check, in the order in which callers pass them.
struct ValTableArgs {
  std::string alias;               // the lookup table's alias
  bool entryIsVariable = false;    // the entry is a named value (else a field of the selected table)
  std::string tag;                 // index tag of the lookup; its key is the default return expression
  std::string listExpression;      // what the list shows (default: the current data item's report expression)
  std::string returnExpression;    // what is written back (default: the list's value)
  std::string refreshFields;       // no effect
  std::string description;         // the table's description (default: the alias)
  int rows = 0;                    // rows to show; no effect
  std::string trigger;             // not used
  bool listOnly = false;           // show the list whatever was typed
  std::string entry;               // the entry's name ("m.fl_val"); default: the field being edited (vxvarread)
  std::string file;                // the lookup table's file (default: the alias)
};

// Always true once an entry is known; false (after the notice "VARREAD() is Empty!") when there is none.
bool vxvaltbl(const ValTableArgs& args);

// What the pick-list window shows and does: the values of the list cursor in its record order (the order of
// its values), read a page at a time as the list is scrolled, one of them current. Choosing a value moves
// the cursor to its row; closing without choosing keeps what was typed.
class ValTablePick : public FormLogic {
 public:
  ValTablePick(std::string cursorAlias, int valueField);
  std::string className() const override { return "vxvaltable"; }

  static constexpr const char* kLabel =
      "The value entered was not found in the table. Please select another item";
  static constexpr const char* kClose = "\\<Close";

  // The values as the list reads them; the first page, and the page of the current row, are read at once.
  const std::shared_ptr<ValueSource>& source() const noexcept { return source_; }
  // The values read so far.
  std::vector<std::string> values() const;
  // The entry on which the cursor stands (0-based); -1 when the list is empty.
  int current() const noexcept { return current_; }
  // Picks an entry: the cursor goes to its row.
  void choose(int index);
  bool picked() const noexcept { return picked_; }

 private:
  std::string alias_;
  std::shared_ptr<ValueSource> source_;
  int current_ = -1;
  bool picked_ = false;
};

}  // namespace shell
