// The same random tables (nulls included) in DBF work areas and in SQLite: each statement runs on both
// and the results must agree row by row (as multisets where no ORDER BY fixes the order).

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>

#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/sql/sql.h"
#include "runtime/value/date.h"
#include "../table/tempdir.h"

namespace rt {
namespace {

FieldDef fd(const char* name, char type, int width, int dec = 0) {
  FieldDef f;
  f.name = name, f.type = type, f.width = width, f.decimals = dec, f.nullable = true;
  return f;
}

std::string canon(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4f", v + 0.0);  // + 0.0: no "-0.0000"
  return buf;
}

std::string canon(const Value& v) {
  if (v.isNull()) return "NULL";
  if (v.isText()) {
    std::string s = v.asString();
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  if (v.isNumeric()) return canon(v.asNumber());
  if (v.type() == Type::Date) {
    Ymd d = ymdFromJulian(v.julianDay());
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
  }
  if (v.type() == Type::Logical) return v.asLogical() ? "1.0000" : "0.0000";
  return "?";
}

using Table = std::vector<std::vector<std::string>>;

class Differential : public ::testing::Test {
 protected:
  void SetUp() override {
    rt_ = std::make_unique<TestRuntime>();
    (*rt_)->sets().ansi = true;  // SQLite compares whole texts
    ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
    std::mt19937 rng(20240611);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto maybeNull = [&]() { return pick(100) < 15; };
    const char* words[] = {"ab", "abc", "b", "cd", "zz", "b a"};
    struct Def {
      const char* name;
      std::vector<FieldDef> fields;
      int rows;
    };
    std::vector<Def> defs = {
        {"t1", {fd("ID", 'N', 6), fd("G", 'C', 6), fd("X", 'N', 8, 2), fd("D", 'D', 8)}, 60},
        {"t2", {fd("ID", 'N', 6), fd("T1ID", 'N', 6), fd("Y", 'N', 6), fd("S", 'C', 4)}, 80},
        {"t3", {fd("ID", 'N', 6), fd("T2ID", 'N', 6), fd("Z", 'N', 6, 1)}, 50},
        // Number fields of the other kinds: integer, float and double.
        {"t4", {fd("ID", 'N', 6), fd("I", 'I', 4), fd("F", 'F', 10, 3), fd("B", 'B', 8, 2)}, 40},
        // Currency, and a text of the width of t1's G.
        {"t5", {fd("ID", 'N', 6), fd("T1ID", 'N', 6), fd("M", 'Y', 8), fd("G", 'C', 6)}, 70},
    };
    for (Def& d : defs) {
      WorkArea& a = session().createCursor(d.name, d.fields);
      std::string create = std::string("CREATE TABLE ") + d.name + "(";
      for (size_t i = 0; i < d.fields.size(); ++i)
        create += (i ? ", " : "") + d.fields[i].name + (std::string("NIFBY").find(d.fields[i].type) != std::string::npos ? " REAL" : " TEXT");
      exec(create + ")");
      for (int r = 1; r <= d.rows; ++r) {
        std::vector<std::pair<int, Value>> values;
        std::string insert = std::string("INSERT INTO ") + d.name + " VALUES(";
        for (size_t i = 0; i < d.fields.size(); ++i) {
          const FieldDef& f = d.fields[i];
          Value v;
          std::string lit;
          if (i == 0) {
            v = Value::number(r), lit = std::to_string(r);
          } else if (maybeNull()) {
            v = Value::null(static_cast<Type>(f.type)), lit = "NULL";
          } else if (f.type == 'C') {
            std::string w = words[pick(6)];
            v = Value::text(w), lit = "'" + w + "'";
          } else if (f.type == 'D') {
            int day = pick(40);
            v = Value::date(julianFromYmd(2023, 1, 1) + day);
            lit = "'" + canon(v) + "'";
          } else if (f.type == 'I') {
            int x = pick(21) - 10;
            v = Value::integer(x), lit = std::to_string(x);
          } else if (f.type == 'Y') {
            double x = (pick(20001) - 10000) / 100.0;
            v = Value::currencyFrom(x), lit = canon(x);
          } else if (f.type == 'F' || f.type == 'B') {
            double x = (pick(4001) - 2000) / 100.0;
            v = f.type == 'F' ? Value::floatNumber(x, f.width, f.decimals) : Value::doubleNumber(x, f.decimals);
            lit = canon(x);
          } else if (f.decimals) {
            double x = (pick(20001) - 10000) / 100.0;
            if (f.name == "Z") x = pick(200) / 10.0;
            v = Value::number(x, f.width, f.decimals), lit = canon(x);
          } else {
            int x = f.name == "T1ID" ? pick(70) : f.name == "T2ID" ? pick(90) : pick(10);
            if (f.name == "T1ID" && std::string(d.name) == "t5") x = pick(30) * 2;  // duplicates, and ids never found
            v = Value::number(x), lit = std::to_string(x);
          }
          values.emplace_back(static_cast<int>(i), v);
          insert += (i ? "," : "") + lit;
        }
        a.appendBlank();
        a.replace(values);
        exec(insert + ")");
      }
    }
  }
  void TearDown() override { sqlite3_close(db_); }

  void exec(const std::string& sql) { ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

  Table theirs(const std::string& sql) {
    Table out;
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db_) << ": " << sql;
    while (st && sqlite3_step(st) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        switch (sqlite3_column_type(st, c)) {
          case SQLITE_NULL: row.push_back("NULL"); break;
          case SQLITE_INTEGER:
          case SQLITE_FLOAT: row.push_back(canon(sqlite3_column_double(st, c))); break;
          default: row.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
        }
      }
      out.push_back(row);
    }
    sqlite3_finalize(st);
    return out;
  }

  Table ours(const std::string& sql) {
    ResultSet rs = Sql::query(sql);
    Table out;
    for (const auto& r : rs.rows) {
      std::vector<std::string> row;
      for (const Value& v : r) row.push_back(canon(v));
      out.push_back(row);
    }
    return out;
  }

  std::unique_ptr<TestRuntime> rt_;
  sqlite3* db_ = nullptr;
};

struct Case {
  const char* ours;
  const char* theirs;  // nullptr: the same text
  bool ordered;
};

const Case kCases[] = {
    // one table
    {"SELECT * FROM t1", nullptr, false},
    {"SELECT id, g, x FROM t1 WHERE x > 10 AND g = 'ab'", nullptr, false},
    {"SELECT id FROM t1 WHERE g = 'ab' OR x < -50", nullptr, false},
    {"SELECT id FROM t1 WHERE NOT (x > 0)", nullptr, false},
    {"SELECT id, x * 2 + 1 FROM t1 WHERE x BETWEEN -20 AND 30", nullptr, false},
    {"SELECT id FROM t1 WHERE x NOT BETWEEN -20 AND 30", nullptr, false},
    {"SELECT id FROM t1 WHERE g IN ('ab', 'cd')", nullptr, false},
    {"SELECT id FROM t1 WHERE g NOT IN ('ab', 'cd')", nullptr, false},
    {"SELECT id FROM t1 WHERE g LIKE 'a%'", nullptr, false},
    {"SELECT id FROM t1 WHERE g LIKE '_b%' OR g LIKE '% a'", nullptr, false},
    {"SELECT id FROM t1 WHERE g IS NULL", nullptr, false},
    {"SELECT id FROM t1 WHERE x IS NOT NULL AND d IS NULL", nullptr, false},
    {"SELECT id FROM t1 WHERE d >= {^2023-01-20}", "SELECT id FROM t1 WHERE d >= '2023-01-20'", false},
    {"SELECT DISTINCT g FROM t1", nullptr, false},
    {"SELECT DISTINCT g, d FROM t1 WHERE x > 0", nullptr, false},
    {"SELECT id, g FROM t1 ORDER BY id DESC", nullptr, true},
    {"SELECT g, id FROM t1 ORDER BY 1, 2 DESC", nullptr, true},
    {"SELECT id, x FROM t1 ORDER BY x, id", nullptr, true},
    {"SELECT TOP 5 id, x FROM t1 ORDER BY x DESC, id", "SELECT id, x FROM t1 ORDER BY x DESC, id LIMIT 5", true},
    {"SELECT TOP 10 PERCENT id FROM t1 ORDER BY id", "SELECT id FROM t1 ORDER BY id LIMIT 6", true},
    // aggregates and grouping
    {"SELECT COUNT(*), COUNT(x), SUM(x), MIN(x), MAX(x) FROM t1", nullptr, false},
    {"SELECT AVG(x) FROM t1 WHERE g = 'b'", nullptr, false},
    {"SELECT COUNT(*), SUM(x) FROM t1 WHERE id < 0", nullptr, false},
    {"SELECT g, COUNT(*), SUM(x), AVG(x) FROM t1 GROUP BY g", nullptr, false},
    {"SELECT g, COUNT(DISTINCT d) FROM t1 GROUP BY g", nullptr, false},
    {"SELECT g, d, MAX(x) FROM t1 GROUP BY g, d", nullptr, false},
    {"SELECT g, COUNT(*) AS n FROM t1 GROUP BY g HAVING COUNT(*) > 9", nullptr, false},
    {"SELECT g, SUM(x) AS total FROM t1 GROUP BY 1 HAVING SUM(x) > 0 ORDER BY 2 DESC", nullptr, true},
    {"SELECT y, COUNT(*) FROM t2 GROUP BY y ORDER BY y", nullptr, true},
    {"SELECT MIN(g), MAX(g), MIN(d), MAX(d) FROM t1", nullptr, false},
    // joins
    {"SELECT t1.id, t2.id FROM t1, t2 WHERE t1.id = t2.t1id", nullptr, false},
    {"SELECT a.id, b.id FROM t1 a INNER JOIN t2 b ON a.id = b.t1id AND b.y > 3", nullptr, false},
    {"SELECT a.id, b.id, c.id FROM t1 a JOIN t2 b ON a.id = b.t1id JOIN t3 c ON c.t2id = b.id", nullptr, false},
    {"SELECT a.g, SUM(c.z), COUNT(*) FROM t1 a, t2 b, t3 c WHERE a.id = b.t1id AND b.id = c.t2id GROUP BY a.g",
     nullptr, false},
    {"SELECT a.id, b.id FROM t1 a LEFT JOIN t2 b ON a.id = b.t1id", nullptr, false},
    {"SELECT a.id, b.id FROM t1 a LEFT OUTER JOIN t2 b ON a.id = b.t1id AND b.s = 'ab' WHERE a.x > 0", nullptr, false},
    {"SELECT a.id, b.id FROM t1 a RIGHT JOIN t2 b ON a.id = b.t1id", nullptr, false},
    {"SELECT a.id, b.id FROM t1 a FULL JOIN t2 b ON a.id = b.t1id", nullptr, false},
    {"SELECT a.id, b.id, c.id FROM t1 a LEFT JOIN t2 b ON a.id = b.t1id LEFT JOIN t3 c ON c.t2id = b.id", nullptr,
     false},
    {"SELECT a.id, b.id FROM t1 a JOIN t2 b ON a.id < b.t1id AND b.y = a.id", nullptr, false},
    {"SELECT a.id, b.id FROM t1 a, t1 b WHERE a.g = b.g AND a.id < b.id", nullptr, false},
    {"SELECT a.id, COUNT(b.id) FROM t1 a LEFT JOIN t2 b ON b.t1id = a.id GROUP BY a.id", nullptr, false},
    {"SELECT a.id, b.y FROM t1 a LEFT JOIN t2 b ON a.id = b.t1id WHERE b.y IS NULL", nullptr, false},
    // Keys of more than one column, and keys and aggregates of expressions rather than plain columns.
    {"SELECT b.id, c.id FROM t2 b JOIN t3 c ON c.t2id = b.id AND c.id = b.y", nullptr, false},
    {"SELECT a.id, b.id FROM t1 a LEFT JOIN t2 b ON b.t1id = a.id AND b.y = a.id - 50", nullptr, false},
    {"SELECT a.id, b.id FROM t1 a JOIN t2 b ON b.t1id + 1 = a.id", nullptr, false},
    {"SELECT UPPER(g), COUNT(*), SUM(x * 2), MIN(x + 1) FROM t1 GROUP BY 1", nullptr, false},
    // Conditions of a column and a constant, either way round, on columns that hold nulls; numbers of each
    // kind; keys that one table's row decides, reached through inner and outer joins; groups of one table's
    // columns and of two tables' columns; sums and averages over the rows an outer join leaves empty.
    {"SELECT id FROM t1 WHERE 10 < x AND -30 >= x * -1", nullptr, false},
    {"SELECT id FROM t2 WHERE y <> 3 AND 5 <> t1id", nullptr, false},
    {"SELECT id FROM t2 WHERE y = 4 OR t1id = 7", nullptr, false},
    {"SELECT id FROM t1 WHERE d <= {^2023-01-10} AND {^2023-01-03} < d",
     "SELECT id FROM t1 WHERE d <= '2023-01-10' AND '2023-01-03' < d", false},
    {"SELECT id FROM t1 WHERE d = {^2023-01-05}", "SELECT id FROM t1 WHERE d = '2023-01-05'", false},
    {"SELECT id, i, f, b FROM t4 WHERE i >= 0 AND f < 10.5 AND b <> 0", nullptr, false},
    {"SELECT id FROM t4 WHERE -2 = i OR 3.25 > b", nullptr, false},
    {"SELECT COUNT(*), SUM(i), AVG(i), SUM(f), AVG(b), MIN(b), MAX(f) FROM t4", nullptr, false},
    {"SELECT a.id, d.id FROM t1 a JOIN t4 d ON d.i = a.id", nullptr, false},
    {"SELECT b.id, a.g FROM t2 b JOIN t1 a ON a.id = b.t1id", nullptr, false},
    {"SELECT b.id, a.g, c.id FROM t2 b LEFT JOIN t1 a ON a.id = b.t1id LEFT JOIN t3 c ON c.id = a.id", nullptr,
     false},
    {"SELECT i, COUNT(*), SUM(b) FROM t4 GROUP BY i", nullptr, false},
    {"SELECT a.id, b.id, c.id FROM t1 a JOIN t2 b ON b.t1id = a.id JOIN t1 c ON c.g = a.g", nullptr, false},
    {"SELECT a.id, b.id, c.id FROM t1 a JOIN t2 b ON b.t1id = a.id JOIN t3 c ON c.t2id = b.id AND c.id = a.id",
     nullptr, false},
    {"SELECT a.id, b.id, c.id FROM t1 a RIGHT JOIN t2 b ON a.id = b.t1id LEFT JOIN t3 c ON c.t2id = a.id", nullptr,
     false},
    {"SELECT b.s, COUNT(*), COUNT(b.id) FROM t1 a LEFT JOIN t2 b ON b.t1id = a.id GROUP BY b.s", nullptr, false},
    {"SELECT a.g, b.s, COUNT(*), SUM(b.y) FROM t1 a JOIN t2 b ON b.t1id = a.id GROUP BY a.g, b.s", nullptr, false},
    {"SELECT a.g, SUM(b.y), AVG(b.y), COUNT(*) FROM t1 a LEFT JOIN t2 b ON b.t1id = a.id GROUP BY a.g", nullptr,
     false},
    // unions and sub-queries
    {"SELECT g FROM t1 UNION SELECT s FROM t2", nullptr, false},
    {"SELECT g FROM t1 UNION ALL SELECT s FROM t2", nullptr, false},
    {"SELECT id, g FROM t1 WHERE x > 50 UNION SELECT id, s FROM t2 WHERE y > 8 ORDER BY 1, 2", nullptr, true},
    {"SELECT id FROM t1 WHERE id IN (SELECT t1id FROM t2 WHERE y > 5)", nullptr, false},
    {"SELECT id FROM t1 WHERE id NOT IN (SELECT t1id FROM t2 WHERE t1id IS NOT NULL)", nullptr, false},
    {"SELECT id FROM t1 WHERE id NOT IN (SELECT t1id FROM t2)", nullptr, false},
    {"SELECT id FROM t1 a WHERE EXISTS (SELECT * FROM t2 b WHERE b.t1id = a.id AND b.y > 5)", nullptr, false},
    {"SELECT id FROM t1 a WHERE NOT EXISTS (SELECT * FROM t2 b WHERE b.t1id = a.id)", nullptr, false},
    {"SELECT id FROM t1 WHERE x > (SELECT AVG(x) FROM t1)", nullptr, false},
    {"SELECT id, (SELECT COUNT(*) FROM t2 WHERE t2.t1id = t1.id) FROM t1", nullptr, false},
};

TEST_F(Differential, SameResultsAsSqlite) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.ours);
    Table a = ours(c.ours), b = theirs(c.theirs ? c.theirs : c.ours);
    if (!c.ordered) {
      std::sort(a.begin(), a.end());
      std::sort(b.begin(), b.end());
    }
    EXPECT_EQ(a, b);
  }
}

// Sorts on keys whose distinct values fit one number together, and on more keys than fit, in both
// directions and with nulls, come out in SQLite's order.
TEST_F(Differential, SortsOnFewAndOnManyKeys) {
  const char* statements[] = {
      "SELECT id, x FROM t1 ORDER BY x DESC, id",
      "SELECT id, g, d FROM t1 ORDER BY g DESC, d, id DESC",
      "SELECT id FROM t2 ORDER BY y, t1id DESC, id, id + 1, id + 2, id + 3, id + 4, id + 5, id + 6, id + 7, id + 8",
      "SELECT id FROM t2 ORDER BY y DESC, t1id, id DESC, id + 1, id + 2, id + 3, id + 4, id + 5, id + 6, id + 7, id + 8",
  };
  for (const char* sql : statements) {
    SCOPED_TRACE(sql);
    EXPECT_EQ(ours(sql), theirs(sql));
  }
}

// A cursor whose columns are columns of the tables is written straight from the combined rows: its records
// hold what the result rows hold, in the same order (equal keys keep theirs), under either collation and
// either SET ANSI, within a row cap; its structure is the result's; and SQLite finds the same rows.
TEST_F(Differential, CursorsWrittenFromTheCombinedRows) {
  const char* statements[] = {
      "SELECT * FROM t1 ORDER BY g, d",
      "SELECT id, g FROM t1 WHERE x > 0",
      "SELECT a.id, b.s, a.x FROM t1 a LEFT JOIN t2 b ON a.id = b.t1id ORDER BY b.s DESC, a.x",
      "SELECT b.id, a.g, a.d FROM t1 a RIGHT JOIN t2 b ON a.id = b.t1id ORDER BY a.g, a.d DESC",
      "SELECT a.id, c.id FROM t1 a FULL JOIN t3 c ON c.t2id = a.id ORDER BY c.z",
      "SELECT a.id AS aid, b.id FROM t1 a JOIN t2 b ON a.id = b.t1id ORDER BY b.y DESC, a.d",
      "SELECT id, i, f, b FROM t4 WHERE i <> 0 ORDER BY b DESC, i",
  };
  auto cursorRows = [](Table& rows, std::vector<ResultColumn>& columns) {
    rt::Table& t = session().find("r")->table();
    for (uint32_t r = 1; r <= t.recordCount(); ++r) {
      const char* rec = t.record(r);
      std::vector<std::string> row;
      for (int f = 0; f < t.fieldCount(); ++f) row.push_back(canon(t.get(rec, f)));
      rows.push_back(row);
    }
    for (const FieldDef& f : t.fields()) columns.push_back(ResultColumn{f.name, f.type, f.width, f.decimals, f.nullable});
  };
  for (const char* collate : {"MACHINE", "GENERAL"})
    for (bool ansi : {true, false})
      for (uint32_t cap : {0u, 5u})
        for (const char* sql : statements) {
          SCOPED_TRACE(std::string(sql) + " collate " + collate + (ansi ? " ansi" : "") + " cap " + std::to_string(cap));
          (*rt_)->sets().collate = collate;
          (*rt_)->sets().ansi = ansi;
          const ResultSet want = Sql::query(sql, {cap, false});
          EXPECT_EQ(Sql::execute(std::string(sql) + " INTO CURSOR r", {cap, false}), want.rows.size());
          Table got;
          std::vector<ResultColumn> columns;
          cursorRows(got, columns);
          Table expected;
          for (const auto& r : want.rows) {
            std::vector<std::string> row;
            for (const Value& v : r) row.push_back(canon(v));
            expected.push_back(row);
          }
          EXPECT_EQ(got, expected);
          EXPECT_EQ(columns, want.columns);
          if (cap == 0 && ansi) {
            Table b = theirs(sql);
            std::sort(got.begin(), got.end());
            std::sort(b.begin(), b.end());
            EXPECT_EQ(got, b);
          }
        }
}

// A table file far longer than what a table reads ahead at once, with deleted records and nulls: the
// conditions decided while the file is read agree with SQLite under SET DELETED OFF and ON, at the edges of
// every block read.
TEST_F(Differential, LongTableFilesWithDeletedRecords) {
  testing::TempDir dir;
  std::mt19937 rng(99);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  exec("CREATE TABLE long(id REAL, x REAL, d TEXT, g TEXT, del INTEGER)");
  exec("BEGIN");
  {
    auto t = rt::Table::create(dir.file("long.dbf"), {fd("ID", 'N', 6), fd("X", 'N', 8, 2), fd("D", 'D', 8), fd("G", 'C', 4)});
    for (int r = 1; r <= 30000; ++r) {
      std::string rec = t->blankRecord();
      const bool del = pick(7) == 0, nullX = pick(10) == 0;
      const double x = (pick(20001) - 10000) / 100.0;
      const int32_t day = julianFromYmd(2023, 1, 1) + pick(60);
      const std::string g = pick(2) ? "ab " : "b";  // texts with and without trailing blanks
      t->put(rec, 0, Value::number(r));
      if (!nullX) t->put(rec, 1, Value::number(x, 8, 2));
      t->put(rec, 2, Value::date(day));
      t->put(rec, 3, Value::text(g));
      if (del) rec[0] = '*';
      t->append(rec);
      exec("INSERT INTO long VALUES(" + std::to_string(r) + "," + (nullX ? "NULL" : canon(x)) + ",'" +
           canon(Value::date(day)) + "','" + (g == "b" ? "b" : "ab") + "'," + (del ? "1" : "0") + ")");
    }
  }
  exec("COMMIT");
  UseOptions o;
  o.area = 0;
  o.alias = "long";
  session().use(dir.file("long.dbf"), o);
  struct LongCase {
    const char* ours;
    const char* theirs;  // with `del = 0` where deleted rows are hidden
  } cases[] = {
      {"SELECT id, x, g FROM long", "SELECT id, x, g FROM long"},
      {"SELECT id, x FROM long WHERE x > 10", "SELECT id, x FROM long WHERE x > 10"},
      {"SELECT id FROM long WHERE x <= -5 AND d >= {^2023-02-01}",
       "SELECT id FROM long WHERE x <= -5 AND d >= '2023-02-01'"},
      {"SELECT id FROM long WHERE {^2023-01-10} = d AND g = 'ab'", "SELECT id FROM long WHERE '2023-01-10' = d AND g = 'ab'"},
      {"SELECT g, COUNT(*), SUM(x) FROM long WHERE x <> 0 GROUP BY g", "SELECT g, COUNT(*), SUM(x) FROM long WHERE x <> 0 GROUP BY g"},
  };
  for (bool hide : {false, true}) {
    (*rt_)->sets().deleted = hide;
    for (const LongCase& c : cases) {
      SCOPED_TRACE(std::string(c.ours) + (hide ? " (SET DELETED ON)" : ""));
      std::string theirsSql = c.theirs;
      if (hide) {
        const size_t at = theirsSql.find(" WHERE ");
        const size_t group = theirsSql.find(" GROUP BY ");
        if (at != std::string::npos) theirsSql.replace(at, 7, " WHERE del = 0 AND ");
        else theirsSql.insert(group == std::string::npos ? theirsSql.size() : group, " WHERE del = 0");
      }
      Table a = ours(c.ours), b = theirs(theirsSql);
      std::sort(a.begin(), a.end());
      std::sort(b.begin(), b.end());
      EXPECT_EQ(a, b);
    }
  }
}

// Dates compared with constants while a table file is read: valid dates, blank ones, bytes that are no valid
// date (which read as the empty date), nulls and deleted records, across several read windows; every
// comparison both ways round against dates before, at, inside and after the table's and the empty date;
// with the date read by the condition alone and kept for the sort as well.
TEST_F(Differential, DatesComparedWithConstants) {
  testing::TempDir dir;
  std::mt19937 rng(5);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  exec("CREATE TABLE dates(id REAL, d TEXT, del INTEGER)");
  exec("BEGIN");
  {
    auto t = rt::Table::create(dir.file("dates.dbf"), {fd("ID", 'N', 6), fd("D", 'D', 8)});
    const int offset = t->fields()[1].offset;
    const char* noDates[] = {"20231301", "20230230", "00000101", "20230100", "2023-1-1", "abcdefgh", "99999999"};
    for (int r = 1; r <= 20000; ++r) {
      std::string rec = t->blankRecord();
      t->put(rec, 0, Value::number(r));
      std::string sqlite = "''";
      const int kind = pick(20);
      if (kind == 0) {
        sqlite = "NULL";  // the blank record's date is null
      } else {
        t->put(rec, 1, Value::date(0));
        if (kind == 1) {
          // blank
        } else if (kind == 2) {
          rec.replace(static_cast<size_t>(offset), 8, noDates[pick(7)]);
        } else {
          const Value day = Value::date(julianFromYmd(2023, 1, 1) + pick(60));
          t->put(rec, 1, day);
          sqlite = "'" + canon(day) + "'";
        }
      }
      const bool del = pick(9) == 0;
      if (del) rec[0] = '*';
      t->append(rec);
      exec("INSERT INTO dates VALUES(" + std::to_string(r) + "," + sqlite + "," + (del ? "1" : "0") + ")");
    }
  }
  exec("COMMIT");
  UseOptions o;
  o.area = 0;
  o.alias = "dates";
  session().use(dir.file("dates.dbf"), o);
  const std::pair<const char*, const char*> constants[] = {{"{^2022-12-31}", "'2022-12-31'"}, {"{^2023-01-01}", "'2023-01-01'"},
                                                           {"{^2023-01-31}", "'2023-01-31'"}, {"{^2023-03-01}", "'2023-03-01'"},
                                                           {"{^2024-01-01}", "'2024-01-01'"}, {"{}", "''"}};
  const std::pair<const char*, const char*> ops[] = {{"<", ">"}, {"<=", ">="}, {"=", "="}, {"<>", "<>"}, {">=", "<="}, {">", "<"}};
  for (bool hide : {false, true}) {
    (*rt_)->sets().deleted = hide;
    for (const auto& [ourDate, theirDate] : constants)
      for (const auto& [op, turned] : ops)
        for (bool roundabout : {false, true})
          for (bool sorted : {false, true}) {
            const std::string cond = roundabout ? std::string(" ") + turned + " d" : std::string("d ") + op + " ";
            auto statement = [&](const char* constant) {
              return std::string("SELECT id FROM dates WHERE ") + (hide ? "del = 0 AND " : "") +
                     (roundabout ? constant + cond : cond + constant) + (sorted ? " ORDER BY d, id" : "");
            };
            std::string mine = statement(ourDate);
            if (hide) mine.replace(mine.find("del = 0 AND "), 12, "");
            SCOPED_TRACE(mine + (hide ? " (SET DELETED ON)" : ""));
            Table a = ours(mine), b = theirs(statement(theirDate));
            if (!sorted) {
              std::sort(a.begin(), a.end());
              std::sort(b.begin(), b.end());
            }
            EXPECT_EQ(a, b);
          }
  }
}

// Groupings fed by joins that their keys alone decide: chains of two and three joins (inner, comma and
// left), keys that find nothing or several rows, null keys, number and text keys (the texts padded to
// different widths), groups on the first and on the last table's columns, every aggregate over every kind of
// number and dates, and empty results. Each agrees with SQLite, and row for row (in the same order, with the
// same types and widths) with the same statement made to combine its rows in full by a condition on no table.
TEST_F(Differential, GroupsOfJoinsDecidedByTheirKeys) {
  const char* statements[] = {
      "SELECT c.z, COUNT(*), SUM(a.x), AVG(b.y) FROM t1 a JOIN t2 b ON b.t1id = a.id JOIN t3 c ON c.t2id = b.id "
      "GROUP BY c.z",
      "SELECT a.g, COUNT(*), SUM(c.z), AVG(c.z), MIN(a.d), MAX(a.d), MIN(b.s) FROM t1 a JOIN t2 b ON b.t1id = a.id "
      "JOIN t3 c ON c.t2id = b.id GROUP BY a.g",
      "SELECT d.i, COUNT(*), SUM(d.i), AVG(d.f), MIN(d.b), MAX(b.y), SUM(d.b) FROM t1 a JOIN t2 b ON b.t1id = a.id "
      "JOIN t3 c ON c.t2id = b.id JOIN t4 d ON d.id = c.id GROUP BY d.i",
      "SELECT a.g, c.z, COUNT(*), MAX(c.id) FROM t2 b JOIN t1 a ON a.id = b.t1id JOIN t3 c ON c.t2id = b.id "
      "GROUP BY a.g, c.z",
      "SELECT a.g, COUNT(*), SUM(b.y) FROM t1 a, t2 b, t3 c WHERE b.t1id = a.id AND c.t2id = b.id AND a.x > 0 "
      "AND c.z < 15 GROUP BY a.g",
      "SELECT a.g, COUNT(*), SUM(e.m), AVG(e.m), MIN(e.m), MAX(e.m) FROM t1 a JOIN t5 e ON e.t1id = a.id GROUP BY a.g",
      "SELECT e.g, COUNT(*), SUM(a.x), MIN(a.d) FROM t1 a JOIN t5 e ON e.g = a.g GROUP BY e.g",
      "SELECT b.s, COUNT(*), SUM(a.x), MAX(e.m) FROM t1 a JOIN t2 b ON b.s = a.g JOIN t5 e ON e.t1id = b.id "
      "GROUP BY b.s",
      "SELECT c.z, COUNT(*), COUNT(b.id), SUM(a.x) FROM t1 a LEFT JOIN t2 b ON b.t1id = a.id LEFT JOIN t3 c "
      "ON c.t2id = b.id GROUP BY c.z",
      "SELECT a.g, COUNT(*), COUNT(DISTINCT b.y), SUM(c.z) FROM t1 a JOIN t2 b ON b.t1id = a.id LEFT JOIN t3 c "
      "ON c.t2id = b.id GROUP BY a.g HAVING COUNT(*) > 2",
      "SELECT COUNT(*), SUM(c.z), MIN(b.y), MAX(a.d) FROM t1 a JOIN t2 b ON b.t1id = a.id JOIN t3 c ON c.t2id = b.id",
      "SELECT COUNT(*), SUM(b.y), AVG(e.m) FROM t1 a JOIN t2 b ON b.t1id = a.id JOIN t5 e ON e.t1id = a.id "
      "WHERE a.x > 1000",
      "SELECT a.g, COUNT(*) FROM t1 a JOIN t2 b ON b.t1id = a.id WHERE b.y > 1000 GROUP BY a.g",
      "SELECT a.g, COUNT(*) FROM t1 a JOIN t5 e ON e.t1id = a.id WHERE a.id > 59 GROUP BY a.g",
  };
  // The same statement with a condition that names no table, which makes the rows be combined in full first.
  auto combinedInFull = [](std::string sql) {
    const size_t where = sql.find(" WHERE ");
    if (where != std::string::npos) return sql.replace(where, 7, " WHERE 1 = 1 AND ");
    const size_t group = sql.find(" GROUP BY ");
    return sql.insert(group == std::string::npos ? sql.size() : group, " WHERE 1 = 1");
  };
  auto text = [](const std::vector<Value>& row) {
    std::string out;
    for (const Value& v : row)
      out += std::string(1, static_cast<char>(v.type())) + std::to_string(v.width()) + "," + std::to_string(v.decimals()) +
             ":" + canon(v) + " ";
    return out;
  };
  for (bool ansi : {true, false})
    for (const char* sql : statements) {
      SCOPED_TRACE(std::string(sql) + (ansi ? "" : " (SET ANSI OFF)"));
      (*rt_)->sets().ansi = ansi;
      const ResultSet got = Sql::query(sql), full = Sql::query(combinedInFull(sql));
      EXPECT_EQ(got.columns, full.columns);
      ASSERT_EQ(got.rows.size(), full.rows.size());
      for (size_t r = 0; r < got.rows.size(); ++r) EXPECT_EQ(text(got.rows[r]), text(full.rows[r])) << "row " << r;
      if (!ansi) continue;  // SQLite compares whole texts
      Table a = ours(sql), b = theirs(sql);
      std::sort(a.begin(), a.end());
      std::sort(b.begin(), b.end());
      EXPECT_EQ(a, b);
    }
}

// Under the older engine level a grouping's other columns come from the last row of its group, the order the
// joins combine the rows in deciding which that is.
TEST_F(Differential, GroupsOfJoinsKeepTheirLastRows) {
  (*rt_)->sets().engineBehavior = 70;
  const char* sql =
      "SELECT a.g, b.id, c.id, c.z, COUNT(*) FROM t1 a JOIN t2 b ON b.t1id = a.id LEFT JOIN t3 c ON c.t2id = b.id "
      "GROUP BY a.g HAVING c.z IS NULL OR c.z > 2";
  const ResultSet got = Sql::query(sql);
  const ResultSet full = Sql::query(std::string(sql).replace(std::string(sql).find(" GROUP BY "), 0, " WHERE 1 = 1"));
  ASSERT_FALSE(got.rows.empty());
  ASSERT_EQ(got.rows.size(), full.rows.size());
  for (size_t r = 0; r < got.rows.size(); ++r)
    for (size_t c = 0; c < got.rows[r].size(); ++c) EXPECT_TRUE(got.rows[r][c].identical(full.rows[r][c])) << r << "," << c;
  // The last row SQLite would take for each group: the highest (a.id, b.id, c.id) in the order rows are combined.
  Table last = theirs(
      "SELECT a.g, b.id, c.id, c.z FROM t1 a JOIN t2 b ON b.t1id = a.id LEFT JOIN t3 c ON c.t2id = b.id "
      "ORDER BY a.id, b.id, c.id");
  std::map<std::string, std::vector<std::string>> byGroup;
  for (const auto& row : last) byGroup[row[0]] = row;
  Table mine = ours(sql);
  for (const auto& row : mine) {
    SCOPED_TRACE(row[0]);
    ASSERT_TRUE(byGroup.count(row[0]));
    EXPECT_EQ(std::vector<std::string>(row.begin(), row.begin() + 4), byGroup[row[0]]);
  }
}

// The values a grouping over joins makes carry the types, widths and decimals of their aggregates: COUNT's
// ten digits, a sum's decimals those of its column, an average's four more, currency kept as currency.
TEST_F(Differential, AggregatesOfJoinsKeepTheirTypes) {
  struct TypeCase {
    const char* sql;
    std::vector<std::string> kinds;  // "type width,decimals" of each column's values that are not null
  } cases[] = {
      {"SELECT a.g, COUNT(*), SUM(a.x), AVG(a.x), SUM(c.z), AVG(c.z), MAX(b.y), MIN(a.d) FROM t1 a "
       "JOIN t2 b ON b.t1id = a.id JOIN t3 c ON c.t2id = b.id GROUP BY a.g",
       {"C", "N10,0", "N-1,2", "N-1,6", "N-1,1", "N-1,5", "N6,0", "D-1,-1"}},
      {"SELECT e.g, COUNT(e.m), SUM(e.m), AVG(e.m), SUM(d.i), AVG(d.i), SUM(d.b), MAX(d.f) FROM t5 e "
       "JOIN t4 d ON d.id = e.t1id GROUP BY e.g",
       {"C", "N10,0", "Y", "Y", "N-1,0", "N-1,4", "N-1,2", "F10,3"}},
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.sql);
    const ResultSet rs = Sql::query(c.sql);
    ASSERT_FALSE(rs.rows.empty());
    for (const auto& row : rs.rows)
      for (size_t i = 0; i < row.size(); ++i) {
        if (row[i].isNull()) continue;
        const std::string kind = std::string(1, static_cast<char>(row[i].type())) +
                                 (c.kinds[i].size() > 1 ? std::to_string(row[i].width()) + "," + std::to_string(row[i].decimals()) : "");
        EXPECT_EQ(kind, c.kinds[i]) << "column " << i + 1;
      }
  }
}

// Number fields of several widths and decimals read from a table file: values as the table writes them
// (negative, zero, with and without places, more digits than most) and bytes other writers leave (blanks,
// stars, signs, exponents, other places, text after the number, numbers not aligned), which read as the C
// library reads them; nulls and deleted records; conditions both ways round, across several read windows.
TEST_F(Differential, NumbersInEveryForm) {
  testing::TempDir dir;
  std::mt19937 rng(17);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const std::vector<FieldDef> fields = {fd("ID", 'N', 6),      fd("A", 'N', 8),      fd("B", 'N', 12, 2), fd("C", 'N', 10, 4),
                                        fd("D", 'N', 16, 3), fd("E", 'F', 9, 1), fd("G", 'N', 5, 1),  fd("H", 'N', 14, 8)};
  exec("CREATE TABLE nums(id REAL, a REAL, b REAL, c REAL, d REAL, e REAL, g REAL, h REAL, del INTEGER)");
  exec("BEGIN");
  {
    auto t = rt::Table::create(dir.file("nums.dbf"), fields);
    const char* others[] = {"*", "", "12.5 ", "1.5E3", "+12.50", "- 5", "12-3", "12 34", ".5", "-.5", "--5",
                            "12.345", "1,5", "0x1A", "-0", "7."};
    for (int r = 1; r <= 20000; ++r) {
      std::string rec = t->blankRecord();
      std::string insert = "INSERT INTO nums VALUES(" + std::to_string(r);
      t->put(rec, 0, Value::number(r));
      for (size_t i = 1; i < fields.size(); ++i) {
        const FieldDef& f = t->fields()[i];
        const int kind = pick(10);
        if (kind == 0) {  // null: the blank record's
          insert += ",NULL";
          continue;
        }
        t->put(rec, static_cast<int>(i), Value::number(0));
        if (kind == 1) {
          std::string text = others[pick(16)];
          if (text == "*") text.assign(static_cast<size_t>(f.width), '*');
          const bool left = pick(4) == 0;
          while (text.size() < static_cast<size_t>(f.width)) text.insert(left ? text.size() : 0, " ");
          text.resize(static_cast<size_t>(f.width));
          rec.replace(static_cast<size_t>(f.offset), text.size(), text);
        } else {
          double places = 1;
          for (int k = 0; k < f.decimals; ++k) places *= 10;
          const double limit = std::min(1e9, std::pow(10.0, f.width - f.decimals - (f.decimals ? 2 : 1)));
          const double x = std::round((static_cast<double>(rng() % 2000001) / 1000000.0 - 1) * limit * places) / places;
          t->put(rec, static_cast<int>(i), f.type == 'F' ? Value::floatNumber(x, f.width, f.decimals)
                                                          : Value::number(x, f.width, f.decimals));
        }
        const std::string bytes = rec.substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.width));
        insert += "," + canon(std::strtod(bytes.c_str(), nullptr));
      }
      const bool del = pick(8) == 0;
      if (del) rec[0] = '*';
      t->append(rec);
      exec(insert + "," + (del ? "1" : "0") + ")");
    }
  }
  exec("COMMIT");
  UseOptions o;
  o.area = 0;
  o.alias = "nums";
  session().use(dir.file("nums.dbf"), o);
  const char* statements[] = {
      "SELECT id, a, b, c, d, e, g, h FROM nums",
      "SELECT id, b, d FROM nums WHERE b > 10",
      "SELECT id FROM nums WHERE 10 < b AND c <> 0",
      "SELECT id, a FROM nums WHERE a = 0",
      "SELECT id FROM nums WHERE 0 = a AND -5 >= d",
      "SELECT id, e FROM nums WHERE e < 0.5 AND g >= -10",
      "SELECT id FROM nums WHERE h <= 0.25 AND 12 > e",
      "SELECT COUNT(*), COUNT(b), SUM(a), SUM(b), SUM(c), SUM(d), SUM(e), SUM(g), SUM(h) FROM nums",
      "SELECT COUNT(*), SUM(b) FROM nums WHERE d > 0",
  };
  for (bool hide : {false, true}) {
    (*rt_)->sets().deleted = hide;
    for (const char* sql : statements) {
      SCOPED_TRACE(std::string(sql) + (hide ? " (SET DELETED ON)" : ""));
      std::string theirsSql = sql;
      if (hide) {
        const size_t at = theirsSql.find(" WHERE ");
        if (at != std::string::npos) theirsSql.replace(at, 7, " WHERE del = 0 AND ");
        else theirsSql += " WHERE del = 0";
      }
      Table a = ours(sql), b = theirs(theirsSql);
      std::sort(a.begin(), a.end());
      std::sort(b.begin(), b.end());
      EXPECT_EQ(a, b);
    }
  }
}

}  // namespace
}  // namespace rt
