// The group header and footer band widgets in a real preview: made by class name for each sort line,
// their menus answered by a scripted step, the meta line redrawn in place, the totals hidden and shown on
// the request, a calculation removed from its own group.

#include "workbench/cntgroupbands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>

#include "../ui/uitest.h"
#include "nosample.h"
#include "summaryrequests.h"
#include "ui/showmodal.h"

namespace workbench {
namespace {

using model::crqstsortline;
using model::testing::text;
using summarytest::Switches;

class GroupBandWidgetsTest : public summarytest::SummaryFixture {
 protected:
  GroupBandWidgetsTest() {
    ui::testing::offscreenApp();
    auto preference = std::make_shared<Switches>();
    for (const char* right : {"AllowGroupFormatting", "AllowGroupCalculations", "AllowHide", "AccessDataItems"})
      preference->addProperty(right, rt::Value::logical(true));
    app->addProperty("Preference", rt::Value::object(preference));
    app->addProperty("User", rt::Value::object(std::make_shared<Switches>()));
    request = withGroups({"Region", "Group 1"});
    request->set("OutputType", text("Report-Columns"));
    preview = std::make_unique<cntpreview>(nullptr, testing::noSample());
    preview->resize(750, 600);
    preview->show();
    preview->Requery(request);
  }
  cntgroupheader* header(int n) const {
    return dynamic_cast<cntgroupheader*>(preview->band("cntGroupHeader" + std::to_string(n)));
  }
  cntgroupfooter* footer(int n) const {
    return dynamic_cast<cntgroupfooter*>(preview->band("cntGroupFooter" + std::to_string(n)));
  }
  // Answers the next menu with the entry of that text (nullptr when it has none) and keeps its texts.
  void answer(const std::string& entry) {
    ui::queueMenuStep([this, entry](QMenu& m, const QPoint&) -> QAction* {
      seen.clear();
      QAction* pick = nullptr;
      for (QAction* a : m.actions()) {
        seen.push_back(a->isSeparator() ? "-" : a->text().toStdString());
        if (a->text().toStdString() == entry) pick = a;
      }
      return pick;
    });
  }

  std::shared_ptr<model::orequest> request;
  std::unique_ptr<cntpreview> preview;
  std::vector<std::string> seen;
};

TEST_F(GroupBandWidgetsTest, ThePreviewMakesBothBandsPerSortLine) {
  for (int n : {1, 2}) {
    SCOPED_TRACE(n);
    ASSERT_NE(header(n), nullptr) << "cntgroupheader_rdf makes the header";
    ASSERT_NE(footer(n), nullptr) << "cntgroupfooter_rdf makes the footer";
    EXPECT_EQ(header(n)->nItem, n);
    EXPECT_EQ(header(n)->nPage, 4);
    EXPECT_EQ(header(n)->lblMeta->Caption(), header(n)->drawing().meta);
    EXPECT_EQ(header(n)->height(), header(n)->drawing().height);
    EXPECT_EQ(footer(n)->nItems, 3);
    ASSERT_NE(footer(n)->total(1), nullptr);
    EXPECT_EQ(footer(n)->total(1)->nGroupLevel, n);
    EXPECT_EQ(footer(n)->total(3), nullptr) << "Name is not summed";
  }
  request->set("IndentGroups", rt::Value::logical(false));
  preview->Requery(nullptr);
  EXPECT_EQ(header(1)->drawing().font.size, 10) << "8 + row x 2 with one line after it";
  EXPECT_EQ(header(1)->Label->font().pointSizeF(), header(2)->Label->font().pointSizeF());
}

TEST_F(GroupBandWidgetsTest, StartNewPageRedrawsOnlyTheMetaLineAndRemoveRebuilds) {
  cntgroupheader* band = header(1);
  answer("Start New Page");
  band->Label->RightClick();
  EXPECT_TRUE(sortLine(*request, 1)->isOn(crqstsortline::NewPage));
  EXPECT_EQ(header(1), band) << "no rebuild";
  EXPECT_NE(band->lblMeta->Caption().find("New Page"), std::string::npos) << band->lblMeta->Caption();

  // The menu key on the meta line is its right-click: menu B.
  answer("");
  QKeyEvent menuKey(QEvent::KeyPress, Qt::Key_Menu, Qt::NoModifier);
  QApplication::sendEvent(band->lblMeta, &menuKey);
  ASSERT_GT(seen.size(), 4u);
  EXPECT_EQ(seen.at(4), "Reprint Header");

  answer("Remove Group and Sort Order");
  header(2)->Label->RightClick();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(request->sorts()->Count(), 1u);
  EXPECT_NE(header(1), nullptr);
  EXPECT_EQ(header(2), nullptr) << "one header band is left";
}

TEST_F(GroupBandWidgetsTest, HideThenShowOfATotalLeavesTheRequestAsItWas) {
  lblautosum* total = footer(2)->total(1);
  ASSERT_NE(total, nullptr);
  const std::string before = request->columns()->column(1)->text("SubtotalHideOnGroups");
  answer("Hide");
  total->RightClick();
  EXPECT_TRUE(total->Hidden);
  EXPECT_EQ(request->columns()->column(1)->text("SubtotalHideOnGroups"), before + "*2*");
  ASSERT_TRUE(total->heading);
  EXPECT_EQ(total->heading->Caption(), "Average (hidden)");
  EXPECT_FALSE(total->line->isVisible());
  answer("Show");
  total->heading->RightClick();
  EXPECT_FALSE(total->Hidden);
  EXPECT_EQ(total->heading->Caption(), "Average");
  EXPECT_EQ(request->columns()->column(1)->text("SubtotalHideOnGroups"), before);
}

TEST_F(GroupBandWidgetsTest, RemoveOnACalculationTakesItFromItsOwnGroup) {
  for (size_t n : {1u, 2u}) {
    groupCalcs(*request, n)->additem("Sum", "Price");
    groupCalcs(*request, n)->additem("Sum", "Price");
    calcLine(*groupCalcs(*request, n), 2)->setProperty("Caption", text("Sum of Price Due"));
  }
  preview->Requery(nullptr);
  auto calcs = footer(1)->summaries();
  ASSERT_EQ(calcs.size(), 2u);
  EXPECT_EQ(calcs[0]->Caption(), "Sum of Price: 5,432");
  answer("Remove");
  calcs[1]->RightClick();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(captions(*groupCalcs(*request, 1)), (std::vector<std::string>{"Sum of Price"}));
  EXPECT_EQ(captions(*groupCalcs(*request, 2)), (std::vector<std::string>{"Sum of Price", "Sum of Price Due"}));
  EXPECT_EQ(footer(1)->summaries().size(), 1u) << "the preview is drawn again";
}

}  // namespace
}  // namespace workbench
