// The data item dialog's logic: the summary mapping both ways, the derivations from the name and the
// expression, the font answers, and the dialog over a small dictionary: loading, the checks of OK in their
// order, creating and editing items, the expression checks, the fonts and the request's locks.
#include <gtest/gtest.h>

#include "dataitemsfixture.h"
#include "model/crqstsorts.h"
#include "model/odataitem.h"
#include "model/textrules.h"
#include "workbench/itemedit.h"

namespace workbench {
namespace {

using dataitemstest::DataItemsFixture;
using dataitemstest::Texts;
using model::testing::text;
using rt::Value;
using E = SummaryEntry;

// ---- the summary mapping

TEST(SummaryMapping, EveryEntryReadsBackFromWhatItStores) {
  // One row holds the forms in which an entry is stored. The item keeps a letter, a code and a
  // label; the column keeps its own calculation code and a Yes or No.
  struct Case {
    const char* entry;
    const char* subTotal;
    int code;
    const char* itemLabel;
    int columnCalculation;
    const char* columnSubtotal;
  };
  // Sum has the letter Y to itself, None has N, and the others share O and are told apart by their
  // code. None is 0 on the item but -1 on the column, because a column's 0 means that it has no
  // calculation of its own and its Subtotal decides.
  const std::vector<Case> cases = {
      {"None", "N", 0, "", -1, "No"},           {"Sum", "Y", 2, "Sum", 2, "Yes"},
      {"Count", "O", 1, "Count", 1, "Yes"},     {"Average", "O", 3, "Average", 3, "Yes"},
      {"Min", "O", 4, "Min", 4, "Yes"},         {"Max", "O", 5, "Max", 5, "Yes"},
      {"Std Deviation", "O", 6, "Std Deviation", 6, "Yes"}, {"Variance", "O", 7, "Variance", 7, "Yes"},
      {"Weighted Average", "O", 8, "Weighted Average", 8, "Yes"}};
  // Must hold before the loop: with equal sizes, a new summary row cannot go untested.
  ASSERT_EQ(cases.size(), summaryRows().size());
  // The order of this text is the order of the rows, and summaryEntryAt below relies on the same
  // order.
  EXPECT_EQ(summaryListText(), "None,Sum,Count,Average,Min,Max,Std Deviation,Variance,Weighted Average");
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.entry);
    const std::optional<E> entry = summaryEntryNamed(c.entry);
    ASSERT_TRUE(entry);
    // Positions start at 1, so the row at index 0 is entry 1.
    EXPECT_EQ(summaryEntryAt(static_cast<int>(i) + 1), entry);
    const SummaryRow& row = summaryRow(*entry);
    EXPECT_EQ(itemSubTotalCode(row.subTotal), c.subTotal);
    EXPECT_EQ(row.code, c.code);
    EXPECT_STREQ(row.itemLabel, c.itemLabel);
    EXPECT_EQ(row.columnCalculation, c.columnCalculation);
    EXPECT_EQ(columnSubtotalText(row.columnSubtotal), c.columnSubtotal);
    // ... and back from each of them.
    EXPECT_EQ(entryOfItem(c.subTotal, c.code), entry);
    EXPECT_EQ(entryOfColumnCode(c.columnCalculation), entry);
    EXPECT_EQ(columnSubtotalOf(c.columnSubtotal), row.columnSubtotal);
  }
}

// Stored values can be pairs that the dialog itself would not write. This test fixes which of them
// still read as an entry and which give no entry.
TEST(SummaryMapping, StoredCodesThatNameNoEntry) {
  struct Case {
    const char* subTotal;
    // A double, since a stored number can have a fraction: 2.5 must name no entry and must not be
    // cut to 2, which is Sum.
    double code;
    std::optional<E> want;
  };
  // The letter is read first and the code counts just for O. So Y with 5 is Sum and N with 3 is
  // None, while O with 2 is Sum although Sum is stored as Y. A small o counts as O. An empty or
  // unknown letter gives no entry, whatever the code.
  for (const Case& c : std::vector<Case>{{"O", 1, E::Count},
                                         {"O", 2, E::Sum},
                                         {"O", 0, E::None},
                                         {"Y", 5, E::Sum},
                                         {"N", 3, E::None},
                                         {"o", 3, E::Average},
                                         {"O", 9, std::nullopt},
                                         {"O", 2.5, std::nullopt},
                                         {"", 2, std::nullopt},
                                         {"X", 2, std::nullopt}}) {
    SCOPED_TRACE(std::string(c.subTotal) + " " + std::to_string(c.code));
    EXPECT_EQ(entryOfItem(c.subTotal, c.code), c.want);
  }
  // The column's own calculation first; 0 follows its Subtotal and, for "O", its item's code.
  struct ColumnCase {
    double custom;
    const char* subtotal;
    double itemCode;
    std::optional<E> want;
  };
  // With -1 or 1 the column decides and its Subtotal is ignored: -1 with Yes is still None. With
  // 0, "No" gives None even though the item's code is 3, and "O" takes that 3 and gives Average.
  // An empty Subtotal or the unknown code 12 gives no entry.
  for (const ColumnCase& c : std::vector<ColumnCase>{{-1, "Yes", 2, E::None},
                                                     {1, "No", 0, E::Count},
                                                     {0, "Y", 0, E::Sum},
                                                     {0, "Yes", 0, E::Sum},
                                                     {0, "No", 3, E::None},
                                                     {0, "O", 3, E::Average},
                                                     {0, "", 3, std::nullopt},
                                                     {12, "Yes", 0, std::nullopt}}) {
    SCOPED_TRACE(std::to_string(c.custom) + " " + c.subtotal);
    EXPECT_EQ(entryOfColumn(c.custom, c.subtotal, c.itemCode), c.want);
  }
}

// ---- the derivations

TEST(ItemDerivations, AliasAndFieldNames) {
  struct AliasCase {
    const char* expression;
    const char* alias;
  };
  // The first qualified name wins: the IIF case holds a.x and b.y and gives a. Function names and
  // nested parentheses before it are passed over, and a name without a dot gives an empty alias.
  for (const AliasCase& c : std::vector<AliasCase>{{"UPPER(customer.name)", "customer"},
                                                   {"sales.amount * 2", "sales"},
                                                   {"IIF(a.x > 0, LEFT(b.y, 2), '')", "a"},
                                                   {"ROUND((orders.total), 2)", "orders"},
                                                   {"amount", ""}}) {
    EXPECT_EQ(aliasOfExpression(c.expression), c.alias) << c.expression;
  }
  struct FieldCase {
    const char* name;
    bool strict;
    const char* field;
  };
  // The name loses its blanks, is put in capitals and is cut to 15 characters:
  // SALESPERREGIONANDYEAR ends after the A of AND. The strict form also drops operators, quotes
  // and parentheses, which the other form keeps.
  for (const FieldCase& c : std::vector<FieldCase>{{"Order Total", false, "ORDERTOTAL"},
                                                   {"Sales per Region and Year", false, "SALESPERREGIONA"},
                                                   {"Cost/Unit (net)", false, "COST/UNIT(NET)"},
                                                   {"Cost/Unit (net)", true, "COSTUNITNET"},
                                                   {"a+b*\"c\"-'d'", true, "ABCD"}}) {
    EXPECT_EQ(fieldNameFromItemName(c.name, c.strict), c.field) << c.name;
  }
  // An underscore, up to seven characters of the name without blanks, and the last five of the
  // unique text: "_" + "OrderTo" + "3C4D5". That is at most 1 + 7 + 5 = 13 characters, and a short
  // name such as Tax is not filled up.
  EXPECT_EQ(generatedFieldName("Order Total Value", "_1A2B3C4D5"), "_OrderTo3C4D5");
  EXPECT_EQ(generatedFieldName("Tax", "_000000XYZ12"), "_TaxXYZ12");
  EXPECT_LE(generatedFieldName("A very long item name", "_ABCDEFGHIJ").size(), 13u);

  // The second name is in small letters with a blank at the end and still counts as taken. So the
  // 15-character name gives up its last letter for a digit, finds 1 in use and takes 2. REGION has
  // room, so its digit is added at the end.
  const std::vector<std::string> taken = {"ORDERTOTALAMOUN", "ordertotalamou1 ", "REGION"};
  EXPECT_EQ(uniqueFieldName("ORDERTOTALAMOUN", taken), "ORDERTOTALAMOU2");
  EXPECT_EQ(uniqueFieldName("PRICE", taken), "PRICE");
  EXPECT_EQ(uniqueFieldName("REGION", taken), "REGION1");
}

// ---- the font dialog's answers

TEST(ItemFonts, AnswersOfTheFontDialog) {
  // The answer has four parts: name, size with "pt", style letters and colour.
  FontAnswer a = parseFontAnswer("Arial,10 pt,B,255");
  ASSERT_EQ(a.kind, FontAnswer::Kind::Font);
  EXPECT_EQ(a.font.name, "Arial");
  EXPECT_EQ(a.font.size, 10);
  EXPECT_TRUE(a.font.bold);
  EXPECT_FALSE(a.font.italic);
  EXPECT_EQ(a.font.color, 255);
  EXPECT_EQ(BuildFontCaption(a.font), "Arial 10 pt (Bold)");

  // The size may have a fraction. The style letters come back in the same order, though the
  // caption for this font names none of them.
  a = parseFontAnswer("Times New Roman,12.5 pt,IU-,0");
  ASSERT_EQ(a.kind, FontAnswer::Kind::Font);
  EXPECT_EQ(a.font.letters(), "IU-");
  EXPECT_EQ(BuildFontCaption(a.font), "Times New Roman 12.5 pt");

  // A kind of its own, apart from Cancel: Default clears a chosen font, while Cancel leaves it as
  // it is.
  EXPECT_EQ(parseFontAnswer("Default").kind, FontAnswer::Kind::Default);
  // Anything else, a damaged answer included, changes nothing.
  for (const char* damaged : {"Cancel", "", "Arial", "Arial,10,B,0", "Arial,ten pt,B,0", "Arial,10 pt,B,red", ",10 pt,B,0",
                              "Arial,-3 pt,B,0", "Arial,10 pt,B,99999999"})
    EXPECT_EQ(parseFontAnswer(damaged).kind, FontAnswer::Kind::Cancel) << damaged;
}

// ---- the dialog over a small dictionary

class ItemEditTest : public DataItemsFixture {
 protected:
  ItemEditTest() {
    // An empty text means that the expression could be evaluated; anything else is the error to
    // show.
    dialog.checkExpression = [this](const std::string& e, const std::string& alias, const std::string&) {
      checked.push_back(e + "|" + alias);
      return evaluates ? std::string() : std::string("Variable 'NOPE' is not found");
    };
    dialog.dupItem = [this](const rt::ObjectRef&, const std::string& name, const std::string&, const std::string& kind) {
      dupAsked.push_back(kind + ":" + model::trimmedRight(name));
      return dupAnswer;
    };
    // Size and colour are turned into whole numbers so that the record is a short text such as
    // "Arial,10,B,0".
    dialog.fontDialog = [this](const std::string& name, double size, const std::string& styles, double color) {
      fontAsked = name + "," + std::to_string(static_cast<int>(size)) + "," + styles + "," + std::to_string(static_cast<int>(color));
      return fontAnswer;
    };
    // A fixed value makes generated field names predictable.
    dialog.uniqueName = [] { return std::string("_0A1B2C3D4"); };
  }

  // Looks the item up anew on each call, so a test reads what the dictionary holds now, not a
  // reference from before OK.
  rt::ObjectRef item(const char* name) { return model::findItemIn(app, name); }
  std::string itemText(const char* name, const char* property) {
    return model::trimmedRight(model::textProperty(item(name), property));
  }
  size_t dictionaryCount() {
    return std::dynamic_pointer_cast<model::vkelinfo>(model::objectProperty(app, "DataItems"))->Count();
  }
  // The dialog opened by the design window on a request.
  bool open(const std::shared_ptr<model::orequest>& r, const std::string& name, bool adding) {
    // The request and the window are set before `create`, which already depends on them while
    // loading. Tests open the same dialog several times through here.
    dialog.oRequest = r;
    dialog.oForm = &window;
    return dialog.create(name, app, adding);
  }
  // A new item filled in as a user would, up to OK.
  void fillNew(const std::string& name, const std::string& expression, const std::string& group = "Money") {
    dialog.txtName = name;
    dialog.leaveName();
    // Goes through typeExpression and not the field, because typing is what marks the expression
    // as changed and leads to the derived alias and field name.
    dialog.typeExpression(expression);
    // A failed ASSERT in a helper ends the helper, not the test that called it, so the group would
    // stay unset and later checks would fail as well.
    ASSERT_TRUE(dialog.leaveExpression());
    dialog.txtGroup = group;
  }

  ItemEditLogic dialog;
  bool evaluates = true;
  Texts checked, dupAsked;
  std::optional<std::string> dupAnswer;
  std::string fontAsked, fontAnswer = "Cancel";
};

TEST_F(ItemEditTest, LoadsAnItemAndItsSummaryByType) {
  // SubTotal "O" with code 1 is the pair that reads as Count.
  storeItem("Amount", {{"SubTotal", text("O")}, {"SummaryCalculation", Value::number(1)}, {"Justification", text("Right")}});
  auto r = request("Detail", {"Amount"});
  ASSERT_TRUE(open(r, "Amount", false));
  EXPECT_EQ(dialog.caption, "Edit Data Item Details");
  EXPECT_FALSE(dialog.typeEnabled);
  EXPECT_FALSE(dialog.nameEnabled);
  EXPECT_FALSE(dialog.editFullVisible) << "the administrator program is not here";
  EXPECT_EQ(dialog.txtName, "Amount");
  EXPECT_EQ(dialog.cboType, "Number");
  EXPECT_EQ(dialog.cboSummary, E::Count);
  EXPECT_EQ(dialog.optAlign, ItemAlign::Right);
  EXPECT_EQ(dialog.txtGroup, "Money");
  // Two fixed entries come first, the prompt and "(ungrouped)", then the groups found in the
  // dictionary.
  EXPECT_EQ(dialog.groupList, (Texts{"Choose Item Group...", "(ungrouped)", "Money", "Place", "Text"}));
  EXPECT_EQ(dialog.aliasList, (Texts{"SALES"}));

  // The letter is still O from before, so code 2 must read as Sum even though the dialog itself
  // stores Sum with Y.
  storeItem("Amount", {{"SummaryCalculation", Value::number(2)}});
  dialog.Requery("Amount");
  EXPECT_EQ(dialog.cboSummary, E::Sum);

  // A text item: the list is disabled; OK keeps its SubTotal and stores code 0 and no label.
  storeItem("Region", {{"SubTotal", text("Y")}, {"SummaryCalculation", Value::number(2)}, {"SummaryLabel", text("Sum")}});
  auto withRegion = request("Detail", {"Region"});
  ASSERT_TRUE(open(withRegion, "Region", false));
  // An empty choice, which is not the same as the entry None: a text item has no summary to
  // choose.
  EXPECT_FALSE(dialog.cboSummary);
  EXPECT_FALSE(dialog.summaryEnabled);
  EXPECT_EQ(dialog.cmdApply(), ItemControl::None);
  EXPECT_EQ(itemText("Region", "SubTotal"), "Y");
  EXPECT_EQ(model::numberProperty(item("Region"), "SummaryCalculation"), 0);
  EXPECT_EQ(itemText("Region", "SummaryLabel"), "Total") << "an empty label reads as Total";
  // The item keeps its Y, but the column must not inherit a subtotal from an item that cannot be
  // summed.
  EXPECT_EQ(model::trimmedRight(withRegion->columns()->column(1)->text("Subtotal")), "No");
  EXPECT_EQ(window.calls.back(), "Requery 0");
  EXPECT_TRUE(dialog.closed);
}

TEST_F(ItemEditTest, EditingAnItemTheDictionaryLacksOpensNothing) {
  auto r = request("Detail", {"Amount"});
  // The name looks like a summary of Amount, but no item has it. `create` returns false after the
  // message, so the caller must not show the dialog.
  EXPECT_FALSE(open(r, "Sum of Amount", false));
  EXPECT_TRUE(said("You cannot modify an aggregate field that is not based on an existing data item."));
}

TEST_F(ItemEditTest, OkChecksInOrderAndPutsTheFocusOnTheControl) {
  auto r = request("Summary");
  ASSERT_TRUE(open(r, "New Data Item", true));
  EXPECT_EQ(dialog.caption, "Create New Data Item");
  EXPECT_TRUE(dialog.typeEnabled);
  EXPECT_EQ(dialog.txtGroup, "Choose Item Group...");
  EXPECT_EQ(dialog.txtWidth, 10);
  // The size before the first OK. A refused OK must leave it unchanged.
  const size_t all = dictionaryCount();

  struct Step {
    std::function<void()> fill;
    const char* answer;  // to the width question
    ItemControl focus;
    const char* message;
  };
  // The steps build on one another and must stay in this order. Each one puts right what the step
  // before complained about, so OK gets as far as the next check: name, expression present,
  // expression usable, width, group.
  const std::vector<Step> steps = {
      {[] {}, nullptr, ItemControl::Name, "You must enter a data item name"},
      {[&] { dialog.txtName = "Net Price"; }, nullptr, ItemControl::Expression, "You must include an expression"},
      {[&] { dialog.typeExpression("ROUND(2"); }, nullptr, ItemControl::Expression, "cannot be used"},
      {[&] {
         dialog.typeExpression("f * 2");
         // A rejected width is refused at once, while typing. Zero is accepted here and questioned
         // later, by OK.
         ASSERT_FALSE(dialog.typeWidth("1x"));
         ASSERT_FALSE(dialog.typeWidth("-4"));
         ASSERT_TRUE(dialog.typeWidth("0"));
       },
       "No", ItemControl::Width, "It is not recommended to set the width of a data item to zero"},
      {[] {}, "Yes", ItemControl::Group, "You cannot choose the default Item Group"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.message);
    // Without this, a message from an earlier step could satisfy `said` for the present one.
    host->clearShown();
    s.fill();
    // The answer must be waiting before OK runs, because the question comes up inside cmdApply. In
    // the last step Yes passes the width check and OK stops at the group instead.
    if (s.answer) host->queue(rt::Answer::caption(s.answer));
    EXPECT_EQ(dialog.cmdApply(), s.focus);
    EXPECT_TRUE(said(s.message));
    EXPECT_FALSE(dialog.closed);
    EXPECT_EQ(dictionaryCount(), all);
  }
  // "(ungrouped)" stores no group.
  dialog.txtGroup = ItemEditLogic::kUngrouped;
  // The width is still zero, so OK asks again; the earlier Yes was not remembered.
  host->queue(rt::Answer::caption("Yes"));
  EXPECT_EQ(dialog.cmdApply(), ItemControl::None);
  EXPECT_EQ(dictionaryCount(), all + 1);
  EXPECT_EQ(itemText("Net Price", "DataGroup"), "");
  EXPECT_EQ(itemText("Net Price", "Access"), "User");
  EXPECT_EQ(itemText("Net Price", "Creator"), "ANN");
  EXPECT_EQ(itemText("Net Price", "FieldType"), "Character") << "no type was chosen";
  EXPECT_EQ(columns(*r), (Texts{"Net Price"}));
  EXPECT_EQ(r->sorts()->Count(), 1u) << "a summary request sorts by its new column";
  // Once stored, the item is no longer new, so the dialog leaves its adding state.
  EXPECT_FALSE(dialog.lAdding);
}

TEST_F(ItemEditTest, CreatingDerivesAliasAndFieldAndKeepsFieldNamesApart) {
  auto r = request("Detail");
  ASSERT_TRUE(open(r, "New Data Item", true));
  fillNew("Order Total Amount North", "UPPER(sales.f)");
  EXPECT_EQ(dialog.txtAlias, "SALES") << "the dictionary's own spelling";
  // The name without blanks is ORDERTOTALAMOUNTNORTH, cut to 15 characters. South gives the same
  // 15, which is what brings the two items into conflict below.
  EXPECT_EQ(dialog.txtField, "ORDERTOTALAMOUN");
  EXPECT_EQ(dialog.txtHdr2, "Order Total Amount North");
  dialog.chooseType("Number");
  EXPECT_EQ(dialog.txtPicture, "999,999.99");
  ASSERT_EQ(dialog.cmdApply(), ItemControl::None);

  // A second dialog over the same request and dictionary, with just the expression check supplied.
  // It has to find the first item's field name in the dictionary.
  ItemEditLogic second;
  second.checkExpression = dialog.checkExpression;
  second.oRequest = r;
  second.oForm = &window;
  ASSERT_TRUE(second.create("New Data Item", app, true));
  second.txtName = "Order Total Amount South";
  second.leaveName();
  // The alias is not in the dictionary's list, so the alias box stays empty, and OK still accepts
  // the item.
  second.typeExpression("UPPER(elsewhere.f)");
  EXPECT_EQ(second.txtAlias, "") << "an alias the dictionary does not know is not kept";
  second.txtGroup = "Money";
  ASSERT_EQ(second.cmdApply(), ItemControl::None);

  EXPECT_EQ(itemText("Order Total Amount North", "FieldName"), "ORDERTOTALAMOUN");
  // The last letter gives way to the digit 1, which keeps the name at 15 characters.
  EXPECT_EQ(itemText("Order Total Amount South", "FieldName"), "ORDERTOTALAMOU1");
  EXPECT_EQ(itemText("Order Total Amount North", "FieldType"), "Number");
  EXPECT_EQ(itemText("Order Total Amount North", "Alias1"), "SALES");
  // The sort expression was never entered; a new item takes it from its expression.
  EXPECT_EQ(itemText("Order Total Amount North", "SortExpression"), "UPPER(sales.f)");
  EXPECT_EQ(columns(*r), (Texts{"Order Total Amount North", "Order Total Amount South"}));

  // An expression never typed into (copied from another item) gets a generated name.
  dupAnswer = "Price Copy~Amount";
  // The answer holds the new name before the tilde and the item to copy after it. This dialog gets
  // no request, so OK works on the dictionary alone.
  ItemEditLogic third;
  third.dupItem = dialog.dupItem;
  third.checkExpression = dialog.checkExpression;
  third.uniqueName = dialog.uniqueName;
  ASSERT_TRUE(third.create("New Data Item", app, true));
  third.txtName = "Amount";
  // Amount exists, so leaving the name box asks the duplicate dialog, and its answer replaces the
  // name and fills in the copied item's expression and group.
  third.leaveName();
  EXPECT_EQ(dupAsked.back(), "NAME:Amount");
  EXPECT_EQ(third.txtName, "Price Copy");
  EXPECT_EQ(third.txtExpression, "f");
  EXPECT_EQ(third.txtGroup, "Money");
  ASSERT_EQ(third.cmdApply(), ItemControl::None);
  // "_" with the first seven letters of PriceCopy and the last five characters of the fixed unique
  // name, 2C3D4. The name is not derived in capitals here because typeExpression was never called.
  EXPECT_EQ(itemText("Price Copy", "FieldName"), "_PriceCo2C3D4");
}

TEST_F(ItemEditTest, NamesReachTheLookUpsAsValues) {
  auto r = request("Detail");
  ASSERT_TRUE(open(r, "New Data Item", true));
  // Quotes, operators and wildcards have to be compared as plain characters. If one of them took
  // part in the search, Amount would match and the duplicate dialog would be asked.
  for (const char* typed : {"x' OR 1=1", "Amount\" OR \"1\"=\"1", "Amoun*", "%"}) {
    dialog.txtName = typed;
    dialog.txtHdr2 = "x";
    dialog.leaveName();
    EXPECT_TRUE(dupAsked.empty()) << typed;
  }
  // This one must match: capitals and blanks at the end make no difference.
  dialog.txtName = "amount ";
  dialog.leaveName();
  EXPECT_EQ(dupAsked, (Texts{"NAME:amount"}));
  // Cancelling the duplicate dialog (it answers the name) empties the box.
  dupAnswer = model::padRight("amount", 28);
  // The answer is padded to 28 characters and in small letters, yet counts as the name just typed.
  // Keeping it would leave the box with a name that is already taken.
  dialog.leaveName();
  EXPECT_EQ(dialog.txtName, "");
  // A long name is kept, and compared, as its first 28 characters.
  dialog.txtName = "A name that is longer than twenty-eight characters";
  dialog.leaveName();
  // The cut falls after the t of "twenty-eight", the 28th character.
  EXPECT_EQ(dialog.txtName, "A name that is longer than t");
}

TEST_F(ItemEditTest, ANameTheDictionaryHoldsIsRefusedAndNothingChanges) {
  auto r = request("Detail");
  ASSERT_TRUE(open(r, "New Data Item", true));
  const std::string before = itemText("Amount", "Description");
  const size_t all = dictionaryCount();
  // Enter in the name box goes straight to OK, past the duplicate dialog.
  dialog.txtName = "Amount";
  // `leaveName` is left out on purpose, so the check inside OK is the one that stands between this
  // name and the stored item.
  dialog.typeExpression("f * 3");
  dialog.txtDesc = "Overwritten?";
  dialog.txtGroup = "Money";
  EXPECT_EQ(dialog.cmdApply(), ItemControl::Name);
  EXPECT_TRUE(said("Data Item Already Exists"));
  EXPECT_FALSE(dialog.closed);
  // The dialog stays in its adding state, so a corrected name can be stored with the next OK.
  EXPECT_TRUE(dialog.lAdding);
  EXPECT_EQ(dictionaryCount(), all);
  EXPECT_EQ(itemText("Amount", "Description"), before);
  // The typed expression and description must not have reached the stored item, not even in part.
  EXPECT_EQ(itemText("Amount", "ReportExpression"), "f");
  EXPECT_TRUE(columns(*r).empty());
}

TEST_F(ItemEditTest, AnAggregateIsStoredButNotAddedToADetailRequest) {
  struct Case {
    const char* type;
    bool added;
  };
  for (const Case& c : {Case{"Detail", false}, Case{"Summary", true}}) {
    SCOPED_TRACE(c.type);
    host->clearShown();
    // A new dialog for each request type, so nothing carries over. The item name also holds the
    // type, because the dictionary keeps the item of the first pass and would refuse the same name
    // again.
    ItemEditLogic d;
    d.checkExpression = dialog.checkExpression;
    auto r = request(c.type);
    d.oRequest = r;
    d.oForm = &window;
    ASSERT_TRUE(d.create("New Data Item", app, true));
    const std::string name = std::string("Total ") + c.type;
    d.txtName = name;
    d.leaveName();
    // The SUM makes the item an aggregate. That decides both the stored flag and whether the
    // column may be added.
    d.typeExpression("SUM(f)");
    ASSERT_TRUE(d.leaveExpression());
    d.txtGroup = "Money";
    // OK succeeds in both cases. For a Detail request the item is stored and the message explains
    // why no column appears.
    ASSERT_EQ(d.cmdApply(), ItemControl::None);
    EXPECT_TRUE(model::isTrue([&] {
      Value v;
      item(name.c_str())->getProperty("Aggregate", v);
      return v;
    }()));
    EXPECT_EQ(columns(*r), c.added ? Texts{name} : Texts{});
    EXPECT_EQ(said("It may not be added to a Detail request."), !c.added);
  }
}

TEST_F(ItemEditTest, TheExpressionIsCheckedOnlyAfterItChanged) {
  // The sort expression is the same as the item's expression, f, and the filter is not. The last
  // part of the test depends on that difference.
  storeItem("Amount", {{"SortExpression", text("f")}, {"FilterWhere", text("f > 0")}});
  auto r = request("Detail", {"Amount"});
  ASSERT_TRUE(open(r, "Amount", false));
  EXPECT_TRUE(dialog.leaveExpression());
  EXPECT_TRUE(checked.empty()) << "an unchanged expression is not checked";

  // Failing on the data: No puts the old expression back and keeps the focus.
  evaluates = false;
  dialog.typeExpression("f + nope");
  // No refuses the expression. Leaving the box then fails, and the text goes back to the last
  // accepted one.
  host->queue(rt::Answer::caption("No"));
  EXPECT_FALSE(dialog.leaveExpression());
  EXPECT_TRUE(said("could not be evaluated and has generated the following error"));
  EXPECT_EQ(dialog.txtExpression, "f");
  // Yes accepts it.
  dialog.typeExpression("f + nope");
  host->queue(rt::Answer::caption("Yes"));
  EXPECT_TRUE(dialog.leaveExpression());
  // The check also receives the item's alias, here the one already stored.
  EXPECT_EQ(checked.back(), "f + nope|SALES");

  // What does not compile, or would write, is never accepted and never run.
  for (const char* bad : {"f +", "MESSAGEBOX('shown')", "IIF(.F., MESSAGEBOX('shown'), f)"}) {
    SCOPED_TRACE(bad);
    host->clearShown();
    // Counted before the attempt: these expressions must be refused before the check that
    // evaluates them is reached. The IIF case shows that a call in a branch that would not run is
    // refused too.
    const size_t asked = checked.size();
    dialog.typeExpression(bad);
    EXPECT_FALSE(dialog.leaveExpression());
    EXPECT_TRUE(said("cannot be used"));
    EXPECT_EQ(checked.size(), asked);
    // OK refuses on its own as well, so an expression that was typed but never left cannot get
    // through.
    EXPECT_EQ(dialog.cmdApply(), ItemControl::Expression);
  }
  // The text "shown" could appear just if MESSAGEBOX had been run.
  for (const std::string& m : host->texts(rt::Shown::Kind::Message)) EXPECT_NE(m, "shown");

  // A new expression replaces the sort expression that was the old one, and leaves another alone.
  evaluates = true;
  dialog.typeExpression("f * 100");
  // Accepting f * 100 leads OK to change the sort expression along with it, because that was equal
  // to the old f. The filter f > 0 was different and stays.
  ASSERT_TRUE(dialog.leaveExpression());
  ASSERT_EQ(dialog.cmdApply(), ItemControl::None);
  EXPECT_EQ(itemText("Amount", "ReportExpression"), "f * 100");
  EXPECT_EQ(itemText("Amount", "SortExpression"), "f * 100");
  EXPECT_EQ(itemText("Amount", "FilterWhere"), "f > 0");
}

TEST_F(ItemEditTest, TheEditButtonTakesWhatTheEditorChose) {
  auto r = request("Detail");
  ASSERT_TRUE(open(r, "New Data Item", true));
  dialog.txtName = "Unit (Cost)";
  std::vector<std::string> opened;
  dialog.nativeEngine = [] { return true; };
  dialog.expressionEditor = [&](const std::string& e, const std::string& title, const std::string& type) {
    opened.push_back(e + "|" + title + "|" + type);
    EditedExpression out;
    // Marks the editor's result as accepted, so the dialog takes over the expression and the type
    // with it.
    out.confirmed = true;
    out.expression = "sales.f / 2";
    out.type = "Numeric";
    return out;
  };
  EXPECT_EQ(dialog.pressEdit(), ItemControl::Sample);
  // Nothing has been entered yet, so the expression and the type go to the editor empty, and the
  // item's name serves as the title.
  EXPECT_EQ(opened, (Texts{"|Unit (Cost)|"}));
  EXPECT_TRUE(dialog.lExpChanged);
  // The editor says Numeric where the dialog's list says Number, so the type has to be translated.
  // Picture and summary then follow from the translated type.
  EXPECT_EQ(dialog.cboType, "Number");
  EXPECT_EQ(dialog.cDataType, "Number");
  EXPECT_EQ(dialog.txtPicture, "999,999.99");
  EXPECT_EQ(dialog.txtSample, "5");
  EXPECT_EQ(dialog.cboSummary, E::Sum);
  EXPECT_EQ(dialog.txtAlias, "SALES");
  // The strict form of the field name, without the parentheses of "Unit (Cost)".
  EXPECT_EQ(dialog.txtField, "UNITCOST");

  // Another engine: the zoom editor, and nothing else changes.
  dialog.nativeEngine = [] { return false; };
  // This editor returns a text and no type, so type, picture and field name have nothing to follow
  // and stay as they were.
  dialog.zoomEditor = [&](const std::string& e, const std::string& title) -> std::optional<std::string> {
    opened.push_back(e + "|" + title);
    return std::string("sales.f / 3");
  };
  EXPECT_EQ(dialog.pressEdit(), ItemControl::None);
  // It opens on the expression the first editor left, under a fixed title instead of the item's
  // name.
  EXPECT_EQ(opened.back(), "sales.f / 2|Data Item Expression");
  EXPECT_EQ(dialog.txtExpression, "sales.f / 3");
}

TEST_F(ItemEditTest, FontsOnTheItemAndTheColumn) {
  auto r = request("Detail", {"Amount"});
  // The font is set on the column alone. The dialog goes by the item, so it still reports the
  // default font.
  r->columns()->column(1)->setProperty("FontName", text("Courier New"));
  ASSERT_TRUE(open(r, "Amount", false));
  ASSERT_TRUE(dialog.lDefaultFont);
  EXPECT_EQ(dialog.fontCaption, "Arial, 10 N (Default)");

  // OK without a font: the item keeps none and the column's font is cleared.
  ASSERT_EQ(dialog.cmdApply(), ItemControl::None);
  EXPECT_EQ(itemText("Amount", "FontName"), "");
  // The column follows the item on OK, so its own Courier New is lost although the user never
  // touched the font.
  EXPECT_EQ(model::trimmedRight(r->columns()->column(1)->text("FontName")), "");

  ASSERT_TRUE(open(r, "Amount", false));
  fontAnswer = "Arial,10 pt,B,0";
  dialog.GetFont();
  // With no font stored, the font dialog is asked with Default, size 8, no styles and colour 0.
  EXPECT_EQ(fontAsked, "Default,8,,0");
  EXPECT_EQ(dialog.fontCaption, "Arial 10 pt (Bold)");
  ASSERT_EQ(dialog.cmdApply(), ItemControl::None);
  EXPECT_EQ(itemText("Amount", "FontName"), "Arial");
  EXPECT_EQ(model::numberProperty(item("Amount"), "FontSize"), 10);
  // The item keeps bold as a flag of its own, while the column below keeps the style as letters,
  // so both forms must be written.
  EXPECT_TRUE(model::isTrue([&] {
    Value v;
    item("Amount")->getProperty("FontBold", v);
    return v;
  }()));
  auto column = r->columns()->column(1);
  EXPECT_EQ(model::trimmedRight(column->text("FontName")), "Arial");
  EXPECT_EQ(model::trimmedRight(column->text("FontStyle")), "B");

  // Reopened it shows the item's font; "Default" clears it again.
  ASSERT_TRUE(open(r, "Amount", false));
  EXPECT_FALSE(dialog.lDefaultFont);
  // On loading the caption is put together differently from the one after a choice: "Arial, 10"
  // against "Arial 10 pt (Bold)".
  EXPECT_EQ(dialog.fontCaption, "Arial, 10");
  fontAnswer = "Default";
  dialog.GetFont();
  // The stored font is what the font dialog starts from, styles and colour included.
  EXPECT_EQ(fontAsked, "Arial,10,B,0");
  EXPECT_EQ(dialog.fontCaption, "Default");
  ASSERT_EQ(dialog.cmdApply(), ItemControl::None);
  EXPECT_EQ(itemText("Amount", "FontName"), "");

  // A damaged answer changes nothing.
  ASSERT_TRUE(open(r, "Amount", false));
  // With a semicolon there is one part instead of four, so the answer counts as Cancel and the
  // default stays.
  fontAnswer = "Arial;10";
  dialog.GetFont();
  EXPECT_TRUE(dialog.lDefaultFont);

  // On a label request, the one being edited, the font dialog offers no colour.
  auto labels = request("Detail", {"Amount"});
  // Set before opening. The colour -1 tells the font dialog to offer none, where 0 is a real
  // colour.
  labels->set("OutputType", text("Labels"));
  ASSERT_TRUE(open(labels, "Amount", false));
  dialog.GetFont();
  EXPECT_EQ(fontAsked, "Default,8,,-1");
}

TEST_F(ItemEditTest, UnderAnotherUsersLockOnlyTheDictionaryChanges) {
  auto r = request("Summary", {"Amount"});
  // The lock is set while the request still belongs to its first user; then the user changes to
  // BOB, who is held back by it.
  r->set("LockDataItems", Value::logical(true));
  set("pf_user", text("BOB"));
  app->addProperty("UserLogon", text("BOB"));
  ASSERT_TRUE(open(r, "Amount", false));
  ASSERT_TRUE(dialog.requestReadOnly());
  dialog.txtHdr1 = "Changed Header";
  ASSERT_EQ(dialog.cmdApply(), ItemControl::None);
  EXPECT_EQ(itemText("Amount", "Header1"), "Changed Header");
  // The new header reached the dictionary, but the locked request's column keeps the old one.
  EXPECT_EQ(model::trimmedRight(r->columns()->column(1)->text("Header1")), "Amount");

  ASSERT_TRUE(open(r, "New Data Item", true));
  fillNew("Bob's Item", "f * 4");
  // OK reports success although no column is added: the lock limits the request, not the
  // dictionary. The apostrophe in the name must survive storing and finding.
  ASSERT_EQ(dialog.cmdApply(), ItemControl::None);
  EXPECT_TRUE(item("Bob's Item"));
  EXPECT_EQ(itemText("Bob's Item", "Creator"), "BOB");
  EXPECT_EQ(columns(*r), (Texts{"Amount"}));
}

TEST_F(ItemEditTest, EditFullDefinitionPassesTheItemAndLoadsItAgain) {
  auto r = request("Detail", {"Amount"});
  // Set before opening, because the button's visibility is decided while the dialog loads.
  dialog.adminAvailable = [] { return true; };
  std::vector<std::vector<Value>> ran;
  dialog.runAdmin = [&](const std::vector<Value>& args) {
    ran.push_back(args);
    // Changes the item as the program would, behind the dialog's back. The new description can
    // reach the box just by loading the item again after the run.
    storeItem("Amount", {{"Description", text("Changed by the program")}});
    return true;
  };
  ASSERT_TRUE(open(r, "Amount", false));
  EXPECT_TRUE(dialog.editFullVisible);
  dialog.editFull();
  ASSERT_EQ(ran.size(), 1u);
  ASSERT_EQ(ran[0].size(), 6u);
  EXPECT_EQ(ran[0][0].asString(), "REQUEST DATA ITEMS");
  EXPECT_TRUE(ran[0][1].asLogical());
  // The item is passed by name, so the program and the dialog meet in the dictionary.
  EXPECT_EQ(ran[0][2].asString(), "Amount");
  EXPECT_EQ(ran[0][3].asNumber(), 1);
  EXPECT_EQ(dialog.txtDesc, "Changed by the program");

  ASSERT_TRUE(open(r, "New Data Item", true));
  // An item that is not stored yet has no name the program could look up.
  EXPECT_FALSE(dialog.editFullVisible) << "not while creating";
}

// The dialog opens beside its caller: a 300x200 dialog on a 1000x800 screen.
TEST(ItemDialogPlacement, BesideTheCallerAndKeptOnTheScreen) {
  // Rectangles are left, top, width and height.
  const PlaceRect screen{0, 0, 1000, 800};
  struct Case {
    const char* what;
    PlaceRect caller;
    CallerKind kind;
    PlacePoint at;
  };
  // A label puts the dialog 10 to its left and a dialog's height above: 400 - 10 = 390 and 500 -
  // 200 = 300. A band puts it at its right edge, a control at its lower right corner. Then the
  // place is kept on the screen: 50 - 200 = -150 becomes 0, and 900 + 300 passes 1000, so the left
  // edge becomes 700.
  const Case cases[] = {
      {"above and a little left of a label", {400, 500, 80, 20}, CallerKind::PreviewLabel, {390, 300}},
      {"right of a band, level with its top", {0, 300, 600, 60}, CallerKind::Band, {600, 300}},
      {"right of and below a button", {100, 100, 70, 25}, CallerKind::Control, {170, 125}},
      {"a label at the top: pulled down", {400, 50, 80, 20}, CallerKind::PreviewLabel, {390, 0}},
      {"a label at the left: pulled right", {5, 500, 80, 20}, CallerKind::PreviewLabel, {0, 300}},
      {"a wide band: pulled back from the right", {0, 300, 900, 60}, CallerKind::Band, {700, 300}},
      {"a button low on the screen: pulled up", {100, 700, 70, 25}, CallerKind::Control, {170, 600}},
      {"a button at the bottom right corner", {950, 780, 40, 20}, CallerKind::Control, {700, 600}},
  };
  for (const Case& c : cases) EXPECT_EQ(placeBesideCaller(c.caller, c.kind, 300, 200, screen), c.at) << c.what;
  // A screen that does not start at 0 (a second monitor) keeps the dialog on it.
  EXPECT_EQ(placeBesideCaller({1010, 10, 50, 20}, CallerKind::PreviewLabel, 300, 200, {1000, 0, 800, 600}),
            (PlacePoint{1000, 0}));
  // A dialog larger than the screen keeps its top left corner in view.
  EXPECT_EQ(placeBesideCaller({100, 100, 70, 25}, CallerKind::Control, 1200, 900, screen), (PlacePoint{0, 0}));
}

}  // namespace
}  // namespace workbench
