// The request name rules: normalising, each rule's one message, the request's own name while it is
// edited, and the call by name from an expression with the name passed by reference.

#include "editor/vxvalnam.h"

#include <gtest/gtest.h>

#include "editingfixture.h"
#include "editor/windows/requestboxes.h"
#include "runtime/expr/expr.h"
#include "shell/text.h"
#include "shell/values.h"

namespace editor {
namespace {

using namespace editor::testing;
using model::testing::text;

class NameRulesTest : public EditingFixture {
 protected:
  NameRulesTest() {
    stored({{{"rq_name", text("CARS")}, {"rq_desc", text("Cars by make")}},
            {{"rq_name", text("OTHER")}, {"rq_desc", text("Everything else")}},
            {{"rq_name", text("BARE")}}});
    set("ed_new", Value::logical(false));
  }
};

TEST_F(NameRulesTest, EachRuleRefusesWithItsOneMessage) {
  struct Case {
    const char* name;
    bool intl;
    bool accepted;
    const char* normal;   // the name as it comes back, trimmed ("" when not checked)
    const char* message;  // part of the one message shown ("" for none)
  };
  const Case cases[] = {
      {"SALES REPORT", false, true, "SALES_REPORT", ""},
      {"  A1_B2 ", false, true, "A1_B2", ""},
      {"1ABC", false, false, "1ABC", "must start with a letter from A to Z"},
      {"_X", false, false, "_X", "must start with a letter from A to Z"},
      {"..X", false, false, "..X", "must start with"},
      {"A/B", false, false, "A/B", "may only contain"},
      {"AB-C", true, false, "AB-C", "Intl Req names may only contain"},
      {"sales", false, false, "sales", "must start with a letter from A to Z"},
      {"sales", true, false, "sales", "Intl Req names must start with"},
      {"\u00c9COLE", false, false, "\u00c9COLE", "Request names must start"},
      {"\u00c9COLE", true, true, "\u00c9COLE", ""},
      {"A\u00d7B", true, false, "A\u00d7B", "Intl Req names may only contain"},
      {"SELE", false, false, "SELE", "may not match SQL"},
      {"ORDE", false, false, "ORDE", "may not match SQL"},
      {"DESC", false, false, "DESC", "may not match SQL"},
      {"AS", false, false, "AS", "may not match SQL"},
      {"ASC", false, false, "ASC", "may not match SQL"},
      {"ORDERS", false, true, "ORDERS", ""},
      {"GROUPS", false, true, "GROUPS", ""},
      {"ASCII", false, true, "ASCII", ""},
      {"SEL", false, true, "SEL", ""},
      {"ORD", false, true, "ORD", ""},
      {"LPT1", false, false, "LPT1", "may not match DOS"},
      {"COM4", false, false, "COM4", "may not match DOS"},
      {"LPT5", false, true, "LPT5", ""},
      {"RPT_RQST", false, false, "RPT_RQST", "matches an alias"},
      {"CARS", false, true, "CARS", ""},  // the request's own name while it is edited
      {"OTHER", false, false, "OTHER", "Description: Everything else"},
      {"BARE", false, false, "BARE", "No description"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set("pg_intlnames", Value::logical(c.intl));
    host->clearShown();
    table().goTo(1);
    const int selected = rt::session().selected();
    std::string name = c.name;
    EXPECT_EQ(vxvalnam(name), c.accepted);
    EXPECT_EQ(name, shell::text::padRight(c.normal, 15));
    const std::vector<std::string> shown = messages();
    if (*c.message) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_NE(shown[0].find(c.message), std::string::npos) << shown[0];
    } else {
      EXPECT_TRUE(shown.empty()) << shown.front();
    }
    EXPECT_EQ(table().recno(), 1u);
    EXPECT_EQ(rt::session().selected(), selected);
  }
}

TEST_F(NameRulesTest, TheRequestsOwnNameIsTakenWhenTheRequestIsNewAndOutsideTheFilterCounts) {
  set("ed_new", Value::logical(true));
  std::string name = "CARS";
  EXPECT_FALSE(vxvalnam(name));
  EXPECT_TRUE(shown("Cars by make"));

  // A filter that hides OTHER does not hide its name; the filter stays.
  set("ed_new", Value::logical(false));
  table().setFilter(rt::Condition::fromText("rq_name = 'CARS'"));
  name = "OTHER";
  EXPECT_FALSE(vxvalnam(name));
  EXPECT_TRUE(static_cast<bool>(table().filter()));
}

TEST_F(NameRulesTest, EscAcceptsAtOnceButNotForAStoredName) {
  host->setLastKey(rt::key::Esc);
  std::string name = "1 BAD";
  EXPECT_TRUE(vxvalnam(name));
  EXPECT_EQ(name, "1 BAD");
  EXPECT_TRUE(messages().empty());

  EXPECT_FALSE(validStoredName(name));
  name = "";
  EXPECT_FALSE(validStoredName(name));
  name = "A_NAME_LONGER_THAN_FIFTEEN";
  EXPECT_TRUE(validStoredName(name));
  EXPECT_EQ(name, "A_NAME_LONGER_T");
  name = "OTHER";  // whether a stored request may be overwritten is the save's question
  EXPECT_TRUE(validStoredName(name));
}

// Every shipped request name holds blanks, which the rules make "_": the stored name of the request being
// edited passes as it stands, so that stepping through the editor's or the wizard's name box renames
// nothing; a name the user changed follows the rules.
TEST_F(NameRulesTest, AStoredNameIsKeptUnlessTheUserChangesIt) {
  struct Case {
    const char* typed;
    const char* stored;
    const char* after;
  } cases[] = {
      {"CARS IN STOCK", "CARS IN STOCK", "CARS IN STOCK"},
      {" cars in stock ", "CARS IN STOCK", "CARS IN STOCK"},
      {"CARS IN STOCK 2", "CARS IN STOCK", "CARS_IN_STOCK_2"},
      {"CARS IN STOCK", "", "CARS_IN_STOCK"},  // a new request
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::string name = c.typed;
    EXPECT_TRUE(vxvalnam(name, c.stored));
    EXPECT_EQ(std::string(shell::text::trimRight(name)), c.after);
  }
  // The name box of the request editor and of the wizard's first step.
  stored({{{"rq_name", text("CARS IN STOCK")}, {"rq_desc", text("Cars still for sale")}}});
  for (const char* typed : {"CARS IN STOCK", "CARS IN STOCK 2"}) {
    SCOPED_TRACE(typed);
    const bool renamed = std::string(typed) != "CARS IN STOCK";
    set("rq_name", text(typed));
    set("ed_change", Value::logical(false));
    EXPECT_TRUE(checkRequestName().valid);
    EXPECT_EQ(std::string(shell::text::trimRight(shell::textSetting("rq_name"))),
              renamed ? "CARS_IN_STOCK_2" : "CARS IN STOCK");
    EXPECT_EQ(shell::flagSetting("ed_change"), renamed) << "only a changed name changes the request";
  }
}

TEST_F(NameRulesTest, CalledByNameTheReferenceGetsTheNormalName) {
  set("lcname", Value::text("SALES REPORT"));
  EXPECT_TRUE(rt::Expr::compile("VXVALNAM(@lcname)").eval().asLogical());
  EXPECT_EQ(rt::current().names().value("lcname").asString(), "SALES_REPORT   ");
  set("lcname", Value::text("1X"));
  EXPECT_FALSE(rt::Expr::compile("VXVALNAM(@lcname)").eval().asLogical());
}

}  // namespace
}  // namespace editor
