// The fixed band widgets in a real preview: made by class name, their menus answered by a scripted step
// and the preview drawn again, the grand totals over a sample of the result, the title's logo and the
// page footer's printed-on line as the start left it.

#include "workbench/cntreportbands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <fstream>

#include "../ui/uitest.h"
#include "bandtesting.h"
#include "nosample.h"
#include "model/crqstfilter.h"
#include "model/lineitems.h"
#include "query/vxreqpro.h"
#include "runtime/resultset.h"
#include "runtime/session/session.h"
#include "shell/startflags.h"
#include "summaryrequests.h"
#include "ui/showmodal.h"

namespace workbench {
namespace {

using model::testing::text;
using summarytest::Switches;

class ReportBandWidgetsTest : public summarytest::SummaryFixture {
 protected:
  // The request is only prepared here. Tests adjust it and then call show(), which makes the
  // preview. The group on Region and the one filter give the sort and filter bands something to
  // print.
  ReportBandWidgetsTest() {
    ui::testing::offscreenApp();
    preference = grantRights({"AllowGroupFormatting", "AllowGroupCalculations", "AllowHide", "AccessDataItems"});
    request = withGroups({"Region"});
    request->set("OutputType", text("Report-Columns"));
    request->filters()->additem("Region", "Is", "Equal To", "East");
  }
  // Builds a new preview each time, sized and shown before the request is loaded, as the tests
  // read positions and real visibility. By default it runs without a sample.
  void show(PreviewSample::Engine engine = testing::noSample()) {
    preview = std::make_unique<cntpreview>(nullptr, std::move(engine));
    preview->resize(750, 600);
    preview->show();
    preview->Requery(request);
  }
  // Gives null both for a band that isn't there and for one of another class. The preview owns the
  // band.
  template <class Band>
  Band* band(const char* name) const {
    return dynamic_cast<Band*>(preview->band(name));
  }

  std::shared_ptr<Switches> preference;
  std::shared_ptr<model::orequest> request;
  std::unique_ptr<cntpreview> preview;
  // Receives the entries of the last menu opened by a scripted answer, in their order, with "-"
  // for a separator.
  std::vector<std::string> seen;
};

TEST_F(ReportBandWidgetsTest, ThePreviewMakesTheFixedBandsAndArrangesThemByTheirHeights) {
  show();
  auto* filters = band<cntrepfilter>("Filters");
  auto* sorts = band<cntrepsorts>("Sorts");
  auto* summary = band<cntrepsummary>("Summary");
  auto* title = band<cntreptitle>("Title");
  auto* footer = band<cntpagefooter>("PageFooter");
  // Stops here if a band is lacking, because the lines below use all five pointers.
  ASSERT_TRUE(filters && sorts && summary && title && footer);
  EXPECT_EQ(filters->nPage, 3);
  EXPECT_EQ(sorts->nPage, 4);
  EXPECT_EQ(summary->nItem, -1);
  EXPECT_EQ(filters->height(), filters->drawing().height);
  // QRect::bottom() is the last row inside the rectangle, so adding 2 leaves one free pixel
  // between the bands.
  EXPECT_EQ(filters->y(), title->geometry().bottom() + 2) << "placed by its own height";
  EXPECT_EQ(sorts->lblSort->Caption(), sortText(*request));
  EXPECT_EQ(filters->lblFilt->toPlainText().toStdString(), filterText(*request));
  EXPECT_EQ(summary->lblTotal->Caption(), "GRAND TOTALS");
  EXPECT_NE(summary->total(1), nullptr);
  EXPECT_EQ(title->lblDesc->Caption(), "Describe this Request");
  EXPECT_FALSE(title->Logo->isVisible()) << "no logo in the style";
  EXPECT_TRUE(footer->lblPrinted->Caption().starts_with("Printed on ")) << footer->lblPrinted->Caption();
  // right() + 1 is the label's real right edge, which must stay 15 pixels inside the band.
  EXPECT_EQ(title->lblPage->geometry().right() + 1, title->width() - 15);

  // Comments make the title taller; a redraw of the title alone moves the bands below it.
  const int before = title->height();
  request->set("Notes", text("One\nTwo\nThree\nFour"));
  request->set("ShowComments", text("HEADER"));
  // Only the title is asked to redraw, yet the filter band must move as well, as its place depends
  // on the title's new height.
  preview->RequeryTitle();
  // Four lines in 68 pixels come to 17 a line.
  EXPECT_EQ(title->lblComments->height(), 68);
  EXPECT_GT(title->height(), before);
  EXPECT_EQ(filters->y(), title->geometry().bottom() + 2);
}

TEST_F(ReportBandWidgetsTest, FilterAndSortMenusChangeTheRequestAndRedraw) {
  show();
  auto* filters = band<cntrepfilter>("Filters");
  // The menu key on the filter text opens its menu.
  bandtest::answer(seen, "Show No Filters");
  QKeyEvent menuKey(QEvent::KeyPress, Qt::Key_Menu, Qt::NoModifier);
  QApplication::sendEvent(filters->lblFilt, &menuKey);
  EXPECT_EQ(seen, (std::vector<std::string>{"Show Workbench", "-", "Modify", "Remove All", "Display Options",
                                            "Show Ask At Runtime Only", "Show All Filters", "Show No Filters"}));
  EXPECT_EQ(request->showFilters(), "None");
  EXPECT_TRUE(filters->drawing().grey) << "drawn again";
  EXPECT_EQ(filters->lblFilt->palette().color(QPalette::Text), QColor(192, 192, 192));
  EXPECT_TRUE(filters->lblFilt->font().italic());

  bandtest::answer(seen, "Remove All");
  // The same menu as the key opens, called directly; the answer has to be scripted before it
  // opens.
  filters->filterMenu();
  EXPECT_EQ(request->filters()->Count(), 0u);
  EXPECT_TRUE(filters->lblFilt->toPlainText().isEmpty());

  auto* sorts = band<cntrepsorts>("Sorts");
  // Makes sure the band had a height, so that the 0 below shows a real change.
  ASSERT_GT(sorts->height(), 0);
  bandtest::answer(seen, "Remove All");
  sorts->lblSort->RightClick();
  // Widgets given up with deleteLater normally wait for the event loop, which the test doesn't
  // run. They are deleted here before the bands are looked up again.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(request->sorts()->Count(), 0u);
  EXPECT_EQ(sorts->height(), 0);
  // The group on Region goes with its sort, so its header band must be gone too.
  EXPECT_EQ(preview->band("cntGroupHeader1"), nullptr);
}

// With a sample of the result the grand total of a column is the engine's sum over every sample row.
TEST_F(ReportBandWidgetsTest, WithASampleTheGrandTotalIsTheSumOverTheSample) {
  const double amounts[] = {10.25, 4, 7, 1.5};
  std::vector<std::pair<std::string, double>> rows;
  for (double a : amounts) rows.emplace_back("Ann", a);
  // Added before show() so that the first load already has the summary line to make.
  request->calculations()->additem("Count", "Amount");
  show(bandtest::salesSample(rows));
  // The refresh timer's signal is sent by hand, so the sample is loaded at once without waiting
  // for the interval.
  emit preview->tmrRefresh->timer();
  ASSERT_NE(preview->sample().rows(), nullptr);
  auto* summary = band<cntrepsummary>("Summary");
  double sum = 0;
  for (double a : amounts) sum += a;
  char total[32];
  // The amounts add up to 22.75, and the caption is compared as text with two decimals.
  std::snprintf(total, sizeof total, "%.2f", sum);
  ASSERT_NE(summary->total(1), nullptr);
  EXPECT_EQ(summary->total(1)->Caption(), total);
  ASSERT_EQ(summary->summaries().size(), 1u);
  // Four rows went in, so the line must end in 4. It counts the rows and not the different names,
  // which are all "Ann".
  EXPECT_EQ(summary->summaries()[0]->Caption(), "Count of Items : " + std::to_string(std::size(amounts)));
}

TEST_F(ReportBandWidgetsTest, TheTitleShowsTheLogoOnlyWhenItsFileHoldsAPicture) {
  auto style = std::make_shared<Switches>();
  style->addProperty("HasLogo", rt::Value::logical(true));
  style->addProperty("StyleName", text("Side Logo"));
  request->setProperty("oStyle", rt::Value::object(style));
  QPixmap picture(40, 30);
  picture.fill(Qt::blue);
  const std::string logo = dir.file("LOGO.PNG");
  ASSERT_TRUE(picture.save(QString::fromStdString(logo)));
  // This file exists but can't be decoded, which is a different failure from the missing file;
  // both must end without a logo and without a message.
  const std::string notAPicture = dir.file("NOTES.TXT");
  std::ofstream(notAPicture) << "no picture here";
  const struct {
    std::string file;
    bool shown;
  } cases[] = {{logo, true}, {dir.file("MISSING.PNG"), false}, {notAPicture, false}};
  show();
  for (const auto& c : cases) {
    preference->addProperty("Logo", text(c.file.c_str()));
    // Null keeps the request already loaded and draws it again, so each round picks up the new
    // logo file.
    preview->Requery(nullptr);
    auto* title = band<cntreptitle>("Title");
    EXPECT_EQ(title->Logo->isVisible(), c.shown) << c.file;
    // The description starts at 40 to leave room for the logo and moves back to 5 without one.
    EXPECT_EQ(title->lblDesc->x(), c.shown ? 40 : 5) << c.file;
  }
  EXPECT_TRUE(messages().empty()) << "no error box";
}

TEST_F(ReportBandWidgetsTest, ThePrintedOnLineIsTheLaunchersOnlyWhenItsFlagIsSet) {
  const rt::Settings& sets = rt::current().sets();
  const int64_t now = rt::current().clock().now();
  const struct {
    bool launcher;
    // Both lines are worked out from one reading of the clock, so the two cases differ by the flag
    // alone.
    std::string line;
  } cases[] = {{false, printedOnLine(false, now, sets)}, {true, printedOnLine(true, now, sets)}};
  for (const auto& c : cases) {
    // Set before the footer is made, because its caption is read straight after construction with
    // no Requery.
    rt::current().get<shell::StartFlags>().launcher = c.launcher;
    cntpagefooter footer;
    EXPECT_EQ(footer.lblPrinted->Caption(), c.line);
  }
  // Were the two lines equal, the loop above would pass whichever of them the footer chose.
  EXPECT_NE(cases[0].line, cases[1].line);
  EXPECT_TRUE(cases[1].line.ends_with(" am")) << cases[1].line << ": the test clock reads 10:30";
}

}  // namespace
}  // namespace workbench
