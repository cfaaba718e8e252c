// The run-time filter prompt without a window: the rows it builds, when it shows anything, what OK does
// with the answers, and a run that nobody can answer.

#include "editor/ask/vxaskrun.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "askfixture.h"
#include "runtime/expr/chars.h"
#include "runtime/runtime.h"
#include "shell/values.h"

namespace editor {
namespace {

using rt::Value;
using testing::Line;

// Tests AskPrompt and vxaskrun by writing filter lines, building the prompt and answering its rows
// in code. Each line has a row, and row i of the prompt belongs to element i + 1 of flt_val and
// flt_opr. OK checks the answers and writes them back to those arrays, while fl_btnok tells the
// caller whether the run goes on. The last test covers the input masks alone, on a runtime of its
// own.
class AskRunTest : public testing::AskFixture {
 protected:
  // The names frame is pushed before the prompt is constructed and held in frame_, so it stays in
  // place after this call returns, while the test answers the rows.
  std::shared_ptr<AskPrompt> prompt() {
    frame_ = std::make_unique<rt::Names::Frame>(t->names().pushFrame());
    auto p = std::make_shared<AskPrompt>();
    p->build();
    return p;
  }
  std::unique_ptr<rt::Names::Frame> frame_;
};

TEST_F(AskRunTest, RowsCarryPromptsMarksBindingsAndStartingValues) {
  // A Line gives the item, the operator and the value, then whether it is required, Is or Is Not,
  // and a group function such as Count.
  lines({{"Region", "Like", "(ask at runtime)", true},
         {"Ordered", "Between", "(ask [optional])"},
         {"Paid", "Equal to", "(ask [optional])"},
         {"Region", "Contains", "", false, "Is Not"},
         {"records in group", "More than", "(ask at runtime)", false, "Is", "Count"},
         {"Paid", "Equal to", "", true}});
  auto p = prompt();
  ASSERT_TRUE(p->itemsFound);
  // The size is asserted, not just expected, because the rows are indexed below.
  ASSERT_EQ(p->rows.size(), 6u);
  const AskRow& region = p->rows[0];
  EXPECT_EQ(region.promptName, "lblPrompt1");
  EXPECT_EQ(region.prompt, "Region Is Like");
  EXPECT_EQ(region.controlName, "txtField1");
  EXPECT_EQ(region.controlClass, "aartextbox");
  EXPECT_EQ(region.binding, "flt_val[1]");
  EXPECT_EQ(region.markName, "lblPrompt1rqd");
  EXPECT_EQ(region.mark, "(Required)");
  EXPECT_EQ(textOf("flt_val", 1), "") << "an ask text is no starting value";

  const AskRow& ordered = p->rows[1];
  EXPECT_TRUE(ordered.mark.empty()) << "only required lines are marked";
  // A Between line takes both ends in one box, so its mask is the date mask twice with a comma
  // between.
  EXPECT_EQ(ordered.inputMask, "99/99/9999,99/99/9999");
  EXPECT_EQ(textOf("flt_val", 2), "12/27/2026,12/27/2026") << "today twice, on the run's clock";
  // Rows follow each other at a distance of 30.
  EXPECT_EQ(ordered.top, region.top + 30);

  const AskRow& paid = p->rows[2];
  EXPECT_EQ(paid.controlClass, "aarLogical");
  EXPECT_EQ(paid.choices, (std::vector<std::string>{"Yes", "No", "Ignore"}));
  EXPECT_EQ(paid.valueWidth, 6);
  EXPECT_EQ(textOf("flt_val", 3), "Yes");

  // Is Not and Contains are merged into one phrase instead of being set side by side.
  EXPECT_EQ(p->rows[3].prompt, "Region does not contain");

  const AskRow& count = p->rows[4];
  // With a group function the prompt starts with it, and the item follows after "of".
  EXPECT_EQ(count.prompt, "Count of records in group Is More than");
  EXPECT_EQ(count.inputMask, "999999");
  EXPECT_EQ(count.type, 'N');
  EXPECT_TRUE(element("flt_val", 5).isNumeric() && element("flt_val", 5).asNumber() == 0) << "a count starts at 0";

  const AskRow& requiredPaid = p->rows[5];
  // Ignore would drop the line from the filter, which a required line may not allow, so only the
  // optional row offers it.
  EXPECT_EQ(requiredPaid.choices, (std::vector<std::string>{"Yes", "No"})) << "no Ignore on a required line";
  EXPECT_EQ(requiredPaid.valueWidth, 30);
  EXPECT_EQ(requiredPaid.mark, "(Required)");

  EXPECT_TRUE(shell::textSetting("pf_logctl").empty()) << "the logical choice stays local to the prompt";
  EXPECT_GE(p->width, 411);
  EXPECT_EQ(p->title, "Enter filter Values for Request Sales by region ");
  EXPECT_EQ(p->description, "Enter the values.");
}

TEST_F(AskRunTest, TheSubtitleBoxShowsForReportRunsThatAskForIt) {
  // In each case needed is true exactly when the heading shows or the line is asked. The count
  // run, for example, has no heading but still needs the prompt for its asked line.
  struct Case {
    const char* name;
    const char* runOpt;
    bool aarhdr, askhdr, askedLine;
    const char* subtitle;
    const char* action;
    bool heading, needed;
  } cases[] = {
      {"a count run", "COUNT", true, true, true, "Sales", "PREVIEW", false, true},
      {"a SQL run", "SQL", true, true, false, "Sales", "PREVIEW", false, false},
      {"nothing asked, no subtitle, RUN", "RUN", true, false, false, "", "RUN", false, false},
      {"nothing asked, no subtitle, PREVIEW", "PREVIEW", true, false, false, "", "PREVIEW", false, false},
      {"another action shows the subtitle alone", "PREVIEW", true, false, false, "", "EMAIL", true, true},
      {"the request asks for it", "PREVIEW", false, true, false, "", "RUN", true, true},
      {"nobody asks for it", "PREVIEW", false, false, true, "Sales", "RUN", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set("run_opt", Value::text(c.runOpt));
    set("pg_aarhdr", Value::logical(c.aarhdr));
    set("out_askhdr", Value::logical(c.askhdr));
    set("rpt_head", Value::text(c.subtitle));
    // The action is read from the command row in VX_Batch, so it is set there and not as a
    // variable.
    rt::session().find("VX_Batch")->replace("action", Value::text(c.action));
    lines({{"Region", "Like", "East", false, "Is", "", c.askedLine}});
    // The frame belongs to this turn of the loop and is dropped at its end, before the next case
    // sets its values.
    auto frame = t->names().pushFrame();
    // The heading and the need for a prompt are known without build.
    AskPrompt p;
    EXPECT_EQ(p.heading, c.heading);
    EXPECT_EQ(p.needed(), c.needed);
    if (!c.needed) {
      // With nothing to ask, the whole run succeeds without a message.
      EXPECT_TRUE(vxaskrun()) << "nothing to ask lets the run go on";
      EXPECT_TRUE(messages().empty());
    }
  }
  // A subtitle holding a bracket is refused at OK and the window stays.
  set("run_opt", Value::text("PREVIEW"));
  set("out_askhdr", Value::logical(true));
  set("rpt_head", Value::text("East [2026]"));
  lines({{"Region", "Like", "East"}});
  auto p = prompt();
  EXPECT_TRUE(p->heading);
  EXPECT_EQ(shell::textSetting("rpt_head").size(), 254u) << "padded to the most that can be typed";
  EXPECT_FALSE(p->ok());
  EXPECT_FALSE(p->closed());
  EXPECT_NE(lastMessage().find("You may not use '[' or ']' in "), std::string::npos) << lastMessage();
}

TEST_F(AskRunTest, OkChecksAndWritesBackEveryAnswer) {
  // Six lines cover the kinds of answer: a date range, a required text, a count, two logical
  // choices and a number range whose ends are reversed.
  lines({{"Ordered", "Between", "", false},
         {"Region", "Like", "", true},
         {"records in group", "More than", "", false, "Is", "Count"},
         {"Paid", "Equal to", "", false},
         {"Paid", "Equal to", "", false},
         {"Amount", "Between", "5,3", false}});
  set("fl_btnok", Value::text(""));
  auto p = prompt();
  ASSERT_EQ(p->rows.size(), 6u);
  // A required line left empty: its place among the asked lines, a Between line counting once.
  EXPECT_FALSE(p->ok());
  EXPECT_FALSE(p->closed());
  EXPECT_NE(lastMessage().find("Required Ask at Runtime"), std::string::npos) << lastMessage();
  EXPECT_NE(lastMessage().find("line 2"), std::string::npos) << lastMessage();

  // These answers satisfy the required line, which leaves the reversed range as the only reason
  // for the next refusal.
  p->setAnswer(p->rows[1], Value::text("East"));
  p->setAnswer(p->rows[2], Value::number(12));
  p->setAnswer(p->rows[3], Value::logical(true));
  p->setAnswer(p->rows[4], Value::text("Ignore"));
  // The value rules refuse the reversed Between ends: the window stays with the answer as typed.
  host->clearShown();
  EXPECT_FALSE(p->ok());
  EXPECT_NE(lastMessage().find("First value must be less than"), std::string::npos) << lastMessage();
  // The refused range of 5 to 3 is still there to be corrected.
  EXPECT_EQ(textOf("flt_val", 6), "5,3");
  p->setAnswer(p->rows[5], Value::text("3,5"));
  EXPECT_TRUE(p->ok());
  EXPECT_TRUE(p->closed());
  EXPECT_EQ(shell::textSetting("fl_btnok"), "OK");
  EXPECT_EQ(textOf("flt_val", 2), "East");
  // The picture 999999 is six places wide, so 12 is stored with four blanks before it.
  EXPECT_EQ(textOf("flt_val", 3), "    12") << "a count is written by its picture";
  // A logical answer is stored as the word the choice list uses.
  EXPECT_EQ(textOf("flt_val", 4), "Yes");
  // Ignore goes to the operator and not to the value, which takes the line out of the filter.
  EXPECT_EQ(textOf("flt_opr", 5), "Ignore");
  EXPECT_EQ(textOf("flt_val", 6), "3,5");
}

// A number box answers with the text it shows: a cleared box is no answer and a text that is no number is
// refused, each naming its line, so neither runs as 0.
TEST_F(AskRunTest, ANumberBoxIsJudgedByTheTextItShows) {
  // opr and value are only compared when the case closes the prompt; refused cases leave them
  // empty.
  struct Case {
    const char* name;
    bool required;
    const char* shown;
    bool closes;
    const char* message;  // part of the message shown, when one is
    const char* opr;      // the line's operator after OK
    const char* value;    // and its value
  } cases[] = {
      {"a cleared required box", true, "", false, "Required Ask at Runtime: asked filter line 2", "", ""},
      {"only the picture's marks", true, "   ,   .  ", false, "asked filter line 2 needs a value", "", ""},
      {"a text that is no number", true, "abc", false, "Asked filter line 2: The filter value abc is not a number.",
       "", ""},
      {"two decimal marks", false, "1.2.3", false, "is not a number", "", ""},
      {"a number", true, "40000", true, "", "More Than", "40000"},
      {"a number with its separators", true, "$40,000", true, "", "More Than", "40000"},
      {"a cleared optional box is left out", false, "", true, "", "Ignore", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host->clearShown();
    // Region comes first so that the number box is the second asked line, the number its messages
    // must name.
    lines({{"Region", "Like", "East"}, {"Amount", "More Than", "45000", c.required}});
    auto p = prompt();
    ASSERT_EQ(p->rows.size(), 2u);
    ASSERT_TRUE(p->rows[1].numberBox);
    EXPECT_FALSE(p->rows[0].numberBox);
    // The box's own value reads any text as a number; what it shows decides.
    p->setAnswer(p->rows[1], Value::number(0));
    // The box's value is 0 in every case, so the differing results can only come from the shown
    // text: "$40,000" is taken as 40000, while "1.2.3" is refused.
    p->rows[1].shownText = c.shown;
    EXPECT_EQ(p->ok(), c.closes);
    const std::string shown = messages().empty() ? std::string() : lastMessage();
    if (*c.message) EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
    else
      EXPECT_TRUE(messages().empty()) << shown;
    if (!c.closes) continue;
    EXPECT_EQ(textOf("flt_opr", 2), c.opr);
    // The stored number may carry blanks from its picture, so it is trimmed before the comparison.
    if (std::string(c.opr) != "Ignore")
      EXPECT_EQ(rt::chars::trim(textOf("flt_val", 2)), c.value);
  }
  // Without a window the box's value is judged: a number is an answer, text as the box would show it.
  lines({{"Amount", "More Than", "45000", true}});
  auto p = prompt();
  p->setAnswer(p->rows[0], Value::text("abc"));
  EXPECT_FALSE(p->ok());
  // This 0 is a real number and passes the required check, unlike the text before it.
  p->setAnswer(p->rows[0], Value::number(0));
  EXPECT_TRUE(p->ok()) << "0 typed as 0 is an answer";
}

TEST_F(AskRunTest, CancelChangesNoLine) {
  lines({{"Region", "Like", "East", true}});
  auto p = prompt();
  p->setAnswer(p->rows[0], Value::text("West"));
  p->cancel();
  // Cancel reports itself through fl_btnok, and the line's operator stays as it was.
  EXPECT_EQ(shell::textSetting("fl_btnok"), "Cancel");
  EXPECT_EQ(textOf("flt_opr", 1), "Like");
}

TEST_F(AskRunTest, AMissingDataItemEndsTheRun) {
  // Nowhere is not a known data item. The run stops although the Region line is valid, and the
  // item is named in the command row's error.
  lines({{"Region", "Like", "East"}, {"Nowhere", "Like", "x", true}});
  set("fl_btnok", Value::text(""));
  EXPECT_FALSE(vxaskrun());
  EXPECT_EQ(shell::textSetting("fl_btnok"), "Cancel") << "the run loop asks no second time";
  EXPECT_NE(batchError().find("Nowhere"), std::string::npos) << batchError();
}

// A run without a person (the scripted host takes no keys): each line keeps its value.
TEST_F(AskRunTest, AnUnattendedRunUsesTheValuesItHas) {
  struct Case {
    const char* name;
    std::vector<Line> lines;
    bool goesOn;
    const char* error;  // part of the command row's error
  } cases[] = {
      {"stored values", {{"Region", "Like", "East", true}, {"Amount", "Equal to", "(ask [optional])"}}, true, ""},
      {"a required line without a value", {{"Region", "Like", "(ask at runtime)", true}}, false,
       "Required Ask at Runtime"},
      {"a value the rules refuse", {{"Amount", "Between", "9,1", true}}, false, "First value must be less than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one command row, so the error left by the case before is cleared first.
    rt::session().find("VX_Batch")->replace("error", Value::memo(""));
    host->clearShown();
    lines(c.lines);
    set("fl_btnok", Value::text(""));
    EXPECT_EQ(vxaskrun(), c.goesOn);
    // A refusal is reported as Cancel, the same word a person's Cancel leaves.
    EXPECT_EQ(shell::textSetting("fl_btnok"), c.goesOn ? "OK" : "Cancel");
    EXPECT_NE(batchError().find(c.error), std::string::npos) << batchError();
    EXPECT_TRUE(host->texts(rt::Shown::Kind::Form).empty()) << "no window is built";
  }
  // Blanks around a value of an item that asks about them: nobody is asked, and they are kept.
  {
    rt::WorkArea& items = *rt::session().find("Rpt_Ditem");
    // The name field is padded with blanks, so it is trimmed before it is compared with Region.
    for (items.goTop(); !items.eof(); items.skip(1))
      if (rt::chars::trimRight(items.get("rdi_name").asString()) == "Region") items.replace("rdi_sptrim", Value::logical(true));
    host->clearShown();
    lines({{"Region", "Like", " East", true}});
    EXPECT_TRUE(vxaskrun());
    // The leading blank is part of the stored value and must survive the run.
    EXPECT_EQ(textOf("flt_val", 1), " East");
    // The message text is only evaluated when the check fails, so front is never called on an
    // empty list.
    EXPECT_TRUE(host->texts(rt::Shown::Kind::Message).empty()) << host->texts(rt::Shown::Kind::Message).front();
  }
  // The optional line without a value is left out; the stored one stays.
  lines({{"Region", "Like", "East", true}, {"Amount", "Equal to", "(ask [optional])"}});
  EXPECT_TRUE(vxaskrun());
  EXPECT_EQ(textOf("flt_val", 1), "East");
  // An optional line without a value gets the same operator as one a person sets to Ignore.
  EXPECT_EQ(textOf("flt_opr", 2), "Ignore");
}

TEST(AskMasks, DateMasksFollowTheDateSetting) {
  rt::TestRuntime t;
  t->clock().now = [] { return rt::dateTimeFrom(rt::julianFromYmd(2026, 12, 27), 0); };
  t->sets().century = true;
  t->sets().hours = 12;
  // GetMask reads the current settings at each call, so changing them between the calls is enough.
  // With century on, the year takes four places.
  EXPECT_EQ(GetMask('D'), "99/99/9999");
  EXPECT_EQ(GetMask('T'), "99/99/9999 99:99:99 !!");
  t->sets().hours = 24;
  // The 24-hour mask lacks the blank and the two last places of the 12-hour one.
  EXPECT_EQ(GetMask('T'), "99/99/9999 99:99:99");
  t->sets().date = rt::DateFormat::Ansi;
  // The Ansi order puts the year first and uses full stops, so 27 December 2026 fits as
  // 2026.12.27.
  EXPECT_EQ(GetMask('D'), "9999.99.99");
}

}  // namespace
}  // namespace editor
