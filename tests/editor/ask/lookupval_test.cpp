// The Filter Lookup Value dialog without a screen, over a local table and over SQLite's ODBC driver: the
// refusals, the lists it shows, its answers and its result "c1".

#include "editor/ask/lookupval.h"

#include <gtest/gtest.h>

#include "../../model/fixtures.h"
#include "../../support/odbcfiles.h"
#include "editor/ask/inthelist.h"
#include "makesfixture.h"
#include "runtime/odbc/odbc.h"
#include "runtime/session/session.h"
#include "shell/sqlconmgr.h"
#include "shell/valuesource.h"

namespace editor {
namespace {

using rt::Value;
using Lines = std::vector<std::string>;

// Runs LookupValForm, lookupval and lookuplist with no window, over a five-row COLOURS table and,
// for the opening cases, a SQLite copy of it. One test opens the form itself and reads its list;
// the others install a function as the dialog's runner, and that function plays the user while the
// call waits for its answer. Both runners are global, so the fixture empties them at the start and
// puts the former ones back at the end. After closing or answering, the tests check that the
// cursor c1 is gone.
class LookupValTest : public testing::MakesFixture {
 protected:
  // Each setter returns the runner it replaces, so one call both installs the empty runner and
  // yields the one to restore.
  LookupValTest() : valueWindow_(setLookupValRunner({})), listWindow_(setInTheListRunner({})) {
    // A local table in no order, with an empty value and a repeated one.
    rt::Session& s = rt::session();
    // The work area selected before COLOURS is made is selected again afterwards, so the new table
    // does not become the current one for the tests.
    const int former = s.selected();
    model::testing::makeTable(dir.file("work/COLOURS.DBF"), "COLOURS", {model::testing::field("NAME", 'C', 12)},
                              {{{"NAME", Value::text("Red")}},
                               {{"NAME", Value::text("")}},
                               {{"NAME", Value::text("Blue")}},
                               {{"NAME", Value::text("Green")}},
                               {{"NAME", Value::text("Blue")}}});
    s.select(former);
  }
  ~LookupValTest() override {
    setLookupValRunner(valueWindow_);
    setInTheListRunner(listWindow_);
  }

  // A SQLite database with the same colours and a view whose column fails when it is read, on the
  // connection manager's connection.
  int remote() {
    const int h = rt::odbc().connectString(std::string("DRIVER=") + kvtest::odbc::kSqliteDriver +
                                           ";Database=" + dir.file("colours.db"));
    EXPECT_GT(h, 0);
    // The view can be created because its expression is only evaluated when a row is read. Then
    // abs gets -9223372036854775808, whose positive counterpart does not fit a signed 64-bit
    // integer, and SQLite reports an overflow.
    for (const char* sql : {"CREATE TABLE colours (name varchar(12))",
                            "INSERT INTO colours VALUES ('Red'), (''), ('Blue'), ('Green'), ('Blue')",
                            "CREATE VIEW failing AS SELECT abs(-9223372036854775807 - 1) AS name"})
      EXPECT_GT(rt::odbc().exec(h, sql), 0) << sql;
    // The manager's nConnection is h, the handle the opening cases are measured against: h itself
    // is accepted, while 0 and h + 7 are refused.
    mgr_ = std::make_shared<shell::vxsqlconmgr>();
    mgr_->set("nConnection", Value::number(h));
    mgr_->set("lExternalConnection", Value::logical(true));
    set("pg_osqlmgr", Value::object(mgr_));
    set("pf_rmdtype", Value::text("SQLITE"));
    return h;
  }

  // Every row is fetched before count bounds the loop, so the result is the whole list and not
  // only what has been read so far.
  static Lines listed(const LookupValForm& f) {
    Lines out;
    f.values()->fetchAll();
    for (size_t i = 0; i < f.values()->count(); ++i) out.push_back(f.values()->text(i));
    return out;
  }

  std::shared_ptr<shell::vxsqlconmgr> mgr_;
  LookupValRunner valueWindow_;
  InTheListRunner listWindow_;
};

TEST_F(LookupValTest, OpeningRefusesBadArgumentsAndListsTheDistinctValuesInOrder) {
  const int h = remote();
  struct Case {
    const char* name;
    const char* table;
    const char* column;
    bool odbc;
    double handle;
    const char* message;  // empty: the form opens with `values`
    Lines values;
  };
  // The same five colours give different lists: Blue appears once in both, but the local list
  // leaves the empty value out and the remote one keeps it as its first entry.
  const std::vector<Case> cases = {
      {"no table", "", "NAME", false, 0, "Missing table or rowsource", {}},
      {"no column", "COLOURS", " ", false, 0, "Missing table or rowsource", {}},
      {"an unknown local column", "COLOURS", "NAME) FROM x;--", false, 0, "Missing table or rowsource", {}},
      {"an unknown local table", "NOSUCH", "NAME", false, 0, "Missing table or rowsource", {}},
      {"local", "COLOURS", "NAME", false, 0, "", {"Blue", "Green", "Red"}},
      {"remote on handle 0", "colours", "name", true, 0, "Invalid ODBC connection handle", {}},
      {"remote on another handle", "colours", "name", true, h + 7.0, "Invalid ODBC connection handle", {}},
      {"an unknown remote column", "colours", "colour", true, double(h), "Missing table or rowsource", {}},
      {"a column named to change the statement", "colours", "name\" FROM colours; --", true, double(h),
       "Missing table or rowsource", {}},
      {"a driver error", "failing", "name", true, double(h), "Error querying ODBC datasource", {}},
      {"remote", "colours", "name", true, double(h), "", {"", "Blue", "Green", "Red"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host->clearShown();
    LookupValForm form;
    const bool opened = form.open(c.table, c.column, c.odbc, c.handle);
    // An empty expected message doubles as the expectation that open succeeds.
    EXPECT_EQ(opened, std::string(c.message).empty());
    if (opened) {
      EXPECT_EQ(listed(form), c.values);
      EXPECT_TRUE(messages().empty()) << lastMessage();
    } else {
      EXPECT_EQ(messages(), Lines{c.message});
    }
    // close also follows a refused open, so the three checks below hold on both paths: no value
    // source, no cursor, and no statement still occupying the connection.
    form.close();
    EXPECT_FALSE(shell::valueSourceOpen("c1"));
    EXPECT_FALSE(rt::session().find("c1"));
    EXPECT_FALSE(rt::odbc().busy(h));
  }
}

TEST_F(LookupValTest, OkAnswersTheBoxsTextAndRefusesAnEmptyOne) {
  struct Case {
    const char* name;
    std::function<void(LookupValForm&)> act;
    LookupAnswer answer;
    Lines messages;
  };
  const std::vector<Case> cases = {
      {"a pick", [](LookupValForm& f) {
         // Rows count from 0 over Blue, Green, Red, so row 1 is Green.
         f.pick(1);
         EXPECT_EQ(f.txtValue, "Green");
         EXPECT_TRUE(f.ok());
       }, {true, "Green"}, {}},
      {"a typed text after a pick", [](LookupValForm& f) {
         f.pick(0);
         // The typed text replaces the picked Blue, and its quotes must come back unchanged.
         f.txtValue = "O'Hara \"Jr\"";
         EXPECT_TRUE(f.ok());
       }, {true, "O'Hara \"Jr\""}, {}},
      {"an empty box", [](LookupValForm& f) {
         // A refused ok leaves the form open, so the script has to cancel to end it; the answer is
         // then not ok and empty.
         EXPECT_FALSE(f.ok());
         EXPECT_TRUE(rt::session().find("c1"));  // still open
         f.cancel();
       }, {false, ""}, {"No value selected"}},
      {"the close box", [](LookupValForm&) {}, {false, ""}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host->clearShown();
    // The case's function runs on the form that lookupval opens. Returning without a successful ok
    // counts as closing the box.
    setLookupValRunner(c.act);
    const LookupAnswer a = lookupval("COLOURS", "NAME", false, 0);
    EXPECT_EQ(a.ok, c.answer.ok);
    EXPECT_EQ(a.value, c.answer.value);
    EXPECT_EQ(messages(), c.messages);
    EXPECT_FALSE(rt::session().find("c1"));
  }
}

TEST_F(LookupValTest, TheInTheListLookupIsThePickerOverTheColumnsValues) {
  Lines offered;
  setInTheListRunner([&](InTheListPicker& p) {
    // The list is copied before Red is added, so it shows the starting state: Blue, Green, Red
    // less the Blue already in the value passed in.
    offered = p.Interface.lstAvailable.entries();
    p.Interface.addselected("Red");
    p.ok();
  });
  const LookupAnswer a = lookuplist("Blue", "COLOURS", "NAME", false, 0);
  // The first script holds a reference to offered; from here a script that only cancels takes its
  // place.
  setInTheListRunner([](InTheListPicker& p) { p.cancel(); });
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.value, "Blue,Red");
  EXPECT_EQ(offered, (Lines{"Green", "Red"}));
  EXPECT_FALSE(rt::session().find("c1"));
  // Cancelled, it answers no value.
  EXPECT_FALSE(lookuplist("Blue", "COLOURS", "NAME", false, 0).ok);
}

}  // namespace
}  // namespace editor
