#pragma once
// Filter value literals: every filter value reaches a statement as a literal written here, in the dialect
// of the loaded preference set (currentDialect()). This is where text that a user typed meets SQL, so a
// value never ends its literal early and never becomes query text of its own:
//
//  - text is quoted for the dialect (natively in a delimiter the value does not hold, or in pieces;
//    through ODBC between single quotes with every single quote doubled);
//  - numbers, dates and date-times are read into a number or a date first and written back from it;
//    text that is none is refused;
//  - an expression value ("Expr") must be one expression: natively it must compile as a pure expression
//    (no effects) over fields of the request's tables; through ODBC it must have balanced quotes and
//    parentheses and no ";" or comment; one changed at the run-time prompt needs the right `pf_expbldr`;
//    it is written in parentheses (a lone constant as it is), so its operators stay inside the value;
//  - transforms and "<%...%>" pieces are evaluated in the run time's pure mode, the value handed to a
//    transform as a named value.
//
// A value that cannot be written refuses its line: the builders throw LiteralRefused, whose message the
// caller shows (showRefusal) before it stops building the statement.
//
// The data item of the line is the current row of Rpt_Ditem (see find_rpt_ditem); its type `rdi_fldtyp`,
// data width `rdi_datwid`, report expression `rdi_rptexp` and transform `rdi_transf` are read there.
//
//   query::FilterLine line{.kind = "", .fromPrompt = asked};
//   try {
//     cond = e + "=" + query::flt_one_val(value, kind, line);
//   } catch (const query::LiteralRefused& r) {
//     query::showRefusal(r);
//     return false;
//   }

#include <stdexcept>
#include <string>
#include <string_view>

#include "query/dialect.h"
#include "runtime/value/value.h"

namespace query {

// Why a filter value cannot be written: a message of the message table, shown with `value` as %C1%.
class LiteralRefused : public std::runtime_error {
 public:
  LiteralRefused(std::string key, std::string text, std::string value);
  const std::string& key() const noexcept { return key_; }     // the message table's key
  const std::string& text() const noexcept { return text_; }   // the message text shipped with the program
  const std::string& value() const noexcept { return value_; }  // shown in place of %C1%

 private:
  std::string key_, text_, value_;
};

// Shows the refusal through the message service.
void showRefusal(const LiteralRefused& refused);

// The filter line whose value is written, as the translation knows it.
struct FilterLine {
  std::string kind;         // the line's own value kind (`flt_vop`): "", "Data_Item", "Expr", ...
  bool fromPrompt = false;  // its value was typed or changed at the run-time prompt
};

// The literal of one value by its value kind ("" a typed value, "Data_Item" the name of another data item,
// "Expr" an expression; any other kind counts as a typed value) and the item's type. A "Data_Item" whose
// item is missing shows the data-item message and gives empty text.
std::string flt_one_val(std::string_view value, std::string_view kind = {}, const FilterLine& line = {});

// An In the List value: "(", the literals of its items (split at commas outside quotes and brackets; an
// item wholly enclosed in quotes or brackets loses them) separated by ",", ")". An "Expr" value is
// evaluated first. A list without items is refused.
std::string flt_in_val(std::string_view value, std::string_view kind, const FilterLine& line = {});

// A Between value: the literal of the text before its first comma, " AND ", the literal of the text after
// it without leading blanks (no comma: an empty first end). An "Expr" value is evaluated first.
std::string flt_btwn_val(std::string_view value, std::string_view kind, const FilterLine& line = {});

// The value converted to the type of the current data item: text for C and M; a number for N ("$" and ","
// removed, 0 when the text holds none); a date-time for T (now for an empty text); a date for D (the empty
// date for an empty text); "Yes" or "No" for L; any other type unchanged. The run-time prompt takes its
// empty answer of the item's type from here.
rt::Value qry_tokeytype(const rt::Value& value);

// The literal of a typed number: "$" and the thousands separator removed, the decimal mark read as ".",
// an empty text "0". Anything but an optional sign, digits and one decimal mark is refused.
std::string numberLiteral(std::string_view typed);

// Refuses (LiteralRefused) a native expression that is not one pure expression (no effects) whose names
// are fields of the request's tables (alias.field or alias->field) and whose calls are functions. With
// `table` naming an open table, that table's fields may be named too, alone or after its alias.
void checkNativeExpression(const std::string& text, std::string_view table = {});
// Refuses an ODBC expression that is not one expression: its quotes and parentheses unbalanced, or a
// statement separator or comment outside its quotes.
void checkOdbcExpression(const std::string& text);

// The text with every "<%" expression "%>" piece replaced by the text of the expression, evaluated in pure
// mode. A piece placed into query text cannot end the constant it stands in: through ODBC its single
// quotes are doubled; natively a piece that holds the delimiter of its constant is refused. A "<%" without
// "%>" and an expression that cannot be evaluated are refused too.
std::string replaceEmbedded(std::string_view text, Dialect dialect);

}  // namespace query
