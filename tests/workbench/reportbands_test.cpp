// The fixed bands around the columns without their widgets: the filter and sort texts, the filter and
// sorts menus under the locks and what their entries change, the grand totals band, the title band's
// texts, logo and heights, and the page footer with its printed-on line on the injected clock.

#include "workbench/reportbands.h"

#include <gtest/gtest.h>

#include "model/crqstfilter.h"
#include "model/lineitems.h"
#include "runtime/expr/format.h"
#include "runtime/runtime.h"
#include "bandtesting.h"
#include "summaryrequests.h"

namespace workbench {
namespace {

using bandtest::texts;
using model::testing::text;
using summarytest::Switches;

// Checks the band functions through the plain values they return: texts, boxes, flags and menu
// entries. The fixture prepares one request without groups and a preference object, and its tests
// change properties on that request and draw again, so later checks in a test rest on the settings
// made before them. Draw functions take the request, a width and the current host and hand back a
// struct. Menu functions list entries, while the matching after-functions apply one entry and
// return whether they did. Filter joining and comment heights are tested on bare strings, without
// a request.
std::string joined(std::initializer_list<FilterText> lines, bool ask = false) { return filterLinesText(lines, ask); }

// The two connectors sit in different places: AND closes the line before it, with a space before
// the line break, while OR opens the next line. So "A = 1" and "B = 2" give "A = 1 AND \nB = 2",
// but with an OR line between them the second line reads "OR B = 2".
TEST(FilterText, ConditionsAreJoinedAsTheReportPrintsThem) {
  const struct {
    const char* what;
    // Computed while the table is built, so the loop below has nothing left to do but compare.
    std::string text;
    const char* expected;
  } cases[] = {
      {"OR between two conditions", joined({{"Region = East"}, {"OR"}, {"Region = West"}}),
       "Region = East\nOR Region = West"},
      {"a parenthesis opens and closes on its conditions' lines",
       joined({{"("}, {"Amount > 5"}, {"Amount < 9"}, {")"}}), "( Amount > 5 AND \nAmount < 9 )"},
      {"a caption beginning with OR is a condition", joined({{"Order Date = 1/1/24"}, {"Region = East"}}),
       "Order Date = 1/1/24 AND \nRegion = East"},
      {"no AND before a connector after a closing parenthesis",
       joined({{"("}, {"A = 1"}, {")"}, {"Or"}, {"B = 2"}}), "( A = 1 )\nOr B = 2"},
      {"a closing parenthesis before a condition", joined({{"("}, {"A = 1"}, {")"}, {"B = 2"}}),
       "( A = 1 ) AND \nB = 2"},
      {"only lines not asked at run time will not display",
       joined({{"A = 1", true}, {"B = 2", false}}, true), "A = 1 AND \nB = 2 (will not display)"},
      {"nothing is marked when every filter prints", joined({{"A = 1"}, {"B = 2"}}, false), "A = 1 AND \nB = 2"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected) << c.what;
}

// The fixture members are built anew for each test, so a test may change the output type, the
// locks or the style without restoring them.
class ReportBandsTest : public summarytest::SummaryFixture {
 protected:
  ReportBandsTest() {
    // The returned preference is kept because logoStyle later writes the logo file on this same
    // object.
    preference = grantRights({"AllowGroupFormatting", "AllowGroupCalculations", "AllowHide"});
    request = withGroups({});
    // The totals band needs this output type: the totals test below shows that Spreadsheet, Browse
    // and Data File draw neither totals nor calculations.
    request->set("OutputType", text("Report-Columns"));
  }
  // A style that carries a logo, under a name.
  void logoStyle(const char* name, const std::string& logo) {
    // A logo needs two places to agree: the style says that there is one and names its layout,
    // while the preference holds the picture file. The style goes on the request, the file on the
    // preference.
    auto style = std::make_shared<Switches>();
    style->addProperty("HasLogo", rt::Value::logical(true));
    style->addProperty("StyleName", text(name));
    // Replaces the style of an earlier call, which lets one test run through several styles on the
    // same request.
    request->setProperty("oStyle", rt::Value::object(style));
    preference->addProperty("Logo", text(logo.c_str()));
  }
  std::shared_ptr<Switches> preference;
  std::shared_ptr<model::orequest> request;
};

TEST_F(ReportBandsTest, TheFilterBandShowsBothListsOneLabelHeightPerLine) {
  rt::Host& host = rt::current().host();
  // With both lists empty the text is empty too, yet the box keeps one label height, so the band
  // does not collapse.
  const FilterBandDrawing none = drawFilterBand(*request, 700, 14, host);
  EXPECT_EQ(none.text, "");
  EXPECT_EQ(none.box.h, none.label.h) << "an empty box is one label height";
  EXPECT_EQ(none.height, none.box.y + none.box.h);

  request->filters()->additem("Region", "Is", "Equal To", "East");
  request->filters()->additem("Or");
  // The last argument marks this line as asked at run time. It is what spares West the "(will not
  // display)" mark further down, while East gets it.
  request->filters()->additem("Region", "Is", "Equal To", "West", true);
  request->groupFilters()->additem("Amount", "Is", "More Than", "5");
  request->setProperty("ShowFilters", text("Ask at runtime"));
  const FilterBandDrawing d = drawFilterBand(*request, 700, 14, host);
  // Counts line breaks plus one, so a text without a break is one line.
  const auto lines = [](const std::string& s) { return std::count(s.begin(), s.end(), '\n') + 1; };
  // Four items were added but the text has three lines, because the connector "Or" shares the line
  // of the West condition it precedes.
  EXPECT_EQ(lines(d.text), 3) << d.text;
  // The piece after the last line break must begin with the group filter's caption; position 0
  // rules out its being appended to the West line.
  EXPECT_EQ(d.text.substr(d.text.rfind('\n') + 1).find("Amount"), 0u) << "the group filters from a new line";
  EXPECT_NE(d.text.find("East (will not display)"), std::string::npos) << d.text;
  EXPECT_EQ(d.text.find("West (will not display)"), std::string::npos) << "asked at run time";
  // The box is four label heights although the text has three lines. Whoever changes the height
  // rule must not derive it from the line breaks in the text alone.
  EXPECT_EQ(d.box.h, 4 * d.label.h);
  EXPECT_FALSE(d.grey);

  // With no filters printed the whole text turns grey and italic, so single lines no longer carry
  // their own mark.
  request->setProperty("ShowFilters", text("None"));
  const FilterBandDrawing grey = drawFilterBand(*request, 700, 14, host);
  EXPECT_TRUE(grey.grey);
  EXPECT_TRUE(grey.font.italic);
  EXPECT_FALSE(grey.font.bold);
  EXPECT_EQ(grey.text.find("will not display"), std::string::npos);

  request->set("RequestType", text("Labels"));
  const FilterBandDrawing labels = drawFilterBand(*request, 700, 14, host);
  EXPECT_FALSE(labels.textShown);
  // The 14 is the height passed in as the third argument; the filters are still on the request but
  // add nothing to the band.
  EXPECT_EQ(labels.height, 14) << "as high as its title caption";
}

TEST_F(ReportBandsTest, TheSortTextListsTheSortLinesInOrder) {
  rt::Host& host = rt::current().host();
  EXPECT_EQ(drawSortBand(*request, 700, host).height, 0) << "no sort lines";
  ASSERT_TRUE(request->sorts()->additem("Name", "A"));
  ASSERT_TRUE(request->sorts()->additem("Amount", "D"));
  // The third argument makes this a grouped sort line, whose caption then ends in " (Grouped)".
  ASSERT_TRUE(request->sorts()->additem("Region", "A", true));
  const std::string sorted = sortText(*request);
  // An ascending line adds no word and a descending one adds "(descending)". The third part is
  // taken from the line's own caption, so the order and the separators are what is tested here.
  EXPECT_EQ(sorted, "Name, Amount (descending), " + sortLine(*request, 3)->caption());
  EXPECT_TRUE(sorted.ends_with(" (Grouped)")) << sorted;
  const SortBandDrawing d = drawSortBand(*request, 700, host);
  EXPECT_TRUE(d.shown);
  // The band ends 5 below the sort text, wherever that text starts.
  EXPECT_EQ(d.height, d.sort.h + d.sort.y + 5);

  // One caption of 300 characters is enough to pass the limit. The cut keeps 250 characters of the
  // whole joined text and adds three dots, 253 in all, so the other two sort lines vanish from it.
  sortLine(*request, 1)->setProperty("Caption", text(std::string(300, 'x').c_str()));
  const std::string cut = sortText(*request);
  EXPECT_EQ(cut, std::string(250, 'x') + "...");

  // The three sort lines are still there, so the zero height comes from the request type alone.
  request->set("RequestType", text("Cross-Tab"));
  EXPECT_EQ(drawSortBand(*request, 700, host).height, 0) << "a cross-tab request";
}

TEST_F(ReportBandsTest, FilterAndSortMenusActAndKeepToTheLocks) {
  request->filters()->additem("Region", "Is", "Equal To", "East");
  request->groupFilters()->additem("Amount", "Is", "More Than", "5");
  request->setProperty("ShowFilters", text("All"));
  // The star follows the ShowFilters setting, here "All". Modify stands at index 2, after the
  // workbench entry and the separator, which the next check relies on.
  EXPECT_EQ(texts(filterMenu(*request, false, false)),
            (std::vector<std::string>{"Show Workbench", "-", "Modify", "Remove All", "[Display Options]",
                                      "Show Ask At Runtime Only", "Show All Filters *", "Show No Filters"}));
  EXPECT_EQ(texts(filterMenu(*request, true, true))[2], "[Modify]") << "the Filters tab shows already";

  EXPECT_TRUE(afterFilterMenu(*request, GroupEntry::ShowNoFilters));
  EXPECT_EQ(request->showFilters(), "None");
  EXPECT_TRUE(afterFilterMenu(*request, GroupEntry::ShowAskOnly));
  EXPECT_EQ(request->showFilters(), "Ask at runtime");
  // Both lists are emptied by the one entry, since the band shows them as one text. The display
  // setting is left alone and is still "Ask at runtime" at the end of the test.
  EXPECT_TRUE(afterFilterMenu(*request, GroupEntry::RemoveAll));
  EXPECT_EQ(request->filters()->Count(), 0u);
  EXPECT_EQ(request->groupFilters()->Count(), 0u);

  // Grouping hid Region's column; removing every sort line shows it again.
  ASSERT_TRUE(request->columns()->additem("Region"));
  ASSERT_TRUE(request->sorts()->additem("Region", "A", true));
  ASSERT_TRUE(request->sorts()->additem("Name", "A"));
  // Column numbers start at 1 and the new column was added last, so the count is also its number.
  const size_t region = request->columns()->Count();
  // Set by hand to put the request in the state grouping leaves behind, so that removing the sort
  // lines has something to undo.
  request->columns()->column(region)->setProperty("Hidden", rt::Value::logical(true));
  EXPECT_EQ(texts(sortMenu(*request, false)), (std::vector<std::string>{"Show Workbench", "-", "Modify", "Remove All"}));
  EXPECT_TRUE(afterSortMenu(*request, GroupEntry::RemoveAll));
  EXPECT_EQ(request->sorts()->Count(), 0u);
  EXPECT_FALSE(request->columns()->column(region)->flag("Hidden"));

  // Another user under the locks: nothing that changes the locked part is offered or done.
  request->filters()->additem("Region", "Is", "Equal To", "East");
  // The removals above emptied both lists; without a fresh line in each, the refusals below could
  // not be told from removals that found nothing.
  ASSERT_TRUE(request->sorts()->additem("Name", "A"));
  request->set("LockFilters", rt::Value::logical(true));
  request->set("LockOutput", rt::Value::logical(true));
  // The locks bind a user other than the owner, so the logon has to change along with the flags.
  lockForBob(*request);
  EXPECT_EQ(texts(filterMenu(*request, false, false)), (std::vector<std::string>{"Show Workbench", "-", "Modify"}));
  EXPECT_EQ(texts(sortMenu(*request, false)), (std::vector<std::string>{"Show Workbench", "-", "Modify"}));
  // The entries are missing from the menu, but the functions must refuse them as well, because a
  // caller can pass an entry without going through the menu.
  EXPECT_FALSE(afterFilterMenu(*request, GroupEntry::RemoveAll));
  EXPECT_FALSE(afterFilterMenu(*request, GroupEntry::ShowAllFilters));
  EXPECT_FALSE(afterSortMenu(*request, GroupEntry::RemoveAll));
  EXPECT_EQ(request->filters()->Count(), 1u);
  EXPECT_EQ(request->sorts()->Count(), 1u);
  // Still the value set before the locks, so the refused ShowAllFilters wrote nothing.
  EXPECT_EQ(request->showFilters(), "Ask at runtime");
}

TEST_F(ReportBandsTest, TheGrandTotalsBandShowsTotalsAndTheRequestsCalculations) {
  rt::Host& host = rt::current().host();
  // An empty sample must still give a total text, which is "0".
  request->columns()->column(1)->setProperty("Sample", text(""));
  request->calculations()->additem("Count", "Amount");
  request->calculations()->additem("Sum", "Price");
  // Moves column 2 to the second line, which takes it out of the totals and leaves positions 1, 3
  // and 4.
  request->columns()->column(2)->setProperty("Line2", rt::Value::logical(true));
  const SummaryBandDrawing d = drawSummaryBand(*request, 700, false, host);
  EXPECT_TRUE(d.report);
  std::vector<int> columns;
  for (const FooterTotal& t : d.totals) columns.push_back(t.position);
  EXPECT_EQ(columns, (std::vector<int>{1, 3, 4})) << "no total for a second-line column";
  EXPECT_EQ(d.totals[0].text, "0") << "an empty sample";
  // The index in totals is not the column number: with column 2 gone, totals[1] belongs to column
  // 3.
  EXPECT_FALSE(d.totals[1].summed) << "Name's Subtotal is No";
  EXPECT_EQ(d.totals[0].align, 1) << "left becomes right";
  ASSERT_EQ(d.calculations.size(), 2u);
  // The count was added on Amount, yet its text speaks of "Items"; only the sum names its field.
  EXPECT_EQ(summaryCalculationText(d.calculations[0]), "Count of Items : 5");
  // The sum borrows the sample of column 4, read here from the request and trimmed, so the check
  // does not depend on the fixture's sample text.
  EXPECT_EQ(summaryCalculationText(d.calculations[1]),
            "Sum of Price : " + std::string(rt::chars::trim(request->columns()->column(4)->text("Sample"))));
  EXPECT_GT(d.line1.y, d.calculations[1].label.y) << "the rule follows the last calculation";
  // The tally line stands 2 below the rule, and the rule follows the calculations, so adding a
  // calculation pushes both down.
  EXPECT_EQ(d.tallyLabel.y, d.line1.y + d.line1.h + 2);
  EXPECT_EQ(d.tally, "# of records selected");

  for (const char* output : {"Spreadsheet", "Browse", "Data File"}) {
    request->set("OutputType", text(output));
    const SummaryBandDrawing other = drawSummaryBand(*request, 700, false, host);
    EXPECT_TRUE(other.totals.empty() && other.calculations.empty()) << output;
  }
  // The output type is still "Data File" from the loop, so the labels flag and the hidden total
  // are what this step adds.
  request->set("RequestType", text("Labels"));
  const SummaryBandDrawing labels = drawSummaryBand(*request, 700, false, host);
  EXPECT_TRUE(labels.labels);
  EXPECT_FALSE(labels.total.visible);
  EXPECT_TRUE(labels.totals.empty());

  // A grand total is never hidden, and has no group options.
  const auto menu = totalMenu(*request, false, false, false);
  // Looks for the entries by code rather than by text, so a reworded caption cannot hide one that
  // should be absent.
  EXPECT_TRUE(std::none_of(menu.begin(), menu.end(), [](const GroupMenuEntry& e) {
    return e.entry == GroupEntry::HideShow || e.entry == GroupEntry::GroupOptions;
  }));
  EXPECT_EQ(texts(footerBandMenu(*request, false, true)),
            (std::vector<std::string>{"Show Workbench", "-", "[At End of Report...]", "Add Summary..."}));
}

TEST(Comments, SeventeenALineAndAtLeastThirtyFour) {
  // Height is lines times 17, with 34 as the floor: three lines give 51 and four give 68. A
  // carriage return with its line feed is one break. Very long lines count as several: 4097
  // characters take three lines and "end" a fourth, 4 * 17 = 68, while 2049 characters still fit
  // in 34.
  const struct {
    std::string text;
    int height;
  } cases[] = {
      {"", 34}, {"one line", 34}, {"one\ntwo\nthree", 51}, {"a\r\nb\r\nc\r\nd", 68}, {std::string(2049, 'x'), 34},
      {std::string(4097, 'x') + "\nend", 68},
  };
  for (const auto& c : cases) EXPECT_EQ(commentsHeight(c.text), c.height) << c.text.substr(0, 20);
}

TEST_F(ReportBandsTest, TheTitleBandShowsTheRequestAndPlacesTheLogo) {
  rt::Host& host = rt::current().host();
  // An empty description makes the band show an invitation in its place.
  request->set("Description", text(""));
  request->set("Notes", text("Line one\nLine two\nLine three"));
  request->set("ShowComments", text("HEADER"));
  request->set("ShowCommentsOnFirstPage", rt::Value::logical(true));
  request->set("CommentsAlign", text("Right"));
  TitleBandDrawing d = drawTitleBand(*request, 700, 0, 0, host);
  EXPECT_EQ(d.description, "Describe this Request");
  EXPECT_EQ(d.name, "Request: SALES");
  // The remark about the first page is added to the drawn text only; the next check makes sure
  // that it does not leak into the stored notes.
  EXPECT_EQ(d.comments, "Line one\nLine two\nLine three (Show on first page only)");
  EXPECT_EQ(request->text("Notes"), "Line one\nLine two\nLine three") << "the notes keep their text";
  // Three lines of 17. The added remark stays on the third line and costs no extra height.
  EXPECT_EQ(d.lblComments.h, 51);
  EXPECT_EQ(d.commentsAlign, 1);
  EXPECT_EQ(d.height, d.lblComments.y + d.lblComments.h + 1);
  // The page label is placed from the right edge, ending at 685 whatever its own width.
  EXPECT_EQ(d.lblPage.x + d.lblPage.w, 700 - 15);
  EXPECT_FALSE(d.customShown);

  const struct {
    const char* style;
    char alignment;
  } styles[] = {{"modern SIDE logo", 'L'}, {"Side Logos Blue", 'L'}, {"Centred Logo", 'C'}};
  // The style name decides the alignment without regard to case: "modern SIDE logo" and "Side
  // Logos Blue" both put the logo at the left, while "Centred Logo" puts it in the middle.
  for (const auto& s : styles) {
    logoStyle(s.style, "/site/logo.png");
    d = drawTitleBand(*request, 700, 60, 40, host);
    EXPECT_EQ(d.LogoAlignment, s.alignment) << s.style;
    EXPECT_EQ(d.logoFile, "/site/logo.png");
    if (s.alignment == 'L') {
      EXPECT_EQ(d.logo.x, 0) << s.style;
      EXPECT_EQ(d.lblDesc.x, 60) << "the title text right of the logo";
    } else {
      // Centred in the band: (700 - 60) / 2 = 320. The title text then keeps its normal left edge
      // of 5, since the logo no longer stands in its way.
      EXPECT_EQ(d.logo.x, (700 - 60) / 2);
      EXPECT_EQ(d.lblDesc.x, 5);
    }
    EXPECT_EQ(d.lblComments.y, d.logo.y + d.logo.h + 1) << "the comments start below the logo";
  }
  // No picture in the file: no logo, the text at the left.
  d = drawTitleBand(*request, 700, 0, 0, host);
  // The style and the preference still name a logo; the zero picture size alone makes the band
  // drop it.
  EXPECT_TRUE(d.logoFile.empty());
  EXPECT_FALSE(d.logo.visible);
  EXPECT_EQ(d.lblDesc.x, 5);

  // With the comments moved to the footer their label shrinks from 51 to 17, though the notes
  // still have three lines.
  request->set("ShowComments", text("FOOTER"));
  request->set("Layout", text("SALES.FRX"));
  d = drawTitleBand(*request, 700, 0, 0, host);
  EXPECT_FALSE(d.commentsShown);
  EXPECT_EQ(d.lblComments.h, 17);
  ASSERT_TRUE(d.customShown);
  EXPECT_EQ(d.lblCustom.y + d.lblCustom.h, d.height) << "the warning fills the bottom";
  EXPECT_EQ(d.lblCustom.w, 700);

  request->set("RequestType", text("Labels"));
  d = drawTitleBand(*request, 700, 0, 0, host);
  EXPECT_FALSE(d.line1.visible);
  EXPECT_FALSE(d.lblPage.visible);
  EXPECT_TRUE(d.descriptionGrey);
  EXPECT_TRUE(d.descriptionFont.italic);
}

TEST_F(ReportBandsTest, ThePrintedOnLineFollowsTheStart) {
  const rt::Settings& sets = rt::current().sets();
  const int64_t day = rt::ctod("01/15/2024", sets);
  // Day number times the milliseconds of a day, plus the time: 13:07 adds 47,220 seconds, or
  // 47,220,000 milliseconds. The LL suffixes keep the arithmetic in 64 bits.
  auto at = [&](int hour, int minute) { return day * 86400000LL + (hour * 3600LL + minute * 60LL) * 1000; };
  // Formatted with the same settings the tested function gets, so the expected text follows the
  // date format in force.
  const std::string date = rt::dtoc(static_cast<int32_t>(day), sets);
  // Exactly 12:00 and 0:00 are written as words. The padding differs too: 9:05 gets a leading
  // zero, 13:07 a leading space.
  const struct {
    int hour, minute;
    const char* time;
  } cases[] = {{12, 0, "Noon"}, {0, 0, "Midnight"}, {9, 5, "09:05 am"}, {13, 7, " 1:07 pm"}};
  for (const auto& c : cases)
    EXPECT_EQ(printedOnLine(true, at(c.hour, c.minute), sets), "Printed on " + date + " " + c.time) << c.time;
  // With the first argument false the time is written by the general date-time formatter, without
  // the special words.
  EXPECT_EQ(printedOnLine(false, at(13, 7), sets), "Printed on " + rt::ttoc(at(13, 7), sets, 0));
  EXPECT_NE(printedOnLine(false, at(13, 7), sets).find(date), std::string::npos);

  rt::Host& host = rt::current().host();
  request->set("Notes", text("Thanks"));
  request->set("ShowComments", text("FOOTER"));
  const PageFooterDrawing report = drawPageFooter(*request, 700, "Printed on", host);
  EXPECT_TRUE(report.ruleShown && report.printedShown && report.commentsShown);
  // One line of notes would need 17, but the floor of 34 applies in the footer as well.
  EXPECT_EQ(report.lblComments.h, 34);
  const struct {
    const char* type;
    bool comments;
  } kinds[] = {{"Labels", false}, {"Form Fill", true}};
  // Labels and Form Fill both lose the rule and the printed-on line; Form Fill alone keeps the
  // comments, so the flags cannot be merged into one.
  for (const auto& k : kinds) {
    request->set("RequestType", text(k.type));
    const PageFooterDrawing d = drawPageFooter(*request, 700, "Printed on", host);
    EXPECT_FALSE(d.ruleShown) << k.type;
    EXPECT_FALSE(d.printedShown) << k.type;
    EXPECT_EQ(d.commentsShown, k.comments) << k.type;
  }
  // Back to a plain request type first, so that the HEADER setting is the sole reason for the
  // missing comments.
  request->set("RequestType", text("Detail"));
  request->set("ShowComments", text("HEADER"));
  EXPECT_FALSE(drawPageFooter(*request, 700, "Printed on", host).commentsShown);
}

}  // namespace
}  // namespace workbench
