#pragma once
// Value text and token splitting. vxtochar turns a value into text by its type, or an expression of the
// current data item into an expression that gives text; vxparser takes the next token off a delimited
// text, leaving quoted and bracketed parts whole. Both are functions of the expression language too
// (VXTOCHAR, VXPARSER).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"

namespace shell {

// Value mode: a number by the conversion ("PICT": the picture, else the data item's input picture;
// "NONE": width 10 with 2 decimals; anything else or no picture at all: the data item's report width and
// decimals), a logical as "Yes" or "No " ("NONE": ".T." or ".F."), a date as date text (empty for the
// empty date), a date-time as date-time text; a text or any other value comes back unchanged.
// Expression mode: `value` is the text of an expression of the current data item, and the result is an
// expression that turns it into text by the item's type (C and M unchanged, N by STR with the report
// width and decimals, D by DTOC or empty for an empty expression, T by TTOC, L as "Yes" or "No").
rt::Value vxtochar(const rt::Value& value, std::string_view conversion = {}, std::string_view picture = {},
                   bool expressionMode = false);

// The next token of `text`: the text before the first `delimiter` (letters compared without regard to
// case; "," when empty) that stands outside "...", '...' and [...]; `text` keeps what follows it. Without
// such a delimiter the whole text, and `text` becomes empty. Nothing is trimmed.
std::string vxparser(std::string& text, std::string_view delimiter = ",");

// The list codec of Between and In the List values, one for the value rules, the pickers, the editors and
// the query. Splitting cuts at every comma outside "...", '...' and [...] (as vxparser does), pieces kept
// as written; a piece wholly enclosed in quote marks or brackets stands for the text between them.
// Joining writes a piece as it is unless it holds a comma, a quote mark or a bracket: then in double
// quotes, in single quotes when it holds a double quote, in brackets when it holds both; a piece that
// holds a double quote, a single quote and "]" together cannot be written (nullopt).
std::vector<std::string> splitFilterList(std::string_view value);
std::string filterPieceText(std::string_view piece);
std::optional<std::string> writtenFilterPiece(std::string_view text);
std::optional<std::string> joinFilterList(const std::vector<std::string>& texts);

// Clears the hot keys on Enter and on the mouse. The run time has no hot keys, so there is nothing to do.
void Reset_hotkeys();

}  // namespace shell
