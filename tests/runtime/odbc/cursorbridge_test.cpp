// Results as cursors of the data session: SQL results (SQLite's ODBC driver) and XML documents become
// work areas that the table commands and expressions read, any open table goes to XML, and AERROR()
// reports the pass-through's errors in scripts.

#include <gtest/gtest.h>

#include "passthrough.h"
#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "runtime/names/names.h"
#include "runtime/script/script.h"
#include "runtime/script/scriptstate.h"
#include "runtime/session/session.h"
#include "runtime/session/transfer.h"
#include "runtime/value/date.h"

using namespace kvtest;

namespace {

rt::Value eval(const std::string& expr) {
  return rt::Expr::compile(expr).eval();
}

rt::FieldDef def(const char* name, char type, int width = 0, int decimals = 0, bool nullable = false) {
  rt::FieldDef f;
  f.name = name, f.type = type, f.width = width, f.decimals = decimals, f.nullable = nullable;
  return f;
}

using ResultCursors = SqliteTest;

TEST_F(ResultCursors, SqlResultIsASelectedCursorThatCommandsAndExpressionsRead) {
  rt::Session& s = rt::session();
  rt::WorkArea& cust = s.createTable(dir.file("cust.dbf"), {def("CODE", 'C', 4)});
  int h = open();
  ASSERT_EQ(1, exec(h,
                    "CREATE TABLE t (id INTEGER, name VARCHAR(12), amount DOUBLE, born DATE, ok BIT, "
                    "note TEXT, customer_reference VARCHAR(10))"));
  ASSERT_EQ(1, exec(h, "INSERT INTO t VALUES (1, 'Ann', 12.5, '2024-03-01', 1, 'first', 'R-1')"));
  ASSERT_EQ(1, exec(h, "INSERT INTO t (id) VALUES (2)"));
  ASSERT_EQ(1, exec(h, "SELECT * FROM t ORDER BY id")) << allErrorText();

  // A cursor in a free area, selected, on its first record.
  rt::WorkArea* a = s.find("sqlresult");
  ASSERT_NE(nullptr, a);
  EXPECT_NE(cust.number(), a->number());
  EXPECT_EQ(a->number(), s.selected());
  EXPECT_TRUE(a->table().isCursor());
  EXPECT_EQ(1u, a->recno());
  struct Field {
    const char* name;
    char type;
    int width, decimals;
  };
  const Field want[] = {{"ID", 'I', 4, 0},
                        {"NAME", 'C', 12, 0},
                        {"AMOUNT", 'B', 8, 0},
                        {"BORN", 'D', 8, 0},
                        {"OK", 'L', 1, 0},
                        {"NOTE", 'M', 4, 0},
                        {"CUSTOMER_REFERENCE", 'C', 10, 0}};
  ASSERT_EQ(std::size(want), a->table().fields().size());
  for (size_t i = 0; i < std::size(want); ++i) {
    const rt::FieldDef& f = a->table().fields()[i];
    SCOPED_TRACE(want[i].name);
    EXPECT_EQ(want[i].name, f.name);
    EXPECT_EQ(want[i].type, f.type);
    EXPECT_EQ(want[i].width, f.width);
    EXPECT_EQ(want[i].decimals, f.decimals);
    EXPECT_TRUE(f.nullable);
  }
  EXPECT_EQ("Ann         ", a->get("name").asString());
  EXPECT_DOUBLE_EQ(12.5, a->get("amount").asNumber());
  EXPECT_EQ(rt::julianFromYmd(2024, 3, 1), a->get("born").julianDay());
  EXPECT_EQ("first", eval("sqlresult.note").asString());
  EXPECT_EQ("R-1       ", eval("sqlresult.customer_reference").asString());
  EXPECT_TRUE(eval("ok").asLogical());
  a->skip(1);
  EXPECT_EQ(2, eval("sqlresult.id").asNumber());
  for (const char* f : {"name", "amount", "born", "ok", "note", "customer_reference"}) {
    SCOPED_TRACE(f);
    EXPECT_TRUE(a->get(f).isNull());
    EXPECT_TRUE(eval(std::string("ISNULL(sqlresult.") + f + ")").asLogical());
  }

  // The same alias again: the old cursor is closed and the new one takes its area.
  int area = a->number();
  ASSERT_EQ(1, exec(h, "SELECT 7 AS seven"));
  ASSERT_EQ(area, s.find("sqlresult")->number());
  EXPECT_EQ(1u, s.find("sqlresult")->table().fields().size());
  EXPECT_EQ(7, eval("sqlresult.seven").asNumber());
  // So is a table open under the alias the result is given.
  ASSERT_EQ(1, exec(h, "SELECT 'x' AS code", "cust"));
  EXPECT_EQ(cust.number(), s.find("cust")->number());
  EXPECT_TRUE(s.find("cust")->table().isCursor());
  EXPECT_EQ(cust.number(), s.selected());
}

TEST_F(ResultCursors, NamesBecomeFieldNamesThatCursorsKeepAndFilesShorten) {
  // Element names that are not xBase names, a repeat after the change, a long name.
  const char* xml =
      "<data><row><first-name>a</first-name><first_name>b</first_name>"
      "<a_name_much_longer_than_ten>c</a_name_much_longer_than_ten><gr\xc3\xb6\xc3\x9f"
      "e>d</gr\xc3\xb6\xc3\x9f"
      "e><_9lives>e</_9lives></row></data>";
  ASSERT_EQ(1, call("XMLTOCURSOR", {T(xml), T("names")}).asNumber());
  rt::WorkArea* a = rt::session().find("names");
  ASSERT_NE(nullptr, a);
  struct Case {
    const char* inCursor;
    const char* inFile;
    const char* value;
  };
  const Case want[] = {{"FIRST_NAME", "FIRST_NAME", "a"},
                       {"FIRST_NAME_2", "FIRST_NAM1", "b"},
                       {"A_NAME_MUCH_LONGER_THAN_TEN", "A_NAME_MUC", "c"},
                       {"GR__E", "GR__E", "d"},
                       {"_9LIVES", "_9LIVES", "e"}};
  ASSERT_EQ(std::size(want), a->table().fields().size());
  for (size_t i = 0; i < std::size(want); ++i) EXPECT_EQ(want[i].inCursor, a->table().fields()[i].name);
  EXPECT_EQ("c", eval("names.a_name_much_longer_than_ten").asString());

  // A table file holds ten characters of a name: a copy of the cursor cuts them and keeps them unique.
  ASSERT_EQ(1u, rt::copyTo(*a, dir.file("names.dbf")));
  rt::WorkArea& copy = rt::session().use(dir.file("names.dbf"), {.alias = "copy", .area = 0});
  ASSERT_EQ(std::size(want), copy.table().fields().size());
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(want[i].inCursor);
    EXPECT_EQ(want[i].inFile, copy.table().fields()[i].name);
    EXPECT_EQ(want[i].value, copy.get(static_cast<int>(i)).asString());
  }

  // A cursor keeps 128 characters of a name.
  rt::ResultSet rs;
  rs.columns = {{std::string(140, 'n'), 'C', 3, 0, false}, {std::string(128, 'n') + "x", 'C', 3, 0, false}};
  rs.rows = {{T("one"), T("two")}};
  rt::deliverCursor("wide", std::move(rs));
  const auto& fields = rt::session().find("wide")->table().fields();
  EXPECT_EQ(std::string(128, 'N'), fields[0].name);
  EXPECT_EQ(std::string(126, 'N') + "_2", fields[1].name);
}

TEST_F(ResultCursors, FieldsAreFittedToTheirValuesAndAFailureLeavesTheOldCursor) {
  // A result whose declared sizes do not hold its values (a schema of another writer, say).
  rt::ResultSet rs;
  rs.columns = {{"amount", 'N', 5, 2, false},
                {"code", 'C', 0, 0, false},
                {"text", 'C', 300, 0, false},
                {"huge", 'N', 10, 0, false},
                {"qty", 'I', 4, 0, false}};
  rs.rows = {{rt::Value::number(12345.67, 5, 2), T(""), T("long"), rt::Value::number(1e25), N(3)},
             {rt::Value::null(rt::Type::Number), T("ab"), T("x"), N(1), T("4")}};
  rt::deliverCursor("fit", std::move(rs));
  rt::WorkArea& a = *rt::session().find("fit");
  const auto& f = a.table().fields();
  EXPECT_EQ('N', f[0].type);
  EXPECT_EQ(8, f[0].width);
  EXPECT_TRUE(f[0].nullable);  // it holds a null
  EXPECT_EQ(2, f[1].width);
  EXPECT_EQ('M', f[2].type);
  EXPECT_EQ('B', f[3].type);
  EXPECT_DOUBLE_EQ(12345.67, a.get("amount").asNumber());
  EXPECT_DOUBLE_EQ(1e25, a.get("huge").asNumber());
  a.skip(1);
  EXPECT_TRUE(a.get("amount").isNull());
  EXPECT_EQ("ab", a.get("code").asString());
  EXPECT_EQ(4, a.get("qty").asNumber());  // text converted for the integer field

  // A value the cursor cannot hold (a character outside the code page) is an error, and the cursor
  // open under the alias stays as it was.
  rt::ResultSet bad;
  bad.columns = {{"name", 'C', 4, 0, false}};
  bad.rows = {{T("\xe6\xbc\xa2")}};
  try {
    rt::deliverCursor("fit", std::move(bad));
    ADD_FAILURE() << "no error";
  } catch (const rt::Error& e) {
    EXPECT_EQ(rt::err::TextNotInCodePage, e.number());
  }
  ASSERT_NE(nullptr, rt::session().find("fit"));
  EXPECT_EQ(5u, rt::session().find("fit")->table().fields().size());
  EXPECT_THROW(call("XMLTOCURSOR", {T("<d><r><a>1</a></r></d>"), T("two words")}), rt::Error);
}

TEST_F(ResultCursors, ATableGoesToXmlAndBackWithItsVisibleRecords) {
  rt::Session& s = rt::session();
  rt::WorkArea& t = s.createTable(
      dir.file("items.dbf"), {def("NAME", 'C', 10), def("QTY", 'N', 6, 1), def("DUE", 'D'), def("DONE", 'L'),
                              def("NOTE", 'M'), def("SEEN", 'T', 0, 0, true)});
  struct Row {
    const char* name;
    double qty;
    bool remove;
  };
  const Row rows[] = {{"bolt", 2.5, false}, {"nut", 1, false}, {"gone", 9, true}, {"screw", 12, false}};
  int32_t jd = rt::julianFromYmd(2024, 6, 30);
  for (const Row& r : rows) {
    t.appendBlank();
    t.replace({{0, T(r.name)},
               {1, N(r.qty)},
               {2, rt::Value::date(jd)},
               {3, rt::Value::logical(r.remove)},
               {4, rt::Value::memo(std::string(r.name) + "\nnote")}});
    if (r.remove) t.deleteRecord();
  }
  rt->sets().deleted = true;
  t.setFilter(rt::Condition::fromText("qty > 2"));
  t.goTo(2);
  s.select(0);  // another area is selected: the filter still reads its own table

  ASSERT_EQ(2, call("CURSORTOXML", {T("items"), T("lcXml"), N(1), N(0), N(0), T("1")}).asNumber());
  EXPECT_EQ(2u, t.recno());
  EXPECT_NE(t.number(), s.selected());
  ASSERT_EQ(2, call("XMLTOCURSOR", {rt->names().value("lcXml"), T("back")}).asNumber());

  const rt::ResultSet& back = cursor("back");
  const rt::ResultSet& items = cursor("items");
  ASSERT_EQ(items.columns, back.columns);
  ASSERT_EQ(2u, back.rows.size());
  for (size_t r = 0; r < back.rows.size(); ++r)
    for (size_t c = 0; c < back.columns.size(); ++c)
      EXPECT_TRUE(items.rows[r][c].identical(back.rows[r][c]))
          << "row " << r + 1 << " " << back.columns[c].name;
  EXPECT_EQ("bolt      ", back.rows[0][0].asString());
  EXPECT_EQ("screw     ", back.rows[1][0].asString());
  EXPECT_TRUE(back.rows[0][5].isNull());

  // Without SET DELETED and the filter every record goes.
  rt->sets().deleted = false;
  t.setFilter({});
  EXPECT_EQ(4, call("CURSORTOXML", {T("items"), T("lcXml")}).asNumber());
}

TEST_F(ResultCursors, AerrorReportsThePassThroughErrorUntilAScriptErrorFollows) {
  const std::string secret = "S3cret-Pw";
  rt::ErrorTrap trap([](const rt::ErrorInfo&) {});
  rt::Script::compile(
      "PUBLIC h, n1, n2, n3, x, h2, aOdbc[1], aScript[1], aAgain[1]\n"
      "h = SQLCONNECT('no_such_source', 'someone', '" +
      secret +
      "')\n"
      "n1 = AERROR(aOdbc)\n"
      "x = SQLEXEC(999, 'SELECT 1')\n"
      "n2 = AERROR(aScript)\n"
      "h2 = SQLCONNECT('no_such_source', 'someone', '" +
      secret +
      "')\n"
      "n3 = AERROR(aAgain)\n")
      .run();
  auto& names = rt->names();
  EXPECT_EQ(-1, names.value("h").asNumber());
  ASSERT_GE(names.value("n1").asNumber(), 1);
  const rt::Array& odbc = names.array("aOdbc");
  EXPECT_EQ(1526, odbc.at(1, 1).asNumber());
  EXPECT_EQ("IM002", odbc.at(1, 4).asString());
  EXPECT_EQ(0, odbc.at(1, 6).asNumber());  // no connection was made
  for (size_t r = 1; r <= odbc.rows(); ++r)
    for (size_t c = 1; c <= 7; ++c)
      if (odbc.at(r, c).isText()) {
        EXPECT_EQ(std::string::npos, odbc.at(r, c).asString().find(secret));
      }
  // An invalid handle is an error the script sees, newer than the connect's.
  EXPECT_EQ(1, names.value("n2").asNumber());
  EXPECT_EQ(rt::err::InvalidConnection, names.array("aScript").at(1, 1).asNumber());
  EXPECT_EQ(1526, names.array("aAgain").at(1, 1).asNumber());
}

}  // namespace
