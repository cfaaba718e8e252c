#pragma once
// Running a data item's validation expression on a filter value under check (flt_dovalid). The value is
// put into the variable the expression reads (its *VALUE* token names it), the expression runs in pure
// mode with only the lookup check VXVALTBL admitted, and the value is read back. Whatever it moves is put
// back on every way out: the selected work area, its filter and record, the deleted setting, the
// variable's previous content.

#include <string>

#include "runtime/value/value.h"

namespace editor {

struct ValidationCall {
  std::string expression;  // the item's Valid expression, tokens filled (vxflttkn)
  std::string variable;    // where the value goes: fl_btnok at OK time, flt_val in a prompt box, else fl_val
  size_t element = 0;      // the element of an array variable (line n of flt_val); 0 for a plain value
  bool okTime = false;     // fl_btnok is "OK" again afterwards
  bool listPiece = false;  // the status line says which piece is validated
};

// The verdict; `value` is what the expression left in the variable. A false result shows
// "Invalid Filter value."; an expression that raises (one calling a function with an effect, too) refuses
// the value with the same message and the error's text.
bool flt_dovalid(rt::Value& value, const ValidationCall& call);

}  // namespace editor
