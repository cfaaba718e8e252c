/*
 * Turns the named values of a report request into a SELECT statement, runs it on the native engine
 * or the remote connection and leaves the result in a cursor. VXREQPRO passes an option to run,
 * which asks, runs the hook codes, builds through buildStatement and buildSelect, executes and
 * prepares the output. While the filter is generated, select_field is called back and adds to the
 * Build that current() points to, so the columns and the grouping must be settled before that. A
 * build is given up by throwing LiteralRefused or Stopped; run shows the refusal, whereas the
 * sample and axis queries go through quietly, which returns failures as text.
 */
#include "query/vxreqpro.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

#include "query/dialect.h"
#include "query/ditem.h"
#include "query/filter.h"
#include "query/fromlist.h"
#include "query/joinlines.h"
#include "query/literals.h"
#include "query/runservices.h"
#include "query/vxinstrument.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/odbc/diagnostics.h"
#include "runtime/resultset.h"
#include "runtime/runtime.h"
#include "runtime/script/script.h"
#include "runtime/session/session.h"
#include "runtime/sql/query.h"
#include "runtime/sql/sql.h"
#include "shell/dataitem.h"
#include "shell/filecase.h"
#include "shell/msgsvc.h"
#include "shell/sqlconmgr.h"
#include "shell/values.h"

namespace query {

namespace {

namespace chars = rt::chars;

rt::Names& names() {
  return rt::current().names();
}

std::string trimmed(std::string_view s) {
  return std::string(chars::trim(s));
}
std::string up(std::string_view s) {
  return chars::upper(chars::trim(s));
}
// Compares without regard to case or to blanks around `s`; `word` itself is not trimmed.
bool begins(std::string_view s, std::string_view word) {
  return up(s).starts_with(chars::upper(word));
}

// ---- the request values ----

rt::Value element(std::string_view name, size_t n) {
  const rt::Variable* v = names().find(name);
  if (!v) return {};
  if (!v->isArray()) return n == 1 ? v->value : rt::Value();
  return n <= v->array->size() ? v->array->at(n) : rt::Value();
}
std::string text(std::string_view name, size_t n) {
  const rt::Value v = element(name, n);
  return v.isText() ? v.asString() : std::string();
}
bool flag(std::string_view name, size_t n) {
  const rt::Value v = element(name, n);
  return v.type() == rt::Type::Logical && v.asLogical();
}
std::string value(std::string_view name) {
  return shell::textSetting(name);
}
bool yes(std::string_view name) {
  return shell::flagSetting(name);
}
double number(std::string_view name) {
  return shell::numberSetting(name);
}

// The number of lines of a group: its count value, else the length of its key array.
size_t lineCount(std::string_view countName, std::string_view keyName) {
  // A numeric count wins over the length of the key array, and a negative one counts as 0. An
  // array of ten keys with a count of 3 gives three lines.
  const rt::Variable* c = names().find(countName);
  if (c && !c->isArray() && c->value.isNumeric())
    return static_cast<size_t>(std::max(0.0, c->value.asNumber()));
  const rt::Variable* k = names().find(keyName);
  if (!k) return 0;
  return k->isArray() ? k->array->size() : 1;
}

// ---- refusals ----

[[noreturn]] void refuse(std::string_view key, std::string_view text, std::string_view value) {
  // Carries the message key, its text and the value for %C1% up to run, which shows it, or to
  // quietly, which puts it into the answer.
  throw LiteralRefused(std::string(key), std::string(text), std::string(value));
}

// A build stopped after a message was already shown (a missing data item, a failed translation).
struct Stopped {};

// Names go into the statement without quotes around them, so each one that passes here must be a
// plain identifier or the build stops.
void checkIdentifier(std::string_view name, bool dotted = false) {
  if (!plainIdentifier(name, dotted))
    refuse("Query name refused", "The name %C1% cannot be used in a query: it is not a plain name.", name);
}

// ---- the statement ----

struct Column {
  std::string expr, name;  // select-list expression and result name
  // True keeps the column out of GROUP BY, and one such column makes the whole statement a grouped
  // one.
  bool aggregate = false;
  std::string item, agop;  // the request column it stands for (empty for forced and filter-only fields)
};

struct JoinLine {
  // Side 1 and side 2 of the join with their aliases and files. `cond` links the two; `where` is
  // an extra condition that joinCondition adds to it.
  std::string a1, a2, f1, f2, cond, where;
  bool keep1 = false, keep2 = false;  // every row of alias 1 / alias 2 is kept
};

struct OrderKey {
  std::string text;
  // SIZE_MAX marks a key that is not in the select list. Such a key sorts by its expression,
  // cannot be used after a UNION and ends the list of keys for the Top N cut.
  size_t column = SIZE_MAX;  // the select-list column it sorts on, when it is one
  bool desc = false;
};

struct Select {
  // Head and body are kept apart because axisValuesQuery puts a select list of its own in front of
  // the body, and buildStatement adds INTO, UNION and ORDER BY after it.
  std::string head, body;  // "SELECT ... columns" and "FROM ... [HAVING ...]"
  std::vector<Column> columns;
  std::vector<OrderKey> order;
  std::string where, display;
};

// The build in progress, which the select-list procedures add to.
struct Build {
  bool odbc = false;
  Dialect dialect = Dialect::Native;
  // Must be set before the filter is generated: select_field reads it to decide whether a filter
  // field may join the select list.
  bool grouped = false;
  std::vector<Column> filterOnly;
  std::vector<std::string> extraWhere;
};
Build*& current() {
  // Null while no filter is being generated; select_field does nothing then.
  static Build* b = nullptr;
  return b;
}

// The calculation is known by how it begins, so "Avg" and "Average" both give AVG(...). None, or
// one beginning with "*DICT", gives the expression back unchanged, which requestColumns uses to
// tell aggregates from plain columns.
std::string aggregate(std::string_view agop, const std::string& e) {
  const std::string a = up(agop);
  if (a.empty() || a.starts_with("*DICT")) return e;
  if (a.starts_with("DISTINCT")) return "COUNT(DISTINCT " + e + ")";
  if (a.starts_with("SUM")) return "SUM(" + e + ")";
  if (a.starts_with("AV")) return "AVG(" + e + ")";
  if (a.starts_with("MIN")) return "MIN(" + e + ")";
  if (a.starts_with("MAX")) return "MAX(" + e + ")";
  if (a.starts_with("COUNT")) return "COUNT(" + e + ")";
  refuse("Query aggregate refused", "The calculation %C1% is not one the query can make.", agop);
}

// This pair counts rows and belongs to no data item, so callers test for it before they look the
// key up.
bool countColumn(std::string_view key, std::string_view agop) {
  return begins(agop, "Count") && begins(key, "Item Count");
}

// The data item of a key, current in Rpt_Ditem; a missing one has shown its message.
void item(std::string_view key) {
  if (!find_rpt_ditem(key)) throw Stopped{};
}
std::string itemExpression() {
  return trimmed(shell::dataItemText("rdi_rptexp"));
}

// Items of a comma list, split outside quotes and parentheses.
std::vector<std::string> commaList(std::string_view list) {
  // With "IIF(a, b, c), d" the commas inside the parentheses are at depth 1 and stay, which gives
  // two items. Empty pieces, as between two commas in a row, are dropped.
  std::vector<std::string> out;
  std::string piece;
  int depth = 0;
  char quote = 0;
  for (char c : list) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (c == ',' && depth == 0) {
      if (!trimmed(piece).empty()) out.push_back(trimmed(piece));
      piece.clear();
      continue;
    }
    piece += c;
  }
  if (!trimmed(piece).empty()) out.push_back(trimmed(piece));
  return out;
}

// The request's columns with a result field, in column order.
std::vector<Column> requestColumns() {
  std::vector<Column> out;
  for (size_t i = 1, n = lineCount("fld_cnt", "fld_key"); i <= n; ++i) {
    const std::string key = trimmed(text("fld_key", i)), agop = trimmed(text("fld_agop", i));
    if (key.empty() || key.starts_with("\"")) continue;  // a text column has no field
    Column c;
    c.item = key;
    c.agop = agop;
    if (countColumn(key, agop)) {
      c.expr = "COUNT(*)";
      c.name = "Item_Count";
      c.aggregate = true;
    } else {
      item(key);
      c.expr = aggregate(agop, itemExpression());
      // The expression came back changed only when a calculation was put around it.
      c.aggregate = c.expr != itemExpression();
      // The request's own field name comes first, then the name in the data item. Whichever is
      // used becomes the AS name, hence the check that follows.
      c.name = trimmed(text("fld_name", i));
      if (c.name.empty()) c.name = trimmed(shell::dataItemText("rdi_fldnam"));
    }
    checkIdentifier(c.name);
    out.push_back(std::move(c));
  }
  return out;
}

// The sort keys of the srt_ lines, the Top N item first.
std::vector<OrderKey> orderKeys(const std::vector<Column>& columns) {
  struct Line {
    std::string key, agop;
    bool desc;
  };
  std::vector<Line> lines;
  for (size_t i = 1, n = lineCount("srt_cnt", "srt_key"); i <= n; ++i) {
    const std::string key = trimmed(text("srt_key", i));
    if (!key.empty()) lines.push_back({key, trimmed(text("srt_agop", i)), begins(text("srt_ord", i), "D")});
  }
  const std::string topKey = trimmed(value("top_srtkey"));
  // Top N keeps the first rows of the order, so its item must be the leading key. With the lines
  // A, B and the top item B, the order becomes B, A. An item without a sort line is put in front
  // and sorts descending.
  if (number("top_no") > 0 && !topKey.empty()) {
    auto it =
        std::find_if(lines.begin(), lines.end(), [&](const Line& l) { return up(l.key) == up(topKey); });
    // The line is copied before the erase, which makes `it` invalid.
    Line top = it == lines.end() ? Line{topKey, {}, true} : *it;
    if (it != lines.end()) lines.erase(it);
    lines.insert(lines.begin(), top);
  }
  std::vector<OrderKey> out;
  for (const Line& l : lines) {
    OrderKey k;
    k.desc = l.desc;
    // Item and calculation must both match: a sort on the sum of an amount does not settle for a
    // column that shows the plain amount.
    for (size_t c = 0; c < columns.size() && k.column == SIZE_MAX; ++c)
      if (up(columns[c].item) == up(l.key) && up(columns[c].agop) == up(l.agop)) k.column = c;
    if (k.column == SIZE_MAX) {
      if (countColumn(l.key, l.agop)) {
        k.text = "COUNT(*)";
      } else {
        item(l.key);
        // A key outside the select list sorts on the item's sort expression when it has one, else
        // on its report expression.
        std::string e = trimmed(shell::dataItemText("rdi_srtexp"));
        k.text = aggregate(l.agop, e.empty() ? itemExpression() : e);
      }
    } else {
      // Sorting by position, counted from 1: the column at index 2 gives "3". This form is also
      // the one buildStatement accepts for a merged request.
      k.text = std::to_string(k.column + 1);
    }
    out.push_back(std::move(k));
  }
  return out;
}

// ---- tables and joins ----

std::string stripFolder(std::string_view file) {
  const size_t slash = file.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? file : file.substr(slash + 1));
}

// The file of an alias as the data items of the request name it.
void noteFile(std::map<std::string, std::string>& files, std::string_view alias, std::string_view file) {
  // emplace keeps the first file noted for an alias. The order of the calls in buildSelect
  // therefore sets the priority: sub-files, then join lines, then data items.
  if (!trimmed(alias).empty() && !trimmed(file).empty()) files.emplace(up(alias), trimmed(file));
}

std::vector<JoinLine> storedJoinLines() {
  std::vector<JoinLine> out;
  for (size_t i = 1, n = static_cast<size_t>(std::max(0.0, number("join_count"))); i <= n; ++i) {
    JoinLine l{trimmed(text("join_a1", i)), trimmed(text("join_a2", i)),   trimmed(text("join_f1", i)),
               trimmed(text("join_f2", i)), trimmed(text("join_cond", i)), trimmed(text("join_where", i)),
               flag("join_a1oj", i),        flag("join_a2oj", i)};
    // A line without a condition joins nothing and is left out; joinCondition relies on `cond`
    // being there.
    if (!l.cond.empty()) out.push_back(std::move(l));
  }
  return out;
}

// The joins the join-path builder chooses for the first `count` FROM aliases, through its join lines.
std::vector<JoinLine> builtJoinLines(int count) {
  rt::Session& s = rt::session();
  const int former = s.selected();
  rt::WorkArea& lines = vxcjoins();
  // Closes the join lines and selects the former area again on each way out, including the Stopped
  // thrown when the builder finds no path.
  struct Close {
    rt::Session& s;
    int area, former;
    ~Close() {
      s.close(area);
      s.select(former);
    }
  } close{s, lines.number(), former};
  if (trimmed(vxbuildj(true, count)).empty()) throw Stopped{};
  std::vector<JoinLine> out;
  for (lines.goTop(); !lines.eof(); lines.skip()) {
    auto get = [&](const char* f) {
      return trimmed(lines.get(f).isText() ? lines.get(f).asString() : std::string());
    };
    JoinLine l{get("alias1"),
               get("alias2"),
               get("alias1file"),
               get("alias2file"),
               get("join_cond"),
               get("join_where"),
               lines.get("leftjoin").type() == rt::Type::Logical && lines.get("leftjoin").asLogical(),
               lines.get("rightjoin").type() == rt::Type::Logical && lines.get("rightjoin").asLogical()};
    if (!l.cond.empty()) out.push_back(std::move(l));
  }
  return out;
}

// The request's outer-join flags stand for its first join line when no line carries one of its own.
void requestOuterJoin(std::vector<JoinLine>& lines) {
  if (lines.empty() ||
      std::any_of(lines.begin(), lines.end(), [](const JoinLine& l) { return l.keep1 || l.keep2; }))
    return;
  // With one flag set on a line the request-wide flags are ignored. Setting either here also makes
  // buildSelect write JOIN ... ON.
  lines.front().keep1 = yes("oj_1no2");
  lines.front().keep2 = yes("oj_2no1");
}

// A constant of the native dialect holding a file name, in a delimiter the name does not hold.
std::string nativeFileConstant(const std::string& file) {
  // A name with an apostrophe goes into double quotes, one with both kinds into brackets. A name
  // that holds ', " and ] has no delimiter left and is refused.
  if (file.find('\'') == std::string::npos) return "'" + file + "'";
  if (file.find('"') == std::string::npos) return "\"" + file + "\"";
  if (file.find(']') == std::string::npos) return "[" + file + "]";
  refuse("Query name refused", "The name %C1% cannot be used in a query: it is not a plain name.", file);
}

struct Tables {
  std::vector<std::string> aliases;          // in FROM order
  // Keys are in upper case, so lookups go through up(). The same holds for `base`.
  std::map<std::string, std::string> files;  // upper alias -> file
  std::map<std::string, std::string> base;   // upper instance alias -> the alias it is an instance of
};

// One FROM entry: the table and the alias it goes by.
std::string fromEntry(const Tables& t, const std::string& alias, bool odbc) {
  checkIdentifier(alias);
  // An instance is one more use of the same table under a different alias. Its own file is looked
  // for first, then that of the alias it stands for.
  const auto b = t.base.find(up(alias));
  const std::string of = b == t.base.end() ? alias : b->second;
  auto f = t.files.find(up(alias));
  if (f == t.files.end()) f = t.files.find(up(of));
  const std::string file = f == t.files.end() ? std::string() : f->second;
  if (!odbc) {
    // A table already open, or one without a known file, is named by its alias. An instance gives
    // both names, the base alias and then its own, so that the two uses stay apart.
    if (rt::session().find(of) || file.empty()) return up(of) == up(alias) ? alias : of + " " + alias;
    // A table that is not where its name says is found through the report set's search path.
    std::optional<std::string> found = shell::fileExists(file) ? std::nullopt : shell::findAsNamed(file);
    return nativeFileConstant(found ? *found : file) + " " + alias;
  }
  std::string table = stripFolder(file);
  // Remote tables have no file extension: "data/ORDERS.DBF" becomes "ORDERS". What remains may
  // have dots, as in "dbo.orders".
  for (const char* ext : {".DBF", ".~~~"})
    if (up(table).ends_with(ext)) table.resize(table.size() - 4);
  if (table.empty()) table = of;
  checkIdentifier(table, true);
  // The alias is written only when it differs from the table's name.
  return up(table) == up(alias) ? table : table + " " + alias;
}

std::string joinCondition(const JoinLine& l) {
  // The parentheses keep an OR in one part from reaching over the AND into the other.
  return l.where.empty() ? l.cond : "(" + l.cond + ") AND (" + l.where + ")";
}

// The FROM clause in JOIN ... ON form: each join line brings in the table it connects to those already
// there. Lines between two tables already there add to the last ON.
std::string joinClause(const Tables& t, const std::vector<JoinLine>& lines, bool odbc) {
  // The first table is the one whose rows the first join keeps, so that it is a LEFT join.
  std::vector<std::string> in{lines.empty()                                 ? t.aliases.front()
                              : lines.front().keep2 && !lines.front().keep1 ? lines.front().a2
                                                                            : lines.front().a1};
  auto has = [&](const std::string& a) {
    return std::any_of(in.begin(), in.end(), [&](const std::string& x) { return up(x) == up(a); });
  };
  std::string out = fromEntry(t, in.front(), odbc);
  std::vector<bool> used(lines.size(), false);
  // A line whose two tables are both still absent has to wait, so passes repeat until one adds
  // nothing. With the lines A-B, C-D, B-C the first pass brings in B, skips C-D and brings in C;
  // the second brings in D.
  for (bool progress = true; progress;) {
    progress = false;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (used[i]) continue;
      const JoinLine& l = lines[i];
      const bool h1 = has(l.a1), h2 = has(l.a2);
      if (!h1 && !h2) continue;
      used[i] = progress = true;
      if (h1 && h2) {
        out += " AND " + joinCondition(l);
        continue;
      }
      // The kind depends on which side is already in the clause, not on the side's number. If
      // alias 2 is in, alias 1 is added and keep1 is set, it is the new table whose rows are kept:
      // a RIGHT JOIN.
      const bool keepIn = h1 ? l.keep1 : l.keep2, keepNew = h1 ? l.keep2 : l.keep1;
      const char* kind = keepIn && keepNew ? " FULL JOIN "
                         : keepIn          ? " LEFT JOIN "
                         : keepNew         ? " RIGHT JOIN "
                                           : " INNER JOIN ";
      const std::string& added = h1 ? l.a2 : l.a1;
      in.push_back(added);
      out += kind + fromEntry(t, added, odbc) + " ON " + joinCondition(l);
    }
  }
  // A table no line reached would otherwise be missing from FROM while columns may name it, so the
  // build is refused.
  for (const std::string& a : t.aliases)
    if (!has(a))
      refuse("Query table not joined", "The table %C1% is not joined to the other tables of the request.", a);
  return out;
}

// ---- TOP N ----

struct Top {
  double n = 0;
  bool percent = false, ties = false;
  bool inStatement = false;  // written as TOP ...; otherwise the engine cuts the ordered result
};

Top topOf(Dialect d) {
  Top t;
  // Fractions are dropped: 2.7 gives 2, and 0.5 gives 0, which means no Top N at all.
  t.n = std::floor(number("top_no"));
  if (t.n <= 0) return {};
  t.percent = number("rq_percent") == 2;
  t.ties = yes("rq_wthties");
  if (!yes("rq_usetopn")) return t;
  // Decides which forms are written as TOP for each dialect. For the rest inStatement stays false,
  // and buildStatement then records the cut for applyCut to make on the fetched rows.
  switch (d) {
    case Dialect::Native:
    case Dialect::SqlServer:
      t.inStatement = true;
      break;
    case Dialect::Access:
      t.inStatement = !t.ties;
      break;
    case Dialect::SybaseAse:
      t.inStatement = !t.ties && !t.percent;
      break;
    default:
      break;
  }
  return t;
}

std::string topClause(const Top& t) {
  if (!t.inStatement) return {};
  // "%.0f" writes a whole number without exponent. Ten percent with ties gives " TOP 10 PERCENT
  // WITH TIES".
  char n[32];
  std::snprintf(n, sizeof n, "%.0f", t.n);
  return std::string(" TOP ") + n + (t.percent ? " PERCENT" : "") + (t.ties ? " WITH TIES" : "");
}

// ---- one SELECT of the current request values ----

Select buildSelect(bool outermost) {
  // Collects the columns, has the filter generated, gathers the tables and joins and then writes
  // the clauses. Each stage needs the one before: the filter needs to know about grouping, and the
  // sort keys need the complete column list.
  Build b;
  b.dialect = currentDialect();
  b.odbc = b.dialect != Dialect::Native;
  Select out;
  std::vector<Column> columns = requestColumns();
  b.grouped = begins(value("rq_reqtype"), "Summary") ||
              std::any_of(columns.begin(), columns.end(), [](const Column& c) { return c.aggregate; });
  std::vector<std::string> groupBy;
  for (const Column& c : columns)
    if (!c.aggregate) groupBy.push_back(c.expr);
  // Forced fields have no result name and no item, so no sort line matches them. In a grouped
  // statement they must be in GROUP BY as well.
  for (const std::string& f : commaList(value("pf_ffields"))) {
    columns.push_back({f, {}, false, {}, {}});
    if (b.grouped) groupBy.push_back(f);
  }

  FromListScope scope;
  declareFilterValues();
  std::string igroup;
  for (const std::string& g : groupBy) igroup += (igroup.empty() ? "" : ", ") + g;
  names().assign("q_igroup", rt::Value::text(igroup));
  names().assign("txt_igroup", rt::Value::text(igroup));
  {
    Build* outer = current();
    current() = &b;
    // `b` lives on this stack frame. The pointer is put back even when the filter generator
    // throws, or select_field would later write into a Build that is gone.
    struct Restore {
      Build* o;
      ~Restore() { current() = o; }
    } restore{outer};
    if (!(b.odbc ? odbc_genfilter() : gen_filter())) throw Stopped{};
  }
  out.where = trimmed(value("q_filter"));
  out.display = value("dsp_filter");
  std::string having = trimmed(value("q_having"));
  // The word is taken off when the value brings it along, since the body adds its own HAVING.
  if (begins(having, "HAVING")) having = trimmed(having.substr(6));
  // Added behind the request's columns, so the positions of those do not move.
  for (Column& c : b.filterOnly) columns.push_back(std::move(c));

  const int fromCount = vxbuildf();
  if (fromCount < 0) throw Stopped{};
  Tables t;
  for (int i = 1; i <= fromCount; ++i)
    t.aliases.push_back(trimmed(text("q_fromary", static_cast<size_t>(i))));
  std::vector<JoinLine> lines = storedJoinLines();
  // Stored join lines take priority. The join-path builder is asked only when there are none and
  // more than one table needs joining.
  if (lines.empty() && fromCount > 1) lines = builtJoinLines(fromCount);
  requestOuterJoin(lines);
  // The files: of the join lines, the sub-files and the request's data items.
  for (size_t i = 1, n = static_cast<size_t>(std::max(0.0, number("sf_aliascnt"))); i <= n; ++i) {
    const std::string alias = trimmed(text("sf_alias", i));
    noteFile(t.files, alias, text("sf_file", i));
    const rt::Value count = element("sf_instcnt", i);
    // Enters the instances from 1 up to the count, pointing back to their alias. A count that is
    // not a number gives no instances.
    for (int k = 1; count.isNumeric() && k <= static_cast<int>(count.asNumber()); ++k)
      t.base.emplace(up(gen_instname(alias, k)), alias);
  }
  for (const JoinLine& l : lines) {
    noteFile(t.files, l.a1, l.f1);
    noteFile(t.files, l.a2, l.f2);
    // A join line may pass through a table that no column or filter uses; it must be in FROM all
    // the same.
    for (const std::string& a : {l.a1, l.a2})
      if (std::none_of(t.aliases.begin(), t.aliases.end(),
                       [&](const std::string& x) { return up(x) == up(a); }))
        t.aliases.push_back(a);
  }
  for (const auto& base : t.base) {
    const std::string& instance = base.first;  // named, not bound: a lambda takes it
    // The last letter of the instance gives its number back: 'B' - 'A' + 1 = 2. The name is made
    // again because the map key is in upper case.
    if (std::none_of(t.aliases.begin(), t.aliases.end(), [&](const std::string& x) { return up(x) == instance; }))
      t.aliases.push_back(gen_instname(base.second, instance.back() - 'A' + 1));
  }
  if (rt::WorkArea* items = rt::session().find("Rpt_Ditem")) {
    // find_rpt_ditem moves the record pointer of Rpt_Ditem, so the position is noted here and
    // restored after the loop.
    const uint32_t at = items->recno();
    const bool eof = items->eof();
    for (const Column& c : columns) {
      if (c.item.empty() || countColumn(c.item, c.agop) || !find_rpt_ditem(c.item)) continue;
      noteFile(t.files, shell::dataItemText("rdi_alias1"), shell::dataItemText("rdi_file1"));
      noteFile(t.files, shell::dataItemText("rdi_alias2"), shell::dataItemText("rdi_file2"));
    }
    if (!eof && at >= 1) items->goTo(at);
  }

  // SELECT
  std::string head = "SELECT";
  if (yes("flt_distin")) head += " DISTINCT";
  // A request merged in by UNION gets no TOP of its own; the limit belongs to the request being
  // run.
  if (outermost) head += topClause(topOf(b.dialect));
  for (size_t i = 0; i < columns.size(); ++i) {
    const Column& c = columns[i];
    head += std::string(i ? ", " : " ") + c.expr + (c.name.empty() ? "" : " AS " + c.name);
  }
  out.head = head;
  out.columns = columns;

  // FROM and WHERE
  const bool joinForm = yes("rq_advsql") || std::any_of(lines.begin(), lines.end(),
                                                        [](const JoinLine& l) { return l.keep1 || l.keep2; });
  // In the JOIN form the conditions are already in the ON parts and `joins` stays empty. In the
  // comma form they have to go into WHERE.
  std::vector<std::string> where, joins;
  std::string from;
  if (joinForm) {
    from = joinClause(t, lines, b.odbc);
  } else {
    for (const std::string& a : t.aliases) from += (from.empty() ? "" : ", ") + fromEntry(t, a, b.odbc);
    for (const JoinLine& l : lines) joins.push_back(joinCondition(l));
  }
  // out_fltb4j changes just the order of the conditions: the joins come before the filter, or
  // after it when the flag is set.
  if (!yes("out_fltb4j")) where = joins;
  // The parentheses matter because the filter may hold an OR, which would otherwise split the AND
  // chain and let rows past the join conditions.
  if (!out.where.empty()) where.push_back("(" + out.where + ")");
  if (yes("out_fltb4j")) where.insert(where.end(), joins.begin(), joins.end());
  if (const std::string forced = trimmed(value("pf_fwhere")); !forced.empty())
    where.push_back("(" + forced + ")");
  for (const std::string& w : b.extraWhere) where.push_back("(" + w + ")");
  std::string body = "FROM " + from;
  for (size_t i = 0; i < where.size(); ++i) body += (i ? " AND " : " WHERE ") + where[i];
  // A statement with nothing but calculations has no GROUP BY and gives a single row over the
  // whole selection.
  if (b.grouped && !groupBy.empty()) {
    body += " GROUP BY ";
    for (size_t i = 0; i < groupBy.size(); ++i) body += (i ? ", " : "") + groupBy[i];
  }
  if (!having.empty()) body += " HAVING " + having;
  out.body = body;
  // Done last, when the filter's columns are in the list too; it moves the pointer of Rpt_Ditem
  // again for keys outside the list.
  out.order = orderKeys(columns);
  return out;
}

// ---- the request named by out_union ----

void copyVariable(const rt::Variable& from, std::string_view name) {
  // Declared private first, so that the assignment lands in the present frame and not on a value
  // of the same name further out. The array is copied because the group it comes from is a
  // temporary.
  names().declarePrivate(name);
  names().assign(name, from.value);
  rt::Variable* to = names().find(name);
  to->array = from.array ? std::make_shared<rt::Array>(*from.array) : nullptr;
}

// The SELECT of another stored request, built from its row of Rpt_Rqst and its saved groups, which hide
// the current request's values while it is built.
Select unionSelect(const std::string& name) {
  rt::WorkArea* rq = rt::session().find("Rpt_Rqst");
  if (!rq) refuse("Union request missing", "The request %C1% to merge with cannot be found.", name);
  const uint32_t at = rq->recno();
  const bool eof = rq->eof();
  // Puts the request table back on its row however the build ends. A table that was at its end is
  // left where the search stopped.
  struct Back {
    rt::WorkArea* a;
    uint32_t at;
    bool eof;
    ~Back() {
      if (!eof && at >= 1) a->goTo(at);
    }
  } back{rq, at, eof};
  bool found = false;
  // Names are compared without regard to case, and the loop stops on the match, so the fields read
  // below come from that row.
  for (rq->goTop(); !rq->eof(); rq->skip())
    if ((found = up(rq->get("rq_name").asString()) == up(name))) break;
  if (!found) refuse("Union request missing", "The request %C1% to merge with cannot be found.", name);
  rt::Names::Frame frame = names().pushFrame();
  // Hides the current request's lines first. A group the other request did not save would
  // otherwise show the values of the current one.
  for (const char* family : {"fld_*", "flt_*", "srt_*", "cal_*", "join_*", "grp_*"})
    for (const std::string& n : names().visible(family)) names().declarePrivate(n);
  const rt::Table& table = rq->table();
  std::vector<std::string> memos;
  // The row's fields become private values under their own names, so buildSelect reads the other
  // request's type and options through the same calls as for the current request.
  for (size_t i = 0; i < table.fields().size(); ++i) {
    const std::string field = table.fields()[i].name;
    names().declarePrivate(field);
    names().assign(field, rq->get(static_cast<int>(i)));
  }
  for (const char* memo :
       {"rq_fldvars", "rq_fltvars", "rq_srtvars", "rq_calvars", "rq_joins", "rq_grpvars"}) {
    const rt::Variable* v = names().find(memo);
    if (!v || !v->value.isText() || trimmed(v->value.asString()).empty()) continue;
    // Restored into a table of names of its own and then copied one by one, so that each value is
    // declared private here.
    rt::Names group;
    group.restoreGroup(v->value.asString());
    for (const std::string& n : group.visible("*")) copyVariable(*group.find(n), n);
  }
  // A group saved without its count has as many lines as keys.
  for (const auto& [count, key] : {std::pair{"fld_cnt", "fld_key"}, std::pair{"flt_cnt", "flt_key"},
                                   std::pair{"srt_cnt", "srt_key"}, std::pair{"cal_cnt", "cal_key"}}) {
    if (names().exists(count)) continue;
    names().declarePrivate(count);
    names().assign(count, rt::Value::number(static_cast<double>(lineCount(count, key))));
  }
  return buildSelect(false);
}

// ---- running it ----

struct Statement {
  std::string text, alias, where, display;
  // n is 0 when there is no Top N or the statement has its own TOP; applyCut then leaves the rows
  // alone.
  Top cut;                                       // a Top N the engine applies itself
  std::vector<std::pair<size_t, bool>> cutKeys;  // the sort columns, for its ties
};

std::string resultAlias() { return resultAliasFor(value("rq_name")); }

Statement buildStatement(const std::string& alias = resultAlias()) {
  Select s = buildSelect(true);
  Statement st;
  st.where = s.where;
  st.display = s.display;
  st.alias = alias;
  st.text = s.head + " " + s.body;
  const Dialect d = currentDialect();
  if (const std::string other = trimmed(value("out_union")); !other.empty()) {
    Select u = unionSelect(other);
    // UNION pairs columns by position, so both blocks need the same number. Columns added for the
    // filter count as well.
    if (u.columns.size() != s.columns.size())
      refuse("Union columns differ", "The request %C1% to merge with has another number of columns.", other);
    // The native dialect takes INTO in the first block of a union.
    if (d == Dialect::Native) st.text += " INTO CURSOR " + st.alias;
    st.text += std::string(yes("out_udupes") ? " UNION ALL " : " UNION ") + u.head + " " + u.body;
    // After a UNION the sort can refer just to the merged result, hence to positions and not to
    // expressions of the first block.
    for (const OrderKey& k : s.order)
      if (k.column == SIZE_MAX)
        refuse("Union sort refused", "A merged request can only be sorted on its columns: %C1% is none.",
               k.text);
  }
  for (size_t i = 0; i < s.order.size(); ++i)
    st.text += (i ? ", " : " ORDER BY ") + s.order[i].text + (s.order[i].desc ? " DESC" : "");
  const Top top = topOf(d);
  if (top.n > 0 && !top.inStatement) {
    st.cut = top;
    for (const OrderKey& k : s.order) {
      // The cut compares fetched rows, and a key that is not among their columns cannot be read
      // from them, so the list ends at that key.
      if (k.column == SIZE_MAX) break;
      st.cutKeys.emplace_back(k.column, k.desc);
    }
  }
  // SQL Server takes the query hint at the very end of the statement, after ORDER BY.
  if (d == Dialect::SqlServer && (yes("rq_forcepl") || yes("pf_forcepl"))) st.text += " OPTION (FORCE ORDER)";
  if (d == Dialect::Native && trimmed(value("out_union")).empty()) st.text += " INTO CURSOR " + st.alias;
  return st;
}

void showError(std::string_view what, const std::string& message) {
  constexpr std::string_view kKey = "Query Error";
  // Makes sure the message has its row before it is asked for. The values follow in one text,
  // split by "~": the first fills %C1% and the second %C2%.
  shell::msgsvcverify(kKey, "OK", "The query could not %C1%: %C2%");
  shell::msgsvc(rt::Value::text(std::string(kKey)), rt::Value::text(std::string(what) + "~" + message));
}

// Runs one of the request's hook codes; false when it failed (its error was shown).
bool hookCode(const char* name) {
  const std::string code = trimmed(value(name));
  if (code.empty()) return true;
  // Without the right the code is skipped with a message and the answer is still true, so the
  // request itself runs on.
  if (!yes("pf_execute")) {
    constexpr std::string_view kKey = "Special processing not allowed";
    shell::msgsvcverify(
        kKey, "OK",
        "The request's %C1% code was not run: this report set does not allow special processing.");
    shell::msgsvc(rt::Value::text(std::string(kKey)), rt::Value::text(name));
    return true;
  }
  try {
    rt::runRestricted(code, {}, name);
    return true;
  } catch (const rt::Error& e) {
    constexpr std::string_view kKey = "Execute Error";
    shell::msgsvcverify(kKey, "OK", "Error %C1% in the %C2% code: %C3%");
    shell::msgsvc(rt::Value::text(std::string(kKey)),
                  rt::Value::text(std::to_string(e.number()) + "~" + name + "~" + e.message()));
    return false;
  }
}

// Sets a value of the run, or of this call when the run has none.
void runValue(std::string_view name, rt::Value v) {
  shell::setSetting(name, std::move(v), false);
}

std::string withSeparators(double n) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%.0f", n);
  // Counted from the right: "1234567" has 7 digits, so a separator goes in before index 1 (6 left)
  // and index 4 (3 left), which gives 1,234,567. `first` keeps one from following a minus sign.
  std::string s = digits, out;
  const std::string sep = rt::current().sets().separator;
  const size_t first = s.starts_with("-") ? 1 : 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (i > first && (s.size() - i) % 3 == 0) out += sep;
    out += s[i];
  }
  return out;
}

// The rows of the Top N the engine applies itself, for a statement that asked for it.
bool applyCut(const Statement& st) {
  if (st.cut.n <= 0) return true;
  const rt::ResultSet* rows = rt::findCursor(st.alias);
  if (!rows) return false;
  // The cursor's rows are read-only here, so a copy is cut and delivered under the same alias in
  // their place.
  rt::ResultSet cut = *rows;
  rt::sql::topRows(cut.rows, st.cut.n, st.cut.percent, st.cut.ties, st.cutKeys);
  rt::deliverCursor(st.alias, std::move(cut));
  return true;
}

// Runs the statement into the result cursor; false when it failed (shown).
bool execute(const Statement& st) {
  try {
    if (nativeDialect()) {
      rt::Sql::execute(st.text);
    } else {
      // Native text names its cursor itself through INTO CURSOR; for the remote connection the
      // alias is passed along with the statement.
      shell::vxsqlconmgr* mgr = shell::sqlManager();
      if (!mgr || mgr->nConnection() <= 0) {
        showError("run", "there is no connection to the remote data.");
        return false;
      }
      if (!mgr->getrs(st.text, st.alias)) return false;
    }
  } catch (const rt::Error& e) {
    showError("run", e.message());
    return false;
  }
  rt::WorkArea* result = rt::session().find(st.alias);
  // The cut comes before the select because it delivers the cursor anew. A statement that left no
  // cursor counts as failed.
  if (!result || !applyCut(st)) return false;
  rt::session().select(st.alias);
  return true;
}

// The sample's run of a statement into kSampleAlias; throws what the engine or the connection reported.
// Runs a statement asynchronously on the connection into a cursor of at most `rows` rows; false when Esc
// cancelled it.
bool fetchRemote(const std::string& statement, const char* alias, unsigned rows) {
  shell::vxsqlconmgr* mgr = shell::sqlManager();
  if (!mgr || mgr->nConnection() <= 0) throw std::runtime_error("There is no connection to the remote data.");
  if (mgr->getrs(statement, alias, true, static_cast<int>(rows), true)) return true;
  // Esc is asked about before the error details, since a cancelled fetch is an answer of its own
  // and not an error. Other failures are thrown for quietly to turn into text.
  if (mgr->cancelledByEsc()) return false;
  const std::string why = rt::current().get<rt::LastErrorDetails>().message;
  throw std::runtime_error(why.empty() ? "The remote data did not answer the query." : why);
}

void executeSample(const Statement& st, Sample& out) {
  rt::Session& s = rt::session();
  // The sample of an earlier call is closed first, so that the check below finds a cursor made by
  // this run.
  if (rt::WorkArea* old = s.find(kSampleAlias)) s.close(old->number());
  if (nativeDialect()) {
    rt::Sql::execute(st.text, {kSampleRows, true});
  } else if (!fetchRemote(st.text, kSampleAlias, kSampleRows)) {
    out.stopped = true;
    return;
  }
  if (!s.find(kSampleAlias) || !applyCut(st)) throw std::runtime_error("The query made no result.");
  // Whatever the connection fetched, the sample holds no more than its rows.
  if (const rt::ResultSet* rows = rt::findCursor(kSampleAlias); rows && rows->rows.size() > kSampleRows) {
    rt::ResultSet few = *rows;
    few.rows.resize(kSampleRows);
    rt::deliverCursor(kSampleAlias, std::move(few));
  }
  rt::WorkArea& area = s.byAlias(kSampleAlias);
  // Set after the trimming, which delivers the cursor again and would leave the setting on the old
  // table.
  area.table().setReadOnly(true);
  out.rows = area.table().recordCount();
  out.ok = true;
}

// The result rows into the public array named after the request (a "Data-Array" output).
void fillArray(const std::string& alias) {
  const std::string name = trimmed(value("rq_name"));
  if (!plainIdentifier(name)) return;
  const rt::ResultSet* rows = rt::findCursor(alias);
  if (!rows) return;
  // A value of that name that already exists is given the new size; a public one is declared only
  // when there is none.
  if (!names().exists(name)) names().declarePublic(name);
  const size_t cols = std::max<size_t>(rows->columns.size(), 1);
  // At least one row and one column, so an empty result still leaves an array behind.
  rt::Array& a = names().dimension(name, std::max<size_t>(rows->rows.size(), 1), cols);
  for (size_t r = 0; r < rows->rows.size(); ++r)
    for (size_t c = 0; c < rows->rows[r].size(); ++c) a.at(r + 1, c + 1) = rows->rows[r][c];
}

// The filter texts and the count into the current command-table row.
void commandRow(const Statement& st, double tally) {
  rt::WorkArea* batch = rt::session().find("VX_Batch");
  if (!batch || batch->eof()) return;
  // Values are gathered and written with one replace. Fields the command table lacks are passed
  // over, and with none of them present the row is not touched.
  std::vector<std::pair<int, rt::Value>> values;
  const rt::Table& t = batch->table();
  auto put = [&](const char* field, rt::Value v) {
    const int i = t.fieldIndex(field);
    if (i >= 0) values.emplace_back(i, std::move(v));
  };
  const bool memo = [&] {
    const int i = t.fieldIndex("vx_filter");
    return i >= 0 && t.fields()[static_cast<size_t>(i)].type == 'M';
  }();
  put("vx_filter", memo ? rt::Value::memo(st.where) : rt::Value::text(st.where));
  put("vx_count", rt::Value::number(tally));
  put("fltdisplay", rt::Value::memo(st.display));
  if (!values.empty()) batch->replace(values);
}

bool asksAtRuntime() {
  for (size_t i = 1, n = lineCount("flt_cnt", "flt_key"); i <= n; ++i)
    if (flag("flt_ask", i)) return true;
  return false;
}

struct Outcome {
  bool ok = false;
  std::string statement, display;
  double tally = 0;
};

// The order is fixed: ask the user, out_b4gen, build, out_b4sql, execute, out_aftsql, output. Each
// step up to the execution can end the run with ok still false. The frame takes the private values
// made here away at the end.
Outcome run(const std::string& option) {
  Outcome o;
  rt::Names::Frame frame = names().pushFrame();
  const bool stringOnly = option == "SQL-STRING";
  if (!stringOnly && asksAtRuntime()) {
    // The answer is read by name afterwards, so a place for it has to exist; a value the caller
    // already has is used instead.
    if (!names().exists("fl_btnok")) names().declarePrivate("fl_btnok");
    vxaskrun();
    if (up(value("fl_btnok")) == "CANCEL") return o;
  }
  // Runs before the build, so what it changes in the request's values goes into the statement.
  if (!stringOnly && !hookCode("out_b4gen")) return o;
  Statement st;
  try {
    st = buildStatement();
  } catch (const LiteralRefused& r) {
    showRefusal(r);
    return o;
  } catch (const Stopped&) {
    return o;
  } catch (const rt::Error& e) {
    showError("be built", e.message());
    return o;
  }
  o.statement = st.text;
  o.display = st.display;
  // The statement alone is wanted: no questions were asked, no hook ran and no data are touched.
  if (stringOnly) {
    o.ok = true;
    return o;
  }
  // The statement is visible by name to the before-SQL code and the query log.
  runValue("sql_string", rt::Value::text(st.text));
  if (!nativeDialect()) {
    names().declarePrivate("lcquery");
    names().assign("lcquery", rt::Value::text(st.text));
  }
  // Comes after the build: execute runs st.text, so a new value given to sql_string here does not
  // change the query that is run.
  if (!hookCode("out_b4sql")) return o;
  vxinstrument(true);
  const bool done = execute(st);
  if (done) o.tally = static_cast<double>(rt::session().byAlias(st.alias).table().recordCount());
  // Set before the timer stops, because the log row reads its row count from the named values at
  // that moment.
  if (done && !nativeDialect()) runValue("sql_tally", rt::Value::number(o.tally));
  // Called for a failed query too, so the timer does not stay started.
  vxinstrument(false);
  if (!done) return o;
  hookCode("out_aftsql");
  // The hook may have selected another table, and what follows expects the result. A failure of
  // that hook does not undo the run, as the rows are already there.
  if (rt::WorkArea* result = rt::session().find(st.alias)) rt::session().select(result->number());
  runValue("run_resultcursor", rt::Value::text(st.alias));
  if (trimmed(value("out_type")) == "Data-Array") fillArray(st.alias);
  if (option.starts_with("FILTER STRING")) commandRow(st, o.tally);
  // The COUNT and SQL options want no layout. For the others a Report or Label output also needs
  // vxprpfrx to succeed, or the run as a whole fails.
  const bool layout = !option.starts_with("COUNT") && !option.starts_with("SQL");
  if (layout && (begins(value("out_type"), "Report") || begins(value("out_type"), "Label")) && !vxprpfrx()) return o;
  o.ok = true;
  return o;
}

}  // namespace

namespace {

// Runs `work` as the preview's reads run: in a private frame, the selected area kept, and every failure
// kept as text in `out` (a build refused, an error, Esc) instead of shown.
template <class Answer, class Work>
void quietly(Answer& out, Work work) {
  // Takes the messages the build would show; the first of them becomes the error text when the
  // build ends with Stopped.
  shell::MessageCapture shown;
  rt::Names::Frame frame = names().pushFrame();
  rt::Session& s = rt::session();
  const int former = s.selected();
  try {
    work();
  } catch (const LiteralRefused& r) {
    std::string text = r.text();
    if (const size_t at = text.find("%C1%"); at != std::string::npos) text.replace(at, 4, r.value());
    out.error = text;
  } catch (const Stopped&) {
    out.error = shown.messages().empty() ? "The request's statement could not be built." : shown.messages().front();
  } catch (const rt::Error& e) {
    // An interruption is reported as `stopped` with no error text, so the caller can tell Esc from
    // a failure.
    if (e.number() == rt::err::Interrupted) out.stopped = true;
    else out.error = e.message();
  } catch (const std::exception& e) {
    out.error = e.what();
  }
  // Reached after success and after each failure caught above, so a preview leaves the caller's
  // table selected.
  s.select(former);
}

}  // namespace

Sample sampleQuery() {
  Sample out;
  // What the build would show (a missing item, a value it cannot translate) is kept as the answer's text.
  quietly(out, [&] {
    const Statement st = buildStatement();
    out.statement = st.text;
    // Native text holds its cursor's name, so it is built again to run into the sample's alias.
    // out.statement keeps the text under the request's own alias.
    executeSample(nativeDialect() ? buildStatement(kSampleAlias) : st, out);
  });
  return out;
}

AxisValues axisValuesQuery(size_t column, bool descending) {
  AxisValues out;
  quietly(out, [&] {
    const Select sel = buildSelect(true);
    // Columns count from 1; 0 or a number past the list is answered with this error text.
    if (column == 0 || column > sel.columns.size()) throw std::runtime_error("The request has no such column.");
    // Takes one expression from the select list and sets it before the same body, so filter, joins
    // and grouping apply, while the request's own sort and Top N do not.
    out.statement = "SELECT DISTINCT " + sel.columns[column - 1].expr + " AS axis " + sel.body + " ORDER BY 1" +
                    (descending ? " DESC" : "");
    rt::ResultSet rows;
    if (nativeDialect()) {
      rows = rt::Sql::query(out.statement, {kAxisRows, false});
    } else {
      if (!fetchRemote(out.statement, kAxisAlias, kAxisRows)) {
        out.stopped = true;
        return;
      }
      rt::Session& s = rt::session();
      // The rows are copied out before the cursor is closed, so the helper alias does not stay
      // open.
      if (const rt::ResultSet* got = rt::findCursor(kAxisAlias)) rows = *got;
      if (rt::WorkArea* a = s.find(kAxisAlias)) s.close(a->number());
    }
    for (std::vector<rt::Value>& row : rows.rows) {
      // The limit is applied here as well, whatever number of rows came back.
      if (out.values.size() == kAxisRows) break;
      if (!row.empty()) out.values.push_back(std::move(row.front()));
    }
    out.ok = true;
  });
  return out;
}

std::string resultAliasFor(std::string_view requestName) {
  const std::string name = trimmed(requestName);
  // A request called "Sales 2" has a blank, so its result goes into "Query".
  return plainIdentifier(name) ? name : "Query";
}

bool plainIdentifier(std::string_view name, bool dotted) {
  if (name.empty() || name.size() > 128) return false;
  // The words of a statement cannot name a table or a result.
  static const char* const reserved[] = {
      "ALL",    "AND",    "ARRAY",    "AS",    "ASC",   "BETWEEN", "BY",        "CROSS",    "CURSOR",
      "DBF",    "DESC",   "DISTINCT", "FROM",  "FULL",  "GROUP",   "HAVING",    "IN",       "INNER",
      "INTO",   "IS",     "JOIN",     "LEFT",  "LIKE",  "LIMIT",   "NOCONSOLE", "NOFILTER", "NOT",
      "NOWAIT", "NULL",   "ON",       "OR",    "ORDER", "OUTER",   "PERCENT",   "PLAIN",    "READWRITE",
      "RIGHT",  "SELECT", "SET",      "TABLE", "TOP",   "UNION",   "VALUES",    "WHERE",    "WITH"};
  const std::string word = chars::upper(name);
  if (std::any_of(std::begin(reserved), std::end(reserved), [&](const char* r) { return word == r; }))
    return false;
  // True where a part of the name begins; a digit or a dot is not allowed there. So "a1" passes
  // while "1a", "a..b" and "a." fail, the last because the name ends with a part not begun. "a.b"
  // needs `dotted`.
  bool start = true;
  for (char c : name) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    const bool digit = c >= '0' && c <= '9';
    if (dotted && c == '.' && !start) {
      start = true;
      continue;
    }
    if (!letter && !(digit && !start)) return false;
    start = false;
  }
  return !start;
}

bool VXREQPRO(std::string_view option, rt::Value& flt_display, rt::Value& sql_tally, rt::Value& sql_tallytxt,
              rt::Value& sql_string) {
  const std::string opt = up(option);
  if (opt == "SAMPLE") {
    const Sample sample = sampleQuery();
    sql_string = rt::Value::text(sample.statement);
    sql_tally = rt::Value::number(static_cast<double>(sample.rows));
    // For a sample this text carries the outcome and no count: "Stopped" after Esc, the error text
    // after a failure, empty when it worked.
    sql_tallytxt = rt::Value::text(sample.stopped ? "Stopped" : sample.error);
    return sample.ok;
  }
  const Outcome o = run(opt);
  // Set before the test for failure, so the caller can see a statement that was built but did not
  // run. The remaining values are changed after a full success only.
  sql_string = rt::Value::text(o.statement);
  if (opt == "SQL-STRING") return o.ok;
  if (!o.ok) return false;
  flt_display = rt::Value::text(o.display);
  sql_tally = rt::Value::number(o.tally);
  std::string label = shell::textSetting("fld_lbltot", "# of records selected");
  // The first "#" gives way to the count: 12345 rows with a comma as separator turn the default
  // label into "12,345 of records selected".
  if (const size_t hash = label.find('#'); hash != std::string::npos)
    label.replace(hash, 1, withSeparators(o.tally));
  sql_tallytxt = rt::Value::text(label);
  return true;
}

void oj_setup() {
  std::vector<JoinLine> lines = storedJoinLines();
  requestOuterJoin(lines);
  std::vector<std::pair<std::string, std::string>> joins;  // without rows, with rows
  for (const JoinLine& l : lines) {
    // The side whose rows are kept is the one that has records, and the opposite side may lack
    // them. A line that keeps both gives two pairs.
    if (l.keep1) joins.emplace_back(l.a2, l.a1);
    if (l.keep2) joins.emplace_back(l.a1, l.a2);
  }
  shell::setSetting("oj_cnt", rt::Value::number(static_cast<double>(joins.size())), false);
  for (const char* name : {"oj_noRecAlias", "oj_HasRecAlias"}) {
    const rt::Variable* v = names().find(name);
    const size_t size = v && v->isArray() ? v->array->size() : 0;
    // The arrays grow but do not shrink, and have at least one element. Old entries can remain
    // past the end, so readers must go by oj_cnt.
    if (size < std::max<size_t>(joins.size(), 1)) {
      if (!v) names().declarePrivate(name);
      rt::Array& a = names().dimension(name, std::max<size_t>({joins.size(), size, 1}));
      for (size_t i = size + 1; i <= a.size(); ++i) a.at(i) = rt::Value::text("");
    }
  }
  for (size_t i = 0; i < joins.size(); ++i) {
    names().array("oj_noRecAlias").at(i + 1) = rt::Value::text(joins[i].first);
    names().array("oj_HasRecAlias").at(i + 1) = rt::Value::text(joins[i].second);
  }
}

void select_field(std::string_view name, std::string_view alias, std::string_view field,
                  std::string_view use) {
  (void)name, (void)alias, (void)use;
  Build* b = current();
  if (!b) return;
  // Taken from the data item that is current at the call. It is added in a grouped statement too,
  // since it limits rows and selects nothing.
  const std::string add = trimmed(shell::dataItemText("rdi_add2wh"));
  if (!add.empty()) b->extraWhere.push_back(add);
  // A grouped statement selects only its groups: the item would split them.
  if (b->grouped) return;
  const std::string f = trimmed(field);
  checkIdentifier(f);
  const std::string e = itemExpression();
  // A field used by several filter lines is selected once; the result name decides, without regard
  // to case.
  if (std::none_of(b->filterOnly.begin(), b->filterOnly.end(),
                   [&](const Column& c) { return up(c.name) == up(f); }))
    b->filterOnly.push_back({e, f, false, {}, {}});
}

void odbcselectfield(std::string_view name, std::string_view alias, std::string_view field,
                     std::string_view use) {
  select_field(name, alias, field, use);
}

bool startQueryEngine() {
  // The filter code reaches these procedures by name through the hook. A name other than
  // "odbcselectfield" goes to select_field.
  setSelectFieldHook([](std::string_view procedure, std::string_view name, std::string_view alias,
                        std::string_view field, std::string_view use) {
    if (procedure == "odbcselectfield")
      odbcselectfield(name, alias, field, use);
    else
      select_field(name, alias, field, use);
  });
  return true;
}

// The engine is there as soon as the program is loaded.
[[maybe_unused]] const bool started = startQueryEngine();

}  // namespace query
