// The value rules as the editors and the run-time prompt meet them: verdicts, stored texts, changed
// operators and the messages shown, for the classic editor's working values and for asked lines.

#include "editor/filters/vxfltval.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../model/fixtures.h"
#include "../../shell/shellfixture.h"
#include "editor/filters/vxflquot.h"
#include "quotesstandin.h"
#include "model/filtergroup.h"
#include "runtime/functions.h"
#include "shell/forms.h"
#include "shell/msgsvc.h"
#include "shell/values.h"
#include "systables/tabledef.h"

namespace editor {
namespace {

using testing::QuotesStandIn;
using testing::quotesPerson;

using model::testing::Row;
using rt::Answer;
using rt::Value;

// The values the validation expression saw.
std::vector<std::string> validated;
// Accepts whatever single argument it is given, so no refusal in these tests comes from the
// validation expression. What it leaves behind is the list of texts it was called with, which
// shows whether the rules consulted it and in what form.
const rt::PureFunctionRegistrar validation{{"TESTVALID", 1, 1, [](std::vector<rt::CallArg>& a) {
                                              // An argument that is not text is noted as "?", so a
                                              // wrong type shows up in the comparison instead of
                                              // passing as a text.
                                              validated.push_back(a[0].value.isText() ? a[0].value.asString()
                                                                                      : std::string("?"));
                                              return Value::logical(true);
                                            }}};

// The defaults describe an undemanding item: character type, empty values allowed, no question
// about blanks, no validation expression. A test sets just the properties it is about.
struct Item {
  const char* type = "C";
  bool emptyAllowed = true;
  bool asksBlanks = false;
  const char* valid = "";
};

// A check draws on two things: a one-row data item table with the rules for Region, and the fl_
// settings, which carry the line's values in and the result out.
class ValueRuleTest : public shell::testing::ShellFixture {
 protected:
  QuotesStandIn quotesWindow;
  ValueRuleTest() {
    // Both globals outlive a test, so they are emptied here; otherwise the texts of one test would
    // count in the next.
    quotesPerson = {};
    validated.clear();
    // "_" and "%" are the wildcards and "~" takes away their meaning: "ab%" is a pattern, while
    // "ab~%" stands for the plain text ab%.
    for (auto [name, v] : {std::pair{"pg_sqlwc_one", "_"},
                           {"pg_sqlwc_many", "%"},
                           {"pg_sqlwc_lit", "~"},
                           {"lb_asktxt", "(ask at runtime)"},
                           {"lb_askigtxt", "(ask [optional])"},
                           {"lb_rasktxt", "(Enter Filter Value)"},
                           {"lb_raskigtxt", "(Enter Filter Value-optional)"},
                           {"pg_cntinpict", "999999"}})
      set(name, Value::text(v));
  }

  void item(const Item& i) {
    rt::Session& s = rt::session();
    // Cases in a loop build the table again under the same alias and file name, so the one still
    // open has to be closed first.
    if (rt::WorkArea* open = s.find("Rpt_Ditem")) s.close(open->number());
    model::testing::makeTable(dir.file("ITEMS.DBF"), "Rpt_Ditem",
                              model::testing::fieldsOf(systables::dataItemTable()),
                              {Row{{"rdi_name", Value::text("Region")},
                                   {"rdi_fldtyp", Value::text(i.type)},
                                   {"rdi_datwid", Value::number(10)},
                                   {"rdi_rptwid", Value::number(5)},
                                   {"rdi_fltval", Value::logical(true)},
                                   {"rdi_empty", Value::logical(i.emptyAllowed)},
                                   {"rdi_sptrim", Value::logical(i.asksBlanks)},
                                   {"rdi_valid", Value::memo(i.valid)}}});
  }

  // The classic editor's working values of one line.
  void working(const Item& i, const char* opr, const char* value, const char* agop = "") {
    item(i);
    // A Count line is about the group, not the item: its key becomes "records in group", which is
    // no row of the item table, and its type is N whatever the item says.
    const bool count = std::string(agop) == "Count";
    set("fl_key", Value::text(count ? "records in group" : "Region"));
    set("fl_fldtyp", Value::text(count ? "N" : i.type));
    set("fl_inpict", Value::text(""));
    set("fl_opr", Value::text(opr));
    set("fl_val", Value::text(value));
    set("fl_vop", Value::text(""));
    set("fl_agop", Value::text(agop));
    set("fl_ask", Value::logical(false));
    set("fl_rqd", Value::logical(true));
    set("fl_modopt", Value::text("OK"));
    set("fl_getsize", Value::number(20));
    set("fl_runtime", Value::logical(false));
  }

  bool check(const char* mode, size_t line = 0) {
    FilterValueCheck c;
    c.mode = mode;
    c.line = line;
    c.focusField = "fl_val";
    return vxfltval(c);
  }
  std::string working(const char* name) { return shell::textSetting(name); }
  // With no message the result is an empty text, because back() may not be called on an empty
  // vector.
  std::string messageShown() {
    auto m = messages();
    return m.empty() ? std::string() : m.back();
  }
};

TEST_F(ValueRuleTest, VerdictsStoredValuesAndMessages) {
  std::string list25, list24;
  // Builds "1,2,...,25"; list24 follows along until i is 24 and so ends as the same list without
  // ",25".
  for (int i = 1; i <= 25; ++i) {
    list25 += (i > 1 ? "," : "") + std::to_string(i);
    if (i <= 24) list24 = list25;
  }
  struct Case {
    const char* name;
    const char* opr;
    const char* type;
    std::string value;
    const char* agop;
    // A true verdict does not mean silence: the list of 25 values is accepted, cut to 24, and
    // still brings a message.
    bool verdict;
    std::string stored;   // fl_val afterwards
    const char* message;  // a part of the one message shown; empty: none
  } cases[] = {
      {"a greater first end", "Between", "N", "5,3", "", false, "5,3", "First value must be less than"},
      {"equal ends", "Between", "N", "3,3", "", true, "3,3", ""},
      {"three ends", "Between", "N", "1,2,3", "", false, "1,2,3", "Too many values for 'Between'"},
      {"one end", "Between", "N", "7", "", false, "7", "'Between' operator requires"},
      {"25 list values keep 24", "In the List:", "N", list25, "", true, list24,
       "To many values for In the List"},
      {"no datetime", "In the List:", "T", "x", "", false, "x", "Invalid DateTime ( x )"},
      {"no date", "In the List:", "D", "31/13/2024", "", false, "31/13/2024", "Invalid Date ( 31/13/2024 )"},
      {"an empty count line", "Equal to", "N", "", "Count", true, "", ""},
      {"an empty Null line", "Null", "C", "", "", true, "", ""},
      {"Contains as typed", "Contains", "C", "a_b%", "", true, "a_b%", ""},
      {"a text list piece holding a comma", "In the List:", "C", "\"Smith, John\",Brown", "", true,
       "\"Smith, John\",Brown", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host->clearShown();
    Item i;
    i.type = c.type;
    // The item refuses empty values, so the empty Count and Null lines pass because of what they
    // are and not because the item is lenient.
    i.emptyAllowed = false;
    i.valid = "TESTVALID(*VALUE*)";
    working(i, c.opr, c.value.c_str(), c.agop);
    EXPECT_EQ(check("READ_FILTER"), c.verdict);
    EXPECT_EQ(working("fl_val"), c.stored);
    EXPECT_EQ(messages().size(), *c.message ? 1u : 0u);
    if (*c.message) {
      EXPECT_NE(messageShown().find(c.message), std::string::npos) << messageShown();
    }
    // The caller learns the outcome twice, from the return value and from the "done" flag, and the
    // two must agree.
    EXPECT_EQ(shell::flagSetting("done"), c.verdict);
  }
  // A line without a data item is refused in every mode, with nothing stored.
  for (const char* mode : {"GET_FILTER", "READ_FILTER"}) {
    // The key is blanked after working() has run, since that call would set it to Region again.
    working(Item{}, "Like", "abc");
    set("fl_key", Value::text(""));
    set("fl_val", Value::text("abc"));
    EXPECT_FALSE(check(mode)) << mode;
    EXPECT_EQ(working("fl_val"), "abc");
  }
}

TEST_F(ValueRuleTest, WildcardsSkipTheValidationAndEscapesComeBack) {
  Item i;
  i.valid = "TESTVALID(*VALUE*)";
  struct Case {
    const char* mode;
    const char* opr;
    const char* value;
    // The texts TESTVALID should have seen; an empty list means the value was a pattern and
    // validation was passed over.
    std::vector<std::string> validated;
    const char* stored;
    const char* message;  // the key of the message shown, with %C1% filled
  } cases[] = {
      {"READ_FILTER", "Like", "ab%", {}, "ab%", ""},
      {"READ_FILTER", "Like", "ab~%", {"ab%"}, "ab~%", ""},
      {"READ_FILTER", "Before", "a_b", {"a_b"}, "a~_b", ""},
      {"GET_FILTER", "Like", "ab%", {}, "ab%", "SQL WildCard Search"},
      {"GET_FILTER", "Like", "ab~%", {"ab%"}, "ab~%", "SQL Literal Search on: %C1% "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.value);
    host->clearShown();
    // The list is shared by the cases, so what the previous one recorded must go before the next
    // check.
    validated.clear();
    working(i, c.opr, c.value);
    EXPECT_TRUE(check(c.mode));
    // Validation sees the value without escapes and the stored text has them: "ab~%" is checked as
    // "ab%" and stored as "ab~%" again. With Before, a typed "a_b" is checked as it stands and
    // stored as "a~_b".
    EXPECT_EQ(validated, c.validated);
    EXPECT_EQ(working("fl_val"), c.stored);
    if (*c.message) {
      std::string want = shell::messageText(c.message);
      // The placeholder is four characters long and is filled with the text without its escape, as
      // the person sees it.
      if (const size_t at = want.find("%C1%"); at != std::string::npos) want.replace(at, 4, "ab%");
      EXPECT_EQ(messageShown(), want);
    } else {
      EXPECT_TRUE(messages().empty()) << messageShown();
    }
  }
}

// An asked line left empty at the prompt's OK.
TEST_F(ValueRuleTest, EmptyAnswersAtOk) {
  struct Case {
    const char* name;
    // Whether the asked line is joined to another by OR. In these cases no question is put, so
    // ignoring the line is not on offer.
    bool withOr;
    const char* opr;
    bool emptyAllowed;
    // Buttons pressed in the question about the missing value: 1 searches for empty values, 2
    // ignores the line, 3 goes back to the prompt.
    std::vector<Answer> answers;
    bool verdict;
    const char* oprAfter;
    const char* vopAfter;
    const char* message;
  } cases[] = {
      {"search for empty values",
       false,
       "Like",
       true,
       {Answer::button(1)},
       true,
       "Blank",
       "Empty",
       " was not entered."},
      {"ignore the line", false, "Like", true, {Answer::button(2)}, true, "Ignore", "", " was not entered."},
      {"go back", false, "Like", true, {Answer::button(3)}, false, "Like", "", " was not entered."},
      {"with OR: a list operator",
       true,
       "In the List:",
       true,
       {},
       false,
       "In the List:",
       "",
       "The  In the List:  operator requi"},
      {"with OR: an item without empty values",
       true,
       "Like",
       false,
       {},
       false,
       "Like",
       "",
       " Region  requires a filter value"},
      {"with OR: any other", true, "More Than", true, {}, true, "More Than", "Empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host->clearShown();
    Item i;
    i.emptyAllowed = c.emptyAllowed;
    item(i);
    model::FilterLine asked;
    asked.key = "Region", asked.negation = "Is", asked.opr = c.opr, asked.modify = "Val";
    asked.asked = true, asked.required = false, asked.promptIfEmpty = true;
    // Starts as a copy of the asked line, then gets a fixed value and is no longer asked, so the
    // first line alone lacks a value.
    model::FilterLine other = asked;
    other.asked = false, other.required = true, other.opr = "Like", other.value = "x";
    model::FilterLine orLine;
    orLine.opr = "OR";
    std::vector<model::FilterLine> lines = {asked};
    if (c.withOr) lines = {asked, orLine, other};
    // READ_ASK works from the stored filter lines, so they are written here instead of the fl_
    // settings that the classic editor's tests fill.
    model::writeFilterLines(lines);
    set("flt_advaar", Value::logical(false));
    set("fl_modopt", Value::text("OK"));
    for (const Answer& a : c.answers) host->queue(a);
    EXPECT_EQ(check("READ_ASK", 1), c.verdict);
    EXPECT_EQ(working("fl_opr"), c.oprAfter);
    EXPECT_EQ(working("fl_vop"), c.vopAfter);
    if (*c.message) {
      EXPECT_NE(messageShown().find(c.message), std::string::npos) << messageShown();
    } else {
      EXPECT_TRUE(messages().empty()) << messageShown();
    }
    // An answer left over would mean that a question expected by the case was never put.
    EXPECT_EQ(host->pendingAnswers(), 0u);
  }
}

TEST_F(ValueRuleTest, QuoteMarksAndBlanks) {
  struct Case {
    const char* name;
    bool windowThere;
    const char* answer;
    const char* value;
    // Only a cancel refuses the value, and then the quote marks stay in it. Without the window the
    // value is accepted with its marks.
    bool verdict;
    const char* stored;
  } cases[] = {
      {"quotes answered without", true, "SEARCH WITHOUT", "\"ABC\"", true, "ABC"},
      {"a bracketed value with a leading blank", true, "SEARCH WITHOUT", " [A]", true, " A"},
      {"quotes answered with", true, "SEARCH WITH", "'ABC'", true, "'ABC'"},
      {"cancelled", true, "CANCEL", "\"ABC\"", false, "\"ABC\""},
      {"no window", false, "", "\"ABC\"", true, "\"ABC\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigned afresh for each case, which also puts the count of showings back to zero.
    quotesPerson = {c.windowThere, c.answer, 0};
    working(Item{}, "Like", c.value);
    // A key waiting before the check tells the outcomes apart: it is still there after an accepted
    // value and gone after a cancel.
    host->pushKey('x');
    EXPECT_EQ(check("GET_FILTER"), c.verdict);
    EXPECT_EQ(working("fl_val"), c.stored);
    EXPECT_EQ(quotesPerson.shown, c.windowThere ? 1 : 0);
    EXPECT_EQ(host->inkey(), c.verdict ? 'x' : 0) << "a cancel leaves no pending keys";
    // Keeps a key from one case out of the next.
    host->clearKeys();
  }

  // Blanks around a value at OK: asked about on an item that says so, else kept.
  struct Blank {
    bool asks;
    std::vector<Answer> answers;
    bool verdict;
    const char* stored;
  } blanks[] = {
      {true, {Answer::button(1)}, true, "abc"},
      {true, {Answer::button(2)}, true, " abc "},
      {true, {Answer::button(3)}, false, " abc "},
      {false, {}, true, " abc "},
  };
  for (const Blank& b : blanks) {
    // Names the case by its button number, with 0 for the item that puts no question.
    SCOPED_TRACE(b.answers.empty() ? 0 : b.answers[0].number);
    host->clearShown();
    Item i;
    // This property decides whether " abc " brings up the question. Button 1 trims it to "abc",
    // button 2 keeps the blanks, and button 3 refuses the value and leaves it unchanged.
    i.asksBlanks = b.asks;
    working(i, "Like", " abc ");
    for (const Answer& a : b.answers) host->queue(a);
    EXPECT_EQ(check("READ_FILTER"), b.verdict);
    EXPECT_EQ(working("fl_val"), b.stored);
    EXPECT_EQ(messages().size(), b.asks ? 1u : 0u);
  }
}

}  // namespace
}  // namespace editor
