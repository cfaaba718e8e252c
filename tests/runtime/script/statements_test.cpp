// The statement layer: lines, comments and continuation, blocks, declarations, procedures and calls.

#include <gtest/gtest.h>

#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/script/script.h"
#include "scripttest.h"

namespace rt {
namespace {

using testing::ScriptTest;

struct Case {
  const char* what;
  const char* text;
  const char* result;  // the value of `result` afterwards, in plain form
};

class StatementTest : public ScriptTest, public ::testing::WithParamInterface<Case> {};

TEST_P(StatementTest, LeavesTheExpectedResult) {
  const Case& c = GetParam();
  execScript(c.text);
  EXPECT_EQ(value("result"), c.result) << c.text;
}

const Case kCases[] = {
    {"comments and continuation",
     "* a comment line\nNOTE another\nx = 1 + ;   && goes on\n    2 ;\n  + 3\nresult = x && the sum", "6"},
    {"&& inside quotes is text", "result = 'a && b'", "a && b"},
    {"CR alone ends a line", "x = 1\ry = 2\rresult = x + y", "3"},
    {"nested IF and ELSE",
     "x = 5\nIF x > 3\n  IF x > 10\n    result = 'big'\n  ELSE\n    result = 'middle'\n  ENDIF\nELSE\n  "
     "result = 'small'\nENDIF",
     "middle"},
    {"DO CASE takes the first true branch only",
     "x = 5\nresult = ''\nDO CASE\nCASE x > 1\n  result = result + 'a'\nCASE x > 2\n  result = result + "
     "'b'\nOTHERWISE\n"
     "  result = result + 'c'\nENDCASE",
     "a"},
    {"DO CASE falls to OTHERWISE",
     "x = 0\nDO CASE\nCASE x > 1\n  result = 'a'\nOTHERWISE\n  result = 'other'\nENDCASE", "other"},
    {"DO CASE without a true branch does nothing",
     "result = 'kept'\nDO CASE\nCASE .F.\n  result = 'no'\nENDCASE", "kept"},
    {"DO WHILE with LOOP and EXIT",
     "n = 0\nresult = ''\nDO WHILE .T.\n  n = n + 1\n  IF n = 2\n    LOOP\n  ENDIF\n  IF n > 4\n    EXIT\n  "
     "ENDIF\n"
     "  result = result + STR(n, 1)\nENDDO",
     "134"},
    {"FOR with a negative STEP", "result = ''\nFOR i = 5 TO 1 STEP -2\n  result = result + STR(i, 1)\nENDFOR",
     "531"},
    {"FOR leaves its variable past the end", "FOR i = 1 TO 3\nNEXT\nresult = i", "4"},
    {"FOR that never starts", "result = 'none'\nFOR i = 3 TO 1\n  result = 'ran'\nENDFOR", "none"},
    {"EXIT in a nested FOR leaves the inner loop only",
     "result = 0\nFOR i = 1 TO 3\n  FOR j = 1 TO 3\n    IF j = 2\n      EXIT\n    ENDIF\n    result = result "
     "+ 1\n  ENDFOR\n"
     "ENDFOR",
     "3"},
    {"FOR EACH over an array",
     "DIMENSION a[3]\na[1] = 'x'\na(2) = 'y'\na[3] = 'z'\nresult = ''\nFOR EACH el IN a\n  result = result + "
     "el\nENDFOR",
     "xyz"},
    {"two-dimensional element", "DIMENSION g(2, 3)\ng[2, 3] = 'corner'\nresult = g(2, 3)", "corner"},
    {"STORE to several names", "STORE 7 TO a, b\nresult = a + b", "14"},
    {"TEXT with TEXTMERGE and ADDITIVE",
     "n = 2\nTEXT TO result NOSHOW TEXTMERGE\nline <<n * 21>>\n  && not a comment ;\nENDTEXT\n"
     "TEXT TO result ADDITIVE NOSHOW\n!end\nENDTEXT",
     "line 42\r\n  && not a comment ;!end"},
    {"TEXT without TEXTMERGE keeps the markers", "TEXT TO result NOSHOW\n<<1+1>>\nENDTEXT", "<<1+1>>"},
    {"macro line", "cmd = 'result = 6 * 7'\n&cmd", "42"},
    {"abbreviated keywords", "DIME a(2)\nSTOR 1 TO a\nIF a(2) = 1\nresult = 'yes'\nENDI", "yes"},
    {"PARAMETERS pass plain names by reference",
     "STORE 1 TO x, y, z\nDO bump WITH x, (y), @z\nresult = STR(x, 1) + STR(y, 1) + STR(z, 1)\n"
     "PROCEDURE bump\nPARAMETERS a, b, c\nSTORE a + 1 TO a\nb = b + 1\nc = c + 1\nENDPROC",
     "212"},
    {"a procedure's own values end with it",
     "DO setter\nresult = TYPE('inner')\nPROCEDURE setter\ninner = 5\nENDPROC", "U"},
    {"PRIVATE is seen by called routines, LOCAL is not",
     "result = ''\nPRIVATE p\nLOCAL l\np = 'p'\nl = 'l'\nDO look\nPROCEDURE look\nresult = TYPE('p') + "
     "TYPE('l')\nENDPROC",
     "CU"},
    {"PRIVATE hides the caller's value until the routine ends",
     "v = 'outer'\nDO hide\nresult = v + '/' + seen\nPROCEDURE hide\nPRIVATE v\nv = 'inner'\nPUBLIC "
     "seen\nseen = v\nENDPROC",
     "outer/inner"},
    {"a function called from an expression, recursively",
     "result = fact(5)\nFUNCTION fact(n)\nIF n <= 1\n  RETURN 1\nENDIF\nRETURN n * fact(n - 1)\nENDFUNC",
     "120"},
    {"missing parameters are false, PCOUNT counts the given ones",
     "result = count3(1)\nFUNCTION count3\nPARAMETERS a, b, c\nRETURN STR(PCOUNT(), 1) + TYPE('c') + IIF(c, "
     "'T', 'F')",
     "1LF"},
    {"@name passes by reference to a function",
     "x = 1\n=inc(@x)\nresult = x\nFUNCTION inc(v)\nv = v + 10\nRETURN .T.", "11"},
    {"an array parameter is the caller's array",
     "DIMENSION a[2]\nDO fill WITH a\nresult = a[2]\nPROCEDURE fill\nPARAMETERS arr\narr[2] = 'set'\nENDPROC",
     "set"},
    {"RELEASE ALL LIKE",
     "PRIVATE aa1, aa2, bb\nSTORE 1 TO aa1, aa2, bb\nRELEASE ALL LIKE aa*\nresult = TYPE('aa1') + TYPE('bb')",
     "UN"},
    {"RETURN TO MASTER ends the routines in between",
     "result = ''\nDO a\nresult = result + 'M'\nPROCEDURE a\nDO b\nresult = result + 'A'\nENDPROC\n"
     "PROCEDURE b\nresult = result + 'B'\nRETURN TO MASTER\nENDPROC",
     "BM"},
};

INSTANTIATE_TEST_SUITE_P(Scripts, StatementTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

struct Failure {
  const char* text;
  int number;
  int line;  // 0: a compile error (no statement ran)
};

class FailureTest : public ScriptTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(FailureTest, RaisesTheErrorOfItsLine) {
  const Failure& c = GetParam();
  try {
    execScript(c.text, "BROKEN");
    FAIL() << "no error: " << c.text;
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.number(), c.number) << c.text;
    EXPECT_EQ(e.where().line, c.line) << c.text;
    EXPECT_EQ(e.where().procedure, "BROKEN");
  } catch (const Error& e) {
    EXPECT_EQ(c.line, 0) << c.text << ": " << e.message();
    EXPECT_EQ(e.number(), c.number) << c.text;
  }
}

const Failure kFailures[] = {
    {"x = 1\nfrobnicate the thing", err::UnknownCommand, 2},
    {"x = 1\nRUN ls -l", err::NotAvailable, 2},
    {"! rm -rf /tmp/x", err::NotAvailable, 1},
    {"x = (1 +", err::MissingOperand, 1},
    {"IF 1\nENDIF", err::DataTypeMismatch, 1},
    {"x = 1\nIF (x >\n  y = 2\nENDIF", err::MissingOperand, 2},  // the block stays whole
    {"FOR i = 1\nENDFOR", err::Syntax, 1},
    {"DO nosuchroutine", err::FileNotFound, 1},
    {"x = nosuchfunction(1)", err::FileNotFound, 1},
    {"y = undefined_value", err::VariableNotFound, 1},
    {"IF .T.\nx = 1", err::Syntax, 0},
    {"x = 1\nENDIF", err::Syntax, 0},
    {"EXIT", err::Syntax, 0},
    {"DO WHILE .T.\nENDFOR", err::Syntax, 0},
    {"TEXT TO x\nnever closed", err::Syntax, 1},
};

INSTANTIATE_TEST_SUITE_P(Scripts, FailureTest, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(ScriptTest, EndlessRecursionIsAnErrorNotACrash) {
  try {
    execScript("x = down(1)\nFUNCTION down(n)\nRETURN down(n + 1)");
    FAIL() << "no error";
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.where().procedure, "DOWN");
  }
  EXPECT_TRUE(scriptState().stack.empty());
  EXPECT_THROW(execScript("DO again\nPROCEDURE again\nDO again\nENDPROC"), ScriptError);
}

TEST_F(ScriptTest, RunsProgramFilesAndTheirProcedures) {
  folder_.write("Tools.PRG",
                "PARAMETERS n\nRETURN n + 1\nPROCEDURE Double\nPARAMETERS v\nv = v * 2\nENDPROC\n");
  execScript("x = 4\nDO double IN tools WITH x\ny = tools(x)\nDO tools WITH x");
  EXPECT_EQ(value("x"), "8");
  EXPECT_EQ(value("y"), "9");
}

TEST_F(ScriptTest, ProgramNamesMayCarryAFolderWrittenEitherWay) {
  std::filesystem::create_directory(folder_.path() + "/programs");
  folder_.write("programs/Chart.prg", "PARAMETERS cName\nPUBLIC gcChart\ngcChart = 'chart of ' + cName\n");
  FunctionInfo built;
  built.name = "KVTESTBUILT";
  built.maxArgs = -1;
  built.fn = [](std::vector<CallArg>&) {
    current().names().assign("gcBuilt", Value::text("built"));
    return Value::logical(true);
  };
  functions().add(built);
  execScript("gcBuilt = ''\nDO programs\\chart WITH 'sales'\nDO programs\\kvtestbuilt WITH 1, 2");
  EXPECT_EQ(value("gcChart"), "chart of sales");
  EXPECT_EQ(value("gcBuilt"), "built");
}

TEST_F(ScriptTest, AProgramFileIsReadAgainOnlyWhenItChanges) {
  std::string path = folder_.write("counter.prg", "RETURN 1");
  Script first = scriptState().loadProgram(path);
  EXPECT_EQ(scriptState().loadProgram(path).program(), first.program());
  EXPECT_EQ(plainText(callProgram("COUNTER")), "1");

  folder_.write("counter.prg", "RETURN 2");  // same size: the time stamp tells
  auto stamp = std::filesystem::last_write_time(path);
  std::filesystem::last_write_time(path, stamp + std::chrono::seconds(5));
  EXPECT_NE(scriptState().loadProgram(path).program(), first.program());
  EXPECT_EQ(plainText(callProgram("counter")), "2");
}

TEST_F(ScriptTest, ShowsWaitWindowsThroughTheHostAndPrints) {
  execScript("n = 3\nWAIT WINDOW 'Step ' + STR(n, 1) NOWAIT\nWAIT CLEAR\n? 'a', n\n?? 'b'");
  EXPECT_EQ(host_->texts(Shown::Kind::Wait), std::vector<std::string>{"Step 3"});
  ASSERT_EQ(host_->shown().size(), 2u);
  EXPECT_EQ(host_->shown()[1].kind, Shown::Kind::ClearWait);
  EXPECT_EQ(printed_, "a 3\nb");
}

TEST_F(ScriptTest, AssignsAnObjectsProperty) {
  rt_->names().assign("oScreen", Value::object(host_->screenObject()));
  execScript("oScreen.Caption = 'Kelvane! test'\nresult = oScreen.Caption");
  EXPECT_EQ(host_->screen().caption(), "Kelvane! test");
  EXPECT_EQ(value("result"), "Kelvane! test");
}

TEST_F(ScriptTest, SetCommandsChangeTheSwitches) {
  execScript("SET EXACT ON\nSET DECIMALS TO 4\nSET ESCAPE OFF");
  EXPECT_TRUE(rt_->sets().exact);
  EXPECT_EQ(rt_->sets().decimals, 4);
  EXPECT_FALSE(rt_->sets().escape);
}

TEST_F(ScriptTest, ACompiledScriptRunsAgainWithNewParameters) {
  Script s = Script::compile("PARAMETERS a\nRETURN a * 2\nFUNCTION half(v)\nRETURN v / 2", "twice");
  std::vector<CallArg> args(1);
  args[0].value = Value::number(21);
  EXPECT_EQ(plainText(s.run(args)), "42");
  args[0].value = Value::number(5);
  EXPECT_EQ(plainText(s.run(args)), "10");
  EXPECT_EQ(plainText(s.call("HALF", args)), "2.50");
  EXPECT_THROW(s.call("nosuch"), Error);
}

}  // namespace
}  // namespace rt
