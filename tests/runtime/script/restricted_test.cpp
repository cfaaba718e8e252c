// Restricted programs: a user's text runs its own procedures and the registered ones, never a program
// file, whatever way it names one.

#include <gtest/gtest.h>

#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/script/script.h"
#include "scripttest.h"

namespace rt {
namespace {

using testing::ScriptTest;

class RestrictedDo : public ScriptTest {
 protected:
  RestrictedDo() {
    folder_.write("evil.prg", "ran = .T.\nRETURN 1\n");
    folder_.write("lib.prg", "RETURN\nPROCEDURE helper\nran = .T.\n");
    execScript("PUBLIC ran, got\nran = .F.\ngot = 0\n");
    // A registered procedure that runs the user's text, and one that runs a program of the system.
    functions().add(
        {"RUNUSER", 1, 1, [](std::vector<CallArg>& a) { return runRestricted(a[0].value.asString()); }});
    functions().add({"RUNSYSTEM", 0, 0, [](std::vector<CallArg>&) { return callProgram("evil"); }});
    functions().add({"ADDUP", 2, 2, [](std::vector<CallArg>& a) {
                       a[0].value = Value::number(a[0].value.asNumber() + a[1].value.asNumber());
                       return Value::logical(true);
                     }});
  }
  int errorOf(const std::string& text) {
    return testing::errorNumber([&] { runRestricted(text); });
  }
};

TEST_F(RestrictedDo, NoWayOfNamingAProgramFileRunsIt) {
  const char* texts[] = {
      "DO evil",
      "DO evil.prg",
      "DO (JUSTSTEM('evil.prg'))",
      "DO helper IN lib",
      "x = evil()",
      "x = EVALUATE('evil()')",
      "cmd = 'DO evil'\n&cmd",
      "DO inner\nPROCEDURE inner\nDO evil\n",
      "ON ERROR DO evil\nx = 1 / 0",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(errorOf(text), err::ProgramNotAllowed);
    EXPECT_EQ(value("ran"), ".F.");
  }
  // The procedures of the program that runs the user's text are not the text's own either.
  try {
    execScript("x = RUNUSER('DO helper')\nPROCEDURE helper\nran = .T.\n");
    FAIL() << "a caller's procedure was reached";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::ProgramNotAllowed);
  }
  EXPECT_EQ(value("ran"), ".F.");
  // The same name expression outside a restricted text runs the file.
  execScript("DO (JUSTSTEM('evil.prg'))");
  EXPECT_EQ(value("ran"), ".T.");
}

TEST_F(RestrictedDo, OwnAndRegisteredProceduresRun) {
  runRestricted(
      "n = 1\n"
      "lcproc = 'twice'\n"
      "DO (lcproc) WITH n\n"   // by reference, the name in parentheses
      "DO ADDUP WITH n, 10\n"  // a registered procedure
      "got = n + triple(1)\n"  // its own function
      "PROCEDURE twice\nPARAMETERS v\nv = v * 2\n"
      "FUNCTION triple(v)\nRETURN v * 3\n");
  EXPECT_EQ(value("got"), "15");
  // A registered procedure may run the system's own programs: the restriction is the text's, not theirs.
  EXPECT_EQ(errorOf("DO RUNSYSTEM"), 0);
  EXPECT_EQ(value("ran"), ".T.");
}

TEST_F(RestrictedDo, TheTrapsItSetsEndWithItsRun) {
  scriptState().onError = "got = 1";
  runRestricted("ON ERROR got = 2\nON ESCAPE got = 3\nx = 1 / 0\n");
  EXPECT_EQ(value("got"), "2") << "its own handler took its error";
  EXPECT_EQ(scriptState().onError, "got = 1");
  EXPECT_TRUE(scriptState().onEscape.empty());
  EXPECT_TRUE(Script::compileRestricted("RETURN").restricted());
  EXPECT_FALSE(Script::compile("RETURN").restricted());
}

}  // namespace
}  // namespace rt
