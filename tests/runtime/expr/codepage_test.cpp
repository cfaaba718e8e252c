// CHR and ASC under the current code page: bytes of that code page outside, UTF-8 characters inside.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "runtime/runtime.h"

namespace rt {
namespace {

int errorOf(const std::string& text) {
  try {
    evaluate(text);
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

// Every code page a table header can name.
constexpr int kCodePages[] = {1252, 437, 850, 852, 866, 865, 861, 737, 857,
                              1250, 1251, 1253, 1254, 1255, 1256, 1257, 10000};

TEST(CodePageChars, ByteAndCharacterDependOnTheCurrentCodePage) {
  struct Case {
    int codePage;
    int byte;
    const char* utf8;
  };
  const Case cases[] = {
      {1252, 0x80, "€"}, {437, 0x80, "Ç"},  {850, 0x80, "Ç"},  {1252, 0xC0, "À"},  {1251, 0xC0, "А"},
      {1251, 0xFF, "я"}, {866, 0x80, "А"},  {852, 0xA5, "ą"},  {1250, 0xB9, "ą"},  {437, 0xC4, "─"},
      {850, 0xD5, "ı"},  {1252, 0x9F, "Ÿ"}, {1253, 0xC1, "Α"}, {10000, 0x80, "Ä"}, {437, 0x41, "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.codePage) + " " + std::to_string(c.byte));
    TestRuntime t;
    t->sets().codePage = c.codePage;
    EXPECT_EQ(evaluate("CHR(" + std::to_string(c.byte) + ")").asString(), c.utf8);
    // ASC reads the first character only.
    EXPECT_EQ(evaluate(std::string("ASC(\"") + c.utf8 + "x\")").asNumber(), c.byte);
  }
}

TEST(CodePageChars, EveryByteWithACharacterRoundTrips) {
  for (int cp : kCodePages) {
    SCOPED_TRACE(cp);
    TestRuntime t;
    t->sets().codePage = cp;
    std::set<std::string> seen;
    int defined = 0;
    for (int n = 0; n < 256; ++n) {
      std::string chr = "CHR(" + std::to_string(n) + ")";
      if (n >= 0x80 && errorOf(chr) == err::InvalidArgument) continue;  // no character at this byte
      ++defined;
      std::string ch = evaluate(chr).asString();
      EXPECT_TRUE(seen.insert(ch).second) << n << " gives a character another byte gave";
      EXPECT_EQ(evaluate("ASC(" + chr + ")").asNumber(), n);
      EXPECT_EQ(evaluate("CHR(ASC(" + chr + "))").asString(), ch) << n;
    }
    EXPECT_GT(defined, 0x80 + 100) << "the code page's upper half is mostly characters";
  }
}

TEST(CodePageChars, ByteOrCharacterOutsideTheCodePageIsError11) {
  struct Case {
    int codePage;
    const char* expr;
  };
  const Case cases[] = {
      // bytes the code page leaves undefined
      {1252, "CHR(129)"},
      {1252, "CHR(157)"},
      {1251, "CHR(152)"},
      {1250, "CHR(131)"},
      {1255, "CHR(255)"},
      // characters the code page cannot hold
      {437, R"(ASC("€"))"},
      {1252, R"(ASC("Ж"))"},
      {1251, R"(ASC("é"))"},
      {1252, "ASC(\"\u0081\")"},  // the C1 control a table keeps for byte 0x81 is no character of 1252
      // a code page no converter knows
      {4242, "CHR(200)"},
      {4242, R"(ASC("é"))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.codePage) + " " + c.expr);
    TestRuntime t;
    t->sets().codePage = c.codePage;
    EXPECT_EQ(errorOf(c.expr), err::InvalidArgument);
  }
  // ASCII needs no code page at all.
  TestRuntime t;
  t->sets().codePage = 4242;
  EXPECT_EQ(evaluate("CHR(65) + CHR(ASC(\"z\"))").asString(), "Az");
}

}  // namespace
}  // namespace rt
