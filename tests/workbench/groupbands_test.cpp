// The group header and footer bands without their widgets: the meta line, the two looks of a header, the
// footer's caption, totals and calculations, the menus over the rights and the sorts lock, and what their
// entries change on the request.

#include "workbench/groupbands.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/runtime.h"
#include "bandtesting.h"
#include "summaryrequests.h"

namespace workbench {
namespace {

using bandtest::texts;
using model::crqstsortline;
using model::testing::text;
using summarytest::Switches;

// The helpers draw from the request's present state on every call, so a test changes a sort line
// or a column and simply draws again to see the effect.
class GroupBandsTest : public summarytest::SummaryFixture {
 protected:
  // The granted rights stay reachable through preference, which lets allow switch them while a
  // test is running.
  GroupBandsTest() {
    preference = grantRights({"AllowGroupFormatting", "AllowGroupCalculations", "AllowHide", "AccessDataItems"});
  }
  // Sets all three rights on each call, so a call replaces the one before it: allow({"AllowHide"})
  // also turns formatting and calculations off. AccessDataItems is not in the list and stays as
  // the constructor granted it.
  void allow(std::initializer_list<const char*> on) {
    for (const char* right : {"AllowGroupFormatting", "AllowGroupCalculations", "AllowHide"})
      preference->setProperty(right, rt::Value::logical(std::find_if(on.begin(), on.end(), [&](const char* r) {
                                                          // Compared as strings, since comparing two const
                                                          // char pointers would compare addresses and not the
                                                          // names.
                                                          return std::string(r) == right;
                                                        }) != on.end()));
  }
  // The sales request in columns, grouped (or, with "-", only sorted) by the named items.
  std::shared_ptr<model::orequest> groups(const std::vector<std::string>& sorts) {
    auto r = withGroups(sorts);
    // Set explicitly because the output type decides the look: under Spreadsheet the same lines
    // would all be drawn as plain sorts.
    r->set("OutputType", text("Report-Columns"));
    return r;
  }
  // position counts from 1 and must name an existing sort line, as the line is dereferenced. The
  // row is worked out from the current number of lines, so a removed line counts at the next call.
  GroupHeaderDrawing header(const model::orequest& r, int position) {
    const int count = static_cast<int>(r.sorts()->Count());
    return drawGroupHeader(r, *sortLine(r, position), groupRow(count, position), position, 740, rt::current().host());
  }
  // Draws with the same 740 as the header helper and the detail band test, which is what makes
  // their positions comparable.
  GroupFooterDrawing footer(const model::orequest& r, int position) {
    const int count = static_cast<int>(r.sorts()->Count());
    return drawGroupFooter(r, *sortLine(r, position), groupRow(count, position), position, 740, false,
                           rt::current().host());
  }
  // Looks for the entry's identifier and not its text, so a check mark or a changed caption does
  // not affect the answer.
  static bool offers(const std::vector<GroupMenuEntry>& menu, GroupEntry e) {
    return std::any_of(menu.begin(), menu.end(), [&](const GroupMenuEntry& m) { return m.entry == e; });
  }
  static void on(crqstsortline& l, crqstsortline::Option o) { l.setOption(o, rt::Value::logical(true)); }

  std::shared_ptr<Switches> preference;
};

TEST_F(GroupBandsTest, TheMetaLineNamesTheItemAndTheFlagsInTheirOrder) {
  GroupFlags all;
  all.NewPage = all.ResetPage = all.NoSplit = all.ReprintHeader = all.HideHeader = all.HideFooter = all.Skip2Lines =
      true;
  GroupFlags newPageHideFooter;
  newPageHideFooter.NewPage = newPageHideFooter.HideFooter = true;
  // The first two cases pass the same flags under different outputs: Spreadsheet replaces the flag
  // list with its notice, Report-Columns lists them. With no flag set the second pair of
  // parentheses is left out altogether.
  const struct {
    const char* output;
    GroupFlags flags;
    const char* meta;
  } cases[] = {
      {"Spreadsheet", newPageHideFooter, "(Region)Output format does not support groups"},
      {"Report-Columns", newPageHideFooter, "(Region) (New Page,Hide Footer)"},
      {"Report-Columns", GroupFlags{}, "(Region)"},
      {"Report", all,
       "(Region) (New Page,Reset Page #,Do Not Split,Reprint Header on New Page,Hide Header,Hide Footer,Skip 2 "
       "Lines)"},
  };
  for (const auto& c : cases) EXPECT_EQ(BldCaption("Region", c.output, c.flags), c.meta) << c.output;
}

TEST_F(GroupBandsTest, HeadersTakeTheGroupLookOrTheSortOnlyLook) {
  auto r = groups({"Region", "Name", "Group 1"});
  r->set("IndentGroups", rt::Value::logical(false));
  // Without indentation the outer groups are larger and their lines wider; the last row counts as 1.
  const double sizes[] = {12, 10, 10};
  // Both arrays start at 0 and the positions at 1, hence the n - 1 below. Position 1 expects size
  // 12 and width 3, positions 2 and 3 size 10 and width 2.
  const int widths[] = {3, 2, 2};
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    const GroupHeaderDrawing d = header(*r, n);
    EXPECT_FALSE(d.sortOnly);
    EXPECT_EQ(d.font.size, sizes[n - 1]);
    EXPECT_EQ(d.lineWidth, widths[n - 1]);
    EXPECT_EQ(d.label.x, 5) << "no indentation";
    EXPECT_EQ(d.metaLine.y, d.label.y + d.label.h + 3);
    EXPECT_EQ(d.image.y, d.metaLine.y) << "the arrow is level with the meta line";
    EXPECT_EQ(d.tooltip, "Right-click to change sort and grouping options");
  }
  EXPECT_EQ(header(*r, 1).title, "Group Header for " + sortLine(*r, 1)->caption());
  // The label shows the item's headings before its sample once the line's label is not hidden.
  const std::string sample = header(*r, 1).caption;
  // The sample was read while the label was still hidden, so it can serve as the tail of the
  // caption expected now.
  sortLine(*r, 1)->setOption(crqstsortline::HideHeaderLabel, rt::Value::logical(false));
  EXPECT_EQ(header(*r, 1).caption, "Region: " + sample);

  // A grouped line without its header looks sort-only but keeps a header's height.
  const int groupHeight = header(*r, 2).height;
  // The height has to be read before this option is set, because the check below compares the line
  // without its header to what it was with one.
  on(*sortLine(*r, 2), crqstsortline::NoHeader);
  const GroupHeaderDrawing hidden = header(*r, 2);
  EXPECT_TRUE(hidden.sortOnly);
  EXPECT_TRUE(hidden.light && hidden.italic && !hidden.bold);
  EXPECT_EQ(hidden.caption, sortLine(*r, 2)->caption());
  EXPECT_EQ(hidden.title, "Sort Order");
  EXPECT_EQ(hidden.height, groupHeight);
  EXPECT_FALSE(hidden.line2.visible);
  EXPECT_EQ(hidden.image.y, hidden.label.y) << "the arrow is level with the caption";
  EXPECT_GT(hidden.label.x, hidden.image.x);
  EXPECT_NE(hidden.meta.find("Hide Header"), std::string::npos) << hidden.meta;

  // An output without groups draws every header sort-only.
  r->set("OutputType", text("Spreadsheet"));
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(header(*r, n).sortOnly) << n;
  EXPECT_EQ(header(*r, 1).meta, "(Region)Output format does not support groups");

  // Indented groups move right by 20 a level and keep the style's size.
  r->set("OutputType", text("Report-Columns"));
  r->set("IndentGroups", rt::Value::logical(true));
  sortLine(*r, 2)->setOption(crqstsortline::NoHeader, rt::Value::logical(false));
  // Measured from the first label rather than from 0, so only the steps count: 20 for the second
  // level and 2 * 20 = 40 for the third.
  const int base = header(*r, 1).label.x;
  EXPECT_EQ(header(*r, 2).label.x - base, 20);
  EXPECT_EQ(header(*r, 3).label.x - base, 40);
  EXPECT_EQ(header(*r, 1).font.size, header(*r, 3).font.size);
}

TEST_F(GroupBandsTest, TheArrowFollowsTheOrderAndAPlainSortHasTheCaptionHeight) {
  auto r = groups({"Region", "-Name"});
  EXPECT_EQ(header(*r, 1).arrow, "up.gif");
  // "D" is the descending order; the line started out ascending, which gave the upward arrow.
  sortLine(*r, 1)->setOrder("D");
  EXPECT_EQ(header(*r, 1).arrow, "down.gif");
  const GroupHeaderDrawing plain = header(*r, 2);
  EXPECT_TRUE(plain.sortOnly);
  // A line that only sorts ends at the bottom of its label, unlike a grouped line with a hidden
  // header, which keeps the full header height.
  EXPECT_EQ(plain.height, plain.label.y + plain.label.h);
}

TEST_F(GroupBandsTest, WithoutAnyGroupRightNeitherHeaderMenuOpens) {
  auto r = groups({"Region", "-Name"});
  allow({});
  for (int n : {1, 2}) {
    EXPECT_TRUE(headerCaptionMenu(*r, n, groupFlags(*sortLine(*r, n)), false).empty()) << n;
    EXPECT_TRUE(headerMetaMenu(*r, n, groupFlags(*sortLine(*r, n)), false).empty()) << n;
  }
  allow({"AllowHide"});
  // A grouped line without group formatting or calculations shows the sort-only entries.
  EXPECT_EQ(texts(headerCaptionMenu(*r, 1, {}, false)),
            (std::vector<std::string>{"Show Workbench", "-", "Sort Descending", "Group", "Remove Sort Order"}));
  // AllowHide alone opens the caption menu but does not bring Group into the meta line's menu.
  EXPECT_FALSE(offers(headerMetaMenu(*r, 2, {}, false), GroupEntry::Group));
  allow({"AllowGroupFormatting"});
  GroupFlags flags;
  // The star after Start New Page comes from the flags handed in; the sort line itself is not
  // touched here.
  flags.NewPage = true;
  // The last argument tells whether the workbench is showing: true gives Hide Workbench, false
  // Show Workbench. Calculations are still off, yet group formatting alone brings the full grouped
  // menu.
  EXPECT_EQ(texts(headerCaptionMenu(*r, 1, flags, true)),
            (std::vector<std::string>{"Hide Workbench", "-", "[When This Group Changes...]", "Start New Page *",
                                      "Reset Page #", "Show Label", "Group Options...", "-", "Sort Descending", "-",
                                      "Remove Group (Change to Sort Only)", "Remove Group and Sort Order"}));
  // The meta line's menu has the reprint and hide entries that the caption's menu lacks, and does
  // without Group Options and the sort entries.
  EXPECT_EQ(texts(headerMetaMenu(*r, 1, flags, false)),
            (std::vector<std::string>{"Show Workbench", "-", "[When This Group Changes...]", "Start New Page *",
                                      "Reprint Header", "Reset Page #", "Hide Header", "Hide Footer", "Show Label",
                                      "-", "Remove Group (Change to Sort Only)"}));
  // For a line that only sorts, the meta line's menu puts Group ahead of the sort direction; the
  // caption's menu above has them the other way round.
  EXPECT_EQ(texts(headerMetaMenu(*r, 2, {}, false)),
            (std::vector<std::string>{"Show Workbench", "-", "Group", "Sort Descending", "Remove Sort Order"}));
}

TEST_F(GroupBandsTest, HeaderEntriesChangeTheSortLineAndSayWhatToRedraw) {
  auto r = groups({"Region", "Name", "Group 1"});
  // Start New Page from the caption menu: the meta line only, and the line holds it.
  GroupFlags flags = groupFlags(*sortLine(*r, 1));
  // afterHeaderMenu changes both the sort line and the flags passed in, and returns how much must
  // be redrawn. The last argument is false for the caption's menu and true for the meta line's.
  EXPECT_EQ(afterHeaderMenu(*r, 1, flags, GroupEntry::NewPage, false), HeaderAfter::MetaLine);
  EXPECT_TRUE(sortLine(*r, 1)->isOn(crqstsortline::NewPage));
  EXPECT_TRUE(flags.NewPage);
  EXPECT_EQ(afterHeaderMenu(*r, 1, flags, GroupEntry::ShowLabel, false), HeaderAfter::Rebuild);
  // Group Options gets an answer of its own, so the caller can tell it from the entries that only
  // ask for a redraw.
  EXPECT_EQ(afterHeaderMenu(*r, 1, flags, GroupEntry::GroupOptions, false), HeaderAfter::GroupOptions);

  // Reprint Header toggles the line's RepeatHeader and the menu marks it.
  flags = groupFlags(*sortLine(*r, 1));
  EXPECT_EQ(afterHeaderMenu(*r, 1, flags, GroupEntry::ReprintHeader, true), HeaderAfter::Rebuild);
  EXPECT_TRUE(sortLine(*r, 1)->isOn(crqstsortline::RepeatHeader));
  EXPECT_TRUE(flags.ReprintHeader);
  // It is the request's own setting: saved, and marked again on the request read back.
  ASSERT_EQ(r->update(), 0) << r->text("cErrorMsg");
  // Reads a second request object from what was saved. Checking r again would only show the value
  // still in memory.
  auto reread = load();
  ASSERT_TRUE(sortLine(*reread, 1));
  EXPECT_TRUE(sortLine(*reread, 1)->isOn(crqstsortline::RepeatHeader));
  const auto metaMenu = headerMetaMenu(*reread, 1, groupFlags(*sortLine(*reread, 1)), false);
  EXPECT_TRUE(std::any_of(metaMenu.begin(), metaMenu.end(), [](const GroupMenuEntry& e) {
    return e.entry == GroupEntry::ReprintHeader && e.checked;
  }));

  // Removing the second of three lines leaves the first where it was.
  const std::string first = sortLine(*r, 1)->caption();
  flags = groupFlags(*sortLine(*r, 2));
  EXPECT_EQ(afterHeaderMenu(*r, 2, flags, GroupEntry::RemoveSort, false), HeaderAfter::Rebuild);
  ASSERT_EQ(r->sorts()->Count(), 2u);
  EXPECT_EQ(sortLine(*r, 1)->caption(), first);
}

TEST_F(GroupBandsTest, GroupingFromTheMetaLineHidesTheItemsColumnAndFromTheCaptionItDoesNot) {
  for (const bool meta : {false, true}) {
    SCOPED_TRACE(meta ? "meta line" : "caption");
    // Built anew in each round, so a column hidden by one round cannot show up in the other.
    auto r = groups({"-Name"});
    GroupFlags flags;
    EXPECT_EQ(afterHeaderMenu(*r, 1, flags, GroupEntry::Group, meta), HeaderAfter::Rebuild);
    EXPECT_TRUE(sortLine(*r, 1)->grouped());
    // The expected value is the loop variable itself: hidden when Group was chosen on the meta
    // line, still shown when it was chosen on the caption.
    EXPECT_EQ(r->columns()->column(3)->flag("Hidden"), meta) << "Name is column 3";
  }
}

TEST_F(GroupBandsTest, UnderAnotherUsersSortsLockNoEntryChangesASortLineOrACalculation) {
  auto r = groups({"Region", "-Name"});
  // Added before the lock, so that a calculation exists at position 1 of group 1. The refusal
  // further down is then due to the lock and not to a position that is missing.
  groupCalcs(*r, 1)->additem("Count", "Amount");
  lockForBob(*r);
  const GroupEntry changing[] = {GroupEntry::NewPage,     GroupEntry::ResetPage,     GroupEntry::ShowLabel,
                                 GroupEntry::SortOrder,   GroupEntry::Group,         GroupEntry::RemoveGroup,
                                 GroupEntry::RemoveSort,  GroupEntry::RemoveGroupAndSort, GroupEntry::ReprintHeader,
                                 GroupEntry::HideHeader,  GroupEntry::HideFooter,    GroupEntry::AddSummary,
                                 GroupEntry::Modify,      GroupEntry::Remove};
  // All eight menus are taken under the lock and each is searched for all 14 changing entries,
  // which makes 112 checks.
  const std::vector<std::vector<GroupMenuEntry>> menus = {
      headerCaptionMenu(*r, 1, {}, false), headerCaptionMenu(*r, 2, {}, false), headerMetaMenu(*r, 1, {}, false),
      headerMetaMenu(*r, 2, {}, false),    footerBandMenu(*r, false),           footerCaptionMenu(*r, true),
      totalMenu(*r, false, true, false),   calculationMenu(*r, false)};
  for (const auto& menu : menus)
    for (GroupEntry e : changing) EXPECT_FALSE(offers(menu, e)) << static_cast<int>(e);
  // Shows that the lock does not simply empty the menu: Group Options can still be opened.
  EXPECT_TRUE(offers(headerCaptionMenu(*r, 1, {}, false), GroupEntry::GroupOptions));
  // A menu drawn before the lock changes nothing either.
  GroupFlags flags;
  // The lock is tested again when an entry is carried out, not just when the menu is built; the
  // count of 2 shows that the line stayed.
  EXPECT_EQ(afterHeaderMenu(*r, 2, flags, GroupEntry::RemoveSort, false), HeaderAfter::Nothing);
  EXPECT_EQ(r->sorts()->Count(), 2u);
  EXPECT_FALSE(removeCalculation(*r, 1, 1));
  EXPECT_EQ(groupCalcs(*r, 1)->Count(), 1u);
  // The owner keeps every entry.
  set("pf_user", text("ANN"));
  // Only the current user changes here; the lock set above is still on the request.
  EXPECT_TRUE(offers(calculationMenu(*r, false), GroupEntry::Remove));
}

TEST_F(GroupBandsTest, TheFooterCaptionFollowsItsTwoFlags) {
  // The caption disappears only when both flags are set. With the label hidden and the caption
  // kept it is shown and sized; with the label kept it is shown whatever the other flag says.
  const struct {
    bool hideLabel, hideCaption;
    bool shown, sized;
    const char* begins;
  } cases[] = {
      {false, false, true, false, "Totals for Region: "},
      {false, true, true, false, "Totals"},
      {true, false, true, true, ""},
      {true, true, false, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.hideLabel) + std::to_string(c.hideCaption));
    auto r = groups({"Region"});
    groupCalcs(*r, 1)->additem("Count", "Amount");
    sortLine(*r, 1)->setOption(crqstsortline::HideFooterLabel, rt::Value::logical(c.hideLabel));
    sortLine(*r, 1)->setOption(crqstsortline::HideFooterCaption, rt::Value::logical(c.hideCaption));
    const GroupFooterDrawing d = footer(*r, 1);
    EXPECT_EQ(d.captionShown, c.shown);
    EXPECT_EQ(d.captionSized, c.sized);
    // Only the beginning is compared, because "Totals for Region: " is followed by a value taken
    // from the data.
    EXPECT_EQ(d.caption.substr(0, std::string(c.begins).size()), c.begins) << d.caption;
    if (!c.hideLabel && c.hideCaption) {
      EXPECT_EQ(d.caption, "Totals");
    }
    // Totals and calculations show whatever the caption does.
    EXPECT_EQ(d.nItems, 3);
    EXPECT_EQ(d.calculations.size(), 1u);
  }
}

TEST_F(GroupBandsTest, AFooterOfALineThatOnlySortsOrHidesItsFooterIsEmpty) {
  auto r = groups({"-Region", "Name"});
  on(*sortLine(*r, 2), crqstsortline::NoFooter);
  for (int n : {1, 2}) {
    const GroupFooterDrawing d = footer(*r, n);
    EXPECT_TRUE(d.empty) << n;
    EXPECT_EQ(d.height, 0);
    EXPECT_TRUE(d.totals.empty());
  }
}

TEST_F(GroupBandsTest, AutomaticTotalsFollowTheColumnsSummariesAlignmentAndHiddenLevels) {
  auto r = groups({"Region", "Group 1"});
  auto col = [&](size_t n) { return r->columns()->column(n); };
  // Column 4 is summed but has no summary label, which is the case that gives the plain heading
  // "Total" below.
  col(4)->setProperty("SummaryLabel", text(""));
  col(4)->setProperty("Subtotal", text("Yes"));
  col(1)->setProperty("Alignment", rt::Value::number(0));
  col(2)->setProperty("Alignment", rt::Value::number(2));
  // Each level stands between its own pair of stars, so this text hides the total at levels 2 and
  // 7. The request has only two groups, so 7 matches nothing.
  col(1)->setProperty("SubtotalHideOnGroups", text("*2**7*"));
  for (int level : {1, 2}) {
    SCOPED_TRACE(level);
    const GroupFooterDrawing d = footer(*r, level);
    ASSERT_EQ(d.totals.size(), 4u);
    // Column 3 is not summed but still has its entry. The list therefore keeps one place per
    // column, and totals[n - 1] belongs to column n.
    EXPECT_FALSE(d.totals[2].summed) << "Name's Subtotal is N";
    EXPECT_FALSE(d.totals[2].total.visible);
    EXPECT_EQ(d.totals[3].heading, "Total");
    // At level 2 the heading stays, with "(hidden)" added, while the line over the total goes.
    // Level 1 of the same column is unaffected.
    EXPECT_EQ(d.totals[0].heading, level == 2 ? "Average (hidden)" : "Average");
    EXPECT_EQ(d.totals[0].hidden, level == 2) << "a marker of a level that does not exist is ignored";
    EXPECT_EQ(d.totals[0].line.visible, level != 2);
    EXPECT_EQ(d.totals[0].align, 1) << "left becomes right";
    EXPECT_EQ(d.totals[1].align, 2) << "centred stays";
    EXPECT_EQ(d.totals[0].tooltip, "Auto Summary: Average of " + std::string(rt::chars::trim(col(1)->text("Caption"))));
    EXPECT_EQ(d.totals[0].head.y + d.totals[0].head.h + 2, d.totals[0].total.y);
    EXPECT_LT(d.totals[0].total.x, d.totals[1].total.x);
  }
  EXPECT_EQ(col(1)->text("SubtotalHideOnGroups"), "*2**7*") << "drawing keeps the stored text";

  // Hide then Show leaves the stored text as it was.
  for (const char* before : {"", "*1*", "*7*"}) {
    // The arguments of hideTotal and showTotal are column, then level. Starting from "*1*", hiding
    // level 2 and showing it again must give "*1*" back, with the other level's marker kept.
    col(2)->setProperty("SubtotalHideOnGroups", text(before));
    EXPECT_TRUE(hideTotal(*r, 2, 2));
    EXPECT_TRUE(footer(*r, 2).totals[1].hidden);
    EXPECT_EQ(footer(*r, 1).totals[1].hidden, std::string(before) == "*1*") << "level 1 keeps its own";
    EXPECT_TRUE(showTotal(*r, 2, 2));
    EXPECT_EQ(col(2)->text("SubtotalHideOnGroups"), before);
  }
  // A column that does not exist is answered with false.
  EXPECT_FALSE(hideTotal(*r, 9, 1)) << "no column 9";
}

TEST_F(GroupBandsTest, TotalsStandUnderTheirColumnsAtTheDetailBandsWidths) {
  auto r = groups({"Region"});
  const GroupFooterDrawing d = footer(*r, 1);
  // The detail band is drawn from the same request, so its label places are the reference for the
  // footer's totals.
  const DetailBandDrawing detail = drawDetailBand(*r, 740, false, rt::current().host());
  for (const FooterTotal& t : d.totals) {
    if (!t.summed) continue;
    // position counts columns from 1 and places starts at 0, so the total of column 4 is compared
    // with places[3].
    const DetailRect& label = detail.drawing.layout.places[static_cast<size_t>(t.position - 1)].label;
    EXPECT_EQ(t.total.x, label.x) << t.position;
    EXPECT_EQ(t.total.w, label.w) << t.position;
    EXPECT_EQ(t.head.x, label.x);
  }
}

TEST_F(GroupBandsTest, CalculationsReadTheirCaptionAndRemoveTakesTheOneAtItsPosition) {
  auto r = groups({"Region", "Group 1"});
  EXPECT_TRUE(groupCalcs(*r, 1)->additem("Count", "Amount"));
  GroupFooterDrawing d = footer(*r, 1);
  ASSERT_EQ(d.calculations.size(), 1u);
  // The text is the calculation's caption, a colon and the formatted value with its thousands
  // separator.
  EXPECT_EQ(d.calculations[0].text(), "Count of Items: 5,432");
  EXPECT_EQ(d.calculations[0].total, 1);
  EXPECT_EQ(d.calculations[0].label.x, d.label.x);
  EXPECT_GE(d.height, d.calculations[0].label.y + d.calculations[0].label.h + 5);

  // Two captions that begin alike: Remove on the second takes the second, in its own group only.
  for (size_t n : {1u, 2u}) {
    EXPECT_TRUE(groupCalcs(*r, n)->additem("Sum", "Price"));
    EXPECT_TRUE(groupCalcs(*r, n)->additem("Sum", "Price"));
    // Count() is the position of the line just added: 3 in group 1, which already had the count,
    // and 2 in group 2. Only that last line is renamed, so the captions differ in their ending
    // alone.
    calcLine(*groupCalcs(*r, n), groupCalcs(*r, n)->Count())->setProperty("Caption", text("Sum of Price Due"));
  }
  const auto second = captions(*groupCalcs(*r, 2));
  // Position 3 of group 1 is "Sum of Price Due". A search by the beginning of the caption would
  // have hit "Sum of Price" at position 2 instead.
  EXPECT_TRUE(removeCalculation(*r, 1, 3));
  EXPECT_EQ(captions(*groupCalcs(*r, 1)), (std::vector<std::string>{"Count of Items", "Sum of Price"}));
  // The captions of group 2 were noted before the removal, so a deletion that reached into the
  // other group would show here.
  EXPECT_EQ(captions(*groupCalcs(*r, 2)), second);
  EXPECT_FALSE(removeCalculation(*r, 1, 9));
}

TEST_F(GroupBandsTest, FooterMenusFollowTheRights) {
  auto r = groups({"Region"});
  EXPECT_EQ(texts(footerBandMenu(*r, false)),
            (std::vector<std::string>{"Show Workbench", "-", "[At End of Group...]", "Add Summary..."}));
  EXPECT_EQ(texts(footerCaptionMenu(*r, true)),
            (std::vector<std::string>{"Add Summary...", "Hide", "Group Options..."}));
  // The second argument says whether the total is hidden, and so whether Show or Hide is offered.
  // The third says whether the footer belongs to a group; without one there are no group options.
  EXPECT_EQ(texts(totalMenu(*r, true, true, false)),
            (std::vector<std::string>{"Show Workbench", "-", "Add Summary...", "Show", "Group Options..."}));
  EXPECT_FALSE(offers(totalMenu(*r, false, false, false), GroupEntry::GroupOptions)) << "the grand totals band";
  allow({"AllowHide"});
  // With AllowHide alone the total can still be hidden, but Add Summary and Group Options are
  // gone.
  EXPECT_EQ(texts(totalMenu(*r, false, true, false)), (std::vector<std::string>{"Show Workbench", "-", "Hide"}));
  EXPECT_EQ(texts(calculationMenu(*r, false)), (std::vector<std::string>{"Show Workbench"}));
  EXPECT_FALSE(offers(footerBandMenu(*r, false), GroupEntry::AddSummary));
  allow({});
  EXPECT_TRUE(footerCaptionMenu(*r, true).empty());
  EXPECT_TRUE(totalMenu(*r, false, true, false).empty());
  EXPECT_FALSE(footerBandMenu(*r, false).empty()) << "the band's own menu still opens";
}

}  // namespace
}  // namespace workbench
