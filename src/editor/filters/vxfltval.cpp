/*
 * Decides whether a filter line's value can be accepted, and rewrites the value, operator and
 * value kind where the rules call for it. vxfltval wraps the caller's FilterValueCheck in a Check,
 * whose run() loads the value, asks about quotes, lets decide() give the verdict and stores an
 * accepted result. decide() hands empty values to emptyValue() and lists to listCheck(); it and
 * listCheck() call validate() for the item's expression. The steps share the fl_ settings, so a
 * change to opr_ has to be written back to fl_opr as well.
 */
#include "editor/filters/vxfltval.h"

#include <cmath>
#include <vector>

#include "editor/filters/dovalid.h"
#include "editor/filters/vxflquot.h"
#include "model/filtergroup.h"
#include "query/wildcard.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/format.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "shell/dataitem.h"
#include "shell/datetran.h"
#include "shell/msgsvc.h"
#include "shell/tochar.h"
#include "shell/values.h"

namespace editor {

namespace {

namespace chars = rt::chars;

constexpr int kEscape = 27;

// The messages of the rules, each with the text it is shipped with.
struct Message {
  // The key is what msgsvc is called with; function is the row of buttons, parted by semicolons,
  // whose order gives answerNumber its numbers.
  const char* key;
  const char* function;
  const char* text;
};
constexpr Message kNotEntered = {
    " was not entered.|Do you want ", "Search;Ignore;Cancel",
    "%C1% was not entered.|Do you want to search for records where it is empty?"};
constexpr Message kNeedsValue = {"The  %C1%  operator requi", "OK",
                                 "The  %C1%  operator requires a filter value."};
constexpr Message kItemNeedsValue = {" %C1%  requires a filter value", "OK",
                                     " %C1%  requires a filter value."};
constexpr Message kTooManyBetween = {"Too many values for 'Between'", "OK",
                                     "Too many values for 'Between'. Enter two values separated by a comma."};
constexpr Message kTooManyList = {"To many values for In the List", "OK",
                                  "To many values for In the List. Only the first 24 values are kept."};
constexpr Message kBadDateTime = {"Invalid DateTime ( %C1% )", "OK", "Invalid DateTime ( %C1% )"};
constexpr Message kBadDate = {"Invalid Date ( %C1% )", "OK", "Invalid Date ( %C1% )"};
constexpr Message kBetweenTwo = {"'Between' operator requires", "OK",
                                 "'Between' operator requires two values separated by a comma."};
constexpr Message kFirstLess = {"First value must be less than", "OK",
                                "First value must be less than or equal to the second value."};
constexpr Message kBlanks = {
    "The value(s) you have entered", "Trim;Keep;Cancel",
    "The value(s) you have entered begin or end with blanks.|Trim them, keep them, or "
    "go back to the value?"};
constexpr Message kUnwritable = {"A list value holds every quote", "OK",
                                 "A list value holds every quote mark and a bracket ( %C1% ): it cannot be "
                                 "kept apart from the others."};

// msgsvc gets only the key, so msgsvcverify is handed the buttons and the text for that key first.
rt::Value show(const Message& m, const std::string& values = {}) {
  shell::msgsvcverify(m.key, m.function, m.text);
  return shell::msgsvc(rt::Value::text(m.key), rt::Value::text(values));
}

// The position of the answer among the row's buttons, from 1; 0 when nobody answered. A row answers
// with the button's number or its caption, as its kind says.
int answerNumber(const Message& m, const rt::Value& answer) {
  if (answer.isNumeric()) return static_cast<int>(answer.asNumber());
  if (!answer.isText()) return 0;
  const std::string pressed(chars::trim(answer.asString()));
  std::string_view rest = m.function;
  // With "Trim;Keep;Cancel" and the answer "keep", the first pass compares TRIM with KEEP and cuts
  // the row to "Keep;Cancel"; the second pass matches and returns 2.
  for (int n = 1; !rest.empty(); ++n) {
    const size_t semi = rest.find(';');
    if (chars::upper(chars::trim(rest.substr(0, semi))) == chars::upper(pressed)) return n;
    // Without this exit npos + 1 would wrap to 0, the row would never get shorter and the loop
    // would not end.
    if (semi == std::string_view::npos) break;
    rest = rest.substr(semi + 1);
  }
  return 0;
}

std::string text(std::string_view name) {
  return shell::textSetting(name);
}
// A missing variable or an array reads as empty text, so callers need no null check.
rt::Value valueOf(std::string_view name) {
  const rt::Variable* v = rt::current().names().find(name);
  return v && !v->isArray() ? v->value : rt::Value::text("");
}
bool flag(std::string_view name) {
  return shell::flagSetting(name);
}
void put(std::string_view name, rt::Value v) {
  shell::setSetting(name, std::move(v), /*makePublic=*/false);
}
void putText(std::string_view name, std::string_view v) {
  put(name, rt::Value::text(std::string(v)));
}

std::string trimmed(std::string_view s) {
  return std::string(chars::trim(s));
}
std::string trimmedRight(std::string_view s) {
  return std::string(chars::trimRight(s));
}
bool beginsWith(std::string_view s, std::string_view start) {
  return s.substr(0, start.size()) == start;
}
bool oneOf(std::string_view s, std::initializer_list<std::string_view> list) {
  for (std::string_view l : list)
    if (s == l) return true;
  return false;
}
bool isTextType(char t) {
  return t == 'C' || t == 'M';
}

// An empty value is turned away first, so that it cannot match a caption setting that is itself
// blank.
bool askText(std::string_view value) {
  const std::string v = trimmed(value);
  if (v.empty()) return false;
  for (const char* word : {"lb_asktxt", "lb_askigtxt", "lb_rasktxt", "lb_raskigtxt"})
    if (v == trimmed(text(word))) return true;
  return false;
}

// Every "_" and "%" with the escape character in front of it.
std::string escapedWildcards(std::string_view value) {
  const std::string one = text("pg_sqlwc_one"), many = text("pg_sqlwc_many"), lit = text("pg_sqlwc_lit");
  std::string out;
  for (char c : value) {
    if ((!one.empty() && c == one[0]) || (!many.empty() && c == many[0])) out += lit;
    out += c;
  }
  return out;
}

// The check as it runs: what it reads once and what it changes as it goes.
class Check {
 public:
  // The mode is read by its parts, so flags combine: READ_FILTER sets okTime_ and readFilter_, and
  // a READ mode holding _ASK sets okTime_ and ask_.
  explicit Check(FilterValueCheck& c) : c_(c) {
    const std::string mode = chars::upper(trimmed(c.mode));
    perField_ = beginsWith(mode, "GET");
    okTime_ = beginsWith(mode, "READ");
    ask_ = mode.find("_ASK") != std::string::npos;
    readFilter_ = mode == "READ_FILTER";
  }

  bool run();

 private:
  void fillFromLine();
  bool decide();
  bool emptyValue();
  bool listCheck();
  bool validate(rt::Value& v, bool listPiece);
  void store();
  // In a GET mode a refusal still answers true unless hardRefusal_ is set, which happens when
  // fl_key is empty. The refusal then shows only in focusTo and in the value not being stored.
  // Other modes return the verdict unchanged.
  bool perFieldAnswer(bool verdict) const { return perField_ ? verdict || !hardRefusal_ : verdict; }

  FilterValueCheck& c_;
  bool perField_ = false, okTime_ = false, ask_ = false, readFilter_ = false;
  bool countLine_ = false, hardRefusal_ = false;
  char type_ = 'C';
  // Working copies of fl_opr and of the filled validation expression; an empty valid_ means there
  // is nothing to validate.
  std::string opr_, valid_;
  rt::Value value_;
  // Changes from Ask to Trim or Keep once the user has answered, so the later pieces of a list
  // follow the same answer without another question.
  TrimMode trim_ = TrimMode::Trailing;
};

// Copies the asked line into the fl_ settings, so that the rules after it read the same names
// whether the value comes from a line or from the editor.
void Check::fillFromLine() {
  const model::FilterLine l = model::filterLine(c_.line);
  putText("fl_key", shell::dataItemText("rdi_name"));
  // A count is a number whatever the type of the item counted, hence type N and the count's own
  // picture.
  const bool count = beginsWith(trimmed(l.aggregate), "Count");
  putText("fl_fldtyp", count ? "N" : shell::dataItemText("rdi_fldtyp"));
  putText("fl_inpict", count ? text("pg_cntinpict") : shell::dataItemText("rdi_inpict"));
  putText("fl_opr", l.opr);
  putText("fl_vop", l.valueKind);
  put("fl_ask", rt::Value::logical(l.asked));
  put("fl_rqd", rt::Value::logical(l.required));
  putText("fl_agop", l.aggregate);
  put("fl_pmt", rt::Value::logical(true));
  put("fl_getsize", rt::Value::number(vxgetsiz(30)));
  put("fl_valrow", rt::Value::number(c_.row));
  put("fl_valcol", rt::Value::number(c_.col));
  put("fl_valtitle", rt::Value::logical(true));
  // The value without trailing blanks; an untouched date mask (or pair of masks) is no value.
  std::string v = trimmedRight(l.value);
  // With the mark "/", an untouched "  /  /" leaves nothing in rest and is cleared, as is a pair
  // of such masks with one comma between them. Two commas are more than a pair, so that text stays
  // and is judged as a value.
  const std::string t = chars::upper(trimmed(text("fl_fldtyp")));
  if (t == "D" || t == "T") {
    std::string mark = rt::current().sets().mark;
    if (mark.empty()) mark = "/";
    std::string rest;
    int commas = 0;
    for (char ch : v)
      if (ch == ',')
        ++commas;
      else if (ch != ' ' && mark.find(ch) == std::string::npos)
        rest += ch;
    if (rest.empty() && commas <= 1) v.clear();
  }
  value_ = rt::Value::text(v);
}

// The steps depend on their order: the working values are loaded before the operator and type are
// read from them, and the value is stored only after the verdict and the blanks rule.
bool Check::run() {
  // 1. The last key; a box left with the mouse does not count Esc.
  rt::Runtime& run = rt::current();
  // Without a host there is no last key, so the check then never counts as escaped.
  const bool escaped = run.hasHost() && run.host().lastKey() == kEscape && !c_.mouse;
  // 2. The working values of an asked line, and the trim mode.
  if (ask_)
    fillFromLine();
  else
    value_ = valueOf("fl_val");
  opr_ = trimmedRight(text("fl_opr"));
  trim_ = trimModeFor(opr_);
  const std::string t = chars::upper(trimmed(text("fl_fldtyp")));
  type_ = t.empty() ? 'C' : t[0];
  countLine_ = beginsWith(trimmed(text("fl_agop")), "Count");
  // 3. A typed value clears the other kinds of value.
  if (!flt_valempty(value_)) {
    putText("fl_dataitem", "");
    if (trimmed(text("fl_vop")) != "Expr") {
      putText("fl_expr", "");
      if (!flag("fl_ask")) putText("fl_vop", "");
    }
  }
  // 4. The quote question.
  if (perField_ && isTextType(type_) && !countLine_ && !escaped && value_.isText() && !flt_valempty(value_) &&
      quotedFilterValue(value_.asString())) {
    // Asked just in a GET mode, for a text item that is not counted.
    const std::string answer = vxflquot(trimmed(value_.asString()));
    if (answer == "CANCEL") {
      // CANCEL returns false directly, past perFieldAnswer, so this refusal holds in a GET mode
      // too.
      if (run.hasHost()) run.host().clearKeys();
      return false;
    }
    if (answer.find("WITHOUT") != std::string::npos) {
      value_ = rt::Value::text(withoutFilterQuotes(value_.asString()));
      store();  // kept for the user to correct even when the rules refuse it
    }
  }
  // 6. The validation expression, its tokens filled for the value box.
  const std::string variable = okTime_ ? std::string("fl_btnok")
                               : ask_  ? "flt_val[" + std::to_string(c_.line) + "]"
                                       : std::string("fl_val");
  if (!countLine_) valid_ = vxflttkn(shell::dataItemText("rdi_valid"), c_.row, c_.col, c_.window, variable);
  // 7. The cases, the first that applies deciding.
  const bool cancelled = escaped || chars::upper(trimmed(text("fl_modopt"))) == "CANCEL";
  // A cancel is answered with true before decide() runs, so a bad value cannot hold the user back;
  // the value is not stored at step 9.
  if (cancelled) {
    if (readFilter_) put("done", rt::Value::logical(true));
    return true;
  }
  // Besides the verdict, decide() may change value_, opr_ and fl_vop, which the steps below then
  // use.
  bool accepted = decide();
  // 8. The blanks rule at OK.
  if (accepted && okTime_ && isTextType(type_) && !countLine_ && value_.isText() && !flt_valempty(value_) &&
      !oneOf(opr_, {"Exactly Like", "In the List:", "Between"}) &&
      !oneOf(trimmed(text("fl_vop")), {"Data_Item", "Empty", "Expr"}) && !askText(value_.asString())) {
    // Lists are left out above because listCheck() has already applied this rule to each piece.
    // For Like, "Smith  " becomes "Smith" without a question, while a leading blank may raise one;
    // a cancelled question refuses the value.
    std::optional<std::string> v = embeddedspaces(value_.asString(), trim_, !c_.unattended);
    if (v)
      value_ = rt::Value::text(*v);
    else
      accepted = false;
  }
  // 9. The value stored.
  if (accepted) store();
  // 10. An empty value kind turns the comparison into the type's empty test.
  if (accepted && oneOf(opr_, {"Like", "Exactly Like", "Equal to"}) && trimmed(text("fl_vop")) == "Empty") {
    // Equal to on an item of type N becomes Zero, on a date Empty, and on text or a logical item
    // Blank. A Count line is always a number here.
    const bool number = countLine_ || (!isTextType(type_) && type_ != 'D' && type_ != 'T' && type_ != 'L');
    opr_ = number ? "Zero" : (type_ == 'D' || type_ == 'T') ? "Empty" : "Blank";
    putText("fl_opr", opr_);
    putText("fl_dataitem", "");
    putText("fl_expr", "");
  }
  // 11. What the callers read.
  if (readFilter_) {
    put("done", rt::Value::logical(accepted));
    if (accepted) {
      put("fl_change", rt::Value::logical(true));
      putText("fl_dval", c_.shownText);
    }
  }
  // A field already named by a rule wins, such as fl_opr for a missing operator; otherwise the
  // focus goes to the caller's focusField.
  if (!accepted && c_.focusTo.empty()) c_.focusTo = c_.focusField;
  return perFieldAnswer(accepted);
}

// The first case that applies ends the check, so moving one changes the result: an item that takes
// no value, for instance, has to be accepted before the empty value rules could refuse it.
bool Check::decide() {
  const std::string key = trimmed(text("fl_key"));
  const std::string vop = trimmed(text("fl_vop"));
  const bool runTime = ask_ || flag("fl_runtime");
  // 2. An item that takes no value; 3. a subquery item.
  if (!shell::dataItemTakesValue() && key.find("records in group") == std::string::npos) {
    putText("fl_vop", "No Value R");
    return true;
  }
  if (!countLine_ && shell::dataItemField("rdi_subqry").type() == rt::Type::Logical &&
      shell::dataItemField("rdi_subqry").asLogical()) {
    putText("fl_vop", "Subquery");
    return true;
  }
  // 4. No operator.
  if (opr_.empty() && okTime_) {
    c_.focusTo = "fl_opr";
    return false;
  }
  // 5. Outside a run: another item, an empty value or an expression, or an asked line left open.
  const bool asked = flag("fl_ask");
  // An asked line may stay open while the filter is being edited; in a run the same empty value
  // goes on to the rules below.
  if (!runTime && ((!asked && oneOf(vop, {"Data_Item", "Empty", "Expr"})) ||
                   (asked && (flt_valempty(value_) || (value_.isText() && askText(value_.asString()))))))
    return true;
  // 6. No data item.
  if (key.empty()) {
    // Makes the refusal count in a GET mode as well, see perFieldAnswer.
    hardRefusal_ = true;
    return false;
  }
  // 7. An empty value: at OK only.
  if (flt_valempty(value_) && !countLine_) return perField_ ? true : emptyValue();
  // 8. Contains is taken as typed.
  if (opr_ == "Contains") return true;
  // 9. Wildcards.
  if (perField_) {
    // A box left with the mouse is accepted before the list and validation steps, so those are not
    // run for it in a GET mode.
    if (c_.mouse) return true;
    // A true from vxsql_wc accepts the value at once, without validation; a false does not refuse
    // it but moves on to the next cases.
    if (query::vxsql_wc(opr_, value_, "WARN").asLogical()) return true;
  } else if (query::vxsql_wc(opr_, value_, "TEST").asLogical()) {
    return true;
  }
  // 10. The pieces of a list.
  if (opr_ == "In the List:" || opr_ == "Between") return listCheck();
  // 11. Nothing to run.
  if (valid_.empty() || countLine_) return true;
  // 12. The validation expression on the value without its escape characters.
  if (isTextType(type_) && value_.isText()) {
    // The expression works on a copy and may change it, so the result is escaped again before it
    // becomes the value. If the copy is no longer text, the earlier value is the one escaped.
    rt::Value plain = query::vxsql_wc(opr_, value_, "TRANSLATE");
    if (!validate(plain, false)) return false;
    value_ = rt::Value::text(escapedWildcards(plain.isText() ? plain.asString() : value_.asString()));
    return true;
  }
  return validate(value_, false);
}

// Reached with an empty value outside the GET modes. It either refuses, sets the operator to
// Ignore, leaves Null as it is, or marks the value kind Empty, which step 10 of run() turns into
// an empty test for Like, Exactly Like and Equal to.
bool Check::emptyValue() {
  const std::string name = trimmed(shell::dataItemText("rdi_name"));
  const bool emptyAllowed = shell::dataItemField("rdi_empty").type() == rt::Type::Logical &&
                            shell::dataItemField("rdi_empty").asLogical();
  const bool runTime = ask_ || flag("fl_runtime");
  // 1. An optional asked line during a run, in a filter without OR lines.
  if (flag("fl_ask") && !flag("fl_rqd") && runTime && !flag("flt_advaar")) {
    // A single OR line anywhere in the filter rules out Ignore, and the line falls through to the
    // stricter rules below.
    bool orLine = false;
    for (const model::FilterLine& l : model::filterLines()) orLine = orLine || model::isOrOperator(l.opr);
    if (!orLine) {
      if (flag("fl_pmt") && emptyAllowed && oneOf(opr_, {"Like", "Exactly Like", "Equal to"})) {
        const int n = answerNumber(kNotEntered, show(kNotEntered, name));
        // No answer gives 0 and so counts as the first button, Search; 2 is Ignore, and 3 refuses
        // the value.
        if (n <= 1) {
          putText("fl_vop", "Empty");
          return true;
        }
        if (n == 2) {
          opr_ = "Ignore";
          putText("fl_opr", opr_);
          return true;
        }
        return false;
      }
      // Reached without a question when prompting is off, the item has no empty values or the
      // operator is not an equality.
      opr_ = "Ignore";
      putText("fl_opr", opr_);
      return true;
    }
  }
  // 2. Operators that need a value.
  if (oneOf(opr_, {"In the List:", "Between", "Contains", "Before or =", "On or Before", "Less or = to",
                   "= or After", "On or After", "More or = to"})) {
    show(kNeedsValue, opr_);
    return false;
  }
  // 3. Null takes no value.
  if (opr_ == "Null") return true;
  // 4. An item without empty values.
  if (!emptyAllowed) {
    // Null has already returned above, so it stays usable on an item that does not allow empty
    // values.
    show(kItemNeedsValue, name);
    return false;
  }
  // 5. Otherwise the line searches for the empty value of its type.
  putText("fl_vop", "Empty");
  return true;
}

// Takes the typed list apart, converts and checks each piece, and joins the results into a new
// value_. values keeps the converted pieces for comparing, texts their written form for joining;
// both grow together, one entry per accepted piece.
bool Check::listCheck() {
  rt::Runtime& run = rt::current();
  const std::string picture = text("fl_inpict");
  // At least 1, so that a zero or negative setting cannot reach the cast to size_t below as a huge
  // width.
  const int width = std::max(1, static_cast<int>(shell::numberSetting("fl_getsize", vxgetsiz(254))));
  const bool between = opr_ == "Between";
  // 1. The pieces, the last without its trailing blanks.
  std::string typed = value_.isText() ? value_.asString() : shell::vxtochar(value_).asString();
  std::vector<std::string> pieces = shell::splitFilterList(typed);
  if (!pieces.empty()) pieces.back() = trimmedRight(pieces.back());
  // 2. Counted as they are taken.
  if (between && pieces.size() > 2) {
    show(kTooManyBetween);
    return false;
  }
  // A third value refuses Between, but a long list is only cut: of 30 pieces the first 24 go on
  // after the message.
  if (!between && pieces.size() > 24) {
    show(kTooManyList);
    pieces.resize(24);
  }
  std::vector<rt::Value> values;
  std::vector<std::string> texts;
  for (const std::string& written : pieces) {
    const std::string piece = shell::filterPieceText(written);
    // 3. Converted by the item's type.
    rt::Value v;
    size_t trailing = 0;
    auto unbraced = [](std::string s) {
      std::string out;
      for (char ch : s)
        if (ch != '{' && ch != '}') out += ch;
      return out;
    };
    if (isTextType(type_)) {
      // For "AB  " and a width of 10, trailing is 2 and the expression sees AB padded to ten
      // characters. Afterwards the padding is trimmed off and the two typed blanks are put back.
      // Slice and count work in characters, so the width is not a byte count.
      trailing = piece.size() - chars::trimRight(piece).size();
      std::string padded(chars::slice(piece, 0, static_cast<size_t>(width)));
      while (static_cast<int>(chars::count(padded)) < width) padded += ' ';
      v = rt::Value::text(padded);
    } else if (type_ == 'D') {
      const std::string d = trimmed(unbraced(piece));
      v = shell::DateTran(d);
      // Day 0 marks a text that could not be read as a date. An empty piece is let through as an
      // empty date.
      if (!d.empty() && v.julianDay() == 0) {
        show(kBadDate, d);
        return false;
      }
    } else if (type_ == 'T') {
      const std::string d = trimmed(unbraced(piece));
      v = rt::Value::dateTime(d.empty() ? 0 : rt::ctot(d, run.sets()));
      if (!d.empty() && v.millis() == 0) {
        show(kBadDateTime, d);
        return false;
      }
    } else if (type_ == 'L') {
      v = rt::Value::text(piece);
    } else {
      v = rt::valOf(piece, run.sets());
    }
    // 4. The validation expression decides.
    if (!valid_.empty() && !validate(v, true)) return false;
    // 5. Text keeps the blanks it was typed with, then the blanks rule.
    if (isTextType(type_)) {
      std::string s = trimmedRight(v.isText() ? v.asString() : std::string()) + std::string(trailing, ' ');
      std::optional<std::string> kept = embeddedspaces(s, trim_, !c_.unattended);
      // A piece that ends up empty refuses the whole list, without a message from here.
      if (!kept || kept->empty()) return false;
      texts.push_back(*kept);
    } else if (v.isNumeric() && !v.isText()) {
      texts.push_back(trimmed(picture.empty() ? shell::vxtochar(v, "PICT").asString()
                                              : rt::transform(v, picture, run.sets())));
    } else {
      const rt::Value shown = shell::vxtochar(v, "PICT", picture);
      texts.push_back(shown.isText() ? shown.asString() : std::string());
    }
    // The converted value is kept because text would order wrongly: as text "9" comes after "10",
    // as numbers it does not.
    values.push_back(v);
  }
  // 8. Two ends in order.
  if (between) {
    // Has to come before the comparison, which reads values[1].
    if (values.size() < 2) {
      show(kBetweenTwo);
      return false;
    }
    if (firstGreater(values[0], values[1])) {
      show(kFirstLess);
      return false;
    }
  }
  // 7. The new value: the pieces joined, each kept apart from the others.
  std::optional<std::string> joined = shell::joinFilterList(texts);
  if (!joined) {
    // The join reports only that it failed, so each piece is tried again to name the ones that
    // cannot be written.
    for (const std::string& t : texts)
      if (!shell::writtenFilterPiece(t)) show(kUnwritable, t);
    return false;
  }
  value_ = rt::Value::text(*joined);
  return true;
}

// v is passed by reference, so the expression can change the value as well as refuse it. The
// choice of variable has to match the one run() gave to vxflttkn: the same order of tests, with
// the line number passed as element.
bool Check::validate(rt::Value& v, bool listPiece) {
  ValidationCall call;
  call.expression = valid_;
  call.okTime = okTime_;
  call.listPiece = listPiece;
  if (okTime_) {
    call.variable = "fl_btnok";
  } else if (ask_) {
    call.variable = "flt_val";
    call.element = c_.line;
  } else {
    call.variable = "fl_val";
  }
  return flt_dovalid(v, call);
}

// An asked line also lives in the filter's lines, which are read, changed at one place and written
// back whole. Line numbers start at 1; a number out of range updates fl_val alone.
void Check::store() {
  put("fl_val", value_);
  if (!ask_) return;
  std::vector<model::FilterLine> lines = model::filterLines();
  if (c_.line < 1 || c_.line > lines.size()) return;
  lines[c_.line - 1].value = value_.isText() ? value_.asString() : shell::vxtochar(value_).asString();
  model::writeFilterLines(lines);
}

}  // namespace

// A list may ask about blanks, Exactly Like keeps them because they are part of the match, and
// other operators drop trailing ones.
TrimMode trimModeFor(std::string_view opr) {
  if (opr == "In the List:" || opr == "Between") return TrimMode::Ask;
  if (opr == "Exactly Like") return TrimMode::Keep;
  return TrimMode::Trailing;
}

// Returns the value to use, or nothing when the user cancels or gives no answer. In Trailing mode
// "ab  " gives "ab" at once, but " ab " has a leading blank and goes on to the question.
std::optional<std::string> embeddedspaces(std::string_view value, TrimMode& mode, bool canAsk) {
  const bool leading = !value.empty() && value.front() == ' ';
  const bool trailingBlank = !value.empty() && value.back() == ' ';
  if (mode == TrimMode::Keep || (!leading && !trailingBlank)) return std::string(value);
  if (mode == TrimMode::Trim) return trimmed(value);
  if (mode == TrimMode::Trailing && !leading) return trimmedRight(value);
  // Blanks the user is asked about, when the item says so.
  const rt::Value sptrim = shell::dataItemField("rdi_sptrim");
  // Without the item's rdi_sptrim the value comes back untouched, trailing blanks included.
  if (sptrim.type() != rt::Type::Logical || !sptrim.asLogical()) return std::string(value);
  // When nobody can be asked, the blanks are kept, as if Keep had been pressed.
  const int n = canAsk ? answerNumber(kBlanks, show(kBlanks)) : 2;
  if (n == 1) {
    mode = TrimMode::Trim;
    return trimmed(value);
  }
  if (n == 2) {
    mode = TrimMode::Keep;
    return std::string(value);
  }
  return std::nullopt;
}

bool vxfltval(FilterValueCheck& check) {
  // run() fills focusTo only while it is empty, so a field left from an earlier check would
  // otherwise stay.
  check.focusTo.clear();
  return Check(check).run();
}

// Equal ends are not greater, so Between 5 and 5 passes. Text is compared byte by byte, so case
// counts, and a pair that fits none of the tests gives false.
bool firstGreater(const rt::Value& low, const rt::Value& high) {
  if (low.isText() && high.isText()) return low.asString() > high.asString();
  if (low.type() == rt::Type::Date) return low.julianDay() > high.julianDay();
  if (low.type() == rt::Type::DateTime) return low.millis() > high.millis();
  return low.isNumeric() && high.isNumeric() && low.asNumber() > high.asNumber();
}

// Lets code outside this check show the same list messages; value fills %C1% in the texts that
// have it.
void showListMessage(ListMessage which, const std::string& value) {
  switch (which) {
    case ListMessage::TooManyBetween: show(kTooManyBetween, value); break;
    case ListMessage::TooManyInList: show(kTooManyList, value); break;
    case ListMessage::BadDate: show(kBadDate, value); break;
    case ListMessage::BadDateTime: show(kBadDateTime, value); break;
    case ListMessage::BetweenTwo: show(kBetweenTwo, value); break;
    case ListMessage::FirstLess: show(kFirstLess, value); break;
  }
}

}  // namespace editor
