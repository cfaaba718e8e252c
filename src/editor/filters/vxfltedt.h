#pragma once
// The classic filter-line editor (vxfltedt): one line of the classic filter list edited field by field
// (data item, Is or Is Not, operator, value kind, value, ask at run time), every change followed by a full
// reload of the line, and on OK the line written back into the list. Qt-free: the rules work on the list's
// working values (the fl_ family) and on values private to one edit (fl_fldtyp, fl_pict, sav_key, done,
// ...), which the value rules read by name too. The window is the form set vxfltline of vxforms, handed the
// ClassicLineEdit it shows; without one the user is told it is not available and the edit ends as Cancel.
//
// Lines that cannot be edited here (OR lines, parenthesis lines, the group bar) only beep. Building an
// expression is offered only to a user with the expression right, never in run-time mode, and the right is
// checked again before anything opens.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"
#include "shell/forms.h"

namespace editor {

// What the editor form set works on. Every rule reads and writes the named working values, so a site's
// script sees the same line the form shows.
class ClassicLineEdit : public shell::FormLogic {
 public:
  std::string className() const override { return "vxfltline"; }

  // Loads the line: the item's properties, the value in the item's type, the operators offered, the
  // value picture. Runs at the start and after every change.
  void load();

  // The item list's row `row` (from 1, in the pick list's order; 0 for none) was chosen. `leaving`: the
  // list is being left with another row than it had on getting focus. True when the change was taken
  // (or there was nothing to change).
  bool changeItem(size_t row, bool leaving = false);
  // The operator chosen by its display text (an entry of i_oprarry); an empty text gives no operator.
  void changeOperator(std::string_view display);
  // The Is button: "Is" and "Is Not" in turn; a logical item always reads "Is".
  void toggleNot();
  bool notEditable() const;  // the Is button can't be entered (a logical item)
  // The value-kind options: whether the empty-value and the expression options are offered.
  bool emptyOffered() const;
  bool expressionOffered() const;
  // Chooses a value-kind option (fl_voprad) and applies it; true when applied.
  bool chooseValueKind(int option);
  // The ask box: ticking drops the other item and the expression and leaves a plain value.
  void setAsk(bool on);

  // OK: the value rules check the whole line; true when the form set closes. Cancel (and Esc) always
  // closes it.
  bool ok();
  void cancel();
  bool done() const;

  // Whether the value control must be built anew (the operator changed since it was built); cleared
  // by the form when it builds it.
  bool rebuildValue = false;
  // Whether F2 in the value box opens the expression editor (edit_exp), as the last entry rule said.
  bool f2Armed = false;
  // Whether the form should put the focus on OK (after the ask box was ticked or a logical value chosen).
  bool focusOk = false;

  // The choices the rules ask a person for, answered by the form set's pop-ups: the rows shown, the one
  // preselected (from 0); the row chosen, or -1 for Esc. Without one nothing is chosen.
  using Chooser = std::function<int(const std::vector<std::string>& rows, int preselected)>;
  Chooser choose;
  // Runs after each change the form set must show (a refresh reloads the line first).
  std::function<void()> refresh;
};

// The editor on the current line of the open list (fl_opt "ADD" or beginning with "MODIFY"). True when
// the line was written back; false when the line can't be edited or the edit was cancelled.
bool vxfltedt();

// The line being edited, or nullptr outside an edit.
ClassicLineEdit* classicLineEdit();

// Fills fl_oprarry, i_oprarry and i_opr for the line's item and carries fl_opr over to that list.
void flt_loadopr();
// A value converted to the line's item type.
rt::Value flt_tokeytype(const rt::Value& value);
// The display size used to size the value control.
int Flt_ValSiz();
// The value box's input mask: the picture unchanged.
std::string flt_valpict(std::string_view picture);
// The value's place in its window, for the position tokens of the item's When expression.
void Flt_valpos(double row, double column);
// The pick list of other data items of the line's type; true when one was chosen.
bool flt_pickditem();
// Applies the value-kind option in fl_voprad; true when applied (fl_voprad goes back to 0 otherwise).
bool val_voprad();
// The When of the value box; whether it may be entered. A logical item's value is chosen from a pop-up.
bool when_val();
// F2 in the value box: the expression editor on a text value for a user with the expression right.
void edit_exp();
// The text stored as the line's value.
std::string flt_dispval();
// The item's list of values; the value chosen goes into fl_val.
void flt_ShowValues();

// The expression builder the expression option opens: the starting expression, the result type (empty
// for any) and the prompt; the expression built, or the start when cancelled. The program's builder
// dialog fills it when the windows are loaded.
using ExpressionBuilder =
    std::function<std::string(const std::string& start, const std::string& type, const std::string& prompt)>;
ExpressionBuilder& expressionBuilderHook();

// The value picture of the line as loaded (fl_pict).
std::string valuePicture();

}  // namespace editor
