// The expression editor's record of steps: the plain-language text, the joining rule, Undo, the samples,
// the opening parse (over a small data dictionary) and what the box shows in each view.

#include "editor/expressionmodel.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../model/fixtures.h"
#include "model/vxapplication.h"
#include "runtime/runtime.h"
#include "runtime/settings.h"

namespace editor {
namespace {

// The dialog's building steps, as its buttons drive the model.
struct Builder {
  // Held by reference, so the model must outlive the builder and a test can look at the model
  // directly after each step.
  ExpressionModel& m;

  // "Insert" of a row (or "Insert #"): joins when the rule says so, then appends the piece.
  void insert(const std::string& caption, const std::string& piece, const std::string& sample) {
    // GetOperator does more than answer: when a join is due it records the joining words and a
    // snapshot of the expression before the join. It must therefore run before the expression is
    // changed, and once per step.
    bool join = m.GetOperator();
    m.setRealExpression(m.cRealExpression() + (join ? "+" : "") + piece);
    // Recorded after the expression has been set. The sample goes in twice: as the text to show
    // and as the piece to calculate with.
    m.RecordStep(caption, sample, true, sample);
  }
  void space() {
    // Marks that the user has pressed Space; from then on a trailing blank entry is spelled out in
    // the plain text.
    m.lFirstTime = false;
    bool join = m.GetOperator();
    m.setRealExpression(m.cRealExpression() + (join ? "+" : "") + "\" \"");
    m.RecordStep(" ", " ", true, "\" \"");
  }
  void op(const std::string& symbol, const std::string& words) {
    // Works on a copy and drops trailing blanks, so the symbol follows the last piece directly. No
    // join is asked for, as the operator is itself the link between two pieces.
    std::string e = m.cRealExpression();
    while (!e.empty() && e.back() == ' ') e.pop_back();
    m.setRealExpression(e + symbol);
    m.RecordStep(words, "", false, symbol);
  }
};

class ExpressionModelTest : public ::testing::Test {
 protected:
  // Declared before the model, so the runtime exists when the model is built and is still there
  // when it is destroyed.
  rt::TestRuntime run;
  ExpressionModel m;
  Builder b{m};
};

TEST_F(ExpressionModelTest, PlainLanguageOfEntryLists) {
  struct Case {
    std::vector<std::string> entries;
    bool firstTime;
    bool round;
    std::string plain;
  };
  // The first entry is the empty starting one. A run of blank entries is counted: one gives "1
  // space", two in a row give "2 spaces". In the third row the blank between Price and 2 is
  // spelled out too, even though Space was not pressed, because it is not the last entry.
  const Case cases[] = {
      {{"", "Name", " followed by ", " ", " followed by ", "Surname"},
       false,
       false,
       "Name followed by 1 space  followed by Surname "},
      {{"", "Price", " + ", "Tax"}, true, false, "Price  + Tax "},
      {{"", "Price", " ", "2"}, true, false, "Price followed by 1 space 2 "},
      {{"", "Name", " followed by ", " ", " ", " followed by ", "Surname"},
       false,
       false,
       "Name followed by 2 spaces  followed by Surname "},
      // A single trailing blank is spelled out only once the user has pressed Space.
      {{"", "Name", " "}, true, false, "Name "},
      {{"", "Name", " "}, false, false, "Name followed by 1 space "},
      {{"", "Price"}, true, true, "Price  (rounded to 2 decimals)"},
      {{""}, true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plain);
    // The same model serves the whole table, so every field the text depends on is set again for
    // each row.
    m.aEnglishFields = c.entries;
    m.lFirstTime = c.firstTime;
    m.round = c.round;
    m.decimals = 2;
    EXPECT_EQ(m.GetPlainLanguage(), c.plain);
  }
}

TEST_F(ExpressionModelTest, SpaceStepsReadAsTheyWereBuilt) {
  b.insert("Name", "NAME", "John");
  b.space();
  EXPECT_EQ(m.cRealExpression(), "NAME+\" \"");
  EXPECT_EQ(m.boxText(), "Name followed by 1 space ");
  b.insert("Surname", "SURNAME", "Smith");
  // Each of the two joins has its own entry, so two pieces and a space make six entries with the
  // starting one.
  EXPECT_EQ(m.aEnglishFields,
            (std::vector<std::string>{"", "Name", " followed by ", " ", " followed by ", "Surname"}));
  EXPECT_EQ(m.boxText(), "Name followed by 1 space  followed by Surname ");
  // John, the blank from Space, and Smith; the text form ends with a blank.
  EXPECT_EQ(m.sampleText(), "John Smith ");

  // Space on an empty expression joins nothing and reads as nothing.
  ExpressionModel empty;
  Builder{empty}.space();
  EXPECT_EQ(empty.GetPlainLanguage(), "");
}

TEST_F(ExpressionModelTest, JoiningRule) {
  // The last character that is not a blank decides: after an operator no join is due. An
  // expression of two blanks is not empty, so it does join.
  const std::pair<const char*, bool> cases[] = {
      {"", false}, {"  ", true}, {"PRICE", true}, {"PRICE+", false}, {"PRICE+  ", false},
      {"PRICE-", false}, {"PRICE*", false}, {"PRICE/", false}, {"(PRICE)", true},
  };
  for (const auto& [text, joins] : cases) {
    SCOPED_TRACE(text);
    ExpressionModel fresh;
    fresh.DataType = "N";
    fresh.setRealExpression(text);
    EXPECT_EQ(fresh.GetOperator(), joins);
    // One entry is the starting one; the second is the join that GetOperator itself added.
    EXPECT_EQ(fresh.aEnglishFields.size(), joins ? 2u : 1u);
    if (joins) {
      EXPECT_EQ(fresh.aEnglishFields.back(), " ") << "a Number join is a blank";
      EXPECT_EQ(fresh.aRealExpr.back(), text) << "the snapshot before the join";
      EXPECT_EQ(fresh.aSamples.back(), " ");
    }
  }
  // This model was not set to Number, so its join reads as words instead of a blank.
  m.setRealExpression("NAME");
  ASSERT_TRUE(m.GetOperator());
  EXPECT_EQ(m.aEnglishFields.back(), " followed by ");
}

TEST_F(ExpressionModelTest, UndoTakesBackAStepWithItsJoin) {
  EXPECT_FALSE(m.undoEnabled());
  m.Undo();  // nothing to take back
  EXPECT_EQ(m.aEnglishFields.size(), 1u);

  b.insert("Name", "NAME", "John");
  b.insert("Surname", "SURNAME", "Smith");
  ASSERT_EQ(m.cRealExpression(), "NAME+SURNAME");
  // One Undo removes two entries, the item and the join before it, and the expression returns to
  // the snapshot taken before the plus sign.
  m.Undo();
  EXPECT_EQ(m.cRealExpression(), "NAME");
  EXPECT_EQ(m.aEnglishFields, (std::vector<std::string>{"", "Name"}));
  EXPECT_EQ(m.aSamples, (std::vector<std::string>{"", "John"}));
  EXPECT_EQ(m.boxText(), "Name ");
  EXPECT_TRUE(m.undoEnabled());
  m.Undo();
  EXPECT_EQ(m.cRealExpression(), "");
  EXPECT_FALSE(m.undoEnabled());

  // After the "+" of a Number expression only " + " goes, though the entry before it is one character.
  ExpressionModel n;
  n.DataType = "N";
  Builder nb{n};
  nb.insert("2", "2", "2");
  nb.op("+", " + ");
  n.Undo();
  EXPECT_EQ(n.cRealExpression(), "2");
  EXPECT_EQ(n.aEnglishFields, (std::vector<std::string>{"", "2"}));
}

TEST_F(ExpressionModelTest, NumberSamplesAreComputed) {
  struct Case {
    const char* name;
    std::vector<std::string> steps;  // pieces, or an operator
    std::string sample;
  };
  // The steps 5 and 3 have no operator between them, so the joining rule adds a plus: 5 + 3 = 8.
  // For 10 / 4 the result 2.5 is shown as 3. What cannot be calculated gives an empty sample.
  const Case cases[] = {
      {"added", {"5", "3"}, "8"},
      {"multiplied", {"5", "*", "3"}, "15"},
      {"divided and rounded", {"10", "/", "4"}, "3"},
      {"not a number", {"abc"}, ""},
      {"an effect", {"MESSAGEBOX('x')"}, ""},
      {"an unclosed bracket", {"(", "5"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpressionModel n;
    n.DataType = "N";
    Builder nb{n};
    for (const std::string& s : c.steps) {
      if (s == "*" || s == "/" || s == "(")
        nb.op(s, " " + s + " ");
      else
        nb.insert("Item", "ITEM", s);
    }
    // The expression holds the word ITEM for each piece; the numbers come from the samples, so the
    // result does not depend on whether the expression could be evaluated.
    EXPECT_EQ(n.sampleText(), c.sample);
    EXPECT_EQ(n.sampleLabel(), "Result Sample");
  }
}

TEST_F(ExpressionModelTest, DateSampleIsTheFirstPieceThatReadsAsADate) {
  struct Case {
    rt::DateFormat format;
    const char* first;
    const char* second;
    const char* sample;
  };
  const Case cases[] = {
      {rt::DateFormat::British, "31/01/24", "02/03/24", "31/01/24"},
      {rt::DateFormat::American, "31/01/24", "02/03/24", "02/03/24"},  // 31/01 is no American date
      {rt::DateFormat::American, "soon", "later", "  /  /  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sample);
    // The date setting decides which sample reads as a date, so it is set anew for each row. If
    // none does, the sample is an empty date with its separators.
    run->sets().date = c.format;
    ExpressionModel d;
    d.DataType = "D";
    Builder db{d};
    db.insert("Sold", "SOLD", c.first);
    db.insert("Due", "DUE", c.second);
    EXPECT_EQ(d.sampleText(), c.sample);
    EXPECT_EQ(d.sampleLabel(), "Sample");
  }
}

TEST_F(ExpressionModelTest, OpeningParse) {
  // The keys are in upper case because words reach the lookup that way: price is found as PRICE.
  // The expression itself keeps the case in which it was given.
  const std::map<std::string, std::string> dictionary = {
      {"PRICE", "Price"}, {"COST", "Cost"}, {"NAME", "Name"}, {"YEARLY_SALES", "Yearly Sales"}};
  struct Case {
    const char* text;
    std::vector<std::string> words;
    bool itself;
  };
  const Case cases[] = {
      {"price-cost", {"Price", "minus", "Cost"}, false},
      {"UPPER(NAME)", {"Force to Upper Case", " ", "Name", " "}, false},
      {"X", {"X"}, true},
      {"YEARLY_SALES", {"Yearly Sales"}, false},
      {"YEARLY", {"YEARLY"}, true},                // a function word without "(" is a word
      {"YEAR(SOLD)", {"Year of", " ", "SOLD", " "}, false},
      {"A.PRICE*2", {"A.PRICE", "times", "2"}, false},
      {"A->PRICE", {"A->PRICE"}, true},
      {"'a+b'+NAME", {"'A+B'", "plus", "Name"}, false},  // no operator inside a quoted text
      {"NAME+'open", {"Name", "plus", "'OPEN"}, true},     // an unclosed quote: read as far as it goes
      {"(PRICE", {" ", "Price"}, true},                    // an unclosed bracket
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ExpressionModel o;
    // Takes the place of the application's dictionary; an empty answer means the word is unknown
    // and stays as it is.
    o.lookup = [&](const std::string& w) {
      auto it = dictionary.find(w);
      return it == dictionary.end() ? std::string() : it->second;
    };
    o.GetExpression(c.text);
    std::vector<std::string> expected = {""};
    expected.insert(expected.end(), c.words.begin(), c.words.end());
    EXPECT_EQ(o.aEnglishFields, expected);
    EXPECT_EQ(o.cRealExpression(), c.text);
    EXPECT_EQ(o.readsAsItself(), c.itself);
    // Every word's snapshot is the whole expression: undoing them leaves the expression as it is.
    for (size_t k = 1; k < o.aRealExpr.size(); ++k) EXPECT_EQ(o.aRealExpr[k], c.text);
    while (o.undoEnabled()) o.Undo();
    // Taking back the words one by one leaves the opening text untouched and just the starting
    // entry in the list.
    EXPECT_EQ(o.cRealExpression(), c.text);
    EXPECT_EQ(o.aEnglishFields.size(), 1u);
  }
}

TEST_F(ExpressionModelTest, OpeningParseFindsItemsOfTheApplicationsDictionary) {
  using namespace model::testing;
  TempDir dir;
  auto app = std::make_shared<model::vxapplication>();
  app->Init("", true);
  auto item = [](const char* name, const char* field, const char* expr) {
    return Row{{"rdi_name", rt::Value::text(name)},
               {"rdi_fldnam", rt::Value::text(field)},
               {"rdi_rptexp", rt::Value::text(expr)}};
  };
  makeTable(dir.file("items.dbf"), "_VXITEMS", fieldsOf(systables::dataItemTable()),
            {item("Sale Price", "PRICE", "SALES.PRICE"), item("Unit Cost", "COST", "SALES.COST")});
  app->loaditems();
  // The name has to be public before the application is assigned to it, and loaditems has run by
  // then. With no lookup set on the model, this is where the items come from.
  run->names().declarePublic("loVX");
  run->names().assign("loVX", rt::Value::object(app));

  ExpressionModel o;
  // Both words match the expression column of the table, the second in spite of its lower case.
  o.GetExpression("SALES.PRICE-sales.cost");
  EXPECT_EQ(o.GetPlainLanguage(), "Sale Price minus Unit Cost ");
  EXPECT_FALSE(o.readsAsItself());
  o.GetExpression("price");  // by field name
  EXPECT_EQ(o.GetPlainLanguage(), "Sale Price ");
}

TEST_F(ExpressionModelTest, TheBoxInEachView) {
  b.insert("Price", "PRICE", "5");
  // Rounding is a setting on the model, not a step, so it adds no entry to the list and can be
  // switched off without Undo.
  m.round = true;
  m.decimals = 2;
  m.view = ExpressionView::ActualExpression;
  EXPECT_EQ(m.ShowExpression(), "ROUND(PRICE,2)");
  EXPECT_EQ(m.cRealExpression(), "PRICE") << "the held expression never carries the wrapper";
  m.view = ExpressionView::PlainLanguage;
  EXPECT_EQ(m.ShowExpression(), "Price  (rounded to 2 decimals)");
  m.round = false;
  m.view = ExpressionView::ActualExpression;
  EXPECT_EQ(m.ShowExpression(), "PRICE");

  // Clears the settings along with the steps: rounding goes off and the type goes back to C. The
  // lists keep their empty starting entry, which the steps that follow build upon.
  m.ClearAll();
  EXPECT_EQ(m.cRealExpression(), "");
  EXPECT_FALSE(m.round);
  EXPECT_EQ(m.DataType, "C");
  EXPECT_EQ(m.aEnglishFields, std::vector<std::string>{""});
  EXPECT_EQ(m.aSamples, std::vector<std::string>{""});
  EXPECT_EQ(m.sampleText(), "");
}

}  // namespace
}  // namespace editor
