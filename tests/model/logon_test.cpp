// The application object's preference sets, logon and personal settings over a small installation.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fixtures.h"
#include "model/codes.h"
#include "model/vxapplication.h"
#include "runtime/expr/chars.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "model/opreference.h"
#include "platform/secrets.h"
#include "shell/password.h"
#include "shell/protect.h"

namespace model {
namespace {

using namespace model::testing;
namespace fs = std::filesystem;

// Each test gets its own folder with a complete set of system tables, and an application object
// initialised on it with nobody logged on.
class LogonTest : public ::testing::Test {
 protected:
  // Hashes are made once for the whole suite and written into the user table again before each
  // test.
  static void SetUpTestSuite() {
    adminHash = shell::hashPassword("Secret1");
    annHash = shell::hashPassword("pw");
  }
  void SetUp() override {
    fs::create_directories(location);
    for (const char* f : {"KELVANE.APP", "VXCONFIG.PRG"}) std::ofstream(location + "/" + f) << "*\n";
    Row main = {{"pf_name", text("Main")},       {"pf_dept", text("SALES")},     {"pf_rqstfl", text("reqs")},
                {"pf_ditemfl", text("items")},   {"pf_joinfl", text("joins")},   {"pf_stylfl", text("styles")},
                {"pf_groupfl", text("groups")}};
    // The second set shares the table names of the first and differs in name and department. The
    // fields are replaced by position, so pf_name and pf_dept must stay the first two entries of
    // the row above.
    Row other = main;
    other[0].second = text("Other");
    other[1].second = text("");
    makeSystemTable(location + "/VXPREFER.DBF", systables::preferenceTable(), {main, other});
    makeSystemTable(location + "/REQS.DBF", systables::requestTable(), {{{"rq_name", text("R1")}}});
    makeSystemTable(location + "/ITEMS.DBF", systables::dataItemTable(), {{{"rdi_name", text("Region")}}});
    makeSystemTable(location + "/JOINS.DBF", systables::relationshipTable(), {});
    makeSystemTable(location + "/STYLES.DBF", systables::styleTable(), {});
    makeSystemTable(location + "/GROUPS.DBF", systables::folderTable(), {});
    // ADMIN has the admin and design rights, ANN only runtime, and EMPTY has no stored password,
    // which the logon test needs.
    makeSystemTable(location + "/VXUSERTB.DBF", systables::userTable(),
                    {{{"lg_userid", text("ADMIN")}, {"lg_passwrd", text(adminHash.c_str())}, {"lg_admin", flag(true)},
                      {"lg_design", flag(true)}, {"lg_dept", text("IT")}},
                     {{"lg_userid", text("ANN")}, {"lg_passwrd", text(annHash.c_str())}, {"lg_runtime", flag(true)},
                      {"lg_misc", text("")}},
                     {{"lg_userid", text("EMPTY")}, {"lg_passwrd", text("")}}});
    // The name must exist before loggedIn() is called, since that dereferences the result of
    // find() without a check.
    run->names().declarePrivate("pg_loggedin");
    run->names().assign("pg_loggedin", flag(false));
    app->Init(location, true);
  }
  // A property that is missing or not text gives an empty string, so a check for "" does not tell
  // these apart from a blank value.
  std::string prop(const char* name) {
    rt::Value v;
    app->getProperty(name, v);
    return v.isText() ? std::string(rt::chars::trimRight(v.asString())) : std::string();
  }
  bool flagProp(const char* name) {
    rt::Value v;
    app->getProperty(name, v);
    return v.type() == rt::Type::Logical && v.asLogical();
  }
  rt::ObjectRef objectProp(const char* name) {
    rt::Value v;
    app->getProperty(name, v);
    return v.type() == rt::Type::Object ? v.asObject() : nullptr;
  }
  bool loggedIn() { return run->names().find("pg_loggedin")->value.asLogical(); }
  // The full state of nobody being logged on: name, department, user object, the three role flags
  // and the global flag must all be reset together.
  void expectNobody() {
    EXPECT_EQ(prop("UserLogon"), "");
    EXPECT_EQ(prop("UserDept"), "");
    EXPECT_FALSE(objectProp("User"));
    for (const char* r : {"AdminUser", "DesignerUser", "RuntimeUser"}) EXPECT_FALSE(flagProp(r)) << r;
    EXPECT_FALSE(loggedIn());
  }

  static inline std::string adminHash, annHash;
  // The order matters: cwd and location are built from dir and so must follow it, and cwd is
  // destroyed before the folder is.
  rt::TestRuntime run;
  TempDir dir;
  WorkingFolder cwd{dir.path()};
  std::string location = dir.file("site");
  std::shared_ptr<vxapplication> app = std::make_shared<vxapplication>();
};

TEST_F(LogonTest, LoadingASetForAUser) {
  ASSERT_EQ(app->loadpreference("Main"), code::Ok);
  expectNobody();
  EXPECT_EQ(app->getvxpref(), "Main");
  // Kept to compare object identity later: the same pointer means nothing was reloaded, another
  // one means it was.
  rt::ObjectRef requests = objectProp("Requests");
  ASSERT_TRUE(requests);
  EXPECT_TRUE(objectProp("DataItems") && objectProp("Joins") && objectProp("Styles") && objectProp("Groups"));
  EXPECT_TRUE(objectProp("Preference"));
  rt::Value departments;
  app->getProperty("DepartmentCount", departments);
  EXPECT_EQ(departments.asNumber(), 2);  // SALES of the sets, IT of the users

  // Trailing blanks in the set name and an empty user still count as the current set and user.
  EXPECT_EQ(app->loadpreference("Main  ", ""), code::Ok);
  EXPECT_EQ(objectProp("Requests"), requests);  // the current set and user: nothing reloads

  // The user name is accepted in lower case and reported as stored. The change of user alone makes
  // the set load again.
  ASSERT_EQ(app->loadpreference("Main", "ann", "pw"), code::Ok);
  EXPECT_NE(objectProp("Requests"), requests);
  EXPECT_EQ(prop("UserLogon"), "ANN");
  EXPECT_TRUE(flagProp("RuntimeUser"));

  // An unknown set is refused before anything changes: the former set and user both stay.
  EXPECT_EQ(app->loadpreference("Nope", "ann"), -4005);
  EXPECT_EQ(app->getvxpref(), "Main");
  EXPECT_EQ(prop("UserLogon"), "ANN");

  // The user this run verified comes back without a password; nobody without a user.
  ASSERT_TRUE(app->setuserlogon("admin"));
  ASSERT_EQ(app->loadpreference("Other", "ADMIN"), code::Ok);
  EXPECT_EQ(prop("UserLogon"), "ADMIN");
  // The result is Ok although the logon did not happen. The code only speaks for the set, so a
  // caller has to look at UserLogon to know whether anybody is logged on.
  ASSERT_EQ(app->loadpreference("Main", "ANN"), code::Ok);  // another user needs a password
  expectNobody();
  ASSERT_EQ(app->loadpreference(), code::Ok);
  expectNobody();
}

// User names match whole, ignoring case and outer blanks, so "ADM" does not find ADMIN. Passwords
// must match to the letter, including a trailing blank, and a user without a stored hash is
// refused whatever is typed.
TEST_F(LogonTest, LogonChecksTheHashExactly) {
  struct Case {
    const char *user, *password;
    bool accepted;
  } cases[] = {
      {"ADMIN", "Secret1", true}, {" admin ", "Secret1", true}, {"ADMIN", "secret1", false},
      {"ADMIN", "Secret1 ", false}, {"ADM", "Secret1", false},  {"EMPTY", "", false},
      {"EMPTY", "anything", false}, {"ADMIN", "", false},       {"NOBODY", "Secret1", false},
  };
  for (const Case& c : cases) {
    // This way a refused try must be seen to log the former user off, not merely to leave things
    // as they were.
    ASSERT_TRUE(app->logonuser("ANN", "pw"));  // somebody is logged on before each try
    EXPECT_EQ(app->logonuser(c.user, c.password), c.accepted) << c.user << "/" << c.password;
    if (c.accepted) {
      EXPECT_EQ(prop("UserLogon"), "ADMIN");
      EXPECT_EQ(prop("UserDept"), "IT");
      EXPECT_TRUE(flagProp("AdminUser"));
      EXPECT_TRUE(flagProp("DesignerUser"));
      EXPECT_FALSE(flagProp("RuntimeUser"));
      rt::ObjectRef user = objectProp("User");
      ASSERT_TRUE(user);
      rt::Value id;
      user->getProperty("lg_userid", id);
      EXPECT_EQ(std::string(rt::chars::trimRight(id.asString())), "ADMIN");
      EXPECT_TRUE(loggedIn());
    } else {
      expectNobody();
    }
  }
}

TEST_F(LogonTest, AnOlderRowsClearServerPasswordIsProtectedOnItsNextWrite) {
  // The key file is in place before the set is written, as protecting the password is what this
  // test is about.
  plat::Secrets::createKeyFile(dir.file(plat::Secrets::kKeyFileName));
  ASSERT_EQ(app->loadpreference("Main"), code::Ok);
  rt::WorkArea& sets = *rt::session().find("_VXPREFS");
  sets.goTop();
  // Written straight to the table, past the object, to get a row whose password is still clear
  // text.
  sets.replace("pf_rmpwd", text("oldclear"));
  auto set = std::make_shared<opreference>();
  // The sets' area is selected so that the object reads the row just changed.
  rt::session().select(sets.number());
  set->Init(false, app);
  ASSERT_TRUE(set->Update());
  sets.goTo(set->nRec());
  std::string stored(rt::chars::trimRight(sets.get("pf_rmpwd").asString()));
  // rfind with position 0 only matches at the start, so the stored value must begin with the
  // prefix.
  EXPECT_EQ(stored.rfind(plat::Secrets::kPrefix, 0), 0u) << stored;
  EXPECT_EQ(stored.find("oldclear"), std::string::npos);
  EXPECT_EQ(shell::fngetpwd(rt::Value::text(stored)), "oldclear");
  ASSERT_TRUE(set->Update());  // a protected value is written as it is
  EXPECT_EQ(std::string(rt::chars::trimRight(sets.get("pf_rmpwd").asString())), stored);
}

TEST_F(LogonTest, PersonalSettings) {
  ASSERT_TRUE(app->logonuser("ANN", "pw"));
  // Reads the current record of the user table, so it relies on the logon having left that table
  // on ANN's row.
  auto memo = [&] {
    rt::WorkArea& a = *rt::session().find("VXUSERTB");
    return a.get("lg_misc").asString();
  };
  ASSERT_TRUE(app->setuserpref("RequestEditorTop", text("120")));
  // Each setting is a line "name:value" in one memo, with a line break before the first. Setting a
  // name again replaces its line instead of adding another.
  EXPECT_EQ(memo(), "\r\nRequestEditorTop:120\r\n");
  ASSERT_TRUE(app->setuserpref("RequestEditorTop", text("80")));
  EXPECT_EQ(memo(), "\r\nRequestEditorTop:80\r\n");
  EXPECT_EQ(app->getuserpref("RequestEditorTop"), "80");
  ASSERT_TRUE(app->setuserpref("Support Bookmarks", text("a;b")));
  ASSERT_TRUE(app->setuserpref("EMAIL FORMAT", text("")));
  // "Support" begins another stored name but is not one itself, so lookup must compare the name up
  // to the colon.
  EXPECT_EQ(app->getuserpref("Support"), "");
  EXPECT_EQ(app->getuserpref("Support Bookmarks"), "a;b");
  EXPECT_EQ(app->getuserpref("EMAIL FORMAT"), "");
  EXPECT_EQ(app->getuserpref("requesteditortop"), "");  // names keep their case
  // A line break inside a value would split it into two lines of the memo, so either character is
  // refused, as is a value that is not text.
  for (const char* bad : {"1\r2", "1\n2"}) EXPECT_FALSE(app->setuserpref("X", text(bad)));
  EXPECT_FALSE(app->setuserpref("X", num(3)));
  // The refused calls left no trace, and an empty value keeps its line with nothing after the
  // colon.
  EXPECT_EQ(memo(), "\r\nRequestEditorTop:80\r\nSupport Bookmarks:a;b\r\nEMAIL FORMAT:\r\n");
  // Through a script's names.
  rt::Value r;
  ASSERT_TRUE(app->callMethod("getusersetting", {text("Support Bookmarks")}, r));
  EXPECT_EQ(r.asString(), "a;b");
  // Nobody logged on: nothing to read or write.
  EXPECT_FALSE(app->logonuser("ANN", "wrong"));
  EXPECT_FALSE(app->setuserpref("RequestEditorTop", text("1")));
  EXPECT_EQ(app->getuserpref("RequestEditorTop"), "");
}

}  // namespace
}  // namespace model
