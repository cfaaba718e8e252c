/*
 * Tests how duplicates in the data dictionary are found and what the user can do about them. One
 * group of tests fills the item and relationship tables and compares the report text from
 * vxisdupe. Another drives the DupItemForm and DupFixForm objects directly, without a window: text
 * is typed, options are set, a button is pressed, and the outcome is read from the form's result
 * or from settings. The last test goes through vxdupitem, which searches the collection of an
 * application object and opens the form only when something is found.
 */
#include "maintenance/duplicates.h"

#include <gtest/gtest.h>

#include "../shell/standins.h"
#include "dictionary.h"
#include "model/vkelinfo.h"
#include "shell/text.h"
#include "shell/values.h"

namespace maintenance {
namespace {

using testing::DictionaryFixture;

class DuplicatesTest : public DictionaryFixture {
 protected:
  // Relationships live in a cursor, so no file is made. The cursor stays selected, and the
  // returned area can take further rows later in a test.
  rt::WorkArea& joins(std::initializer_list<Row> rows) {
    rt::Session& s = rt::session();
    s.select(0);
    s.createCursor("Rpt_Join", {fieldDef("ALIAS1", 'C', 48), fieldDef("ALIAS2", 'C', 48),
                                fieldDef("JOIN_COND", 'C', 60), fieldDef("JOIN_VIEWS", 'M', 0)});
    rt::WorkArea& a = s.current();
    for (const Row& row : rows) {
      a.appendBlank();
      for (const auto& [f, v] : row) a.replace(f, v);
    }
    return a;
  }
  std::shared_ptr<model::vkelinfo> dictionary() {
    items({{{"RDI_NAME", text("Customer")},
            {"RDI_ALIAS1", text("CUST")},
            {"RDI_RPTEXP", memo("CUST.NAME")},
            {"RDI_FLDTYP", text("C")},
            {"RDI_RPTWID", num(20)}},
           {{"RDI_NAME", text("O'Brien")}, {"RDI_RPTEXP", memo("CUST.OBRIEN")}},
           {{"RDI_NAME", text("Total")}, {"RDI_RPTEXP", memo("SUM( amount )")}}});
    // The item table has to be open under its alias by now, because Init is given only that name.
    // The rows include a name with a quote and an expression with inner blanks for the comparisons
    // below.
    auto c = std::make_shared<model::vkelinfo>();
    c->Init("Rpt_Ditem", nullptr);
    return c;
  }
};

TEST_F(DuplicatesTest, NamesThatDifferOnlyInCaseAreReported) {
  items({{{"RDI_NAME", text("Total")}, {"RDI_DESC", text("Sum")}},
         {{"RDI_NAME", text("Other")}},
         {{"RDI_NAME", text("TOTAL")}, {"RDI_DESC", text("Upper")}}});
  joins({});
  rt::Session& s = rt::session();
  // Another table is selected on purpose, so that the check below can show that vxisdupe returns
  // to it after working on the items.
  s.select("Rpt_Join");
  EXPECT_EQ(
      vxisdupe("Rpt_Ditem"),
      "Duplicate Data Item records detected:\n\nData Item: Total\n Description: Sum\n\nData Item: TOTAL\n "
      "Description: Upper\n\n");
  EXPECT_EQ(shell::text::upper(s.current().alias()), "RPT_JOIN") << "the selected table is restored";
  EXPECT_EQ(host->texts(rt::Shown::Kind::Status).back(), "Ready");
}

TEST_F(DuplicatesTest, RelationshipsCountOnlyWhereBothAreEnabledForAView) {
  items({{{"RDI_NAME", text("Total")}}});
  // JOIN_VIEWS names the views a relationship is left out of. The second row is the first one
  // turned round, but it is excluded from EAST, so only one of the two remains there.
  joins({{{"ALIAS1", text("A")}, {"ALIAS2", text("B")}, {"JOIN_COND", text("A.K=B.K")}},
         {{"ALIAS1", text("B")},
          {"ALIAS2", text("A")},
          {"JOIN_COND", text("B.K=A.K")},
          {"JOIN_VIEWS", memo("EAST")}}});
  EXPECT_EQ(vxisdupe("Rpt_Join"), "") << "the second is excluded from the only view";

  rt::WorkArea& j = rt::session().byAlias("Rpt_Join");
  // The third row repeats the first in lower case and excludes no view. That makes two
  // relationships enabled for EAST, and the report lists just these two.
  j.appendBlank();
  j.replace("ALIAS1", text("a"));
  j.replace("ALIAS2", text("b"));
  j.replace("JOIN_COND", text("a.k=b.k"));
  EXPECT_EQ(
      vxisdupe("Rpt_Join"),
      "Duplicate Relationship records detected! The following Relationships are enabled for view \"EAST\" :\n"
      "\nRelationship: A / B\n Relationship Condition: A.K=B.K\n Views: \n"
      "\nRelationship: a / b\n Relationship Condition: a.k=b.k\n Views: \n\n");
}

TEST_F(DuplicatesTest, AnotherTableIsRefused) {
  items({{{"RDI_NAME", text("Total")}}});
  // An empty text is also the answer when there are no duplicates; only the message tells the two
  // apart.
  EXPECT_EQ(vxisdupe("Rpt_Style"), "");
  EXPECT_EQ(lastMessage(), "Unsupported alias in  VXISDUPE ");
}

TEST_F(DuplicatesTest, TheSearchComparesWholeNamesAndExpressions) {
  auto c = dictionary();
  // NAME compares names alone, EXPRESSION compares expressions alone, and ALL uses both. Case and
  // trailing blanks do not count, and quotes are ordinary characters. "SUM(amount)" against "SUM(
  // amount )" differs only in blanks and is called similar rather than the same. An item whose own
  // name is passed in is not reported for its expression.
  struct Case {
    const char* name;
    const char* expression;
    const char* kind;
    std::string caption;  // empty: nothing found
    std::vector<std::string> found;
  } cases[] = {
      {"Cust", "", "ALL", "", {}},
      {"Customers", "", "ALL", "", {}},
      {"customer  ",
       "",
       "ALL",
       "An item with the name of customer was found in the Data Dictionary (see details below).",
       {"Customer"}},
      {"o'brien",
       "",
       "NAME",
       "An item with the name of o'brien was found in the Data Dictionary (see details below).",
       {"O'Brien"}},
      {"Fresh", "cust.name", "NAME", "", {}},
      {"Fresh",
       "cust.name  ",
       "EXPRESSION",
       "These items are already defined with the same expression. Are you sure you want to create another "
       "one?",
       {"Customer"}},
      {"Fresh",
       "SUM(amount)",
       "ALL",
       "These items are already defined with a similar expression. Are you sure you want to create another "
       "one?",
       {"Total"}},
      {"Customer", "CUST.NAME", "EXPRESSION", "", {}},
      {"Fresh", "x' OR 1=1 OR 'x", "ALL", "", {}},
  };
  for (const Case& k : cases) {
    DupItemForm f(*c, k.name, k.expression, k.kind);
    EXPECT_EQ(f.caption(), k.caption) << k.name << " " << k.expression;
    std::vector<std::string> names;
    for (const DupRow& r : f.rows()) names.push_back(r.name);
    EXPECT_EQ(names, k.found) << k.name;
    EXPECT_EQ(f.found(), !k.found.empty());
  }
  // A taken name cannot be saved as it stands, so Continue is off at first and renaming is
  // offered. No expression was passed in, and the form shows that of the item it found.
  DupItemForm byName(*c, "Customer", "", "ALL");
  EXPECT_TRUE(byName.renameVisible());
  EXPECT_EQ(byName.itemText(), "Customer");
  EXPECT_FALSE(byName.continueEnabled());
  EXPECT_EQ(byName.continueCaption(), "Save As");
  ASSERT_EQ(byName.rows().size(), 1u);
  EXPECT_EQ(byName.rows()[0].alias, "CUST");
  EXPECT_EQ(byName.rows()[0].width, "20");
  EXPECT_EQ(byName.expressionShown(), "CUST.NAME");
  // A matching expression is only a question to confirm, so Continue is available at once and no
  // new name is needed.
  DupItemForm byExpression(*c, "Fresh", "SUM(amount)", "ALL");
  EXPECT_FALSE(byExpression.renameVisible());
  EXPECT_TRUE(byExpression.continueEnabled());
}

TEST_F(DuplicatesTest, SaveAsStates) {
  auto c = dictionary();
  struct Step {
    const char* action;  // "type NAME", "copy", "uncopy", "leave"
    bool enabled;
    bool copy;
    std::string result;  // after Continue, when not empty
  };
  // Copying allows a name that is already taken, and the result then reads "typed name~name the
  // form opened with", as in "O'Brien~Customer". In the third play the copy mark survives the
  // typing of a new name and is cleared only on leaving the box, so the result is plain "Fresh".
  const std::vector<std::vector<Step>> plays = {
      {{"type Customer", false, false, ""}, {"copy", true, true, "Customer~Customer"}},
      {{"type Fresh", true, false, "Fresh"}},
      {{"copy", true, true, ""}, {"type Fresh", true, true, ""}, {"leave", true, false, "Fresh"}},
      {{"copy", true, true, ""},
       {"uncopy", false, false, ""},
       {"type O'Brien", false, false, ""},
       {"leave", false, false, ""},
       {"copy", true, true, "O'Brien~Customer"}},
  };
  for (const auto& play : plays) {
    // A new form for each play, since the typed name and the copy mark carry over from step to
    // step.
    DupItemForm f(*c, "Customer", "NEW.EXPR", "ALL");
    std::string trail;
    for (const Step& st : play) {
      std::string action = st.action;
      trail += action + "; ";
      if (action.rfind("type ", 0) == 0)
        f.type(action.substr(5));
      else if (action == "copy")
        f.setCopy(true);
      else if (action == "uncopy")
        f.setCopy(false);
      else
        f.leaveItem();
      EXPECT_EQ(f.continueEnabled(), st.enabled) << trail;
      EXPECT_EQ(f.copy(), st.copy) << trail;
      if (!st.result.empty()) {
        f.pressContinue();
        EXPECT_EQ(f.result(), st.result) << trail;
      }
    }
  }
  DupItemForm fresh(*c, "Customer", "NEW.EXPR", "ALL");
  fresh.type("Fresh");
  EXPECT_EQ(fresh.expressionShown(), "NEW.EXPR") << "a new name shows the expression passed in";
  fresh.pressCancel();
  // Cancel gives back the name passed in, not the one typed; without a name it gives "CANCEL", as
  // below.
  EXPECT_EQ(fresh.result(), "Customer");
  DupItemForm unnamed(*c, "", "CUST.NAME", "EXPRESSION");
  unnamed.pressCancel();
  EXPECT_EQ(unnamed.result(), "CANCEL");
}

TEST_F(DuplicatesTest, PrefixAndSuffixRules) {
  set("lcPrefix", text("    "));
  set("lcSuffix", text("    "));
  set("lnUseOn", num(1));
  // Four blanks count as empty, so the stored choice of 1 is not taken over and the form begins
  // with 0.
  DupFixForm f;
  EXPECT_FALSE(f.optionsEnabled());
  EXPECT_EQ(f.useOn(), 0);
  f.chooseUseOn(1);
  EXPECT_EQ(f.useOn(), 0) << "no choice without a prefix or a suffix";
  EXPECT_TRUE(f.leavePrefix()) << "an empty box is accepted";

  // Typed text is put in upper case and cut to four characters: "ab_x9" becomes "AB_X". A prefix
  // must begin with a letter, while a suffix may begin with a digit, and neither accepts a hyphen
  // or a blank. Text that is refused stays in the box.
  const struct {
    bool prefix;
    const char* typed;
    std::string kept;
    bool valid;
  } cases[] = {
      {true, "ab_x9", "AB_X", true}, {true, "1ab", "1AB", false}, {false, "1ab", "1AB", true},
      {false, "a-b", "A-B", false},  {true, "x y", "X Y", false},
  };
  for (const auto& k : cases) {
    if (k.prefix) {
      f.typePrefix(k.typed);
      EXPECT_EQ(f.prefix(), k.kept);
      EXPECT_EQ(f.leavePrefix(), k.valid) << k.typed;
    } else {
      f.typeSuffix(k.typed);
      EXPECT_EQ(f.suffix(), k.kept);
      EXPECT_EQ(f.leaveSuffix(), k.valid) << k.typed;
    }
  }
  f.typePrefix("ab");
  f.typeSuffix("");
  EXPECT_TRUE(f.optionsEnabled());
  EXPECT_EQ(f.useOn(), 2) << "duplicates only by default";
  f.chooseUseOn(1);
  f.pressOk();
  // Both values are stored four characters wide, so "AB" gets two blanks and the empty suffix
  // becomes four.
  EXPECT_EQ(shell::textSetting("lcPrefix"), "AB  ");
  EXPECT_EQ(shell::textSetting("lcSuffix"), "    ");
  EXPECT_EQ(shell::numberSetting("lnUseOn"), 1);
  EXPECT_EQ(shell::textSetting("gcMM"), "OK");
  vxdupfix();
  EXPECT_EQ(shell::textSetting("gcMM"), "Cancel") << "no window: Cancel";
}

}  // namespace
}  // namespace maintenance

namespace maintenance {
namespace {

// An application object that offers only its data item collection.
class App : public rt::Object {
 public:
  explicit App(std::shared_ptr<model::vkelinfo> items) : items_(std::move(items)) {}
  std::string className() const override { return "App"; }
  bool getProperty(std::string_view name, Value& out) const override {
    // The name must match exactly; false for any other name reports that there is no such
    // property.
    if (name != "DataItems") return false;
    out = Value::object(items_);
    return true;
  }
  bool setProperty(std::string_view, const Value&) override { return false; }

 private:
  // Shared ownership keeps the collection alive for as long as the application object exists.
  std::shared_ptr<model::vkelinfo> items_;
};

TEST_F(DuplicatesTest, TheWindowOpensOnlyForADuplicate) {
  auto app = std::make_shared<App>(dictionary());
  using S = shell::testing::StandIn<DupItemForm>;
  S::install("vxdupitem", "vxformsext");
  // Runs in place of the user whenever the form is shown, and the shown counter tells whether it
  // was.
  S::act = [](DupItemForm& f) {
    f.type("Customer 2");
    f.leaveItem();
    f.pressContinue();
  };
  // Neither the name nor the expression exists, so the answer is no value at all, and the form is
  // not opened.
  EXPECT_EQ(vxdupitem(app, "Fresh", "NEW.EXPR", "ALL"), std::nullopt);
  EXPECT_EQ(S::shown, 0);
  EXPECT_EQ(vxdupitem(app, "Customer", "NEW.EXPR", "NAME"), std::optional<std::string>("Customer 2"));
  EXPECT_EQ(S::shown, 1);
  // With no action the form closes untouched. The name passed in is empty, so the result is
  // "CANCEL" and not a name.
  S::act = nullptr;
  EXPECT_EQ(vxdupitem(app, "", "cust.name", "EXPRESSION"), std::optional<std::string>("CANCEL"))
      << "closed without a choice";
  shell::classes().remove("vxdupitem");
}

}  // namespace
}  // namespace maintenance
