// Pure expressions: what has an effect outside the expression is refused, before it can act, and what
// only reads gives the same result as in a plain expression.

#include <gtest/gtest.h>

#include "../script/scripttest.h"
#include "runtime/error.h"
#include "runtime/expr/admission.h"
#include "runtime/expr/expr.h"
#include "runtime/functions.h"
#include "runtime/script/script.h"
#include "runtime/session/session.h"

namespace rt {
namespace {

using testing::ScriptTest;

class PureExpr : public ScriptTest {
 protected:
  PureExpr() {
    session().createTable(folder_.path() + "/people.dbf",
                          {FieldDef{"NAME", 'C', 10}, FieldDef{"AGE", 'N', 3, 0}});
    execScript(
        "APPEND BLANK\nREPLACE name WITH 'Ann', age WITH 30\n"
        "APPEND BLANK\nREPLACE name WITH 'Bob', age WITH 17\n"
        "INDEX ON UPPER(name) TAG uname\nGO 1\n"
        "PUBLIC counter, cmd, words\ncounter = 0\ncmd = 'counter'\nDIMENSION words[2]\n"
        "words[1] = 'b'\nwords[2] = 'a'\n");
    folder_.write("bump.prg", "counter = counter + 1\nRETURN counter\n");
  }

  // The error number a text gives, or 0.
  template <class F>
  int errorOf(F&& f) {
    try {
      f();
    } catch (const Error& e) {
      EXPECT_EQ(e.number() == err::HasEffect, e.message().find("effect") != std::string::npos) << e.message();
      return e.number();
    }
    return 0;
  }
  // Nothing was changed or shown by what was refused.
  void expectUntouched() {
    EXPECT_EQ(value("counter"), "0");
    EXPECT_EQ(value("words"), "b") << "the array is not sorted";
    EXPECT_TRUE(host_->shown().empty());
    EXPECT_EQ(session().current().recno(), 1u);
    EXPECT_EQ(rt_->names().find("files"), nullptr);
  }
};

TEST_F(PureExpr, WhatTheTextShowsIsRefusedWhenItIsCompiled) {
  struct Case {
    const char* text;
    bool reached;  // evaluating the text reaches what has the effect
  };
  const Case refused[] = {
      {"MESSAGEBOX('hello')", true},
      {"IIF(.F., MESSAGEBOX('hello'), 1)", false},  // refused although the branch would not run
      {"MESSAGEB('hello')", true},                  // a shortened name
      {"EVALUATE('counter')", true},
      {"&cmd + 1", true},
      {"LEN(@cmd)", true},
      {"ASORT(words)", true},
      {"ADIR(files, '*')", true},
      {"SEEK('BOB')", true},
      {"RLOCK()", true},
      {"SQLEXEC(1, 'DELETE FROM t')", true},
      {"INKEY()", true},
      {"1 + GETFILE()", true},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(errorOf([&] { Expr::compilePure(c.text); }), err::HasEffect);
    // The same text compiled plainly and evaluated in pure mode is refused when it is reached.
    Expr plain = Expr::compile(c.text);
    EXPECT_EQ(errorOf([&] {
                PureScope pure;
                plain.eval();
              }),
              c.reached ? err::HasEffect : 0);
    expectUntouched();
  }
}

TEST_F(PureExpr, WhatOnlyTheEvaluationShowsIsRefusedWhenItIsReached) {
  // A procedure of a program file, by its name alone.
  EXPECT_EQ(errorOf([] { evaluatePure("bump() + 1"); }), err::HasEffect);
  // A text evaluated inside the expression is pure too: TYPE() answers "U" without running it.
  EXPECT_EQ(evaluatePure("TYPE('bump()')").asString(), "U");
  EXPECT_EQ(evaluatePure("TYPE('counter')").asString(), "N");
  // INDEXSEEK may look, but not move the pointer.
  EXPECT_TRUE(evaluatePure("INDEXSEEK('BOB', .F., 'people', 'uname')").asLogical());
  EXPECT_EQ(errorOf([] { evaluatePure("INDEXSEEK('BOB', .T., 'people', 'uname')"); }), err::HasEffect);
  expectUntouched();
  // Outside pure mode the same calls act.
  EXPECT_EQ(Expr::compile("bump() + bump()").eval().asNumber(), 3);
  EXPECT_EQ(value("counter"), "2");
}

TEST_F(PureExpr, ReadingExpressionsGiveThePlainResult) {
  const char* texts[] = {
      "UPPER(TRIM(name)) + '/' + TRANSFORM(age, '999')",
      "IIF(age > 18, 'adult', 'minor')",
      "ALEN(words) + ASCAN(words, 'a')",
      "DTOC(DATE()) + ' ' + ALIAS() + STR(RECNO()) + STR(RECCOUNT())",
      "ORDER() + KEY() + TAG(1)",
      "TYPE('words') + VARTYPE(counter) + SET('EXACT')",
      "people.age * 2 + m.counter",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    Value plain = Expr::compile(text).eval();
    Value pure = evaluatePure(text);
    EXPECT_EQ(plainText(pure), plainText(plain));
  }
  Expr e = Expr::compilePure("age > 20");
  EXPECT_TRUE(e.pure());
  EXPECT_TRUE(e.test());
  EXPECT_FALSE(inPureMode()) << "pure mode ends with the evaluation";
}

TEST_F(PureExpr, ARegisteredFunctionIsPureOnlyWhenItSaysSo) {
  int calls = 0;
  functions().add({"TESTWRITES", 0, 0, [&](std::vector<CallArg>&) { return Value::number(++calls); }});
  PureFunctionRegistrar pureFns{
      {"TESTREADS", 0, 0, [&](std::vector<CallArg>&) { return Value::number(++calls); }}};
  EXPECT_EQ(errorOf([] { evaluatePure("TESTWRITES()"); }), err::HasEffect);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(evaluatePure("TESTREADS()").asNumber(), 1);
}

// A caller may admit named functions it trusts: they run, outside pure mode, while their arguments and
// every other function stay pure; the admission ends with its scope.
TEST_F(PureExpr, AnAdmittedFunctionRunsWhileTheRestStaysRefused) {
  int calls = 0;
  bool pureInside = true;
  functions().add({"TESTLOOKUP", 0, 1, [&](std::vector<CallArg>&) {
                     pureInside = inPureMode();
                     return Value::number(++calls);
                   }});
  functions().add({"TESTWRITES", 0, 0, [&](std::vector<CallArg>&) { return Value::number(++calls); }});
  {
    PureAdmission admit({"testlookup"});
    EXPECT_EQ(evaluatePure("TESTLOOKUP() + 1").asNumber(), 2);
    EXPECT_FALSE(pureInside);
    EXPECT_FALSE(inPureMode());
    Expr plain = Expr::compile("TESTLOOKUP()");
    {
      PureScope pure;
      EXPECT_EQ(plain.eval().asNumber(), 2);
      EXPECT_TRUE(inPureMode()) << "pure mode is taken up again after the call";
    }
    EXPECT_EQ(errorOf([] { evaluatePure("TESTWRITES()"); }), err::HasEffect);
    EXPECT_EQ(errorOf([] { evaluatePure("TESTLOOKUP(MESSAGEBOX('x'))"); }), err::HasEffect);
    EXPECT_EQ(errorOf([] { evaluatePure("TESTLOOKUP(bump())"); }), err::HasEffect);
  }
  EXPECT_EQ(errorOf([] { evaluatePure("TESTLOOKUP()"); }), err::HasEffect);
  EXPECT_EQ(calls, 2);
  expectUntouched();
}

// An object's methods are refused unless the object says a method is pure.
class Counter : public Object {
 public:
  int calls = 0;
  std::string className() const override { return "counter"; }
  bool getProperty(std::string_view, Value&) const override { return false; }
  bool setProperty(std::string_view, const Value&) override { return false; }
  bool callMethod(std::string_view name, const std::vector<Value>&, Value& result) override {
    result = Value::number(name == "peek" ? calls : ++calls);
    return true;
  }
  bool pureMethod(std::string_view name) const override { return name == "peek"; }
};

TEST_F(PureExpr, AnObjectsMethodRunsOnlyWhenItIsPure) {
  auto counter = std::make_shared<Counter>();
  rt_->names().assign("obj", Value::object(counter));
  EXPECT_EQ(errorOf([] { evaluatePure("obj.next()"); }), err::HasEffect);
  EXPECT_EQ(evaluatePure("obj.peek()").asNumber(), 0);
  EXPECT_EQ(counter->calls, 0);
}

}  // namespace
}  // namespace rt
