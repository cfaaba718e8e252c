// The classic filter list's rows: a line packed into its row and read back, the columns a person reads,
// the value slots, the run-time ask texts and the row list's numbering.

#include "editor/filters/filterrows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filterlistfixture.h"
#include "runtime/expr/chars.h"
#include "shell/values.h"

namespace editor::testing {
namespace {

using L = FilterListValues;

// Packs filter lines into list rows with flt_prompt, checks the text by columns, then reads the
// rows back with readRow or flt_parse and compares the lines. A row shows a cut value and carries
// the number of a slot in FilterListValues, where the whole value is kept. Reading therefore
// depends on the slots, the settings and the run-time mode that openList sets, as well as on the
// row. Columns are counted from 1 with both ends included, in characters rather than bytes, since
// structural rows contain multi-byte signs.
std::string columns(const std::string& row, size_t from, size_t to) {
  return std::string(rt::chars::slice(row, from - 1, to - from + 1));
}

class FilterRowsTest : public FilterListFixture {};

// Used only as the text of a failed comparison; equality itself is decided by FilterLine. The
// three flags run together as digits, so a line that is required and asked but does not prompt
// ends in 101.
std::string fields(const model::FilterLine& l) {
  return "[" + l.key + "|" + l.negation + "|" + l.opr + "|" + l.value + "|" + l.displayValue + "|" + l.valueKind +
         "|" + l.modify + "|" + l.aggregate + "|" + std::to_string(l.required) + std::to_string(l.promptIfEmpty) +
         std::to_string(l.asked) + "]";
}

// Pads the key to the 28 columns in which a row holds the item, so that a line read back can equal
// the one packed. The key may not be longer than 28 characters: the subtraction is unsigned and
// would wrap to a huge count.
model::FilterLine condition(std::string key, std::string agop, std::string negation, std::string opr,
                            std::string value, std::string kind, std::string modify, bool required, bool prompt,
                            bool asked, std::string display = {}) {
  model::FilterLine l;
  l.key = key + std::string(28 - key.size(), ' ');
  l.aggregate = agop;
  l.negation = negation, l.opr = opr, l.value = value, l.valueKind = kind, l.modify = modify;
  l.required = required, l.promptIfEmpty = prompt, l.asked = asked, l.displayValue = display;
  return l;
}

model::FilterLine structural(std::string key, std::string opr) {
  model::FilterLine l;
  l.key = std::move(key), l.opr = std::move(opr);
  return l;
}

TEST_F(FilterRowsTest, EveryKindOfRowReadsBackAsTheLineItWasPackedFrom) {
  struct Case {
    const char* name;
    model::FilterLine line;
    size_t slot;
    std::string flag144, flag146;  // empty: not a condition row
  };
  const std::vector<Case> cases = {
      {"required condition", condition("Make", "", "Is", "Like", "FORD", "", "No", true, false, false), 7, "Y", "N"},
      {"prompting asked line", condition("Colour", "", "Is Not", "Exactly Like", "RED", "", "Val", false, true, true),
       42, "P", "Y"},
      {"optional asked line", condition("Make", "", "Is", "Before", "M", "", "Val", false, false, true, "Emm"), 123,
       "N", "Y"},
      {"group line", condition("Price", "Sum  ", "Is", "More Than", "1000", "", "No", true, false, false), 3, "Y",
       "N"},
      {"other data item", condition("Make", "", "Is", "Like", "Colour", "Data_Item", "Yes", true, false, false), 1,
       "Y", "N"},
      {"subquery", condition("Any Region", "", "", "", "", "Subquery", "No", true, false, false), 5, "Y", " "},
      {"OR", structural("", "OR"), 0, "", ""},
      {"opening", structural("", "(("), 0, "", ""},
      {"closing", structural("", "))"), 0, "", ""},
      {"group bar", structural(L::kGroupToken, ""), 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The display text is put in the slot before the row is packed and read, so Emm can come back
    // for slot 123 and the other cases clear what their slots held. Slot 0 stands for no slot, as
    // on structural rows.
    if (c.slot > 0) L::setSlotDisplay(c.slot, c.line.displayValue);
    const std::string row = flt_prompt(c.line, c.slot);
    const ListRow back = readRow(row);
    model::FilterLine expected = c.line;
    expected.aggregate.resize(5, ' ');  // read back as its five columns
    if (c.slot == 0) {  // structural rows carry nothing but their kind
      // Starting from an empty line also drops the five blanks just given to the aggregate: a
      // structural row reads back with the default one.
      expected = model::FilterLine{};
      expected.key = c.line.key, expected.opr = c.line.opr;
    }
    EXPECT_EQ(back.line, expected) << fields(back.line) << "\n" << fields(expected);
    EXPECT_EQ(back.slot, c.slot);
    if (!c.flag144.empty()) {
      EXPECT_EQ(columns(row, 144, 144), c.flag144);
      EXPECT_EQ(columns(row, 146, 146), c.flag146);
      // The slot number closes the row without padding, so these three columns give 7 for slot 7
      // and 123 for slot 123.
      EXPECT_EQ(columns(row, 148, 150), std::to_string(c.slot));
      EXPECT_EQ(columns(row, 80, 107), c.line.key);
    }
    EXPECT_LE(rt::chars::count(row), kRowLimit);
  }
}

TEST_F(FilterRowsTest, TheVisibleColumnsLineUpAndALongValueIsCutButKeptWhole) {
  // The value column is 23 wide, from 50 to 72, so 17 of the 40 characters are missing from the
  // visible part and the whole value is looked for in slot 2.
  const std::string value(40, 'x');
  const std::string row = flt_prompt(condition("Make", "", "Is Not", "Like", value, "", "No", true, false, false), 2);
  EXPECT_EQ(columns(row, 1, 28), "Make" + std::string(24, ' '));
  EXPECT_EQ(columns(row, 30, 35), "Is Not");
  EXPECT_EQ(columns(row, 37, 48), "Like        ");
  EXPECT_EQ(columns(row, 50, 72), std::string(23, 'x'));
  EXPECT_EQ(L::slotValue(2), value);
  EXPECT_EQ(readRow(row).line.value, value);

  // A group line shows its aggregate; Is is centred in its column.
  const std::string group = flt_prompt(condition("Price", "Sum", "Is", "More Than", "5", "", "No", true, false, false), 3);
  EXPECT_EQ(columns(group, 1, 28), "Sum of Price" + std::string(16, ' '));
  EXPECT_EQ(columns(group, 30, 35), "  Is  ");
  // The subquery row shows the item over the first columns and no operator.
  const std::string sub = flt_prompt(condition("Any Region", "", "Is", "Like", "kept", "Subquery", "No", true, false, false), 4);
  EXPECT_EQ(columns(sub, 1, 49), "Any Region" + std::string(39, ' '));
  EXPECT_EQ(rt::chars::trim(columns(sub, 50, 72)), "(subquery)");
  EXPECT_EQ(L::slotValue(4), "");  // its slot is not written
}

TEST_F(FilterRowsTest, StructuralRowsHaveTheirFixedShapes) {
  const std::string orRow = flt_prompt(structural("", "OR"), 0);
  EXPECT_EQ(rt::chars::count(orRow), kVisibleWidth);
  EXPECT_EQ(columns(orRow, 1, 1), "─");
  EXPECT_EQ(columns(orRow, 35, 38), " OR ");
  const std::string bar = flt_prompt(structural(L::kGroupToken, ""), 0);
  EXPECT_EQ(rt::chars::count(bar), kVisibleWidth);
  EXPECT_EQ(columns(bar, 1, 1), "╔");
  EXPECT_EQ(columns(bar, 72, 72), "╗");
  EXPECT_NE(bar.find("  Group Filters  "), std::string::npos);
  EXPECT_EQ(flt_prompt(structural("", "(("), 0), "(( " + std::string(69, ' '));
  EXPECT_EQ(flt_prompt(structural("", "))"), 0), std::string(69, ' ') + " ))");
  set("vx_largefont", yes(true));
  // With this setting on, the row is 70 characters, 68 blanks and two more, instead of 72. Reading
  // must still find the parenthesis, so it cannot rely on one fixed width.
  EXPECT_EQ(flt_prompt(structural("", ")"), 0), std::string(68, ' ') + " )");
  EXPECT_EQ(readRow(std::string(68, ' ') + " )").line.opr, ")");
}

TEST_F(FilterRowsTest, AtRunTimeTheAskTextsReadAsTheRunTimeOnes) {
  openList(true);
  // The line has no value, so packing supplies the text for it and, at run time, writes that text
  // into the slot as well.
  const std::string required = flt_prompt(condition("Make", "", "Is", "Like", "", "", "Val", true, false, true), 1);
  EXPECT_EQ(rt::chars::trim(columns(required, 50, 72)), "(Enter Filter Value)");
  EXPECT_EQ(L::slotValue(1), "(Enter Filter Value)");
  const std::string optional =
      flt_prompt(condition("Make", "", "Is", "Like", "(ask [optional])", "", "Val", false, false, true), 2);
  EXPECT_EQ(L::slotValue(2), "(Enter Filter Value-optional)");
  EXPECT_EQ(readRow(optional).line.value, "(Enter Filter Value-optional)");
  // A slot that still holds the stored ask text reads as the run-time one.
  L::setSlotValue(1, "(ask at runtime)");
  EXPECT_EQ(readRow(required).line.value, "(Enter Filter Value)");
  // With lines that may be added at run time every condition may be changed entirely.
  model::FilterSettings s;
  // The row is still the one packed with Val; the read takes the settings as they stand now and so
  // gives Yes.
  s.allowAdd = true;
  L::setSettings(s);
  EXPECT_EQ(readRow(required).line.modify, "Yes");

  // Outside run-time mode the line shows the stored ask text and its slot keeps the empty value.
  openList(false);
  const std::string design = flt_prompt(condition("Make", "", "Is", "Like", "", "", "Val", true, false, true), 1);
  EXPECT_EQ(rt::chars::trim(columns(design, 50, 72)), "(ask at runtime)");
  EXPECT_EQ(L::slotValue(1), "");
}

TEST_F(FilterRowsTest, ParsingFillsTheWorkingLineAndItsValueKindChoice) {
  flt_prompt(condition("Make", "", "Is", "Like", "Colour", "Data_Item", "No", true, false, false), 9);
  flt_parse(flt_prompt(condition("Make", "", "Is", "Like", "Colour", "Data_Item", "No", true, false, false), 9));
  EXPECT_EQ(shell::textSetting("fl_val"), "Colour");
  EXPECT_EQ(L::slot(), 9u);
  EXPECT_EQ(L::voprad(), FilterListValues::kOtherItem);
  // A kind without a choice of its own leaves the choice as it was.
  flt_parse(flt_prompt(condition("Any Region", "", "", "", "", "Subquery", "No", true, false, false), 4));
  EXPECT_EQ(L::voprad(), FilterListValues::kOtherItem);
  flt_parse(flt_prompt(condition("Make", "", "Is", "Blank", "", "Empty", "No", true, false, false), 5));
  EXPECT_EQ(L::voprad(), FilterListValues::kEmptyValue);
}

TEST_F(FilterRowsTest, RowNumbersOnlyGrowSoAMovedRowShows) {
  put({"A", "B", "OR", "X1"});
  EXPECT_FALSE(rows().moved());
  EXPECT_EQ(L::cnt(), 4u);
  rows().rewrite(2, flt_prompt(line("G1"), 2));
  EXPECT_FALSE(rows().moved());
  // The rows were numbered 1 to 4. The moved one gets a new number, 5, and now stands before A
  // with its 1, which breaks the rising order that moved() reports on. Rewriting row 2 in place
  // kept that order.
  rows().move(4, 1);
  EXPECT_TRUE(rows().moved());
  EXPECT_EQ(tokens(), (std::vector<std::string>{"X1", "A", "G1", "OR"}));
  EXPECT_EQ(rows().row(1).number, 5);
  // This is the last number given out, 5 after the move, although the list has only four rows; cnt
  // follows the rows that are left.
  EXPECT_EQ(L::barcnt(), 5);
  rows().remove(1);
  EXPECT_EQ(L::cnt(), 3u);
}

}  // namespace
}  // namespace editor::testing
