/*
 * Checks how index keys are qualified with a table's alias, how a tag's key is found through one
 * or two tables, and how the stored keys of the data items are regenerated. Nearly all tests work
 * on the customer and order tables made in SetUp. vxaddali rewrites a key for the selected table,
 * vxtagexp looks a tag up and returns its key in that form, and vxgentag does so for the item rows
 * and stores the result in RDI_WHREXP. The lookups must leave the caller's work area selected and
 * close what they opened.
 */
#include "maintenance/tags.h"

#include <gtest/gtest.h>

#include "../shell/otheruser.h"
#include "../shell/standins.h"
#include "dictionary.h"
#include "shell/charwin.h"

namespace maintenance {
namespace {

using testing::DictionaryFixture;

// Both tables have a CUSTNO tag but with different keys, so a result shows which table was used.
// NAME exists only in the customers and ONUM only in the orders.
class TagsTest : public DictionaryFixture {
 protected:
  void SetUp() override {
    customers = table("CUSTOMER.DBF", {fieldDef("CUSTNO", 'C', 6), fieldDef("CUST", 'C', 20)},
                      {{{"CUSTNO", text("1")}, {"CUST", text("Smith")}}},
                      {{"CUSTNO", "CUSTNO"}, {"NAME", "UPPER(CUST)"}});
    orders = table("ORDERS.DBF", {fieldDef("CUSTNO", 'C', 6), fieldDef("ONUM", 'N', 5)},
                   {{{"CUSTNO", text("1")}, {"ONUM", num(7)}}},
                   {{"CUSTNO", "CUSTNO+STR(ONUM)"}, {"ONUM", "ONUM"}});
    set("vx_wait", num(1));
  }
  std::string customers, orders;
};

TEST_F(TagsTest, FieldsAreQualifiedOnlyWhereTheyStandAsFields) {
  rt::Session& s = rt::session();
  s.select(0);
  s.use(customers, {.alias = "CUST"});
  // CUST is both the alias and a field, so its place decides: before a dot or arrow it is the
  // alias, elsewhere the field. Quoted text, function names and names under another alias stay as
  // they are, and an arrow becomes a dot.
  const std::pair<const char*, const char*> cases[] = {
      {"CUSTNO+CUST", "Cust.Custno+Cust.Cust"},    {"CUST.CUSTNO+CUST->CUST", "Cust.Custno+Cust.Cust"},
      {"UPPER(CUST)", "UPPER(Cust.Cust)"},         {"\"CUST\"+CUST+'CUSTNO'", "\"CUST\"+Cust.Cust+'CUSTNO'"},
      {"OTHER.CUST+CUST", "OTHER.CUST+Cust.Cust"},
  };
  for (const auto& [key, want] : cases) EXPECT_EQ(vxaddali(key), want) << key;

  // A field whose name is also a function's: the call stays a call.
  const std::string odd =
      table("ODD.DBF", {fieldDef("STR", 'C', 5), fieldDef("NUM", 'N', 5), fieldDef("DTOS", 'D', 8)}, {});
  s.select(0);
  s.use(odd, {.alias = "ODD"});
  // A name directly before a parenthesis is taken as a call, so DTOS(DTOS) becomes DTOS(Odd.Dtos)
  // and only the last STR is a field.
  EXPECT_EQ(vxaddali("STR(NUM)+DTOS(DTOS)+STR"), "STR(Odd.Num)+DTOS(Odd.Dtos)+Odd.Str");
}

TEST_F(TagsTest, TagsAreFoundInTheFirstTableThenTheSecond) {
  rt::Session& s = rt::session();
  // Gives the test a selected area of its own, so it can tell whether the search returned to it.
  s.createCursor("caller", {fieldDef("x", 'C', 1)});
  const int caller = s.selected();
  EXPECT_EQ(vxtagexp("custno", "CUST", customers, "ORDERS", orders), "Cust.Custno") << "the first table wins";
  EXPECT_EQ(vxtagexp("ONUM", "CUST", customers, "ORDERS", orders), "Orders.Onum")
      << "through the second file";
  // The last argument asks for the key without the alias added.
  EXPECT_EQ(vxtagexp("CUSTNO", "CUST", customers, "", "", false, true), "CUSTNO") << "the key as stored";
  // When no choice is offered, an unknown tag gives an empty text and no message.
  EXPECT_EQ(vxtagexp("GONE", "CUST", customers, "ORDERS", orders), "");
  EXPECT_EQ(s.selected(), caller);
  EXPECT_EQ(s.find("CUST"), nullptr) << "tables opened by the search are closed";
  EXPECT_EQ(s.find("ORDERS"), nullptr);
  EXPECT_TRUE(messages().empty());

  // An alias with blanks is the open table's alias with underscores.
  s.select(0);
  s.use(customers, {.alias = "MY_CUST"});
  s.select(caller);
  // The given file does not exist, so the key can only come from the table already open as
  // MY_CUST.
  EXPECT_EQ(vxtagexp("NAME", "MY CUST", dir.file("NOWHERE.DBF"), "", ""), "UPPER(My_cust.Cust)");
  EXPECT_NE(s.find("MY_CUST"), nullptr) << "a table open before stays open";
}

TEST_F(TagsTest, AskingListsEveryTagUnderAHeaderPerTable) {
  using S = shell::testing::StandIn<shell::PopList>;
  S::install("vxpoplst");
  std::vector<std::pair<std::string, bool>> shown;
  std::string title;
  int top = 0, left = 0;
  // Copies what the list shows while it is up, then picks the line that begins with ONUM. choose
  // counts from 0 with the header lines included, so that is entry 5.
  S::act = [&](shell::PopList& p) {
    for (const auto& e : p.entries()) shown.emplace_back(e.text, e.enabled);
    title = p.title();
    top = p.top();
    left = p.left();
    for (size_t n = 0; n < p.entries().size(); ++n)
      if (p.entries()[n].text.rfind("ONUM", 0) == 0) p.choose(static_cast<int>(n));
  };
  EXPECT_EQ(vxtagexp("GONE", "CUST", customers, "ORDERS", orders, true), "Orders.Onum");
  EXPECT_EQ(title, " Available Tags for Optimization ");
  EXPECT_EQ(std::pair(top, left), std::pair(3, 45));
  std::vector<std::string> texts;
  for (const auto& [t, enabled] : shown) texts.push_back(t);
  // Each of these characters takes three bytes in UTF-8, so 9 * 3 bytes keep nine of them. ORDERS
  // is two letters longer than CUST and gets a bar two shorter, which makes both headers equally
  // wide.
  const std::string line = "\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550";
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "\\CUST File " + line, "CUSTNO     Cust.Custno", "NAME       UPPER(Cust.Cust)",
                       "\\ORDERS File " + line.substr(0, 9 * 3), "CUSTNO     Orders.Custno+STR(Orders.Onum)",
                       "ONUM       Orders.Onum"}));
  S::act = [](shell::PopList& p) { p.choose(0); };
  EXPECT_EQ(vxtagexp("GONE", "CUST", customers, "ORDERS", orders, true), "")
      << "a header line cannot be picked";
  shell::classes().remove("vxpoplst");
}

TEST_F(TagsTest, RegenerationRewritesKeysAndClearsOnlyTheOptimisationOfALostTag) {
  // Four cases in order: a tag in the first table, an item without a tag, a tag found only in the
  // second table, and a tag in neither.
  items({{{"RDI_NAME", text("Number")},
          {"RDI_TAG", text("CUSTNO")},
          {"RDI_ALIAS1", text("CUST")},
          {"RDI_FILE1", text(customers.c_str())},
          {"RDI_FILTER", text("Y")},
          {"RDI_OPTIMZ", Value::logical(true)}},
         {{"RDI_NAME", text("Plain")}},
         {{"RDI_NAME", text("Order")},
          {"RDI_TAG", text("ONUM")},
          {"RDI_ALIAS1", text("CUST")},
          {"RDI_FILE1", text(customers.c_str())},
          {"RDI_ALIAS2", text("ORDERS")},
          {"RDI_FILE2", text(orders.c_str())},
          {"RDI_FILTER", text("Y")},
          {"RDI_OPTIMZ", Value::logical(true)}},
         {{"RDI_NAME", text("Lost")},
          {"RDI_TAG", text("GONE")},
          {"RDI_ALIAS1", text("CUST")},
          {"RDI_FILE1", text(customers.c_str())},
          {"RDI_FILTER", text("Y")},
          {"RDI_OPTIMZ", Value::logical(true)},
          {"RDI_WHREXP", memo("old")}}});
  rt::Session& s = rt::session();
  const int caller = s.selected();
  vxgentag();
  EXPECT_EQ(s.selected(), caller);
  EXPECT_EQ(s.find("Tmp_Ditem"), nullptr);
  rt::WorkArea& a = s.byAlias("Rpt_Ditem");
  // Each call moves the record pointer of Rpt_Ditem, so the checks may name rows in any order.
  auto row = [&](uint32_t n, const char* f) {
    a.goTo(n);
    return a.get(f);
  };
  EXPECT_EQ(row(1, "RDI_WHREXP").asString(), "Cust.Custno");
  EXPECT_EQ(row(2, "RDI_WHREXP").asString(), "");
  EXPECT_EQ(row(3, "RDI_WHREXP").asString(), "Orders.Onum");
  // The lost tag is blanked over its full width of ten and the optimisation flag is cleared, while
  // the filter flag and the old expression stay.
  EXPECT_EQ(row(4, "RDI_TAG").asString(), std::string(10, ' '));
  EXPECT_FALSE(row(4, "RDI_OPTIMZ").asLogical());
  EXPECT_EQ(row(4, "RDI_FILTER").asString(), "Y") << "the item stays in the filters";
  EXPECT_EQ(row(4, "RDI_WHREXP").asString(), "old");
  // The message names both the tag and its item, so the user can find the row.
  EXPECT_NE(lastMessage().find("GONE"), std::string::npos) << lastMessage();
  EXPECT_NE(lastMessage().find("Lost"), std::string::npos);
  auto waits = host->texts(rt::Shown::Kind::Wait);
  ASSERT_FALSE(waits.empty());
  EXPECT_EQ(waits.back(), "DONE!");
}

TEST_F(TagsTest, ARowLockedByAnotherUserIsSkipped) {
  rt::WorkArea& a = items({{{"RDI_NAME", text("Number")},
                            {"RDI_TAG", text("CUSTNO")},
                            {"RDI_ALIAS1", text("CUST")},
                            {"RDI_FILE1", text(customers.c_str())}},
                           {{"RDI_NAME", text("Order")},
                            {"RDI_TAG", text("ONUM")},
                            {"RDI_ALIAS1", text("ORDERS")},
                            {"RDI_FILE1", text(orders.c_str())}}});
  // The other user must hold record 1 before vxgentag starts, which is why ready is checked first.
  shell::testing::OtherUser other(dir.file("DITEMS.DBF"), shell::testing::OtherUser::Record1);
  ASSERT_TRUE(other.ready());
  vxgentag();
  // Released before the results are read. Row 1 is still blank although its tag exists, and row 2
  // was written, so the lock cost only its own row.
  other.letGo();
  a.goTo(1);
  EXPECT_EQ(a.get("RDI_WHREXP").asString(), "");
  a.goTo(2);
  EXPECT_EQ(a.get("RDI_WHREXP").asString(), "Orders.Onum");
}

}  // namespace
}  // namespace maintenance

namespace maintenance {
namespace {

TEST_F(TagsTest, EscapeEndsTheRegenerationWhenTheUserSaysSo) {
  rt::WorkArea& a = items({{{"RDI_NAME", text("One")},
                            {"RDI_TAG", text("CUSTNO")},
                            {"RDI_ALIAS1", text("CUST")},
                            {"RDI_FILE1", text(customers.c_str())}},
                           {{"RDI_NAME", text("Two")},
                            {"RDI_TAG", text("NAME")},
                            {"RDI_ALIAS1", text("CUST")},
                            {"RDI_FILE1", text(customers.c_str())}}});
  // Key and answer are queued before the run because nothing can be entered while it works. Esc is
  // noticed before the first row is written, so both rows stay blank.
  host->pressKey(rt::key::Esc);
  host->queue(rt::Answer::caption("Yes"));
  vxgentag();
  EXPECT_EQ(lastMessage(), "Abort Tag Regeneration?");
  for (uint32_t n = 1; n <= 2; ++n) {
    a.goTo(n);
    EXPECT_EQ(a.get("RDI_WHREXP").asString(), "") << "stopped at once";
  }
  // An aborted run closes its working alias too, but must not announce that it is done.
  EXPECT_EQ(rt::session().find("Tmp_Ditem"), nullptr);
  for (const std::string& w : host->texts(rt::Shown::Kind::Wait)) EXPECT_NE(w, "DONE!");
}

}  // namespace
}  // namespace maintenance
