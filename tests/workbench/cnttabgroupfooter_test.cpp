// The summaries pages and the Summary Calculation dialog as widgets: made through the layer classes, the
// rows and buttons they show, the keys of the additional list, and the dialog's controls following the
// chosen calculation.
#include "workbench/cnttabgroupfooter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "../ui/uitest.h"
#include "model/orequest.h"
#include "summaryrequests.h"
#include "ui/basecontrols.h"
#include "ui/designerbases.h"
#include "ui/newobj.h"
#include "workbench/frmeditsummary.h"

namespace workbench {
namespace {

using Texts = std::vector<std::string>;

// The texts keep the leading space that both lists put before each row, so expected rows read "
// Sum of Qty" where captions() gives "Sum of Qty".
Texts rows(const ui::vxlistbox* list) {
  Texts out;
  for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
  return out;
}

// The press goes straight to the widget, so it needs neither focus nor a visible window. sendEvent
// handles it before returning and takes no ownership, which is why the event can live on the
// stack.
void key(QWidget* w, int k) {
  QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
}

class SummaryWidgetsTest : public summarytest::SummaryFixture {
 protected:
  // The tests create their widgets as locals, after this body has run. A widget held as a member
  // here would be built before the application and abort.
  SummaryWidgetsTest() { ui::testing::offscreenApp(); }
  std::unique_ptr<frmeditsummary> dialog(const std::shared_ptr<model::orequest>& r, int group, int line) {
    shell::ObjectArgs args{rt::Value::object(r), rt::Value::number(group), rt::Value::number(line)};
    return ui::newobjAs<frmeditsummary>("frmeditsummary_rdf", "vxui", args);
  }
};

TEST_F(SummaryWidgetsTest, PagesShowTheirRowsAndButtons) {
  auto r = withGroups({"Region"});
  groupCalcs(*r, 1)->additem("Sum", "Amount");
  groupCalcs(*r, 1)->additem("Sum", "Qty");
  std::unique_ptr<cnttabgroupfooter> group = ui::newobjAs<cnttabgroupfooter>("cnttabgroupfooter_rdf", "vxui");
  // The total page is fetched through its base type. The dynamic_cast below proves that the class
  // name really produced the derived page.
  std::unique_ptr<cnttabgroupfooter> total = ui::newobjAs<cnttabgroupfooter>("cnttabtotalfooter_rdf", "vxui");
  ASSERT_NE(group, nullptr);
  ASSERT_NE(total, nullptr);
  ASSERT_NE(dynamic_cast<cnttabtotalfooter*>(total.get()), nullptr);
  EXPECT_EQ(group->Label1->text().toStdString(), kGroupHeadingBefore);
  EXPECT_EQ(total->Label1->text().toStdString(), kTotalHeading);

  group->Requery(r, 1);
  // The total page is handed group 1 as well, yet must report kGrandTotal below.
  total->Requery(r, 1);
  EXPECT_EQ(group->Label1->text().toStdString(), " When Region changes, show these calculations:");
  EXPECT_EQ(rows(group->lstSummary)[0], " Average of Amount");
  EXPECT_EQ(rows(group->lstCalcs), (Texts{" Sum of Amount", " Sum of Qty"}));
  EXPECT_EQ(total->nGroup(), kGrandTotal);
  EXPECT_FALSE(group->cmdRemove->isHidden());
  EXPECT_TRUE(total->cmdRemove->isHidden());
  // No list has a current row yet, so the three buttons that act on a row are disabled. cmdAdd
  // needs no row and is left out.
  for (ui::vxcmdbtn* b : {group->cmdRemove, group->cmdChange, group->cmdDelete}) EXPECT_FALSE(b->isEnabled());
  struct Help {
    ui::BaseControl* control;
    double number;
  };
  for (const Help& h : {Help{group->lstSummary, 1741}, Help{group->cmdAdd, 1742}, Help{group->cmdChange, 1743},
                        Help{group->cmdRemove, 1744}, Help{group->cmdDelete, 1745}, Help{group->lstCalcs, 1746}})
    EXPECT_EQ(h.control->vxhelpno.asNumber(), h.number);

  // Hide on a clicked row, and the button then reads Show.
  group->lstSummary->setCurrentRow(0);
  // click() does nothing on a disabled button, so the test stops here if the selection did not
  // enable it.
  ASSERT_TRUE(group->cmdRemove->isEnabled());
  group->cmdRemove->click();
  EXPECT_EQ(rows(group->lstSummary)[0], " Average of Amount (hidden)");
  EXPECT_EQ(group->cmdRemove->text().toStdString(), "&Show");
  // Hiding is stored on the request's column, not in the page: once the row is hidden for group 1
  // the text is "*1*".
  EXPECT_EQ(r->columns()->column(1)->text("SubtotalHideOnGroups"), "*1*");
  ui::testing::shoot(*group, "summary-group-page");

  // Enter on an additional row changes it; Del removes it.
  std::vector<int> opened;
  // Replacing this hook records the request to open a dialog instead of opening one. The recorded
  // numbers are line numbers, not list rows.
  group->logic().openDialog = [&](const std::shared_ptr<model::orequest>&, int g, int line) {
    EXPECT_EQ(g, 1);
    opened.push_back(line);
  };
  group->lstCalcs->setCurrentRow(1);
  EXPECT_TRUE(group->cmdChange->isEnabled());
  EXPECT_TRUE(group->cmdDelete->isEnabled());
  key(group->lstCalcs, Qt::Key_Return);
  EXPECT_EQ(opened, (std::vector<int>{2}));
  group->lstCalcs->setCurrentRow(0);
  key(group->lstCalcs, Qt::Key_Delete);
  EXPECT_EQ(captions(*groupCalcs(*r, 1)), (Texts{"Sum of Qty"}));
  EXPECT_EQ(rows(group->lstCalcs), (Texts{" Sum of Qty"}));
  EXPECT_FALSE(group->cmdDelete->isEnabled()) << "no current row after the refill";
}

TEST_F(SummaryWidgetsTest, DialogControlsFollowTheCalculation) {
  auto r = withGroups({"Region"});
  auto d = dialog(r, kGrandTotal, 0);
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(d->opened());
  EXPECT_EQ(d->windowTitle().toStdString(), "Summary Calculation");
  EXPECT_EQ(d->vxhelpno.asNumber(), 330);
  ASSERT_EQ(d->cboCalc->count(), 8);
  EXPECT_EQ(d->cboCalc->itemText(7).toStdString(), "Weighted Average");
  // Count of Items at first: no "of" item and no weight.
  EXPECT_FALSE(d->cboReqItems->isEnabled());
  // An index of -1 is a combo box with nothing chosen, not its first item.
  EXPECT_EQ(d->cboReqItems->currentIndex(), -1);
  EXPECT_TRUE(d->cboWgtItems->isHidden());
  EXPECT_FALSE(d->chkAddtoAll->isHidden());

  // Index 7 is the last of the eight entries, Weighted Average. It needs both an item and a
  // weight, so OK stays disabled until the two boxes below are filled.
  d->cboCalc->setCurrentIndex(7);
  EXPECT_FALSE(d->cboWgtItems->isHidden());
  EXPECT_FALSE(d->lblWgtItems->isHidden());
  EXPECT_TRUE(d->cboReqItems->isEnabled());
  EXPECT_FALSE(d->cmdOK->isEnabled());
  d->cboReqItems->setCurrentText("Price");
  EXPECT_FALSE(d->cmdOK->isEnabled()) << "no weight item yet";
  d->cboWgtItems->setCurrentText("Quantity");
  EXPECT_TRUE(d->cmdOK->isEnabled());
  ui::testing::shoot(*d, "summary-calculation");
  d->cmdOK->click();
  EXPECT_EQ(captions(*r->calculations()), (Texts{"Weighted Average of Price"}));

  // Cancel changes nothing.
  auto again = dialog(r, kGrandTotal, 1);
  // The box that adds to all is offered for a new calculation, as above, but hidden when an
  // existing line is edited.
  EXPECT_TRUE(again->chkAddtoAll->isHidden());
  EXPECT_EQ(again->cboCalc->currentIndex(), 7);
  // The new choice lives only in the dialog until OK, so after Cancel the request still holds the
  // weighted average.
  again->cboCalc->setCurrentIndex(1);
  again->cmdCancel->click();
  EXPECT_EQ(captions(*r->calculations()), (Texts{"Weighted Average of Price"}));
}

TEST_F(SummaryWidgetsTest, ALockedRequestOpensNoDialog) {
  auto r = withGroups({"Region"});
  lockForBob(*r);
  auto d = dialog(r, 1, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->opened());
  // Show() on a refused dialog must stay without effect. The messages are read after it, so the
  // count of one also proves that Show() does not report the lock again.
  d->Show();
  EXPECT_FALSE(d->isVisible());
  const Texts shown = messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("locked"), std::string::npos) << shown[0];

  cnttabgroupfooter page;
  page.Requery(r, 1);
  // On an unlocked request a current summary row enables cmdRemove, as the first test shows, so
  // here the lock alone keeps it disabled.
  page.lstSummary->setCurrentRow(0);
  for (ui::vxcmdbtn* b : {page.cmdAdd, page.cmdRemove, page.cmdChange, page.cmdDelete}) EXPECT_FALSE(b->isEnabled());
  // The note is only part of the heading, hence a search instead of an equality check.
  EXPECT_NE(page.Label1->text().toStdString().find(kGroupsLockedNote), std::string::npos);
}

}  // namespace
}  // namespace workbench
