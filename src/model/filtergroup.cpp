/*
 * Translates the saved filter, kept as parallel flt_ arrays and single values in a name table, to
 * and from typed lines and settings, and decides whether such a filter is well formed. Readers
 * build each line from element n of the arrays, and writers replace all columns together so they
 * stay the same length. The operator and ask-mode functions keep no state and work on the stored
 * texts. A filter arriving as a memo is restored into a separate table first and is read into the
 * current values only once its names, lengths, lines and structure have passed.
 */
#include "model/filtergroup.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "model/crqstfilter.h"
#include "model/requestgroups.h"
#include "model/textrules.h"
#include "runtime/error.h"
#include "runtime/runtime.h"

namespace model {

namespace {

rt::Names& names() {
  return rt::current().names();
}

// A plain value counts as length 1 and a missing name as 0, so callers can compare lengths with
// flt_cnt without asking whether the name holds an array.
size_t lengthOf(const rt::Names& ns, std::string_view name) {
  const rt::Variable* v = ns.find(name);
  if (!v) return 0;
  return v->isArray() ? v->array->size() : 1;
}
size_t lengthOf(std::string_view name) {
  return lengthOf(names(), name);
}

// Element n of an array, or nothing past its end.
std::optional<rt::Value> element(const rt::Names& ns, std::string_view name, size_t n) {
  // Positions start at 1, so 0 gives nothing. A plain value answers as element 1 only.
  const rt::Variable* v = ns.find(name);
  if (!v || n < 1 || n > lengthOf(ns, name)) return std::nullopt;
  return v->isArray() ? v->array->at(n) : v->value;
}

// A missing element, a null and a value that is not text all give the empty text. The logical
// false written as a placeholder in the text arrays therefore reads as empty.
std::string textAt(const rt::Names& ns, std::string_view name, size_t n) {
  auto v = element(ns, name, n);
  return v && v->isText() && !v->isNull() ? v->asString() : std::string();
}
// Nothing is returned only when the element is missing; an element that is not logical gives
// false. A caller's value_or default thus applies to short or missing arrays, not to values of the
// wrong type.
std::optional<bool> flagAt(const rt::Names& ns, std::string_view name, size_t n) {
  auto v = element(ns, name, n);
  if (!v) return std::nullopt;
  return v->type() == rt::Type::Logical && v->asLogical();
}

// One element of another type disqualifies the whole array, while an array without elements
// passes.
bool isLogicalArray(const rt::Names& ns, std::string_view name) {
  const rt::Variable* v = ns.find(name);
  if (!v || !v->isArray()) return false;
  for (size_t i = 1; i <= v->array->size(); ++i)
    if (v->array->at(i).type() != rt::Type::Logical) return false;
  return true;
}

size_t countIn(const rt::Names& ns) {
  auto v = element(ns, "flt_cnt", 1);
  if (!v || v->type() != rt::Type::Number) return 0;
  double d = v->asNumber();
  return d > 0 ? static_cast<size_t>(d) : 0;
}

// Does not compare n with flt_cnt. Past the end of the arrays the line has empty texts and default
// flags, with required true.
FilterLine lineIn(const rt::Names& ns, size_t n) {
  FilterLine l;
  l.key = textAt(ns, "flt_key", n);
  l.negation = textAt(ns, "flt_not", n);
  l.opr = textAt(ns, "flt_opr", n);
  l.value = textAt(ns, "flt_val", n);
  l.displayValue = textAt(ns, "flt_dval", n);
  l.valueKind = textAt(ns, "flt_vop", n);
  // When flt_mod has no element n, its first element serves for the line: with the single element
  // "Val" and three lines, all three read "Val".
  l.modify = element(ns, "flt_mod", n) ? textAt(ns, "flt_mod", n) : textAt(ns, "flt_mod", 1);
  l.required = flagAt(ns, "flt_rqd", n).value_or(true);
  l.promptIfEmpty = flagAt(ns, "flt_pmt", n).value_or(false);
  l.asked = flagAt(ns, "flt_ask", n).value_or(false);
  l.aggregate = textAt(ns, "flt_agop", n);
  // Without a purely logical flt_dynamic the field stays unset, which is distinct from false until
  // the line is written again.
  if (isLogicalArray(ns, "flt_dynamic")) l.dynamic = flagAt(ns, "flt_dynamic", n).value_or(false);
  return l;
}

std::vector<FilterLine> linesIn(const rt::Names& ns) {
  std::vector<FilterLine> out;
  for (size_t n = 1; n <= countIn(ns); ++n) out.push_back(lineIn(ns, n));
  return out;
}

// Array positions start at 1 and vector positions at 0, hence the shift. Callers here pass at
// least one value, so no array is dimensioned to zero.
void writeArray(std::string_view name, const std::vector<rt::Value>& values) {
  rt::Array& a = names().dimension(name, values.size());
  for (size_t i = 0; i < values.size(); ++i) a.at(i + 1) = values[i];
}
// A name that already exists is assigned where it is; only an absent one is declared first.
void writeSingle(std::string_view name, rt::Value v) {
  if (!names().exists(name)) names().declarePrivate(name);
  names().assign(name, std::move(v));
}

// The cast matters because toupper is undefined for a negative char.
char letterOf(char type) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(type)));
}
// Works by exclusion, so a type letter not listed here is treated as a number. It expects the
// upper-case letter from letterOf.
bool isNumberType(char t) {
  return t != 'C' && t != 'M' && t != 'D' && t != 'T' && t != 'L';
}
bool isDateType(char t) {
  return t == 'D' || t == 'T';
}
// Types that are neither dates nor numbers, the logical type included, get "Blank".
const char* emptyOperatorOf(char t) {
  return isDateType(t) ? "Empty" : isNumberType(t) ? "Zero" : "Blank";
}

// These texts are both the offered choices, in this order, and the stored values. They are
// compared exactly, so changing a spelling makes saved lines stop matching.
const std::vector<std::string> kCharOperators = {"Like",        "Exactly Like", "Before",
                                                 "Before or =", "= or After",   "After",
                                                 "Between",     "In the List:", "Contains"};
const std::vector<std::string> kDateOperators = {"Equal to", "Before",  "On or Before", "On or After",
                                                 "After",    "Between", "In the List:"};
const std::vector<std::string> kNumberOperators = {"Equal to",  "Less Than", "Less or = to", "More or = to",
                                                   "More Than", "Between",   "In the List:"};

// The order must match the row built in writeFilterLines, which pairs columns by position. These
// arrays are also the ones that must reach flt_cnt; flt_dynamic is left out because it may be
// absent.
const char* const kLineArrays[] = {"flt_key", "flt_not", "flt_opr", "flt_val", "flt_dval", "flt_vop",
                                   "flt_mod", "flt_rqd", "flt_pmt", "flt_ask", "flt_agop"};

}  // namespace

// ---- the typed view -------------------------------------------------------------------------------------

size_t filterCount() {
  return countIn(names());
}

// Can exceed filterCount: a filter saved without lines has one placeholder key, so this gives 1
// while the count is 0.
size_t filterKeyLength() {
  return lengthOf("flt_key");
}

// n starts at 1 and is not checked against the count; see lineIn for what a position past the
// arrays gives.
FilterLine filterLine(size_t n) {
  return lineIn(names(), n);
}

std::vector<FilterLine> filterLines() {
  return linesIn(names());
}

FilterSettings filterSettings() {
  auto flag = [](const char* n) {
    rt::Value v = groupValue(n);
    return v.type() == rt::Type::Logical && v.asLogical();
  };
  auto text = [](const char* n) {
    rt::Value v = groupValue(n);
    // A value that is not text, or is null, is replaced by the described fallback. The name must
    // be one describedName knows, since its result is used without a test.
    if (!v.isText() || v.isNull()) v = describedName(n)->fallback;
    return v.isText() && !v.isNull() ? v.asString() : std::string();
  };
  FilterSettings s;
  s.distinct = flag("flt_distin");
  s.advancedRuntime = flag("flt_advaar");
  s.allowAdd = flag("flt_advadd");
  s.allowDelete = flag("flt_advdel");
  s.prompt = text("flt_advmsg");
  s.runtimeHelp = text("flt_advspi");
  return s;
}

// Turns the lines into one column per array. Two lines give arrays of two elements and flt_cnt 2;
// an empty list gives arrays of one placeholder element and flt_cnt 0.
void writeFilterLines(const std::vector<FilterLine>& lines, bool writeDynamic) {
  auto t = [](const std::string& s) { return rt::Value::text(s); };
  auto f = [](bool b) { return rt::Value::logical(b); };
  std::vector<std::vector<rt::Value>> cols(std::size(kLineArrays));
  std::vector<rt::Value> dynamic;
  for (const FilterLine& l : lines) {
    const rt::Value row[] = {t(l.key),           t(l.negation),  t(l.opr),      t(l.value),
                             t(l.displayValue),  t(l.valueKind), t(l.modify),   f(l.required),
                             f(l.promptIfEmpty), f(l.asked),     t(l.aggregate)};
    for (size_t c = 0; c < cols.size(); ++c) cols[c].push_back(row[c]);
    // An unset flag is written as false, so the difference between unset and false is lost when
    // flt_dynamic is written.
    dynamic.push_back(f(l.dynamic.value_or(false)));
  }
  if (lines.empty()) {
    // A saved filter without lines: the value kind and the aggregate hold the empty text, all else false.
    for (size_t c = 0; c < cols.size(); ++c) {
      std::string_view n = kLineArrays[c];
      cols[c].push_back(n == "flt_vop" || n == "flt_agop" ? t("") : f(false));
    }
    dynamic.push_back(f(false));
  }
  for (size_t c = 0; c < cols.size(); ++c) writeArray(kLineArrays[c], cols[c]);
  // When writeDynamic is false, an existing flt_dynamic is left as it was, including its old
  // length.
  if (writeDynamic) writeArray("flt_dynamic", dynamic);
  writeSingle("flt_cnt", rt::Value::number(static_cast<double>(lines.size()), 10, 0));
}

void writeFilterSettings(const FilterSettings& s) {
  writeSingle("flt_advmsg", rt::Value::text(s.prompt));
  writeSingle("flt_advspi", rt::Value::text(s.runtimeHelp));
  writeSingle("flt_distin", rt::Value::logical(s.distinct));
  writeSingle("flt_advadd", rt::Value::logical(s.allowAdd));
  writeSingle("flt_advdel", rt::Value::logical(s.allowDelete));
  writeSingle("flt_advaar", rt::Value::logical(s.advancedRuntime));
}

// Unlike writeFilterLines with no lines, this puts false into flt_agop too and leaves flt_dynamic
// alone. Both forms read back as an empty aggregate. Settings other than the prompt take the
// FilterSettings defaults.
void writeNewRequestFilter(std::string_view runPrompt) {
  for (const char* n : kLineArrays)
    writeArray(n, {std::string_view(n) == "flt_vop" ? rt::Value::text("") : rt::Value::logical(false)});
  writeSingle("flt_cnt", rt::Value::number(0, 10, 0));
  FilterSettings s;
  s.prompt = std::string(runPrompt);
  writeFilterSettings(s);
}

// ---- line kinds -----------------------------------------------------------------------------------------

bool isOrOperator(std::string_view opr) {
  // Surrounding spaces and letter case are ignored here, so " or " counts, whereas the other
  // operators are compared as spelled.
  return rt::chars::upper(rt::chars::trim(opr)) == "OR";
}

// The length is the depth: "((" opens two levels. Every character counts, so this fits only an
// operator made of parentheses alone.
size_t parenDepth(std::string_view opr) {
  return opr.size();
}

bool isListOperator(std::string_view opr) {
  // Tests the beginning only, so the text matches with or without its closing colon.
  return beginsWith(opr, "In the List");
}

// The order of the tests decides. The bar is recognised by its key whatever the operator is, and
// afterBar matters only for a line that is none of the special kinds. "Ignore" gives the same kind
// on both sides of the bar.
FilterLineKind filterLineKind(std::string_view key, std::string_view opr, bool afterBar) {
  if (beginsWith(key, kGroupFilterBar)) return FilterLineKind::GroupBar;
  if (isOrOperator(opr)) return FilterLineKind::Or;
  if (beginsWith(opr, "(")) return FilterLineKind::OpenParen;
  if (beginsWith(opr, ")")) return FilterLineKind::CloseParen;
  if (opr == "Ignore") return FilterLineKind::Ignored;
  return afterBar ? FilterLineKind::GroupCondition : FilterLineKind::RecordCondition;
}

// ---- operators --------------------------------------------------------------------------------------------

std::vector<std::string> classicOperators(char type, bool emptyAllowed, bool nullAllowed) {
  // Logical columns have one operator, and both flags are disregarded for them. For type 'd' with
  // both flags set the result is the seven date operators followed by "Empty" and "Null", nine in
  // all.
  char t = letterOf(type);
  if (t == 'L') return {"Equal to"};
  std::vector<std::string> ops = isDateType(t)     ? kDateOperators
                                 : isNumberType(t) ? kNumberOperators
                                                   : kCharOperators;
  if (emptyAllowed) ops.push_back(emptyOperatorOf(t));
  if (nullAllowed) ops.push_back("Null");
  return ops;
}

bool classicOperatorFits(std::string_view opr, char type, bool emptyAllowed, bool nullAllowed) {
  char t = letterOf(type);
  if (t == 'L') return opr == "Equal to" || opr == "Equal To";
  // The stored spelling "Contain" stands for "Contains", so it fits character columns but not
  // dates or numbers.
  std::string stored = opr == "Contain" ? std::string("Contains") : std::string(opr);
  auto ops = classicOperators(t, emptyAllowed, nullAllowed);
  return std::find(ops.begin(), ops.end(), stored) != ops.end();
}

// Maps a stored operator to its counterpart when the column under it changes. The first swaps do
// not look at the type: "Equal to" becomes "Like" even for a number, so an operator that already
// fits would be altered too.
std::optional<std::string> carriedOperator(std::string_view stored, char type, bool emptyAllowed) {
  char t = letterOf(type);
  // Picks one of three spellings; character, memo and logical types share the last.
  auto byType = [&](const char* number, const char* date, const char* other) {
    return std::string(isNumberType(t) ? number : isDateType(t) ? date : other);
  };
  if (stored == "Like" || stored == "Exactly Like") return "Equal to";
  if (stored == "Equal to") return "Like";
  if (stored == "Before") return "Less Than";
  if (stored == "After") return "More Than";
  if (stored == "Less Than") return "Before";
  if (stored == "More Than") return "After";
  // "Null" is carried over as the empty operator of the new type, so for 'N' it becomes "Zero".
  // Nothing is returned when the column allows no empty values.
  if (stored == "Blank" || stored == "Zero" || stored == "Empty" || stored == "Null") {
    if (!emptyAllowed) return std::nullopt;
    return std::string(emptyOperatorOf(t));
  }
  if (stored == "Before or =" || stored == "On or Before" || stored == "Less or = to")
    return byType("Less or = to", "On or Before", "Before or =");
  if (stored == "= or After" || stored == "On or After" || stored == "More or = to")
    return byType("More or = to", "On or After", "= or After");
  // The rest, such as "Between" and "In the List:", passes unchanged. The result is not tested
  // against the new type.
  return std::string(stored);
}

bool isKnownFilterOperator(std::string_view opr) {
  if (isOrOperator(opr) || opr == "Ignore" || opr == "Equal To" || opr == "Contain") return true;
  // The test for emptiness is needed because all_of is true for an empty text. A mix such as "()"
  // matches neither half and is not known.
  if (!opr.empty() && (std::all_of(opr.begin(), opr.end(), [](char c) { return c == '('; }) ||
                       std::all_of(opr.begin(), opr.end(), [](char c) { return c == ')'; })))
    return true;
  // One letter for each of the three operator lists, with both flags set so that "Blank", "Empty",
  // "Zero" and "Null" are included.
  for (char t : {'C', 'D', 'N'})
    for (const std::string& o : classicOperators(t, true, true))
      if (o == opr) return true;
  return false;
}

// ---- ask modes ------------------------------------------------------------------------------------------

namespace {
struct AskRow {
  AskMode mode;
  const char* caption;
  AskFields fields;
};
// Passing a row's word and its last two flags to askMode gives back the row's own mode. Keep this
// true when changing a row, or a saved choice would reopen as another one.
const std::array<AskRow, 5> kAskModes = {{
    {AskMode::EntryRequired, "Data Value - Entry Required", {"Val", true, true, false}},
    {AskMode::IgnoreIfBlank, "Data Value - Ignore if Blank", {"Val", true, false, false}},
    {AskMode::PromptIfEmpty, "Data Value - Ignore (Prompt if Empty O.K.)", {"Val", true, false, true}},
    {AskMode::AnyPart, "Any part of this condition", {"Yes", true, false, false}},
    {AskMode::Nothing, "Nothing", {"No", false, true, false}},
}};
// Each AskMode value needs a row in the table, because the search result is dereferenced without
// testing for the end.
const AskRow& askRow(AskMode mode) {
  return *std::find_if(kAskModes.begin(), kAskModes.end(), [&](const AskRow& r) { return r.mode == mode; });
}
}  // namespace

AskFields askFields(AskMode mode) {
  return askRow(mode).fields;
}
const char* askModeCaption(AskMode mode) {
  return askRow(mode).caption;
}

// The flags count only for "Val", where required wins over promptIfEmpty. An empty or unfamiliar
// word means Nothing. Trailing spaces are ignored.
AskMode askMode(std::string_view modify, bool required, bool promptIfEmpty) {
  std::string m = trimmedRight(modify);
  if (m == "Yes") return AskMode::AnyPart;
  if (m != "Val") return AskMode::Nothing;
  if (required) return AskMode::EntryRequired;
  return promptIfEmpty ? AskMode::PromptIfEmpty : AskMode::IgnoreIfBlank;
}

const char* askTextWord(bool required, bool atRunTime) {
  if (atRunTime) return required ? "lb_rasktxt" : "lb_raskigtxt";
  return required ? "lb_asktxt" : "lb_askigtxt";
}

// Asking turns "No" or an empty word into "Val" and keeps "Yes". Not asking gives "No", except
// that a classic save changes only "Val" and keeps the rest, "Yes" included. A kept word is
// returned with its trailing spaces.
std::string modifyAfterAsk(std::string_view modify, bool asked, bool classicSave) {
  std::string m = trimmedRight(modify);
  if (asked) return m == "No" || m.empty() ? "Val" : std::string(modify);
  if (classicSave) return m == "Val" ? "No" : std::string(modify);
  return "No";
}

// ---- rules ----------------------------------------------------------------------------------------------

namespace {
// The rules within one part (record or group lines).
std::optional<std::string> brokenPartRule(const std::vector<FilterLine>& part, const char* end) {
  // Counts open levels across the part: "((", a condition and ")" go 2, 2, 1 and end with one
  // still open.
  long depth = 0;
  for (size_t i = 0; i < part.size(); ++i) {
    // The bar flag can be false for group lines as well, since only structural kinds are compared
    // here and they do not depend on it.
    FilterLineKind k = filterLineKind(part[i].key, part[i].opr, false);
    std::optional<FilterLineKind> prev;
    if (i > 0) prev = filterLineKind(part[i - 1].key, part[i - 1].opr, false);
    if (k == FilterLineKind::Or) {
      if (i == 0) return "An OR line stands first.";
      if (i + 1 == part.size()) return "An OR line stands last.";
      if (prev == FilterLineKind::Or) return "Two OR lines stand together.";
      if (prev == FilterLineKind::OpenParen) return "An OR line follows an opening parenthesis.";
    }
    if (k == FilterLineKind::CloseParen && prev == FilterLineKind::Or)
      return "A closing parenthesis follows an OR line.";
    if (k == FilterLineKind::CloseParen && prev == FilterLineKind::OpenParen)
      return "A pair of parentheses is empty.";
    if (k == FilterLineKind::OpenParen) depth += static_cast<long>(parenDepth(part[i].opr));
    if (k == FilterLineKind::CloseParen) depth -= static_cast<long>(parenDepth(part[i].opr));
    // Tested at each line, not just at the end: ")" followed later by "(" would add up to zero but
    // is still refused.
    if (depth < 0) return "A closing parenthesis has no opening one.";
  }
  if (depth != 0) return std::string("A parenthesis is still open ") + end + ".";
  return std::nullopt;
}
}  // namespace

// Finds the bar, checks that each condition stands on its proper side, then checks OR lines and
// parentheses in each part separately. A parenthesis therefore cannot open before the bar and
// close after it.
std::optional<std::string> brokenFilterRule(const std::vector<FilterLine>& lines) {
  // The list size stands for "no bar", which also lets the record part below take the whole list
  // in that case.
  size_t bar = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (filterLineKind(lines[i].key, lines[i].opr, false) != FilterLineKind::GroupBar) continue;
    if (bar != lines.size()) return "The group bar stands twice.";
    bar = i;
  }
  bool hasBar = bar != lines.size();
  bool groupLines = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    FilterLineKind k = filterLineKind(lines[i].key, lines[i].opr, hasBar && i > bar);
    bool condition = k == FilterLineKind::RecordCondition || k == FilterLineKind::GroupCondition ||
                     k == FilterLineKind::Ignored;
    if (!condition) continue;
    // The aggregate alone makes a line a group line. Ignored lines are held to this as well, and
    // an ignored group line is enough to justify the bar.
    bool isGroup = !trimmedRight(lines[i].aggregate).empty();
    if (hasBar && i > bar && !isGroup) return "A record line stands after the group bar.";
    if ((!hasBar || i < bar) && isGroup) return "A group line stands before the group bar.";
    groupLines = groupLines || isGroup;
  }
  if (hasBar && !groupLines) return "The group bar stands without group lines.";
  std::vector<FilterLine> record(lines.begin(), lines.begin() + static_cast<long>(bar));
  if (auto r = brokenPartRule(record, hasBar ? "at the group bar" : "at the end")) return r;
  if (hasBar) {
    std::vector<FilterLine> group(lines.begin() + static_cast<long>(bar) + 1, lines.end());
    if (auto r = brokenPartRule(group, "at the end")) return r;
  }
  return std::nullopt;
}

namespace {
// Lengths are compared before reading because lineIn fills missing elements with defaults, which
// would hide an array that is too short.
std::optional<std::string> brokenGroupRuleIn(const rt::Names& ns) {
  size_t count = countIn(ns);
  for (const char* n : kLineArrays)
    if (lengthOf(ns, n) < count) return std::string("The array ") + n + " holds fewer elements than flt_cnt.";
  return brokenFilterRule(linesIn(ns));
}

bool isStructural(FilterLineKind k) {
  return k == FilterLineKind::Or || k == FilterLineKind::OpenParen || k == FilterLineKind::CloseParen ||
         k == FilterLineKind::GroupBar;
}

// The first line whose key, operator or value kind is not one this program writes.
std::optional<std::string> badLine(const std::vector<FilterLine>& lines, const FilterGroupRights& rights) {
  static const char* const kValueKinds[] = {"", "Empty", "Data_Item", "Expr", "Subquery", "No Value R"};
  bool afterBar = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const FilterLine& l = lines[i];
    std::string at = "Filter line " + std::to_string(i + 1) + ": ";
    // Structural lines must carry no item and are then done. Every other line, ignored ones
    // included, needs a permitted item, a known operator and a known value kind.
    FilterLineKind k = filterLineKind(l.key, l.opr, afterBar);
    if (k == FilterLineKind::GroupBar) afterBar = true;
    if (isStructural(k)) {
      if (k != FilterLineKind::GroupBar && !trimmedRight(l.key).empty())
        return at + "a structural line names an item.";
      if (k == FilterLineKind::GroupBar && !trimmedRight(l.opr).empty())
        return at + "the group bar has an operator.";
      continue;
    }
    std::string key = trimmedRight(l.key);
    // This key names no column, so it skips the item check, but only after the bar. Before the bar
    // it must pass as an ordinary item.
    bool countLine = afterBar && key == "records in group";
    // Without a filterableItem function no item is permitted, so missing rights refuse the line.
    if (!countLine && !(rights.filterableItem && rights.filterableItem(key)))
      return at + "\"" + key + "\" is not a data item that may be filtered on.";
    std::string opr = trimmedRight(l.opr);
    // Only the spelling is tested, not whether the operator suits the column's type, which is not
    // known at this point.
    if (!isKnownFilterOperator(opr)) return at + "the operator \"" + opr + "\" is not known.";
    std::string kind = trimmedRight(l.valueKind);
    if (std::find(std::begin(kValueKinds), std::end(kValueKinds), kind) == std::end(kValueKinds))
      return at + "the value kind \"" + kind + "\" is not known.";
    if (kind == "Expr" && !rights.expressions) return at + "the user may not filter with expressions.";
  }
  return std::nullopt;
}
}  // namespace

// Checks the filter in the current values, covering lengths and structure but not the item and
// expression rights that checkFilterGroup applies.
std::optional<std::string> brokenFilterGroupRule() {
  return brokenGroupRuleIn(names());
}

// Returns the first reason to refuse the memo, or nothing when it passes. The steps run from
// coarse to fine, since the later ones rely on names, types and lengths established earlier.
std::optional<std::string> checkFilterGroup(std::string_view memo, const FilterGroupRights& rights) {
  // The memo is restored here and not into the current names, so a refused one leaves the current
  // filter as it was.
  rt::Names scratch;
  try {
    scratch.restoreGroup(memo);
  } catch (const rt::Error& e) {
    return std::string("The filter group cannot be read: ") + e.what();
  }
  for (const std::string& name : scratch.visible("*")) {
    const GroupName* g = describedName(name);
    // Being a described name is not enough: it must also begin with flt_, in any letter case, so a
    // filter memo cannot bring in values of another kind.
    if (!g || rt::chars::lower(std::string_view(name).substr(0, 4)) != "flt_")
      return "\"" + name + "\" is not a filter value.";
  }
  std::vector<std::string> faults = checkGroup(memo);
  if (!faults.empty()) return "The filter group is damaged: " + faults.front();
  const rt::Variable* count = scratch.find("flt_cnt");
  // countIn would cut 2.5 down to 2, so a fractional count is refused here before it is used.
  if (count && count->value.asNumber() != std::floor(count->value.asNumber()))
    return "The filter group is damaged: flt_cnt is not a whole number.";
  // The lengths first: a count beyond the arrays is refused before any line is read.
  size_t lines = countIn(scratch), longest = 0;
  for (const char* n : kLineArrays) {
    if (lengthOf(scratch, n) < lines)
      return std::string("The array ") + n + " holds fewer elements than flt_cnt.";
    longest = std::max(longest, lengthOf(scratch, n));
  }
  // Elements past the count are read by nothing but the request object, which loads every key: they
  // must stay empty.
  for (size_t n = lines + 1; n <= longest; ++n) {
    FilterLine past = lineIn(scratch, n);
    if (!trimmedRight(past.key).empty() || !trimmedRight(past.opr).empty() ||
        !trimmedRight(past.valueKind).empty())
      return "Filter line " + std::to_string(n) + " stands past flt_cnt.";
  }
  const std::vector<FilterLine> read = linesIn(scratch);
  if (auto bad = badLine(read, rights)) return bad;
  return brokenFilterRule(read);
}

// The current values are replaced only after every check has passed; on refusal the reason is
// returned and nothing is read.
std::optional<std::string> readCheckedFilterGroup(std::string_view memo, const FilterGroupRights& rights) {
  if (auto why = checkFilterGroup(memo, rights)) return why;
  readGroup(memo);
  return std::nullopt;
}

}  // namespace model
