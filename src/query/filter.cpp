/*
 * Turns the caller's filter lines, held in named arrays such as flt_key, flt_opr and flt_val, into
 * condition text for a WHERE and a HAVING clause, with a laid-out copy, a readable display text
 * and one text per outer join. A Walk reads its settings when constructed, run() takes the lines
 * in order, and publish() writes the results back to named values that exist. For a line on a data
 * item, Rpt_Ditem is positioned first, because the condition is then built from that row's fields.
 * The same walk serves the native and the ODBC form. The working values must be declared before a
 * Walk is made; buildFilter does this in a frame of its own, while gen_filter and odbc_genfilter
 * work on what the caller declared.
 */
#include "query/filter.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "query/dialect.h"
#include "query/ditem.h"
#include "query/literals.h"
#include "query/wildcard.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/expr.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/addag.h"
#include "shell/dataitem.h"
#include "shell/msgsvc.h"
#include "shell/tochar.h"
#include "shell/vocabulary.h"

namespace query {

namespace chars = rt::chars;

namespace {

// Empty until setSelectFieldHook installs one, so it is tested before it is called.
SelectFieldHook& hook() {
  static SelectFieldHook h;
  return h;
}

rt::Names& names() { return rt::current().names(); }

std::string trimmed(std::string_view s) { return std::string(chars::trim(s)); }
std::string up(std::string_view s) { return chars::upper(chars::trim(s)); }
// Compares without regard to case and ignores blanks around `s`, but blanks in `p` count.
bool startsWith(std::string_view s, std::string_view p) { return up(s).starts_with(chars::upper(p)); }

std::string replaceAll(std::string s, std::string_view from, std::string_view to) {
  // The search resumes behind the inserted text, so a replacement that contains `from` is not
  // replaced again. `from` must not be empty, or the loop would not end.
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

// Text comes back untrimmed, an undefined value as empty text; other types go through vxtochar and
// are trimmed.
std::string textOf(const rt::Value& v) {
  if (v.isText()) return v.asString();
  if (v.isUndefined()) return {};
  rt::Value t = shell::vxtochar(v);
  return t.isText() ? trimmed(t.asString()) : std::string();
}

std::string nameText(std::string_view name) {
  const rt::Variable* v = names().find(name);
  return v ? textOf(v->value) : std::string();
}

// Element n (1-based) of a named array as text; a plain value counts as element 1.
rt::Value element(std::string_view name, size_t n) {
  const rt::Variable* v = names().find(name);
  if (!v) return {};
  if (!v->isArray()) return n == 1 ? v->value : rt::Value();
  return n <= v->array->size() ? v->array->at(n) : rt::Value();
}
std::string elementText(std::string_view name, size_t n) { return textOf(element(name, n)); }

void setElement(std::string_view name, size_t n, rt::Value value) {
  rt::Variable* v = names().find(name);
  if (!v) return;
  if (v->isArray() && n <= v->array->size())
    v->array->at(n) = std::move(value);
  else if (!v->isArray() && n == 1)
    v->value = std::move(value);
}

// Makes a named array of the visible variable hold `values` (one-dimensional, at least one element).
void writeArray(std::string_view name, const std::vector<rt::Value>& values) {
  rt::Variable* v = names().find(name);
  if (!v) return;
  auto a = std::make_shared<rt::Array>(std::max<size_t>(values.size(), 1), 0);
  // With no values the array still has this one element, holding empty text.
  a->at(1) = rt::Value::text("");
  for (size_t i = 0; i < values.size(); ++i) a->at(i + 1) = values[i];
  v->array = std::move(a);
}

// The item's display name: the request manager's text for the item with its aggregate, trimmed.
std::string displayName(std::string_view key, std::string_view aggregate) {
  return trimmed(shell::Add_ag(key, aggregate));
}

// ---- refusals of a whole translation ----

[[noreturn]] void refuse(std::string_view key, std::string_view text, std::string_view value) {
  // Abandons the whole translation, not just the line: run() catches the exception, shows the
  // message and answers false.
  throw LiteralRefused(std::string(key), std::string(text), std::string(value));
}

// The sub-file instance table of the caller.
struct SubFile {
  // `count` is the number of instances handed out in the current OR branch; it goes back to 0 when
  // a new branch opens.
  std::string alias, file;
  int count = 0;
};

// Detail conditions go to the WHERE texts, Group conditions to the HAVING texts. A walk starts in
// Detail and changes to Group at the separator line.
enum class Band { Detail, Group };

// The operator rows of the condition table, by the operator word.
enum class OpRow { None, ExactlyLike, Null, EqualLike, More, Less, MoreEq, LessEq, Contains, InList, Between };

OpRow operatorRow(std::string_view op) {
  struct Entry {
    const char* word;
    OpRow row;
  };
  // Longest words first, so "Before or =" is not taken for "Before" and "Less or = to" for "Less".
  static const Entry entries[] = {
      {"Exactly Like", OpRow::ExactlyLike}, {"More or = to", OpRow::MoreEq}, {"On or After", OpRow::MoreEq},
      {"= or After", OpRow::MoreEq},        {"Less or = to", OpRow::LessEq}, {"On or Before", OpRow::LessEq},
      {"Before or =", OpRow::LessEq},       {"In the List", OpRow::InList},  {"More Than", OpRow::More},
      {"Less Than", OpRow::Less},           {"Equal to", OpRow::EqualLike},  {"Contains", OpRow::Contains},
      {"Between", OpRow::Between},          {"Before", OpRow::Less},         {"After", OpRow::More},
      {"Blank", OpRow::EqualLike},          {"Empty", OpRow::EqualLike},     {"Zero", OpRow::EqualLike},
      {"Like", OpRow::EqualLike},           {"Null", OpRow::Null},
  };
  for (const Entry& e : entries)
    if (startsWith(op, e.word)) return e.row;
  // An unknown operator word is not an error here; unless the wildcard or logical form applies,
  // the line ends up with empty condition text.
  return OpRow::None;
}

// The state of one translation. It is used once: construct, run(), publish(), texts().
class Walk {
 public:
  explicit Walk(bool odbc) : odbc_(odbc), dialect_(currentDialect()) {
    // Stays false for OtherOdbc, which makes the memo conditions take their generic form. The
    // dialect comes from the preference set, independently of the `odbc` argument.
    named_ = dialect_ == Dialect::SqlServer || dialect_ == Dialect::Access || dialect_ == Dialect::SybaseAse ||
             dialect_ == Dialect::Oracle;
    sep_ = odbc_ ? "  " : "\t";
    const std::string action = batchAction();
    // A "FILTER STRING" batch action limits the text to lines on the table named by fltstrals;
    // with NODIALOG, lines marked to be asked are passed over as well.
    filterString_ = action.starts_with("FILTER STRING");
    noDialog_ = filterString_ && action.find("NODIALOG") != std::string::npos;
    filterAlias_ = trimmed(nameText("fltstrals"));
    display_ = up(nameText("out_fltdsp"));
    one_ = nameText("pg_sqlwc_one");
    many_ = nameText("pg_sqlwc_many");
    lit_ = nameText("pg_sqlwc_lit");
    // The wildcard texts must not be empty: pattern() would match an empty one at every position
    // and never move forward.
    if (one_.empty()) one_ = "_";
    if (many_.empty()) many_ = "%";
    if (lit_.empty()) lit_ = "~";
    const rt::Variable* cnt = names().find("oj_cnt");
    const int ojCount = cnt && cnt->value.isNumeric() ? static_cast<int>(cnt->value.asNumber()) : 0;
    for (int i = 1; i <= ojCount; ++i) {
      ojAlias_.push_back(trimmed(elementText("oj_hasrecalias", static_cast<size_t>(i))));
      oj_.push_back(elementText("oj_filter", static_cast<size_t>(i)));
    }
    readSubFiles();
    // Names of the columns already selected, upper-cased, so that line() can tell whether an item
    // still has to be added to the select list.
    for (const char* f : {"fld_key"}) {
      const rt::Variable* v = names().find(f);
      if (!v) continue;
      std::vector<rt::Value> items = v->isArray() ? v->array->items() : std::vector<rt::Value>{v->value};
      for (const rt::Value& k : items)
        if (k.isText() && !trimmed(k.asString()).empty()) columns_.push_back(up(k.asString()));
    }
  }

  bool run() {
    rt::Session& s = rt::session();
    // find_rpt_ditem selects the former work area again, so selecting Rpt_Ditem once here keeps it
    // current after each lookup.
    if (rt::WorkArea* items = s.find("Rpt_Ditem")) s.select(items->number());
    const rt::Variable* cnt = names().find("flt_cnt");
    // Clamped at zero before the cast, since converting a negative number to an unsigned type is
    // undefined.
    const size_t count = cnt && cnt->value.isNumeric() ? static_cast<size_t>(std::max(0.0, cnt->value.asNumber())) : 0;
    bool ok = true;
    try {
      for (size_t n = 1; n <= count; ++n) {
        // `n` goes by reference: line() moves it onto an "Or" line it has consumed, and the loop
        // then continues behind that line.
        if (!line(n, count, ok)) break;
      }
    } catch (const LiteralRefused& r) {
      showRefusal(r);
      ok = false;
    }
    // Runs after a refusal too, so the OR groups opened so far are closed in the partial text.
    closeGroups();
    // HAVING text comes with a GROUP BY clause: the one in q_group, or, when that is blank, one
    // made from q_igroup and its laid-out twin txt_igroup.
    if (!having_.empty()) {
      const std::string group = trimmed(nameText("q_group"));
      if (group.empty()) {
        group_ = "GROUP BY" + sep_ + nameText("q_igroup");
        groupLaidOut_ = "GROUP BY" + sep_ + nameText("txt_igroup");
      } else {
        group_ = nameText("q_group");
        groupLaidOut_ = nameText("txt_group");
      }
      having_ = "HAVING" + sep_ + having_;
      havingLaidOut_ = "HAVING" + sep_ + havingLaidOut_;
    } else {
      group_ = nameText("q_group");
      groupLaidOut_ = nameText("txt_group");
    }
    return ok;
  }

  // Writes the texts into the working values.
  void publish() const {
    // Names that are not declared are passed over, so a caller declares just the results it wants.
    auto set = [](std::string_view name, const std::string& v) {
      if (names().exists(name)) names().assign(name, rt::Value::text(v));
    };
    set("q_filter", where_);
    set("txt_filter", whereLaidOut_);
    set("q_having", having_);
    set("txt_having", havingLaidOut_);
    set("q_group", group_);
    set("txt_group", groupLaidOut_);
    set("dsp_filter", display_text_);
    if (odbc_) {
      writeRows("q_whrary", "q_whrcnt", whereRows_);
      writeRows("q_havary", "q_havcnt", havingRows_);
    }
    std::vector<rt::Value> oj;
    for (const std::string& t : oj_) oj.push_back(rt::Value::text(t));
    // The guard keeps the caller's array when there are no outer joins; writeArray would replace
    // it with a single empty element.
    if (!oj_.empty()) writeArray("oj_filter", oj);
    writeSubFiles();
  }

  FilterTexts texts(bool ok) const {
    FilterTexts t;
    t.ok = ok;
    t.where = where_;
    t.whereLaidOut = whereLaidOut_;
    t.having = having_;
    t.havingLaidOut = havingLaidOut_;
    t.group = group_;
    t.groupLaidOut = groupLaidOut_;
    t.display = display_text_;
    t.whereRows = whereRows_;
    t.havingRows = havingRows_;
    t.outerJoinTexts = oj_;
    return t;
  }

 private:
  // Empty when VX_Batch is not open or stands at its end, which means an ordinary translation.
  static std::string batchAction() {
    rt::WorkArea* batch = rt::session().find("VX_Batch");
    if (!batch || batch->eof()) return {};
    return up(batch->get("action").asString());
  }

  static void writeRows(std::string_view array, std::string_view count, const std::vector<ClauseRow>& rows) {
    rt::Variable* v = names().find(array);
    if (!v) return;
    // The array keeps at least one row, so readers must go by the count, which is 0 when there are
    // no rows. The columns are text, operator, value and type letter.
    auto a = std::make_shared<rt::Array>(std::max<size_t>(rows.size(), 1), 4);
    for (size_t i = 0; i < rows.size(); ++i) {
      a->at(i + 1, 1) = rt::Value::text(rows[i].text);
      a->at(i + 1, 2) = rt::Value::text(rows[i].op);
      a->at(i + 1, 3) = rt::Value::text(rows[i].value);
      a->at(i + 1, 4) = rt::Value::text(rows[i].type);
    }
    v->array = std::move(a);
    if (names().exists(count)) names().assign(count, rt::Value::number(static_cast<double>(rows.size())));
  }

  void readSubFiles() {
    const rt::Variable* cnt = names().find("sf_aliascnt");
    // Remembers whether the caller has a sub-file table at all; without one, instances are still
    // numbered during the walk but nothing is written back.
    hasSubFiles_ = cnt != nullptr;
    const int n = cnt && cnt->value.isNumeric() ? static_cast<int>(cnt->value.asNumber()) : 0;
    for (int i = 1; i <= n; ++i) {
      const rt::Value c = element("sf_instcnt", static_cast<size_t>(i));
      subFiles_.push_back({elementText("sf_alias", static_cast<size_t>(i)), elementText("sf_file", static_cast<size_t>(i)),
                           c.isNumeric() ? static_cast<int>(c.asNumber()) : 0});
    }
  }

  void writeSubFiles() const {
    if (!hasSubFiles_) return;
    std::vector<rt::Value> alias, file, count;
    for (const SubFile& f : subFiles_) {
      alias.push_back(rt::Value::text(f.alias));
      file.push_back(rt::Value::text(f.file));
      count.push_back(rt::Value::number(f.count));
    }
    // The counts go back with the aliases, so a later translation that sees these values continues
    // the numbering: a table left at count 1 gets instance B next.
    names().assign("sf_aliascnt", rt::Value::number(static_cast<double>(subFiles_.size())));
    writeArray("sf_alias", alias);
    writeArray("sf_file", file);
    writeArray("sf_instcnt", count);
  }

  // These three choose the output of the current band, so the code that appends text need not know
  // whether it is writing WHERE or HAVING.
  std::string& text() { return band_ == Band::Detail ? where_ : having_; }
  std::string& laidOut() { return band_ == Band::Detail ? whereLaidOut_ : havingLaidOut_; }
  std::vector<ClauseRow>& rows() { return band_ == Band::Detail ? whereRows_ : havingRows_; }
  bool showAll() const { return display_ == "ALL"; }
  // The native form needs a semicolon before the line break to continue a statement; the ODBC form
  // takes the bare break.
  std::string wrap() const { return std::string(odbc_ ? "" : ";") + "\r"; }

  // Closes every open OR group of the band (at the separator line and at the end).
  void closeGroups() {
    if (orLevels_.empty()) return;
    // One parenthesis per open group, so two open groups add "))". The same text goes to every
    // output to keep them balanced alike.
    const std::string close(orLevels_.size(), ')');
    orLevels_.clear();
    text() += close;
    laidOut() += close;
    for (std::string& o : oj_) o += close;
    if (showAll()) display_text_ += close;
    if (odbc_) rows().push_back({close, {}, {}, {}});
  }

  // The next line after n whose operator is not "Ignore"; 0 when there is none.
  size_t nextLine(size_t n, size_t count) const {
    for (size_t m = n + 1; m <= count; ++m)
      if (!startsWith(elementText("flt_opr", m), "Ignore")) return m;
    return 0;
  }

  static bool allOf(std::string_view s, char c) {
    // The test for empty text matters: all_of is true for an empty range, so a blank operator
    // would otherwise pass as a parenthesis line.
    return !s.empty() && std::all_of(s.begin(), s.end(), [c](char x) { return x == c; });
  }
  static bool isSeparator(std::string_view key) { return up(key) == "*GROUP FILTER BAR*"; }

  void addDisplay(const std::string& shown, bool closing) {
    // Each entry starts on a new line, except the first one, a closing parenthesis and whatever
    // directly follows an opening one.
    if (!closing && !display_text_.empty() && !display_text_.ends_with("(")) display_text_ += "\r";
    display_text_ += shown;
  }

  // One line; false stops the walk.
  bool line(size_t& n, size_t count, bool& ok) {
    // Works in two steps: it first writes the line's own text, then looks ahead to the next line
    // that is not ignored and writes the connector between them. Lines that return early add
    // neither text nor connector.
    const std::string key = elementText("flt_key", n);
    const std::string opr = trimmed(elementText("flt_opr", n));
    const bool ask = element("flt_ask", n).isUndefined() ? false : element("flt_ask", n).asLogical();

    if (isSeparator(key)) {
      // Must come before the band changes, so that the parentheses land in the WHERE text where
      // their groups were opened.
      closeGroups();
      band_ = Band::Group;
      return true;
    }
    std::string lineText, shown;
    bool opens = false, closing = false, hasItem = false, countLine = false;
    if (allOf(opr, '(')) {
      // One line may hold several parentheses, and "((" raises the depth by two.
      level_ += static_cast<int>(opr.size());
      lineText = shown = opr;
      opens = true;
      placeParen(lineText);
    } else if (allOf(opr, ')')) {
      level_ -= static_cast<int>(opr.size());
      lineText = opr;
      // OR groups opened deeper than the level now reached end with this parenthesis. For the
      // lines "(", A, Or, B, ")", the group was opened at level 1 and the level falls to 0, so the
      // line becomes "))" and the text reads "(A OR (B))".
      while (!orLevels_.empty() && orLevels_.back() > level_) {
        lineText += ")";
        orLevels_.pop_back();
      }
      shown = lineText;
      closing = true;
      placeParen(lineText);
    } else if (startsWith(opr, "Ignore") || (noDialog_ && ask)) {
      return true;
    } else if (up(opr) == "OR") {
      // An "Or" that follows a condition is consumed by the connector step below; one that arrives
      // here on its own adds nothing.
      return true;
    } else {
      // Positions Rpt_Ditem on the line's item, or accepts the count word without a lookup. On
      // failure the message has already been shown and the walk stops.
      if (!find_rpt_ditem(key)) {
        ok = false;
        return false;
      }
      countLine = startsWith(elementText("flt_agop", n), "Count");
      hasItem = true;
      // A filter string covers a single table, so Count lines and items of other tables leave the
      // line's text empty.
      if (filterString_ && (countLine || trimmed(shell::dataItemText("rdi_alias1")) != filterAlias_)) {
        // a line on another table: no text
      } else {
        condition(n, countLine, ask, lineText, shown);
      }
    }
    // "ALL" shows conditions and parentheses alike, "ASK" just the item lines marked to be asked.
    // With another setting the display text stays empty.
    if (!shown.empty() && (showAll() || (display_ == "ASK" && ask && hasItem))) addDisplay(shown, closing);

    // The connector.
    const size_t next = nextLine(n, count);
    // No connector follows an opening parenthesis, a line without text or the last line, and none
    // is put before a closing parenthesis or the separator.
    if (next && !opens && !lineText.empty()) {
      const std::string nextOpr = trimmed(elementText("flt_opr", next));
      if (!allOf(nextOpr, ')') && !isSeparator(elementText("flt_key", next))) {
        if (up(nextOpr) == "OR") {
          n = next;
          std::string paren;
          // A group already open at this level is closed before the next one opens, so the lines
          // A, Or, B, Or, C give "A OR (B) OR (C)" once the walk has closed the last group. A
          // group opened at an outer level stays open.
          if (!orLevels_.empty() && orLevels_.back() == level_) {
            paren = ")";
            orLevels_.pop_back();
          }
          const std::string indent((orLevels_.size() + 1) * 5, ' ');
          text() += paren + " OR (";
          laidOut() += paren + wrap() + indent + " OR (";
          for (std::string& o : oj_) o += paren + " OR (";
          if (showAll()) display_text_ += paren + (display_text_.ends_with("(") ? "" : "\r") + "OR (";
          if (odbc_) rows().push_back({paren + " OR (", {}, {}, {}});
          orLevels_.push_back(level_);
          // Each OR branch numbers its table instances afresh, so the first use of a sub-file in a
          // new branch is instance A again.
          for (SubFile& f : subFiles_) f.count = 0;
        } else {
          const std::string indent((orLevels_.size() + 1) * 5, ' ');
          text() += " AND ";
          laidOut() += wrap() + indent + "AND ";
          for (std::string& o : oj_) o += " AND ";
          if (showAll()) display_text_ += " AND";
          if (odbc_) rows().push_back({" AND ", {}, {}, {}});
        }
      }
    }

    // A filter-only item joins the statement's select list.
    if (hasItem && !countLine) {
      // Applies to an item whose rdi_add2wh is filled and whose name is not yet among the columns;
      // without an installed hook nothing is added.
      if (!trimmed(shell::dataItemText("rdi_add2wh")).empty() &&
          std::find(columns_.begin(), columns_.end(), up(shell::dataItemText("rdi_name"))) == columns_.end() &&
          hook()) {
        publish();
        hook()(odbc_ ? "odbcselectfield" : "select_field", shell::dataItemText("rdi_name"), "",
               shell::dataItemText("rdi_fldnam"), "FLT");
      }
    }
    return true;
  }

  // Writes a parenthesis line to every output except the display, which line() fills from `shown`
  // under its own conditions.
  void placeParen(const std::string& t) {
    text() += t;
    laidOut() += t;
    for (std::string& o : oj_) o += t;
    if (odbc_) rows().push_back({t, {}, {}, {}});
  }

  // ---- the key expression ----

  // The where-expression of the current item: the one-line form and the laid-out form.
  std::pair<std::string, std::string> whereExpression() {
    const std::string stored = shell::dataItemText("rdi_whrexp");
    // The native form has no layout of its own, so both results are the trimmed expression.
    if (!odbc_) return {trimmed(stored), trimmed(stored)};
    std::vector<std::string> lines;
    size_t from = 0;
    // The `<=` lets the final piece through; `from` then becomes size + 1 and ends the loop. The
    // gap inside a CR LF pair is an empty piece and is dropped, so "a" and "b" on two lines give
    // "a b" in the one-line form.
    while (from <= stored.size()) {
      size_t end = stored.find_first_of("\r\n", from);
      if (end == std::string::npos) end = stored.size();
      std::string l = trimmed(std::string_view(stored).substr(from, end - from));
      if (!l.empty()) lines.push_back(replaceEmbedded(l, dialect_));
      from = end + 1;
    }
    std::string one, laid;
    for (size_t i = 0; i < lines.size(); ++i) {
      one += (i ? " " : "") + lines[i];
      laid += (i ? "\r\t\t" : "") + lines[i];
    }
    return {one, laid};
  }

  // Renames the sub-file alias in E to the instance of this use.
  std::string instance(std::string e) {
    // Counts one more use of the table with every call, so it must run once per condition. With
    // alias ORDERS on its second use in a branch, "ORDERS.QTY+ORDERS->PRICE" becomes
    // "ORDERS_B.QTY+ORDERS_B.PRICE".
    const std::string alias = trimmed(shell::dataItemText("rdi_alias1"));
    auto it = std::find_if(subFiles_.begin(), subFiles_.end(),
                           [&](const SubFile& f) { return up(f.alias) == up(alias); });
    if (it == subFiles_.end()) {
      subFiles_.push_back({alias, shell::dataItemText("rdi_file1"), 0});
      // Taken anew because push_back may move the elements and invalidate the old iterator.
      it = subFiles_.end() - 1;
    }
    ++it->count;
    // Past this limit gen_instname answers an empty name, which would leave the columns without a
    // table.
    if (it->count > kMaxInstances)
      refuse("Too Many Table Instances", "The table %C1% is used more than 26 times in one filter branch.", alias);
    const std::string name = gen_instname(alias, it->count);
    // Upper-casing both sides makes the native search indifferent to case without touching quoted
    // constants. The ODBC text keeps its case, so there the alias must match exactly.
    if (!odbc_) e = upperOutsideConstants(e);
    const std::string find = odbc_ ? alias : chars::upper(alias);
    std::string out;
    for (size_t i = 0; i < e.size();) {
      // The alias counts only at the start of a name: in "XORDERS.QTY" the preceding X keeps
      // ORDERS from being renamed.
      const bool start = i == 0 || !(std::isalnum(static_cast<unsigned char>(e[i - 1])) || e[i - 1] == '_');
      if (start && e.compare(i, find.size(), find) == 0) {
        const size_t after = i + find.size();
        if (e.compare(after, 1, ".") == 0) {
          out += name + ".";
          i = after + 1;
          continue;
        }
        // The arrow form is written back with a dot, like the other one.
        if (e.compare(after, 2, "->") == 0) {
          out += name + ".";
          i = after + 2;
          continue;
        }
      }
      out += e[i++];
    }
    return out;
  }

  // ---- LIKE patterns ----

  // A wildcard search's pattern: the value with the program's wildcards made the back end's and the
  // escaped ones (and the back end's own special characters) standing for themselves.
  struct Pattern {
    std::string text;
    bool endsWithMany = false;
    bool escaped = false;  // holds an escaped character
  };
  bool bracketDialect() const {
    return dialect_ == Dialect::SqlServer || dialect_ == Dialect::Access || dialect_ == Dialect::SybaseAse;
  }
  // A character of the text in a LIKE pattern: the back end's wildcards and escape characters escaped.
  std::string likeChar(char c, Pattern& p) const {
    // The bracket dialects escape by enclosing the character, the others by a backslash, so the
    // backslash itself needs escaping there. A literal % becomes "[%]" or "\%".
    if (c != '_' && c != '%' && c != (bracketDialect() ? '[' : '\\')) return std::string(1, c);
    p.escaped = true;
    if (bracketDialect()) return std::string("[") + c + "]";
    return std::string("\\") + c;
  }
  // With the wildcards at their defaults "_", "%" and "~", the value "A~_B%" gives "A[_]B%" in a
  // bracket dialect and "A\_B%" elsewhere: the marked underscore stands for itself, the percent
  // sign stays a wildcard. A "~" with no wildcard behind it is ordinary text.
  Pattern pattern(std::string_view value) const {
    Pattern p;
    for (size_t i = 0; i < value.size();) {
      // Cleared at each step, so the flag ends up true only when the last piece of the value is
      // the many-characters wildcard.
      p.endsWithMany = false;
      if (value.compare(i, lit_.size(), lit_) == 0 &&
          (value.compare(i + lit_.size(), one_.size(), one_) == 0 ||
           value.compare(i + lit_.size(), many_.size(), many_) == 0)) {
        const bool isOne = value.compare(i + lit_.size(), one_.size(), one_) == 0;
        const std::string& w = isOne ? one_ : many_;
        for (char c : w) p.text += likeChar(c, p);
        i += lit_.size() + w.size();
      } else if (value.compare(i, one_.size(), one_) == 0) {
        p.text += "_";
        i += one_.size();
      } else if (value.compare(i, many_.size(), many_) == 0) {
        p.text += "%";
        p.endsWithMany = true;
        i += many_.size();
      } else {
        p.text += likeChar(value[i++], p);
      }
    }
    return p;
  }
  std::string escapeClause(const Pattern& p) const {
    // The backslash has to be declared in the statement to act as an escape; the bracket form
    // works without a clause.
    return p.escaped && !bracketDialect() ? " ESCAPE '\\'" : "";
  }

  // ---- the condition ----

  void condition(size_t n, bool countLine, bool ask, std::string& lineText, std::string& shown) {
    // Builds the condition of one item line in stages: the key expression E, the value literal V,
    // their combination by operator, and last the placing of the result in all outputs. `lineText`
    // and `shown` are handed back for the connector and the display.
    const std::string notWord = trimmed(elementText("flt_not", n));
    const bool isNot = startsWith(notWord, "Is Not");
    const std::string op = trimmed(elementText("flt_opr", n));
    std::string value = elementText("flt_val", n);
    std::string kind = trimmed(elementText("flt_vop", n));
    const std::string agop = trimmed(elementText("flt_agop", n));
    const std::string name = shell::dataItemText("rdi_name");
    // A Count line is always numeric, whatever item row the table stands on; the item flags below
    // are likewise ignored for it.
    const char type = countLine ? 'N' : [] {
      const std::string t = chars::upper(shell::dataItemText("rdi_fldtyp"));
      return t.empty() ? ' ' : t[0];
    }();
    const bool logical = type == 'L' && !countLine;
    const bool memo = type == 'M' && !countLine;
    const bool subQuery = !countLine && shell::dataItemField("rdi_subqry").asLogical();
    const bool fltval = !countLine && shell::dataItemTakesValue();
    const bool concat = !countLine && shell::dataItemField("rdi_concat").asLogical();
    // One item with rdi_udf set is enough to turn the value off; declareFilterValues sets it to
    // true beforehand and the walk does not turn it back on.
    if (!countLine && shell::dataItemField("rdi_udf").asLogical() && names().exists("q_talk_on"))
      names().assign("q_talk_on", rt::Value::logical(false));
    const OpRow row = operatorRow(op);
    const bool yes = up(value).starts_with("YES");

    // The key expression E, in its one-line and laid-out forms.
    std::string e, eLaid;
    if (countLine) {
      e = eLaid = "COUNT(*)";
    } else {
      std::tie(e, eLaid) = whereExpression();
      // An aggregate operator encloses the expression as a function, SUM giving "SUM(E)". One that
      // begins with "*Dict" is not written out.
      const bool wrapped = !agop.empty() && !startsWith(agop, "*Dict");
      if (wrapped) e = agop + "(" + e + ")";
      // The comparison with .T. or .F. becomes part of E here, so the logical case in `build`
      // returns E without adding one.
      if (!odbc_ && logical && fltval && !subQuery) e = "(" + e + ")=" + (yes ? ".T." : ".F.");
      if (shell::dataItemField("rdi_subfil").asLogical()) e = instance(e);
      // Copied from `e` rather than put through instance() again, which would count a second use
      // and give the laid-out text another instance letter.
      if (wrapped || shell::dataItemField("rdi_subfil").asLogical()) eLaid = e;
    }
    if (!odbc_) eLaid = e;

    // The value literal V.
    const FilterLine info{kind, ask};
    std::string v;
    // Lists and ranges get their literal later, in `build`, and a logical item needs none.
    if (countLine) {
      v = countNumber(value);
    } else if (row != OpRow::InList && row != OpRow::Between && !logical) {
      v = flt_one_val(value, kind, info);
    }

    // An expression value that is a wildcard search becomes a typed value.
    if (up(kind) == "EXPR" && (startsWith(op, "Like") || startsWith(op, "Exactly Like")) &&
        !(odbc_ && value.find("<%") != std::string::npos)) {
      // Stays empty when the expression cannot be evaluated; the line then keeps its value as an
      // expression.
      std::optional<rt::Value> r;
      try {
        r = rt::evaluatePure(value);
      } catch (const rt::Error&) {
      }
      if (r && r->isText() && hasWildcard(op, r->asString())) {
        value = r->asString();
        kind.clear();
        // The replacement is also stored in the caller's arrays, so the display below reads the
        // evaluated text.
        setElement("flt_vop", n, rt::Value::text(""));
        setElement("flt_val", n, rt::Value::text(value));
      }
    }

    auto negate = [&](const std::string& c) { return odbc_ ? "NOT (" + c + ")" : "!(" + c + ")"; };
    // Combines a given expression form with the literal. It takes E as a parameter because it may
    // run twice, for the one-line and the laid-out form, and so must not change counters such as
    // the instance numbers.
    auto build = [&](const std::string& E, bool& tokenUsed) -> std::string {
      tokenUsed = false;
      // A native expression may mark where the literal belongs. For the operators that use the
      // mark, the literal replaces it and no operator is added: "F(*TOKEN*)" with the literal 5
      // gives "F(5)".
      const bool token = !odbc_ && E.find("*TOKEN*") != std::string::npos;
      auto tok = [&](const std::string& lit) {
        tokenUsed = true;
        return replaceAll(E, "*TOKEN*", lit);
      };
      if ((kind.empty() || ask) && !filterString_ && hasWildcard(op, value)) {
        const Pattern p = pattern(value);
        std::string lit = flt_one_val(p.text, "", info);
        // "Like" means begins with, so a many-characters wildcard is put before the literal's
        // closing quote: 'A_C' becomes 'A_C%'. "Exactly Like" keeps the pattern as typed.
        if (startsWith(op, "Like") && !p.endsWithMany && !lit.empty()) lit.insert(lit.size() - 1, "%");
        const std::string c = E + " LIKE " + lit + escapeClause(p);
        return isNot ? negate(c) : c;
      }
      if (logical) {
        // A value that begins with "NO" selects false and anything else true. A sub-query in the
        // ODBC form is a complete condition already and takes no comparison.
        if (!odbc_) {
          if (fltval && !subQuery) return E;
          return up(value).starts_with("NO") ? "!" + E : E;
        }
        if (subQuery) return E;
        return E + (up(value).starts_with("NO") ? " = 0" : " = 1");
      }
      switch (row) {
        case OpRow::ExactlyLike: {
          if (token) return tok(v);
          // Concatenated items (rdi_concat) use the looser operator of each form, LIKE or a single
          // "=", where others get "=" or the exact "==".
          const std::string c = odbc_ ? E + (concat ? " LIKE " : " = ") + v : E + (concat ? "=" : " == ") + v;
          return isNot ? negate(c) : c;
        }
        case OpRow::Null:
          if (!odbc_) return "ISNULL(" + E + ")=" + (isNot ? ".F." : ".T.");
          return trimmed(E) + " IS " + (isNot ? "NOT " : "") + "NULL ";
        default: break;
      }
      if (memo && row == OpRow::EqualLike) {
        const bool blank = startsWith(op, "Blank");
        if (!odbc_) {
          if (blank) return std::string(isNot ? "!" : "") + "EMPTY(" + trimmed(shell::dataItemText("rdi_rptexp")) + ")";
          // Compares just as many characters of the memo as the value has once its wildcard
          // escapes are dropped, so a three-character value gives PADR(E,3). The minimum of 1
          // keeps an empty value from asking for width 0.
          const std::string len = std::to_string(std::max<size_t>(1, chars::count(dropWildcardEscapes(value))));
          return "PADR(" + E + "," + len + ")" + (isNot ? "<>" : "=") + v;
        }
        if (dialect_ == Dialect::Oracle)
          refuse("Filter on memo refused", "The filter on the memo item %C1% cannot be written for this database.",
                 trimmed(name));
        if (named_) {
          // Uses the one-line `e` instead of the parameter, as the other blank test below does;
          // `oneLineForm` therefore spares this case a second build.
          if (blank) return "(DATALENGTH(RTRIM(" + e + ")) IS " + (isNot ? "NOT " : "") + "NULL)";
          const std::string len = std::to_string(std::max<size_t>(1, chars::count(dropWildcardEscapes(value))));
          return "CONVERT(varchar(" + len + ")," + E + ")" + (isNot ? "<>" : "=") + v;
        }
        // Other ODBC back ends have a special form just for blank; any other memo comparison falls
        // through to the ordinary operators.
        if (blank) {
          const std::string c = "(" + e + " IS NULL OR TRIM(" + e + ") = '')";
          return isNot ? "NOT " + c : c;
        }
      }
      // Takes the operator together with its complement, so a negated line needs no NOT: "Is Not"
      // with "More Than" and 5 gives "E<=5".
      auto compare = [&](const char* is, const char* not_) {
        return token ? tok(v) : E + (isNot ? not_ : is) + v;
      };
      switch (row) {
        case OpRow::EqualLike: return compare("=", "<>");
        case OpRow::More: return compare(">", "<=");
        case OpRow::Less: return compare("<", ">=");
        case OpRow::MoreEq: return compare(">=", "<");
        case OpRow::LessEq: return compare("<=", ">");
        case OpRow::Contains: {
          if (token) return tok(v);
          std::string c;
          if (!odbc_) {
            c = v + " $ " + E;
          } else {
            // Removes the literal's enclosing quotes so that the percent signs can go inside them.
            // In a bracket dialect the literal '5%' becomes LIKE '%5[%]%'.
            std::string inner = v.size() >= 2 ? v.substr(1, v.size() - 2) : v;
            // The literal's own text with the back end's wildcard characters standing for themselves.
            Pattern q;
            std::string escapedInner;
            for (char ch : inner) escapedInner += likeChar(ch, q);
            c = E + " LIKE '%" + escapedInner + "%'" + escapeClause(q);
          }
          return isNot ? "NOT " + c : c;
        }
        case OpRow::InList: {
          const std::string l = countLine ? countList(value) : flt_in_val(value, kind, info);
          if (token) return tok(l);
          return E + (isNot ? " NOT IN " : " IN ") + l;
        }
        case OpRow::Between: {
          const std::string b = countLine ? countPair(value) : flt_btwn_val(value, kind, info);
          // Kept as the literal so that the ODBC condition row carries the pair in its value
          // column.
          v = b;
          return E + (isNot ? " NOT BETWEEN " : " BETWEEN ") + b;
        }
        default: return {};
      }
    };

    bool tokenUsed = false;
    lineText = build(e, tokenUsed);
    std::string laid = lineText;
    const bool oneLineForm = (memo && startsWith(op, "Blank")) || (logical && subQuery);
    // A second build is needed just for ODBC detail conditions whose expression spans several
    // lines; otherwise both texts are the same.
    if (odbc_ && band_ == Band::Detail && !oneLineForm && eLaid != e) laid = build(eLaid, tokenUsed);

    // Placing the text.
    text() += lineText;
    // HAVING conditions use the one-line form in the laid-out text as well.
    laidOut() += band_ == Band::Detail ? laid : lineText;
    if (odbc_) rows().push_back({lineText, op, v, std::string(1, type)});
    const std::string alias = countLine ? std::string() : trimmed(shell::dataItemText("rdi_alias1"));
    for (size_t i = 0; i < oj_.size(); ++i) {
      // An outer join's text receives the conditions on its own table; other lines leave ".t."
      // there, so that the connectors added to every text still have an operand. A line on the
      // join's table followed by one on another table gives "cond AND .t.".
      if (!alias.empty() && up(alias) == up(ojAlias_[i])) {
        oj_[i] += lineText;
      } else if ((odbc_ || !lineText.empty()) && !oj_[i].ends_with(".t.")) {
        oj_[i] += ".t.";
      }
    }

    // The display.
    {
      std::string is = notWord, opWord = op;
      if (!odbc_) {
        is = trimmed(shell::vxmemloc(notWord));
        opWord = trimmed(shell::vxmemloc(op));
      }
      std::string valueText = trimmed(elementText("flt_val", n));
      if (up(kind) == "EXPR") {
        // The display shows what an expression evaluates to; if evaluation fails, the expression's
        // own text stays.
        try {
          valueText = trimmed(textOf(rt::evaluatePure(value)));
        } catch (const rt::Error&) {
        }
      }
      shown = displayName(countLine ? elementText("flt_key", n) : name, agop) + " " + is + " " +
              (logical ? "" : opWord + " ") + valueText;
    }
  }

  // Drops grouping commas, so "1,500" gives 1500, and reads an empty value as 0. Anything left
  // over after the number refuses the translation. The result is written with up to ten
  // significant digits.
  static std::string countNumber(std::string_view value) {
    std::string v;
    for (char c : value)
      if (c != ',') v += c;
    v = trimmed(v);
    if (v.empty()) return "0";
    char* end = nullptr;
    const double d = std::strtod(v.c_str(), &end);
    if (!end || *end) refuse("Filter value not a number", "The filter value %C1% is not a number.", v);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.10g", d);
    return buf;
  }
  // On a Count line a list's and a pair's parts are split at commas.
  static std::vector<std::string> parts(std::string_view value) {
    // Keeps empty parts, which countNumber then reads as 0: the list "1,,3" becomes "(1,0,3)".
    std::vector<std::string> out;
    size_t from = 0;
    for (;;) {
      const size_t comma = value.find(',', from);
      out.push_back(std::string(value.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from)));
      if (comma == std::string_view::npos) break;
      from = comma + 1;
    }
    return out;
  }
  static std::string countList(std::string_view value) {
    std::string out;
    for (const std::string& p : parts(value)) out += (out.empty() ? "" : ",") + countNumber(p);
    return "(" + out + ")";
  }
  // Splits at the first comma only; later commas are dropped as grouping, so "1,2,300" gives "1
  // AND 2300". A single number is taken as the upper bound: "5" gives "0 AND 5".
  static std::string countPair(std::string_view value) {
    const size_t comma = value.find(',');
    if (comma == std::string_view::npos) return countNumber({}) + " AND " + countNumber(value);
    return countNumber(value.substr(0, comma)) + " AND " + countNumber(value.substr(comma + 1));
  }

  bool odbc_;
  Dialect dialect_;
  bool named_ = false;
  std::string sep_;
  bool filterString_ = false, noDialog_ = false;
  std::string filterAlias_, display_;
  std::string one_, many_, lit_;
  std::vector<std::string> columns_;
  std::vector<SubFile> subFiles_;
  bool hasSubFiles_ = false;
  // Two parallel lists: the table of each outer join and the condition text built for it.
  std::vector<std::string> ojAlias_, oj_;
  Band band_ = Band::Detail;
  // Depth of the parentheses written by the filter lines; those added for OR groups are not
  // counted.
  int level_ = 0;
  // The depth at which each open OR group was started, innermost last. Values strictly increase,
  // since a group at the same depth is closed before another opens and deeper ones end with their
  // parenthesis.
  std::vector<int> orLevels_;
  std::string where_, whereLaidOut_, having_, havingLaidOut_, group_, groupLaidOut_, display_text_;
  std::vector<ClauseRow> whereRows_, havingRows_;
};

// One translation: its named results published to the working values, and its texts.
FilterTexts translate(bool odbc) {
  Walk w(odbc);
  const bool ok = w.run();
  // Publishes after a failed walk too, so the named values then hold the text up to the failing
  // line; `ok` has to be checked before they are used.
  w.publish();
  return w.texts(ok);
}

// The working values of one translation, private to it.
void declareWorkingValues(const std::vector<std::string>& outerJoins) {
  // The filter lines themselves, fld_key and the sub-file table are not declared here, so the walk
  // still reads the caller's, and updated instance counts go back to the caller's sf_ values.
  rt::Names& n = names();
  for (const char* t : {"q_filter", "txt_filter", "q_having", "txt_having", "q_group", "txt_group", "q_igroup",
                        "txt_igroup", "dsp_filter", "q_sqlflds", "q_fromfile", "q_where", "q_order", "q_add2where",
                        "q_topn", "txt_fields", "txt_from", "txt_where", "txt_order", "txt_join", "txt_add2where",
                        "txt_union", "txt_topn"}) {
    n.declarePrivate(t);
    n.assign(t, rt::Value::text(""));
  }
  for (const char* c : {"q_whrcnt", "q_havcnt", "q_sqlfldcnt", "q_fldscnt", "q_fromcnt"}) {
    n.declarePrivate(c);
    n.assign(c, rt::Value::number(0));
  }
  n.declarePrivate("oj_cnt");
  n.assign("oj_cnt", rt::Value::number(static_cast<double>(outerJoins.size())));
  n.declarePrivate("q_from");
  n.assign("q_from", rt::Value::text("FROM\t"));
  n.declarePrivate("q_aggitem");
  n.assign("q_aggitem", rt::Value::logical(false));
  n.declarePrivate("q_talk_on");
  n.assign("q_talk_on", rt::Value::logical(true));
  n.declarePrivate("txt_indent");
  n.assign("txt_indent", rt::Value::number(8));
  n.declarePrivate("txt_fldlen");
  n.assign("txt_fldlen", rt::Value::number(30));
  n.declarePrivate("txt_wrap");
  n.assign("txt_wrap", rt::Value::text(";\r        "));
  n.declarePrivate("txt_wrap_cs");
  n.assign("txt_wrap_cs", rt::Value::text("\r        "));
  auto empty = [&](const char* name, size_t rows, size_t cols) {
    n.declarePrivate(name);
    rt::Array& a = n.dimension(name, rows, cols);
    a.fill(rt::Value::text(""));
  };
  empty("q_whrary", 1, 4);
  empty("q_havary", 1, 4);
  empty("q_fldsary", 1, 2);
  empty("q_joinary", 1, 5);
  empty("q_grpary", 1, 0);
  empty("q_fromary", 1, 0);
  empty("fex_files", 1, 0);
  // The arrays have at least two elements even with fewer outer joins; oj_cnt holds the true
  // number.
  const size_t oj = std::max<size_t>(outerJoins.size(), 2);
  for (const char* a : {"oj_hasrecalias", "oj_filter", "oj_norecalias", "oj_fields", "oj_fieldstxt", "oj_select"})
    empty(a, oj, 0);
  for (size_t i = 0; i < outerJoins.size(); ++i) n.array("oj_hasrecalias").at(i + 1) = rt::Value::text(outerJoins[i]);
}

}  // namespace

// Takes at most the first eight characters of the alias, then an underscore and a letter for the
// instance: "CUSTOMERS" with 3 gives "CUSTOMER_C". A number outside 1 to kMaxInstances gives an
// empty name.
std::string gen_instname(std::string_view alias, int n) {
  if (n < 1 || n > kMaxInstances) return {};
  return std::string(chars::trimRight(chars::slice(chars::trim(alias), 0, 8))) + "_" + static_cast<char>('A' + n - 1);
}

// Hands back the former hook, so a caller can put it in place again afterwards.
SelectFieldHook setSelectFieldHook(SelectFieldHook h) { return std::exchange(hook(), std::move(h)); }

// For callers of gen_filter and odbc_genfilter, which declare no working values themselves.
void declareFilterValues(const std::vector<std::string>& outerJoins) { declareWorkingValues(outerJoins); }

bool gen_filter() { return translate(false).ok; }
bool odbc_genfilter() { return translate(true).ok; }

FilterTexts buildFilter(const std::vector<std::string>& outerJoins) {
  // Pushed before the declarations, so the working values belong to this call; the caller gets its
  // results as copies in FilterTexts.
  rt::Names::Frame frame = names().pushFrame();
  declareWorkingValues(outerJoins);
  return translate(currentDialect() != Dialect::Native);
}

bool vxbldflt() { return buildFilter().ok; }

}  // namespace query
