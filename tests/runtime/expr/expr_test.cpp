// The expression language's names, fields, arrays, references, macros, objects and limits.

#include "runtime/expr/expr.h"

#include <gtest/gtest.h>

#include "rows.h"
#include "runtime/error.h"
#include "runtime/expr/compare.h"
#include "runtime/functions.h"
#include "runtime/runtime.h"
#include "runtime/setcommand.h"

namespace rt {
namespace {

int errorOf(const std::string& text) {
  try {
    Expr::compile(text).eval();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

class ExprFields : public ::testing::Test {
 protected:
  void SetUp() override {
    rows.add("people", "name", {Value::text("Smith"), Value::text("Jones"), Value::text("smith  ")});
    rows.add("people", "amount",
             {Value::number(150, 12, 2), Value::number(50, 12, 2), Value::number(300, 12, 2)});
    rows.add("orders", "amount", {Value::number(1, 12, 2), Value::number(2, 12, 2), Value::number(3, 12, 2)});
    t->setFieldScope(&rows);
  }
  TestRuntime t;
  MemoryRows rows;
};

TEST_F(ExprFields, FieldComesBeforeNamedValueAndMDotReachesTheValue) {
  t->names().assign("amount", Value::number(7));
  t->names().assign("other", Value::number(9));
  EXPECT_EQ(Expr::compile("amount").eval().asNumber(), 150);
  EXPECT_EQ(Expr::compile("m.amount").eval().asNumber(), 7);
  EXPECT_EQ(Expr::compile("m->amount").eval().asNumber(), 7);
  EXPECT_EQ(Expr::compile("other").eval().asNumber(), 9) << "a name that is no field is a named value";
  EXPECT_EQ(Expr::compile("orders.amount + orders->amount").eval().asNumber(), 2);
  EXPECT_EQ(errorOf("nosuch.amount"), err::AliasNotFound);
  EXPECT_EQ(errorOf("nosuchfield"), err::VariableNotFound);
}

TEST_F(ExprFields, FilterBindsItsFieldsOnceAndAgainOnlyForANewGeneration) {
  Expr filter = Expr::compile(R"(UPPER(ALLTRIM(name)) = "SMITH" AND amount > 100)");
  auto count = [&] {
    int n = 0;
    for (rows.row = 0; rows.row < 3; ++rows.row) n += filter.test();
    return n;
  };
  EXPECT_EQ(count(), 2);
  EXPECT_EQ(rows.binds, 2) << "one binding per field, not per row";
  // The selected work area changes: the same expression now reads the other alias's fields.
  rows.selected = "ORDERS";
  rows.add("orders", "name", {Value::text("SMITH"), Value::text("x"), Value::text("x")});
  ++rows.gen;
  rows.columns[2].values[0] = Value::number(500);
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(rows.binds, 4);
}

TEST_F(ExprFields, CompiledCopiesOutliveTheOriginalAndFollowNamedValues) {
  Expr copy;
  {
    Expr e = Expr::compile("amount * m.rate");
    copy = e;
  }
  t->names().assign("rate", Value::number(2));
  EXPECT_EQ(copy.eval().asNumber(), 300);
  t->names().assign("rate", Value::number(3));
  rows.row = 1;
  EXPECT_EQ(copy.eval().asNumber(), 150);
}

TEST(ExprTest, ConditionsTreatNullAsFalseAndRefuseOtherTypes) {
  TestRuntime t;
  EXPECT_FALSE(Expr::compile(".NULL.").test());
  EXPECT_TRUE(Expr().test()) << "no condition lets every row through";
  try {
    Expr::compile("1").test();
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::DataTypeMismatch);
  }
}

TEST(ExprArrays, SubscriptsAndArrayArgumentsReachTheCallersArray) {
  TestRuntime t;
  Array& a = t->names().dimension("list", 3);
  a.at(1) = Value::text("pear");
  a.at(2) = Value::text("apple");
  a.at(3) = Value::text("fig");
  Array& g = t->names().dimension("grid", 2, 3);
  g.at(2, 3) = Value::number(23);
  EXPECT_EQ(Expr::compile("list[2] + list(3)").eval().asString(), "applefig");
  EXPECT_EQ(Expr::compile("grid[2, 3] + m.grid(2, 3)").eval().asNumber(), 46);
  EXPECT_EQ(Expr::compile("ALEN(list)").eval().asNumber(), 3);
  EXPECT_EQ(Expr::compile("ALEN(grid, 2)").eval().asNumber(), 3);
  EXPECT_EQ(Expr::compile(R"(ASCAN(list, "fig"))").eval().asNumber(), 3);
  EXPECT_EQ(Expr::compile("UPPER(list)").eval().asString(), "PEAR")
      << "an array as a value is its first element";
  Expr::compile("ASORT(list)").eval();
  EXPECT_EQ(a.at(1).asString(), "apple") << "ASORT sorts the caller's array in place";
  EXPECT_EQ(Expr::compile("ASORT(@list, 1, -1, 1)").eval().asNumber(), 1);
  EXPECT_EQ(a.at(1).asString(), "pear");
  EXPECT_EQ(errorOf("list[4]"), err::SubscriptOutOfBounds);
  EXPECT_EQ(errorOf("list[0]"), err::SubscriptOutOfBounds);
  EXPECT_EQ(errorOf("list[1, 1]"), err::SubscriptOutOfBounds);
  EXPECT_EQ(errorOf(R"(list["a"])"), err::DataTypeMismatch);
  t->names().assign("plain", Value::number(1));
  EXPECT_EQ(errorOf("plain[1]"), err::NotAnArray);
}

TEST(ExprArrays, FunctionsThatFillAnArrayMakeTheNameOne) {
  TestRuntime t;
  EXPECT_EQ(
      Expr::compile("ALINES(lines, \"one\" + CHR(13) + CHR(10) + \"two\" + CHR(10) + CHR(10) + \"three\")")
          .eval()
          .asNumber(),
      4);
  Array& lines = t->names().array("lines");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines.at(2).asString(), "two");
  EXPECT_EQ(lines.at(3).asString(), "");
  EXPECT_EQ(Expr::compile("ALINES(lines, \" a ,, b \", 1 + 4, \",\")").eval().asNumber(), 2);
  EXPECT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines.at(2).asString(), "b");
  Expr::compile("ACOPY(lines, copied)").eval();
  EXPECT_EQ(t->names().array("copied").at(2).asString(), "b");
}

TEST(ExprArrays, ArrayEditingFunctionsShiftAndKeepTheSize) {
  TestRuntime t;
  Array& a = t->names().dimension("a", 4);
  for (size_t i = 1; i <= 4; ++i) a.at(i) = Value::number(static_cast<double>(i));
  Expr::compile("ADEL(a, 2)").eval();
  EXPECT_EQ(a.at(2).asNumber(), 3);
  EXPECT_EQ(a.at(4).type(), Type::Logical);
  Expr::compile("AINS(a, 1)").eval();
  EXPECT_EQ(a.at(1).type(), Type::Logical);
  EXPECT_EQ(a.at(2).asNumber(), 1);
  Array& g = t->names().dimension("g", 3, 2);
  for (size_t i = 1; i <= 6; ++i) g.at(i) = Value::number(static_cast<double>(i));
  // Rows sort on the column of the start element, descending.
  Expr::compile("ASORT(g, 2, -1, 1)").eval();
  EXPECT_EQ(g.at(1, 1).asNumber(), 5);
  EXPECT_EQ(g.at(1, 2).asNumber(), 6);
  EXPECT_EQ(Expr::compile("AELEMENT(g, 2, 1)").eval().asNumber(), 3);
  EXPECT_EQ(Expr::compile("ASUBSCRIPT(g, 4, 1)").eval().asNumber(), 2);
  EXPECT_EQ(Expr::compile("ASCAN(g, 3, 1, -1, 1, 8)").eval().asNumber(), 2) << "flag 8 answers the row";
  Expr::compile("ADEL(g, 1)").eval();
  EXPECT_EQ(g.at(1, 1).asNumber(), 3);
  EXPECT_EQ(g.at(3, 1).type(), Type::Logical);
}

TEST(ExprCalls, ByReferenceArgumentsGoBackToTheirNames) {
  TestRuntime t;
  static const FunctionRegistrar bump{{"KVTEST_BUMP", 1, 1, [](std::vector<CallArg>& a) {
                                         a[0].value = Value::number(a[0].value.asNumber() + 1);
                                         return Value::logical(true);
                                       }}};
  t->names().assign("n", Value::number(1));
  Expr byValue = Expr::compile("KVTEST_BUMP(n)");
  Expr byRef = Expr::compile("KVTEST_BUMP(@n)");
  byValue.eval();
  EXPECT_EQ(t->names().value("n").asNumber(), 1);
  byRef.eval();
  byRef.eval();
  EXPECT_EQ(t->names().value("n").asNumber(), 3);
  EXPECT_EQ(errorOf("KVTEST_BUMP(@nosuch)"), err::VariableNotFound);
  EXPECT_EQ(errorOf("KVTEST_BUMP()"), err::InvalidArgument);
}

// A function that evaluates the very expression that called it: the outer call's arguments must survive.
TEST(ExprCalls, ReentrantCallKeepsItsOwnArguments) {
  TestRuntime t;
  static Expr again;
  static const FunctionRegistrar sum{{"KVTEST_SUM", 1, 1, [](std::vector<CallArg>& a) {
                                        double n = a[0].value.asNumber();
                                        if (n <= 0) return Value::number(0);
                                        current().names().assign("k", Value::number(n - 1));
                                        double inner = again.eval().asNumber();
                                        return Value::number(a[0].value.asNumber() + inner);
                                      }}};
  again = Expr::compile("KVTEST_SUM(m.k)");
  t->names().assign("k", Value::number(4));
  EXPECT_EQ(again.eval().asNumber(), 4 + 3 + 2 + 1);
  again = Expr();
}

TEST(ExprCalls, FunctionRegisteredAfterCompileIsFoundWhenEvaluated) {
  TestRuntime t;
  Expr e = Expr::compile("kvtest_late(2)");
  EXPECT_EQ(errorOf("kvtest_late(2)"), err::FileNotFound);
  functions().add({"KVTEST_LATE", 1, 1,
                   [](std::vector<CallArg>& a) { return Value::number(a[0].value.asNumber() * 10); }});
  EXPECT_EQ(e.eval().asNumber(), 20);
}

TEST(ExprMacros, MacrosExpandOnEachEvaluation) {
  TestRuntime t;
  t->names().assign("cond", Value::text("x > 5"));
  t->names().assign("x", Value::number(7));
  t->names().assign("pre", Value::text("to"));
  t->names().assign("total", Value::number(42));
  Expr e = Expr::compile("&cond AND .T.");
  EXPECT_TRUE(e.test());
  t->names().assign("cond", Value::text("x > 50"));
  EXPECT_FALSE(e.test()) << "a changed macro text is compiled again";
  EXPECT_EQ(Expr::compile("&pre.tal + 1").eval().asNumber(), 43) << "the dot ends the macro name";
  EXPECT_EQ(Expr::compile(R"("&cond")").eval().asString(), "&cond") << "quoted text is left as it is";
  EXPECT_EQ(expandMacros("a + &pre. + 'b&pre'"), "a + to + 'b&pre'");
  EXPECT_EQ(errorOf("&x"), err::DataTypeMismatch) << "a macro needs text";
}

TEST(ExprMacros, SelfReferenceIsRefusedNotOverflowed) {
  TestRuntime t;
  t->names().assign("loop", Value::text("&loop"));
  t->names().assign("again", Value::text("EVALUATE(again)"));
  EXPECT_EQ(errorOf("&loop"), err::NestingTooDeep);
  EXPECT_EQ(errorOf("EVALUATE(again)"), err::NestingTooDeep);
  EXPECT_EQ(typeOf("EVALUATE(again)"), "U");
  // Each level deep in itself: the levels together must not exhaust the stack.
  std::string deep = "EVALUATE(again)";
  for (int i = 0; i < 190; ++i) deep = "ABS(" + deep + ")";
  t->names().assign("again", Value::text(deep));
  EXPECT_EQ(errorOf(deep), err::NestingTooDeep);
  EXPECT_EQ(Expr::compile("1").eval().asNumber(), 1) << "the depth count is back to zero";
}

TEST(ExprTypes, TypeNamesArraysAndSwallowsErrors) {
  TestRuntime t;
  t->names().dimension("arr", 2);
  t->names().assign("memo", Value::memo("text"));
  t->names().assign("nulldate", Value::null(Type::Date));
  EXPECT_EQ(typeOf("arr"), "A");
  EXPECT_EQ(typeOf("arr[1]"), "L");
  EXPECT_EQ(typeOf("memo"), "M");
  EXPECT_EQ(typeOf("nulldate"), "D") << "a null keeps its type";
  EXPECT_EQ(typeOf("arr[9]"), "U");
  EXPECT_EQ(typeOf("1/0"), "U");
}

class Panel : public Object {
 public:
  std::string caption = "Orders";
  std::string className() const override { return "panel"; }
  bool getProperty(std::string_view name, Value& out) const override {
    if (chars::upper(name) != "CAPTION") return false;
    out = Value::text(caption);
    return true;
  }
  bool setProperty(std::string_view, const Value&) override { return false; }
  bool callMethod(std::string_view name, const std::vector<Value>& args, Value& result) override {
    if (chars::upper(name) != "TWICE" || args.size() != 1) return false;
    result = Value::number(args[0].asNumber() * 2);
    return true;
  }
};

TEST(ExprObjects, PropertiesAndMethodsOfAnObjectValue) {
  TestRuntime t;
  t->names().assign("form", Value::object(std::make_shared<Panel>()));
  EXPECT_EQ(Expr::compile("UPPER(form.caption)").eval().asString(), "ORDERS");
  EXPECT_EQ(Expr::compile("m.form.caption").eval().asString(), "Orders");
  EXPECT_EQ(Expr::compile("form.twice(4) + 1").eval().asNumber(), 9);
  EXPECT_EQ(errorOf("form.nosuch"), err::PropertyNotFound);
  EXPECT_EQ(errorOf("form.nosuch()"), err::UnknownMember);
  EXPECT_EQ(errorOf("(1).caption"), err::UnknownMember);
}

TEST(ExprLimits, DeepNestingIsAnErrorNotACrash) {
  TestRuntime t;
  auto repeat = [](const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
  };
  for (const std::string& text :
       {repeat("(", 5000) + "1" + repeat(")", 5000), "1" + repeat("+1", 100000), repeat("-", 10000) + "1",
        repeat("NOT ", 10000) + ".T.", repeat("ABS(", 3000) + "1" + repeat(")", 3000),
        repeat("2^", 10000) + "1", "o" + repeat(".p", 10000)}) {
    EXPECT_EQ(errorOf(text), err::NestingTooDeep) << text.substr(0, 20);
  }
  EXPECT_EQ(Expr::compile(repeat("(", 150) + "1" + repeat(")", 150)).eval().asNumber(), 1);
  EXPECT_EQ(Expr::compile("1" + repeat("+1", 1000)).eval().asNumber(), 1001);
}

TEST(ExprCompare, TextRulesForEachExactness) {
  struct Row {
    const char *a, *b;
    TextMatch m;
    int expect;
  } rows[] = {
      {"abc", "ab", TextMatch::Prefix, 0},   {"ab", "abc", TextMatch::Prefix, -1},
      {"ab", "ab ", TextMatch::Prefix, -1},  {"abd", "abc", TextMatch::Prefix, 1},
      {"ab", "abc", TextMatch::Shorter, 0},  {"abc", "ab", TextMatch::Shorter, 0},
      {"ab", "ab  ", TextMatch::Padded, 0},  {"ab", "abc", TextMatch::Padded, -1},
      {"ab", "ab ", TextMatch::Exact, -1},   {"b", "abc", TextMatch::Prefix, 1},
      {"ab\t", "ab", TextMatch::Padded, -1}, {"ab", "ab\t", TextMatch::Padded, 1},
  };
  for (const Row& r : rows) EXPECT_EQ(compareText(r.a, r.b, r.m), r.expect) << r.a << " / " << r.b;
  EXPECT_EQ(compareValues(Value::integer(2), Value::number(2.0), TextMatch::Exact), 0);
  EXPECT_EQ(compareValues(Value::date(2460325), Value::dateTime(2460325LL * 86400000 + 1), TextMatch::Exact),
            -1);
  EXPECT_THROW(compareValues(Value::text("1"), Value::number(1), TextMatch::Exact), Error);
}

TEST(ExprSettings, SetCommandsApplyAndTheWholeSetRestores) {
  TestRuntime t;
  Settings saved = t->sets();
  for (const char* s : {"EXACT ON", "DATE GERMAN", "CENTURY ON", "MARK TO '-'", "DECIMALS TO 5"})
    applySet(t->sets(), s);
  EXPECT_FALSE(Expr::compile(R"("abc" = "ab")").test());
  EXPECT_EQ(Expr::compile("DTOC({^2024-01-05})").eval().asString(), "05-01-2024");
  t->sets() = saved;
  EXPECT_TRUE(Expr::compile(R"("abc" = "ab")").test());
  EXPECT_EQ(Expr::compile("DTOC({^2024-01-05})").eval().asString(), "01/05/24");
  for (const char* bad : {"EXACT MAYBE", "NOSUCH ON", "DATE KLINGON", "HOURS TO 13", "DECIMALS TO 'x'"}) {
    try {
      applySet(t->sets(), bad);
      ADD_FAILURE() << bad;
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), err::Syntax) << bad;
    }
  }
  t->names().assign("places", Value::number(3));
  applySet(t->sets(), "DECIMALS TO places");
  EXPECT_EQ(t->sets().decimals, 3) << "the value after TO is an expression";
}

TEST(ExprClock, DateFunctionsReadTheInjectedClock) {
  TestRuntime t;
  t.nowMillis() += 86'400'000 + 90'000;  // a day, a minute and a half on
  EXPECT_EQ(Expr::compile("DTOS(DATE()) + ' ' + TIME()").eval().asString(), "20240116 10:31:30");
  std::string a = Expr::compile("SYS(2015)").eval().asString();
  std::string b = Expr::compile("SYS(2015)").eval().asString();
  EXPECT_NE(a, b) << "unique names differ even when the clock stands still";
  EXPECT_LT(a, b);
}

}  // namespace
}  // namespace rt
