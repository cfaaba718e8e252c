// The value side of the in-place filter-line editor: the check that rewrites a typed value on accept, the
// date masks, the sample texts and what a save makes of them.

#include <gtest/gtest.h>

#include "filterlinefixture.h"
#include "model/lineitems.h"
#include "quotesstandin.h"
#include "runtime/functions.h"
#include "runtime/runtime.h"
#include "runtime/value/date.h"

namespace editor {
namespace {

using namespace editor::testing;

class FilterValueEntryTest : public FilterLineFixture {
 protected:
  FilterValueEntryTest() { quotesPerson = {}; }

  // A new line on an item, with a relationship chosen (nullptr: the first).
  std::shared_ptr<model::orequest> open(const char* item, const char* rel) {
    auto r = request("Detail", {{"Make", ""}, {"Sale Amount", ""}, {"Sale Date", ""}});
    edit.Requery(r);
    addLine(edit, r);
    edit.chooseItem(entry(item));
    if (rel) edit.chooseRelationship(relationship(rel));
    return r;
  }

  QuotesStandIn quotesWindow;
};

TEST_F(FilterValueEntryTest, TheCheckRewritesTheTypedValue) {
  std::string thirty;
  for (int i = 1; i <= 30; ++i) thirty += (i > 1 ? "," : "") + std::to_string(i);
  std::string twentyFour;
  for (int i = 1; i <= 24; ++i) twentyFour += (i > 1 ? "," : "") + std::to_string(i);
  struct Case {
    const char* what;
    const char* item;
    const char* rel;
    const char* picture;  // nullptr: the item's own
    std::string typed;
    bool passes;
    std::string value;    // the box and Value afterwards
    const char* message;  // the key shown, or nullptr
  } cases[] = {
      {"picture", "Sale Amount", "Equal to", "999.99", "12.5", true, "12.50", nullptr},
      {"30 list values", "Sale Amount", "In the List:", "999", thirty, true, twentyFour,
       "To many values for In the List"},
      // Make is 20 wide: a longer piece is cut, and the blanks around the commas go.
      {"character list", "Make", "In the List:", nullptr, " Ford ,  Toyota,Mercedes-Benz-Daimler-Chrysler", true,
       "Ford,Toyota,Mercedes-Benz-Daimle", nullptr},
      {"three between", "Sale Amount", "Between", "999", "1,2,3", false, "1,2,3", "Too many values for 'Between'"},
      {"greater first", "Sale Amount", "Between", "999", "5,2", false, "5,2", "First value must be less than"},
      {"one between", "Sale Amount", "Between", "999", "5", false, "5", "'Between' operator requires"},
      {"equal ends", "Sale Amount", "Between", "999", "5,5", true, "5,5", nullptr},
      // A piece that is no date fails; blanks and separators alone are the blank date.
      {"no date", "Sale Date", "Equal to", nullptr, "32/01/2024", false, "32/01/2024", "Invalid Date ( 32/01/2024 )"},
      {"blank date", "Sale Date", "Equal to", nullptr, "  /  /    ", true, "  /  /    ", nullptr},
      {"no date in a list", "Sale Date", "In the List:", nullptr, "01/02/2024,1/2x", false, "01/02/2024,1/2x",
       "Invalid Date ( 1/2x )"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open(c.item, c.rel);
    const std::string ownPicture = model::textProperty(edit.DataItem, "FilterPicture");
    if (c.picture) edit.DataItem->setProperty("FilterPicture", rt::Value::text(c.picture));
    host->clearShown();
    EXPECT_EQ(edit.HandleCommas(c.typed), c.passes);
    EXPECT_EQ(edit.controls().valueText, c.value);
    EXPECT_EQ(edit.Value, trimmed(c.value));
    const std::vector<std::string> shown = messages();
    if (c.message) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_NE(shown[0].find(c.message), std::string::npos) << shown[0];
    } else {
      EXPECT_TRUE(shown.empty()) << shown.front();
    }
    edit.DataItem->setProperty("FilterPicture", rt::Value::text(ownPicture));
    edit.CancelFilter();
  }
}

TEST_F(FilterValueEntryTest, QuoteMarksAnywhereAskTheQuestion) {
  struct Case {
    const char* typed;
    const char* answer;
    bool passes;
    const char* value;
  } cases[] = {
      {"O'Brien", "SEARCH WITHOUT", true, "O'Brien"},  // it does not begin with a quote mark
      {"\"Ford\"", "SEARCH WITHOUT", true, "Ford"},
      {"\"Ford\"", "CANCEL", false, "before"},  // nothing changes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    open("Make", "Like");
    edit.leaveValue("before");
    quotesPerson = {true, c.answer, 0};
    EXPECT_EQ(edit.HandleCommas(c.typed), c.passes);
    EXPECT_EQ(quotesPerson.shown, 1);
    EXPECT_EQ(edit.Value, c.value);
    edit.CancelFilter();
  }
}

TEST_F(FilterValueEntryTest, DateMasksFollowTheDateSetting) {
  rt::Settings& sets = rt::current().sets();
  const rt::Settings kept = sets;
  sets.century = true;
  rt::current().clock().now = [] { return rt::dateTimeFrom(rt::julianFromYmd(2026, 12, 27), 0); };
  struct Case {
    rt::DateFormat format;
    const char* mask;
  } cases[] = {
      {rt::DateFormat::American, "99/99/9999"},
      {rt::DateFormat::British, "99/99/9999"},
      {rt::DateFormat::Japan, "9999/99/99"},
  };
  for (const Case& c : cases) {
    sets.date = c.format;
    sets.mark = "/";
    EXPECT_EQ(edit.GetMask('D'), c.mask);
    EXPECT_EQ(edit.GetMask('T'), std::string(c.mask) + " 99:99:99");
  }
  sets = kept;
}

TEST_F(FilterValueEntryTest, SampleTextsByTypeAndRelationship) {
  struct Case {
    const char* item;
    const char* rel;
    const char* sample;
  } cases[] = {
      {"Sale Amount", "Between", "Value 1,Value 2"},
      {"Sale Amount", "In the List:", "Value 1,Value 2,..."},
      {"Sale Amount", "Equal to", ""},
      {"Make", "Between", "Value 1,Value 2"},
      {"Make", "In the List:", "Item 1,Item 2,..."},
      {"Sale Date", "Between", "99/99/9999,99/99/9999"},
      {"Sale Date", "In the List:", "99/99/9999,99/99/9999,..."},
      {"Sale Date", "Equal to", "99/99/9999"},
      {"Make", "Blank", ""},
      {"Make", "Like", "Enter Value..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item) + " " + c.rel);
    open(c.item, c.rel);
    EXPECT_EQ(edit.SampleValues, c.sample);
    EXPECT_EQ(edit.showingSample, *c.sample != 0);
    if (*c.sample) {
      EXPECT_EQ(edit.controls().valueText, c.sample);
      edit.enterValue();
      EXPECT_EQ(edit.controls().valueText, "");
    }
    edit.CancelFilter();
  }
}

TEST_F(FilterValueEntryTest, AcceptingTheSampleStoresAnEmptyValueAndAFailedCheckWritesNothing) {
  // A numeric Between line accepted without typing.
  auto r = open("Sale Amount", "Between");
  edit.accept();
  std::vector<model::FilterLine> lines = saved(r);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].value, "");
  // A failed check keeps the editor open on the typed text and the stored line as it was.
  ASSERT_TRUE(edit.ShowRow(1));
  edit.leaveValue("9,3");
  edit.accept();
  EXPECT_EQ(edit.nRow, 1);
  EXPECT_EQ(edit.controls().valueText, "9,3");
  EXPECT_EQ(saved(r)[0].value, "");
}

TEST_F(FilterValueEntryTest, TheValueOptionsMenu) {
  using Texts = std::vector<std::string>;
  // The entries: the builder only with the right, another item not for Between.
  set("pf_expbldr", rt::Value::logical(false));
  open("Sale Amount", "Between");
  EXPECT_EQ(edit.valueOptions(), (Texts{"Value Only", "Empty", "Choose from List...", "Dynamic"}));
  EXPECT_EQ(edit.markedValueOption(), "Value Only");
  edit.CancelFilter();
  set("pf_expbldr", rt::Value::logical(true));
  open("Sale Amount", "Equal to");
  EXPECT_EQ(edit.valueOptions(),
            (Texts{"Value Only", "Empty", "Build Expression", "Another Data Item", "Choose from List...", "Dynamic"}));
  edit.CancelFilter();

  // "Empty" tests for a blank value; "Value Only" afterwards takes the type's first relationship.
  open("Sale Date", "After");
  edit.chooseValueOption("Empty");
  EXPECT_EQ(edit.Relationship, "Blank");
  EXPECT_EQ(edit.markedValueOption(), "Empty");
  edit.chooseValueOption("Value Only");
  EXPECT_EQ(edit.Relationship, edit.controls().relationships.front());
  EXPECT_EQ(edit.Relationship, "Equal to");
  EXPECT_EQ(edit.markedValueOption(), "Value Only");
  edit.chooseValueOption("Dynamic");
  EXPECT_EQ(edit.Value, "(dynamic)");
  EXPECT_EQ(edit.markedValueOption(), "Dynamic");
  // Another item after "Empty" compares with the type's first relationship too, not with "Blank".
  edit.chooseValueOption("Empty");
  edit.chooseValueOption("Another Data Item");
  EXPECT_EQ(edit.Relationship, "Equal to");
  edit.CancelFilter();

  // Another item chosen from the menu but not from its list: accepting is refused and the editor stays.
  open("Make", "Like");
  edit.leaveValue("Ford");
  edit.chooseValueOption("Another Data Item");
  EXPECT_TRUE(edit.controls().otherVisible);
  EXPECT_FALSE(edit.controls().valueVisible);
  const int row = edit.nRow;
  host->clearShown();
  edit.accept();
  EXPECT_EQ(edit.nRow, row);
  EXPECT_EQ(messages().size(), 1u);
  edit.CancelFilter();
}

TEST_F(FilterValueEntryTest, BuildExpressionUsesTheRegisteredEditor) {
  set("pf_expbldr", rt::Value::logical(true));
  std::vector<std::string> seen;
  rt::FunctionInfo scripted{"VXEDTEXP", 1, 5, [&seen](std::vector<rt::CallArg>& a) {
                              seen = {a[0].value.asString(), a[1].value.asString(), a[3].value.asString()};
                              rt::current().names().assign(a[0].value.asString(), rt::Value::text("m.limit * 2"));
                              return rt::Value::logical(true);
                            }};
  // The program's own editor comes back afterwards.
  const rt::FunctionInfo* kept = rt::functions().find("VXEDTEXP");
  ASSERT_NE(kept, nullptr);
  const rt::FunctionInfo keptCopy = *kept;
  rt::functions().add(scripted);
  open("Sale Amount", "Equal to");
  edit.setAsk(true);
  edit.chooseValueOption("Build Expression");
  EXPECT_EQ(seen, (std::vector<std::string>{"fl_val", "Filter", "N"}));
  EXPECT_EQ(edit.FilterType, "Expr");
  EXPECT_EQ(edit.Value, "m.limit * 2");
  EXPECT_FALSE(edit.Runtime);
  EXPECT_EQ(edit.markedValueOption(), "Build Expression");
  edit.CancelFilter();
  rt::functions().add(keptCopy);
}

}  // namespace
}  // namespace editor
