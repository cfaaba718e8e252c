// The Esc key while a script runs: it stops the run, or runs the ON ESCAPE command; SET ESCAPE OFF
// ignores it.

#include <gtest/gtest.h>

#include "runtime/host/host.h"
#include "runtime/script/script.h"
#include "scripttest.h"

namespace rt {
namespace {

using testing::ScriptTest;

TEST_F(ScriptTest, EscStopsALoopThatNeverEnds) {
  host_->pressKey(key::Esc, 3);
  try {
    execScript("n = 0\nDO WHILE .T.\n  n = n + 1\nENDDO");
    FAIL() << "not stopped";
  } catch (const ScriptStopped& e) {
    EXPECT_FALSE(e.cancelled());
    EXPECT_EQ(e.number(), err::Interrupted);
  }
  EXPECT_GT(rt_->names().value("n").asNumber(), 0);
  EXPECT_TRUE(scriptState().stack.empty());
}

TEST_F(ScriptTest, EscIsNotTakenByTheErrorTrap) {
  host_->pressKey(key::Esc, 2);
  EXPECT_THROW(execScript("ON ERROR x = 1\nFOR i = 1 TO 1\n  i = 0\nENDFOR"), ScriptStopped);
}

TEST_F(ScriptTest, OnEscapeRunsItsCommandAndTheLoopGoesOn) {
  host_->pressKey(key::Esc, 5);
  execScript(
      "ON ESCAPE DO stop WITH 'pressed'\n"
      "lcWhy = ''\n"
      "DO WHILE EMPTY(lcWhy)\n"
      "ENDDO\n"
      "result = lcWhy\n"
      "PROCEDURE stop\n"
      "PARAMETERS tcWhy\n"
      "lcWhy = tcWhy\n");
  EXPECT_EQ(value("result"), "pressed");
}

TEST_F(ScriptTest, SetEscapeOffIgnoresTheKey) {
  host_->pressKey(key::Esc);
  execScript("SET ESCAPE OFF\nn = 0\nFOR i = 1 TO 200\n  n = n + 1\nENDFOR\nresult = n");
  EXPECT_EQ(value("result"), "200");
}

}  // namespace
}  // namespace rt
