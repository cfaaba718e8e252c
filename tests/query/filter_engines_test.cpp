// The translated filters run where they are meant to run: each sequence of filter lines becomes
// SELECT sale_id FROM sales WHERE ..., and a grouped query with its HAVING text, on the native engine over
// a DBF table and through ODBC on SQLite and on a PostgreSQL server that the test starts, all holding the
// same rows. Every engine must find the same ids; hostile values only the row that holds them.
//
// Natively `=` on text is a prefix comparison (SET ANSI OFF), so no stored text begins another one. The
// servers hold the text trimmed, SQLite compares LIKE case-sensitively, and the logical column is a
// number there.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "enginefixture.h"
#include "query/filter.h"

namespace query {
namespace {

// One row of the sales table, written to all three engines; paid is a logical value natively and 1
// or 0 on the servers.
struct Sale {
  int id;
  const char* make;
  const char* model;
  double price;
  const char* region;
  bool paid;
};

// Rows 4 and 5 differ only in the second character of the make, which tells a literal underscore
// from a live wildcard. Rows 6 to 8 hold quotes, a bracket and SQL text that would change the
// statement if a value were not quoted properly.
const Sale kSales[] = {
    {1, "Ford", "Focus", 12000, "North", true},
    {2, "Ford", "Mondeo", 18500, "South", false},
    {3, "Audi", "A4", 31000, "North", true},
    {4, "a_bc", "Polo", 9000, "East", false},
    {5, "axbc", "Golf", 15000, "East", true},
    {6, "x' OR '1'='1", "Escort", 100, "West", false},
    {7, "'; DROP TABLE sales; --", "Fiesta", 200, "West", true},
    {8, "O\"Neil]'s", "Volvo", 5000, "South", false},
};

// One filter line as the request holds it. A connector or bracket has an empty key and stands in
// opr.
struct Line {
  std::string key, opr, val = {}, isnot = "Is", agop = {};
};

struct Case {
  const char* name;
  std::vector<Line> lines;
  std::vector<int> ids;
  // False leaves out the native run of the case; SQLite and PostgreSQL run it all the same.
  bool nativeToo = true;
};

const Line kOr{"", "OR"};
// Lines after this separator go into the HAVING text and no longer into WHERE.
const Line kSep{"*Group Filter Bar*", ""};

// The ids follow from kSales by hand. In "groups" the bracket finds 1 and 2 by make and 4, 5 and 8
// by "ol" in the model; the price above 10000 then drops 4 and 8. "between and not" keeps row 8
// because its price of 5000 is the lower bound and bounds count, and loses row 1 to its region. In
// "not like" row 5 stays since 15000 is still allowed, while the Fords have an "o" as second
// letter.
const std::vector<Case> kCases = {
    {"or", {{"MAKE", "Equal to", "Ford"}, kOr, {"MAKE", "Equal to", "Audi"}}, {1, 2, 3}},
    {"groups",
     {{"", "("}, {"MAKE", "Like", "F_rd"}, kOr, {"MODEL", "Contains", "ol"}, {"", ")"}, {"PRICE", "More Than", "10000"}},
     {1, 2, 5}},
    {"between and not", {{"PRICE", "Between", "5000,20000"}, {"REGION", "Equal to", "North", "Is Not"}}, {2, 4, 5, 8}},
    {"like prefix", {{"MODEL", "Like", "F%"}}, {1, 7}},
    {"escaped wildcard", {{"MAKE", "Like", "a~_b%"}}, {4}, false},
    {"live wildcard", {{"MAKE", "Like", "a_b%"}}, {4, 5}},
    {"in list", {{"MAKE", "In the List", "Audi,\"x' OR '1'='1\""}}, {3, 6}},
    {"hostile", {{"MAKE", "Equal to", "x' OR '1'='1"}}, {6}},
    {"hostile like", {{"MAKE", "Like", "%; DROP TABLE sales; --"}}, {7}},
    {"hostile contains", {{"MAKE", "Contains", "\"Neil]'"}}, {8}},
    {"exactly", {{"MODEL", "Exactly Like", "Polo"}, kOr, {"MODEL", "Exactly Like", "Golf", "Is Not"}}, {1, 2, 3, 4, 6, 7, 8}},
    {"logical", {{"PAID", "Equal to", "No"}, {"REGION", "Less Than", "T"}}, {2, 4, 8}},
    {"not like", {{"MAKE", "Like", "_o%", "Is Not"}, {"PRICE", "Less or = to", "15000"}}, {4, 5, 6, 7, 8}},
};

class FilterEngines : public testing::EngineTest {
 protected:
  void SetUp() override {
    // A fatal failure here ends SetUp and keeps the test body from running, and it shows the
    // reason why the server didn't start.
    ASSERT_TRUE(server_) << why_;
    dictionary({{"MAKE", 'C', 30, "SALES.MAKE", {}, "SALES"},
                {"MODEL", 'C', 10, "SALES.MODEL", {}, "SALES"},
                {"PRICE", 'N', 10, "SALES.PRICE", {}, "SALES"},
                {"REGION", 'C', 6, "SALES.REGION", {}, "SALES"},
                {"PAID", 'L', 1, "SALES.PAID", {}, "SALES"}});
    set("lb_count", rt::Value::text("records in group"));
    rt::Session& s = rt::session();
    // select(0) moves to a free work area for the new table. The area selected before is restored
    // after the rows are written, so the translation runs with the selection it would have had.
    const int former = s.selected();
    s.select(0);
    rt::WorkArea& a = s.createTable(dir.file("SALES.DBF"), {shell::testing::fieldDef("sale_id", 'N', 3),
                                                            shell::testing::fieldDef("make", 'C', 30),
                                                            shell::testing::fieldDef("model", 'C', 10),
                                                            shell::testing::fieldDef("price", 'N', 10, 2),
                                                            shell::testing::fieldDef("region", 'C', 6),
                                                            shell::testing::fieldDef("paid", 'L', 1)});
    for (const Sale& r : kSales) {
      a.appendBlank();
      a.replace("sale_id", rt::Value::number(r.id));
      a.replace("make", rt::Value::text(r.make));
      a.replace("model", rt::Value::text(r.model));
      a.replace("price", rt::Value::number(r.price));
      a.replace("region", rt::Value::text(r.region));
      a.replace("paid", rt::Value::logical(r.paid));
    }
    s.select(former);
    const char* create =
        "CREATE TABLE sales (sale_id int, make varchar(30), model varchar(10), price numeric(10,2), "
        "region varchar(6), paid int)";
    sqlite_ = connect(sqliteConnection(dir.file("s.db")), create);
    EXPECT_EQ(1, kvtest::code("SQLEXEC", {kvtest::N(sqlite_), kvtest::T("PRAGMA case_sensitive_like = ON")}));
    // "CREATE TABLE" is 12 characters long, and here it becomes "CREATE TEMP TABLE". The server
    // serves the whole suite but a temporary table belongs to its connection, so the next test can
    // create its own under the same name.
    postgres_ = connect(server_->connectionString(), std::string(create).replace(0, 12, "CREATE TEMP TABLE"));
  }

  // Doubles each single quote, so O"Neil]'s becomes 'O"Neil]''s'. Nothing else needs it, as both
  // servers take a backslash in such a literal as it is.
  static std::string quoted(const char* s) {
    std::string out = "'";
    for (const char* p = s; *p; ++p) out += *p == '\'' ? std::string("''") : std::string(1, *p);
    return out + "'";
  }

  // Hides the fixture's function of the same name: it puts the inserts for kSales behind the one
  // create statement and passes the whole list on.
  int connect(const std::string& how, const std::string& create) {
    std::vector<std::string> statements{create};
    for (const Sale& r : kSales)
      statements.push_back("INSERT INTO sales VALUES (" + std::to_string(r.id) + ", " + quoted(r.make) + ", " +
                           quoted(r.model) + ", " + std::to_string(r.price) + ", " + quoted(r.region) + ", " +
                           (r.paid ? "1" : "0") + ")");
    return EngineTest::connect(how, statements);
  }

  // Writes the lines into the flt_ arrays the translator reads, one array per property with the
  // same index for one line. Dialect, count and arrays are all set again for each call, so nothing
  // of the previous case is left within flt_cnt.
  FilterTexts translate(const std::vector<Line>& ls, const char* dialect) {
    set("pf_rmdtype", rt::Value::text(dialect));
    set("flt_cnt", rt::Value::number(static_cast<double>(ls.size())));
    auto arr = [&](const char* name, auto get) {
      if (!t->names().exists(name)) t->names().declarePublic(name);
      // At least one element, so that the array is valid even without lines; flt_cnt then says
      // that none is used.
      rt::Array& a = t->names().dimension(name, std::max<size_t>(ls.size(), 1));
      // The arrays count from 1, the vector from 0.
      for (size_t i = 0; i < ls.size(); ++i) a.at(i + 1) = rt::Value::text(get(ls[i]));
    };
    arr("flt_key", [](const Line& l) { return l.key; });
    arr("flt_opr", [](const Line& l) { return l.opr; });
    arr("flt_val", [](const Line& l) { return l.val; });
    arr("flt_not", [](const Line& l) { return l.isnot; });
    arr("flt_agop", [](const Line& l) { return l.agop; });
    arr("flt_vop", [](const Line&) { return std::string(); });
    FilterTexts f = buildFilter();
    EXPECT_TRUE(f.ok) << dialect;
    return f;
  }

  static std::vector<int> native(const std::string& sql) { return nativeIds(sql); }
  static std::vector<int> odbc(int h, const std::string& sql) { return odbcIds(h, sql); }

  int sqlite_ = 0, postgres_ = 0;
};

TEST_F(FilterEngines, WhereTextsFindTheSameRowsEverywhere) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    if (c.nativeToo) {
      // Each engine gets its own translation, since the dialect decides how wildcards, text
      // constants and logical values are written.
      const std::string w = translate(c.lines, "Native").where;
      EXPECT_EQ(native("SELECT sale_id FROM sales WHERE " + w), c.ids) << w;
    }
    const std::string sq = translate(c.lines, "SQLITE").where;
    EXPECT_EQ(odbc(sqlite_, "SELECT sale_id FROM sales WHERE " + sq), c.ids) << sq;
    const std::string pg = translate(c.lines, "POSTGRESQL").where;
    EXPECT_EQ(odbc(postgres_, "SELECT sale_id FROM sales WHERE " + pg), c.ids) << pg;
  }
  // Unfiltered counts at the end prove that the tables still exist with all eight rows, so none of
  // the hostile values ran as a statement.
  EXPECT_EQ(native("SELECT sale_id FROM sales").size(), std::size(kSales));
  EXPECT_EQ(odbc(sqlite_, "SELECT sale_id FROM sales").size(), std::size(kSales));
  EXPECT_EQ(odbc(postgres_, "SELECT sale_id FROM sales").size(), std::size(kSales));
}

TEST_F(FilterEngines, HavingTextsFindTheSameGroupsEverywhere) {
  // Groups by region; a group answers the lowest id of its sales.
  const std::vector<Line> lines = {{"PRICE", "More Than", "1000"},
                                   kSep,
                                   {"records in group", "More or = to", "2", "Is", "Count"},
                                   {"PRICE", "Less Than", "40000", "Is", "Sum"}};
  // The having text brings its own HAVING keyword and is appended as it stands, whereas the where
  // text has none.
  auto query = [](const FilterTexts& f) {
    return "SELECT MIN(sale_id) FROM sales WHERE " + f.where + " GROUP BY region " + f.having;
  };
  // East: 9000+15000, North: 12000+31000 (sum too large), South: 18500+5000, West: below 1000.
  const std::vector<int> groups = {2, 4};
  // The sum counts only rows that passed WHERE. West loses both its sales there, North reaches
  // 43000, and the groups left are South with 23500 and East with 24000, whose lowest ids are 2
  // and 4.
  const FilterTexts n = translate(lines, "Native");
  EXPECT_EQ(n.having, "HAVING\tCOUNT(*)>=2 AND Sum(SALES.PRICE)<40000");
  EXPECT_EQ(native(query(n)), groups) << query(n);
  const FilterTexts s = translate(lines, "SQLITE");
  EXPECT_EQ(odbc(sqlite_, query(s)), groups) << query(s);
  const FilterTexts p = translate(lines, "POSTGRESQL");
  EXPECT_EQ(odbc(postgres_, query(p)), groups) << query(p);
}

TEST_F(FilterEngines, EscapedAndLiveWildcardsFindTheSameRowsEverywhere) {
  // "~" makes the wildcard after it a plain character; a backslash in the data is a plain character too.
  struct Part {
    int id;
    const char* code;
  };
  // Each pattern below has a near miss among these rows: 2 for an escaped underscore, 4 for an
  // escaped percent sign, and 6 for the doubled tilde.
  const Part parts[] = {{1, "a_bc"}, {2, "axbc"}, {3, "%off"}, {4, "x%"}, {5, "a~~b"}, {6, "a~b"}, {7, "a\\b"}};
  dictionary({{"CODE", 'C', 10, "PARTS.CODE", {}, "PARTS"}});
  rt::Session& s = rt::session();
  const int former = s.selected();
  s.select(0);
  rt::WorkArea& a = s.createTable(dir.file("PARTS.DBF"), {shell::testing::fieldDef("part_id", 'N', 3),
                                                          shell::testing::fieldDef("code", 'C', 10)});
  std::vector<std::string> inserts{"CREATE TABLE parts (part_id int, code varchar(10))"};
  for (const Part& p : parts) {
    a.appendBlank();
    a.replace("part_id", rt::Value::number(p.id));
    a.replace("code", rt::Value::text(p.code));
    inserts.push_back("INSERT INTO parts VALUES (" + std::to_string(p.id) + ", " + quoted(p.code) + ")");
  }
  s.select(former);
  // These run on the connections opened in SetUp, which the queries below use too.
  for (const std::string& st : inserts) {
    EXPECT_EQ(1, kvtest::code("SQLEXEC", {kvtest::N(sqlite_), kvtest::T(st)})) << st;
    EXPECT_EQ(1, kvtest::code("SQLEXEC", {kvtest::N(postgres_), kvtest::T(st)})) << st;
  }

  const struct {
    const char* value;
    std::vector<int> ids;
  } cases[] = {
      {"a~_b%", {1}},   // an escaped "_", then any run
      {"~%%", {3}},     // begins with "%"
      {"a~~b", {5}},    // no wildcard: the text itself
      {"a~b%", {6}},    // "~" before a plain character stays
      {"a\\%", {7}},  // a backslash, then any run
      {"x~%", {4}},     // only an escaped wildcard: the text itself
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // Like without a live wildcard is a test for the text itself, so "x~%" finds "x%" and no
    // longer text that begins with it.
    const std::vector<Line> lines = {{"CODE", "Like", c.value}};
    const std::string n = translate(lines, "Native").where;
    EXPECT_EQ(native("SELECT part_id FROM parts WHERE " + n), c.ids) << n;
    const std::string sq = translate(lines, "SQLITE").where;
    EXPECT_EQ(odbc(sqlite_, "SELECT part_id FROM parts WHERE " + sq), c.ids) << sq;
    const std::string pg = translate(lines, "POSTGRESQL").where;
    EXPECT_EQ(odbc(postgres_, "SELECT part_id FROM parts WHERE " + pg), c.ids) << pg;
  }
}

}  // namespace
}  // namespace query
