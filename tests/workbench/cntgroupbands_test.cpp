// The group header and footer band widgets in a real preview: made by class name for each sort line,
// their menus answered by a scripted step, the meta line redrawn in place, the totals hidden and shown on
// the request, a calculation removed from its own group.

#include "workbench/cntgroupbands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>

#include "../ui/uitest.h"
#include "bandtesting.h"
#include "nosample.h"
#include "summaryrequests.h"
#include "query/vxreqpro.h"
#include "runtime/resultset.h"
#include "runtime/session/session.h"
#include "ui/showmodal.h"
#include "ui/basecontrols.h"
#include "workbench/frmreqgroupoptions.h"

namespace workbench {
namespace {

using model::crqstsortline;
using model::testing::text;
using summarytest::Switches;

class GroupBandWidgetsTest : public summarytest::SummaryFixture {
 protected:
  GroupBandWidgetsTest() {
    ui::testing::offscreenApp();
    preference = grantRights({"AllowGroupFormatting", "AllowGroupCalculations", "AllowHide", "AccessDataItems"});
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

  std::shared_ptr<Switches> preference;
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
  // The footer's title shows under the mouse only, like every band's.
  EXPECT_FALSE(footer(1)->txtTitle->isVisible());
  footer(1)->mouseEntered();
  EXPECT_TRUE(footer(1)->txtTitle->isVisible());
  footer(1)->mouseLeft();
  request->set("IndentGroups", rt::Value::logical(false));
  preview->Requery(nullptr);
  EXPECT_EQ(header(1)->drawing().font.size, 10) << "8 + row x 2 with one line after it";
  EXPECT_EQ(header(1)->Label->font().pointSizeF(), header(2)->Label->font().pointSizeF());
}

TEST_F(GroupBandWidgetsTest, StartNewPageRedrawsOnlyTheMetaLineAndRemoveRebuilds) {
  cntgroupheader* band = header(1);
  bandtest::answer(seen, "Start New Page");
  band->Label->RightClick();
  EXPECT_TRUE(sortLine(*request, 1)->isOn(crqstsortline::NewPage));
  EXPECT_EQ(header(1), band) << "no rebuild";
  EXPECT_NE(band->lblMeta->Caption().find("New Page"), std::string::npos) << band->lblMeta->Caption();

  // The menu key on the meta line is its right-click: menu B.
  bandtest::answer(seen, "");
  QKeyEvent menuKey(QEvent::KeyPress, Qt::Key_Menu, Qt::NoModifier);
  QApplication::sendEvent(band->lblMeta, &menuKey);
  ASSERT_GT(seen.size(), 4u);
  EXPECT_EQ(seen.at(4), "Reprint Header");

  bandtest::answer(seen, "Remove Group and Sort Order");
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
  bandtest::answer(seen, "Hide");
  total->RightClick();
  EXPECT_TRUE(total->Hidden);
  EXPECT_EQ(request->columns()->column(1)->text("SubtotalHideOnGroups"), before + "*2*");
  ASSERT_TRUE(total->heading);
  EXPECT_EQ(total->heading->Caption(), "Average (hidden)");
  EXPECT_FALSE(total->line->isVisible());
  bandtest::answer(seen, "Show");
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
  bandtest::answer(seen, "Remove");
  calcs[1]->RightClick();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(captions(*groupCalcs(*request, 1)), (std::vector<std::string>{"Sum of Price"}));
  EXPECT_EQ(captions(*groupCalcs(*request, 2)), (std::vector<std::string>{"Sum of Price", "Sum of Price Due"}));
  EXPECT_EQ(footer(1)->summaries().size(), 1u) << "the preview is drawn again";
}

// Group Options opens on the page its opener asks for, also when the band's dialog is opened again after
// the user turned its page; with the Appearance page taken away the header's ask lands on the summaries.
TEST_F(GroupBandWidgetsTest, GroupOptionsOpensOnThePageAskedForEachTime) {
  std::vector<std::string> pages;
  auto record = [&](const char* turnTo) {
    ui::queueFormStep([&pages, turnTo](QDialog& form) {
      auto* d = dynamic_cast<frmreqgroupoptions*>(&form);
      ASSERT_NE(d, nullptr);
      pages.push_back(d->Pageframe->tabText(d->Pageframe->currentIndex()).toStdString());
      for (int i = 0; i < d->Pageframe->count(); ++i)
        if (d->Pageframe->tabText(i).toStdString() == turnTo) d->Pageframe->setCurrentIndex(i);
    });
  };
  record("Appearance");
  footer(1)->Label->DblClick();
  record("");
  footer(1)->Label->DblClick();
  record("Summary Calculations ");
  header(1)->Label->DblClick();
  record("");
  header(1)->lblMeta->DblClick();
  EXPECT_EQ(pages, (std::vector<std::string>{"Summary Calculations ", "Summary Calculations ", "Appearance",
                                             "Appearance"}));

  preference->setProperty("AllowGroupFormatting", rt::Value::logical(false));
  preview->Requery(nullptr);
  pages.clear();
  record("");
  header(2)->Label->DblClick();
  EXPECT_EQ(pages, (std::vector<std::string>{"Summary Calculations "}));
}

// A wider footer: the caption still spans the band and the calculations stand at its left.
TEST_F(GroupBandWidgetsTest, AResizedFooterPlacesItsCaptionAndCalculationsAgain) {
  groupCalcs(*request, 1)->additem("Count", "Amount");
  for (auto o : {crqstsortline::HideFooterLabel, crqstsortline::HideFooterCaption})
    sortLine(*request, 1)->setOption(o, rt::Value::logical(false));
  preview->Requery(nullptr);
  cntgroupfooter* band = footer(1);
  ASSERT_FALSE(band->drawing().captionSized) << "\"Totals for\" spans the band";
  ASSERT_EQ(band->summaries().size(), 1u);
  band->resize(band->width() + 200, band->height());
  EXPECT_EQ(band->Label->width(), band->width() - 10);
  EXPECT_EQ(band->summaries()[0]->x(), band->Label->x());
}

// With a sample of the result the footer shows the engine's values over the first group of the sample:
// the count of its rows and the sum of its amounts.
TEST_F(GroupBandWidgetsTest, WithASampleTheFooterShowsTheFirstGroupsValues) {
  auto r = withGroups({"Name"});
  r->set("OutputType", text("Report-Columns"));
  groupCalcs(*r, 1)->additem("Count", "Amount");
  const std::pair<const char*, double> rows[] = {{"Ann", 10.25}, {"Ann", 4}, {"Bob", 7}, {"Bob", 1}, {"Bob", 2}};
  std::vector<std::pair<std::string, double>> sample(std::begin(rows), std::end(rows));
  cntpreview sampled(nullptr, bandtest::salesSample(sample));
  sampled.resize(750, 600);
  sampled.Requery(r);
  emit sampled.tmrRefresh->timer();
  ASSERT_NE(sampled.sample().rows(), nullptr);
  auto* band = dynamic_cast<cntgroupfooter*>(sampled.band("cntGroupFooter1"));
  ASSERT_NE(band, nullptr);
  int count = 0;
  double sum = 0;
  for (const auto& [name, amount] : rows)
    if (std::string(name) == rows[0].first) ++count, sum += amount;
  char total[32];
  std::snprintf(total, sizeof total, "%.2f", sum);
  ASSERT_EQ(band->summaries().size(), 1u);
  EXPECT_EQ(band->summaries()[0]->Caption(), "Count of Items: " + std::to_string(count));
  ASSERT_NE(band->total(1), nullptr);
  EXPECT_EQ(std::string(rt::chars::trim(band->total(1)->Caption())), total);
}

// A calculation's value is drawn whole in its label: an average with decimals in a bold footer font is not
// cut to the width of the stored sample's text, neither when drawn nor after the preview is laid out again.
TEST_F(GroupBandWidgetsTest, ACalculationsValueIsDrawnWhole) {
  auto r = withGroups({"Name"});
  r->set("OutputType", text("Report-Columns"));
  groupCalcs(*r, 1)->additem("Average", "Amount");
  const std::pair<const char*, double> rows[] = {{"Ann", 21091}, {"Ann", 21092}, {"Bob", 7}};
  std::vector<std::pair<std::string, double>> sample(std::begin(rows), std::end(rows));
  cntpreview sampled(nullptr, bandtest::salesSample(sample));
  sampled.resize(750, 600);
  sampled.show();
  sampled.Requery(r);
  emit sampled.tmrRefresh->timer();
  auto whole = [&](const char* when) {
    auto* band = dynamic_cast<cntgroupfooter*>(sampled.band("cntGroupFooter1"));
    ASSERT_NE(band, nullptr);
    ASSERT_EQ(band->summaries().size(), 1u);
    lblsummary* calc = band->summaries()[0];
    EXPECT_EQ(calc->Caption(), "Average of Amount: 21091.50") << when;
    const int needed = QFontMetrics(calc->Label->font()).horizontalAdvance(QString::fromStdString(calc->Caption()));
    EXPECT_GE(calc->width(), needed) << when;
    EXPECT_GE(calc->Label->width(), needed) << when;
    EXPECT_GE(band->width(), calc->x() + needed) << when;
  };
  whole("drawn");
  sampled.Requery(nullptr);
  whole("requeried");
  sampled.setShrink(true);
  sampled.resize(700, 600);
  sampled.Requery(nullptr);
  whole("shrunk");
}

}  // namespace
}  // namespace workbench
