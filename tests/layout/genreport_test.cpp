// The generator's object writers, width model and fit-to-page ladder over hand-set band properties and
// the fixed font table.

#include "layout/genreport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <set>

#include "genfixture.h"
#include "reports/engine.h"
#include "runtime/error.h"
#include "runtime/expr/expr.h"

namespace layout {
namespace {

using namespace layout::testing;

// Shorthands for the expected values: R turns rows of a band into layout units with the
// generator's own conversion, so the tests check how rows are added up and not the font metrics.
class Writers : public GenFixture {
 protected:
  double R(double rows, const char* band) { return g.rows2height(rows, band); }
  // Layout positions count 10000 units to the inch. At 96 pixels to the inch, one pixel is about
  // 104.17 units.
  double px() { return 10000.0 / 96; }
};

// ---- vertical positions ----

TEST_F(Writers, VposPlacesTheRowsOfEveryBand) {
  g.nttl_height = 5000;
  g.npghdr_height = 8000;
  g.npghdr_origheight = 3000;
  // Without groups: the first detail row sits right below the page header.
  EXPECT_NEAR(g.vpos("DETL", 0, 1), 5000 + 8000 - R(0.05, "DETL") + px(), 1e-6);
  // The same band, row and position written once as a field and once as a text, so the difference
  // in vpos is purely the offset between the two kinds.
  g.expr_obj("DETL", 0, 1, 0, "x", 5.0);
  g.text_obj("DETL", 0, 1, 0, "x");
  ASSERT_EQ(records().size(), 2u);
  EXPECT_NEAR(records()[1].vpos - records()[0].vpos, px(), 1e-6) << "a text sits one pixel below a field";

  // From here on there are three groups. The row counts differ from band to band, so a position
  // that adds the wrong band's rows shows up as a wrong number.
  shell::setSetting("grp_cnt", num(3));
  shell::setSetting("pg_frxtext", yes(false));
  g.ntothdrrows = 4.2;
  g.ndetl_height = 4000;
  g.ntotftrrows = 8.4;
  g.npgftr_height = 2500;
  g.nbaseftrrows = 2.1;
  g.ncolsumrow = 1;
  g.ncolsumlblrow = 1;
  g.nlinesumrows = 2;
  // Both lists are indexed by group number from 1, so element 0 is a filler. The footer list has
  // one more element, for number 4 = grp_cnt + 1, which stands for the grand totals.
  g.ngrp_hdrrows = {0, 1.4, 1.4, 1.4};
  g.ngrp_ftrrows = {0, 2.1, 2.1, 2.1, 2.1};
  // A group footer asked for as group 0 or as group grp_cnt + 1 = 4 lands in the summary band,
  // also with the LINESUM suffix for group 4.
  for (double row : {1.0, 2.5}) {
    EXPECT_DOUBLE_EQ(g.vpos("GFTR", 0, row), g.vpos("SUMM", 0, row));
    EXPECT_DOUBLE_EQ(g.vpos("GFTR", 4, row), g.vpos("SUMM", 0, row));
    EXPECT_DOUBLE_EQ(g.vpos("GFTR-LINESUM", 4, row), g.vpos("SUMM-LINESUM", 0, row));
  }
  // Inner footers come first: group 2's rows follow all of group 3's, and group 3's below the detail.
  EXPECT_GE(g.vpos("GFTR", 2, 1), g.vpos("GFTR", 3, 1) + R(2.1, "GFTR"));
  EXPECT_GT(g.vpos("GFTR", 3, 1), g.vpos("DETL", 0, 1));
  // Headers nest the other way round from footers: group 2's header starts below all 1.4 rows of
  // group 1's.
  EXPECT_GT(g.vpos("GHDR", 2, 1), g.vpos("GHDR", 1, 1) + R(1.4, "GHDR"));
  struct Case {
    const char* band;
    int group;
    double added;
  };
  // How far a suffix moves a row below the same row of the plain band. LINESUM in group 1 skips
  // 2.1 footer rows, the column sums and their label: 4.1 rows. Group 3 skips one row less, 3.1.
  // USERCALCS goes below the two line-sum rows as well, which makes 6.1 rows in group 1. The
  // summary adds another 1.1 rows: 5.2 for LINESUM and 7.2 for USERCALCS.
  const Case added[] = {
      {"GFTR-LINESUM", 1, R(2.1 + 1 + 1, "GFTR")},
      {"GFTR-LINESUM", 3, R(2.1 + 1 + 1, "GFTR") - R(1, "GFTR")},  // the last group, pg_frxtext off
      {"GFTR-USERCALCS", 1, R(2.1 + 1 + 1, "GFTR") + R(2, "GFTR")},
      {"SUMM-LINESUM", 0, R(2.1 + 1.1 + 1 + 1, "SUMM")},
      {"SUMM-USERCALCS", 0, R(2.1 + 1.1 + 1 + 1, "SUMM") + R(2, "SUMM")},
  };
  for (const Case& c : added) {
    // The first four letters are the plain band, GFTR for GFTR-LINESUM, so the subtraction leaves
    // just what the suffix adds.
    std::string plain = std::string(c.band).substr(0, 4);
    EXPECT_NEAR(g.vpos(c.band, c.group, 1) - g.vpos(plain, c.group, 1), c.added, 1e-6) << c.band << " " << c.group;
  }

  // An unknown band code both throws and shows a message that names the code.
  EXPECT_THROW(g.vpos("FOOT", 0, 1), rt::Error);
  ASSERT_FALSE(messages().empty());
  EXPECT_NE(messages().back().find("Unsupported band code:"), std::string::npos);
  EXPECT_NE(messages().back().find("FOOT"), std::string::npos);
}

// ---- fields ----

TEST_F(Writers, ConditionalColumnWritesTheValueTwice) {
  addItem({{"rdi_name", txt("Amount")}, {"rdi_fldtyp", txt("N")}, {"rdi_rptwid", num(8)}});
  // The writer takes key, condition and colours from element 1 of the fld_ arrays, so the arrays
  // below hold one element each.
  g.fld = 1;
  g.col_width = 6000;
  columnArray("fld_key", {txt("Amount")});
  columnArray("fld_condexp", {txt("amount > 100")});
  columnArray("fld_condcolor", {num(255)});
  struct Case {
    double colour;
    int red, green, blue;
  };
  // Colours are packed as red + 256 * green + 65536 * blue. So 65536 * 255 unpacks to 0, 0, 255,
  // and the conditional colour 255 to 255, 0, 0. Plain 0 has to come out as explicit black.
  for (const Case& c : {Case{65536.0 * 255, 0, 0, 255}, Case{0, 0, 0, 0}}) {
    records().clear();
    columnArray("fld_fontcolor", {num(c.colour)});
    g.expr_obj("DETL-COLUMN", 0, 1, 2000, "amount");
    ASSERT_EQ(records().size(), 2u) << "colour " << c.colour;
    // The two records lie on the same spot with opposite conditions, so one of them prints for a
    // given row: the ordinary colour first in the records, the conditional one second.
    const rpt::LayoutRecord &otherwise = records()[0], &when = records()[1];
    EXPECT_EQ(otherwise.supexpr, "NOT (amount > 100)");
    EXPECT_EQ(std::tie(otherwise.penred, otherwise.pengreen, otherwise.penblue), std::tie(c.red, c.green, c.blue));
    EXPECT_EQ(when.supexpr, "amount > 100");
    EXPECT_EQ(std::tie(when.penred, when.pengreen, when.penblue), std::make_tuple(255, 0, 0));
    for (const rpt::LayoutRecord& r : records()) {
      EXPECT_EQ(r.objtype, rpt::obj::Field);
      EXPECT_EQ(r.name, "Amount");
      EXPECT_EQ(r.tag2, "Amount");
      EXPECT_EQ(r.fillchar, "N");
      EXPECT_EQ(r.style, "J");
      EXPECT_EQ(r.offset, 1);
      EXPECT_DOUBLE_EQ(r.width, 6000) << "a column field is as wide as its column";
    }
  }
}

TEST_F(Writers, JoinedConditionsKeepTheirOwnMeaning) {
  g.expr_obj("GFTR", 3, 1, 0, "total", 8.0);
  g.print_when("x > 0");
  shell::setSetting("grp_cnt", num(3));
  // checklincnt extends the condition of the record written last, so it has to follow the object
  // it belongs to.
  g.checklincnt(1);
  EXPECT_EQ(records().back().supexpr, "x > 0") << "group 1 adds nothing";
  g.checklincnt(3);
  EXPECT_EQ(records().back().supexpr, "(x > 0) AND (VXLinCnt3 > 1 OR m.out_detsum = 'Summary')");
  // In a summary request the object's own condition still holds.
  shell::setSetting("x", num(-1));
  shell::setSetting("VXLinCnt3", num(5));
  shell::setSetting("out_detsum", txt("Summary"));
  // x is -1, so the first half is false while the second is true twice over. Without the brackets
  // AND would bind before OR, and the Summary part alone would make the whole condition true.
  EXPECT_FALSE(rt::evaluate(records().back().supexpr).asLogical());

  // One counter variable per group, each adding 1 from a start of 0. The reset code follows the
  // group number: 6 for VXLinCnt1, 7 for VXLinCnt2.
  shell::setSetting("grp_cnt", num(2));
  records().clear();
  g.linecounter();
  ASSERT_EQ(records().size(), 2u);
  for (int k = 0; k < 2; ++k) {
    const rpt::LayoutRecord& r = records()[static_cast<size_t>(k)];
    EXPECT_EQ(r.objtype, rpt::obj::Variable);
    EXPECT_EQ(r.name, "VXLinCnt" + std::to_string(k + 1));
    EXPECT_EQ(r.expr, "1");
    EXPECT_EQ(r.tag, "0");
    EXPECT_EQ(r.totaltype, 2);
    EXPECT_EQ(r.resettotal, 6 + k);
    EXPECT_FALSE(r.uniqueid.empty());
  }
}

TEST_F(Writers, BreakFormatsSetBothBandRecords) {
  struct Case {
    const char* format;  // as stored: padded, matched by its start
    double lines;
    bool pagebreak, resetpage, norepeat;
    double width;
  };
  // The room a group needs goes into the band's width as lines times the height of the detail
  // band: 5 * 1875 = 9375. Header Box and unknown formats set none of the flags and no width.
  const Case cases[] = {
      {"New pg if < # lines for grp ", 5, false, false, false, 5 * 1875.0},
      {"New page                    ", 0, true, false, false, 0},
      {"Reset page #                ", 0, false, true, false, 0},
      {"Repeat hdr if grp continues ", 0, false, false, true, 0},
      {"Header Box                  ", 0, false, false, false, 0},
      {"Something else", 0, false, false, false, 0},
  };
  for (const Case& c : cases) {
    records().clear();
    // Builds header, detail and footer as records 1, 2 and 3. The detail is 1875 high and the
    // others 1000, so a width worked out from the wrong band would differ.
    for (int code : {rpt::band::GroupHeader, rpt::band::Detail, rpt::band::GroupFooter}) {
      rpt::LayoutRecord band;
      band.objtype = rpt::obj::Band;
      band.objcode = code;
      band.height = code == rpt::band::Detail ? 1875 : 1000;
      records().push_back(band);
    }
    // Record numbers passed to the generator count from 1: the detail is 2, and the 1 and 3 in the
    // call below are the header and footer, found here at indexes 0 and 2.
    g.ndet_bndrec = 2;
    g.breakformat(c.format, c.lines, 1, 3);
    for (int k : {0, 2}) {
      const rpt::LayoutRecord& r = records()[static_cast<size_t>(k)];
      EXPECT_EQ(r.pagebreak, c.pagebreak) << c.format;
      EXPECT_EQ(r.resetpage, c.resetpage) << c.format;
      EXPECT_EQ(r.norepeat, c.norepeat) << c.format;
      EXPECT_DOUBLE_EQ(r.width, c.width) << c.format;
    }
  }
}

// ---- texts ----

TEST_F(Writers, TextsArePlacedAndShortenedInTheirColumn) {
  addItem({{"rdi_name", txt("Region")}, {"rdi_fldtyp", txt("C")}, {"rdi_rptwid", num(20)}});
  g.col_width = 5000;
  g.text_obj("PHDR-COLUMN", 0, 1, 1000, "Region", "Right");
  ASSERT_EQ(records().size(), 1u);
  // Right alignment puts the end of the text on the column's right edge, 1000 + 5000 = 6000, so
  // hpos depends on the measured width.
  EXPECT_NEAR(records()[0].hpos, 1000 + 5000 - records()[0].width, 1e-6);
  EXPECT_EQ(records()[0].expr, "\"Region\"");

  const std::string heading = "A heading much wider than its column";
  // With the fit-to-page state at shrinking fields, a heading wider than its column is cut from
  // the end until it fits.
  g.cfrx_fit2page = kShrinkingFields;
  g.col_width = 3000;
  g.text_obj("PHDR-COLUMN", 0, 1, 0, heading);
  const rpt::LayoutRecord& shortened = records().back();
  std::string shown = rpt::literalText(shortened.expr);
  EXPECT_LE(shortened.width, 3000);
  EXPECT_LT(shown.size(), heading.size());
  EXPECT_EQ(heading.substr(0, shown.size()), shown);
  // One more character would no longer fit in 3000. The last argument measures the bare text,
  // without the extra "a" that getwidth otherwise adds for proportional fonts.
  EXPECT_GT(g.getwidth(heading.substr(0, shown.size() + 1), "PHDR", true), 3000) << "no more is cut than needed";
  g.text_obj("PHDR", 0, 1, 0, heading);
  EXPECT_EQ(rpt::literalText(records().back().expr), heading) << "outside a column nothing is cut";
}

TEST_F(Writers, MacroHeadingsAreEvaluatedWithoutEffects) {
  shell::setSetting("hdr_region", txt("Sales Region"));
  // A leading & marks the rest as an expression. It is written as a field without the &, and its
  // width comes from the value it has now, \"Sales Region\", not from its name.
  g.text_obj("PHDR", 0, 1, 0, "&hdr_region");
  ASSERT_EQ(records().size(), 1u);
  EXPECT_EQ(records()[0].objtype, rpt::obj::Field);
  EXPECT_EQ(records()[0].expr, "hdr_region");
  EXPECT_EQ(records()[0].picture, "");
  EXPECT_DOUBLE_EQ(records()[0].width, g.getwidth("Sales Region", "PHDR"));
  EXPECT_TRUE(messages().empty());

  // A name that doesn't exist and a call that would open a message box are both refused: the
  // heading stays a plain text with its &, and the one message shown is the generator's own, not
  // the box.
  for (const char* text : {"&no_such_value", "&MESSAGEBOX('x')"}) {
    // Empties the list of messages, so the count of one holds for this heading alone.
    host->clearShown();
    g.text_obj("PHDR", 0, 1, 0, text);
    EXPECT_EQ(records().back().objtype, rpt::obj::Text) << text;
    EXPECT_EQ(rpt::literalText(records().back().expr), text);
    ASSERT_EQ(messages().size(), 1u) << text;
    EXPECT_NE(messages()[0].find("Can't evaluate the expression"), std::string::npos) << messages()[0];
  }
}

TEST_F(Writers, HeadingsWithQuotesPrintAsThemselves) {
  // A cursor with one blank record for the layout to run over. Its content doesn't matter, since
  // the heading is a constant.
  rt::session().createCursor("data", {[] {
                                rt::FieldDef f;
                                f.name = "X";
                                f.type = 'C';
                                f.width = 1;
                                return f;
                              }()});
  rt::session().find("data")->appendBlank();
  // The third heading uses all three kinds of FoxPro string delimiters, so no single pair can
  // enclose it and the literal has to be put together from pieces.
  for (std::string heading : {"Say \"hi\"", "It's \"x\" [y]", "[All] 'three' \"kinds\""}) {
    records().clear();
    g.text_obj("PHDR", 0, 1, 0, heading);
    // Printing the record through the engine checks the text that reaches the page, however the
    // writer chose to quote it.
    rpt::Layout layout = rpt::Layout::create(rpt::Layout::Kind::Report);
    rpt::LayoutRecord text = records()[0];
    text.vpos = 100;
    layout.records().push_back(text);
    rpt::Document doc = rpt::runLayout(layout);
    ASSERT_FALSE(doc.pages.empty());
    bool found = false;
    for (const rpt::Item& it : doc.pages[0].items) found |= it.kind == rpt::Item::Kind::Text && it.text == heading;
    EXPECT_TRUE(found) << heading << " written as " << text.expr;
  }
}

// ---- lines and boxes ----

TEST_F(Writers, LinesTakeTheirKindsPenAndColumnWidth) {
  g.col_width = 4000;
  // A double box is two rules of the column's width: a heavy one with pen 4 and, a tenth of a row
  // lower, a thin one with pen 1. A pen colour of -1 leaves the default colour.
  g.box_obj("GFTR", 0, 2, 500, "DOUBLE BOX", 10.0);
  ASSERT_EQ(records().size(), 2u);
  EXPECT_EQ(records()[0].pensize, 4);
  EXPECT_EQ(records()[1].pensize, 1);
  EXPECT_DOUBLE_EQ(records()[0].width, 4000);
  EXPECT_DOUBLE_EQ(records()[1].width, 4000);
  EXPECT_NEAR(records()[1].vpos - records()[0].vpos, R(0.1, "GFTR"), 1e-6);
  EXPECT_EQ(records()[0].penred, -1);

  records().clear();
  // A character as the kind gives a row of that character as a text object instead of a drawn
  // line.
  g.box_obj("GFTR-COLUMN", 0, 2, 500, "=", 10.0);
  ASSERT_EQ(records().size(), 1u);
  const rpt::LayoutRecord& chars = records()[0];
  EXPECT_EQ(chars.objtype, rpt::obj::Text);
  std::string line = rpt::literalText(chars.expr);
  EXPECT_EQ(line.find_first_not_of('='), std::string::npos);
  // The row of characters is raised by 0.3 of a row, then moved down by the one pixel that texts
  // get.
  EXPECT_NEAR(chars.vpos, g.vpos("GFTR", 0, 2 - 0.3) + px(), 1e-6);
  // The count of characters is a whole number, so it may fall short of the column's width by up to
  // half a character.
  EXPECT_GE(static_cast<double>(line.size()), g.width2cols(4000, "GFTR-COLUMN") - 0.5);
}

// ---- widths ----

TEST_F(Writers, ColumnWidthsComeFromSamplesHeadingsAndCharacters) {
  // Zero columns must give zero width for each of these codes, without the padding that other
  // widths get.
  for (const char* code : {"DETL", "PHDR", "COUNT", "COLUMN-CALC", "DETL-COLUMN", "A SPACE"})
    EXPECT_EQ(g.cols2width(0, code), 0) << code;

  // The fixed allowance added to proportional widths: 9 * 96 = 864 units, the same 864 as further
  // down.
  const double smidge = 9 * 96;
  struct Case {
    const char* type;
    double chars;
    std::string sample;
  };
  // The date sample is today's date as text, so its length follows the date format in force.
  const std::string today = rt::evaluate("DTOC(DATE())").asString();
  for (const Case& c : {Case{"N", 8, "99999999"}, Case{"C", 5, "CWCWC"}, Case{"L", 3, "Yes"}, Case{"D", 8, today}}) {
    addItem({{"rdi_name", txt(c.type)}, {"rdi_fldtyp", txt(c.type)}, {"rdi_rptwid", num(c.chars)},
             {"rdi_subtot", txt("N")}});
    // A column is as wide as the larger of two estimates, the character count times the average
    // width and a typical value measured in the detail font, plus the allowance. For type C with 5
    // characters the sample alternates wide letters: CWCWC.
    double characters = g.pixels(c.chars * g.charwidth("DETL"));
    EXPECT_DOUBLE_EQ(g.cols2width(c.chars, "COLUMN-CALC"), std::max(characters, g.getwidth(c.sample, "DETL")) + smidge)
        << c.type;
  }
  // Two characters need little room, so the heading decides the width. It is measured in the page
  // header's font, not the detail's.
  addItem({{"rdi_name", txt("Code")}, {"rdi_fldtyp", txt("C")}, {"rdi_rptwid", num(2)},
           {"rdi_hdr1", txt("A much wider first heading")}, {"rdi_subtot", txt("N")}});
  EXPECT_DOUBLE_EQ(g.cols2width(2, "COLUMN-CALC"), g.getwidth("A much wider first heading", "PHDR") + smidge);

  // Proportional fonts get the extra "a" and the smidge; monospaced layouts neither.
  noItem();
  EXPECT_NEAR(g.getwidth("abc", "DETL") - g.getwidth("abc", "DETL", true), g.getwidth("a", "DETL", true), 1.5 * px()) << "rounded to whole pixels";
  EXPECT_NEAR(g.cols2width(5, "DETL") - g.pixels(5 * g.charwidth("DETL")), 864, 1e-6);
  // The font alone doesn't switch the padding off: lmonofont has to be set along with it.
  setFonts(g, "Courier New", 10);
  g.lmonofont = true;
  EXPECT_DOUBLE_EQ(g.getwidth("abc", "DETL"), g.getwidth("abc", "DETL", true));
  EXPECT_DOUBLE_EQ(g.cols2width(5, "DETL"), g.pixels(5 * g.charwidth("DETL")));
  EXPECT_DOUBLE_EQ(g.charwidth("DETL"), host->averageCharWidth(g.bandFont("DETL"))) << "no pad for a fixed pitch";
}

TEST_F(Writers, RowsAndHeights) {
  const double row = g.pixels(host->lineHeight(g.bandFont("DETL")));
  // Rows are rounded up to whole ones unless the last argument asks for the exact figure: 2.5 rows
  // of height give 3, or 2.5.
  EXPECT_EQ(g.height2rows(2.5 * row, "DETL"), 3);
  EXPECT_DOUBLE_EQ(g.height2rows(2.5 * row, "DETL", true), 2.5);
  // Each row carries two pixels of extra height, about 208 units, which the last argument leaves
  // out. For three rows it counts three times.
  EXPECT_NEAR(g.rows2height(1, "DETL") - g.rows2height(1, "DETL", true), px() * 2, 1e-6);
  EXPECT_NEAR(g.rows2height(3, "DETL"), 3 * (row + 2 * px()), 1e-6);
}

// ---- fitting to the page ----

class Fitting : public Writers {
 protected:
  // One column of a data item whose width is recorded as `width`.
  void oneColumn(double width) {
    addItem({{"rdi_name", txt("Notes")}, {"rdi_fldtyp", txt("C")}, {"rdi_rptwid", num(60)}});
    shell::setSetting("fld_cnt", num(1));
    columnArray("fld_key", {txt("Notes")});
    columnArray("fld_name", {txt("notes")});
    columnArray("fld_rpt", {yes()});
    // Widths are indexed by column number from 1, so element 0 is a filler.
    g.nfld_width = {0, width};
  }
};

TEST_F(Fitting, FontsComeDownFirstThenWidths) {
  // At 20000 units on 16000 the column is too wide throughout. The first two calls take the bands
  // from 12 to 10 and then to 8 points, and the third starts on the widths.
  setFonts(g, "Arial", 12);
  oneColumn(20000);
  g.npaper_width = 16000;
  g.fit2page();
  EXPECT_EQ(g.cfrx_fit2page, kDownFonting);
  EXPECT_EQ(g.ndetl_size, 10);
  EXPECT_EQ(g.ntitl_size, 12) << "the title keeps its size";
  g.fit2page();
  EXPECT_EQ(g.ndetl_size, 8);
  g.fit2page();
  EXPECT_EQ(g.cfrx_fit2page, kShrinkingFields);
  EXPECT_EQ(g.ndetl_size, 8);
  EXPECT_DOUBLE_EQ(g.nfld_width[1], 15000) << "cut to 1.5 inches, the first rung that changes it and meets the target";
}

TEST_F(Fitting, ShrinkingRungs) {
  struct Case {
    double width, paper;
    double after;
    const char* state;
  };
  // The last four cases show that the percentage rungs build on each other: 10000 * 0.9 = 9000, *
  // 0.8 = 7200, * 0.7 = 5040. The ladder stops at the first result that fits the paper, so 9000 is
  // enough for 9500 but not for 8000. On 1000 even 5040 is too wide, and the state becomes the
  // last try.
  const Case cases[] = {
      {40000, 60000, 30000, kShrinkingFields},  // 4 inches: the first rung meets the target
      {10000, 9500, 9000, kShrinkingFields},    // 1 inch: the inch rungs change nothing
      {10000, 8000, 7200, kShrinkingFields},
      {10000, 6000, 5040, kShrinkingFields},
      {10000, 1000, 5040, kLastTry},            // no rung reaches the target
  };
  for (const Case& c : cases) {
    // Each case gets a new generator, because state, fonts and widths carry over from one step to
    // the next.
    genreport fresh;
    fresh.setConstants();
    setFonts(fresh, "Arial", 8);
    // At 8 points and already in the font stage there is no smaller size to go to, so a single
    // call goes on to the widths.
    fresh.cfrx_fit2page = kDownFonting;
    fresh.npaper_width = c.paper;
    // oneColumn puts the width into g, so it has to be copied into the generator under test.
    oneColumn(c.width);
    fresh.nfld_width = g.nfld_width;
    fresh.fit2page();
    EXPECT_NEAR(fresh.nfld_width[1], c.after, 1e-6) << c.width << " on " << c.paper;
    EXPECT_EQ(fresh.cfrx_fit2page, c.state) << c.width << " on " << c.paper;
  }
}

TEST_F(Fitting, FaceWithoutSmallerSizesStillReachesTheLastTry) {
  setFonts(g, "MS Sans Serif", 10);
  // With a width of 0 the shrinking rungs have nothing to cut, and the face offers no size below
  // 10. Neither stage can change a thing, yet the ladder must still move on to the last try.
  oneColumn(0);
  std::vector<std::string> states;
  // The limit of 20 ends the loop if the state stops moving, so the test fails instead of hanging.
  for (int step = 0; step < 20 && g.cfrx_fit2page != kLastTry; ++step) {
    g.fit2page();
    states.push_back(g.cfrx_fit2page);
  }
  EXPECT_EQ(g.cfrx_fit2page, kLastTry);
  EXPECT_EQ(g.ndetl_size, 10);
  EXPECT_LE(states.size(), 3u);
}

TEST_F(Fitting, EveryStepChangesSomethingAndTheLadderEnds) {
  // The fixed seed gives the same 200 layouts on each run, so a failing round can be repeated by
  // its number.
  std::mt19937 random(4711);
  const char* faces[] = {"Arial", "MS Sans Serif", "Courier New", "Times New Roman"};
  for (int round = 0; round < 200; ++round) {
    genreport f;
    f.setConstants();
    const char* face = faces[random() % 4];
    // MS Sans Serif gets 10 or 12 points, the other faces any whole size from 4 to 33.
    double size = std::string(face) == "MS Sans Serif" ? (random() % 2 ? 10 : 12) : 4 + random() % 30;
    setFonts(f, face, size);
    f.cfrx_fit2page = kFullSize;
    // Paper from 20000 to 119999 units against columns of 0 to 119999 each, so some layouts fit at
    // once and others are far too wide.
    f.npaper_width = 20000 + random() % 100000;
    f.nspace_width = random() % 800;
    int columns = 1 + static_cast<int>(random() % 8);
    shell::setSetting("fld_cnt", num(columns));
    std::vector<rt::Value> keys, names, reports;
    f.nfld_width = {0};
    for (int k = 0; k < columns; ++k) {
      keys.push_back(txt(""));
      names.push_back(txt("c" + std::to_string(k)));
      reports.push_back(yes());
      f.nfld_width.push_back(static_cast<double>(random() % 120000));
    }
    columnArray("fld_key", keys);
    columnArray("fld_name", names);
    columnArray("fld_rpt", reports);
    int steps = 0;
    // A driver whose layout never fits: it asks for one more step until the last try.
    while (f.cfrx_fit2page != kLastTry) {
      // State, band sizes and widths together: a step that alters any one of them counts as
      // progress. A step that left them all alike would make the driver's loop endless.
      auto before = std::make_tuple(f.cfrx_fit2page, f.nphdr_size, f.nghdr_size, f.ndetl_size, f.ngftr_size,
                                    f.nsumm_size, f.nfld_width);
      f.fit2page();
      auto after = std::make_tuple(f.cfrx_fit2page, f.nphdr_size, f.nghdr_size, f.ndetl_size, f.ngftr_size,
                                   f.nsumm_size, f.nfld_width);
      ASSERT_NE(before, after) << "round " << round << " step " << steps << " changed nothing";
      ASSERT_LT(++steps, 50) << "round " << round << ": " << face << " " << size;
    }
  }
}

// ---- fonts ----

TEST_F(Writers, MissingFontsAreReportedOncePerFaceAndSize) {
  g.verify_font("Detail", "Arial", 10, "");
  EXPECT_TRUE(messages().empty());
  // Three bands ask for the same missing face and size, which must give one message, not three.
  for (const char* band : {"Detail", "Group Footer", "Summary"}) g.verify_font(band, "Nosuch Face", 10, "B");
  // The size counts as well as the face: MS Sans Serif exists in 12 points but not in 9, so just
  // the 9 is reported.
  g.verify_font("Title", "MS Sans Serif", 9, "");
  g.verify_font("Title", "MS Sans Serif", 12, "");
  ASSERT_EQ(messages().size(), 2u);
  // Passes if the message names the face and size in either spelling, in capitals or as given.
  EXPECT_NE(messages()[0].find("NOSUCH FACE, 10") == std::string::npos &&
                messages()[0].find("Nosuch Face, 10") == std::string::npos,
            true)
      << messages()[0];
  // This setting is the memory behind the single report: each face and size goes in once, in
  // capitals, with a bar in front.
  EXPECT_EQ(shell::textSetting("warned_fonts"), "|NOSUCH FACE, 10|MS SANS SERIF, 9");
  // Bold is put in front, italic is kept and underline dropped. A style that is already bold stays
  // as it is.
  EXPECT_EQ(g.bold_style("IU"), "BI");
  EXPECT_EQ(g.bold_style("U"), "B");
  EXPECT_EQ(g.bold_style("BI"), "BI");
}

}  // namespace
}  // namespace layout

// ---- template preparation ----

namespace layout {
namespace {

using namespace layout::testing;

class Prepare : public GenFixture {
 protected:
  // Starts each test with a loaded template, as prepfrx expects: the records are in theForm and
  // formOpen is set by hand. reload can be called again for a second run, since prepfrx changes
  // the records in place.
  Prepare() { reload(); }
  // A fresh copy of the shipped report template on 8 inches of printable paper.
  void reload() {
    rpt::Layout shipped = rpt::Layout::open(
        (std::filesystem::path(KV_BINARY_DIR) / "install" / "REPORTS" / "VXRPTHD3.FRX").string());
    g.theForm = shipped.platformCopy("WINDOWS", false);
    g.formOpen = true;
    g.npaper_width = 80000;
    g.ctmp_orient = "Portrait";
  }
  // Gives the first match in record order, or null. The helpers below dereference the result
  // directly, so they need a template that still holds the record they look for.
  rpt::LayoutRecord* find(const std::function<bool(const rpt::LayoutRecord&)>& test) {
    for (rpt::LayoutRecord& r : records())
      if (test(r)) return &r;
    return nullptr;
  }
  rpt::LayoutRecord& header() { return *find([](const rpt::LayoutRecord& r) { return r.objtype == rpt::obj::Header; }); }
  rpt::LayoutRecord& band(int code) {
    return *find([code](const rpt::LayoutRecord& r) { return r.objtype == rpt::obj::Band && r.objcode == code; });
  }
  rpt::LayoutRecord& fullLine() { return *find([](const rpt::LayoutRecord& r) { return r.objtype == rpt::obj::Line; }); }
  double R(double rows, const char* b) { return g.rows2height(rows, b); }
};

TEST_F(Prepare, MarginOrientationLinesFontsAndNotes) {
  struct Case {
    const char* orientation;
    bool keepOrientationLine;
    const char* notes;
    int offset;
  };
  // The middle case starts with printer settings that have no orientation line. The notes'
  // alignment letter becomes the field's offset: L is 0, R is 1, C is 2.
  const Case cases[] = {{"Landscape", true, "C", 2}, {"Landscape", false, "R", 1}, {"Portrait", true, "L", 0}};
  for (const Case& c : cases) {
    reload();
    g.cdesc_face = "Times New Roman";
    g.ndesc_size = 16;
    g.ctmp_orient = c.orientation;
    if (!c.keepOrientationLine) header().expr = "PAPERSIZE=1\r\n";
    // Starting at 2000, the rule must end 2000 short of the usable width as well: 77500 - 4000 =
    // 73500.
    fullLine().hpos = 2000;
    // The notes field is a copy of the template's first field with another expression, added as a
    // record of its own.
    rpt::LayoutRecord notes = *find([](const rpt::LayoutRecord& r) { return r.objtype == rpt::obj::Field; });
    notes.expr = "RQ_NOTES";
    notes.comment.clear();
    records().push_back(notes);
    shell::setSetting("rq_cmtalgn", txt(c.notes));

    ASSERT_TRUE(g.prepfrx()) << c.orientation;
    // A quarter of an inch comes off the printable width: 80000 - 2500 = 77500. The later widths
    // build on this smaller figure.
    EXPECT_DOUBLE_EQ(g.npaper_width, 80000 - 2500);
    EXPECT_DOUBLE_EQ(header().hpos, 2000);
    const std::string& printer = header().expr;
    // Landscape replaces an existing ORIENTATION=0 by 2, or puts the line in front if there was
    // none. Portrait leaves the setting at 0.
    if (std::string(c.orientation) == "Landscape") {
      EXPECT_EQ(printer.find("ORIENTATION=0"), std::string::npos);
      if (c.keepOrientationLine)
        EXPECT_NE(printer.find("ORIENTATION=2\r\nPAPERSIZE=1"), std::string::npos) << printer;
      else
        EXPECT_EQ(printer, "ORIENTATION=2\r\nPAPERSIZE=1\r\n");
    } else {
      EXPECT_NE(printer.find("ORIENTATION=0"), std::string::npos);
    }
    EXPECT_DOUBLE_EQ(fullLine().width, g.npaper_width - 4000);
    EXPECT_EQ(find([](const rpt::LayoutRecord& r) { return r.expr == "RQ_NOTES"; })->offset, c.offset) << c.notes;
    const rpt::LayoutRecord* desc = find([](const rpt::LayoutRecord& r) { return r.expr == "rpt_desc"; });
    EXPECT_EQ(desc->fontface, "Times New Roman");
    EXPECT_EQ(desc->fontsize, 16);
    EXPECT_DOUBLE_EQ(desc->height, R(1, "TITL"));
  }
}

TEST_F(Prepare, BandsGrowAndTemplateObjectsMakeRoomForTheGroups) {
  shell::setSetting("grp_cnt", num(2));
  g.ncolhdrrows = 2;
  g.ntothdrrows = 2.8;
  g.ntotftrrows = 4.2;
  g.ndetladdheight = 2000;
  const double summaryTop = 22812.835;  // where the template's summary band begins
  // Gives the summary band some height and places a field 100 units below its top, so the test can
  // follow how far objects in the summary are pushed down.
  band(rpt::band::Summary).height = 1500;
  rpt::LayoutRecord total = *find([](const rpt::LayoutRecord& r) { return r.objtype == rpt::obj::Field; });
  total.expr = "grand_total";
  total.comment.clear();
  total.vpos = summaryTop + 100;
  records().push_back(total);
  // Both figures are taken before prepfrx, which moves the objects and grows the bands in place.
  const double footerBefore = find([](const rpt::LayoutRecord& r) { return r.expr.find("_PAGENO") != std::string::npos; })->vpos;
  const double pageHeaderBefore = band(rpt::band::PageHeader).height;

  ASSERT_TRUE(g.prepfrx());
  // Two groups bring a header and a footer band each, and each of the four adds a band bar and its
  // fudge to the positions below it.
  const double bars = 4 * (g.nband_height + g.nband_fudge);
  // What the page footer and the summary move down by alike: two column heading rows, the four
  // bars, 2000 units of added detail and 4.2 total footer rows.
  const double common = R(2, "PHDR") + bars + 2000 + R(4.2, "GFTR");
  const double footerAfter = find([](const rpt::LayoutRecord& r) { return r.expr.find("_PAGENO") != std::string::npos; })->vpos;
  // The page footer's objects go down by one header row and one pixel more than the 2.8 total
  // header rows. The summary's field below gets 12 pixels in place of that row and pixel.
  EXPECT_NEAR(footerAfter - footerBefore, common + R(2.8 + 1, "GHDR") + g.pixels(1), 1e-6);
  EXPECT_NEAR(find([](const rpt::LayoutRecord& r) { return r.expr == "grand_total"; })->vpos - (summaryTop + 100),
              common + R(2.8, "GHDR") + g.pixels(12), 1e-6);
  // Two column heading rows and one more make the 3 rows here, plus a pixel.
  EXPECT_NEAR(band(rpt::band::PageHeader).height - pageHeaderBefore, R(3, "PHDR") + g.pixels(1), 1e-6);
  // The heights kept for vpos include the band's bar and fudge, unlike the height in the band
  // record itself.
  EXPECT_NEAR(g.npghdr_height, band(rpt::band::PageHeader).height + g.nband_height + g.nband_fudge, 1e-6);
  EXPECT_NEAR(g.nttl_height, 7917 + g.nband_height + g.nband_fudge, 1e-6);
  EXPECT_NEAR(g.ndetl_height, 2000 + g.nband_height + g.nband_fudge, 1e-6);
  EXPECT_TRUE(band(rpt::band::Summary).ejectbefor);
}

TEST_F(Prepare, TemplateWithoutDetailBandFails) {
  auto& r = records();
  r.erase(std::remove_if(r.begin(), r.end(),
                         [](const rpt::LayoutRecord& x) { return x.objtype == rpt::obj::Band && x.objcode == rpt::band::Detail; }),
          r.end());
  // Failure is reported by the return value and a message that names the band. The form is closed
  // and its records dropped, so no half-prepared layout is left behind.
  EXPECT_FALSE(g.prepfrx());
  ASSERT_FALSE(messages().empty());
  EXPECT_NE(messages().back().find("Detail"), std::string::npos) << messages().back();
  EXPECT_FALSE(g.formOpen);
  EXPECT_TRUE(g.theForm.records().empty());
}

}  // namespace
}  // namespace layout
