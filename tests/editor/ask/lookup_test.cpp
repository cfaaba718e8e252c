// The lookup combos without a screen: the statement they build from their settings, and their lists over
// the bundled sample's makes natively, through SQLite's ODBC driver and through PostgreSQL's.

#include "editor/ask/lookup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "../../support/odbcfiles.h"
#include "../../support/pgserver.h"
#include "makesfixture.h"
#include "runtime/odbc/odbc.h"
#include "runtime/script/scriptstate.h"
#include "runtime/session/session.h"
#include "shell/filecase.h"
#include "shell/sqlconmgr.h"
#include "shell/valuesource.h"

namespace editor {
namespace {

namespace fs = std::filesystem;
using rt::Value;

// The makes of the bundled sample, sorted.
const std::vector<std::string> kMakes = {"Alfa Romeo", "Audi",   "BMW",        "Citroen", "Fiat",
                                         "Ford",       "Honda",  "Mazda",      "Peugeot", "Renault",
                                         "Skoda",      "Toyota", "Volkswagen", "Volvo"};

// The checks every back end shares live in this fixture. The tests differ in the connection they
// set up first and in whether the entries come padded. With no connection set the combo reads the
// table natively.
class LookupTest : public testing::MakesFixture {
 protected:
  // A combo over the makes, built natively or on the connection in pg_osqlmgr.
  std::unique_ptr<LookupCombo> makes(const std::string& alias = "MAKES", const std::string& value = "BMW") {
    // The combo is returned with its settings made but its list not built, so a test can still
    // change them before it calls setSetup.
    auto c = std::make_unique<LookupCombo>(LookupCombo::Kind::Table);
    c->ControlSource = "flt_val[1]";
    c->setValue(Value::text(value));
    c->settings.cAlias = alias;
    c->settings.cField = "make_name";
    return c;
  }
  std::vector<std::string> listed(const LookupCombo& c) {
    std::vector<std::string> out;
    // The source hands out its values in pages, so they are all fetched before they are counted.
    c.source()->fetchAll();
    for (size_t i = 0; i < c.source()->count(); ++i) out.push_back(c.source()->text(i));
    // The statement asks for no order and each back end may return its own, so the values are
    // sorted before comparing.
    std::sort(out.begin(), out.end());
    return out;
  }
  // Uses a connection for the lookups, as the connection manager's.
  void remote(int handle, const char* serverType) {
    // The manager is made for a connection that is already open, so it is given the handle and
    // marked as external. This has to happen before a combo is built, since the build looks it up.
    mgr_ = std::make_shared<shell::vxsqlconmgr>();
    mgr_->set("nConnection", Value::number(handle));
    mgr_->set("lExternalConnection", Value::logical(true));
    set("pg_osqlmgr", Value::object(mgr_));
    set("pf_rmdtype", Value::text(serverType));
  }
  // The sample's makes in a table of a remote database.
  static void remoteMakes(int h, const char* type) {
    // A result above 0 means the statement ran. The name column's type is a parameter so that its
    // width is set by the test.
    ASSERT_GT(rt::odbc().exec(h, std::string("CREATE TABLE makes (make_id char(4), make_name ") + type + ")"),
              0);
    // The ids run from M0 to M13 and so fit the four characters of make_id.
    for (size_t i = 0; i < kMakes.size(); ++i)
      ASSERT_GT(
          rt::odbc().exec(h, "INSERT INTO makes VALUES ('M" + std::to_string(i) + "', '" + kMakes[i] + "')"),
          0);
  }

  // The checks every back end passes.
  void listsTheMakes(bool padded, const std::string& alias = "MAKES") {
    SCOPED_TRACE(padded ? "padded entries" : "entries as stored");
    auto c = makes(alias);
    ASSERT_TRUE(c->setSetup(true)) << c->failure();
    EXPECT_EQ(listed(*c), kMakes);
    // The first combo gets the plain cursor name, the alias followed by lookup.
    EXPECT_EQ(c->RowSource(), alias + "lookup.make_name");
    // The three letters are padded to the entries' width, and select their entry.
    if (padded) {
      // The column is 20 wide, so the three letters get 17 blanks to match the entry as listed.
      EXPECT_EQ(c->DisplayValue(), "BMW" + std::string(17, ' '));
    }
    // The padding is for display only, and the value is read back without it.
    EXPECT_EQ(c->Value().asString(), "BMW");
    EXPECT_GE(c->selected(), 0);
    EXPECT_FALSE(c->dropDownList());
    // Without lEnforce an unlisted value can be typed, and leaving stores it.
    c->type("Zonda  ");
    // Typing changes the combo's value at once, again without trailing blanks, but the variable is
    // written only on leaving.
    EXPECT_EQ(c->Value().asString(), "Zonda");
    c->leave();
    EXPECT_EQ(fltVal(), "Zonda");
    // Picking a row stores its text straight away, without the combo being left.
    c->pick(0);
    EXPECT_EQ(fltVal(), c->source()->text(0));
    EXPECT_TRUE(messages().empty()) << lastMessage();
    // A second combo on the same table lists into a cursor of its own.
    auto other = makes(alias);
    other->settings.lEnforce = true;
    ASSERT_TRUE(other->setSetup(true));
    // The name was already taken by the first combo, which is still alive. Sharing it would
    // replace the list under that combo.
    EXPECT_NE(other->settings.cTmpAlias, alias + "lookup");
    EXPECT_TRUE(other->dropDownList());
    // Released, no result of either is left open.
    const std::string first = c->settings.cTmpAlias, second = other->settings.cTmpAlias;
    c.reset();
    other.reset();
    for (const std::string& name : {first, second}) {
      EXPECT_FALSE(rt::session().find(name)) << name;
      // A list can be a session cursor or an open value source, so both places are checked for the
      // name.
      EXPECT_FALSE(shell::valueSourceOpen(name)) << name;
    }
  }
  // A failing statement shows its own error, and the combo can be typed into.
  void aFailingStatementShowsItsError(const char* fieldDef, const std::string& expected,
                                      const std::string& alias = "MAKES") {
    auto c = makes(alias);
    c->settings.cFieldDef = fieldDef;
    EXPECT_FALSE(c->setSetup(true));
    ASSERT_FALSE(messages().empty());
    EXPECT_NE(lastMessage().find(expected), std::string::npos) << lastMessage();
    // The message has to carry the error the engine reported, not the text used when none is
    // known.
    EXPECT_EQ(lastMessage().find("No error reported"), std::string::npos);
    EXPECT_FALSE(c->source());
    // Although the build failed, a typed value is still taken and stored on leaving.
    c->type("Audi");
    c->leave();
    EXPECT_EQ(fltVal(), "Audi");
  }

  // The manager is shared with the variable pg_osqlmgr, so it stays alive for as long as the
  // fixture does.
  std::shared_ptr<shell::vxsqlconmgr> mgr_;
};

TEST_F(LookupTest, TheStatementIsBuiltFromCheckedSettingsOnly) {
  fs::create_directories(dir.file("outside"));
  std::ofstream(dir.file("outside/OTHER.DBF")) << "x";
  rt::UseOptions o;
  o.alias = "MAKES";
  // The table is opened first because the native form checks the names in a filter against its
  // fields, as in the case with nosuch.
  rt::session().use(dir.file("work/MAKES.DBF"), o);
  // The native form ends in INTO CURSOR and uses names bare. The remote form quotes them, so
  // [Make] loses its brackets and becomes "Make". A cFieldDef replaces the field in the statement
  // and cField then names the column, as in UPPER(make_name) AS name.
  struct Case {
    bool remote;
    const char* field;
    const char* fieldDef;
    const char* filter;
    const char* statement;  // or the reason a refusal gives, in part
    // Most cases return the field itself, so only those with another column name give one.
    const char* column = "make_name";
  } cases[] = {
      {false, "make_name", "", "country='Italy'",
       "SELECT DISTINCT make_name FROM MAKES WHERE country='Italy' INTO CURSOR tmp"},
      {false, "make_name", "", "where country = 'Italy'",
       "SELECT DISTINCT make_name FROM MAKES where country = 'Italy' INTO CURSOR tmp"},
      {false, "name", "UPPER(make_name)", "",
       "SELECT DISTINCT UPPER(make_name) AS name FROM MAKES INTO CURSOR tmp", "name"},
      {true, "make_name", "", "x=1", "SELECT DISTINCT \"make_name\" FROM \"MAKES\" WHERE x=1"},
      {true, "[Make]", "", "WHERE y=2", "SELECT DISTINCT \"Make\" FROM \"MAKES\" WHERE y=2", "Make"},
      {true, "name", "UPPER(make_name)", "", "SELECT DISTINCT UPPER(make_name) AS \"name\" FROM \"MAKES\"",
       "name"},
      // Refused: a statement separator, a function with an effect, a comment, names that are none.
      {false, "make_name", "", "country='x'; DELETE FROM makes", "cannot be used"},
      {false, "make_name", "", "SQLEXEC(1, 'DROP TABLE x') > 0", "cannot be used"},
      {false, "make_name", "", "nosuch = 1", "nosuch is not a field"},
      {true, "make_name", "", "x=1; DROP TABLE makes", "cannot be used"},
      {true, "make_name", "", "x=1 -- and the rest", "cannot be used"},
      {true, "make_name", "1); DROP TABLE makes; SELECT (1", "", "cannot be used"},
      {false, "make name", "", "", "cField \"make name\": Embedded spaces"},
      {false, "[Make]", "", "", "cField \"[Make]\""},
      {true, "[Ma]ke]", "", "", "cField \"Ma]ke\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " / " + c.fieldDef + " / " + c.filter);
    LookupSettings s;
    s.cAlias = "MAKES";
    s.cField = c.field;
    s.cFieldDef = c.fieldDef;
    s.cFilterDef = c.filter;
    s.cTmpAlias = "tmp";
    // One member holds either the statement or part of the reason, and the first word tells which
    // is expected.
    const bool refused = !std::string(c.statement).starts_with("SELECT");
    try {
      const LookupStatement st = lookupStatement(s, c.remote, "POSTGRESQL");
      EXPECT_FALSE(refused) << st.statement;
      EXPECT_EQ(st.statement, c.statement);
      EXPECT_EQ(st.column, c.column);
    } catch (const LookupRefused& r) {
      EXPECT_TRUE(refused) << r.reason;
      // Only a part of the reason is compared, so the rest of its wording may change.
      EXPECT_NE(r.reason.find(c.statement), std::string::npos) << r.reason;
    }
  }
  // The SQL Server kinds quote in brackets.
  LookupSettings s;
  s.cAlias = "MAKES";
  s.cField = "[Make]";
  s.cTmpAlias = "tmp";
  // The brackets are taken off cField and put back as this server's own quotes, and the table name
  // gets them too.
  EXPECT_EQ(lookupStatement(s, true, "SQL SERVER").statement, "SELECT DISTINCT [Make] FROM [MAKES]");
  EXPECT_EQ(withWhere("x=1"), "WHERE x=1");
  EXPECT_EQ(withWhere("where y=2"), "where y=2");
  // This filter begins with the same letters but not with the word, so WHERE is still put in
  // front.
  EXPECT_EQ(withWhere("whereabouts=2"), "WHERE whereabouts=2");
}

TEST_F(LookupTest, ARefusedSettingOrAMissingTableShowsOneMessageAndLeavesATypeableCombo) {
  fs::create_directories(dir.file("outside"));
  // This is a real copy of the table, so it could be opened, and the only ground for refusing it
  // is the folder it lies in.
  fs::copy_file(dir.file("work/MAKES.DBF"), dir.file("outside/OTHER.DBF"));
  struct Case {
    const char* alias;
    const char* file;
    const char* filter;
    const char* reason;
  } cases[] = {
      {"NOSUCH", "", "", "File NOSUCH could not be found."},
      {"OTHER", "../outside/OTHER.DBF", "", "lies outside the working folder"},
      {"MAKES", "", "country='x'; DELETE FROM makes", "cannot be used"},
      {"1MAKES", "", "", "Aliases names must start with a letter."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alias);
    // Messages from the case before are dropped, so that exactly one message can be required for
    // each.
    host->clearShown();
    auto combo = makes(c.alias);
    combo->settings.cFile = c.file;
    combo->settings.cFilterDef = c.filter;
    combo->settings.lEnforce = true;
    EXPECT_FALSE(combo->setSetup(true));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(lastMessage().find("The custom filter drop-down could not be configured"), std::string::npos);
    EXPECT_NE(lastMessage().find(c.reason), std::string::npos) << lastMessage();
    // lEnforce would normally allow listed values only. With no list to choose from the combo
    // stays typeable, or nothing could be entered at all.
    EXPECT_FALSE(combo->dropDownList());
    combo->type("Lancia");
    EXPECT_EQ(combo->Value().asString(), "Lancia");
  }
  // A refused file must not be left open under its alias.
  EXPECT_FALSE(rt::session().find("OTHER"));
}

TEST_F(LookupTest, TheBuildPutsTheRunsErrorStateBack) {
  // A handler and an error number are planted as if a script were running. The failing build below
  // raises an error of its own, which must neither replace the number nor leave another handler
  // behind.
  rt::scriptState().onError = "DO handler";
  rt::scriptState().lastError.number = 1234;
  auto c = makes();
  // The expression passes the check of the settings, because its field exists, and fails only when
  // text and a number are added.
  c->settings.cFieldDef = "make_name + 1";  // fails as the statement runs
  // With a cFieldDef this is just the name of the result column, so it need not be a field of the
  // table.
  c->settings.cField = "n";
  EXPECT_FALSE(c->setSetup(true));
  EXPECT_NE(lastMessage().find("Operator/operand type mismatch"), std::string::npos) << lastMessage();
  EXPECT_EQ(rt::scriptState().onError, "DO handler");
  EXPECT_EQ(rt::scriptState().lastError.number, 1234);
}

TEST_F(LookupTest, NativelyOnTheSampleMakes) {
  // The native table stores the names at full width, so the entries come padded.
  listsTheMakes(true);
  aFailingStatementShowsItsError("make_name + 1", "Operator/operand type mismatch");
  // The table is found in any letter case and opened under the alias.
  EXPECT_TRUE(rt::session().find("MAKES"));
}

TEST_F(LookupTest, ThroughSqlitesDriver) {
  const int h = rt::odbc().connectString(std::string("DRIVER=") + kvtest::odbc::kSqliteDriver +
                                         ";Database=" + dir.file("makes.db"));
  // A handle above 0 means the connection was made. Without one nothing below can work, so the
  // test ends here.
  ASSERT_GT(h, 0);
  remoteMakes(h, "char(20)");
  remote(h, "SQLITE");
  // SQLite does not pad a char(20) column, so the entries come back as they were inserted.
  listsTheMakes(false);
  aFailingStatementShowsItsError("nosuch + 1", "no such column: nosuch");
  // The connection has to be free again after both the good and the failing lookups, so no
  // statement may be left open on it.
  EXPECT_FALSE(rt::odbc().busy(h));
}

TEST_F(LookupTest, ThroughPostgresqlsDriver) {
  // The server belongs to this test and is declared before the connection that depends on it. If
  // it cannot start, the test fails with the reason and is not skipped.
  kvtest::pg::Server server;
  std::string why;
  ASSERT_TRUE(server.start(why)) << why;
  const int h = rt::odbc().connectString(server.connectionString());
  ASSERT_GT(h, 0);
  // PostgreSQL pads char(20) to its full width, which is why the shared checks below expect padded
  // entries.
  remoteMakes(h, "char(20)");
  remote(h, "POSTGRESQL");
  // PostgreSQL keeps the letter case of a quoted name: the table made as makes is "makes".
  listsTheMakes(true, "makes");
  aFailingStatementShowsItsError("nosuch + 1", "nosuch", "makes");
  EXPECT_FALSE(rt::odbc().busy(h));
}

TEST_F(LookupTest, AFixedListShowsTheValueWholeAndSelectsAListedOne) {
  struct Case {
    const char* value;
    bool enforce;
    // The expected row, counted from 0, or -1 for a value that is not in the list.
    long selected;
  } cases[] = {{"Green", false, 1}, {"Turquoise blue", false, -1}, {"Red", true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    LookupCombo combo(LookupCombo::Kind::List);
    combo.settings.cList = "Red,Green,Blue";
    combo.settings.lEnforce = c.enforce;
    // The value is set before the list is built, so it is the build that has to find its row.
    combo.setValue(Value::text(c.value));
    ASSERT_TRUE(combo.setSetup(true));
    // A fixed list has no column width, so the value is shown without padding, and an unlisted one
    // is not cut to the length of the entries.
    EXPECT_EQ(combo.DisplayValue(), c.value);
    EXPECT_EQ(combo.Value().asString(), c.value);
    EXPECT_EQ(combo.selected(), c.selected);
    EXPECT_EQ(combo.dropDownList(), c.enforce);
    // For a fixed list the row source is the list text itself and not a cursor's column.
    EXPECT_EQ(combo.RowSource(), "Red,Green,Blue");
  }
}

TEST_F(LookupTest, SettingsAreSetAndReadByName) {
  LookupCombo c(LookupCombo::Kind::Table);
  // Names match in any letter case, and an unknown name is refused with false and no error.
  EXPECT_TRUE(c.settings.set("CALIAS", Value::text("MAKES")));
  EXPECT_TRUE(c.settings.set("lenforce", Value::logical(true)));
  EXPECT_TRUE(c.settings.set("cValue", Value::text("Audi")));
  EXPECT_FALSE(c.settings.set("cNoSuch", Value::text("x")));
  Value v;
  ASSERT_TRUE(c.settings.get("cAlias", v));
  EXPECT_EQ(v.asString(), "MAKES");
  ASSERT_TRUE(c.settings.get("lEnforce", v));
  EXPECT_TRUE(v.asLogical());
  // With nothing typed or selected, a build shows cValue.
  c.settings.cField = "make_name";
  ASSERT_TRUE(c.setSetup(true));
  // No value was set on this combo, so cValue fills in. It is padded for display like any other
  // value: four letters and 16 blanks make the column's 20.
  EXPECT_EQ(c.Value().asString(), "Audi");
  EXPECT_EQ(c.DisplayValue(), "Audi" + std::string(16, ' '));
}

}  // namespace
}  // namespace editor
