// The filter literals run where they are meant to run: each case becomes the condition of
// SELECT id FROM t on the native engine over a DBF table, and through ODBC on SQLite and on a PostgreSQL
// server that the test starts, all three holding the same rows. Every engine must find the same rows, the
// hostile values only the row that holds them, and the table must still be there afterwards.
//
// Natively `=` on text is a prefix comparison (SET ANSI OFF), so no stored text is the beginning of
// another one; then `=` finds the same rows there as on the servers.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "enginefixture.h"
#include "runtime/odbc/odbc.h"
#include "runtime/table/dbf.h"
#include "runtime/value/date.h"

namespace query {
namespace {

using kvtest::allErrorText;
using kvtest::code;
using kvtest::N;
using kvtest::T;

struct Row {
  int id;
  const char* text;
  double number;
  int year, month, day, hour, minute, second;
};

// The hostile texts: a quote that would end the literal, a statement after it, a backslash, all three
// native delimiters, and a macro that must stay text.
const Row kRows[] = {
    {1, "O'Brien", 12, 2020, 12, 31, 13, 30, 45},
    {2, "say \"hi\"", 1234.5, 2021, 1, 31, 0, 5, 0},
    {3, "a\"b]c'd", -7.5, 2049, 12, 31, 8, 0, 0},
    {4, "x' OR '1'='1", 10, 1950, 12, 31, 9, 0, 0},
    {5, "'; DROP TABLE t; --", 1, 2019, 6, 1, 10, 0, 0},
    {6, "a\\b", 0, 2000, 1, 1, 11, 0, 0},
    {7, "\"]'", 100, 2000, 1, 2, 12, 0, 0},
    {8, "plain", 5, 2000, 1, 3, 23, 59, 59},
    {9, "&kv_secret.", 200, 2000, 1, 4, 0, 0, 1},
    // A backslash that ends the value, one before a quote, and comment marks with a separator.
    {10, "end\\", 301, 2031, 3, 1, 1, 0, 0},
    {11, "\\' OR 1=1 --", 302, 2031, 3, 2, 2, 0, 0},
    {12, "/* c */;x", 303, 2031, 3, 3, 3, 0, 0},
};

// The row as SQL text for the servers, written by hand.
std::string insertRow(const Row& r) {
  std::string text;
  for (const char* p = r.text; *p; ++p) text += *p == '\'' ? std::string("''") : std::string(1, *p);
  char when[64];
  std::snprintf(when, sizeof when, "'%04d-%02d-%02d', '%04d-%02d-%02d %02d:%02d:%02d'", r.year, r.month, r.day,
                r.year, r.month, r.day, r.hour, r.minute, r.second);
  return "INSERT INTO t VALUES (" + std::to_string(r.id) + ", '" + text + "', " + std::to_string(r.number) +
         ", " + when + ")";
}

enum class Fn { One, In, Between };

struct Case {
  const char* item;  // its column has the same name
  Fn fn;
  const char* value;
  std::vector<int> ids;
};

const Case kCases[] = {
    {"C", Fn::One, "O'Brien", {1}},
    {"C", Fn::One, "say \"hi\"", {2}},
    {"C", Fn::One, "a\"b]c'd", {3}},
    {"C", Fn::One, "x' OR '1'='1", {4}},
    {"C", Fn::One, "'; DROP TABLE t; --", {5}},
    {"C", Fn::One, "a\\b", {6}},
    {"C", Fn::One, "\"]'", {7}},
    {"C", Fn::One, "&kv_secret.", {9}},
    {"C", Fn::One, "end\\", {10}},
    {"C", Fn::One, "\\' OR 1=1 --", {11}},
    {"C", Fn::One, "/* c */;x", {12}},
    {"C", Fn::In, "end\\,plain", {8, 10}},
    {"C", Fn::In, "\"O'Brien\",plain", {1, 8}},
    {"C", Fn::In, "say \"hi\",a\\b", {2, 6}},
    {"C", Fn::Between, "a,b", {3, 6}},
    {"N", Fn::One, "$12", {1}},
    {"N", Fn::One, "1,234.50", {2}},
    {"N", Fn::One, "-7.5", {3}},
    {"N", Fn::One, "", {6}},
    {"N", Fn::In, "1,5,100", {5, 7, 8}},
    {"N", Fn::Between, "1, 10", {4, 5, 8}},
    {"D", Fn::One, "12/31/2020", {1}},
    {"D", Fn::One, "12/31/49", {3}},
    {"D", Fn::One, "12/31/50", {4}},
    {"D", Fn::In, "12/31/2020,06/01/19", {1, 5}},
    {"D", Fn::Between, "12/31/2020,01/31/2021", {1, 2}},
    {"T", Fn::One, "12/31/2020 01:30:45 PM", {1}},
    {"T", Fn::One, "12/31/2020 13:30:45", {1}},
    {"T", Fn::One, "01/31/2021 12:05:00 AM", {2}},
    {"T", Fn::In, "01/03/2000 23:59:59,06/01/2019 10:00:00", {5, 8}},
    {"T", Fn::Between, "12/31/2020 00:00:00,12/31/2020 23:59:59", {1}},
};

class Engines : public testing::EngineTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_) << why_;
    dictionary({{"C", 'C', 20, "T.C", {}, "T"},
                {"N", 'N', 10, "T.N", {}, "T"},
                {"D", 'D', 8, "T.D", {}, "T"},
                {"T", 'T', 8, "T.T", {}, "T"}});
    t->sets().centuryBase = 19;
    t->sets().rollover = 50;
    set("kv_secret", rt::Value::text("plain"));  // were the macro expanded, row 8 would be found

    // The native table.
    rt::Session& s = rt::session();
    s.select(0);
    rt::WorkArea& a = s.createTable(dir.file("T.DBF"), {shell::testing::fieldDef("id", 'N', 3),
                                                        shell::testing::fieldDef("c", 'C', 20),
                                                        shell::testing::fieldDef("n", 'N', 10, 2),
                                                        shell::testing::fieldDef("d", 'D', 8),
                                                        shell::testing::fieldDef("t", 'T', 8)});
    for (const Row& r : kRows) {
      a.appendBlank();
      const int32_t jd = rt::julianFromYmd(r.year, r.month, r.day);
      a.replace("id", rt::Value::number(r.id));
      a.replace("c", rt::Value::text(r.text));
      a.replace("n", rt::Value::number(r.number));
      a.replace("d", rt::Value::date(jd));
      a.replace("t", rt::Value::dateTime(rt::dateTimeFrom(jd, ((r.hour * 60 + r.minute) * 60 + r.second) * 1000LL)));
    }

    sqlite_ = connect(sqliteConnection(dir.file("t.db")),
                      "CREATE TABLE t (id INTEGER, c VARCHAR(20), n NUMERIC(10,2), d DATE, t TIMESTAMP)");
    postgres_ = connect(server_->connectionString(), "CREATE TEMP TABLE t (id int, c varchar(20), n numeric(10,2), "
                                                     "d date, t timestamp)");
  }

  int connect(const std::string& how, const std::string& create) {
    std::vector<std::string> statements{create};
    for (const Row& r : kRows) statements.push_back(insertRow(r));
    return EngineTest::connect(how, statements);
  }

  std::string condition(const Case& c) {
    on(c.item);
    switch (c.fn) {
      case Fn::One: return std::string(c.item) + " = " + flt_one_val(c.value);
      case Fn::In: return std::string(c.item) + " IN " + flt_in_val(c.value, "");
      case Fn::Between: return std::string(c.item) + " BETWEEN " + flt_btwn_val(c.value, "");
    }
    return {};
  }

  std::vector<int> native(const std::string& where) { return nativeIds("SELECT id FROM t WHERE " + where); }
  std::vector<int> odbc(int h, const std::string& where) { return odbcIds(h, "SELECT id FROM t WHERE " + where); }

  int sqlite_ = 0, postgres_ = 0;
};

TEST_F(Engines, EveryEngineFindsTheSameRowsAndOnlyThem) {
  // The drivers name their back ends, and neither reads a backslash as an escape.
  EXPECT_EQ(rt::odbc().dbmsName(sqlite_), "SQLite");
  EXPECT_EQ(rt::odbc().dbmsName(postgres_), "PostgreSQL");
  EXPECT_EQ(quotingOf(rt::odbc().dbmsName(sqlite_)), TextQuoting::Standard);
  EXPECT_EQ(quotingOf(rt::odbc().dbmsName(postgres_)), TextQuoting::Standard);
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.item) + " " + c.value);
    set("pf_rmdtype", rt::Value::text("Native"));
    const std::string nativeWhere = condition(c);
    EXPECT_EQ(native(nativeWhere), c.ids) << nativeWhere;

    set("pf_rmdtype", rt::Value::text("SQLITE"));
    const std::string sqliteWhere = condition(c);
    EXPECT_EQ(odbc(sqlite_, sqliteWhere), c.ids) << sqliteWhere;

    set("pf_rmdtype", rt::Value::text("POSTGRESQL"));
    const std::string pgWhere = condition(c);
    EXPECT_EQ(odbc(postgres_, pgWhere), c.ids) << pgWhere;
  }
  // Nothing a value held ran as a statement.
  EXPECT_EQ(native("1 = 1").size(), std::size(kRows));
  EXPECT_EQ(odbc(sqlite_, "1 = 1").size(), std::size(kRows));
  EXPECT_EQ(odbc(postgres_, "1 = 1").size(), std::size(kRows));
}

}  // namespace
}  // namespace query
