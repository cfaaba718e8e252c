// The item appearance dialog's logic over a small dictionary: the summary entry a column shows, what Apply
// writes into the column and the dictionary item, the comparison behind "Restore defaults", the fonts, the
// rights and the request's lock.
#include <gtest/gtest.h>

#include "dataitemsfixture.h"
#include "model/odataitem.h"
#include "model/textrules.h"
#include "workbench/itemformat.h"

namespace workbench {
namespace {

using dataitemstest::DataItemsFixture;
using dataitemstest::Texts;
using model::testing::text;
using rt::Value;
using E = SummaryEntry;

// One dialog object serves a whole test, and open() starts it afresh for each opening. Its font
// callback captures the fixture itself, so a test steers the font dialog through fontAnswer and
// reads the question back from fontAsked.
class ItemFormatTest : public DataItemsFixture {
 protected:
  ItemFormatTest() {
    // Size and colour are cut to whole numbers before joining, so a test can compare the question
    // as plain text such as "Arial,8,,0".
    dialog.fontDialog = [this](const std::string& name, double size, const std::string& styles, double color) {
      fontAsked = name + "," + std::to_string(static_cast<int>(size)) + "," + styles + "," + std::to_string(static_cast<int>(color));
      return fontAnswer;
    };
  }
  // Looked up by name on each call instead of being kept, so an assertion after Apply reads the
  // item as the application holds it then.
  rt::ObjectRef item(const char* name) { return model::findItemIn(app, name); }
  // The dialog opened by the design window on column n of the request.
  std::shared_ptr<model::crqstitem> open(const std::shared_ptr<model::orequest>& r, size_t n) {
    auto column = r->columns()->column(n);
    // A new object drops whatever an earlier opening in the same test left behind. That includes
    // the callback from the constructor, which therefore has to be set again.
    dialog = ItemFormatLogic();
    dialog.fontDialog = [this](const std::string& name, double size, const std::string& styles, double color) {
      fontAsked = name + "," + std::to_string(static_cast<int>(size)) + "," + styles + "," + std::to_string(static_cast<int>(color));
      return fontAnswer;
    };
    // Window and request are in place before Requery reads the column. The window records its
    // calls, which is where the tests find "Requery 0".
    dialog.oForm = &window;
    dialog.oRequest = r;
    // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function that
    // returns void.
    EXPECT_TRUE(dialog.Requery(column, app));
    return column;
  }

  ItemFormatLogic dialog;
  // The fixture is built anew for each test, so the answer goes back to "Cancel" and none set by
  // one test reaches the next.
  std::string fontAsked, fontAnswer = "Cancel";
};

TEST_F(ItemFormatTest, TheEntryANumericColumnShows) {
  // The code 3 is there for the case with "O" below, the one expected to show Average.
  storeItem("Amount", {{"SubTotal", text("O")}, {"SummaryCalculation", Value::number(3)}});
  struct Case {
    double custom;
    const char* subtotal;
    // Empty means that no entry of the list is chosen, which differs from None, an entry of its
    // own.
    std::optional<E> shown;
  };
  // A custom calculation other than 0 outweighs the subtotal: -1 gives None in spite of "Yes", and
  // 1 gives Count in spite of "No". At 0 the subtotal's letter decides, and the unknown "?"
  // selects nothing.
  for (const Case& c : std::vector<Case>{{-1, "Yes", E::None}, {1, "No", E::Count}, {0, "Y", E::Sum},
                                         {0, "O", E::Average}, {0, "N", E::None}, {0, "?", std::nullopt}}) {
    SCOPED_TRACE(std::to_string(c.custom) + " " + c.subtotal);
    auto r = request("Detail", {"Amount"});
    r->columns()->column(1)->setProperty("CustomCalculation", Value::number(c.custom));
    r->columns()->column(1)->setProperty("Subtotal", text(c.subtotal));
    open(r, 1);
    EXPECT_TRUE(dialog.summaryEnabled);
    EXPECT_EQ(dialog.cboSummary, c.shown);
  }
  // A text column has the list disabled, and Apply leaves its summary as it was.
  auto r = request("Detail", {"Region"});
  auto column = r->columns()->column(1);
  column->setProperty("SummaryLabel", text("Kept"));
  open(r, 1);
  EXPECT_FALSE(dialog.summaryEnabled);
  ASSERT_TRUE(dialog.Apply());
  EXPECT_EQ(column->text("SummaryLabel"), "Kept");
  EXPECT_EQ(column->number("CustomCalculation"), 0);
}

TEST_F(ItemFormatTest, ApplyWritesTheColumnAndTheItemByTheTable) {
  struct Case {
    // The column and the item store the same choice differently: Count is 1 with "Yes" on the
    // column but "O" with code 1 on the item, and None is -1 on the column but 0 on the item.
    E entry;
    double custom;
    const char* subtotal;
    const char* label;
    const char* itemSubTotal;
    double itemCode;
  };
  // The cases share one dictionary item, so their order matters: None comes after Count and must
  // bring the item's code from 1 back to 0.
  for (const Case& c : {Case{E::Count, 1, "Yes", "Count", "O", 1}, Case{E::None, -1, "No", "None", "N", 0},
                        Case{E::Sum, 2, "Yes", "Sum", "Y", 2}}) {
    SCOPED_TRACE(summaryRow(c.entry).text);
    auto r = request("Detail", {"Amount"});
    auto column = open(r, 1);
    ASSERT_TRUE(dialog.updateVisible);
    dialog.cboSummary = c.entry;
    dialog.chkUpdateDictionary = true;
    ASSERT_TRUE(dialog.Apply());
    EXPECT_EQ(column->number("CustomCalculation"), c.custom);
    EXPECT_EQ(column->text("Subtotal"), c.subtotal);
    EXPECT_EQ(column->text("SummaryLabel"), c.label);
    // Trimmed on the right so that padding in the stored text does not count as a difference.
    EXPECT_EQ(model::trimmedRight(model::textProperty(item("Amount"), "SubTotal")), c.itemSubTotal);
    EXPECT_EQ(model::numberProperty(item("Amount"), "SummaryCalculation"), c.itemCode);
    EXPECT_EQ(window.calls.back(), "Requery 0");
  }

  // A line number other than 1 puts the column on the second line; no font of its own stays none.
  auto r = request("Detail", {"Amount", "Region"});
  auto column = open(r, 2);
  ASSERT_TRUE(dialog.typeLine("2"));
  // A refused entry leaves the 2 typed before it in place. That is why Line2 still comes out set
  // below, although chkLine2 is cleared.
  EXPECT_FALSE(dialog.typeLine("x"));
  EXPECT_FALSE(dialog.typeLine("0"));
  dialog.chkLine2 = false;
  ASSERT_TRUE(dialog.Apply());
  EXPECT_TRUE(column->flag("Line2"));
  EXPECT_EQ(column->text("FontName"), "");

  // "Default" from the font dialog clears a font of the column's own.
  column->setProperty("FontName", text("Courier New"));
  // Only name and size are given, hence the empty style and the colour 0 in the font line "Courier
  // New, 12,,0".
  column->setProperty("FontSize", Value::number(12));
  open(r, 2);
  EXPECT_EQ(dialog.fontLine, "Courier New, 12,,0");
  fontAnswer = "Default";
  dialog.GetFont();
  EXPECT_EQ(dialog.fontLine, "Default");
  ASSERT_TRUE(dialog.Apply());
  EXPECT_EQ(column->text("FontName"), "");
  EXPECT_EQ(column->number("FontSize"), 0);
}

TEST_F(ItemFormatTest, AHiddenColumnShownAgainKeepsTheTypedWidth) {
  auto r = request("Detail", {"Amount Due"});
  auto column = r->columns()->column(1);
  column->setProperty("Hidden", Value::logical(true));
  open(r, 1);
  EXPECT_FALSE(dialog.chkShow);
  // The box is ticked first and the width typed after it, so the typed 20 has to survive both the
  // showing and Apply.
  dialog.chkShow = true;
  ASSERT_TRUE(dialog.typeWidth("20"));
  ASSERT_TRUE(dialog.Apply());
  EXPECT_FALSE(column->flag("Hidden"));
  EXPECT_EQ(column->number("ReportWidth"), 20) << "not the dictionary's 12";
}

TEST_F(ItemFormatTest, AZeroWidthIsAskedAbout) {
  auto r = request("Detail", {"Amount"});
  auto column = open(r, 1);
  // Seven characters, point included, which is the width the dialog falls back to after "No".
  dialog.txtSample = "12345.6";
  // Zero is accepted while typing and questioned only by Apply, whereas a negative width is
  // refused at once and leaves the zero standing.
  ASSERT_TRUE(dialog.typeWidth("0"));
  EXPECT_FALSE(dialog.typeWidth("-3"));
  // The question comes up inside Apply, so its answer has to be queued beforehand.
  host->queue(rt::Answer::caption("No"));
  EXPECT_FALSE(dialog.Apply());
  EXPECT_TRUE(said("It is not recommended to set the width of a data item to zero"));
  EXPECT_EQ(dialog.txtWidth, 7) << "the sample's length";
  EXPECT_EQ(column->number("ReportWidth"), 10) << "nothing written";
  EXPECT_FALSE(dialog.closed);

  // "No" replaced the zero with 7, so it is typed again before the question can come up a second
  // time.
  ASSERT_TRUE(dialog.typeWidth("0"));
  host->queue(rt::Answer::caption("Yes"));
  EXPECT_TRUE(dialog.Apply());
  EXPECT_EQ(column->number("ReportWidth"), 0);
}

TEST_F(ItemFormatTest, RestoreDefaultsFollowsEveryChange) {
  auto r = request("Detail", {"Amount", "Region"});
  open(r, 1);
  EXPECT_FALSE(dialog.restoreEnabled) << "the column matches its item";
  dialog.txtHdr1 = "Paid";
  dialog.optAlign = ItemAlign::Center;
  // The fields were set directly, so the comparison has to be called by hand. GetFont needs no
  // such call, as the font test shows.
  dialog.compare();
  EXPECT_TRUE(dialog.restoreEnabled);
  dialog.restoreDefaults();
  EXPECT_EQ(dialog.txtHdr1, "Amount");
  EXPECT_EQ(dialog.optAlign, ItemAlign::Right) << "the item's own alignment";
  EXPECT_FALSE(dialog.restoreEnabled);
  EXPECT_EQ(window.calls.back(), "Requery 0");
  EXPECT_EQ(model::trimmedRight(r->columns()->column(1)->text("Header1")), "Amount") << "restored values wait for Apply";

  // A column whose item the dictionary no longer holds has nothing to restore or give the dictionary.
  r->columns()->column(2)->setProperty("DataItemName", text("Gone"));
  open(r, 2);
  dialog.txtHdr1 = "Changed";
  dialog.compare();
  EXPECT_FALSE(dialog.restoreEnabled);
  EXPECT_FALSE(dialog.updateVisible);
  EXPECT_TRUE(dialog.Apply()) << "the column itself still changes";
  EXPECT_EQ(model::trimmedRight(r->columns()->column(2)->text("Header1")), "Changed");
}

TEST_F(ItemFormatTest, TheFontDialogsAnswers) {
  auto r = request("Detail", {"Amount"});
  auto column = open(r, 1);
  EXPECT_EQ(dialog.fontLine, "Arial, 10 N (Default)");
  // Four parts between commas: name, size with its unit, style letters and colour. They become
  // Arial, 10, bold and 255.
  fontAnswer = "Arial,10 pt,B,255";
  dialog.GetFont();
  EXPECT_EQ(fontAsked, "Arial,8,,0");
  EXPECT_EQ(dialog.font.name, "Arial");
  EXPECT_EQ(dialog.font.size, 10);
  EXPECT_TRUE(dialog.font.bold);
  EXPECT_EQ(dialog.font.color, 255);
  EXPECT_TRUE(dialog.restoreEnabled);
  // A damaged answer changes nothing.
  fontAnswer = "Arial;10";
  dialog.GetFont();
  EXPECT_EQ(dialog.font.color, 255);
  ASSERT_TRUE(dialog.Apply());
  EXPECT_EQ(column->text("FontStyle"), "B");
  EXPECT_EQ(column->number("FontColor"), 255);

  // On the label request being edited the font dialog offers no colour.
  auto labels = request("Detail", {"Amount"});
  labels->set("OutputType", text("Labels"));
  open(labels, 1);
  dialog.GetFont();
  // The text from the last comma onwards is the colour part, and -1 there stands for no colour on
  // offer.
  EXPECT_EQ(fontAsked.substr(fontAsked.rfind(',')), ",-1");
}

TEST_F(ItemFormatTest, RightsDecideWhatIsOffered) {
  struct Case {
    bool access, allowHide, overriding, userAccess;
    bool update, show;
  };
  // Without overriding, the preferences decide. With it the user's own rights do: the fourth case
  // offers nothing although both preferences allow it, and the fifth regains only the dictionary
  // update.
  for (const Case& c : {Case{true, true, false, false, true, true}, Case{false, true, false, false, false, true},
                        Case{true, false, false, false, true, false}, Case{true, true, true, false, false, false},
                        Case{true, true, true, true, true, false}}) {
    SCOPED_TRACE(::testing::Message() << c.access << c.allowHide << c.overriding << c.userAccess);
    preference->addProperty("AccessDataItems", Value::logical(c.access));
    preference->addProperty("AllowHide", Value::logical(c.allowHide));
    // A new user for each case. It gets no AllowHide, which is why the overriding cases do not
    // offer the Show box.
    auto user = std::make_shared<dataitemstest::Switches>();
    user->addProperty("OverridePrivileges", Value::logical(c.overriding));
    user->addProperty("AccessDataItems", Value::logical(c.userAccess));
    app->addProperty("User", Value::object(user));
    auto r = request("Detail", {"Amount"});
    auto column = open(r, 1);
    EXPECT_EQ(dialog.updateVisible, c.update);
    EXPECT_EQ(dialog.showVisible, c.show);
    if (!c.show) {
      // Cleared although the box is not on offer, to prove that Apply ignores it then.
      dialog.chkShow = false;
      ASSERT_TRUE(dialog.Apply());
      EXPECT_FALSE(column->flag("Hidden")) << "the hidden state stays";
    }
  }
  // A calculated column gives nothing to the dictionary.
  preference->addProperty("AllowHide", Value::logical(true));
  // This user overrides nothing, and the last case left AccessDataItems granted, so the calculated
  // column alone accounts for the missing update box.
  app->addProperty("User", Value::object(std::make_shared<dataitemstest::Switches>()));
  auto r = request("Summary");
  r->columns()->additem("Amount", false, "Sum");
  open(r, 1);
  EXPECT_FALSE(dialog.updateVisible);
}

TEST_F(ItemFormatTest, AFailingStoreIsReportedAndTheColumnWritten) {
  auto r = request("Detail", {"Amount"});
  auto column = open(r, 1);
  // Another user changes the item's record meanwhile.
  rt::WorkArea* items = rt::session().find("_VXITEMS");
  ASSERT_NE(items, nullptr);
  for (items->goTop(); !items->eof(); items->skip(1))
    if (model::trimmedRight(items->get("rdi_name").asString()) == "Amount") break;
  items->replace({{items->field("rdi_desc"), Value::memo("Changed elsewhere")}});
  dialog.txtHdr1 = "Amount Paid";
  dialog.chkUpdateDictionary = true;
  // Apply still succeeds: a failed dictionary store is reported but does not hold back the column.
  ASSERT_TRUE(dialog.Apply());
  EXPECT_TRUE(said("Data Item Was Changed by Another User"));
  EXPECT_EQ(column->text("Header1"), "Amount Paid");
}

TEST_F(ItemFormatTest, UnderAnotherUsersLockNothingIsApplied) {
  auto r = request("Detail", {"Amount"});
  r->set("LockDataItems", Value::logical(true));
  set("pf_user", text("BOB"));
  // The user is switched before the dialog opens, so the lock is already another user's when
  // applyEnabled is worked out.
  app->addProperty("UserLogon", text("BOB"));
  auto column = open(r, 1);
  EXPECT_FALSE(dialog.applyEnabled);
  dialog.txtHdr1 = "Changed";
  // Apply refuses by itself and does not rely on the disabled button.
  EXPECT_FALSE(dialog.Apply());
  EXPECT_EQ(model::trimmedRight(column->text("Header1")), "Amount");
}

// A 300 pixel wide appearance dialog over a main window 1000 pixels wide that starts at x = 50.
TEST(AppearanceDialogPlacement, NotPastTheMainWindowsRightEdge) {
  // The right edge lies at 50 + 1000 = 1050, so 750 is the last left position that fits a width of
  // 300. Beyond it the result is 50 + 1000 - 300 - 2 = 748.
  const PlaceRect main{50, 40, 1000, 700};
  struct Case {
    int wanted, left;
  };
  const Case cases[] = {
      {400, 400},   // well inside
      {750, 750},   // its right edge on the main window's
      {751, 748},   // one pixel past: the main window's width less the dialog's less 2
      {1200, 748},  // far past
  };
  for (const Case& c : cases) EXPECT_EQ(appearanceLeft(c.wanted, 300, main), c.left) << c.wanted;
}

}  // namespace
}  // namespace workbench
