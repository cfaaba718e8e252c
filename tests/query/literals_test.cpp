// Filter value literals in every dialect: the forms of each value type, the settings they read, and the
// values they refuse.

#include "query/literals.h"

#include <gtest/gtest.h>

#include <array>

#include "literalfixture.h"
#include "query/wildcard.h"
#include "runtime/expr/expr.h"
#include "runtime/value/date.h"

namespace query {
namespace {

using testing::Item;

// The dialects a literal is written for; SQLite and PostgreSQL stand for every other ODBC back end.
constexpr std::array<const char*, 7> kDialects = {"Native", "SQL Server", "Access", "Sybase ASE",
                                                  "Oracle", "SQLite",     "PostgreSQL"};

enum class Fn { One, In, Between };

struct Case {
  const char* item;
  const char* value;
  const char* kind;
  Fn fn;
  // Native, SQL Server, Access, Sybase ASE, Oracle, any other back end; "=" repeats the one before.
  std::array<const char*, 6> want;
};

const Case kCases[] = {
    {"NAME", "O'Brien", "", Fn::One, {"\"O'Brien\"", "'O''Brien'", "=", "=", "=", "="}},
    {"NAME", "say \"hi\"", "", Fn::One, {"[say \"hi\"]", "'say \"hi\"'", "=", "=", "=", "="}},
    // A value holding all three native delimiters is written in pieces.
    {"NAME", "a\"b]c'd", "", Fn::One, {"'a\"b]c'+\"'d\"", "'a\"b]c''d'", "=", "=", "=", "="}},
    {"NAME", "", "", Fn::One, {"\"          \"", "'          '", "=", "=", "=", "="}},
    {"NAME", "Sm~_th", "", Fn::One, {"\"Sm_th\"", "'Sm_th'", "=", "=", "=", "="}},
    {"NAME", "a\\b", "", Fn::One, {"\"a\\b\"", "'a\\b'", "=", "=", "=", "="}},
    {"BORN",
     "12/31/2020",
     "",
     Fn::One,
     {"{^2020-12-31}", "'12/31/2020'", "#12/31/2020#", "\"12/31/2020\"", "'12/31/2020'", "'2020-12-31'"}},
    {"BORN",
     "12/31/2020,01/31/2021",
     "",
     Fn::Between,
     {"{^2020-12-31} AND {^2021-01-31}", "'12/31/2020' AND '01/31/2021'", "#12/31/2020# AND #01/31/2021#",
      "'12/31/2020' AND '01/31/2021'", "'12/31/2020' AND '01/31/2021'", "'2020-12-31' AND '2021-01-31'"}},
    {"BORN", "  /  /    ", "", Fn::One, {"{}", nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"SEEN",
     "12/31/2020 01:30:45 PM",
     "",
     Fn::One,
     {"{^2020-12-31 13:30:45}", "'12/31/2020 13:30:45'", "=", "\"12/31/2020 13:30:45\"", "'12/31/2020 13:30:45'",
      "'2020-12-31 13:30:45'"}},
    {"SEEN",
     "12/31/2020 12:05:00 AM",
     "",
     Fn::One,
     {"{^2020-12-31 00:05:00}", "'12/31/2020 00:05:00'", "=", "\"12/31/2020 00:05:00\"", "'12/31/2020 00:05:00'",
      "'2020-12-31 00:05:00'"}},
    {"SEEN",
     "12/31/2020 13:30:45",
     "",
     Fn::One,
     {"{^2020-12-31 13:30:45}", "'12/31/2020 13:30:45'", "=", "\"12/31/2020 13:30:45\"", "'12/31/2020 13:30:45'",
      "'2020-12-31 13:30:45'"}},
    {"AMOUNT", "1,234.50", "", Fn::One, {"1234.50", "=", "=", "=", "=", "="}},
    {"AMOUNT", "$12", "", Fn::One, {"12", "=", "=", "=", "=", "="}},
    {"AMOUNT", "", "", Fn::One, {"0", "=", "=", "=", "=", "="}},
    {"AMOUNT", " -007.5 ", "", Fn::One, {"-7.5", "=", "=", "=", "=", "="}},
    {"AMOUNT", "1, 10", "", Fn::Between, {"1 AND 10", "=", "=", "=", "=", "="}},
    {"AMOUNT", "10", "", Fn::Between, {"0 AND 10", "=", "=", "=", "=", "="}},
    {"NAME", "a,b,c", "", Fn::In, {"(\"a\",\"b\",\"c\")", "('a','b','c')", "=", "=", "=", "="}},
    // Quotes keep a comma inside one item; the item is the text between them.
    {"NAME", "\"a,b\",c", "", Fn::In, {"(\"a,b\",\"c\")", "('a,b','c')", "=", "=", "=", "="}},
    {"NAME", "\"Smith, John\",Brown", "", Fn::In,
     {"(\"Smith, John\",\"Brown\")", "('Smith, John','Brown')", "=", "=", "=", "="}},
    // So do they for the two ends of a Between value.
    {"NAME", "\"A, B\",C", "", Fn::Between, {"\"A, B\" AND \"C\"", "'A, B' AND 'C'", "=", "=", "=", "="}},
    {"BORN",
     "12/31/2020",
     "",
     Fn::In,
     {"({^2020-12-31})", "('12/31/2020')", "(#12/31/2020#)", "('12/31/2020')", "('12/31/2020')", "('2020-12-31')"}},
    {"ACTIVE", "Yes", "", Fn::One, {".T.", "1", "=", "=", "=", "="}},
    {"ACTIVE", "No", "", Fn::One, {".F.", "0", "=", "=", "=", "="}},
    // The transform is evaluated on the typed value...
    {"UPNAME", "smith", "", Fn::One, {"\"SMITH\"", "'SMITH'", "=", "=", "=", "="}},
    // ...and written around another item's expression, for the query to evaluate.
    {"UPNAME", "OTHER", "Data_Item", Fn::One, {"UPPER(B.NAME)", "=", "=", "=", "=", "="}},
    {"NAME", "OTHER", "Data_Item", Fn::One, {"B.NAME", "=", "=", "=", "=", "="}},
    // An ODBC expression on a text item quoted by the user is a text; one in single quotes stays as it is.
    {"NAME", "\"abc\"", "Expr", Fn::One, {"\"abc\"", "'abc'", "=", "=", "=", "="}},
    {"NAME", "'it''s'", "Expr", Fn::One, {nullptr, "'it''s'", "=", "=", "=", "="}},
    // Other expressions stand in parentheses: what they hold cannot reach past their comparison.
    {"NAME", "'ab' + 'c'", "Expr", Fn::One, {"('ab' + 'c')", "=", "=", "=", "=", "="}},
    {"NAME", "'a' OR 1=1 OR 'b'", "Expr", Fn::One, {"('a' OR 1=1 OR 'b')", "=", "=", "=", "=", "="}},
    {"NAME", "'a' + 'b'", "Expr", Fn::One, {"('a' + 'b')", "=", "=", "=", "=", "="}},
    {"AMOUNT", "CUST.AMOUNT * 2", "Expr", Fn::One, {"(CUST.AMOUNT * 2)", "=", "=", "=", "=", "="}},
    {"AMOUNT", "1 OR .T.", "Expr", Fn::One, {"(1 OR .T.)", "=", "=", "=", "=", "="}},
    {"AMOUNT", "12", "Expr", Fn::One, {"12", "=", "=", "=", "=", "="}},
};

class Literals : public testing::LiteralTest {
 protected:
  Literals() {
    dictionary({{"NAME", 'C', 10},
                {"AMOUNT", 'N', 10},
                {"BORN", 'D', 8},
                {"SEEN", 'T', 8},
                {"ACTIVE", 'L', 1},
                {"UPNAME", 'C', 10, {}, "UPPER(*VALUE*)"},
                {"OTHER", 'C', 10, "B.NAME", {}, "B"},
                {"SHOUTER", 'C', 10, {}, "MESSAGEBOX(*VALUE*)"}});
  }

  std::string write(const char* item, std::string_view value, std::string_view kind, Fn fn,
                    const FilterLine& line = {}) {
    on(item);
    switch (fn) {
      case Fn::One: return flt_one_val(value, kind, line);
      case Fn::In: return flt_in_val(value, kind, line);
      case Fn::Between: return flt_btwn_val(value, kind, line);
    }
    return {};
  }
};

TEST_F(Literals, EveryDialectWritesEachValueInItsOwnForm) {
  for (const Case& c : kCases) {
    for (size_t d = 0; d < kDialects.size(); ++d) {
      const size_t column = std::min<size_t>(d, 5);
      size_t from = column;
      while (from > 0 && c.want[from] && std::string_view(c.want[from]) == "=") --from;
      const char* want = c.want[from];
      SCOPED_TRACE(std::string(c.item) + " " + c.value + " in " + kDialects[d]);
      set("pf_rmdtype", rt::Value::text(kDialects[d]));
      if (!want) {
        EXPECT_THROW(write(c.item, c.value, c.kind, c.fn), LiteralRefused);
        continue;
      }
      try {
        EXPECT_EQ(write(c.item, c.value, c.kind, c.fn), want);
      } catch (const LiteralRefused& r) {
        ADD_FAILURE() << "refused: " << r.what();
      }
    }
  }
}

TEST_F(Literals, TwoDigitYearsFollowTheCenturyAndRollover) {
  t->sets().centuryBase = 19;
  t->sets().rollover = 50;
  EXPECT_EQ(write("BORN", "12/31/49", "", Fn::One), "{^2049-12-31}");
  EXPECT_EQ(write("BORN", "12/31/50", "", Fn::One), "{^1950-12-31}");
  set("pf_rmdtype", rt::Value::text("SQL Server"));
  EXPECT_EQ(write("BORN", "12/31/49", "", Fn::One), "'12/31/2049'") << "the server gets the year in full";

  // The short date-times: on the 12-hour clock with the AM or PM mark, on the 24-hour clock without.
  set("pf_rmdtype", rt::Value::text("Native"));
  t->sets().hours = 12;
  EXPECT_EQ(write("SEEN", "12/31/49 01:30:45 PM", "", Fn::One), "{^2049-12-31 13:30:45}");
  EXPECT_THROW(write("SEEN", "12/31/49 13:30:45", "", Fn::One), LiteralRefused);
  t->sets().hours = 24;
  EXPECT_EQ(write("SEEN", "12/31/49 13:30:45", "", Fn::One), "{^2049-12-31 13:30:45}");
  EXPECT_EQ(write("SEEN", "12/31/2049 01:30:45 PM", "", Fn::One), "{^2049-12-31 13:30:45}")
      << "a four-digit year's length tells the clock";
}

TEST_F(Literals, NumbersFollowTheDecimalMarkAndSeparator) {
  t->sets().point = ",";
  t->sets().separator = ".";
  EXPECT_EQ(write("AMOUNT", "1.234,50", "", Fn::One), "1234.50");
  EXPECT_EQ(write("AMOUNT", "1, 10", "", Fn::Between), "1 AND 10") << "a Between value is split at its comma";
}

TEST_F(Literals, ValuesOfTheItemsType) {
  on("NAME");
  EXPECT_EQ(qry_tokeytype(rt::Value::text("")).asString(), "");
  on("ACTIVE");
  EXPECT_EQ(qry_tokeytype(rt::Value::text("")).asString(), "Yes");
  EXPECT_EQ(qry_tokeytype(rt::Value::text("no")).asString(), "No");
  on("SEEN");
  rt::Value now = qry_tokeytype(rt::Value::text(""));
  EXPECT_EQ(now.type(), rt::Type::DateTime);
  EXPECT_EQ(now.millis(), t.nowMillis());
  on("BORN");
  rt::Value empty = qry_tokeytype(rt::Value::text(""));
  EXPECT_EQ(empty.type(), rt::Type::Date);
  EXPECT_EQ(empty.julianDay(), 0);
  EXPECT_EQ(qry_tokeytype(rt::Value::text("12/31/2020")).julianDay(), rt::julianFromYmd(2020, 12, 31));
  on("AMOUNT");
  EXPECT_EQ(qry_tokeytype(rt::Value::text("")).asNumber(), 0);
  EXPECT_EQ(qry_tokeytype(rt::Value::text("$1,234.5")).asNumber(), 1234.5);
}

struct Refusal {
  const char* dialect;
  const char* item;
  const char* value;
  const char* kind;
  Fn fn;
  const char* key;
  bool fromPrompt = false;
};

const Refusal kRefusals[] = {
    {"SQL Server", "AMOUNT", "1 OR 1=1", "", Fn::One, "Filter value not a number"},
    {"Native", "AMOUNT", "1 OR 1=1", "", Fn::One, "Filter value not a number"},
    {"Native", "AMOUNT", "1,5 OR 1", "", Fn::Between, "Filter value not a number"},
    {"Native", "BORN", "13/45/2020", "", Fn::One, "Filter value not a date"},
    {"Oracle", "BORN", "12/31/2020' OR 'x'='x", "", Fn::One, "Filter value not a date"},
    {"PostgreSQL", "BORN", "", "", Fn::One, "Filter value not a date"},
    {"Native", "SEEN", "12/31/2020 25:00:00", "", Fn::One, "Filter value not a date-time"},
    {"Native", "NAME", "", "", Fn::In, "Filter list without items"},
    {"SQL Server", "NAME", "  ", "", Fn::In, "Filter list without items"},
    {"SQL Server", "AMOUNT", "1; DROP TABLE t", "Expr", Fn::One, "Filter expression refused"},
    {"SQL Server", "AMOUNT", "1 -- x", "Expr", Fn::One, "Filter expression refused"},
    {"Oracle", "AMOUNT", "1 /* x */", "Expr", Fn::One, "Filter expression refused"},
    {"SQLite", "NAME", "'x') OR ('1'='1'", "Expr", Fn::One, "Filter expression refused"},
    {"SQLite", "AMOUNT", "(1", "Expr", Fn::One, "Filter expression refused"},
    {"Native", "AMOUNT", "CUST.AMOUNT", "Expr", Fn::One, "Filter expression not allowed", true},
    {"SQL Server", "AMOUNT", "CUST.AMOUNT", "Expr", Fn::In, "Filter expression not allowed", true},
    // Natively only fields of the request's tables, with functions that have no effect.
    {"Native", "AMOUNT", "m.pf_rmpwd", "Expr", Fn::One, "Filter expression refused"},
    {"Native", "AMOUNT", "secret", "Expr", Fn::One, "Filter expression refused"},
    {"Native", "AMOUNT", "SQLEXEC(1, \"DROP TABLE t\")", "Expr", Fn::One, "Filter expression refused"},
    {"Native", "AMOUNT", "1) OR (.T.", "Expr", Fn::One, "Filter expression refused"},
    {"SQL Server", "NAME", "'<%DATE()'", "Expr", Fn::One, "Filter <% without %>"},
    {"SQL Server", "NAME", "'<%NOSUCHFN()%>'", "Expr", Fn::One, "Filter value cannot be evaluat"},
    {"Native", "SHOUTER", "abc", "", Fn::One, "Filter value cannot be evaluat"},
};

TEST_F(Literals, UnsafeOrBrokenValuesRefuseTheLineWithAMessage) {
  set("pf_expbldr", rt::Value::logical(false));
  for (const Refusal& r : kRefusals) {
    SCOPED_TRACE(std::string(r.item) + " " + r.value + " in " + r.dialect);
    set("pf_rmdtype", rt::Value::text(r.dialect));
    host->clearShown();
    try {
      const std::string literal = write(r.item, r.value, r.kind, r.fn, {r.kind, r.fromPrompt});
      ADD_FAILURE() << "written: " << literal;
    } catch (const LiteralRefused& refused) {
      EXPECT_EQ(refused.key(), r.key);
      showRefusal(refused);
      ASSERT_EQ(messages().size(), 1u) << "the refusal is all that is shown";
      EXPECT_FALSE(messages()[0].empty());
    }
  }

  // With the right, the same expression from the prompt is taken.
  set("pf_expbldr", rt::Value::logical(true));
  set("pf_rmdtype", rt::Value::text("Native"));
  EXPECT_EQ(write("AMOUNT", "CUST.AMOUNT", "Expr", Fn::One, {"Expr", true}), "(CUST.AMOUNT)");
}

// How each kind of back end reads a single-quoted literal back, written here from the back ends' own
// rules: the value it stands for, and whether anything of the text is left after its closing quote.
struct ReadBack {
  std::string value;
  bool whole = false;  // the literal ended exactly at its last character
};

ReadBack readQuoted(std::string literal, TextQuoting quoting) {
  ReadBack r;
  if (literal.size() >= 2 && literal.front() == '(' && literal.back() == ')') literal = literal.substr(1, literal.size() - 2);
  if (literal.empty() || literal[0] != '\'') return r;
  size_t i = 1;
  for (; i < literal.size(); ++i) {
    const char c = literal[i];
    if (quoting == TextQuoting::Backslash && c == '\\' && i + 1 < literal.size()) {
      const char e = literal[++i];
      r.value += e == '0' ? '\0' : e == 'n' ? '\n' : e;
      continue;
    }
    if (c != '\'') {
      r.value += c;
      continue;
    }
    if (i + 1 < literal.size() && literal[i + 1] == '\'') {
      r.value += '\'';
      ++i;
      continue;
    }
    break;
  }
  r.whole = i + 1 == literal.size();
  return r;
}

// Quotes, backslashes and both, statement separators, comment marks and a NUL: every dialect's literal
// reads back as the value, whole, on the back end it is written for; a NUL is refused through ODBC.
TEST_F(Literals, HostileTextsReadBackAsThemselvesOnEveryBackEnd) {
  dictionary({{"NAME", 'C', 40}});
  const std::string kHostile[] = {"O'Brien",      "a\\",          "\\'",           "\\' OR 1=1 --", "x'; DROP TABLE t; --",
                                  "/* c */ x",    "-- c",         "a\\'b",         "''\\\\''",       "semi;colon",
                                  "\\\\' OR '1'='1", "tab\there", std::string("a\0b", 3)};
  struct Backend {
    const char* rmdtype;
    TextQuoting quoting;  // how the back end reads it
  };
  const Backend kBackends[] = {{"SQL Server", TextQuoting::Standard}, {"Access", TextQuoting::Standard},
                               {"Sybase ASE", TextQuoting::Standard}, {"Oracle", TextQuoting::Standard},
                               {"SQLite", TextQuoting::Standard},     {"PostgreSQL", TextQuoting::Standard},
                               {"MySQL", TextQuoting::Backslash},     {"MariaDB", TextQuoting::Backslash}};
  for (const std::string& value : kHostile) {
    const bool nul = value.find('\0') != std::string::npos;
    SCOPED_TRACE(value);
    set("pf_rmdtype", rt::Value::text("Native"));
    if (!nul) {
      // Natively the literal is an expression of the program's own engine: evaluated, it is the value.
      const std::string literal = write("NAME", value, "", Fn::One);
      EXPECT_EQ(rt::Expr::compile(literal).eval().asString(), value) << literal;
    }
    for (const Backend& b : kBackends) {
      SCOPED_TRACE(b.rmdtype);
      set("pf_rmdtype", rt::Value::text(b.rmdtype));
      if (nul) {
        EXPECT_THROW(write("NAME", value, "", Fn::One), LiteralRefused);
        continue;
      }
      const std::string literal = write("NAME", value, "", Fn::One);
      const ReadBack r = readQuoted(literal, b.quoting);
      EXPECT_TRUE(r.whole) << literal;
      EXPECT_EQ(r.value, value) << literal;
      // An expression value is checked by the same reading: what a MySQL server takes as one text is one.
      const std::string in = write("NAME", literal, "Expr", Fn::One);
      EXPECT_EQ(readQuoted(in, b.quoting).value, value) << in;
    }
  }
  // The back end's own name decides where the driver reports one.
  struct Named {
    const char* name;
    TextQuoting quoting;
  };
  for (const Named& n : {Named{"MySQL", TextQuoting::Backslash}, Named{"5.5.5-10.11.6-MariaDB", TextQuoting::Backslash},
                         Named{"PostgreSQL", TextQuoting::Standard}, Named{"SQLite", TextQuoting::Standard},
                         Named{"Microsoft SQL Server", TextQuoting::Standard}})
    EXPECT_EQ(quotingOf(n.name), n.quoting) << n.name;
  // Under backslash rules a quote after a backslash does not end a constant: the ";" after it is outside.
  EXPECT_NO_THROW(checkOdbcExpression("'a\\' OR x = ';'", TextQuoting::Standard));
  EXPECT_THROW(checkOdbcExpression("'a\\' OR x = ';'", TextQuoting::Backslash), LiteralRefused);
  EXPECT_NO_THROW(checkOdbcExpression("'\\'; DROP TABLE t; --'", TextQuoting::Backslash));
  EXPECT_THROW(checkOdbcExpression("'\\'; DROP TABLE t; --'", TextQuoting::Standard), LiteralRefused);
}

TEST_F(Literals, EmbeddedPiecesCannotEndTheirConstant) {
  on("NAME");  // numbers take the text width of the current item
  set("kv_code", rt::Value::text("x' OR '1'='1"));
  EXPECT_EQ(replaceEmbedded("B.CODE = '<%m.kv_code%>'", Dialect::SqlServer), "B.CODE = 'x'' OR ''1''=''1'");
  EXPECT_EQ(replaceEmbedded("B.CODE = \"<%m.kv_code%>\"", Dialect::Native), "B.CODE = \"x' OR '1'='1\"");
  EXPECT_THROW(replaceEmbedded("B.CODE = '<%m.kv_code%>'", Dialect::Native), LiteralRefused);
  EXPECT_EQ(replaceEmbedded("B.N = <%1+2%> AND <%UPPER(\"a\")%>", Dialect::Oracle), "B.N = 3 AND A");
  // An evaluated text is not evaluated again.
  set("kv_code", rt::Value::text("<%MESSAGEBOX('x')%>"));
  EXPECT_EQ(replaceEmbedded("'<%m.kv_code%>'", Dialect::Oracle), "'<%MESSAGEBOX(''x'')%>'");
  // Pieces with an effect are refused.
  EXPECT_THROW(replaceEmbedded("'<%MESSAGEBOX('x')%>'", Dialect::Oracle), LiteralRefused);
  EXPECT_TRUE(messages().empty());
}

TEST_F(Literals, DataItemValues) {
  dictionary({{"NAME", 'C', 10}, {"STAMPED", 'C', 10, "B.CODE + '<%m.kv_tag%>'", {}, "B"}});
  set("kv_tag", rt::Value::text("it's"));
  set("pf_rmdtype", rt::Value::text("SQL Server"));
  EXPECT_EQ(write("NAME", "STAMPED", "Data_Item", Fn::One), "B.CODE + 'it''s'");
  // A missing item: the data-item message, an empty literal, and the line's item still current.
  host->clearShown();
  EXPECT_EQ(write("NAME", "NOSUCH", "Data_Item", Fn::One), "");
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("NOSUCH"), std::string::npos) << messages()[0];
  EXPECT_EQ(rt::session().byAlias("Rpt_Ditem").get("rdi_name").asString().substr(0, 4), "NAME");
}

TEST_F(Literals, FindingADataItem) {
  dictionary({{"CUSTNAME", 'C', 10}, {"CUST", 'C', 10}, {"ZIP", 'C', 5}});
  rt::Session& s = rt::session();
  s.select(0);
  const int selected = s.selected();

  EXPECT_TRUE(find_rpt_ditem(" cust "));
  EXPECT_EQ(s.byAlias("Rpt_Ditem").recno(), 2u);
  EXPECT_TRUE(find_rpt_ditem("CustName"));
  EXPECT_EQ(s.byAlias("Rpt_Ditem").recno(), 1u);
  EXPECT_TRUE(messages().empty());

  EXPECT_FALSE(find_rpt_ditem("CUS")) << "the beginning of a name is not the name";
  EXPECT_FALSE(find_rpt_ditem("ZIPCODE"));
  EXPECT_EQ(messages().size(), 2u);
  EXPECT_NE(messages()[1].find("ZIPCODE"), std::string::npos) << messages()[1];

  host->clearShown();
  EXPECT_FALSE(find_rpt_ditem("   ")) << "an empty name";
  EXPECT_TRUE(find_rpt_ditem("Records in group")) << "the count word needs no item";
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(s.selected(), selected);
}

TEST_F(Literals, Wildcards) {
  struct W {
    const char* op;
    const char* value;
    bool test;
    const char* translated;
  };
  const W cases[] = {
      {"Like", "Sm_th", true, "Sm_th"},      {"Exactly Like", "Sm%", true, "Sm%"},
      {"Like", "Sm~_th", false, "Sm_th"},    {"Like", "100~%", false, "100%"},
      {"Like", "a~_b%", true, "a_b%"},       {"Like", "plain~", false, "plain~"},
      {"Equal to", "Sm_th", false, "Sm_th"}, {"Like", "", false, ""},
  };
  for (const W& w : cases) {
    SCOPED_TRACE(std::string(w.op) + " " + w.value);
    EXPECT_EQ(vxsql_wc(w.op, rt::Value::text(w.value), "TEST").asLogical(), w.test);
    EXPECT_EQ(vxsql_wc(w.op, rt::Value::text(w.value), "TRANSLATE").asString(), w.translated);
  }
  EXPECT_FALSE(vxsql_wc("Like", rt::Value::number(5), "TEST").asLogical());
  EXPECT_EQ(vxsql_wc("Like", rt::Value::number(5), "TRANSLATE").asNumber(), 5);

  EXPECT_TRUE(vxsql_wc("Like", rt::Value::text("S%"), "WARN").asLogical());
  EXPECT_FALSE(vxsql_wc("Like", rt::Value::text("100~%"), "WARN").asLogical());
  EXPECT_FALSE(vxsql_wc("More Than", rt::Value::text("5"), "WARN").asLogical());
  ASSERT_EQ(messages().size(), 2u) << "the two Like searches are explained";
  EXPECT_NE(messages()[1].find("100%"), std::string::npos) << messages()[1];
}

}  // namespace
}  // namespace query
