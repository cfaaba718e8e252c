// The application object's opening of the application's data tables: extensions by the set's remote
// type, aliases open already, names in parentheses, locating a missing file, and a located file that
// another process holds.

#include <gtest/gtest.h>

#include <filesystem>

#include "../shell/otheruser.h"
#include "../shell/systemtables.h"
#include "fixtures.h"
#include "model/vxapplication.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"

namespace model {
namespace {

using namespace model::testing;
namespace fs = std::filesystem;
using rt::Answer;

// Drives the application object's openfile, locatefile, usefile and evalparens with a scripted
// host in place of a user. Answers are queued before a call, the dialogs raised by it consume
// them, and what was shown is read back afterwards. The temporary folder holding cars.dbf is also
// the working folder, so a bare name can be found there. Besides its result, openfile reports
// through used whether the caller should leave the alias alone, and through messages the collected
// failure texts.
class UserFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run->setHost(host);
    makeTable(dir.file("cars.dbf"), "_CARS", {field("MAKE", 'C', 10)}, {{{"make", text("Saab")}}});
    // makeTable leaves its table open; closing everything lets each test start with no alias in
    // use.
    rt::session().closeAll();
    app->setProperty("Preference", rt::Value::object(preference));
    remote("");
  }
  // Called again for each case, so the later value has to replace the earlier one.
  void remote(const char* type) { preference->addProperty("RemoteServerDB", text(type)); }
  bool shownText(const std::string& wanted) const {
    for (const rt::Shown& s : host->shown())
      if (s.text == wanted || s.title == wanted) return true;
    return false;
  }

  rt::TestRuntime run;
  std::shared_ptr<rt::ScriptedHost> host = std::make_shared<rt::ScriptedHost>();
  TempDir dir;
  // Declared after dir because it needs the path, and so also released before the folder is.
  WorkingFolder cwd{dir.path()};
  std::shared_ptr<PlainObject> preference = std::make_shared<PlainObject>();
  std::shared_ptr<vxapplication> app = std::make_shared<vxapplication>();
};

TEST_F(UserFilesTest, ANameWithoutExtensionTakesTheSetsRemoteType) {
  struct Case {
    const char* remote;
    bool opened;
    const char* prompt;  // the locating dialog's title when the file is missing
  } cases[] = {
      {"", true, nullptr},
      {"Oracle", true, nullptr},
      {" sql server ", false, "Please find cars.~~~"},
      {"SYBASE ASE", false, "Please find cars.~~~"},
  };
  for (const Case& c : cases) {
    remote(c.remote);
    host->clearShown();
    if (c.prompt) host->queue(Answer::cancel());
    bool used = false;
    // Starts with text of its own to show that openfile appends to the messages and does not
    // overwrite them.
    std::string messages = "before\r\r";
    EXPECT_EQ(app->openfile("cars", "autos", used, true, messages), c.opened) << c.remote;
    // A cancelled search also sets used, since nothing was opened that the caller would have to
    // close.
    EXPECT_EQ(used, !c.opened) << c.remote;
    if (c.prompt) {
      EXPECT_TRUE(shownText(c.prompt)) << c.remote;
      EXPECT_TRUE(shownText("Expected to find cars.~~~")) << c.remote;
      EXPECT_EQ(messages, "before\r\rCould not open the autos file\r\r");
      EXPECT_FALSE(rt::session().find("autos"));
    } else {
      EXPECT_EQ(messages, "before\r\r");
      ASSERT_TRUE(rt::session().find("autos"));
      EXPECT_TRUE(rt::session().find("autos")->table().readOnly());
      // Left open, the alias would count as open already in the next case and the extension rule
      // would not be tested.
      rt::session().close(rt::session().find("autos")->number());
    }
    EXPECT_TRUE(host->texts(rt::Shown::Kind::Message).empty()) << "nothing is shown";
  }
}

TEST_F(UserFilesTest, OpenAliasesAndNamesInParentheses) {
  bool used = false;
  std::string messages;
  EXPECT_TRUE(app->openfile("", "autos", used, true, messages));
  EXPECT_TRUE(used) << "nothing to open";

  run->names().declarePrivate("carsfile");
  run->names().assign("carsfile", text(dir.file("cars.dbf").c_str()));
  int selected = rt::session().selected();
  // Both arguments are evaluated: the first gives the path held in the variable, the second the
  // quoted alias.
  ASSERT_TRUE(app->openfile("(carsfile)", "(\"autos\")", used, true, messages));
  EXPECT_FALSE(used) << "opened here: the caller closes it";
  EXPECT_EQ(rt::session().selected(), selected) << "the former work area is selected again";
  rt::WorkArea* autos = rt::session().find("autos");
  ASSERT_TRUE(autos);
  // The open alias is looked at first: the file does not exist, yet the call succeeds with no
  // answer queued for a dialog.
  EXPECT_TRUE(app->openfile("nosuch", "autos", used, true, messages));
  EXPECT_TRUE(used) << "open already: the caller leaves it open";
  EXPECT_EQ(rt::session().find("autos"), autos);

  // A parenthesised text that is not a text value is a name, parentheses included.
  host->queue(Answer::cancel());
  EXPECT_FALSE(app->openfile("(1+2)", "sums", used, false, messages));
  EXPECT_TRUE(shownText("Please find (1+2).dbf"));
  EXPECT_TRUE(messages.empty()) << "not collected";
  EXPECT_TRUE(host->texts(rt::Shown::Kind::Message).empty()) << "and not shown";
  EXPECT_EQ(vxapplication::evalparens(" (carsfile) "), dir.file("cars.dbf"));
  EXPECT_EQ(vxapplication::evalparens("(2*3)"), "(2*3)");
}

TEST_F(UserFilesTest, LocatingAndUsing) {
  host->clearShown();
  EXPECT_EQ(vxapplication::locatefile("sales!orders", "DBF", "Find it"), "") << "no database containers";
  // The name is given in capitals, but the path comes back as the file is spelled on disk.
  EXPECT_EQ(vxapplication::locatefile("CARS", "DBF"), dir.file("cars.dbf"));
  EXPECT_TRUE(host->shown().empty()) << "found without asking";
  EXPECT_FALSE(vxapplication::usefile(dir.file("car[s].dbf")));
  EXPECT_TRUE(host->shown().empty()) << "brackets are refused without a message";
  ASSERT_TRUE(vxapplication::usefile(dir.file("cars.dbf"), false, 1, "AUTOS", "", false));
  EXPECT_TRUE(rt::session().current().table().readOnly());
}

TEST_F(UserFilesTest, ALocatedFileHeldByAnotherProcessFailsAfterNTimeoutAttempts) {
  // The in-use question comes from the message table.
  shell::testing::makeMessageTable(dir.file("VXMSGSVC.DBF"));
  rt::UseOptions mo;
  mo.alias = "VXMSGSVC";
  mo.area = 0;
  rt::WorkArea& m = rt::session().use(dir.file("VXMSGSVC.DBF"), mo);
  m.appendBlank();
  m.replace("ckey", text(" %C1%  is in use by another.  "));
  m.replace("cfunction", text("YN"));
  m.replace("coriginal", rt::Value::memo("%C1% is in use"));
  m.replace("crettype", text("L"));
  run->names().declarePrivate("vx_msgfl");
  run->names().assign("vx_msgfl", text(dir.file("VXMSGSVC.DBF").c_str()));
  // The file lies in a subfolder, so the bare name "held" is not found in the working folder and
  // the locating dialog has to supply the path.
  fs::create_directories(dir.file("data"));
  std::string held = dir.file("data/held.dbf");
  makeTable(held, "_HELD", {field("MAKE", 'C', 10)});
  // Our own use of the table must end first, or the other process could not open it exclusively.
  rt::session().close(rt::session().find("_HELD")->number());
  shell::testing::OtherUser other(held, shell::testing::OtherUser::Exclusive);
  ASSERT_TRUE(other.ready());

  app->setProperty("nTimeout", num(3));
  int waits = 0;
  // Replaces real waiting: the clock is moved on by the time asked for, so the test runs at once
  // and code that watches the clock still sees time pass.
  run->clock().sleep = [&](int64_t ms) {
    EXPECT_LE(ms, 1000);
    ++waits;
    run.nowMillis() += ms;
  };
  // Answers are taken in order: the path for the locating dialog, then one button for each of the
  // three attempts that nTimeout allows. Three attempts have two pauses between them.
  host->queue({Answer::path(held), Answer::button(1), Answer::button(1), Answer::button(1)});
  // Starts as true so that the false expected below must have been written by openfile.
  bool used = true;
  std::string messages;
  EXPECT_FALSE(app->openfile("held", "HELD", used, true, messages));
  EXPECT_FALSE(used);
  EXPECT_EQ(host->texts(rt::Shown::Kind::Message).size(), 3u) << "one question per attempt";
  EXPECT_EQ(waits, 2) << "a second between attempts";
  EXPECT_EQ(messages, "Could not open the HELD file\r\r");
  EXPECT_FALSE(rt::session().find("HELD"));
}

}  // namespace
}  // namespace model
