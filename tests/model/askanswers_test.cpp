// A batch step's stored answers: the group written for the asked lines, read back and matched to the
// request's lines as they are now.

#include "model/askanswers.h"

#include <gtest/gtest.h>

#include "runtime/names/names.h"
#include "runtime/runtime.h"

namespace model {
namespace {

using Lines = std::vector<std::pair<std::string, bool>>;
using Answers = std::vector<std::optional<std::string>>;

// The stored answers of `saved` (answered `answers`) as the request with `now` sees them.
Answers matched(const Lines& saved, const std::vector<std::string>& answers, const Lines& now) {
  // Answers are given for asked lines alone, so the saved lines are filtered first. With "Make"
  // not asked, the three lines of a request take two answers.
  const std::string group = askGroupText(askedLines(saved), answers, false);
  // The present lines go through the same filter, so the result has one entry for each line asked
  // now, in their present order.
  return answersFor(readAskGroup(group), askedLines(now));
}

// Keys match without regard to case or trailing blanks, so "buyer region " finds "Buyer Region".
// When a key occurs more than once, its first line gets the first stored answer and its second the
// second: East, 2024, West saved for Region, Year, Region gives East and West to two Region lines.
// An empty answer is stored as kDefaultAnswer, which keeps it apart from a line that has none.
TEST(AskAnswers, AnswersFollowTheirLinesByKeyAndPlace) {
  rt::TestRuntime run;
  const Lines sales = {{"Buyer Region", true}, {"Make", false}, {"Sale Year", true}};
  struct Case {
    const char* name;
    Lines saved;
    std::vector<std::string> answers;
    Lines now;
    Answers want;
  } cases[] = {
      {"unchanged", sales, {"East", "2024"}, sales, {"East", "2024"}},
      {"reordered",
       sales,
       {"East", "2024"},
       {{"Sale Year", true}, {"Make", false}, {"buyer region ", true}},
       {"2024", "East"}},
      {"a line removed: its answer is dropped",
       sales,
       {"East", "2024"},
       {{"Make", false}, {"Sale Year", true}},
       {"2024"}},
      {"a line no longer asked",
       sales,
       {"East", "2024"},
       {{"Buyer Region", false}, {"Sale Year", true}},
       {"2024"}},
      {"a new asked line has no answer",
       sales,
       {"East", "2024"},
       {{"Buyer Region", true}, {"Sale Year", true}, {"Make", true}},
       {"East", "2024", std::nullopt}},
      {"an empty answer keeps the saved value",
       sales,
       {"", "2024"},
       sales,
       {std::string(kDefaultAnswer), "2024"}},
      {"two lines on one item keep their own answers",
       {{"Buyer Region", true}, {"Sale Year", true}, {"Buyer Region", true}},
       {"East", "2024", "West"},
       {{"Buyer Region", true}, {"Buyer Region", true}},
       {"East", "West"}},
      {"two lines on one item, the other line moved in between",
       {{"Buyer Region", true}, {"Buyer Region", true}, {"Sale Year", true}},
       {"East", "West", "2024"},
       {{"Buyer Region", true}, {"Sale Year", true}, {"Buyer Region", true}},
       {"East", "2024", "West"}},
  };
  for (const Case& c : cases) EXPECT_EQ(matched(c.saved, c.answers, c.now), c.want) << c.name;
}

TEST(AskAnswers, AGroupWithoutKeysIsMatchedByPosition) {
  rt::TestRuntime run;
  // A group as files written before keys were kept hold it: the answers and the choice only.
  rt::Names older;
  // Array elements count from 1. There is no askKeys here, which is what marks the group as an
  // older one.
  rt::Array& values = older.dimension("askValues", 2);
  values.at(1) = rt::Value::text("East");
  values.at(2) = rt::Value::text("2024");
  older.assign("askDefaults", rt::Value::logical(true));
  const AskAnswers stored = readAskGroup(older.saveGroup("ask*"));
  EXPECT_TRUE(stored.stored);
  EXPECT_TRUE(stored.defaults);
  EXPECT_TRUE(stored.keys.empty());
  // Without keys the place decides: "Sale Year" now stands first and gets "East", although that
  // was hardly its answer. The third line lies beyond the two stored values and gets none.
  EXPECT_EQ(answersFor(stored, askedLines({{"Sale Year", true}, {"Buyer Region", true}, {"Make", true}})),
            (Answers{"East", "2024", std::nullopt}));
}

TEST(AskAnswers, TheGroupHoldsExactlyItsThreeValuesWhateverElseIsVisible) {
  rt::TestRuntime run;
  rt::Names& n = rt::current().names();
  // These names all begin with "ask", so a group saved by that pattern from the caller's names
  // would take in askMode and asker too. The first also has the name of a value the group needs,
  // so writing the group could overwrite it.
  n.assign("askValues", rt::Value::text("the caller's"));
  n.assign("askMode", rt::Value::text("leaks"));
  n.assign("asker", rt::Value::number(3));
  const std::string group = askGroupText(askedLines({{"Buyer Region", true}}), {"East"}, true);
  // The group is restored into an empty set of names, so whatever is visible there came from the
  // group.
  rt::Names back;
  back.restoreGroup(group);
  EXPECT_EQ(back.visible("*"), (std::vector<std::string>{"ASKDEFAULTS", "ASKKEYS", "ASKVALUES"}));
  EXPECT_EQ(n.value("askValues").asString(), "the caller's") << "the caller's values are left alone";

  // A request without asked lines stores the choice alone.
  rt::Names none;
  // With no asked lines there are neither keys nor values to write, but the choice on defaults
  // must still be kept.
  none.restoreGroup(askGroupText({}, {}, false));
  EXPECT_EQ(none.visible("*"), (std::vector<std::string>{"ASKDEFAULTS"}));
}

TEST(AskAnswers, AnEmptyOrDamagedMemoReadsAsNoAnswers) {
  rt::TestRuntime run;
  // A sound group is made first so that half of it can be tried. A cut group has a good beginning,
  // and reading it must not give part of the answers.
  const std::string good = askGroupText(askedLines({{"Buyer Region", true}}), {"East"}, true);
  for (const std::string& text :
       {std::string(), std::string("  \r\n"), std::string("not a group"), good.substr(0, good.size() / 2)}) {
    const AskAnswers a = readAskGroup(text);
    EXPECT_FALSE(a.stored) << text;
    EXPECT_TRUE(a.values.empty()) << text;
    // A caller can go on without checking stored first: a line that is asked then has no answer,
    // as if it were new.
    EXPECT_EQ(answersFor(a, askedLines({{"Buyer Region", true}})), (Answers{std::nullopt})) << text;
  }
}

}  // namespace
}  // namespace model
