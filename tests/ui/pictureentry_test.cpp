// Entry by picture: what each place takes, how typed characters change, multiple choices, selection on
// entry, and that a value is shown as TRANSFORM shows it with the same picture.

#include "ui/pictureentry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "runtime/expr/expr.h"
#include "runtime/runtime.h"

namespace ui {
namespace {

using rt::Value;

TEST(PictureEntry, PlacesFunctionsChoicesAndTheShownText) {
  rt::TestRuntime t;
  struct Case {
    const char* name;
    const char* mask;
    const char* format;
    const char* before;
    size_t at;
    char c;
    std::optional<std::string> after;  // nullopt: refused
    Value value;
    const char* shown;
  } cases[] = {
      {"digits only", "999999", "", "", 0, '5', "5", Value::number(12), "    12"},
      {"a letter in a digit place", "999999", "", "1", 1, 'a', std::nullopt, Value::number(0), "     0"},
      {"a full template", "99", "", "12", 2, '3', std::nullopt, Value::number(7), " 7"},
      {"upper-case function", "@!", "", "ab", 2, 'c', "abC", Value::text("abc"), "ABC"},
      {"upper-case function from the format", "", "!", "", 0, 'q', "Q", Value::text("xy"), "XY"},
      {"letters only", "", "A", "", 0, '7', std::nullopt, Value::text("ab"), "ab"},
      {"a literal is passed over", "99/99/9999", "", "12", 2, '3', "12/3", Value::text("12/27/2026"), "12/27/2026"},
      {"an upper-casing place", "X!X", "", "a", 1, 'b', "aB", Value::text("abc"), "aBc"},
      {"a mask after its functions", "@! XXX", "", "", 0, 'z', "Z", Value::text("abcd"), "ABC"},
      {"a choice is not typed", "@M Yes,No", "", "Yes", 0, 'N', std::nullopt, Value::text("Yes"), "Yes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PictureEntry p(c.mask, c.format);
    const auto typed = p.type(c.before, c.at, c.c);
    ASSERT_EQ(typed.has_value(), c.after.has_value());
    if (typed) {
      EXPECT_EQ(typed->text, *c.after);
    }
    EXPECT_EQ(p.shown(c.value), c.shown);
    // The program's TRANSFORM with the same picture shows the same text.
    t->names().declarePublic("pv");
    t->names().assign("pv", c.value);
    t->names().declarePublic("pp");
    t->names().assign("pp", Value::text(p.picture()));
    EXPECT_EQ(p.shown(c.value), rt::evaluatePure("TRANSFORM(m.pv, m.pp)").asString()) << p.picture();
  }
  // Multiple choices go round; K selects the text on entry.
  const PictureEntry choice("@M Yes,No", "");
  EXPECT_EQ(choice.nextChoice("Yes"), "No");
  EXPECT_EQ(choice.nextChoice("No"), "Yes");
  EXPECT_EQ(choice.nextChoice("Maybe"), "Yes");
  EXPECT_TRUE(PictureEntry("999", "K").selectsOnEntry());
  EXPECT_FALSE(PictureEntry("999", "").selectsOnEntry());
  EXPECT_TRUE(PictureEntry("", "").empty());
}

}  // namespace
}  // namespace ui
