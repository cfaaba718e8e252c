// Status messages, the progress window and context help.
#include <gtest/gtest.h>

#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/help.h"
#include "shell/status.h"
#include "systemtables.h"
#include "tempdir.h"

namespace shell {
namespace {

using rt::Answer;
using rt::Value;

class FeedbackTest : public ::testing::Test {
 protected:
  FeedbackTest() {
    host = std::make_shared<rt::ScriptedHost>();
    t->setHost(host);
    t->names().assign("vx_msgfl", Value::text(dir.file("VXMSGSVC.DBF")));
    shell::testing::makeMessageTable(dir.file("VXMSGSVC.DBF"));
  }
  shell::testing::TempDir dir;
  rt::TestRuntime t;
  std::shared_ptr<rt::ScriptedHost> host;
};

TEST_F(FeedbackTest, StatusMessages) {
  host->showStatusBar(true);
  struct Case {
    Value message;
    std::string want;
  } cases[] = {
      {Value::text("Loading View..."), "Loading View..."},
      {Value::number(5), ""},
      {Value::logical(true), ""},
      {Value::text("#reset and more words"), "Ready"},
      {Value::text(std::string(100, 'x')), std::string(79, 'x')},
  };
  for (const auto& c : cases) {
    host->setStatus("before");
    vxmessag(c.message);
    EXPECT_EQ(host->status(), c.want);
  }
  t->names().assign("vx_readymsg", Value::text("Bereit"));
  vxmessag(Value::text("#RESET"));
  EXPECT_EQ(host->status(), "Bereit");

  host->showStatusBar(false);
  vxmessag(Value::text("Working"));
  vxmessag(Value::text("Stays"), /*persist=*/true);
  vxmessag(Value::text(""));
  ASSERT_EQ(host->texts(rt::Shown::Kind::Wait), (std::vector<std::string>{"Working", "Stays"}));
  EXPECT_EQ(host->texts(rt::Shown::Kind::ClearWait).size(), 1u);
}

TEST_F(FeedbackTest, ProgressWindow) {
  vxthermo("CREATE", Value::text("Generating Graphical Report Layout"), Value::text("for Request Sales"));
  rt::ProgressState p = host->progress();
  EXPECT_TRUE(p.open);
  EXPECT_EQ(p.firstLine, "Generating Graphical Report Layout");
  EXPECT_EQ(p.secondLine, "for Request Sales");
  EXPECT_EQ(p.percent, 1);
  EXPECT_EQ(vxthermo("UPDATE", Value::number(33.9)).asString(), "");
  EXPECT_EQ(host->progress().percent, 33);
  EXPECT_EQ(host->progress().secondLine, "Processing");
  vxthermo("UPDATE", Value::number(0));
  EXPECT_EQ(host->progress().percent, 33);
  EXPECT_TRUE(vxthermo("DESTROY").asLogical());
  EXPECT_FALSE(host->progress().open);
}

TEST(HelpTopic, FromTheWindowsCaptionOrContextNumber) {
  struct Case {
    const char* caption;
    int id;
    const char* want;
  } cases[] = {
      {"Request Manager - Requests", 0, "Request Manager"},
      {"Design Preview for Sales - North", 0, "Design Preview"},
      {"Workbench for Monthly sales", 0, "Workbench"},
      {"Request Runtime Options", 296, "ID 296"},
      {"Preferences", 0, "Preferences"},
  };
  for (const auto& c : cases) EXPECT_EQ(helpTopic(c.caption, c.id), c.want) << c.caption;
}

TEST_F(FeedbackTest, F1OpensTheActiveWindowsTopicAndWithoutAHelpServiceNumbersAnswerNothing) {
  EXPECT_EQ(vxmsghlp(Value::number(187)).asString(), "");
  auto& window = t->get<ActiveWindow>();
  window = {true, "Request Manager - Requests", 0, ""};
  t->names().assign("pg_helpdoc", Value::text("help.html"));
  vxmsghlp(Value::number(-2));
  EXPECT_EQ(host->texts(rt::Shown::Kind::Open).back(), "help.html#Request Manager");
}

}  // namespace
}  // namespace shell
