// The Label Fields window's logic over the lines driver's cursors: adding and removing entries with the
// line shifting, the format and its dropped lines, what is written back and when, the lock, the sheet's
// geometry and the wizard's state and exits.

#include "editor/windows/labelfields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "../../shell/standins.h"
#include "editor/fontmetrics.h"
#include "labelfieldsfixture.h"
#include "editor/vxlblpck.h"
#include "shell/dialogs.h"
#include "shell/shellprocs.h"

namespace editor {
namespace {

using namespace editor::testing;
using rt::Answer;

class LabelFieldsTest : public LabelFieldsFixture {
 protected:
  LabelFieldsTest() : keepText("vxedtmsg_rdf", shell::kFormsLibrary), keepPicker("vxlblpck_rdf", shell::kFormsLibrary) {
    TextEntry::install("vxedtmsg_rdf", shell::kFormsLibrary);
  }
  using TextEntry = shell::testing::StandIn<shell::EditMessageDialog>;

  // The available list's position of the item.
  static int positionOf(LabelFieldsLogic& l, const std::string& name) {
    // A row is the item name, blanks and further text, as in "Zip   8". Matching on the name plus
    // one blank keeps a longer name with the same beginning from matching. Positions count from 1,
    // and 0 means that the item is not listed.
    const LabelFieldsLogic::Shown s = l.show_it();
    for (size_t i = 0; i < s.available.size(); ++i)
      if (s.available[i].starts_with(name + " ")) return static_cast<int>(i) + 1;
    return 0;
  }

  shell::testing::KeepClass keepText, keepPicker;
};

TEST_F(LabelFieldsTest, AddingAnEntryToTheCurrentLine) {
  struct Case {
    const char* what;
    std::vector<Stored> stored;
    int line;
    const char* item;   // "" the highlighted data item, Zip
    const char* typed;  // the answer to "Text to add to label"
    bool yes;           // the answer to "Start a new line for"
    Strings entries;
    int lineAfter;
    bool asked;
  } cases[] = {
      {"a data item after a data item, a new line",
       {{"Customer", 1, "custname"}, {"Street", 2, "street"}, {"City", 3, "city"}},
       2, "", "", true, {"1:Customer", "2:Street", "3:Zip", "4:City"}, 3, true},
      {"a data item after a data item, the same line",
       {{"Customer", 1, "custname"}, {"Street", 2, "street"}, {"City", 3, "city"}},
       2, "", "", false, {"1:Customer", "2:Street", "2:Zip", "3:City"}, 2, true},
      {"no empty line below", {{"Customer", 1}, {"Street", 2}, {"City", 3}, {"Make", 4}},
       2, "", "", true, {"1:Customer", "2:Street", "2:Zip", "3:City", "4:Make"}, 2, false},
      {"after a separator", {{"Customer", 1}, {"\",\"", 1}}, 1, "", "", true, {"1:Customer", "1:\",\"", "1:Zip"}, 1, false},
      {"to an empty line", {{"Customer", 1}}, 2, "", "", true, {"1:Customer", "2:Zip"}, 2, false},
      {"a comma", {{"Customer", 1}}, 1, ",", "", true, {"1:Customer", "1:\",\""}, 1, false},
      {"a blank", {}, 1, "*SPACE*", "", true, {"1:\" \""}, 1, false},
      {"a typed text", {}, 3, "*LBL TEXT*", "Dear ", true, {"3:\"Dear\""}, 3, false},
      {"a text answered with nothing", {{"Customer", 1}}, 1, "*LBL TEXT*", "", true, {"1:Customer"}, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stored(c.stored);
    // Runs only when add_one() opens the text dialog, so it lies idle in the cases that add a data
    // item or a separator.
    TextEntry::act = [&](shell::EditMessageDialog& d) {
      d.setText(c.typed);
      d.ok();
    };
    host->clearShown();
    // Button 1 is yes and 2 is no. An answer is queued only where a question is expected, and the
    // count of shown messages below catches a question too many or too few.
    if (c.asked) person->queue({Answer::button(c.yes ? 1 : 2)});
    Strings after, lines;
    int lineAfter = 0;
    bool added = false;
    visit([&](LabelFieldsLogic& l) {
      l.setLine(c.line);
      l.setAvailablePosition(positionOf(l, "Zip"));
      added = l.add_one(c.item);
      after = entries();
      lineAfter = number("lbl_nline");
      lines = array("lbl_aline");
    });
    EXPECT_EQ(after, c.entries);
    EXPECT_EQ(lineAfter, c.lineAfter);
    EXPECT_EQ(host->shown().size(), c.asked ? 1u : 0u);
    // An addition must have happened exactly when the expected list is longer than the stored one.
    // The text answered with nothing has one entry before and after, so add_one() must return
    // false there.
    EXPECT_EQ(added, c.entries.size() > c.stored.size());
    ASSERT_EQ(lines.size(), 4u);
    if (std::string(c.what) == "a data item after a data item, a new line") {
      EXPECT_EQ(lines[2], line("Zip"));
      EXPECT_EQ(lines[3], line("City"));
    }
  }
}

// A typed text is stored between double quotes, so one that contains a quote itself is turned
// down: add_one() returns false, the count stays 0 and a single message explains it.
TEST_F(LabelFieldsTest, ATextWithADoubleQuoteIsRefused) {
  TextEntry::act = [](shell::EditMessageDialog& d) {
    d.setText("6\" wide");
    d.ok();
  };
  Strings after;
  visit([&](LabelFieldsLogic& l) {
    EXPECT_FALSE(l.add_one("*LBL TEXT*"));
    after = entries();
    EXPECT_EQ(number("fd_cnt"), 0);
  });
  EXPECT_EQ(after, Strings{});
  // Stops the test here when no message was shown, since the next line indexes the first one.
  ASSERT_EQ(host->shown().size(), 1u);
  EXPECT_NE(host->shown()[0].text.find("double quote"), std::string::npos) << host->shown()[0].text;
}

TEST_F(LabelFieldsTest, TheAvailableListAfterAddingAndRemoving) {
  stored({{"Customer", 1, "custname"}, {"\",\"", 2}, {"Street", 2, "street"}});
  visit([&](LabelFieldsLogic& l) {
    // In the order of sort prefix and name run together.
    EXPECT_EQ(l.show_it().available, (Strings{"City  15", "Dealer    ", "Zip   8", "Make  12"}));
    // The next item takes the place of the one added; after the last, the one above. (The last line
    // asks nothing about a new line.)
    l.setLine(4);
    // Position 3 is Zip in the list just checked. Once Zip is gone, Make moves up from 4 to 3 and
    // is highlighted. Adding Make then leaves City and Dealer, so the position drops to 2.
    l.setAvailablePosition(3);
    ASSERT_TRUE(l.add_one());
    EXPECT_EQ(number("lbl_avlpos"), 3);
    EXPECT_EQ(l.show_it().available[2], "Make  12");
    ASSERT_TRUE(l.add_one());
    EXPECT_EQ(number("lbl_avlpos"), 2);
    EXPECT_TRUE(l.show_it().select);

    // A removed item of the chosen source is highlighted again: Street, on line 2 after the comma.
    l.setLine(2);
    // The position is compared with the place found by name, not with a fixed number, because
    // where Street returns to depends on its sort prefix.
    ASSERT_TRUE(l.del_one());
    EXPECT_EQ(positionOf(l, "Street"), number("lbl_avlpos"));
    // An item of another source leaves the list where it is.
    l.setSource(3);  // Dealers
    // Carries the source chosen by setSource() into the list, which then holds Dealer alone.
    l.srcdisp();
    EXPECT_EQ(l.show_it().available, Strings{"Dealer    "});
    EXPECT_EQ(shell::textSetting("lbl_csrc"), "DEALERS");
    l.setLine(1);
    ASSERT_TRUE(l.del_one());  // Customer, of SALES
    EXPECT_EQ(number("lbl_avlpos"), 1);
  });
}

TEST_F(LabelFieldsTest, RemovingTheLastEntryOfTheCurrentLine) {
  struct Case {
    const char* what;
    std::vector<Stored> stored;
    int line;
    Strings entries;
    bool beep;
  } cases[] = {
      {"the only entry of line 2 of 4", {{"Customer", 1}, {"Street", 2}, {"City", 3}, {"Zip", 4}}, 2,
       {"1:Customer", "2:City", "3:Zip"}, false},
      {"one of two", {{"Customer", 1}, {"Street", 2}, {"\",\"", 2}, {"City", 3}}, 2,
       {"1:Customer", "2:Street", "3:City"}, false},
      {"the only entry of the last line", {{"Customer", 1}, {"City", 3}, {"Zip", 4}}, 4, {"1:Customer", "3:City"},
       false},
      {"an empty line", {{"Customer", 1}, {"City", 3}}, 2, {"1:Customer", "3:City"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stored(c.stored);
    // The count runs on through the whole test, so each case measures from its own start.
    const int beeps = person->beeps();
    Strings after, lines;
    // Starts at true so that the empty-line case, which expects false, fails if the flag was not
    // read.
    bool changed = true;
    visit([&](LabelFieldsLogic& l) {
      l.setLine(c.line);
      l.del_one();
      after = entries();
      lines = array("lbl_aline");
      changed = shell::flagSetting("lbl_change");
    });
    EXPECT_EQ(after, c.entries);
    EXPECT_EQ(person->beeps() - beeps, c.beep ? 1 : 0);
    EXPECT_EQ(changed, !c.beep);
    if (std::string(c.what) == "the only entry of line 2 of 4") {
      EXPECT_EQ(lines, (Strings{line("Customer"), line("City"), line("Zip"), fill()}));
    }
  }
}

TEST_F(LabelFieldsTest, WhatIsWrittenBack) {
  stored({{"Customer", 1, "custname"}});
  set("out_label", txt("Four lines"));
  struct Case {
    const char* what;
    std::function<void(LabelFieldsLogic&)> play;
    // Turns rq_reqmgr on; ed_optbtn must then read REQMGR after each way out, whether or not the
    // entries were written.
    bool manager;
    bool written;
  } cases[] = {
      {"OK", [](LabelFieldsLogic& l) { l.ok(); }, false, true},
      {"Cancel", [](LabelFieldsLogic& l) { l.cancel(); }, false, false},
      {"OK while the request manager runs", [](LabelFieldsLogic& l) { l.ok(); }, true, true},
      {"Cancel while the request manager runs", [](LabelFieldsLogic& l) { l.cancel(); }, true, false},
      {"the close box while the request manager runs", [](LabelFieldsLogic&) {}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Stored afresh for each case, because an earlier OK leaves three entries behind.
    stored({{"Customer", 1, "custname"}});
    set("rq_reqmgr", yes(c.manager));
    set("out_type", txt("Labels-Four lines"));
    set("fld_indent", num(0));
    // Starts with a verb other than REQMGR, so the check after the visit shows that the window
    // wrote it.
    reqmgr::ManagerState::setEdOptbtn("FIELD");
    visit([&](LabelFieldsLogic& l) {
      l.setLine(2);
      l.setAvailablePosition(positionOf(l, "City"));
      l.add_one();
      l.add_one(",");
      l.setIndent(3);
      l.indent();
      c.play(l);
    });
    if (c.manager) {
      EXPECT_EQ(values.text("ed_optbtn"), "REQMGR");
    }
    // The window held three entries and an indent of 3, yet the stored values must still show 1
    // and 0.
    if (!c.written) {
      EXPECT_EQ(values.number("fld_cnt"), 1);
      EXPECT_EQ(values.number("fld_indent"), 0);
      continue;
    }
    ASSERT_EQ(values.number("fld_cnt"), 3);
    struct Entry {
      const char* key;
      int line;
      const char* name;
    } expected[] = {{"Customer", 1, "custname"}, {"City", 2, "city"}, {"\",\"", 2, ""}};
    for (size_t i = 1; i <= 3; ++i) {
      const std::string key = expected[i - 1].key;
      // A data item's key is padded with blanks to 28 characters, so "City" gets 24, while a
      // quoted text is stored at its own length. An expected item name over 28 characters would
      // wrap the unsigned subtraction.
      EXPECT_EQ(values.element("fld_key", i).asString(), key.starts_with('"') ? key : key + std::string(28 - key.size(), ' '));
      EXPECT_EQ(values.element("fld_line", i).asNumber(), expected[i - 1].line);
      // A separator belongs to no field, so its name is written as an empty text.
      EXPECT_EQ(values.element("fld_name", i).asString(), expected[i - 1].name);
      EXPECT_EQ(values.element("fld_agop", i).asString(), "");
      EXPECT_TRUE(values.element("fld_rpt", i).asLogical());
    }
    EXPECT_EQ(values.number("fld_indent"), 3);
    EXPECT_EQ(values.text("fld_lblals"), "All");
    EXPECT_EQ(values.text("out_label"), "Four lines");
    // Built with the same prompt function, so the check does not depend on how that function words
    // the format.
    EXPECT_EQ(values.text("out_type"), "Labels-" + shell::fnLblPrompt("Four lines"));
  }
}

TEST_F(LabelFieldsTest, AFormatWithFewerLinesPutsTheDroppedEntriesOnItsLastLine) {
  set("out_label", txt("Eight lines"));
  stored({{"Customer", 1}, {"Street", 2}, {"Zip", 5}, {"\",\"", 5}, {"City", 7}, {"Make", 2}});
  shell::testing::StandIn<LabelPicker>::install("vxlblpck_rdf", shell::kFormsLibrary);
  std::string chosen = "Two lines";
  shell::testing::StandIn<LabelPicker>::act = [&](LabelPicker& p) {
    // Rows are looked up by name, so the order in which the picker lists the formats does not
    // matter.
    const std::vector<LabelPicker::Row> rows = p.rows();
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].name == chosen) p.select(i);
    p.ok();
  };
  Strings lines;
  visit([&](LabelFieldsLogic& l) {
    ASSERT_EQ(number("lbl_lines"), 8);
    l.setLine(7);
    l.lblbtn_val();
    EXPECT_EQ(number("lbl_lines"), 2);
    EXPECT_EQ(number("lbl_nline"), 2);
    EXPECT_EQ(shell::textSetting("lbl_fmt"), "Two lines");
    lines = array("lbl_aline");
    // More lines again: the added lines start empty.
    chosen = "Four lines";
    l.lblbtn_val();
    EXPECT_EQ(array("lbl_aline").size(), 4u);
    EXPECT_EQ(array("lbl_aline")[3], fill());
    EXPECT_EQ(array("lbl_sample").size(), 4u);
    l.ok();
  });
  // Entries are shown with nothing between them. The comma is itself a stored entry, not a
  // divider.
  EXPECT_EQ(lines, (Strings{line("Customer"), line("StreetMakeZip,City")}));
  ASSERT_EQ(values.number("fld_cnt"), 6);
  Strings written;
  for (size_t i = 1; i <= 6; ++i)
    written.push_back(std::to_string(static_cast<int>(values.element("fld_line", i).asNumber())) + ":" +
                      std::string(rt::chars::trim(values.element("fld_key", i).asString())));
  EXPECT_EQ(written, (Strings{"1:Customer", "2:Street", "2:Make", "2:Zip", "2:\",\"", "2:City"}));
  EXPECT_EQ(values.text("out_label"), "Four lines");
}

TEST_F(LabelFieldsTest, UnderAnotherUsersLockNothingChanges) {
  stored({{"Customer", 1, "custname"}});
  set("rq_lockfld", yes(true));
  set("rq_user", txt("BOB"));
  set("vx_seclvl", txt("1"));
  visit([&](LabelFieldsLogic& l) {
    EXPECT_TRUE(l.readOnly());
    const LabelFieldsLogic::Shown s = l.show_it();
    EXPECT_FALSE(s.editable);
    EXPECT_FALSE(s.select);
    EXPECT_FALSE(s.remove);
    EXPECT_FALSE(l.add_one(","));
    EXPECT_FALSE(l.add_one());
    EXPECT_FALSE(l.del_one());
    l.setIndent(5);
    l.indent();
    l.lblbtn_val();
    EXPECT_EQ(entries(), Strings{"1:Customer"});
    EXPECT_EQ(number("lbl_indent"), 0);
    EXPECT_FALSE(shell::flagSetting("lbl_change"));
    // OK still closes the window under the lock, but must not write: ed_change stays off and the
    // count stays 1.
    l.ok();
  });
  EXPECT_FALSE(values.flag("ed_change"));
  EXPECT_EQ(values.number("fld_cnt"), 1);
}

// ---- the sheet ----

TEST_F(LabelFieldsTest, TheSheetFollowsTheStockAndTheArea) {
  // Sizes are in ten-thousandths of an inch: a gwidth of 26250 is the 2.625 and a gheight of 10000
  // the 1.0 used in the expected figures below. "Narrow" and "Narrow, whole" differ only in
  // fldragbtm, so a bottom edge seen on one and not the other must come from that flag.
  open("lbllabels.dbf", "VX_LABELS", systables::labelTable(), "name",
       {{{"type", txt("WINDOWS")}, {"name", txt("Three across")}, {"columns", txt("3")},
         {"gheight", num(10000)}, {"gwidth", num(26250)}},
        {{"type", txt("WINDOWS")}, {"name", txt("Narrow")}, {"columns", txt("1")}, {"gheight", num(7000)},
         {"gwidth", num(20000)}, {"fldragbtm", yes(true)}},
        {{"type", txt("WINDOWS")}, {"name", txt("Narrow, whole")}, {"columns", txt("1")}, {"gheight", num(7000)},
         {"gwidth", num(20000)}},
        {{"type", txt("WINDOWS")}, {"name", txt("Big")}, {"columns", txt("1")}, {"gheight", num(40000)},
         {"gwidth", num(90000)}, {"fldragbtm", yes(true)}},
        {{"type", txt("WINDOWS")}, {"name", txt("Tall")}, {"columns", txt("1")}, {"gheight", num(38000)},
         {"gwidth", num(30000)}}});
  set("out_label", txt("Three across"));
  visit([&](LabelFieldsLogic& l) {
    // The size from Arial 9 bold: pixels per inch (10 W + 96) / 2 across and (6 H + 96) / 2 down.
    const rt::Font bold{"Arial", 9, "B"};
    const double w = averageWidth(bold), h = lineHeightOf(bold);
    const double across = (10 * w + 96) / 2, down = (6 * h + 96) / 2;
    // Inches times pixels per inch give pixels, and dividing by the character width or line height
    // turns these into columns and rows.
    const double width = 2.625 * across / w, height = 1.0 * down / h;
    const double line = static_cast<double>(lineHeightOf(windowFont())) / lineHeightOf(windowFont());
    const double top = LabelFieldsLogic::kTop, left = LabelFieldsLogic::kLeft;
    LabelSheet s = l.displaylabels(top, left, 8.4, 49.667, 0, {"Ann Smith"}, "Three across", 1, 0);
    EXPECT_NEAR(s.labelWidth, width, 1e-9);
    EXPECT_NEAR(s.labelHeight, height, 1e-9);
    // The overload with just a name returns how many whole text lines fit on the label, so a part
    // of a line is dropped.
    EXPECT_EQ(l.displaylabels("Three across"), static_cast<int>(std::floor(height / line)));
    ASSERT_FALSE(s.shapes.empty());
    EXPECT_EQ(s.shapes[0].red, 128) << "the grey shadow";
    EXPECT_NEAR(s.shapes[0].left, left + 0.6, 1e-9);
    EXPECT_NEAR(s.shapes[0].top, top + 0.4, 1e-9);
    // Several across: the right edge, whatever fits.
    ASSERT_EQ(s.pictures.size(), 1u);
    EXPECT_EQ(s.pictures[0].name, "labelrgt.bmp");
    // A sample line at the column left + 5 m.
    ASSERT_EQ(s.texts.size(), 1u);
    EXPECT_NEAR(s.texts[0].column, left + 5 * 0.40, 1e-9);

    // A line wider than the label ends in "..." within the label width less 1.
    const std::string wide(200, 'W');
    // The last argument is an indent of 2, which appears as the two blanks before the first W.
    s = l.displaylabels(top, left, 8.4, 49.667, 0, {wide}, "Narrow", 1, 2);
    ASSERT_EQ(s.texts.size(), 1u);
    const std::string& shown = s.texts[0].text;
    EXPECT_TRUE(shown.starts_with("  W"));
    EXPECT_TRUE(shown.ends_with("..."));
    EXPECT_LE(LabelFieldsLogic::screenwidth(shown, s.texts[0].font.face, s.texts[0].font.size, ""), s.labelWidth - 1);
    // Together with the check above this pins the cut exactly: the shown text fits, and one more W
    // before the dots would not. The substr() takes off the three dots before "W..." puts them
    // back.
    EXPECT_GT(LabelFieldsLogic::screenwidth(shown.substr(0, shown.size() - 3) + "W...", s.texts[0].font.face,
                                            s.texts[0].font.size, ""),
              s.labelWidth - 1);

    // One across that fits: the shadow, no right edge, the bottom edge only with two rows and fldragbtm.
    s = l.displaylabels(top, left, 8.4, 49.667, 0, {}, "Narrow", 1, 0);
    EXPECT_EQ(s.shapes[0].red, 128);
    ASSERT_EQ(s.pictures.size(), 1u);
    EXPECT_EQ(s.pictures[0].name, "labelbtm.bmp");
    s = l.displaylabels(top, left, 8.4, 49.667, 0, {}, "Narrow, whole", 1, 0);
    EXPECT_TRUE(s.pictures.empty());
    // The argument is read from the previous sheet before the assignment replaces it. Both narrow
    // stocks have the same height, so the area is one label and 0.2 rows high, which leaves no
    // room for a second row.
    s = l.displaylabels(top, left, s.labelHeight + 0.2, 49.667, 0, {}, "Narrow", 1, 0);
    EXPECT_TRUE(s.pictures.empty()) << "one row drawn";

    // An area smaller than one label: the first label, cut, and no shadow.
    s = l.displaylabels(top, left, 3, 10, 0, {}, "Big", 1, 0);
    // A single shape with red 255 is the label itself; the shadow would have been a shape before
    // it with red 128.
    ASSERT_EQ(s.shapes.size(), 1u);
    EXPECT_EQ(s.shapes[0].red, 255);
    EXPECT_NEAR(s.shapes[0].bottom, top + 3, 1e-9);
    EXPECT_NEAR(s.shapes[0].right, left + 10, 1e-9);
    EXPECT_TRUE(s.cutBottom && s.cutRight);

    // More than 20 lines: samples for 20.
    ASSERT_GT(l.displaylabels("Tall"), 20);
    // The label was just shown to hold more than 20 lines, so the limit of 20 texts cannot come
    // from its height.
    s = l.displaylabels(top, left, 40, 49.667, 0, Strings(30, "x"), "Tall", 30, 0);
    EXPECT_EQ(s.texts.size(), 20u);

    // No format: the 35 by 2 notice.
    for (const char* format : {"", "No such stock"}) {
      s = l.displaylabels(top, left, 8.4, 49.667, 0, {"Ann Smith"}, format, 1, 0);
      EXPECT_EQ(s.labelWidth, 35);
      EXPECT_EQ(s.labelHeight, 2);
      ASSERT_EQ(s.texts.size(), 2u);
      EXPECT_EQ(s.texts[0].text, "Label format");
      // The first character of the empty name is the terminating zero, so that case expects "not
      // specified." and the unknown name "not found."
      EXPECT_EQ(s.texts[1].text, *format ? "not found." : "not specified.");
    }
  });
}

// The sheet shows the two lines of the notice in place of samples, but the entries must survive
// the visit and be written back by OK, so a missing stock does not cost the user the label's
// contents.
TEST_F(LabelFieldsTest, AStockTheTableLacksKeepsTheLines) {
  set("out_label", txt("Gone"));
  stored({{"Customer", 1, "custname"}, {"\"!\"", 1}});
  visit([&](LabelFieldsLogic& l) {
    EXPECT_EQ(l.sheet().texts.size(), 2u);
    EXPECT_EQ(l.sheet().texts[1].text, "not found.");
    EXPECT_EQ(l.show_it().format, "Choose a label format");
    EXPECT_EQ(entries(), (Strings{"1:Customer", "1:\"!\""}));
    l.ok();
  });
  EXPECT_EQ(values.number("fld_cnt"), 2);
}

TEST_F(LabelFieldsTest, OneLineIsRedrawnInTheRememberedArea) {
  stored({{"Customer", 1, "custname"}, {"Street", 2, "street"}});
  visit([&](LabelFieldsLogic& l) {
    ASSERT_EQ(l.sheet().texts.size(), 4u);
    EXPECT_EQ(l.sheet().texts[1].text, "1 High St");
    // Asked before the edit too, so that the mark left by opening the window is not mistaken for
    // the one add_one() sets.
    EXPECT_TRUE(l.takeRedraw());
    l.setLine(2);
    l.add_one(",");
    EXPECT_TRUE(l.takeRedraw());
    EXPECT_EQ(l.sheet().texts[1].text, "1 High St,");
    // The redrawn line must land exactly one line height under the first, where the full drawing
    // had put it.
    EXPECT_NEAR(l.sheet().texts[1].row, l.sheet().texts[0].row + l.sheet().lineHeight, 1e-9);
    EXPECT_EQ(shell::numberSetting("sav_vpos"), LabelFieldsLogic::kTop);
  });
}

// ---- the wizard ----

class LabelWizardTest : public LabelFieldsTest {
 protected:
  // Set in the constructor because a visit reads the wizard state when the window opens.
  LabelWizardTest() { set("rq_wizard", yes(true)); }
};

// Steps 1 and 2 can be chosen in each case, while steps 3 to 5, Next and Finish wait for an entry.
// A period alone does not count as one. Preview also needs a label output, so the browse case
// opens the later steps but not the preview.
TEST_F(LabelWizardTest, TheLaterStepsOpenOnceALineHoldsAnEntry) {
  struct Case {
    const char* what;
    std::vector<Stored> stored;
    const char* outType;
    bool open, preview;
  } cases[] = {
      {"no entry", {}, "Labels-Four lines", false, false},
      {"only a period", {{"\".\"", 1}, {"\".\"", 3}}, "Labels-Four lines", false, false},
      {"an item", {{"Customer", 2}}, "Labels-Four lines", true, true},
      {"an item, a browse", {{"Customer", 2}}, "Browse", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stored(c.stored);
    set("out_type", txt(c.outType));
    visit([&](LabelFieldsLogic& l) {
      EXPECT_TRUE(l.wizard());
      // In the wizard the sheet starts at its own top row; the first shape is the shadow, 0.4 rows
      // below that.
      EXPECT_NEAR(l.sheet().shapes.front().top, LabelFieldsLogic::kWizardTop + 0.4, 1e-9);
      const LabelFieldsLogic::Shown s = l.show_it();
      EXPECT_EQ(s.next, c.open);
      EXPECT_EQ(s.finish, c.open);
      EXPECT_EQ(s.preview, c.preview);
      ASSERT_EQ(s.steps.size(), 5u);
      EXPECT_EQ(s.step, 2);
      for (size_t i = 0; i < 5; ++i) EXPECT_EQ(s.steps[i].choosable, i < 2 || c.open) << s.steps[i].caption;
      // Back works even without an entry, so it can end the visit in each case.
      l.wizback();
    });
  }
}

// Each way out leaves its own verb in ed_optbtn: FILTER for the next step, SORT for step 4, an
// empty one for Back and DONE for Cancel. All but Cancel write the added comma back, which makes
// the count 2.
TEST_F(LabelWizardTest, NextBackCancelAndTheStepList) {
  stored({{"Customer", 1, "custname"}});
  struct Case {
    const char* what;
    std::function<void(LabelFieldsLogic&)> play;
    const char* verb;
    bool written;
  } cases[] = {
      {"Next", [](LabelFieldsLogic& l) { l.wiznext(); }, "FILTER", true},
      {"Back", [](LabelFieldsLogic& l) { l.wizback(); }, "", true},
      {"step 4", [](LabelFieldsLogic& l) { l.chooseStep(4); }, "SORT", true},
      {"Cancel", [](LabelFieldsLogic& l) { l.wizcancel(); }, "DONE", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stored({{"Customer", 1, "custname"}});
    set("ed_change", yes(false));
    // A step marks the wizard not finished; Cancel leaves the mark alone, and writes nothing.
    set("rq_wizfin", yes(c.written));
    // None of the cases expects FIELD, so a way out that fails to set the verb is noticed, even
    // Back with its empty one.
    reqmgr::ManagerState::setEdOptbtn("FIELD");
    visit([&](LabelFieldsLogic& l) {
      l.add_one(",");
      l.chooseStep(2);
      EXPECT_FALSE(l.closed()) << "the current step";
      c.play(l);
      EXPECT_TRUE(l.closed());
    });
    EXPECT_EQ(values.text("ed_optbtn"), c.verb);
    EXPECT_EQ(values.number("fld_cnt"), c.written ? 2 : 1);
    if (c.written) {
      EXPECT_FALSE(values.flag("rq_wizfin"));
    }
  }
}

// Finishing with a second source on the label asks whether to reset the outer joins. Both answers
// close the window and set rq_wizfin, but no leaves the stored entries, source, indent and joins
// untouched, while yes writes the edits and clears the joins.
TEST_F(LabelWizardTest, FinishDecliningToResetTheOuterJoinsKeepsTheRequestAsItWas) {
  // Customer of SALES with a left outer join; Make brings CARS in.
  stored({{"Customer", 1, "custname"}});
  set("fld_lblals", txt("SALES"));
  set("fld_indent", num(1));
  set("oj_leftout", txt("SALES"));
  set("oj_1no2", yes(true));
  shell::testing::KeepClass keep("vxreqfin_rdf", shell::kFormsLibrary);
  using Finish = shell::testing::StandIn<shell::ReqFinishDialog>;
  Finish::install("vxreqfin_rdf", shell::kFormsLibrary);
  // Cancel in the Finish dialog leaves the step open.
  Finish::act = [](shell::ReqFinishDialog& d) { d.cancel(); };
  visit([&](LabelFieldsLogic& l) {
    l.add_one(",");
    l.wizfinish();
    EXPECT_FALSE(l.closed());
    EXPECT_FALSE(shell::flagSetting("rq_wizfin"));
    l.wizback();
  });
  Finish::act = [](shell::ReqFinishDialog& d) {
    d.choose(1);
    d.ok();
  };
  // The declined case has to run first: fld_lblals and fld_indent are not set again in the loop,
  // and the accepted case overwrites them with All and 4.
  for (const bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "reset" : "kept");
    // Needed even in the first round, because Back in the visit above wrote the comma as a second
    // entry.
    stored({{"Customer", 1, "custname"}});
    set("oj_leftout", txt("SALES"));
    set("oj_1no2", yes(true));
    host->clearShown();
    person->queue({Answer::button(reset ? 1 : 2)});
    visit([&](LabelFieldsLogic& l) {
      // A single source lists just its own items, so the source is changed before Make is looked
      // up.
      l.setSource(1);
      l.srcdisp();
      l.setLine(2);
      l.setAvailablePosition(positionOf(l, "Make"));
      ASSERT_TRUE(l.add_one());
      l.setIndent(4);
      l.indent();
      l.wizfinish();
      EXPECT_TRUE(l.closed());
    });
    ASSERT_FALSE(host->shown().empty());
    EXPECT_NE(host->shown()[0].text.find("outer join"), std::string::npos) << host->shown()[0].text;
    EXPECT_TRUE(values.flag("rq_wizfin"));
    if (!reset) {
      EXPECT_EQ(values.number("fld_cnt"), 1);
      EXPECT_EQ(std::string(rt::chars::trim(values.element("fld_key", 1).asString())), "Customer");
      EXPECT_EQ(values.text("fld_lblals"), "SALES");
      EXPECT_EQ(values.number("fld_indent"), 1);
      EXPECT_EQ(values.text("oj_leftout"), "SALES");
      EXPECT_TRUE(values.flag("oj_1no2"));
    } else {
      EXPECT_EQ(values.number("fld_cnt"), 2);
      EXPECT_EQ(values.text("fld_lblals"), "All");
      EXPECT_EQ(values.number("fld_indent"), 4);
      EXPECT_EQ(values.text("oj_leftout"), "");
      EXPECT_FALSE(values.flag("oj_1no2"));
    }
  }
}

// Preview closes the window but leaves the verb FIELD, which leads back to this step, and sets
// rq_wizfin.
TEST_F(LabelWizardTest, PreviewWritesTheLinesAndComesBackToTheStep) {
  stored({{"Customer", 1, "custname"}});
  visit([&](LabelFieldsLogic& l) {
    l.setLine(2);
    l.add_one("*SPACE*");
    l.wizpreview();
    EXPECT_TRUE(l.closed());
    // Checked inside the visit to show that wizpreview() itself wrote the blank, not something
    // that runs after the window has closed.
    EXPECT_EQ(values.number("fld_cnt"), 2) << "written before the preview";
  });
  EXPECT_EQ(values.text("ed_optbtn"), "FIELD");
  EXPECT_TRUE(values.flag("rq_wizfin"));
  EXPECT_EQ(values.number("fld_cnt"), 2);
}

}  // namespace
}  // namespace editor
