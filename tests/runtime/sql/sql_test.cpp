// The SQL engine over small cursors: result columns, the rules the platform's engine follows (SET ANSI,
// engine level, deleted rows, stable order), where results go, changes, and the errors of bad statements.

#include "runtime/sql/sql.h"

#include "runtime/sql/indexuse.h"

#include <gtest/gtest.h>

#include "runtime/error.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/index/indexes.h"
#include "runtime/names/names.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/value/date.h"
#include "../table/tempdir.h"

namespace rt {
namespace {

using testing::errorOf;

FieldDef fd(const char* name, char type, int width = 0, int dec = 0, bool nullable = false) {
  FieldDef f;
  f.name = name, f.type = type, f.width = width, f.decimals = dec, f.nullable = nullable;
  return f;
}

class SqlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WorkArea& e = session().createCursor(
        "emp", {fd("ID", 'N', 5), fd("NAME", 'C', 10), fd("DEPT", 'N', 4, 0, true), fd("SALARY", 'N', 8, 2),
                fd("HIRED", 'D')});
    struct Row {
      int id;
      const char* name;
      int dept;  // 0: null
      double salary;
    } rows[] = {{1, "Al", 1, 1000}, {2, "Alice", 2, 1500.5}, {3, "Bob", 1, 900}, {4, "Carl", 0, 1200},
                {5, "Dora", 2, 800}, {6, "Eve", 1, 1000}};
    for (const Row& r : rows) {
      e.appendBlank();
      e.replace(std::vector<std::pair<int, Value>>{
          {0, Value::number(r.id)},
          {1, Value::text(r.name)},
          {2, r.dept ? Value::number(r.dept) : Value::null(Type::Number)},
          {3, Value::number(r.salary, 8, 2)},
          {4, Value::date(julianFromYmd(2020, 1, r.id))}});
    }
    WorkArea& d = session().createCursor("dept", {fd("ID", 'N', 4), fd("DNAME", 'C', 8)});
    for (auto [id, name] : {std::pair{1, "Sales"}, std::pair{2, "Lab"}, std::pair{3, "Empty"}}) {
      d.appendBlank();
      d.replace(std::vector<std::pair<int, Value>>{{0, Value::number(id)}, {1, Value::text(name)}});
    }
  }

  // The first column of a result as text (numbers without decimals).
  std::vector<std::string> column(const std::string& sql, size_t col = 0, const SqlLimits& limits = {}) {
    std::vector<std::string> out;
    for (const auto& r : Sql::query(sql, limits).rows) {
      const Value& v = r[col];
      if (v.isNull()) out.push_back("null");
      else if (v.isNumeric()) out.push_back(std::to_string(static_cast<long>(v.asNumber())));
      else {
        std::string s = v.asString();
        while (!s.empty() && s.back() == ' ') s.pop_back();
        out.push_back(s);
      }
    }
    return out;
  }

  TestRuntime t_;
};

using Texts = std::vector<std::string>;

TEST_F(SqlTest, ResultColumnsTakeNamesTypesAndWidthsFromTheirExpressions) {
  ResultSet rs = Sql::query(
      "SELECT e.id, d.id, e.name AS who, e.salary * 2, TRIM(e.name) + '!', e.hired, e.salary > 1000, e.dept "
      "FROM emp e, dept d WHERE e.dept = d.id");
  struct Want {
    const char* name;
    char type;
    int width, decimals;
  } want[] = {{"ID_A", 'N', 5, 0}, {"ID_B", 'N', 4, 0},  {"WHO", 'C', 10, 0}, {"EXP_4", 'N', 7, 2},
              {"EXP_5", 'C', 6, 0}, {"HIRED", 'D', 8, 0}, {"EXP_7", 'L', 1, 0}, {"DEPT", 'N', 4, 0}};
  ASSERT_EQ(rs.columns.size(), std::size(want));
  for (size_t i = 0; i < rs.columns.size(); ++i) {
    SCOPED_TRACE(want[i].name);
    EXPECT_EQ(rs.columns[i].name, want[i].name);
    EXPECT_EQ(rs.columns[i].type, want[i].type);
    EXPECT_EQ(rs.columns[i].width, want[i].width);
    EXPECT_EQ(rs.columns[i].decimals, want[i].decimals);
  }
  EXPECT_EQ(rs.rows.size(), 5u);
  // After AS any word is the column's name, a keyword of the dialect too.
  EXPECT_EQ(Sql::query("SELECT name AS Values FROM emp").columns[0].name, "VALUES");

  rs = Sql::query("SELECT dept, COUNT(*), SUM(salary), AVG(salary), MAX(name) FROM emp GROUP BY dept");
  Texts names;
  std::string types;
  for (const auto& c : rs.columns) names.push_back(c.name), types += c.type + std::to_string(c.width) + "." + std::to_string(c.decimals) + " ";
  EXPECT_EQ(names, (Texts{"DEPT", "EXP_2", "EXP_3", "EXP_4", "EXP_5"}));
  EXPECT_EQ(types, "N4.0 N10.0 N20.2 N20.6 C10.0 ");
  EXPECT_TRUE(rs.columns[0].nullable) << "the null department is a group of its own";
  EXPECT_EQ(rs.rows.size(), 3u);

  // A union's columns hold every block's values.
  rs = Sql::query("SELECT id, dname FROM dept UNION ALL SELECT salary, name FROM emp");
  EXPECT_EQ(rs.columns[0].type, 'N');
  EXPECT_EQ(rs.columns[0].width, 8);
  EXPECT_EQ(rs.columns[0].decimals, 2);
  EXPECT_EQ(rs.columns[1].width, 10);
  EXPECT_EQ(rs.rows.size(), 9u);
}

TEST_F(SqlTest, TextComparisonsFollowSetAnsiNotSetExact) {
  const std::string sql = "SELECT name FROM emp WHERE name = 'Al' ORDER BY id";
  t_->sets().exact = true;
  EXPECT_EQ(column(sql), (Texts{"Al", "Alice"})) << "ANSI OFF compares as far as the shorter text";
  t_->sets().ansi = true;
  t_->sets().exact = false;
  EXPECT_EQ(column(sql), (Texts{"Al"}));
  t_->sets().ansi = false;
  EXPECT_EQ(column("SELECT name FROM emp WHERE name == 'Al'"), (Texts{"Al"})) << "== is exact under any setting";
  EXPECT_EQ(column("SELECT name FROM emp WHERE name IN ('Bo', 'Eve') ORDER BY 1"), (Texts{"Bob", "Eve"}));
  EXPECT_EQ(column("SELECT dname FROM dept WHERE dname IN (SELECT LEFT('Lax', 2) FROM emp)"), (Texts{"Lab"}))
      << "a sub-query's texts match as IN (list) does";
}

TEST_F(SqlTest, LikeTakesAnEscapeCharacterForItsWildcards) {
  WorkArea& c = session().createCursor("codes", {fd("CODE", 'C', 8)});
  for (const char* code : {"a_b", "axb", "50%", "5000", "\xc3\x9c_\xc3\x9f", "\xc3\x9cx\xc3\x9f", "a!b"}) {
    c.appendBlank();
    c.replace("code", Value::text(code));
  }
  const struct {
    const char* where;
    Texts codes;
  } cases[] = {
      {"code LIKE 'a!_b' ESCAPE '!'", {"a_b"}},
      {"code LIKE 'a_b'", {"a!b", "a_b", "axb"}},
      {"code LIKE '50!%' ESCAPE '!'", {"50%"}},
      {"code LIKE '50%' ESCAPE '!'", {"50%", "5000"}},
      {"code LIKE 'a!!b' ESCAPE '!'", {"a!b"}},
      {"code LIKE '%!_%' ESCAPE '!'", {"a_b", "\xc3\x9c_\xc3\x9f"}},
      {"code LIKE '\xc3\x9c\xc3\x9c\xc3\x9c_\xc3\x9f' ESCAPE '\xc3\x9c'", {"\xc3\x9c_\xc3\x9f"}},  // a two-byte escape
      {"code NOT LIKE 'a!_%' ESCAPE '!'", {"50%", "5000", "a!b", "axb", "\xc3\x9c_\xc3\x9f", "\xc3\x9cx\xc3\x9f"}},
      {"code LIKE 'a!_b   ' ESCAPE '!'", {"a_b"}},  // trailing blanks pad as in the field
  };
  for (const auto& k : cases) EXPECT_EQ(column("SELECT code FROM codes WHERE " + std::string(k.where) + " ORDER BY 1"), k.codes) << k.where;
  EXPECT_EQ(column("SELECT code FROM codes WHERE code LIKE 'a!_b' ESCAPE .NULL."), Texts{}) << "an unknown escape matches nothing";
}

TEST_F(SqlTest, EngineLevelDecidesWhetherUngroupedColumnsAreAllowed) {
  const std::string sql = "SELECT dept, name FROM emp WHERE dept IS NOT NULL GROUP BY dept ORDER BY dept";
  EXPECT_EQ(errorOf([&] { Sql::query(sql); }), err::SqlGroupBy);
  EXPECT_EQ(errorOf([&] { Sql::query("SELECT name, COUNT(*) FROM emp"); }), err::SqlGroupBy);
  t_->sets().engineBehavior = 70;
  EXPECT_EQ(column(sql, 1), (Texts{"Eve", "Dora"})) << "the older level takes the group's last row";
  EXPECT_EQ(column("SELECT name, COUNT(*) FROM emp", 1), (Texts{"6"}));
}

TEST_F(SqlTest, OrderIsStableAndPutsNullsFirst) {
  EXPECT_EQ(column("SELECT name FROM emp ORDER BY dept"), (Texts{"Carl", "Al", "Bob", "Eve", "Alice", "Dora"}));
  EXPECT_EQ(column("SELECT name FROM emp ORDER BY dept DESC, salary"),
            (Texts{"Dora", "Alice", "Bob", "Al", "Eve", "Carl"}));
  EXPECT_EQ(column("SELECT name, salary FROM emp ORDER BY salary * -1, id", 0),
            (Texts{"Alice", "Carl", "Al", "Eve", "Bob", "Dora"}))
      << "an expression outside the select list";
  EXPECT_EQ(column("SELECT TOP 2 name FROM emp ORDER BY salary"), (Texts{"Dora", "Bob"}));
  // Al and Eve earn the same: TOP 3 cuts between them, WITH TIES keeps both, also after a UNION.
  EXPECT_EQ(column("SELECT TOP 3 name FROM emp ORDER BY salary"), (Texts{"Dora", "Bob", "Al"}));
  EXPECT_EQ(column("SELECT TOP 3 WITH TIES name FROM emp ORDER BY salary"), (Texts{"Dora", "Bob", "Al", "Eve"}));
  EXPECT_EQ(column("SELECT TOP 50 PERCENT WITH TIES name, salary FROM emp ORDER BY 2 DESC"),
            (Texts{"Alice", "Carl", "Al", "Eve"}));
  EXPECT_EQ(column("SELECT TOP 1 WITH TIES name, salary FROM emp WHERE id < 3 UNION SELECT name, salary FROM emp "
                   "WHERE id > 5 ORDER BY 2"),
            (Texts{"Al", "Eve"}));
}

TEST_F(SqlTest, TextsSortByTheCollation) {
  WorkArea& w = session().createCursor("words", {fd("ID", 'N', 3), fd("WORD", 'C', 8, 0, true)});
  const char* words[] = {"bob", "Al", nullptr, "alice", "AL", "Bob", "al"};
  for (int i = 0; i < 7; ++i) {
    w.appendBlank();
    w.replace(std::vector<std::pair<int, Value>>{
        {0, Value::number(i + 1)}, {1, words[i] ? Value::text(words[i]) : Value::null(Type::Text)}});
  }
  struct Case {
    const char* collate;
    const char* order;
    Texts words;
  } cases[] = {
      // Letter case does not count under GENERAL: equal words keep the order of their rows.
      {"GENERAL", "word", {"null", "Al", "AL", "al", "alice", "bob", "Bob"}},
      {"GENERAL", "word DESC", {"bob", "Bob", "alice", "Al", "AL", "al", "null"}},
      {"GENERAL", "word, id DESC", {"null", "al", "AL", "Al", "alice", "Bob", "bob"}},
      {"MACHINE", "word", {"null", "AL", "Al", "Bob", "al", "alice", "bob"}},
  };
  for (const Case& c : cases) {
    t_->sets().collate = c.collate;
    EXPECT_EQ(column(std::string("SELECT word FROM words ORDER BY ") + c.order), c.words) << c.collate << " " << c.order;
  }
}

TEST_F(SqlTest, DeletedRowsAreHiddenUnderSetDeleted) {
  WorkArea& e = *session().find("emp");
  e.goTo(3);
  e.deleteRecord();
  EXPECT_EQ(column("SELECT COUNT(*) FROM emp"), (Texts{"6"}));
  t_->sets().deleted = true;
  EXPECT_EQ(column("SELECT COUNT(*) FROM emp"), (Texts{"5"}));
}

TEST_F(SqlTest, NamedValuesStandWhereNoTableHasTheName) {
  rt::Names& names = t_->names();
  names.assign("limit", Value::number(1000));
  names.assign("name", Value::text("shadowed by the field"));
  EXPECT_EQ(column("SELECT name FROM emp WHERE salary > limit ORDER BY id"), (Texts{"Alice", "Carl"}));
  EXPECT_EQ(column("SELECT name FROM emp WHERE salary < m.limit AND name = 'Bob'"), (Texts{"Bob"}));
}

TEST_F(SqlTest, IntoCursorArrayAndTable) {
  Session& s = session();
  uint32_t n = Sql::execute("SELECT d.dname, e.name FROM dept d LEFT JOIN emp e ON e.dept = d.id INTO CURSOR res");
  EXPECT_EQ(n, 6u);
  EXPECT_EQ(t_->names().value("_TALLY").asNumber(), 6);
  WorkArea& res = s.current();
  EXPECT_EQ(res.alias(), "RES");
  res.goBottom();
  EXPECT_EQ(res.get("DNAME").asString(), "Empty   ");
  EXPECT_TRUE(res.get("NAME").isNull()) << "the outer join's missing row is null";

  Sql::execute("SELECT id FROM dept WHERE id > 1 INTO CURSOR res");
  EXPECT_EQ(s.current().table().recordCount(), 2u) << "the new result replaces the open one";
  EXPECT_EQ(s.current().alias(), "RES");

  Sql::execute("SELECT name, salary FROM emp WHERE dept = 2 ORDER BY name INTO ARRAY arr");
  Array& a = t_->names().array("arr");
  ASSERT_EQ(a.rows(), 2u);
  ASSERT_EQ(a.cols(), 2u);
  EXPECT_EQ(a.at(2, 1).asString(), "Dora      ");
  EXPECT_EQ(a.at(1, 2).asNumber(), 1500.5);
  Sql::execute("SELECT name FROM emp WHERE id > 99 INTO ARRAY arr");
  EXPECT_EQ(t_->names().array("arr").rows(), 2u) << "no rows leave the array as it was";
  EXPECT_EQ(t_->names().value("_TALLY").asNumber(), 0);

  testing::TempDir dir;
  Sql::execute("SELECT id, dname FROM dept INTO TABLE '" + dir.file("out.dbf") + "'");
  EXPECT_EQ(s.current().alias(), "OUT");
  EXPECT_EQ(s.current().table().path(), dir.file("out.dbf"));
  EXPECT_EQ(s.current().table().recordCount(), 3u);

  Sql::execute("SELECT * FROM dept");
  EXPECT_EQ(s.current().alias(), "QUERY");
}

TEST_F(SqlTest, AResultCursorCanBeWrittenOnlyWithReadWrite) {
  Session& s = session();
  for (const char* into : {"INTO CURSOR res", ""}) {
    SCOPED_TRACE(into);
    Sql::execute(std::string("SELECT id, dname FROM dept ") + into);
    WorkArea& a = s.current();
    EXPECT_TRUE(a.table().readOnly());
    try {
      a.appendBlank();
      ADD_FAILURE() << "a read-only result took a record";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), err::ReadOnly);
      EXPECT_EQ(e.message(), "Cannot update the cursor " + a.alias() + ", since it is read-only.");
    }
    EXPECT_EQ(errorOf([&] { Sql::execute("UPDATE " + a.alias() + " SET id = 9"); }), err::ReadOnly);
    EXPECT_EQ(a.table().recordCount(), 3u);
    IndexOnOptions byName;
    byName.tag = "DNAME";
    indexOn(a, "DNAME", byName);
    a.goTop();
    EXPECT_EQ(a.get("DNAME").asString(), "Empty   ") << "a read-only result can still be put in order";
  }
  Sql::execute("SELECT id, dname FROM dept INTO CURSOR res READWRITE");
  WorkArea& a = s.current();
  EXPECT_EQ(Sql::execute("UPDATE res SET id = id + 10 WHERE id > 1"), 2u);
  a.appendBlank();
  EXPECT_EQ(column("SELECT id FROM res ORDER BY id"), (Texts{"0", "1", "12", "13"}));
}

TEST_F(SqlTest, TablesByFileNameOpenInAFreeAreaAndStayOpen) {
  testing::TempDir dir;
  Sql::execute("SELECT * FROM emp INTO TABLE '" + dir.file("staff.dbf") + "'");
  session().close(session().find("staff")->number());
  session().select("dept");
  EXPECT_EQ(column("SELECT COUNT(*) FROM '" + dir.file("staff") + "' s WHERE s.dept = 1"), (Texts{"3"}));
  EXPECT_NE(session().find("staff"), nullptr);
  EXPECT_EQ(session().current().alias(), "DEPT") << "the selected area stays";
  EXPECT_EQ(Sql::execute("UPDATE staff SET dept = 9 WHERE dept = 1"), 3u);
  EXPECT_EQ(Sql::execute("DELETE FROM staff WHERE id > 5"), 1u);
  EXPECT_EQ(Sql::execute("INSERT INTO staff (id, name) VALUES (7, 'Gus')"), 1u);
  session().close(session().find("staff")->number());
  t_->sets().deleted = true;
  EXPECT_EQ(column("SELECT name FROM '" + dir.file("staff") + "' WHERE dept = 9 OR id = 7 ORDER BY id"),
            (Texts{"Al", "Bob", "Gus"}))
      << "the changes reached the file";
}

TEST_F(SqlTest, InsertUpdateDeleteOnCursors) {
  EXPECT_EQ(Sql::execute("UPDATE emp SET salary = salary + 1, name = UPPER(name) WHERE dept = 1"), 3u);
  EXPECT_EQ(column("SELECT name FROM emp WHERE salary > 1000.5 ORDER BY id"), (Texts{"AL", "Alice", "Carl", "EVE"}));
  EXPECT_EQ(Sql::execute("DELETE FROM emp WHERE dept IS NULL OR name LIKE 'A%'"), 3u);
  EXPECT_EQ(column("SELECT COUNT(*) FROM emp WHERE DELETED()"), (Texts{"0"}));
  t_->sets().deleted = true;
  EXPECT_EQ(column("SELECT id FROM emp ORDER BY id"), (Texts{"3", "5", "6"}));
  EXPECT_EQ(Sql::execute("INSERT INTO dept (dname, id) VALUES ('New', 9)"), 1u);
  EXPECT_EQ(Sql::execute("INSERT INTO dept SELECT id + 10, name FROM emp WHERE id > 4"), 2u);
  EXPECT_EQ(column("SELECT dname FROM dept WHERE id > 3 ORDER BY id"), (Texts{"New", "Dora", "EVE"}));
  EXPECT_EQ(t_->names().value("_TALLY").asNumber(), 2);
}

TEST_F(SqlTest, AnIndexNamesTheRecordsOfARangeOnOneTable) {
  struct Call {
    std::string table, field;
    KeyRange range;
  };
  std::vector<Call> calls;
  IndexFinder before = indexFinder();
  setIndexFinder([&](Table& t, const std::string& field, const KeyRange& r) -> std::optional<std::vector<uint32_t>> {
    calls.push_back({t.name(), field, r});
    if (field != "ID") return std::nullopt;  // no tag on other fields
    return std::vector<uint32_t>{5, 2, 3, 99};  // more than match, out of order, one past the end
  });
  struct Reset {
    IndexFinder finder;
    ~Reset() { setIndexFinder(finder); }
  } reset{before};
  EXPECT_EQ(column("SELECT name FROM emp WHERE 2 <= id AND id < 4"), (Texts{"Alice", "Bob"}));
  ASSERT_EQ(calls.size(), 1u) << "one range is enough";
  EXPECT_EQ(calls[0].field, "ID");
  EXPECT_EQ(calls[0].range.low.asNumber(), 2);
  EXPECT_TRUE(calls[0].range.lowInclusive);
  EXPECT_TRUE(calls[0].range.high.isUndefined());

  calls.clear();
  EXPECT_EQ(column("SELECT e.name FROM emp e, dept d WHERE e.dept = d.id AND d.dname = 'Lab' AND e.salary BETWEEN 800 AND 1600"),
            (Texts{"Alice", "Dora"}));
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].field, "SALARY");
  EXPECT_EQ(calls[0].range.high.asNumber(), 1600);
  EXPECT_EQ(calls[1].field, "DNAME");
  EXPECT_TRUE(calls[1].range.textPrefix) << "SET ANSI OFF matches every name that begins so";
}

// A row cap keeps the first rows the statement would answer, wherever the statement's own order puts them;
// TOP, grouping and DISTINCT are worked out over all rows before the cap.
TEST_F(SqlTest, ARowCapKeepsTheFirstResultRows) {
  struct Case {
    const char* sql;
    uint32_t cap;
    Texts want;
  } cases[] = {
      {"SELECT name FROM emp", 2, {"Al", "Alice"}},
      {"SELECT name FROM emp WHERE salary >= 1000", 2, {"Al", "Alice"}},
      {"SELECT name FROM emp ORDER BY salary DESC, name", 3, {"Alice", "Carl", "Al"}},
      {"SELECT TOP 50 PERCENT name FROM emp ORDER BY id", 2, {"Al", "Alice"}},
      {"SELECT DISTINCT salary FROM emp ORDER BY 1", 2, {"800", "900"}},
      {"SELECT dept, COUNT(*) FROM emp GROUP BY dept ORDER BY dept", 2, {"null", "1"}},
      {"SELECT name FROM emp WHERE id < 3 UNION SELECT dname FROM dept ORDER BY 1", 4, {"Al", "Alice", "Empty", "Lab"}},
      {"SELECT name FROM emp", 0, {"Al", "Alice", "Bob", "Carl", "Dora", "Eve"}},
      {"SELECT name FROM emp", 20, {"Al", "Alice", "Bob", "Carl", "Dora", "Eve"}},
  };
  for (const auto& c : cases) EXPECT_EQ(column(c.sql, 0, {c.cap, false}), c.want) << c.sql;
  // Into a cursor: the cursor and _TALLY hold the capped rows.
  EXPECT_EQ(Sql::execute("SELECT * FROM emp INTO CURSOR few", {3, false}), 3u);
  EXPECT_EQ(session().find("few")->table().recordCount(), 3u);
  EXPECT_EQ(current().names().value("_TALLY").asNumber(), 3);
}

// A run time whose Host answers from a script, with a cursor `big` of the numbers 1 to 5000.
std::shared_ptr<ScriptedHost> bigCursor(TestRuntime& t) {
  auto host = std::make_shared<ScriptedHost>();
  t->setHost(host);
  WorkArea& big = session().createCursor("big", {fd("N", 'N', 6)});
  for (int i = 1; i <= 5000; ++i) big.appendBlank(), big.replace("N", Value::number(i));
  return host;
}

// An interruptible statement asks the Host for Esc between rows and ends with 1998, delivering nothing; one
// that is not interruptible runs to its end with Esc waiting.
TEST(SqlInterrupt, EscBetweenRowsEndsAnInterruptibleStatement) {
  TestRuntime t;
  auto host = bigCursor(t);

  host->pressKey(key::Esc, 20);
  try {
    Sql::execute("SELECT n FROM big WHERE MOD(n, 7) = 0 INTO CURSOR sample", {0, true});
    ADD_FAILURE() << "the statement ran to its end";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::Interrupted);
  }
  EXPECT_EQ(session().find("sample"), nullptr) << "an interrupted statement delivers nothing";

  // Not interruptible: Esc stays in the buffer and the statement runs.
  host->pushKey(key::Esc);
  EXPECT_EQ(Sql::execute("SELECT n FROM big WHERE MOD(n, 7) = 0 INTO CURSOR sample"), 714u);
  EXPECT_TRUE(host->escapePressed());

  // With no Esc it runs to its end under its cap.
  EXPECT_EQ(Sql::execute("SELECT n FROM big INTO CURSOR sample", {20, true}), 20u);
}

// Esc ends a statement while its tables are read as well, whether their conditions are decided on the
// records' bytes or by the expression language.
TEST(SqlInterrupt, EscEndsTheReadingOfATable) {
  TestRuntime t;
  auto host = bigCursor(t);
  for (const char* sql : {"SELECT COUNT(*) FROM big", "SELECT COUNT(*) FROM big WHERE n > 0",
                          "SELECT COUNT(*) FROM big WHERE n > 0 AND MOD(n, 2) = 0"}) {
    host->pressKey(key::Esc, 20);
    EXPECT_EQ(errorOf([&] { Sql::query(sql, {0, true}); }), err::Interrupted) << sql;
    EXPECT_EQ(Sql::query(sql).rows.size(), 1u) << sql;
  }
}

// Esc also ends a statement while its result cursor's records are written, and the cursor is not delivered.
TEST(SqlInterrupt, EscBetweenTheRecordsOfAResultCursor) {
  TestRuntime t;
  auto host = bigCursor(t);
  host->pressKey(key::Esc, 400);  // past the polls of reading the 5000 rows, before those of writing them
  EXPECT_EQ(errorOf([] { Sql::execute("SELECT n FROM big ORDER BY n DESC INTO CURSOR sample", {0, true}); }),
            err::Interrupted);
  EXPECT_EQ(session().find("sample"), nullptr);
  EXPECT_EQ(Sql::execute("SELECT n FROM big ORDER BY n DESC INTO CURSOR sample", {0, true}), 5000u);
}

TEST(SqlErrors, MalformedStatementsRaiseThePlatformsErrors) {
  TestRuntime t;
  session().createCursor("emp", {fd("ID", 'N', 5), fd("NAME", 'C', 10)}).appendBlank();
  session().createCursor("dept", {fd("ID", 'N', 4)});
  std::string deep = "SELECT " + std::string(3000, '(') + "1" + std::string(3000, ')') + " FROM emp";
  struct Case {
    std::string sql;
    int error;
  } cases[] = {
      {"SELECT", err::Syntax},
      {"SELECT * FROM", err::Syntax},
      {"SELECT * FROM emp WHERE", err::Syntax},
      {"SELECT * FROM emp ORDER BY", err::Syntax},
      {"SELECT id FROM emp GROUP id", err::Syntax},
      {"SELECT * FROM emp e x", err::UnrecognizedPhrase},
      {"SELECT * FROM emp WHERE id = 1)", err::UnrecognizedPhrase},
      {"SELECT * FROM emp WHERE name LIKE", err::Syntax},
      {"SELECT * FROM emp WHERE id IN ()", err::Syntax},
      {"SELECT * FROM emp INTO CURSOR", err::Syntax},
      {"FROBNICATE emp", err::Syntax},
      {"SELECT nosuch FROM emp", err::SqlColumnNotFound},
      {"SELECT emp.nosuch FROM emp", err::SqlColumnNotFound},
      {"SELECT id FROM emp, dept", err::SqlAmbiguous},
      {"SELECT x.id FROM emp", err::AliasNotFound},
      {"SELECT * FROM emp WHERE COUNT(*) > 1", err::SqlGroupBy},
      {"SELECT id FROM emp GROUP BY COUNT(*)", err::SqlGroupBy},
      {"SELECT id FROM emp UNION SELECT id, name FROM emp", err::SqlUnionColumns},
      {"SELECT * FROM emp ORDER BY 9", err::SqlColumnNotFound},
      {"SELECT nosuch AS nosuch FROM emp HAVING nosuch", err::SqlColumnNotFound},
      {"SELECT * FROM nosuchfile", err::FileNotFound},
      {"SELECT * FROM emp WHERE name LIKE 1", err::OperatorMismatch},
      {"SELECT * FROM emp WHERE name LIKE 'a' ESCAPE '!!'", err::InvalidArgument},
      {"SELECT * FROM emp WHERE name LIKE 'a!' ESCAPE '!'", err::InvalidArgument},
      {"SELECT * FROM emp WHERE name LIKE 'a' ESCAPE 1", err::OperatorMismatch},
      {"SELECT * FROM emp WHERE id = 'a'", err::OperatorMismatch},
      {"SELECT * FROM emp WHERE id + 1", err::DataTypeMismatch},
      {"UPDATE emp SET nosuch = 1", err::SqlColumnNotFound},
      {"INSERT INTO emp (id) VALUES (1, 2)", err::SqlUnionColumns},
      {deep, err::NestingTooDeep},
  };
  for (const Case& c : cases) EXPECT_EQ(errorOf([&] { Sql::execute(c.sql); }), c.error) << c.sql.substr(0, 60);
}

}  // namespace
}  // namespace rt
