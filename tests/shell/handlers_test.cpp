#include "shell/handlers.h"

#include <algorithm>
#include <gtest/gtest.h>

#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/script/script.h"
#include "runtime/session/session.h"
#include "systemtables.h"
#include "tempdir.h"

namespace shell {
namespace {

using rt::Answer;
using rt::Value;

class HandlerTest : public ::testing::Test {
 protected:
  HandlerTest() {
    host = std::make_shared<rt::ScriptedHost>();
    t->setHost(host);
    t->names().assign("vx_msgfl", Value::text(dir.file("VXMSGSVC.DBF")));
    t->names().assign("vx_errlog", Value::text(dir.file("VXERROR.LOG")));
    shell::testing::makeMessageTable(dir.file("VXMSGSVC.DBF"));
    installErrorHandler();
  }
  std::string dialog() {
    for (auto it = host->shown().rbegin(); it != host->shown().rend(); ++it)
      if (it->title == "Problem/Suggestion Reporting") return it->text;
    return "<none>";
  }
  shell::testing::TempDir dir;
  rt::TestRuntime t;
  std::shared_ptr<rt::ScriptedHost> host;
};

const char* kFailing =
    "PUBLIC after\n"
    "after = .F.\n"
    "DO inner\n"
    "done = .T.\n"
    "PROCEDURE inner\n"
    "  y = undefined_name + 1\n"
    "  after = .T.\n"
    "ENDPROC\n";

TEST_F(HandlerTest, AScriptErrorReachesTheDialogAndTheLogKeepsNoCredentials) {
  const std::string secret = "s3cr3t-XYZ";
  for (const char* name : {"vx_password", "pf_rmpwd", "lg_passwrd", "pf_msgpwd", "rq_msgpwd", "cpwd", "lg_passthr",
                           "remotepassword"})
    t->names().assign(name, Value::text(secret));
  t->names().assign("pf_connstr", Value::text("DSN=cars;UID=jo;PWD=" + secret));
  t->names().assign("cur_dsn", Value::text("DRIVER=x;password=" + secret));
  rt::Array& a = t->names().dimension("la_logins", 2);
  a.at(2) = Value::text("PWD=" + secret);
  t->names().assign("note", Value::text("a plain value"));

  host->queue(Answer::caption("Continue"));
  rt::execScript(kFailing, "MAINPROG");
  std::string shown = dialog();
  EXPECT_NE(shown.find("An unrecoverable error just occurred (Variable 'UNDEFINED_NAME' is not found.)"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("Routine: INNER"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Line: 6"), std::string::npos) << shown;
  EXPECT_NE(shown.find("MAINPROG"), std::string::npos) << "the call stack names the caller: " << shown;
  EXPECT_TRUE(t->names().value("after").asLogical()) << "Continue goes on after the failing statement";
  EXPECT_TRUE(t->names().value("done").asLogical());

  std::string log = dir.read("VXERROR.LOG");
  EXPECT_NE(log.find("INNER"), std::string::npos);
  EXPECT_NE(log.find("NOTE"), std::string::npos);
  EXPECT_EQ(log.find(secret), std::string::npos) << log;
}

TEST_F(HandlerTest, ExitAndADialogClosedWithoutAChoiceEndTheRun) {
  host->queue(Answer::caption("Exit Report Writer"));
  try {
    rt::execScript(kFailing, "MAINPROG");
    FAIL() << "the run went on";
  } catch (const RunInterrupted& e) {
    EXPECT_TRUE(e.cancelled());
  }
  EXPECT_FALSE(t->names().value("after").asLogical());
  EXPECT_NE(host->texts(rt::Shown::Kind::Message).back().find("Kelvane! Cancelled"), std::string::npos);

  // A user who is not an administrator has no Continue: closing the dialog ends the run too.
  t->names().assign("vx_seclvl", Value::text("user"));
  host->queue(Answer::timeOut());
  EXPECT_THROW(rt::execScript(kFailing, "MAINPROG"), RunInterrupted);
}

TEST_F(HandlerTest, SuggestionModeGoesOnAndALostConnectionThatCannotBeReopenedEndsTheRun) {
  host->queue(Answer::caption("Send to Support"));
  vxerroru(0, "Suggest a feature", "VXER", 0, "", true);
  EXPECT_NE(dialog().find("Please report the problem or tell us about any features"), std::string::npos);
  // Without a manager that can log on again, the run ends instead of going on with a dead handle.
  EXPECT_THROW(vxerroru(1466, "Connection handle is invalid.", "RUNQUERY", 12), RunInterrupted);
  auto shown = host->texts(rt::Shown::Kind::Message);
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Connection Handle is Invalid"), shown.end());
}

TEST(Credentials, NamesAndTextsThatAreLeftOut) {
  struct Case {
    const char* name;
    const char* text;
    bool secret;
  } cases[] = {
      {"vx_password", "", true},  {"pf_rmpwd", "", true},     {"lg_passwrd", "", true}, {"pf_connstr", "", true},
      {"PF_MSGPWD", "", true},    {"txtPassword", "", true},  {"cConnStr", "", true},   {"my_secret", "", true},
      {"pf_rmuid", "", false},    {"rq_name", "", false},     {"pg_uselogin", "", false},
      {"anything", "Driver=x;Pwd=abc", true}, {"anything", "DSN=cars", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isCredential(c.name, c.text), c.secret) << c.name << " " << c.text;
}

TEST_F(HandlerTest, EscAsksBeforeItInterrupts) {
  installEscapeHandler();
  const char* loop = "i = 0\nDO WHILE i < 5000\n  i = i + 1\nENDDO\n";
  // Go on: the loop runs to its end.
  host->pressKey(rt::key::Esc, 3);
  host->queue(Answer::caption("No"));
  rt::execScript(loop, "LOOP");
  EXPECT_EQ(t->names().value("i").asNumber(), 5000);
  // Interrupt: back to the main program with vx_done set.
  host->pressKey(rt::key::Esc, 3);
  host->queue(Answer::caption("Yes"));
  try {
    rt::execScript("i = 0\nDO WHILE .T.\n  i = i + 1\nENDDO\n", "FOREVER");
    FAIL();
  } catch (const RunInterrupted& e) {
    EXPECT_FALSE(e.cancelled());
  }
  EXPECT_TRUE(t->names().value("vx_done").asLogical());
  EXPECT_TRUE(t->names().value("llpressedescape").asLogical());
  EXPECT_NE(host->texts(rt::Shown::Kind::Message).back().find("interrupt"), std::string::npos);

  // Long loops ask in return-only mode and decide themselves.
  host->queue(Answer::caption("Yes"));
  EXPECT_TRUE(vxescape(true, "Abort Tag Regeneration?"));
  host->queue(Answer::caption("No"));
  EXPECT_FALSE(vxescape(true, "Abort Tag Regeneration?"));
}

TEST_F(HandlerTest, ShutdownRequests) {
  EXPECT_EQ(vxshutdn(), Shutdown::QuitNow);
  t->names().assign("vx_reqmgr", Value::logical(false));
  host->queue(Answer::button(1));
  EXPECT_EQ(vxshutdn(), Shutdown::Refused);
  EXPECT_NE(host->texts(rt::Shown::Kind::Message).back().find("You must exit Kelvane! before quitting."), std::string::npos);
  t->names().assign("vx_reqmgr", Value::logical(true));
  t->names().assign("vx_modal", Value::logical(true));
  host->queue(Answer::button(1));
  EXPECT_EQ(vxshutdn(), Shutdown::Refused);
  EXPECT_NE(host->texts(rt::Shown::Kind::Message).back().find("Exiting Kelvane!"), std::string::npos);
  t->names().assign("vx_modal", Value::logical(false));
  EXPECT_EQ(vxshutdn(), Shutdown::Close);
  EXPECT_EQ(t->names().value("vx_exit").asString(), "QUIT");
  EXPECT_EQ(host->inkey(), rt::key::Down);
}

// A member chain of a form set (Form1.cntbuttons.cmdClose) whose last member counts its clicks, and a
// window that counts its releases.
class Member : public rt::Object {
 public:
  Member(std::string child, std::shared_ptr<rt::Object> next) : child_(std::move(child)), next_(std::move(next)) {}
  std::string className() const override { return "member"; }
  bool getProperty(std::string_view name, Value& out) const override {
    if (!next_ || name != child_) return false;
    out = Value::object(next_);
    return true;
  }
  bool setProperty(std::string_view, const Value&) override { return false; }
  bool callMethod(std::string_view name, const std::vector<Value>&, Value&) override {
    calls.push_back(std::string(name));
    return true;
  }
  std::vector<std::string> calls;

 private:
  std::string child_;
  std::shared_ptr<rt::Object> next_;
};

TEST_F(HandlerTest, ShutdownWhileTheEditorRuns) {
  auto close = std::make_shared<Member>("", nullptr);
  auto form = std::make_shared<Member>("Form1", std::make_shared<Member>("cntbuttons", std::make_shared<Member>("cmdClose", close)));
  auto window = std::make_shared<Member>("", nullptr);
  t->names().assign("vx_reqmgr", Value::logical(true));
  t->names().assign("vx_modal", Value::logical(true));  // the editor's form set is modal: no refusal for that
  t->names().assign("loReqForm", Value::object(form));
  t->names().assign("wndreqmanager", Value::object(window));
  EXPECT_EQ(vxshutdn(), Shutdown::Close);
  EXPECT_EQ(close->calls, std::vector<std::string>{"Click"});
  EXPECT_EQ(window->calls, std::vector<std::string>{"Release"});
  for (const char* done : {"rq_done", "vx_done"}) EXPECT_TRUE(t->names().value(done).asLogical()) << done;
  EXPECT_EQ(t->names().value("vx_exit").asString(), "QUIT");
}

}  // namespace
}  // namespace shell
