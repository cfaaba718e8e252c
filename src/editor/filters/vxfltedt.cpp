/*
 * Edits one line of the filter list in a modal form: its data item, its operator, and its value or
 * what stands in for one. The state lives in named runtime variables, mostly starting with fl_,
 * which the functions here share, so the order of writes matters. vxfltedt opens a frame for the
 * edit's private names, load() fills them, and changeOperator, changeItem, chooseValueKind and
 * setAsk alter them. ok() runs the value check, after which vxfltedt stores the value and places
 * the row. Much of the code reads the current record of Rpt_Ditem, so lookups must leave it on the
 * line's item.
 */
#include "editor/filters/vxfltedt.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

#include "editor/ask/vxaskrun.h"
#include "editor/filters/filterlistvalues.h"
#include "editor/filters/filterrows.h"
#include "editor/filters/valuetexts.h"
#include "editor/filters/vxfltval.h"
#include "editor/filters/vxreqflt.h"
#include "editor/requestvalues.h"
#include "model/filtergroup.h"
#include "query/runservices.h"
#include "query/vxedtmem.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/expr.h"
#include "runtime/expr/format.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/dataitem.h"
#include "shell/msgsvc.h"
#include "shell/netuse.h"
#include "shell/shipped.h"
#include "shell/tochar.h"
#include "shell/types.h"
#include "shell/valtable.h"
#include "shell/values.h"
#include "shell/vocabulary.h"

namespace editor {

namespace {

namespace chars = rt::chars;
using L = FilterListValues;
using rt::Value;

constexpr size_t kKeyWidth = 28;
constexpr int kEscape = 27;

const shell::ShippedMessage kMissingItem{"Can't find Data Item  %C1% in ",
                                         "Can't find Data Item  %C1% in the data dictionary."};
const shell::ShippedMessage kSubqueryOuterJoin{"Can't have Subqry and OJ",
                                               "Can't have a subquery item in a request with an outer join."};
const shell::ShippedMessage kOuterJoinWarning{
    "Outer Join Warning",
    "Outer Join Warning: %C1% summarises its records; with an outer join the group filter may not see them all.",
    "OK", "EXCLAM.BMP"};
const shell::ShippedMessage kNoOtherItems{"There are no other Data Items ",
                                          "There are no other Data Items of this type to compare with.", "OK",
                                          "INFO.BMP"};
const shell::ShippedMessage kUntranslated{"Couldn't translate operator!", "Couldn't translate operator!", "OK",
                                          "INFO.BMP"};

// The edit now open, or null; it is not owned here. vxfltedt sets it, remembers the outer pointer
// and puts that back, so an edit started inside another hands control back to the first.
ClassicLineEdit* active = nullptr;

rt::Names& names() { return rt::current().names(); }
// A name that is missing or holds an array reads as empty text, so callers need no check of their
// own before using the result.
Value get(std::string_view name) {
  const rt::Variable* v = names().find(name);
  return v && !v->isArray() ? v->value : Value::text("");
}
std::string text(std::string_view name) { return shell::textSetting(name); }
bool flag(std::string_view name) { return shell::flagSetting(name); }
void put(std::string_view name, Value v) { shell::setSetting(name, std::move(v), false); }
void putText(std::string_view name, std::string_view v) { put(name, Value::text(std::string(v))); }
void putFlag(std::string_view name, bool v) { put(name, Value::logical(v)); }

std::string trimmed(std::string_view s) { return std::string(chars::trim(s)); }
bool oneOf(std::string_view s, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), s) != list.end();
}
std::string blanks(size_t n) { return std::string(n, ' '); }
// Gives exactly width characters, cutting or filling as needed. Keys rely on this: padded to 28, a
// name can be followed by the (R) marker at a fixed place and cut off again there.
std::string padded(std::string_view s, size_t width) {
  std::string out(chars::slice(s, 0, width));
  return out + blanks(width - std::min(width, chars::count(out)));
}

// ---- the line's item ----------------------------------------------------------------------------------

std::string opr() { return trimmed(text("fl_opr")); }
std::string kind() { return trimmed(text("fl_vop")); }
bool listOperator(std::string_view o) { return o == "In the List:" || o == "Between"; }
bool countLine(std::string_view agop) { return trimmed(agop).starts_with("Count"); }
bool countLine() { return countLine(text("fl_agop")); }
// An item without a type is treated as character, so the type tests below get a letter in every
// case.
char typeLetter() {
  const std::string t = chars::upper(trimmed(text("fl_fldtyp")));
  return t.empty() ? 'C' : t[0];
}
bool textType(char t) { return t == 'C' || t == 'M'; }
bool dateType(char t) { return t == 'D' || t == 'T'; }
bool numberType(char t) { return oneOf(std::string(1, t), {"N", "F", "I", "Y", "B"}); }

// Moves Rpt_Ditem to the item of this name (trimmed, any letter case) without a message; the selected
// work area is not changed.
bool positionItem(std::string_view name) {
  rt::WorkArea* items = rt::session().find("Rpt_Ditem");
  const std::string wanted = chars::upper(trimmed(name));
  if (!items || wanted.empty()) return false;
  const uint32_t count = items->table().recordCount();
  for (uint32_t r = 1; r <= count; ++r) {
    items->goTo(r);
    if (!items->deleted() && chars::upper(trimmed(items->get("rdi_name").asString())) == wanted) return true;
  }
  // On a miss the record pointer is taken off the last record scanned, so that a later read does
  // not pass for the properties of the wanted item.
  items->place(0, false);
  return false;
}

// The first item that may be filtered on, so that item properties can be read for a line without one.
void positionFirstFilterable() {
  rt::WorkArea* items = rt::session().find("Rpt_Ditem");
  if (!items) return;
  const uint32_t count = items->table().recordCount();
  for (uint32_t r = 1; r <= count; ++r) {
    items->goTo(r);
    if (!items->deleted() && chars::upper(trimmed(items->get("rdi_filter").asString())) != "N") return;
  }
}

// A null or non-logical value counts as false, so itemProps can take the result as it is.
bool itemFlag(std::string_view field) {
  const Value v = shell::dataItemField(field);
  return v.type() == rt::Type::Logical && !v.isNull() && v.asLogical();
}

// What the rules read of an item: its row of Rpt_Ditem, or the fixed values of a Count line.
struct ItemProps {
  bool found = false;
  std::string type, inpict;
  bool empty = false, subquery = false, nulls = false, takesValue = true, aggregates = false;
};

// Besides returning the properties, this moves Rpt_Ditem to the item, and some callers want just
// that effect. A Count line has no record to find: it is given the number type and a picture of
// its own, and the table stays where it was. For an unknown item found is false and the rest keeps
// the defaults of the struct.
ItemProps itemProps(std::string_view key, std::string_view agop) {
  ItemProps p;
  if (countLine(agop)) {
    p.found = true;
    p.type = "N";
    p.empty = true;
    p.inpict = text("pg_cntinpict").empty() ? "999999" : text("pg_cntinpict");
    return p;
  }
  if (!positionItem(key)) return p;
  p.found = true;
  p.type = chars::upper(shell::dataItemText("rdi_fldtyp"));
  p.inpict = shell::dataItemText("rdi_inpict");
  p.empty = itemFlag("rdi_empty");
  p.subquery = itemFlag("rdi_subqry");
  p.nulls = itemFlag("rdi_nullok");
  p.takesValue = shell::dataItemTakesValue();
  p.aggregates = itemFlag("rdi_aggreg");
  return p;
}

// typeLetter() and flag() read these names back, so this has to run before any code that asks for
// the new item's type, picture or operators.
void takeProps(const ItemProps& p) {
  putText("fl_fldtyp", p.type);
  putFlag("fl_empty", p.empty);
  putText("fl_inpict", p.inpict);
  putFlag("fl_subqry", p.subquery);
  putFlag("fl_nullok", p.nulls);
  putFlag("fl_fltval", p.takesValue);
}

// The picture through its named value when it is written "&name"; a picture that cannot be read so
// stays as written.
std::string pictureOf(std::string_view picture) {
  const std::string p = trimmed(picture);
  if (!p.starts_with('&')) return p;
  try {
    rt::PureScope pure;
    return trimmed(shell::evalmacro(p));
  } catch (const rt::Error&) {
    return p;
  }
}

// The picture key a change of item compares: the input picture for a plain value (or an empty value
// of a numeric item), else 28 "X".
std::string pictureKey(const std::string& inpict, char type, std::string_view valueKind) {
  // A plain value depends on its picture, so 999 against 99999 counts as a difference. For the
  // other kinds both sides get the same 28 X, and a change of picture alone does not cost the line
  // its value.
  if (valueKind.empty() || (valueKind == "Empty" && numberType(type))) return pictureOf(inpict);
  return std::string(kKeyWidth, 'X');
}

Value emptyOfType(char t) {
  if (numberType(t)) return Value::number(0);
  if (t == 'D') return Value::date(0);
  if (t == 'T') return Value::dateTime(0);
  return Value::text("");
}

bool outerJoin() {
  RequestValues rv;
  return rv.flag("oj_1no2") || rv.flag("oj_2no1") || !trimmed(rv.text("oj_leftout")).empty();
}

bool expressionRight() { return shell::fullAccessLevel() || flag("pf_expbldr"); }

bool isAskText(std::string_view value) {
  const std::string v = trimmed(value);
  // Without this return, an ask text set to blanks would match an empty value and make it look
  // asked.
  if (v.empty()) return false;
  for (const auto& [name, shipped] : {std::pair{"lb_asktxt", "(ask at runtime)"},
                                      {"lb_askigtxt", "(ask [optional])"},
                                      {"lb_rasktxt", "(Enter Filter Value)"},
                                      {"lb_raskigtxt", "(Enter Filter Value-optional)"}})
    if (v == trimmed(shell::textSetting(name, shipped))) return true;
  return false;
}

// Row `n` (from 1) of the pick list in its order: key and aggregate; nothing past its rows.
std::optional<std::pair<std::string, std::string>> pickRow(size_t n) {
  rt::WorkArea* pick = rt::session().find(kPickList);
  if (!pick || n == 0) return std::nullopt;
  // The record number is kept and put back, so the caller's place in the pick list survives.
  // Deleted records are left out of the count: with record 2 deleted, row 2 is record 3.
  const uint32_t count = pick->table().recordCount(), at = pick->recno();
  size_t shown = 0;
  std::optional<std::pair<std::string, std::string>> found;
  for (uint32_t r = 1; r <= count && !found; ++r) {
    pick->goTo(r);
    if (!pick->deleted() && ++shown == n)
      found.emplace(trimmed(pick->get("f_key").asString()), trimmed(pick->get("f_agop").asString()));
  }
  if (at >= 1 && at <= count) pick->goTo(at);
  return found;
}

void beep() {
  if (rt::current().hasHost()) rt::current().host().beep();
}

// The values private to one edit, hidden again when it ends.
constexpr const char* kEditValues[] = {
    "fl_fldtyp", "fl_empty", "fl_inpict", "fl_subqry",   "fl_nullok", "fl_fltval", "fl_getsize", "fl_dataitem",
    "fl_expr",   "fl_pict",  "i_oprarry", "i_opr",       "sav_opr",   "sav_key",   "sav_agop",   "sav_pict",
    "was_fl_agop", "fl_origopr", "fl_modopt", "done", "fl_valrow", "fl_valcol"};

}  // namespace

// ---- loading the line ---------------------------------------------------------------------------------

void ClassicLineEdit::load() {
  // 1. The optimisation marker after the key's 28 characters.
  std::string key = text("fl_key");
  // Offset 28 is the first character after the key, and the marker takes four. It has to go before
  // the key is looked up or saved, because neither positionItem nor the comparison with sav_key
  // would match with it attached.
  if (chars::count(key) > kKeyWidth && chars::slice(key, kKeyWidth, 4) == " (R)") {
    key = std::string(chars::slice(key, 0, kKeyWidth));
    putText("fl_key", key);
  }
  const std::string agop = text("fl_agop");
  // 2. and 3. The item's row and its properties.
  ItemProps props;
  // A line without an item borrows the properties of the first item that may be filtered on, so
  // that the type, picture and operators worked out below have something to start from. fl_key
  // itself stays blank.
  if (trimmed(key).empty()) {
    positionFirstFilterable();
    props = itemProps(shell::dataItemText("rdi_name"), "");
  } else {
    props = itemProps(key, agop);
    L::setKeyno(GetKeyno(key, agop));
  }
  takeProps(props);
  const char t = typeLetter();
  // 4. Sizes and the other kinds' texts.
  put("fl_getsize", Value::number(vxgetsiz(static_cast<int>(shell::numberSetting("fl_val_len", 23)))));
  const size_t width = static_cast<size_t>(shell::numberSetting("fl_val_len", 23));
  putText("fl_dataitem", blanks(width));
  putText("fl_expr", blanks(width));
  // 5. An asked line starts with an empty value box rather than an ask text.
  if (flag("fl_ask") && get("fl_val").isText() && isAskText(get("fl_val").asString()))
    put("fl_val", emptyOfType(t));
  // 6. The other kinds keep what the value names; a line naming another item holds no value of its own.
  const std::string vop = kind();
  // For these two kinds fl_val arrives with a name or an expression and not with data, so the text
  // goes to the variable of its kind. For an item fl_val then becomes the empty value of the type;
  // an expression stays in fl_val as well, which is also how expressionOption leaves it.
  if (vop == "Data_Item") {
    putText("fl_dataitem", trimmed(text("fl_val")));
    put("fl_val", emptyOfType(t));
  } else if (vop == "Expr") {
    putText("fl_expr", trimmed(text("fl_val")));
  } else if (vop.empty()) {
    L::setVoprad(L::kTypedValue);
  }
  // 7. A plain value in the item's type.
  if (vop.empty()) {
    // The conversion leaves a list of values as text, and the padding below is for single text
    // values: with fl_getsize 10, abc gets seven blanks.
    Value v = flt_tokeytype(get("fl_val"));
    if (textType(t) && !listOperator(opr()) && v.isText())
      v = Value::text(padded(v.asString(), static_cast<size_t>(shell::numberSetting("fl_getsize"))));
    put("fl_val", v);
  }
  // 8. What a later change is compared with.
  putText("sav_opr", text("fl_opr"));
  // changeItem compares the picked row with these saved values, first to see whether anything
  // changed and then, with sav_pict, whether the value can stay.
  putText("sav_key", key);
  putText("sav_agop", agop);
  // flt_loadopr, called further down, reads fl_origopr to narrow the choice at run time, so it
  // must be stored before that call.
  if (L::runtime() && trimmed(text("fl_mod")) == "Val") putText("fl_origopr", text("fl_opr"));
  putText("sav_pict", pictureKey(props.inpict, t, vop));
  // 9. The operators.
  if (t == 'L') {
    putText("fl_not", "Is");
    putText("fl_opr", "Equal to");
  }
  flt_loadopr();
  // 10. The value picture.
  putText("fl_pict", valuePicture());
  const Value v = get("fl_val");
  if (text("fl_pict").find("@M") != std::string::npos && v.isText() && trimmed(v.asString()).empty())
    putText("fl_val", blanks(static_cast<size_t>(shell::numberSetting("fl_getsize"))));
}

// The cases are tried in order and the first that fits wins. For Between on a date, with the
// century shown, a slash as the mark and the year last, the result is 99/99/9999,99/99/9999. Those
// 21 characters are also what Flt_ValSiz takes as the size of the box, so fl_pict must be set
// before that is called.
std::string valuePicture() {
  const char t = typeLetter();
  const std::string o = opr(), inpict = text("fl_inpict");
  if (o == "Between" && dateType(t)) {
    const rt::Settings& s = rt::current().sets();
    const std::string year = s.century ? "9999" : "99";
    std::string one;
    if (s.date == rt::DateFormat::Ansi) {
      const std::string sep = s.mark.empty() ? "." : s.mark;
      one = year + sep + "99" + sep + "99";
    } else {
      const std::string sep = s.mark.empty() ? "/" : s.mark;
      one = "99" + sep + "99" + sep + year;
    }
    return one + "," + one;
  }
  // A list or memo does not follow the layout of the item's picture, so the picture is replaced by
  // a long free one. A leading @! is carried over, which keeps the entry in upper case.
  if (listOperator(o) || t == 'M')
    return (trimmed(inpict).starts_with("@!") ? "@! " : "") + std::string(245, 'X');
  if (countLine()) return text("pg_cntinpict").empty() ? "999999" : text("pg_cntinpict");
  if (numberType(t) && trimmed(inpict).empty()) {
    // Width 8 with 2 decimals gives 9999999.99: 8 - 2 + 1 = 7 nines, the point and 2 more. The max
    // leaves one nine when the decimals exceed the width.
    const int w = shell::dataItemNumber("rdi_rptwid", 10), d = shell::dataItemNumber("rdi_dec", 0);
    if (d <= 0) return std::string(static_cast<size_t>(std::max(1, w)), '9');
    return std::string(static_cast<size_t>(std::max(1, w - d + 1)), '9') + "." +
           std::string(static_cast<size_t>(d), '9');
  }
  return pictureOf(inpict);
}

// ---- operators --------------------------------------------------------------------------------------

void flt_loadopr() {
  const char t = typeLetter();
  std::string current = opr();
  std::vector<std::string> offered;
  const std::string original = trimmed(text("fl_origopr"));
  // At run time a line open for its value alone offers two operators once the current one differs
  // from the original: the original, so the user can go back, and the current one. Until then the
  // normal list for the type is built below.
  if (L::runtime() && trimmed(text("fl_mod")) == "Val" && !original.empty() && current != original) {
    offered = {original, current};
  } else {
    offered = model::classicOperators(t, flag("fl_empty"), flag("fl_nullok"));
    // After a change of item the old operator may not suit the new type. It is swapped for its
    // counterpart when there is one and it is on offer, and cleared when there is none. A
    // counterpart that is not on offer leaves the operator as it was, with a message in debug
    // mode.
    if (!current.empty() && !model::classicOperatorFits(current, t, flag("fl_empty"), flag("fl_nullok"))) {
      const std::optional<std::string> carried = model::carriedOperator(current, t, flag("fl_empty"));
      if (!carried) {
        current.clear();
      } else if (std::find(offered.begin(), offered.end(), *carried) != offered.end()) {
        current = *carried;
      } else if (flag("vx_debug")) {
        shell::showShipped(kUntranslated);
      }
      putText("fl_opr", current);
    }
  }
  // The two arrays run in parallel: fl_oprarry holds the stored word and i_oprarry the text shown
  // for it, and changeOperator goes from one to the other by index. The size is at least 1 even
  // when nothing is offered, and that one element is then empty text.
  rt::Array& words = names().dimension("fl_oprarry", std::max<size_t>(1, offered.size()));
  rt::Array& shown = names().dimension("i_oprarry", std::max<size_t>(1, offered.size()));
  words.fill(Value::text(""));
  shown.fill(Value::text(""));
  for (size_t i = 0; i < offered.size(); ++i) {
    words.at(i + 1) = Value::text(offered[i]);
    shown.at(i + 1) = Value::text(shell::vxmemloc(offered[i]));
  }
  putText("i_opr", current.empty() ? std::string() : shell::vxmemloc(current));
}

void ClassicLineEdit::changeOperator(std::string_view display) {
  // 1. The word at the display text's position.
  std::string word;
  // The shown text is looked up in i_oprarry and the stored word taken from the same index of
  // fl_oprarry. The search stops at the first word found; a text that is not in the array leaves
  // the word empty and so clears the operator.
  if (!trimmed(display).empty()) {
    const rt::Variable* shown = names().find("i_oprarry");
    const rt::Variable* words = names().find("fl_oprarry");
    if (shown && words && shown->isArray() && words->isArray())
      for (size_t i = 1; i <= shown->array->size() && i <= words->array->size() && word.empty(); ++i) {
        const Value& s = shown->array->at(i);
        const Value& w = words->array->at(i);
        if (s.isText() && trimmed(s.asString()) == trimmed(display)) word = w.isText() ? w.asString() : std::string();
      }
  }
  const std::string before = opr();
  // A logical item keeps "Equal to" whatever is picked.
  if (typeLetter() == 'L') word = "Equal to";
  putText("fl_opr", word);
  putText("i_opr", word.empty() ? std::string() : shell::vxmemloc(word));
  // 2. Only the empty operators keep the empty-value kind.
  if (!oneOf(word, {"Blank", "Empty", "Zero"}) && kind() == "Empty") putText("fl_vop", "");
  // 3. A list of values is typed afresh.
  if (listOperator(word)) {
    putText("fl_val", "");
    // The Expr kind may stay, because expressionOption accepts comma separated values for the list
    // operators. An empty value or a single other item does not make a list, so the line goes back
    // to typed values.
    if (oneOf(kind(), {"Empty", "Data_Item"})) putText("fl_vop", "");
  }
  // 4. Another operator needs another value control.
  if (word != before) rebuildValue = true;
  // 5.
  if (refresh) refresh();
}

// A logical item is held at Is, since its Yes or No already says which way the test goes. For
// other types anything but Is, blank text included, becomes Is.
void ClassicLineEdit::toggleNot() {
  if (notEditable()) {
    putText("fl_not", "Is");
    return;
  }
  putText("fl_not", trimmed(text("fl_not")) == "Is" ? "Is Not" : "Is");
}

bool ClassicLineEdit::notEditable() const { return typeLetter() == 'L'; }

// ---- the data item ----------------------------------------------------------------------------------

bool ClassicLineEdit::changeItem(size_t row, bool leaving) {
  // 1. The chosen row.
  const auto chosen = pickRow(row);
  // 2. The previous item.
  const std::string oldKey = trimmed(text("sav_key")), oldAgop = trimmed(text("sav_agop"));
  // Looked up before the new item, since each lookup moves Rpt_Ditem. If the pick turns out to be
  // the same item, the table already stands on it when the method returns.
  const ItemProps old = oldKey.empty() ? ItemProps{} : itemProps(oldKey, oldAgop);
  // On leaving, an old key that can't be found is reported and the pick is not taken. While the
  // user is still choosing, this test is passed over, so a missing item can be replaced by
  // another.
  if (leaving && !oldKey.empty() && !old.found) {
    shell::showShipped(kMissingItem, oldKey);
    itemProps(oldKey, oldAgop);
    return false;
  }
  // 3. No key: the line is left without an item.
  if (!chosen || chosen->first.empty()) {
    putText("fl_key", "");
    if (refresh) refresh();
    return true;
  }
  const auto& [key, agop] = *chosen;
  // 4. Nothing changed.
  if (chars::upper(key) == chars::upper(oldKey) && chars::upper(agop) == chars::upper(oldAgop)) return true;
  const ItemProps next = itemProps(key, agop);
  // 6. and 7. A heading row, or a refusal: the previous item stays.
  auto refuse = [&] {
    // Called for its effect: the lookup of the new item moved Rpt_Ditem, and this moves it back to
    // the item the line keeps. The fl_ properties need no repair, because takeProps runs after the
    // last refusal.
    if (!oldKey.empty()) itemProps(oldKey, oldAgop);
    return false;
  };
  if (!next.found) return refuse();
  // 5.1 A subquery cannot stand beside an outer join.
  if (next.subquery && outerJoin()) {
    shell::showShipped(kSubqueryOuterJoin);
    return refuse();
  }
  // 5.2 and 5.3.
  takeProps(next);
  std::string newAgop = agop;
  // vxfltedt takes a line with a non-empty aggregate as a group line. The marker therefore puts an
  // item that aggregates by its own definition below the group bar, even when the pick list names
  // no aggregate for it.
  if (next.aggregates && newAgop.empty()) newAgop = "*Dict";
  // 5.4.
  if (next.aggregates && outerJoin()) shell::showShipped(kOuterJoinWarning, key);
  // 5.5 The value starts again when it cannot mean the same for the new item.
  const char t = typeLetter();
  const std::string newPict = pictureKey(next.inpict, t, kind());
  // One difference in type, picture key or subquery use is enough to reset the value, and so is an
  // old item that was not found. Going from a date to a number, for instance, leaves 0 in fl_val,
  // while two character items with the same picture keep the typed text.
  if (!old.found || old.type != next.type || newPict != text("sav_pict") || old.subquery != next.subquery) {
    if (textType(t) || listOperator(opr()))
      putText("fl_val", " ");
    else if (t == 'L')
      putText("fl_val", "Yes");
    else
      put("fl_val", emptyOfType(t));
    putText("fl_vop", "");
  }
  putText("fl_key", padded(key, kKeyWidth));
  putText("fl_agop", newAgop);
  L::setKeyno(row);
  // 8.
  flt_loadopr();
  if (refresh) refresh();
  return true;
}

// ---- value kinds ------------------------------------------------------------------------------------

bool ClassicLineEdit::emptyOffered() const { return flag("fl_empty"); }

bool ClassicLineEdit::expressionOffered() const { return expressionRight() && !L::runtime(); }

// val_voprad reads the option from the shared list values, so it is stored first. When the choice
// falls through, val_voprad sets it back to the typed value, and the refresh, done in both cases,
// lets the form show that.
bool ClassicLineEdit::chooseValueKind(int option) {
  L::setVoprad(option);
  const bool applied = val_voprad();
  if (refresh) refresh();
  return applied;
}

namespace {

// The expression option: the builder, or the memo editor with remote data; true when an expression came
// back.
bool expressionOption() {
  // The right is checked here again, whatever the form offered.
  if (!expressionRight() || L::runtime()) return false;
  const std::string previous = trimmed(text("fl_expr"));
  // A list operator expects several values in one text, so the builder is given an empty type in
  // place of the item's letter and the prompt asks for commas.
  const bool anyType = listOperator(opr());
  const std::string prompt = anyType ? "Please enter values, comma separated" : "Enter filter value";
  std::string result;
  if (!flag("pf_rmon")) {
    const std::string file = shell::dataItemText("rdi_file1"), alias = shell::dataItemText("rdi_alias1");
    // Remembers whether the item's table was open already. Only when it was not is it closed again
    // after the builder, so a table in use elsewhere stays open.
    bool wasOpen = rt::session().find(alias) != nullptr;
    std::string messages;
    if (!wasOpen && !alias.empty() && !shell::vxuserfl(file.empty() ? alias : file, alias, wasOpen, false, messages))
      return false;
    const ExpressionBuilder& build = expressionBuilderHook();
    // With no builder installed the previous expression comes back unchanged. If there was one it
    // is applied again; if not, the empty result counts as cancelled below.
    result = build ? build(previous, anyType ? std::string() : std::string(1, typeLetter()), prompt) : previous;
    if (!wasOpen)
      if (rt::WorkArea* a = rt::session().find(alias)) rt::session().close(a->number());
  } else {
    result = query::vxedtmem(previous, "Edit Expression");
  }
  result = trimmed(result);
  if (result.empty()) {
    putText("fl_expr", previous);
    return false;
  }
  // The expression is kept in both variables: flt_dispval reads fl_expr for this kind, while
  // fl_val carries the line's value. The other item and the ask flag are cleared, as a line has
  // one source for its value.
  putText("fl_expr", result);
  putText("fl_val", result);
  putText("fl_vop", "Expr");
  putText("fl_dataitem", "");
  putFlag("fl_ask", false);
  return true;
}

}  // namespace

// The static inside the function is built on first use, so code that installs a builder during
// program start does not depend on the order in which source files are initialised. It stays empty
// until something is assigned through the reference.
ExpressionBuilder& expressionBuilderHook() {
  static ExpressionBuilder hook;
  return hook;
}

bool val_voprad() {
  const int option = L::voprad();
  const char t = typeLetter();
  bool applied = false;
  if (option == L::kEmptyValue) {
    putText("fl_vop", "Empty");
    if (textType(t))
      putText("fl_opr", "Blank");
    else if (t == 'N')
      putText("fl_opr", "Zero");
    else if (dateType(t))
      putText("fl_opr", "Empty");
    putText("fl_dataitem", "");
    putText("fl_expr", "");
    // The operator has just been replaced, and the run-time choice is made up of the original and
    // the current operator, so the arrays have to be built again to include the new one.
    if (L::runtime() && trimmed(text("fl_mod")) == "Val") flt_loadopr();
    applied = true;
  } else if (option == L::kOtherItem) {
    applied = flt_pickditem();
    if (applied) {
      putText("fl_vop", "Data_Item");
      putText("fl_expr", "");
      putFlag("fl_ask", false);
    }
  } else if (option == L::kExpression) {
    applied = expressionOption();
  }
  // The typed value gives way to blanks converted to the item's type, which for a number means 0.
  // An expression is left out because fl_val holds its text by now.
  if (applied && option != L::kExpression)
    put("fl_val", flt_tokeytype(Value::text(blanks(static_cast<size_t>(shell::numberSetting("fl_getsize"))))));
  if (!applied) L::setVoprad(L::kTypedValue);
  return applied;
}

bool flt_pickditem() {
  rt::WorkArea* items = rt::session().find("Rpt_Ditem");
  if (!items) return false;
  const uint32_t at = items->recno();
  // The type and field of the line's own item are read before the scan moves the record. They
  // limit the list to items of the same type on another field, and the saved record number brings
  // the table back afterwards.
  const std::string type = chars::upper(shell::dataItemText("rdi_fldtyp"));
  const std::string field = chars::upper(shell::dataItemText("rdi_fldnam"));
  struct Entry {
    std::string order, row;
  };
  std::vector<Entry> entries;
  const uint32_t count = items->table().recordCount();
  for (uint32_t r = 1; r <= count; ++r) {
    items->goTo(r);
    if (items->deleted()) continue;
    if (chars::upper(shell::dataItemText("rdi_fldtyp")) != type) continue;
    if (chars::upper(shell::dataItemText("rdi_fldnam")) == field) continue;
    if (!oneOf(chars::upper(shell::dataItemText("rdi_filter")), {"Y", "O"})) continue;
    // The marker and its substitute of four blanks are equally wide, so rows line up, and the name
    // can be cut from the first 28 characters once a row is chosen.
    const bool optimised = itemFlag("rdi_optimz") && shell::dataItemText("rdi_transf").empty();
    entries.push_back({chars::upper(shell::dataItemText("rdi_srtprf")),
                       padded(shell::dataItemText("rdi_name"), kKeyWidth) + (optimised ? " (R)" : "    ")});
  }
  if (at >= 1 && at <= count)
    items->goTo(at);
  else
    items->place(0, false);
  // A stable sort keeps items with the same sort preference in the order of the table.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
  if (entries.empty()) {
    shell::showShipped(kNoOtherItems);
    return false;
  }
  std::vector<std::string> rows;
  int preselected = 0;
  const std::string current = chars::upper(trimmed(text("fl_dataitem")));
  for (const Entry& e : entries) {
    if (!current.empty() && chars::upper(trimmed(chars::slice(e.row, 0, kKeyWidth))) == current)
      preselected = static_cast<int>(rows.size());
    rows.push_back(e.row);
  }
  ClassicLineEdit* edit = classicLineEdit();
  // With no open edit or no chooser set the answer is -1, which the range test below treats like a
  // cancelled choice: nothing is written.
  const int chosen = edit && edit->choose ? edit->choose(rows, preselected) : -1;
  if (chosen < 0 || static_cast<size_t>(chosen) >= rows.size()) return false;
  putText("fl_dataitem", std::string(chars::slice(rows[static_cast<size_t>(chosen)], 0, kKeyWidth)));
  putText("fl_vop", "Data_Item");
  return true;
}

void ClassicLineEdit::setAsk(bool on) {
  putFlag("fl_ask", on);
  // Turning the question off leaves the value and its kind alone; the clearing below belongs to
  // turning it on.
  if (!on) return;
  putText("fl_dataitem", "");
  putText("fl_expr", "");
  // An asked line compares with the value asked for, so it keeps no other kind of value.
  if (oneOf(kind(), {"Data_Item", "Expr"})) {
    putText("fl_vop", "");
    put("fl_val", emptyOfType(typeLetter()));
    L::setVoprad(L::kTypedValue);
  }
  focusOk = true;
}

// ---- value conversions ------------------------------------------------------------------------------

Value flt_tokeytype(const Value& value) {
  const char t = typeLetter();
  const rt::Settings& s = rt::current().sets();
  // This comes before the type tests because a list such as 1,2,3 must stay text even for a
  // numeric item; converted to a number it would lose its later values.
  if (listOperator(opr())) return value.isText() ? value : shell::vxtochar(value);
  if (textType(t)) return shell::vxtochar(value, "PICT", text("fl_inpict"));
  if (numberType(t) || countLine()) {
    if (!value.isText()) return value.isNumeric() ? value : Value::number(0);
    // Currency signs and thousands commas are dropped before the number is read: $1,234.50 becomes
    // 1234.50 and then 1234.5.
    std::string plain;
    for (char c : value.asString())
      if (c != '$' && c != ',') plain += c;
    return rt::valOf(plain, s);
  }
  if (dateType(t)) {
    if (!value.isText()) return value.isDateLike() ? value : emptyOfType(t);
    // A comma means the text holds more than one date, as Between leaves it. It can't be read as a
    // single date, so the value starts empty.
    if (value.asString().find(',') != std::string::npos) return emptyOfType(t);
    if (t == 'D') return Value::date(rt::ctod(trimmed(value.asString()), s));
    return Value::dateTime(rt::ctot(trimmed(value.asString()), s));
  }
  return value;
}

// A pair of dates takes the full length of its picture, while a list or memo gets the standard
// length. Other values get their own size up to that length: with fl_getsize 40 and the default
// 23, the box is 23 wide.
int Flt_ValSiz() {
  const int valLen = static_cast<int>(shell::numberSetting("fl_val_len", 23));
  if (opr() == "Between" && dateType(typeLetter())) return static_cast<int>(chars::count(text("fl_pict")));
  if (listOperator(opr()) || typeLetter() == 'M') return valLen;
  return std::min(static_cast<int>(shell::numberSetting("fl_getsize")), valLen);
}

std::string flt_valpict(std::string_view picture) { return std::string(picture); }

void Flt_valpos(double row, double column) {
  put("fl_valrow", Value::number(row));
  put("fl_valcol", Value::number(column));
}

std::string flt_dispval() {
  const std::string o = opr();
  const Value v = get("fl_val");
  const bool asked = flag("fl_ask");
  const std::string askText = flag("fl_rqd") ? shell::textSetting("lb_asktxt", "(ask at runtime)")
                                             : shell::textSetting("lb_askigtxt", "(ask [optional])");
  const bool empty = v.isText() ? trimmed(v.asString()).empty() : flt_valempty(v);
  // The order of these tests decides what is shown. Operators that need no value give an empty
  // text even on an asked line, then an asked line without a value shows its ask text, and an
  // asked line with one shows that value. vxfltedt stores this result as the line's value, so a
  // change here alters the saved filter too.
  if (oneOf(o, {"Blank", "Zero", "Empty", "Null"})) return {};
  if (asked && empty) return askText;
  const std::string vop = kind();
  if (vop.empty() || vop == "Empty" || asked) {
    const Value shown = shell::vxtochar(v, "PICT", text("fl_inpict"));
    return shown.isText() ? shown.asString() : std::string();
  }
  if (vop == "Data_Item") return trimmed(text("fl_dataitem"));
  if (vop == "Expr") return trimmed(text("fl_expr"));
  return {};
}

// ---- the value box ----------------------------------------------------------------------------------

bool when_val() {
  const char t = typeLetter();
  ClassicLineEdit* edit = classicLineEdit();
  if (t != 'L') {
    bool answer = true;
    const std::string when = shell::dataItemText("rdi_when");
    if (!when.empty() && !countLine()) {
      ValueBoxWindow window;
      window.titleBar = true;
      try {
        // The item's own entry condition decides whether the box may be entered. A result that is
        // not logical lets the user in, while a condition that raises an error keeps the box
        // closed.
        const Value v = rt::evaluatePure(vxflttkn(when, shell::numberSetting("fl_valrow"),
                                                  shell::numberSetting("fl_valcol"), window, "fl_val"));
        answer = v.type() != rt::Type::Logical || v.asLogical();
      } catch (const rt::Error&) {
        answer = false;
      }
    }
    if (edit) edit->f2Armed = answer && expressionRight() && get("fl_val").isText();
    return answer;
  }
  if (edit) edit->f2Armed = false;
  if (!flag("fl_fltval") || flag("fl_subqry")) return false;
  std::vector<std::string> rows = {"Yes", "No"};
  if (!flag("fl_rqd")) rows.push_back("Ignore");
  const int preselected = chars::upper(trimmed(text("fl_val"))).starts_with("N") ? 1 : 0;
  const int chosen = edit && edit->choose ? edit->choose(rows, preselected) : -1;
  if (chosen == 0 || chosen == 1) {
    putText("fl_val", rows[static_cast<size_t>(chosen)]);
    L::setVoprad(L::kTypedValue);
    if (edit) edit->focusOk = true;
  }
  // A logical value is picked from the list above and not typed, so the answer is false even after
  // a successful choice and the box itself is not entered.
  return false;
}

void edit_exp() {
  if (!expressionRight() || !get("fl_val").isText()) return;
  const rt::FunctionInfo* editor = rt::functions().find("VXEDTEXP");
  if (!editor) {
    query::notAvailable("The expression editor");
    return;
  }
  std::vector<rt::CallArg> args(2);
  // The editor is given the name of the variable, not its contents.
  args[0].value = Value::text("fl_val");
  args[1].value = Value::text("Filter");
  editor->fn(args);
}

void flt_ShowValues() {
  const std::string file = shell::dataItemText("rdi_file1"), alias = shell::dataItemText("rdi_alias1");
  if (alias.empty()) return;
  // As in expressionOption, a table opened for this list is closed again at the end, and one that
  // was already open is left alone.
  bool wasOpen = rt::session().find(alias) != nullptr;
  std::string messages;
  if (!wasOpen && !shell::vxuserfl(file.empty() ? alias : file, alias, wasOpen, false, messages)) return;
  shell::ValTableArgs args;
  args.alias = alias;
  args.entryIsVariable = true;
  args.entry = "fl_val";
  args.listExpression = shell::dataItemText("rdi_rptexp");
  args.description = shell::dataItemText("rdi_name");
  args.listOnly = true;
  shell::vxvaltbl(args);
  if (!wasOpen)
    if (rt::WorkArea* a = rt::session().find(alias)) rt::session().close(a->number());
}

// ---- ending the edit --------------------------------------------------------------------------------

bool ClassicLineEdit::ok() {
  putText("fl_modopt", "OK");
  const std::string key = trimmed(text("fl_key"));
  // The check that follows works on the line's item, so Rpt_Ditem is put back on it first. A Count
  // line has no record there, and the table is left as it is.
  if (!countLine()) positionItem(key);
  FilterValueCheck check;
  check.mode = "READ_FILTER";
  check.row = shell::numberSetting("fl_valrow");
  check.col = shell::numberSetting("fl_valcol");
  check.unattended = !rt::current().hasHost() || !rt::current().host().keysCanArrive();
  vxfltval(check);
  // Pressing OK does not end the edit by itself: this method does not set done, so the answer
  // after the check depends on what the flag then holds. A caller should close the form on true
  // and keep it open on false.
  return done();
}

void ClassicLineEdit::cancel() {
  putText("fl_modopt", "Cancel");
  putFlag("done", true);
}

bool ClassicLineEdit::done() const { return flag("done"); }

ClassicLineEdit* classicLineEdit() { return active; }

namespace {

// Places the written line's row in the list: in place when it stays on its side of the group bar, else
// among the group lines (the bar appended first when there were none) or just above the bar, which goes
// when no group line is left.
void placeRow(fl_pop& rows, bool adding, const std::string& row, bool wasGroup, bool isGroup) {
  const size_t at = L::pos();
  const bool inList = at >= 1 && at <= rows.count();
  if (!adding && inList && wasGroup == isGroup) {
    rows.rewrite(at, row);
    return;
  }
  if (!adding && inList) rows.remove(at);
  // Looked up after the removal, because taking out a row above the bar moves the bar up by one.
  size_t bar = groupBarPosition(rows);
  if (isGroup) {
    if (bar == 0) rows.add(L::groupBar());
    rows.add(row);
    L::setPos(rows.count());
  } else if (wasGroup && bar > 0) {
    // The row takes the bar's position and pushes the bar down by one. With the bar at 4, the line
    // lands at 4 and the bar at 5, which is why bar + 1 is the row removed when no group line
    // remains.
    rows.insert(bar, row);
    L::setPos(bar);
    if (groupLineCount(rows) == 0) rows.remove(bar + 1);
  } else {
    rows.add(row);
    L::setPos(rows.count());
  }
  // The counters are taken afresh from the finished list, since rows and the bar may have come or
  // gone. The branch that rewrites in place returns earlier, as it changes none of them.
  L::setGrpCnt(groupLineCount(rows));
  L::setGrpPos(groupBarPosition(rows));
  L::setCnt(rows.count());
}

}  // namespace

bool vxfltedt() {
  const auto rows = L::rows();
  if (!rows) return false;
  // 1. Lines that can't be edited here.
  const model::FilterLine line = L::line();
  const std::string o = trimmed(line.opr);
  if (rowKind(line) != RowKind::Condition || o.starts_with('(') || o.starts_with(')')) {
    beep();
    return false;
  }
  // The names declared in this frame hide any of the same name outside it and end with the
  // function. What has to outlast the edit must be written to the list or its slots before the
  // return.
  auto frame = names().pushFrame();
  for (const char* name : kEditValues) names().declarePrivate(name);
  names().declarePrivate("fl_pmt");
  names().assign("fl_pmt", Value::logical(line.promptIfEmpty));
  // 3. A new line's place while it is edited.
  const bool adding = chars::upper(trimmed(text("fl_opt"))) == "ADD";
  const size_t at = L::pos();
  size_t blankRow = 0;
  // A new line gets a blank row to stand for it during the edit. That row is taken out again
  // whatever the outcome, and after OK placeRow adds the real one on the proper side of the bar.
  if (adding) {
    rows->add("");
    blankRow = rows->count();
  }
  // 4.
  putText("fl_modopt", "");
  putFlag("done", false);
  // The aggregate before the edit is kept, because changeItem may overwrite fl_agop; comparing the
  // two at the end shows whether the line has to cross the group bar.
  putText("was_fl_agop", line.aggregate);
  auto edit = std::make_shared<ClassicLineEdit>();
  ClassicLineEdit* outer = active;
  active = edit.get();
  // 5. Until OK or Cancel: the line loaded and the form set shown.
  edit->load();
  while (!edit->done()) {
    auto form = shell::makeForm("vxfltline", "vxforms", edit);
    if (!form) {
      query::notAvailable("The filter-line editor");
      edit->cancel();
      break;
    }
    form->showModal();
    // A form set closed without OK or Cancel (its close box) ends the edit as Cancel.
    if (!edit->done()) edit->cancel();
  }
  active = outer;
  if (adding && blankRow >= 1 && blankRow <= rows->count()) rows->remove(blankRow);
  L::setPos(at);
  // Esc as the last key overrides an OK, so a form that was closed by the key after OK had been
  // noted still leaves the line as it was.
  const bool escaped = rt::current().hasHost() && rt::current().host().lastKey() == kEscape;
  if (trimmed(text("fl_modopt")) != "OK" || escaped) {
    L::setCnt(rows->count());
    return false;
  }
  // Writing the line back: its stored text, its slot, its mode and its row.
  const std::string stored = flt_dispval();
  putText("fl_val", stored);
  // The slot keeps the whole stored value and display value, and the row built below refers to it
  // by number. Both slot writes come before the line is read again for its row.
  const size_t slot = L::slot();
  L::setSlotValue(slot, stored);
  L::setSlotDisplay(slot, text("fl_dval"));
  // Outside the run-time prompt the mode follows the ask flag. At run time it is left alone,
  // because there the mode says what the user may edit and is not up for change.
  if (!L::runtime()) putText("fl_mod", model::modifyAfterAsk(text("fl_mod"), flag("fl_ask"), true));
  // Read after the value and the mode have been written, so that the row text is built from the
  // finished line.
  const model::FilterLine written = L::line();
  const bool wasGroup = !trimmed(text("was_fl_agop")).empty(), isGroup = !trimmed(written.aggregate).empty();
  placeRow(*rows, adding, flt_prompt(written, slot), wasGroup && !adding, isGroup);
  L::setChange(true);
  return true;
}

namespace {

// VXFLTEDT() for the Request Filters form's Edit and Add and the list's own edit action; the value boxes'
// entry rule outside the run-time prompt is the editor's while an edit is open.
const rt::FunctionRegistrar registerFunctions{{"VXFLTEDT", 0, 0, [](std::vector<rt::CallArg>&) {
                                                 // The result is true when the line was written back,
                                                 // and false after a cancel or for a line that can't
                                                 // be edited here.
                                                 return Value::logical(vxfltedt());
                                               }}};
// The constant exists for its initialiser, which installs the entry rule when the program starts.
// With no edit open the rule lets the user into every value box; during an edit when_val()
// decides.
const bool whenFilled = [] {
  designTimeWhen() = [](size_t) { return classicLineEdit() ? when_val() : true; };
  return true;
}();

}  // namespace

}  // namespace editor
