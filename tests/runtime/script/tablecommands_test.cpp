// The table commands of scripts over a small table: moving, changing, finding and walking records.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "runtime/error.h"
#include "runtime/script/script.h"
#include "runtime/session/session.h"
#include "runtime/table/order.h"
#include "scripttest.h"

namespace rt {
namespace {

using testing::ScriptTest;

// Runs table commands as script text against a small people table and compares what they leave
// behind, mostly as script variables read back as text through value(), sometimes by reading a
// work area directly. The constructor builds the table before each test, so changes to records,
// tags or the order in one test do not reach the next. Record numbers follow the order of the
// APPENDs, and most expected values depend on them. A derived fixture adds a fourth record and
// three tags, for commands that take a name or number from an expression. Error cases catch Error
// and compare its number.
class TableScriptTest : public ScriptTest {
 protected:
  TableScriptTest() {
    session().createTable(folder_.path() + "/people.dbf",
                          {FieldDef{"NAME", 'C', 10}, FieldDef{"AGE", 'N', 3, 0}});
    // Leaves 1 Ann 30, 2 Bob 17 and 3 Cy 45, the numbers the tests below count on. The last
    // REPLACE names its field through the alias, so both ways of naming a field run before every
    // test.
    execScript(
        "SELECT people\n"
        "APPEND BLANK\nREPLACE name WITH 'Ann', age WITH 30\n"
        "APPEND BLANK\nREPLACE name WITH 'Bob', age WITH 17\n"
        "APPEND BLANK\nREPLACE people.name WITH 'Cy', age WITH 45\n");
  }
};

TEST_F(TableScriptTest, MovesChangesAndFindsRecords) {
  // LOCATE for Zed runs off the end, so the REPLACE that follows starts with no current record.
  // Its FOR still covers the whole table: only Cy passes age > 40 and goes from 45 to 46. DELETE
  // FOR then marks Bob alone, since Ann is 31 by then. A deleted record is only marked, so GO 2
  // still reaches it and DELETED() can tell.
  execScript(
      "GO TOP\nSKIP\nsecond = TRIM(name)\n"
      "GO 3\nthird = age\n"
      "GO BOTTOM\nlast = RECNO()\n"
      "LOCATE FOR name = 'Bob'\nfound = FOUND()\nwhere = RECNO()\n"
      "LOCATE FOR name = 'Zed'\nmissing = FOUND()\nat_end = EOF()\n"
      "REPLACE age WITH age + 1 FOR age > 40\n"
      "GO 1\nREPLACE age WITH 31\n"
      "DELETE FOR age < 18\n"
      "GO 2\ngone = DELETED()\n");
  EXPECT_EQ(value("second"), "Bob");
  // The variable was set before the REPLACE, so it keeps 45 although the record holds 46 at the
  // end.
  EXPECT_EQ(value("third"), "45");
  EXPECT_EQ(value("last"), "3");
  EXPECT_EQ(value("found"), ".T.");
  EXPECT_EQ(value("where"), "2");
  EXPECT_EQ(value("missing"), ".F.");
  EXPECT_EQ(value("at_end"), ".T.");
  EXPECT_EQ(value("gone"), ".T.");
  WorkArea& a = session().current();
  a.goTo(1);
  EXPECT_EQ(plainText(a.get("AGE")), "31");
  a.goTo(3);
  EXPECT_EQ(plainText(a.get("AGE")), "46");
}

TEST_F(TableScriptTest, DeleteTagRemovesNamedTagsOrAll) {
  // Positions close up when tags go: with uname and age removed, the third tag becomes TAG(1). Tag
  // names come back in upper case however they were written.
  execScript(
      "INDEX ON UPPER(name) TAG uname\nINDEX ON age TAG age\nINDEX ON name TAG name\n"
      "three = TAGCOUNT()\n"
      "DELETE TAG uname, age\nleft = TAGCOUNT()\nkept = TAG(1)\n"
      "DELETE TAG ALL\nnone = TAGCOUNT()\n");
  EXPECT_EQ(value("three"), "3");
  EXPECT_EQ(value("left"), "1");
  EXPECT_EQ(value("kept"), "NAME");
  EXPECT_EQ(value("none"), "0");
  try {
    // The age tag is built again first, so the unknown name is looked up in a table that does have
    // a tag.
    execScript("INDEX ON age TAG age\nDELETE TAG nosuch");
    FAIL() << "an unknown tag is an error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::TagNotFound);
  }
}

TEST_F(TableScriptTest, IndexOnSetOrderAndSeekFindByKey) {
  // INDEX ON makes its new tag the order and puts the pointer on its first record, which is why
  // RECNO() right after it gives 3: the age tag runs downwards from Cy 45. SEEK 'BO' finds the key
  // BOB because the shorter text matches its beginning. 'BX' matches nothing and goes to the end,
  // but with SET NEAR ON it stops at the next key, CY. SET ORDER TO 2 counts tags in the order
  // they were made.
  execScript(
      "INDEX ON UPPER(name) TAG uname\n"
      "INDEX ON age TAG age DESCENDING FOR age > 18\n"
      "first = RECNO()\n"
      "SET ORDER TO TAG uname\n"
      "SEEK 'BO'\nbob = RECNO()\nhit = FOUND()\n"
      "SEEK 'BX'\nmiss = FOUND()\nat_end = EOF()\n"
      "SET NEAR ON\nSEEK 'BX'\nnear = RECNO()\nSET NEAR OFF\n"
      "SET ORDER TO 2\nname2 = ORDER()\n"
      "SEEK 45\ncy = RECNO()\n"
      "REINDEX\n"
      "SET ORDER TO\nnone = ORDER()\n");
  EXPECT_EQ(value("first"), "3");  // the oldest adult first
  EXPECT_EQ(value("bob"), "2");
  EXPECT_EQ(value("hit"), ".T.");
  EXPECT_EQ(value("miss"), ".F.");
  EXPECT_EQ(value("at_end"), ".T.");
  EXPECT_EQ(value("near"), "3");
  EXPECT_EQ(value("name2"), "AGE");
  EXPECT_EQ(value("cy"), "3");
  EXPECT_EQ(value("none"), "");
  // The script above ended without an order, and the failed SET ORDER must not set one, or SEEK
  // 'A' would not give NoOrder.
  for (auto [text, number] : {std::pair{"SET ORDER TO nosuch", err::TagNotFound}, {"SEEK 'A'", err::NoOrder}}) {
    try {
      execScript(text);
      // Unlike FAIL, this does not return from the test, so the second command is still tried.
      ADD_FAILURE() << text;
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), number) << text;
    }
  }
}

TEST_F(TableScriptTest, SetOrderDescendingOrAscendingWalksATagFromEitherEnd) {
  execScript(
      "APPEND BLANK\nREPLACE name WITH 'Bob', age WITH 50\n"
      "INDEX ON UPPER(name) TAG uname\n"
      "INDEX ON age TAG age DESCENDING FOR age > 18\n");
  // Records: 1 Ann 30, 2 Bob 17, 3 Cy 45, 4 Bob 50.
  struct Case {
    const char* order;
    const char* down;  // GO TOP, then SKIP to the end
    const char* up;    // GO BOTTOM, then SKIP -1 to the beginning
  };
  // Upwards, uname gives ANN 1, BOB 2, BOB 4, CY 3. DESCENDING is the exact reverse, equal keys
  // included, hence 3421 and not 3241. The age tag leaves out Bob's 17 by its FOR and is built
  // downwards: 50, 45, 30 gives 431. The direction word sets the direction outright and does not
  // turn the built one round, so DESCENDING on age is still 431 and ASCENDING gives 134.
  const Case cases[] = {
      {"SET ORDER TO TAG uname", "1243", "3421"},
      {"SET ORDER TO TAG uname ASCENDING", "1243", "3421"},
      {"SET ORDER TO TAG uname DESCENDING", "3421", "1243"},
      {"SET ORDER TO age", "431", "134"},
      {"SET ORDER TO age ASCENDING", "134", "431"},
      {"SET ORDER TO TAG age DESCENDING", "431", "134"},
      {"SET ORDER TO 1 DESCENDING", "3421", "1243"},
  };
  for (const Case& c : cases) {
    // STR with width 1 adds one digit for each record, which works only while record numbers stay
    // below 10. The loops end because SKIP past the last record sets EOF() and SKIP -1 before the
    // first sets BOF().
    execScript(std::string(c.order) +
               "\ndown = ''\nGO TOP\nDO WHILE !EOF()\n  down = down + STR(RECNO(), 1)\n  SKIP\nENDDO\n"
               "up = ''\nGO BOTTOM\nDO WHILE !BOF()\n  up = up + STR(RECNO(), 1)\n  SKIP -1\nENDDO\n");
    EXPECT_EQ(value("down"), c.down) << c.order;
    EXPECT_EQ(value("up"), c.up) << c.order;
  }
  // SEEK in a reversed order lands on the first record with the key in the order as walked, and with
  // SET NEAR on a missing key on the record that follows where it would stand.
  execScript(
      "SET ORDER TO uname DESCENDING\n"
      "SEEK 'BOB'\nbob = RECNO()\nSKIP\nnext = RECNO()\n"
      "SEEK 'BX'\nmiss = EOF()\n"
      "SET NEAR ON\nSEEK 'BX'\nnear = RECNO()\nSEEK 'AA'\nnear_end = EOF()\nSEEK 'D'\nnear_top = RECNO()\n"
      "SET ORDER TO uname\nSEEK 'BOB'\nforward = RECNO()\n");
  // The reversed walk is CY 3, BOB 4, BOB 2, ANN 1, so the first BOB met is record 4 and SKIP
  // leads to 2.
  EXPECT_EQ(value("bob"), "4");
  EXPECT_EQ(value("next"), "2");
  EXPECT_EQ(value("miss"), ".T.");
  // Walking down, BX would stand between CY and BOB, so the record that follows is 4. AA would
  // come after ANN, where nothing follows, and D before CY, which gives 3.
  EXPECT_EQ(value("near"), "4");
  EXPECT_EQ(value("near_end"), ".T.");
  EXPECT_EQ(value("near_top"), "3");
  EXPECT_EQ(value("forward"), "2") << "SET ORDER without a direction walks the tag as built again";
}

// Adds the tags uname, age and both, in that order, so they answer to the positions 1, 2 and 3.
// The constructor ends with no order set. The base constructor has already made records 1 to 3.
class NameExpressions : public TableScriptTest {
 protected:
  NameExpressions() {
    // Records: 1 Ann 30, 2 Bob 17, 3 Cy 45, 4 Ann 50; three tags, one with a FOR condition.
    execScript(
        "APPEND BLANK\nREPLACE name WITH 'Ann', age WITH 50\n"
        "INDEX ON UPPER(name) TAG uname\n"
        "INDEX ON age TAG age DESCENDING\n"
        "INDEX ON name + STR(age, 3) TAG both FOR age > 18\n"
        "SET ORDER TO\n");
  }
  // The records a SCAN visits after `command`, and the order it leaves.
  std::string walk(const std::string& command) {
    // The order is cleared first, so what an earlier command left cannot show in the result. SCAN
    // starts at the top of the order wherever the command left the pointer. SET ORDER TO TAG age,
    // for example, gives 4312/AGE, and no order at all gives 1234/.
    execScript("SET ORDER TO\n" + command +
               "\nseen = ''\nSCAN\n  seen = seen + STR(RECNO(), 1)\nENDSCAN\nseen = seen + '/' + ORDER()\n");
    return value("seen");
  }
  int errorOf(const std::string& text) {
    return testing::errorNumber([&] { execScript(text); });
  }
};

TEST_F(NameExpressions, SetOrderToAnExpressionSelectsATagByPositionOrName) {
  struct Case {
    const char* command;
    const char* same;  // the command with the tag written out
  };
  // Each pair must give the same walk, so no record numbers are spelled out here. A name taken
  // from a variable may differ in case and carry trailing blanks: 'Age ' selects AGE. The SEEK
  // case also shows that the order named in a SEEK stays in force afterwards.
  const Case cases[] = {
      {"SET ORDER TO (1)", "SET ORDER TO TAG uname"},
      {"SET ORDER TO (2)", "SET ORDER TO TAG age"},
      {"SET ORDER TO (3)", "SET ORDER TO TAG both"},
      {"n = 1 + 1\nSET ORDER TO (n)", "SET ORDER TO 2"},
      {"lcName = 'both'\nSET ORDER TO (lcName)", "SET ORDER TO TAG both"},
      {"lcName = 'Age '\nSET ORDER TO TAG (lcName) ASCENDING", "SET ORDER TO TAG age ASCENDING"},
      {"SET ORDER TO (1) DESCENDING", "SET ORDER TO TAG uname DESCENDING"},
      {"lcFile = DBF()\nUSE (lcFile) ORDER (2)", "USE (DBF()) ORDER TAG age"},
      {"USE (DBF()) ORDER TAG both", "SET ORDER TO 3"},
      {"SEEK 'CY' ORDER (1)", "SET ORDER TO uname"},
      {"lcIndex = FORCEEXT(DBF(), '')\nSET INDEX TO (lcIndex) ORDER (3)", "SET ORDER TO both"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    std::string expected = walk(c.same);
    EXPECT_EQ(walk(c.command), expected);
    // Two walks that both ignored the order would also be equal, so the expected one must differ
    // from plain record order.
    EXPECT_NE(expected.substr(0, 5), "1234/") << "the case shows an order";
  }
  // The age order is set first, so the result shows that 0 switches an order off.
  EXPECT_EQ(walk("SET ORDER TO TAG age\nSET ORDER TO (0)"), "1234/");
  // A number or name that fits no tag is TagNotFound, a negative number included, while a value
  // that is neither text nor number is a type mismatch.
  for (auto [text, number] : {std::pair{"SET ORDER TO (99)", err::TagNotFound},
                              {"SET ORDER TO 99", err::TagNotFound},
                              {"SET ORDER TO (-1)", err::TagNotFound},
                              {"SET ORDER TO ('nosuch')", err::TagNotFound},
                              {"SET ORDER TO (.T.)", err::DataTypeMismatch},
                              {"SET ORDER TO (.NULL.)", err::DataTypeMismatch},
                              {"USE (DBF()) ORDER (7)", err::TagNotFound}}) {
    EXPECT_EQ(errorOf(text), number) << text;
  }
}

TEST_F(NameExpressions, CommandsTakeNamesAndNumbersInParentheses) {
  session().createCursor("other", {FieldDef{"N", 'N', 3, 0}});
  // SKIP runs while other is selected, so people moving from 3 to 2 shows that IN took the alias
  // from the expression. SELECT('people') gives an area number, so the outer SELECT is tried with
  // a number as well as with a name. One tag of three is deleted, leaving two before the new one
  // is made.
  execScript(
      "lcAlias = 'people'\nlnRec = 3\nlcTag = 'uname'\n"
      "SELECT (lcAlias)\nsel = ALIAS()\n"
      "GO (lnRec)\nat = RECNO()\n"
      "SELECT other\nSKIP (-1) IN (lcAlias)\nback = RECNO('people')\n"
      "USE (DBF('people')) AGAIN ALIAS (lcAlias + '2') IN (0)\nagain = USED('people2')\n"
      "SELECT (SELECT('people'))\n"
      "DELETE TAG (lcTag)\ntags = TAGCOUNT()\n"
      "INDEX ON age TAG (lcTag + 'x')\nnewtag = ORDER()\n");
  EXPECT_EQ(value("sel"), "PEOPLE");
  EXPECT_EQ(value("at"), "3");
  EXPECT_EQ(value("back"), "2");
  EXPECT_EQ(value("again"), ".T.");
  EXPECT_EQ(value("tags"), "2");
  EXPECT_EQ(value("newtag"), "UNAMEX");
}

TEST_F(TableScriptTest, ScanVisitsTheMatchingRecordsInItsOwnArea) {
  session().createCursor("other", {FieldDef{"N", 'N', 3, 0}});
  execScript(
      "SELECT people\n"
      "total = 0\nnames = ''\n"
      "SCAN FOR age >= 18\n"
      "  total = total + age\n"
      "  names = names + TRIM(name)\n"
      "  SELECT other\n"  // the body may select another area; the scan goes on in its own
      "ENDSCAN\n"
      "after = ALIAS()\n"
      "n = 0\n"
      "SCAN WHILE age > 20\n  n = n + 1\nENDSCAN\n");
  // Ann's 30 and Cy's 45. FOR passes over Bob and goes on, where the WHILE below ends the scan at
  // him and never reaches Cy.
  EXPECT_EQ(value("total"), "75");
  EXPECT_EQ(value("names"), "AnnCy");
  // The body leaves other selected on its last pass too, so ENDSCAN itself must go back to the
  // scan's area.
  EXPECT_EQ(value("after"), "PEOPLE");
  EXPECT_EQ(value("n"), "1");  // Bob stops the WHILE
}

TEST_F(TableScriptTest, UseOpensAndClosesTables) {
  // The parentheses in USE (lcFile) make the command take the variable's value instead of a file
  // called lcFile. The table is closed and then opened from the file, so the count of 3 shows the
  // records reached it.
  rt_->names().assign("lcFile", Value::text(folder_.path() + "/people.dbf"));
  execScript(
      "USE IN people\nwas_open = USED('people')\n"
      "USE (lcFile) ALIAS folks IN 0 SHARED\nopened = USED('folks')\ncount = RECCOUNT('folks')\n"
      "SELECT folks\nUSE\nclosed = USED('folks')");
  EXPECT_EQ(value("was_open"), ".F.");
  EXPECT_EQ(value("opened"), ".T.");
  EXPECT_EQ(value("count"), "3");
  EXPECT_EQ(value("closed"), ".F.");
}

TEST_F(TableScriptTest, SeekFindsAKeyOrLeavesThePointerAtTheEnd) {
  // The order is switched off first, so the first SEEK depends on its own ORDER clause. The later
  // ones name none and rely on that order staying. The last SEEK starts from the end of the table
  // and still finds record 1.
  execScript(
      "INDEX ON name TAG byname\nSET ORDER TO 0\n"
      "SEEK 'Cy' ORDER BYNAME\nhit = FOUND()\nhit_at = RECNO()\n"
      "SEEK 'Dora'\nmiss = FOUND()\nmiss_eof = EOF()\n"
      "SEEK 'Ann'\nagain = RECNO()");
  EXPECT_EQ(value("hit"), ".T.");
  EXPECT_EQ(value("hit_at"), "3");
  EXPECT_EQ(value("miss"), ".F.");
  EXPECT_EQ(value("miss_eof"), ".T.");
  EXPECT_EQ(value("again"), "1");
}

// An area's filter and the key of a relation out of it name that area's fields without an alias: they
// mean its own fields while another area is selected, even one with fields of the same names.
TEST_F(TableScriptTest, AnAreasFilterAndRelationKeyReadItsOwnFields) {
  // The same two field names in the opposite order, so reading the wrong area gives a wrong value
  // and not an error.
  session().createTable(folder_.path() + "/ages.dbf", {FieldDef{"AGE", 'N', 3, 0}, FieldDef{"NAME", 'C', 10}});
  execScript(
      "SELECT ages\nAPPEND BLANK\nREPLACE age WITH 17, name WITH 'Bob'\n"
      "APPEND BLANK\nREPLACE age WITH 45, name WITH 'Cy'\n"
      "INDEX ON name TAG name\nGO TOP\n");
  WorkArea& people = session().area(1);
  WorkArea& ages = session().current();
  ASSERT_NE(people.number(), ages.number());
  // The filter is read while ages is selected and stands on Bob, 17. Taken from there, age > 20
  // would be false for every row of people.
  people.setFilter(Condition::fromText("age > 20"));
  people.setRelation(Computed::fromText("name"), ages.number());
  std::vector<std::string> seen;
  for (people.goTop(); !people.eof(); people.skip()) {
    std::string name = plainText(people.get("NAME"));
    seen.push_back(name.substr(0, name.find_last_not_of(' ') + 1));
    // The related record follows the name of the people row, not the selected row's own name.
    if (seen.back() == "Cy") {
      // GO TOP left ages on Bob, so 45 appears only if the relation moved it by the name in
      // people. The lookup uses the name tag, which INDEX ON made the order of ages.
      EXPECT_EQ(plainText(ages.get("AGE")), "45");
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Ann", "Cy"}));
  // Walking people and working out its filter and key must not change which area is selected.
  EXPECT_EQ(session().selected(), ages.number());
}

TEST_F(TableScriptTest, CopyToWritesTheChosenRecordsAndFieldsInTheNamedForm) {
  struct Case {
    const char* command;  // run on record 2
    const char* file;
    const char* written;  // the text file, or for a table its names and ages
  } cases[] = {
      {"COPY TO out SDF", "out.txt", "Ann        30\r\nBob        17\r\nCy         45\r\n"},
      {"COPY TO out.csv FIELDS name FOR age > 20 TYPE DELIMITED", "out.csv", "\"Ann\"\r\n\"Cy\"\r\n"},
      {"COPY TO out NEXT 2 FIELDS age, name DELIMITED WITH TAB", "out.txt", "17\t\"Bob\"\r\n45\t\"Cy\"\r\n"},
      {"COPY TO out REST DELIMITED WITH CHARACTER |", "out.txt", "\"Bob\"|17\r\n\"Cy\"|45\r\n"},
      {"COPY TO out RECORD 1 DELIMITED WITH BLANK", "out.txt", "Ann 30\r\n"},
      {"COPY TO out FOR age < 40", "out.dbf", "Ann 30|Bob 17|"},
      {"COPY TO out FIELDS age TYPE FOX2X", "out.dbf", "30|17|45|"},
  };
  const std::filesystem::path former = std::filesystem::current_path();
  std::filesystem::current_path(folder_.path());  // where the files are written
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Several cases write the same file, and one left from an earlier case could pass for the
    // result of a command that wrote nothing.
    std::filesystem::remove(c.file);
    // Starting on record 2 tells the scopes apart: NEXT 2 and REST begin at Bob, RECORD 1 goes
    // back to Ann, and a command with no scope still copies from the first record.
    ASSERT_NO_THROW(execScript(std::string("SELECT people\nGO 2\n") + c.command + "\n"));
    std::string written;
    if (std::string(c.file).ends_with(".dbf")) {
      ASSERT_NO_THROW(execScript("USE out IN 0\n"));
      WorkArea& out = session().byAlias("out");
      for (out.goTop(); !out.eof(); out.skip()) {
        // The fields are taken from the written table's own structure, so a FIELDS list shows in
        // the text: age alone gives 30|17|45|. The cut after the last character that is not blank
        // also copes with an empty name, because npos + 1 is 0.
        for (const FieldDef& f : out.table().fields()) {
          std::string v = plainText(out.get(f.name));
          written += (f.name == "NAME" ? v.substr(0, v.find_last_not_of(' ') + 1) + " " : v);
        }
        written += "|";
      }
      // Frees the alias and the file for the next case that writes a table.
      ASSERT_NO_THROW(execScript("USE IN out\n"));
    } else {
      // Binary mode keeps the \r\n line ends as written on platforms that would translate them.
      std::ifstream in(c.file, std::ios::binary);
      written.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(written, c.written);
  }
  // Without the platform's spreadsheet writer a workbook is not available; a form it does not know is an error.
  for (auto [command, number] : {std::pair{"COPY TO book TYPE XLS", err::NotAvailable},
                                 std::pair{"COPY TO out TYPE LOTUS", err::Syntax}, std::pair{"COPY out", err::Syntax}}) {
    try {
      execScript(command);
      ADD_FAILURE() << command;
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), number) << command;
    }
  }
  std::filesystem::current_path(former);
}

TEST_F(TableScriptTest, CommandsThatReachFilesAreNotAvailable) {
  // No other.dbf is made here, yet the error is NotAvailable and not one about a missing file: the
  // command itself is refused.
  for (const char* text : {"DELETE FILE people.dbf", "APPEND FROM other.dbf"}) {
    try {
      execScript(text);
      FAIL() << text;
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), err::NotAvailable) << text;
    }
  }
}

}  // namespace
}  // namespace rt
