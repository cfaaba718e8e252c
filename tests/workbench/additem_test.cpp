// Adding a data item as a column through the one routine every opener uses.
#include "workbench/additem.h"

#include <gtest/gtest.h>

#include "model/crqstfilter.h"
#include "model/lineitems.h"
#include "model/odataitem.h"
#include "../ui/uitest.h"
#include "summaryrequests.h"
#include "ui/basecontrols.h"
#include "ui/showmodal.h"
#include "workbench/detailband.h"
#include "workbench/vxoversized.h"

namespace workbench {
namespace {

using model::testing::text;

using summarytest::Switches;

// Checks how a data item becomes a column of a request: what the answer to the overflow question
// changes, when that question is asked, how memo, calculated and associated items are treated, and
// who may add or drop at all. The fixture builds a portrait column request over a dictionary
// extended with the items the tests need. Tests add through a helper that gives a fixed answer and
// counts the questions, or call the routines directly. The second-line switch is passed to the
// code under test, which can change it, so it carries over from one add to the next until a test
// resets it.
class AddItemTest : public summarytest::SummaryFixture {
 protected:
  AddItemTest() {
    appendNotesAndWide();
    // The carrier serves only to turn the two names into the stored text of an associated items
    // list, which the Dealer record then holds between its tags.
    auto carrier = std::make_shared<model::odataitem>();
    auto list = std::dynamic_pointer_cast<model::namelist>(model::objectProperty(carrier, "AssociatedItems"));
    list->Add("Name");
    list->Add("Region");
    appendItem("Dealer", "C", 10, "<AssociatedItems>" + carrier->getassociateditems() + "</AssociatedItems>");
    // Loaded after the items are appended, so that the tests can add them by name.
    app->loaditems();
    request = portraitColumns();
  }

  // Adds through the routine with a scripted Page Width Exceeded answer, counting the questions.
  AddedItem add(const std::string& name, const std::string& calculation = {}, rt::Value answer = text("")) {
    // The answer is copied into the callback, while the count is kept in the fixture. A count of 0
    // afterwards means the routine decided without asking.
    return addDataItem(*request, autoSecondLine, name, calculation, [&, answer](const rt::ObjectRef& r) {
      EXPECT_EQ(r.get(), request.get());
      ++asked;
      return answer;
    });
  }
  std::vector<std::string> captions() const {
    std::vector<std::string> out;
    for (size_t n = 1; n <= request->columns()->Count(); ++n)
      out.emplace_back(rt::chars::trim(request->columns()->column(n)->text("DataItemName")));
    return out;
  }
  // Removes column 1 until none is left, since the rest move up. A failed removal returns from
  // this helper, which keeps the loop from going round forever, but the calling test goes on.
  void clearColumns() {
    while (request->columns()->Count() > 0) ASSERT_TRUE(request->columns()->remove(rt::Value::number(1)));
  }
  // Needs at least one column, because columns are numbered from 1 and an empty request would ask
  // for column 0.
  std::shared_ptr<model::crqstitem> last() const { return request->columns()->column(request->columns()->Count()); }

  std::shared_ptr<model::orequest> request;
  std::shared_ptr<Switches> preference;
  bool autoSecondLine = false;
  int asked = 0;
};

TEST_F(AddItemTest, TheAnswerToAnOverflowDecidesWhereTheColumnGoes) {
  struct Case {
    const char* what;
    rt::Value answer;
    bool added, line2, fitToPage;
    double orientation;
  } cases[] = {
      {"line 2", text("LINE2"), true, true, false, 1},
      {"answer upper-cased", text("line2"), true, true, false, 1},
      {"autosize", text("AUTOSIZE"), true, false, true, 1},
      {"landscape", text("LANDSCAPE"), true, false, false, 2},
      {"autosize and landscape", text("AUTOSIZELANDSCAPE"), true, false, true, 2},
      {"OK with nothing ticked", text(""), true, false, false, 1},
      {"cancel", text("Cancel"), false, false, false, 1},
      {"not text", rt::Value::number(1), false, false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clearColumns();
    // An earlier case may have left the request in landscape or fitted to the page, and in either
    // state Wide is added without a question. Both are set back so that each case asks exactly
    // once.
    request->set("Orientation", rt::Value::number(1));
    request->set("FitToPage", rt::Value::logical(false));
    autoSecondLine = false;
    asked = 0;
    // An empty text still adds the column and changes nothing else, whereas Cancel and a value
    // that is not text keep it out.
    EXPECT_EQ(add("Wide", {}, c.answer).added, c.added);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(captions(), c.added ? std::vector<std::string>{"Wide"} : std::vector<std::string>{});
    if (c.added) {
      EXPECT_EQ(last()->flag("Line2"), c.line2);
    }
    // Choosing the second line is remembered beyond this one column: the switch is turned on for
    // later adds as well.
    EXPECT_EQ(autoSecondLine, c.line2);
    EXPECT_EQ(request->flag("FitToPage"), c.fitToPage);
    EXPECT_EQ(request->number("Orientation"), c.orientation);
  }
}

TEST_F(AddItemTest, AnOverflowAsksOnlyOnAPortraitColumnReportThatDoesNotFit) {
  struct Case {
    const char* what;
    const char* outputType;
    bool fitToPage;
    double orientation;
    bool autoLine2;
  } cases[] = {
      {"second line already chosen", "Report-Columns", false, 1, true},
      {"a form", "Report-Form", false, 1, false},
      {"fitted to the page", "Report-Columns", true, 1, false},
      {"landscape", "Report-Columns", false, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clearColumns();
    request->set("OutputType", text(c.outputType));
    request->set("FitToPage", rt::Value::logical(c.fitToPage));
    request->set("Orientation", rt::Value::number(c.orientation));
    autoSecondLine = c.autoLine2;
    asked = 0;
    // The answer waiting is Cancel, so a question asked by mistake would show twice, as a count of
    // 1 and as a column that was not added.
    EXPECT_TRUE(add("Wide", {}, text("Cancel")).added);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(last()->flag("Line2"), c.autoLine2);
  }
  // A narrow item on an empty page fits, and a name the dictionary does not hold is neither measured
  // nor added.
  request->set("OutputType", text("Report-Columns"));
  // Portrait and unfitted, with the second-line switch still off from the last case, so an item
  // that is too wide would bring up the question here.
  request->set("FitToPage", rt::Value::logical(false));
  request->set("Orientation", rt::Value::number(1));
  clearColumns();
  asked = 0;
  EXPECT_TRUE(add("Price", {}, text("Cancel")).added);
  EXPECT_FALSE(add("No Such Item", {}, text("")).added);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(captions(), std::vector<std::string>{"Price"});
}

TEST_F(AddItemTest, MemoItemsCannotBeGroupedOnSummaryOrCrossTabRequests) {
  for (const char* type : {"Summary", "Cross-Tab"}) {
    SCOPED_TRACE(type);
    request->set("RequestType", text(type));
    host->clearShown();
    EXPECT_FALSE(add("Notes").added);
    EXPECT_EQ(messages(), std::vector<std::string>{
                              "Sorry but you cannot use memo fields for summary or cross-tab requests."});
    EXPECT_TRUE(captions().empty());
  }
  request->set("RequestType", text("Detail"));
  // A detail request takes the memo item, but adding it turns Distinct off, so the flag is set
  // first to make that visible.
  request->filters()->Distinct = true;
  EXPECT_TRUE(add("Notes").added);
  EXPECT_FALSE(request->filters()->Distinct);
}

TEST_F(AddItemTest, CalculatedColumnsAndAssociatedItems) {
  request->set("RequestType", text("Summary"));
  // Fitted to the page, so the widths of the columns added here raise no overflow question.
  request->set("FitToPage", rt::Value::logical(true));
  EXPECT_TRUE(add("Quantity", "Distinct Count").added);
  EXPECT_EQ(last()->number("ReportWidth"), 15);
  EXPECT_TRUE(add("Wide", "Distinct Count").added);
  EXPECT_EQ(last()->number("ReportWidth"), 120);
  EXPECT_TRUE(add("Price", "Sum").added);
  EXPECT_EQ(last()->number("ReportWidth"), 10);
  // The request refuses the same calculation twice.
  EXPECT_FALSE(add("Price", "Sum").added);

  clearColumns();
  request->set("RequestType", text("Detail"));
  const AddedItem dealer = add("Dealer");
  EXPECT_TRUE(dealer.added);
  EXPECT_TRUE(dealer.hadAssociatedItems);
  // One call gives three columns: Dealer itself, then the two names of its associated list in list
  // order.
  EXPECT_EQ(captions(), (std::vector<std::string>{"Dealer", "Name", "Region"}));
  EXPECT_FALSE(add("Price").hadAssociatedItems);
}

TEST_F(AddItemTest, TheQuestionIsThePageWidthExceededDialog) {
  ui::testing::offscreenApp();
  // No answer callback is passed in this test, so the routine opens the dialog itself. Landscape
  // is unticked by hand to keep the orientation at 1 whatever the box starts with.
  ui::queueFormStep([](QDialog& form) {
    auto& d = dynamic_cast<vxoversized&>(form);
    d.chkSecondLine->setChecked(true);
    d.chkLandscape->setChecked(false);
    d.cmdOK->click();
  });
  EXPECT_TRUE(addDataItem(*request, autoSecondLine, "Wide").added);
  EXPECT_EQ(ui::pendingFormSteps(), 0u);
  EXPECT_TRUE(last()->flag("Line2"));
  EXPECT_TRUE(autoSecondLine);
  EXPECT_EQ(request->number("Orientation"), 1);
  // Closed with the close box: nothing added.
  autoSecondLine = false;
  // Wide has to be absent again and the switch off; with the switch on, the item would go to the
  // second line without the dialog being opened. No step is queued this time, which leaves the
  // form to be closed unanswered.
  clearColumns();
  EXPECT_FALSE(addDataItem(*request, autoSecondLine, "Wide").added);
  EXPECT_TRUE(captions().empty());
}

// Rows of the Data Items tab dropped on the detail band.
TEST_F(AddItemTest, DroppedRowsAddInListOrder) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    // A drop on the left half puts the rows themselves in front of Price, but not their associated
    // items: Dealer goes first while Name and Region stay behind Price.
    bool leftHalf;
    const char* requestType;
    // Counts rows rather than columns, so Dealer gives 1 although three columns are added.
    int added;
    std::vector<std::string> columns;
    bool memoMessage;
  } cases[] = {
      {"right half", {"Name", "Region"}, false, "Detail", 2, {"Price", "Name", "Region"}, false},
      {"left half: first row first", {"Name", "Region"}, true, "Detail", 2, {"Name", "Region", "Price"}, false},
      {"already a column", {"Price", "Name"}, true, "Detail", 0, {"Price"}, false},
      {"a text that names no item", {"Nobody"}, false, "Detail", 0, {"Price"}, false},
      {"memo on a summary stops the rest", {"Notes", "Name"}, false, "Summary", 0, {"Price"}, true},
      {"associated items come along", {"Dealer"}, true, "Detail", 1, {"Dealer", "Price", "Name", "Region"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clearColumns();
    request->set("RequestType", text("Detail"));
    // Price goes in while the request is still a detail one, and the type under test is set
    // afterwards, so every case starts from the same single column.
    ASSERT_TRUE(request->columns()->additem("Price"));
    request->set("RequestType", text(c.requestType));
    host->clearShown();
    EXPECT_EQ(dropDataItems(*request, autoSecondLine, c.rows, c.leftHalf, [](const rt::ObjectRef&) {
                return text("");
              }),
              c.added);
    // A refused row ends the drop: with Price already a column, Name from the same drop is not
    // added either.
    EXPECT_EQ(captions(), c.columns);
    EXPECT_EQ(!messages().empty(), c.memoMessage);
  }
}

TEST_F(AddItemTest, LockedDataItemsRefuseDropsAndNewItems) {
  preference = std::make_shared<Switches>();
  // The right is granted, so what stops BOB below is the lock and not a missing privilege; ANN
  // passes with the same settings.
  preference->addProperty("AccessDataItems", rt::Value::logical(true));
  app->addProperty("Preference", rt::Value::object(preference));
  request->set("LockDataItems", rt::Value::logical(true));
  set("pf_user", text("BOB"));
  EXPECT_FALSE(detailEditable(*request));
  EXPECT_FALSE(offersNewDataItem(*request));
  EXPECT_EQ(dropDataItems(*request, autoSecondLine, {"Name"}, false), 0);
  EXPECT_TRUE(captions().empty());
  set("pf_user", text("ANN"));
  EXPECT_TRUE(offersNewDataItem(*request));
  EXPECT_EQ(dropDataItems(*request, autoSecondLine, {"Name"}, false), 1);
}

TEST_F(AddItemTest, NewDataItemsNeedTheRight) {
  struct Case {
    // Without overrides the right in the preference set decides, even against the user's own:
    // false, false, true is refused. With overrides the user's right counts, so true, true, false
    // is refused although the set grants it.
    bool setRight, overrides, userRight, offered;
  } cases[] = {
      {true, false, false, true},
      {false, false, true, false},
      {true, true, false, false},
      {true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.setRight << c.overrides << c.userRight);
    preference = std::make_shared<Switches>();
    preference->addProperty("AccessDataItems", rt::Value::logical(c.setRight));
    auto user = std::make_shared<Switches>();
    user->addProperty("OverridePrivileges", rt::Value::logical(c.overrides));
    user->addProperty("AccessDataItems", rt::Value::logical(c.userRight));
    app->addProperty("Preference", rt::Value::object(preference));
    app->addProperty("User", rt::Value::object(user));
    EXPECT_EQ(offersNewDataItem(*request), c.offered);
  }
}

TEST_F(AddItemTest, ACustomLayoutWarnsOncePerRequest) {
  EXPECT_TRUE(passLayoutWarning(*request)) << "no custom layout, no question";
  EXPECT_TRUE(messages().empty());
  request->set("Layout", text("SALES.FRX"));
  // Queued ahead because the question is answered while passLayoutWarning runs. One answer is
  // enough, since the second call returns true without showing a message.
  host->queue(rt::Answer::caption("Cancel"));
  EXPECT_FALSE(passLayoutWarning(*request));
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("foreign (custom) layout"), std::string::npos);
  EXPECT_TRUE(passLayoutWarning(*request)) << "asked once, whatever the answer";
  EXPECT_EQ(messages().size(), 1u);
}

}  // namespace
}  // namespace workbench
