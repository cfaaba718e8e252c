// The configuration program: found by `pg_config` in the program folders, called with an event name; it
// sees and changes the caller's values. And a batch step's code run as a user expression.

#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/script/script.h"
#include "scripttest.h"

namespace rt {
namespace {

using testing::ScriptTest;

class ConfigTest : public ScriptTest {
 protected:
  ConfigTest() {
    scriptState().programPath = {std::string(KV_TEST_DIR) + "/script/fixtures/config"};
    Names& n = rt_->names();
    n.declarePublic("fen_fltdsp");
    n.assign("fen_fltdsp", Value::logical(true));
    n.declarePublic("pg_fltlbl");
    n.assign("pg_fltlbl", Value::text("Filter"));
    n.declarePublic("pg_events");
    n.assign("pg_events", Value::number(0));
    n.declarePublic("pg_config");
    n.assign("pg_config", Value::text("VXCONFIG"));
  }
};

TEST_F(ConfigTest, GlobalSetupChangesTheSystemsValues) {
  callConfig("GLOBAL SETUP");
  EXPECT_EQ(value("fen_fltdsp"), ".F.");
  EXPECT_EQ(value("pg_fltlbl"), "Conditions");
  EXPECT_EQ(value("pg_events"), "1");
  // The program's own values end with it.
  EXPECT_EQ(value("tcEvent"), "<none>");
  EXPECT_EQ(value("lcIgnored"), "<none>");
}

TEST_F(ConfigTest, BatchBuilderAddMayVetoTheStep) {
  auto add = [&](int record) {
    auto frame = rt_->names().pushFrame();  // the batch builder's own values
    rt_->names().declarePrivate("llbatchadd");
    rt_->names().assign("llbatchadd", Value::logical(true));
    rt_->names().declarePrivate("lnbatchrec");
    rt_->names().assign("lnbatchrec", Value::number(record));
    callConfig("BATCH BUILDER ADD");
    return value("llbatchadd");
  };
  EXPECT_EQ(add(3), ".T.");
  EXPECT_EQ(add(6), ".F.");
  EXPECT_EQ(value("llbatchadd"), "<none>");
}

TEST_F(ConfigTest, NoConfigAndAMissingProgram) {
  rt_->names().assign("pg_config", Value::text("NoConfig"));
  callConfig("GLOBAL SETUP");
  EXPECT_EQ(value("pg_fltlbl"), "Filter");
  rt_->names().assign("pg_config", Value::text(""));
  callConfig("GLOBAL SETUP");
  EXPECT_EQ(value("pg_events"), "0");

  rt_->names().assign("pg_config", Value::text("SITECFG"));
  try {
    callConfig("EXISTENCE CHECK");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::FileNotFound);
  }
  // Without any pg_config the program is VXCONFIG.
  rt_->names().release("pg_config");
  EXPECT_EQ(configProgram(), "VXCONFIG");
  callConfig("GLOBAL SETUP");
  EXPECT_EQ(value("pg_fltlbl"), "Conditions");
}

TEST_F(ConfigTest, AnEditedProgramIsUsedAtTheNextEvent) {
  testing::TempFolder site;
  std::string path = site.write("VXCONFIG.PRG", "PARAMETERS ev\npg_fltlbl = 'first ' + ev\n");
  scriptState().programPath = {site.path()};
  callConfig("STARTUP");
  EXPECT_EQ(value("pg_fltlbl"), "first STARTUP");
  site.write("VXCONFIG.PRG", "PARAMETERS ev\npg_fltlbl = 'later ' + ev\n");
  std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(2));
  callConfig("CLEANUP");
  EXPECT_EQ(value("pg_fltlbl"), "later CLEANUP");
}

TEST_F(ConfigTest, ErrorsInTheProgramReachTheErrorTrap) {
  testing::TempFolder site;
  site.write("vxconfig.prg", "PARAMETERS ev\nIF ev <> 'EXISTENCE CHECK'\n  x = undefined_setting\nENDIF\n");
  scriptState().programPath = {site.path()};
  bool failed = false;
  {
    ErrorTrap trap([&](const ErrorInfo&) { failed = true; });
    callConfig("EXISTENCE CHECK");
  }
  EXPECT_FALSE(failed);
  ErrorInfo seen;
  {
    ErrorTrap trap([&](const ErrorInfo& e) { seen = e; });
    callConfig("GLOBAL SETUP");
  }
  EXPECT_EQ(seen.number, err::VariableNotFound);
  EXPECT_EQ(seen.procedure, "VXCONFIG");
  EXPECT_EQ(seen.line, 3);
}

TEST_F(ScriptTest, ABatchStepsCodeFillsItsBlockAndMakesItsCall) {
  if (!functions().find("STARTVXPDF")) {
    FunctionInfo info;
    info.name = "STARTVXPDF";
    info.fn = [](std::vector<CallArg>&) {
      current().names().assign("vx_openpdf", Value::logical(true));
      return Value::logical(true);
    };
    functions().add(info);
  }
  rt_->names().declarePrivate("vxschedule");
  rt_->names().declarePrivate("vx_openpdf");
  rt_->names().assign("vx_openpdf", Value::logical(false));
  // As the batch writer stores it: carriage returns alone between the lines.
  std::string code =
      "=StartVXPDF()\rTEXT TO VXSCHEDULE NOSHOW\r<Schedule>0101010000009:00</Schedule>\r"
      "<RunConditions></RunConditions>\rENDTEXT";
  EXPECT_EQ(plainText(execScript(code)), ".T.");
  EXPECT_EQ(value("vx_openpdf"), ".T.");
  EXPECT_EQ(value("vxschedule"), "<Schedule>0101010000009:00</Schedule>\r\n<RunConditions></RunConditions>");
}

}  // namespace
}  // namespace rt
