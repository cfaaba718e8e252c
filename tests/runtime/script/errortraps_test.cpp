// Error traps: ON ERROR with a command or a procedure, the error functions, RETRY, the native trap of
// system code, and errors that reach the caller.

#include <gtest/gtest.h>

#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/script/script.h"
#include "scripttest.h"

namespace rt {
namespace {

using testing::ScriptTest;

// Line 7 fails inside WORK; the handler gets what it needs to report it.
const char* kWork =
    "ON ERROR DO handler WITH ERROR(), MESSAGE(), PROGRAM(), LINENO(), MESSAGE(1)\n"
    "PUBLIC gnErr, gcMsg, gcProc, gnLine, gcCode, glAfter, glMain\n"
    "DO work\n"
    "glMain = .T.\n"
    "PROCEDURE work\n"
    "  x = 1\n"
    "  y = no_such_value + 1\n"
    "  glAfter = .T.\n"
    "ENDPROC\n"
    "PROCEDURE handler\n"
    "PARAMETERS tnErr, tcMsg, tcProc, tnLine, tcCode\n"
    "STORE tnErr TO gnErr\n"
    "gcMsg = tcMsg\n"
    "gcProc = tcProc\n"
    "gnLine = tnLine\n"
    "gcCode = tcCode\n"
    "ENDPROC\n";

TEST_F(ScriptTest, OnErrorReachesTheHandlerWithNumberMessageRoutineAndLine) {
  execScript(kWork, "MAINPROG");
  EXPECT_EQ(value("gnErr"), "12");
  EXPECT_EQ(value("gcMsg"), "Variable 'NO_SUCH_VALUE' is not found.");
  EXPECT_EQ(value("gcProc"), "WORK");
  EXPECT_EQ(value("gnLine"), "7");
  EXPECT_EQ(value("gcCode"), "y = no_such_value + 1");
  // The routine goes on after the failing statement, and so does its caller.
  EXPECT_EQ(value("glAfter"), ".T.");
  EXPECT_EQ(value("glMain"), ".T.");
}

TEST_F(ScriptTest, WithoutATrapTheErrorReachesTheCaller) {
  std::string text = std::string(kWork).substr(std::string(kWork).find('\n') + 1);  // without ON ERROR
  try {
    execScript(text, "MAINPROG");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::VariableNotFound);
    EXPECT_EQ(e.message(), "Variable 'NO_SUCH_VALUE' is not found.");
    auto* where = dynamic_cast<const ScriptError*>(&e);
    ASSERT_NE(where, nullptr);
    EXPECT_EQ(where->where().procedure, "WORK");
    EXPECT_EQ(where->where().line, 6);
  }
  EXPECT_EQ(value("glAfter"), ".F.");
  EXPECT_EQ(value("glMain"), ".F.");
  EXPECT_TRUE(scriptState().stack.empty());
  EXPECT_EQ(scriptState().lastError.number, err::VariableNotFound);
}

TEST_F(ScriptTest, AnOnErrorCommandRunsInTheFailingRoutine) {
  execScript(
      "ON ERROR nFailed = nFailed + 1\n"
      "nFailed = 0\n"
      "x = 1 + 'a'\n"
      "y = missing\n"
      "ON ERROR\n"
      "result = STR(nFailed, 1) + ON('ERROR')");
  EXPECT_EQ(value("result"), "2");
}

TEST_F(ScriptTest, RetryRunsTheFailingStatementAgain) {
  execScript(
      "ON ERROR DO mend\n"
      "result = late_value * 2\n"
      "PROCEDURE mend\n"
      "PUBLIC late_value\n"
      "late_value = 21\n"
      "RETRY\n");
  EXPECT_EQ(value("result"), "42");
}

TEST_F(ScriptTest, AnErrorInsideTheHandlerIsNotTrappedByItAgain) {
  try {
    execScript("ON ERROR DO broken\nx = missing\nPROCEDURE broken\ny = also_missing\nENDPROC", "P");
    FAIL() << "no error";
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.where().procedure, "BROKEN");
    EXPECT_EQ(e.message(), "Variable 'ALSO_MISSING' is not found.");
  }
  // A handler may set a trap of its own for errors inside it, and put the former one back.
  execScript(
      "ON ERROR DO careful\n"
      "nInner = 0\n"
      "x = missing\n"
      "result = STR(nInner, 1) + ON('ERROR')\n"
      "PROCEDURE careful\n"
      "lcOld = ON('ERROR')\n"
      "ON ERROR nInner = nInner + 1\n"
      "y = also_missing\n"
      "ON ERROR &lcOld\n"
      "ENDPROC");
  EXPECT_EQ(value("result"), "1DO careful");
}

TEST_F(ScriptTest, AErrorAndAStackInfoDescribeTheErrorAndTheCalls) {
  execScript(
      "ON ERROR DO record\n"
      "DO outer\n"
      "PROCEDURE outer\n"
      "DO inner\n"
      "ENDPROC\n"
      "PROCEDURE inner\n"
      "z = undefined_thing\n"
      "ENDPROC\n"
      "PROCEDURE record\n"
      "PUBLIC gnRows, gnLevels, gcStack\n"
      "gnRows = AERROR(gaErr)\n"
      "PUBLIC gaCopy[7]\n"
      "=ACOPY(gaErr, gaCopy)\n"
      "gnLevels = ASTACKINFO(laStack)\n"
      "gcStack = ''\n"
      "FOR i = 1 TO gnLevels\n"
      "  gcStack = gcStack + laStack[i, 3] + ':' + TRANSFORM(laStack[i, 5]) + ' '\n"
      "ENDFOR\n"
      "ENDPROC",
      "APP");
  EXPECT_EQ(value("gnRows"), "1");
  EXPECT_EQ(plainText(rt_->names().array("gaCopy").at(1)), "12");
  EXPECT_EQ(plainText(rt_->names().array("gaCopy").at(2)), "Variable 'UNDEFINED_THING' is not found.");
  EXPECT_EQ(plainText(rt_->names().array("gaCopy").at(3)), "UNDEFINED_THING");
  EXPECT_EQ(value("gnLevels"), "4");
  EXPECT_EQ(value("gcStack"), "APP:2 OUTER:4 INNER:7 RECORD:14 ");
}

TEST_F(ScriptTest, ANativeTrapCollectsEveryErrorAndPutsTheFormerTrapBack) {
  execScript("ON ERROR nSite = 1");
  std::vector<ErrorInfo> seen;
  {
    ErrorTrap trap([&](const ErrorInfo& e) { seen.push_back(e); });
    execScript("a = missing1\nb = 1\nc = missing2\nd = 2", "USEREXPR");
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].line, 1);
  EXPECT_EQ(seen[1].line, 3);
  EXPECT_EQ(seen[1].procedure, "USEREXPR");
  EXPECT_EQ(value("d"), "2");
  EXPECT_EQ(scriptState().onError, "nSite = 1");
  EXPECT_FALSE(scriptState().nativeTrap);
}

TEST_F(ScriptTest, AHandlerInCodeMayRunTheFailingStatementAgain) {
  FunctionInfo mend;
  mend.name = "KVTESTMEND";
  mend.minArgs = 1;
  mend.maxArgs = 1;
  mend.fn = [](std::vector<CallArg>& args) -> Value {
    current().names().declarePublic(args[0].value.asString());
    current().names().assign(args[0].value.asString(), Value::number(20));
    throw RetryStatement{};
  };
  functions().add(mend);
  execScript("ON ERROR DO kvtestmend WITH 'late'\nresult = late + 1");
  EXPECT_EQ(value("result"), "21");
  ErrorTrap trap([](const ErrorInfo&) {
    current().names().assign("later", Value::number(1));
    throw RetryStatement{};
  });
  execScript("PUBLIC later\nRELEASE later\nresult = later * 5");
  EXPECT_EQ(value("result"), "5");
}

TEST_F(ScriptTest, CancelStopsTheRunPastEveryTrap) {
  try {
    execScript("ON ERROR x = 1\nDO deep\nresult = 'went on'\nPROCEDURE deep\nCANCEL\nENDPROC");
    FAIL() << "not stopped";
  } catch (const ScriptStopped& e) {
    EXPECT_TRUE(e.cancelled());
  }
  EXPECT_EQ(value("result"), "<none>");
}

}  // namespace
}  // namespace rt
