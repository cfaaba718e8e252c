// Who works: the logon dialog's logic, the start-up's logon with and without trusted logon, and the
// old-version test.

#include "program/logon.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "../shell/tempdir.h"
#include "model/vxapplication.h"
#include "runtime/expr/chars.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/handlers.h"
#include "shell/password.h"
#include "ui/basecontrols.h"
#include "ui/showmodal.h"
#include "ui/vxlogusr.h"

#include <QApplication>
#include <QKeyEvent>

namespace program {
namespace {

namespace fs = std::filesystem;
using rt::Answer;
using rt::Value;

// A copy of the bundled installation with its user table open as VX_USER, two more users (ANN, a designer,
// and OPS, an administrator only) and the application object in loVX.
class LogonTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { hash = shell::hashPassword("pw"); }
  LogonTest() : home(dir) {
    t->setHost(host);
    rt::Session& s = rt::session();
    rt::UseOptions o;
    o.alias = "VX_USER";
    o.area = 0;
    rt::WorkArea& users = s.use(dir.file("VXUSERTB.DBF"), o);
    auto add = [&](const char* id, bool admin, bool design, const char* misc) {
      users.appendBlank();
      users.replace("lg_userid", Value::text(id));
      users.replace("lg_passwrd", Value::text(hash));
      users.replace("lg_admin", Value::logical(admin));
      users.replace("lg_design", Value::logical(design));
      users.replace("lg_misc", Value::memo(misc));
    };
    add("ANN", false, true, "\r\nUserReportSet:A report set with a long name\r\n");
    add("OPS", true, false, "");
    s.createTable(dir.file("BATCH.DBF"), {{"USER_ID", 'C', 15}, {"ACTION", 'C', 40}, {"PREFSET", 'C', 20}});
    rt::UseOptions b;
    b.alias = "VX_Batch";
    b.area = 0;
    s.close(s.selected());
    rt::WorkArea& batch = s.use(dir.file("BATCH.DBF"), b);
    batch.appendBlank();
    batch.replace("action", Value::text("REQUEST"));
    app->Init(dir.path(), true);
    for (const char* n : {"loVX", "vx_userid", "vx_password", "pg_loggedin", "lg_misc"}) t->names().declarePrivate(n);
    t->names().assign("loVX", Value::object(app));
    t->names().assign("vx_userid", Value::text(""));
    t->names().assign("vx_password", Value::text(""));
  }
  ~LogonTest() override { rt::session().closeAll(); }
  void rowUser(const char* id) {
    rt::WorkArea& b = *rt::session().find("VX_Batch");
    b.goTop();
    b.replace("user_id", Value::text(id));
  }
  std::string rowField(const char* f) {
    rt::WorkArea& b = *rt::session().find("VX_Batch");
    b.goTop();
    return std::string(rt::chars::trimRight(b.get(f).asString()));
  }
  std::string logonId() {
    Value v;
    app->getProperty("UserLogon", v);
    return std::string(rt::chars::trimRight(v.asString()));
  }
  int inputs() {
    int n = 0;
    for (const auto& s : host->shown()) n += s.kind == rt::Shown::Kind::Input;
    return n;
  }
  std::string recorded() {
    std::string out;
    for (const auto& s : host->shown()) out += rt::describe(s) + "\n";
    return out;
  }

  static inline std::string hash;
  shell::testing::TempDir dir;
  shell::testing::InstallationHome home;
  rt::TestRuntime t;
  std::shared_ptr<rt::ScriptedHost> host = std::make_shared<rt::ScriptedHost>();
  std::shared_ptr<model::vxapplication> app = std::make_shared<model::vxapplication>();
};

TEST_F(LogonTest, TheDialogFindsTheTrimmedIdAndLogsOn) {
  host->queue(Answer::input(" ann "));
  host->queue(Answer::input("pw"));
  ASSERT_TRUE(vxlogusr()) << recorded();
  EXPECT_EQ(logonId(), "ANN");
  EXPECT_EQ(t->names().value("vx_password").asString(), "");
  EXPECT_EQ(rt::current().get<shell::LogonSecret>().typed, "pw");  // in memory only
  EXPECT_EQ(recorded().find("\"pw\""), std::string::npos) << recorded();
  // Cancel at the first box.
  host->queue(Answer::cancel());
  EXPECT_FALSE(vxlogusr());
}

TEST_F(LogonTest, NoTypedPasswordReachesTheLogAfterAnError) {
  host->queue(Answer::input("ann"));
  host->queue(Answer::input("pw"));
  ASSERT_TRUE(vxlogusr());
  for (const char* n : {"m_note"}) t->names().declarePrivate(n);
  t->names().assign("m_note", Value::text("kept"));
  shell::logError("Variable 'X' is not found.", "TESTPROG", 12);  // a forced error writes the named values
  std::string log = dir.read("VXERROR.LOG");
  EXPECT_NE(log.find("TESTPROG"), std::string::npos) << log;
  EXPECT_EQ(log.find("\"pw\""), std::string::npos) << log;
  EXPECT_EQ(log.find("= pw"), std::string::npos) << log;
  EXPECT_EQ(t->names().value("vx_password").asString(), "");
}

TEST_F(LogonTest, FailuresArePacedLoggedAndEndAsCancel) {
  int64_t start = t.nowMillis();
  std::vector<int64_t> waited;
  for (int i = 0; i < LoginLogic::kMaxFailures; ++i) {
    host->queue(Answer::input("ann"));
    host->queue(Answer::input(i == 0 ? "PW" : "secret-guess"));
  }
  EXPECT_FALSE(vxlogusr());
  EXPECT_EQ(t.nowMillis() - start, 1000 + 2000 + 4000);
  EXPECT_EQ(inputs(), 2 * LoginLogic::kMaxFailures);
  EXPECT_EQ(logonId(), "");
  EXPECT_EQ(t->names().value("vx_password").asString(), "");
  std::string log = dir.read("VXERROR.LOG");
  size_t lines = 0;
  for (size_t p = 0; (p = log.find("\"ann\"", p)) != std::string::npos; ++p) ++lines;
  EXPECT_EQ(lines, 5u) << log;
  EXPECT_EQ(log.find("secret-guess"), std::string::npos);
  EXPECT_EQ(log.find("PW"), std::string::npos);
  EXPECT_NE(recorded().find("invalid userid or password"), std::string::npos);
}

// Where the run can show windows, the dialog is the "User Login" window over the same logic.
TEST_F(LogonTest, TheWindowLogsOnOverTheLogonsChecks) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "kv_tests_program";
  static char* argv[] = {name, nullptr};
  QApplication qt(argc, argv);  // this test's only: the other tests ask through input boxes
  std::vector<std::string> seen;
  ui::queueFormStep([&](QDialog& d) {
    auto& w = dynamic_cast<ui::vxlogusr&>(d);
    auto type = [&](const char* id, const char* password) {
      w.txtUserid->setText(id);
      emit w.txtUserid->textEdited(id);
      w.txtPassword->setText(password);
      emit w.txtPassword->textEdited(password);
    };
    type("ann", "PW");  // the stored hash counts case
    w.cmdOk->click();
    seen.push_back(w.isVisible() || !w.isHidden() ? "open" : "closed");
    seen.push_back(w.txtPassword->text().toStdString() + "|" + t->names().value("vx_password").asString());
    type(" ann ", "pw");
    w.cmdOk->click();
  });
  EXPECT_TRUE(vxlogusr()) << recorded();
  EXPECT_EQ(seen, (std::vector<std::string>{"open", "|"}));
  EXPECT_EQ(logonId(), "ANN");
  EXPECT_NE(recorded().find("invalid userid or password"), std::string::npos);
  EXPECT_EQ(inputs(), 0);
  // Esc ends the logon without a user.
  ui::queueFormStep([](QDialog& d) {
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&d, &esc);
  });
  EXPECT_FALSE(vxlogusr());
  EXPECT_EQ(t->names().value("vx_password").asString(), "");
}

TEST_F(LogonTest, TheCommandRowsUserNeedsItsPasswordUnlessTheSiteTrustsItsCallers) {
  rowUser("ann");
  host->queue(Answer::input("ANN"));  // the id box comes filled in
  host->queue(Answer::input("pw"));
  ASSERT_TRUE(startupLogon()) << recorded();
  EXPECT_NE(recorded().find("User Id: -> \"ANN\""), std::string::npos) << recorded();
  EXPECT_EQ(logonId(), "ANN");
  EXPECT_TRUE(t->names().value("pg_loggedin").asLogical());
  EXPECT_EQ(rowField("prefset"), "A report set with a");  // cut to the column's 20 characters
  EXPECT_EQ(t->names().value("vx_startup").asString(), "A report set with a long name");

  // A named value of that name changes nothing; only the site's configuration file does.
  t->names().declarePrivate("TrustedLogon");
  t->names().assign("TrustedLogon", Value::text("ON"));
  host->clearShown();
  EXPECT_FALSE(startupLogon());  // nothing answered: five refusals
  EXPECT_EQ(logonId(), "");
  dir.write("KELVANE.CFG", "TrustedLogon=ON\n");
  host->clearShown();
  ASSERT_TRUE(startupLogon());
  EXPECT_EQ(inputs(), 0);
  EXPECT_EQ(logonId(), "ANN");
  EXPECT_EQ(rt::current().get<shell::LogonSecret>().typed, "");

  rowUser("nobody");  // a trusted caller is told that the id is unknown
  EXPECT_FALSE(startupLogon());
  EXPECT_NE(recorded().find("Cannot find User Id: NOBODY"), std::string::npos) << recorded();

  rowUser("ops");  // an administrator without designer and run-time rights goes to the utilities
  ASSERT_TRUE(startupLogon());
  EXPECT_EQ(rowField("action"), "UTILITIES");
}

// A refusal does not tell whether the user id exists: an unknown id, a wrong password and a user without a
// stored password get the same answer after the same number of hash verifications, and the log names the
// id tried, never the password.
TEST_F(LogonTest, AnUnknownUserAndAWrongPasswordAreRefusedAlike) {
  rt::WorkArea& users = *rt::session().find("VX_USER");
  users.appendBlank();
  users.replace("lg_userid", Value::text("EMPTY"));
  struct Case {
    const char* user;
    const char* password;
  };
  const Case cases[] = {{"NOBODY", "pw"}, {"ANN", "wrong"}, {"EMPTY", "pw"}};
  std::vector<std::string> answers;
  std::vector<int64_t> verifications;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    host->clearShown();
    rowUser(c.user);
    auto& source = rt::current().get<LogonSource>();
    source.unattended = true;
    source.password = c.password;
    const int64_t before = rt::current().get<shell::PasswordChecks>().verifications;
    EXPECT_FALSE(startupLogon());
    verifications.push_back(rt::current().get<shell::PasswordChecks>().verifications - before);
    answers.push_back(recorded());
    EXPECT_EQ(logonId(), "");
    std::string log = dir.read("VXERROR.LOG");
    EXPECT_NE(log.find("Logon refused for user id \"" + std::string(c.user) + "\""), std::string::npos) << log;
    EXPECT_EQ(log.find("wrong"), std::string::npos) << log;
  }
  EXPECT_EQ(answers[0], answers[1]);
  EXPECT_EQ(answers[1], answers[2]);
  EXPECT_NE(answers[0].find("invalid userid or password"), std::string::npos) << answers[0];
  EXPECT_EQ(answers[0].find("NOBODY"), std::string::npos) << answers[0];
  EXPECT_EQ(verifications, (std::vector<int64_t>{1, 1, 1}));
}

TEST_F(LogonTest, AnUnattendedRunWithoutAUserIdOrAPasswordIsRefusedClearly) {
  auto& source = rt::current().get<LogonSource>();
  source.unattended = true;
  struct Case {
    const char* id;
    const char* password;  // nullptr: none given
    const char* said;      // in what the run shows; nullptr: it logs on
  } cases[] = {
      {"", "pw", "needs the user id: give it with --user"},
      {"  ", "pw", "needs the user id"},
      {"ANN", nullptr, "KV_PASSWORD"},
      {"ANN", "pw", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("id '") + c.id + "'");
    host->clearShown();
    t->names().assign("vx_userid", Value::text(c.id));
    source.password = c.password ? std::optional<std::string>(c.password) : std::nullopt;
    EXPECT_EQ(vxlogusr(), c.said == nullptr);
    if (c.said) {
      EXPECT_NE(recorded().find(c.said), std::string::npos) << recorded();
    }
    EXPECT_EQ(inputs(), 0);
  }
}

TEST(OldVersion, QueuePreferenceFieldAndAnOpenTable) {
  shell::testing::TempDir dir;
  shell::testing::InstallationHome home(dir);
  rt::TestRuntime t;
  EXPECT_FALSE(fnOldVersion());
  rt::session().closeAll();
  fs::remove(dir.file("VXQUEUE.DBF"));
  EXPECT_TRUE(fnOldVersion());
  rt::session().closeAll();
  rt::session().createTable(dir.file("VXQUEUE.DBF"), {{"REQID", 'C', 15}});
  rt::session().closeAll();
  for (const char* f : {"VXPREFER.DBF", "VXPREFER.FPT", "VXPREFER.cdx"}) fs::remove(dir.file(f));
  rt::session().createTable(dir.file("VXPREFER.DBF"), {{"PF_NAME", 'C', 20}});
  rt::session().closeAll();
  EXPECT_TRUE(fnOldVersion());  // no PF_DIDESC
  EXPECT_FALSE(fnOldVersion());  // the table is open now, as a host may pass it
}

TEST(PasswordFile, OnlyAnOwnerOnlyFileIsRead) {
  shell::testing::TempDir dir;
  std::string file = dir.write("pw.txt", "s3cret\r\nsecond line\n");
  std::string why;
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
  EXPECT_FALSE(readPasswordFile(file, why));
  EXPECT_NE(why.find("owner only"), std::string::npos);
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(readPasswordFile(file, why).value_or("?"), "s3cret");
  EXPECT_FALSE(readPasswordFile(dir.path(), why));
  EXPECT_FALSE(readPasswordFile(dir.file("none"), why));
}

}  // namespace
}  // namespace program
