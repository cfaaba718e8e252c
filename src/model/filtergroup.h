#pragma once
// The filter value group of the current request values (the flt_ names): a typed view of its lines and
// settings, the kinds of line, the operators offered per data type, the carry-over of an operator to a
// new type, the ask modes and the rules every editor leaves the lines in. Qt-free; the editors, the
// run-time prompt and the request manager build on it instead of spelling the names themselves.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace model {

// One filter line as the parallel arrays hold it.
struct FilterLine {
  std::string key, negation, opr, value, displayValue, valueKind, modify, aggregate;
  bool required = true, promptIfEmpty = false, asked = false;
  std::optional<bool> dynamic;  // only when flt_dynamic exists as a logical array
  bool operator==(const FilterLine&) const = default;
};

// The six request-wide settings.
struct FilterSettings {
  bool distinct = false, advancedRuntime = false, allowAdd = false, allowDelete = false;
  std::string prompt, runtimeHelp;
  bool operator==(const FilterSettings&) const = default;
};

// ---- the typed view -------------------------------------------------------------------------------------
// flt_cnt as a number (0 when missing or not a number).
size_t filterCount();
// The length of flt_key (0 when missing).
size_t filterKeyLength();
// Line n (from 1), with the defaults for elements that shorter arrays lack: flt_ask false, flt_rqd true,
// flt_agop empty, flt_mod that of line 1; texts of another type read empty. Never throws.
FilterLine filterLine(size_t n);
// Lines 1 to flt_cnt.
std::vector<FilterLine> filterLines();
// The settings, a missing or mistyped one read with its described fallback.
FilterSettings filterSettings();
// Writes the lines: every line array dimensioned to the number of lines (one element when there are
// none, holding the empty form of a saved filter), flt_cnt the number of lines. flt_dynamic is written
// only when `writeDynamic`; otherwise it stays as it was.
void writeFilterLines(const std::vector<FilterLine>& lines, bool writeDynamic = false);
void writeFilterSettings(const FilterSettings& settings);
// The empty filter of a new request: one-element arrays holding false (flt_vop the empty text), flt_cnt 0,
// the logical settings false, flt_advmsg from pg_runfltmsg and flt_advspi empty.
void writeNewRequestFilter(std::string_view runPrompt);

// ---- line kinds -----------------------------------------------------------------------------------------
enum class FilterLineKind { RecordCondition, GroupCondition, Or, OpenParen, CloseParen, GroupBar, Ignored };
// The kind of a line; `afterBar` says whether the group bar stands before it.
FilterLineKind filterLineKind(std::string_view key, std::string_view opr, bool afterBar);
bool isOrOperator(std::string_view opr);
// The levels a parenthesis line opens or closes: the length of its operator.
size_t parenDepth(std::string_view opr);
// Whether an operator is the list operator: it begins with "In the List", so "In the List:" is one.
bool isListOperator(std::string_view opr);

// ---- operators --------------------------------------------------------------------------------------------
// What the classic editor offers for a data item of the type letter (C, M, D, T, N, L, ...); a count line
// is a number that allows empty values and no nulls. A logical item gets "Equal to" only.
std::vector<std::string> classicOperators(char type, bool emptyAllowed, bool nullAllowed);
// Whether a stored operator is in the classic list for the type ("Contains" shown as "Contain";
// "Equal to" and "Equal To" both stand for a logical line).
bool classicOperatorFits(std::string_view opr, char type, bool emptyAllowed, bool nullAllowed);
// The operator a stored one becomes for a new target type, or none when it goes.
std::optional<std::string> carriedOperator(std::string_view stored, char type, bool emptyAllowed);
// The in-place editor's lists are odataitem::setfilters (a data item's FilterValues, also the application
// object's getfiltervalues), one list per first letter of the type.
// Every operator any editor stores: both tables, OR, parentheses and "Ignore".
bool isKnownFilterOperator(std::string_view opr);

// ---- ask modes ------------------------------------------------------------------------------------------
enum class AskMode { EntryRequired, IgnoreIfBlank, PromptIfEmpty, AnyPart, Nothing };
struct AskFields {
  std::string modify;
  bool asked, required, promptIfEmpty;
};
AskFields askFields(AskMode mode);
AskMode askMode(std::string_view modify, bool required, bool promptIfEmpty);
const char* askModeCaption(AskMode mode);
// The interface word of the ask text a line without a value shows (lb_asktxt ... lb_raskigtxt).
const char* askTextWord(bool required, bool atRunTime);
// flt_mod after a line is made asked or not asked: asked with "No" gives "Val"; not asked gives "No",
// except that the classic editor's save outside a run turns only "Val" into "No".
std::string modifyAfterAsk(std::string_view modify, bool asked, bool classicSave = false);

// ---- rules ----------------------------------------------------------------------------------------------
// The first rule the lines break, or none.
std::optional<std::string> brokenFilterRule(const std::vector<FilterLine>& lines);
// The same for the current values, also checking that every line array holds flt_cnt elements.
std::optional<std::string> brokenFilterGroupRule();

// ---- a group from outside the program -------------------------------------------------------------------
struct FilterGroupRights {
  // Whether the data dictionary holds the item and it may be filtered on.
  std::function<bool(std::string_view key)> filterableItem;
  bool expressions = false;  // the user may filter with expressions
};
// Why a written filter group (a command row's fltarrays) may not become the current values, or none: it
// must hold nothing but described flt_ names of their types and shapes, lines this program writes (an
// item that may be filtered on, a known operator and value kind, an expression only with the right),
// nothing past flt_cnt, and a sound filter. Changes nothing.
std::optional<std::string> checkFilterGroup(std::string_view memo, const FilterGroupRights& rights);
// Reads such a group into the current values when the check passes; else changes nothing and answers the
// reason.
std::optional<std::string> readCheckedFilterGroup(std::string_view memo, const FilterGroupRights& rights);

}  // namespace model
