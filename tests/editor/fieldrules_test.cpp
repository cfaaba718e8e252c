// The column rules: the selected-items line written and read back at both screen fonts, the result
// column names, the width totals, the sortable items and default sorts, the lists of items a request
// may use, and the data-items commit with its outer-join, layout and per-column steps.

#include "editor/fieldrules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "dictionaryfixture.h"
#include "runtime/expr/chars.h"
#include "runtime/functions.h"

namespace editor {
namespace {

using namespace editor::testing;
using rt::Answer;
using Strings = std::vector<std::string>;

// The shared ground for the column tests: one open request, blank or false settings for what the
// rules read, and a small item dictionary. A test changes just the settings its rule turns on, so
// a new setting read by the rules needs a neutral value in this constructor too.
class FieldRulesTest : public DictionaryFixture {
 protected:
  FieldRulesTest() {
    request();
    set("lb_count", txt("records in group"));
    set("lb_summary", txt("Summary"));
    set("vx_largefont", yes(false));
    set("pg_ditmfltexpr", txt(""));
    set("pf_fltitm", txt(""));
    set("rq_view", txt(""));
    set("out_sql", txt(""));
    set("oj_1no2", yes(false));
    set("oj_2no1", yes(false));
    set("oj_leftout", txt(""));
    set("ed_change", yes(false));
    // The items differ where a rule branches. Qty and Qty Ordered share the field QTY, and Sum Qty
    // Item owns SM_QTY, the very name a Sum of Qty would get. Notes is a memo, No Sort has an
    // empty last text, and Region prints on the second line. Secret carries the filter "O", and
    // TheListsOfItems expects it in neither list. Changing a name, width or prefix here moves
    // expected values in several tests.
    open("fielditems.dbf", "Rpt_Ditem", systables::dataItemTable(), "rdi_name",
         {dictionaryItem("Qty", "QTY", "SALES", 6, "N", "qty", "B"),
          dictionaryItem("Qty Ordered", "QTY", "SALES", 6, "N", "qty", "B"),
          dictionaryItem("Price", "price", "SALES", 10, "N", "price"),
          dictionaryItem("Purchase Price", "PURCHPRICE", "SALES", 9, "N", "purchprice"),
          dictionaryItem("Region", "region", "SALES", 15, "C", "region", "A", {{"rdi_line2", yes(true)}}),
          dictionaryItem("Make", "carmake", "CARS", 12, "C", "carmake"),
          dictionaryItem("Notes", "notes", "SALES", 30, "M", "notes"),
          dictionaryItem("No Sort", "nosort", "SALES", 4, "C", ""),
          dictionaryItem("Total Sales", "totsales", "SALES", 12, "N", "totsales", "B", {{"rdi_aggreg", yes(true)}}),
          dictionaryItem("Sum Qty Item", "SM_QTY", "SALES", 6, "N", "smqty"),
          dictionaryItem("\\Sales", "", "SALES", 1, "C", "", "B"),
          dictionaryItem("Secret", "secret", "SALES", 5, "C", "secret", "", {{"rdi_filter", txt("O")}})});
  }
  // Keys fill 28 characters in the lines, so expected keys are padded to match. A longer text is
  // returned uncut, and the size test keeps the unsigned subtraction from wrapping.
  static std::string padded(const std::string& s) { return s + std::string(s.size() < 28 ? 28 - s.size() : 0, ' '); }
  // The selected list as the page leaves it: (entry number, key, aggregate, printed).
  struct Entry {
    // The entry's 1-based place among the stored columns. The commit uses it to find the settings
    // that belong to the entry; a number past the stored columns, such as 3 when two are stored,
    // marks a new one.
    size_t number;
    std::string key, agop;
    bool rpt = true;
  };
  // Builds the commit's input through fld_prompt, so the commit tests read lines in the format the
  // writer produces and need no layout of their own.
  std::vector<SelectedEntry> selected(const std::vector<Entry>& list) {
    std::vector<SelectedEntry> out;
    for (const Entry& e : list) out.push_back({e.number, fld_prompt(e.key, e.agop, e.rpt)});
    return out;
  }
  // Cuts the list lines down to their 28-character name part and trims it, which lets the list
  // tests compare order and membership without widths, types or prefixes. The min is there for
  // lines shorter than that, such as the single blank element of an empty list.
  Strings names(std::string_view list) {
    Strings out;
    for (const std::string& line : texts(list)) out.push_back(std::string(rt::chars::trimRight(line.substr(0, std::min<size_t>(28, line.size())))));
    return out;
  }
};

// Writes a line with fld_prompt and reads it back with fld_parse. The width is the dictionary's
// plus one: Qty goes from 6 to 7, Region from 15 to 16. A Count does not keep its item: Price with
// Count comes back under the key "records in group" with width 10, not Price's 11. An item missing
// from the dictionary keeps its key and gets width 1 and a blank type.
TEST_F(FieldRulesTest, SelectedLinesReadBackAtBothScreenFonts) {
  struct Case {
    const char* key;
    const char* agop;
    bool rpt;
    int width;
    const char* type;
    bool line2;
    const char* prefix;
    const char* readAgop;
    const char* readKey;
  } cases[] = {
      {"Qty", "", true, 7, "N", false, "B", "", "Qty"},
      {"Qty", "Sum", true, 7, "N", false, "B", "Sum", "Qty"},
      {"Price", "Count", true, 10, "N", false, "", "Count", "records in group"},
      {"Region", "", true, 16, "C", true, "A", "", "Region"},
      {"Price", "", false, 11, "N", false, "", "", "Price"},
      // Longer than the line's five characters: read back whole.
      {"Qty", "Distinct Count", true, 7, "N", false, "B", "Distinct Count", "Qty"},
      // Gone from the dictionary.
      {"Gone", "", true, 1, " ", false, "", "", "Gone"},
  };
  for (bool large : {false, true}) {
    set("vx_largefont", yes(large));
    // Taken after the font setting changes, and then handed to both the writer and the reader.
    // Mixing positions from two fonts would cut the line at the wrong columns, as the large-font
    // line is one character shorter.
    const FieldLinePositions at = fieldLinePositions();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.key) + " " + c.agop + (large ? " large" : ""));
      const std::string line = fld_prompt(c.key, c.agop, c.rpt, at);
      EXPECT_EQ(rt::chars::count(line), large ? 75u : 76u);
      const FieldLine back = fld_parse(line, at);
      EXPECT_EQ(back.rpt, c.rpt);
      EXPECT_EQ(back.width, c.width);
      EXPECT_EQ(back.type, c.type);
      EXPECT_EQ(back.line2, c.line2);
      // The prefix is read back with its padding, eight characters wide, so "B" returns as B and
      // seven blanks.
      EXPECT_EQ(back.prefix, padded(c.prefix).substr(0, 8));
      EXPECT_EQ(back.agop, c.agop[0] ? c.readAgop : "");
      EXPECT_EQ(back.key, padded(c.readKey));
      // The Group combo of the data-item page reads the same key; an entry with an aggregate keeps its
      // item available, so it gives none.
      EXPECT_EQ(fieldKey(line), back.agop.empty() ? back.key : std::string());
    }
  }
  set("vx_largefont", yes(false));
  // With W 27 the width is at 30 to 32 and the key from 49.
  const std::string line = fld_prompt("Region", "", true);
  // Offsets here count from 0 and the columns from 1: offset 29 is column 30. The number is
  // right-aligned in its three columns, so 15 + 1 shows as a blank and 16.
  EXPECT_EQ(line.substr(29, 3), " 16");
  // The type letter followed by the second-line mark, which is Y because the dictionary sets
  // rdi_line2 for Region.
  EXPECT_EQ(line.substr(33, 2), "CY");
  EXPECT_EQ(line.substr(48), padded("Region"));
  // A short line reads back as blanks.
  const FieldLine shortLine = fld_parse(" Qty");
  // With the mark's column absent the entry counts as printed, and the numeric and text parts fall
  // back to zero and blanks instead of reading past the end.
  EXPECT_TRUE(shortLine.rpt);
  EXPECT_EQ(shortLine.width, 0);
  EXPECT_EQ(shortLine.key, padded(""));
}

// A name is the aggregate's prefix plus the field, cut to ten characters. On a clash a digit is
// appended, or replaces the last character when there is no room: MN_PURCHPR becomes MN_PURCHP1.
// An unknown aggregate gets X_.
TEST_F(FieldRulesTest, ResultColumnNamesAreUnique) {
  struct Case {
    const char* field;
    const char* agop;
    // Names already taken, with a blank before and after every one. The match is on whole names: "
    // QTYS " does not block QTY. Item_Count is the exception to uniqueness, returned as it is even
    // when already in the list.
    const char* given;
    const char* name;
  } cases[] = {
      {"QTY", "Sum", " ", "SM_QTY"},
      {"QTY", "Sum", " SM_QTY ", "SM_QTY1"},
      {"QTY", "Sum", " SM_QTY SM_QTY1 ", "SM_QTY2"},
      {"PURCHPRICE", "Min", " ", "MN_PURCHPR"},
      {"PURCHPRICE", "Min", " MN_PURCHPR ", "MN_PURCHP1"},
      {"QTY", "Max", " ", "MX_QTY"},
      {"QTY", "Avg", " sm_qty ", "AV_QTY"},
      {"QTY", "Count", " Item_Count ", "Item_Count"},
      {"QTY", "", " QTY ", "QTY1"},
      {"QTY   ", "", " QTYS ", "QTY"},
      {"", "", " ", ""},
      {"QTY", "Median", " ", "X_QTY"},
  };
  for (const Case& c : cases) EXPECT_EQ(gen_fldname(c.field, c.agop, c.given), c.name) << c.field << c.agop << c.given;

  // Only the top security level hears of an unknown aggregate.
  for (const char* level : {"*", "A"}) {
    set("vx_seclvl", txt(level));
    // The host keeps the messages it has shown, so the list is emptied before the call; otherwise
    // the message from the "*" pass would still be found in the "A" pass.
    host->clearShown();
    EXPECT_EQ(gen_fldname("QTY", "*Odd", " "), "X_QTY");
    EXPECT_EQ(shown("Unknown aggregate operator:  *Odd"), std::string(level) == "*") << level;
  }

  // Far more colliding aggregates than suffix characters: every one a name of its own.
  std::string given = " ";
  std::set<std::string> seen;
  for (int i = 0; i < 40; ++i) {
    const std::string name = gen_fldname("QTY", "Sum", given);
    // The insert reports false for a name seen before, which is how a repeat is caught.
    EXPECT_TRUE(seen.insert(name).second) << name;
    EXPECT_LE(name.size(), 10u);
    // The new name joins the list with its closing blank, so the next round sees it as taken.
    // Without the blank two names would run together and neither would match.
    given += name + " ";
  }
}

TEST_F(FieldRulesTest, TheCommitGivesPlainNamesFirst) {
  // The Sum of Qty would be SM_QTY, the field name of the plain item after it; two plain items share QTY.
  EXPECT_TRUE(commitDataItems(
      selected({{1, "Qty", "Sum"}, {2, "Sum Qty Item", ""}, {3, "Qty", ""}, {4, "Qty Ordered", ""}, {5, "Gone", ""}}),
      {}));
  // Naming runs in two rounds but the results stay in entry order. The plain items take SM_QTY and
  // QTY first, Qty Ordered then gets QTY1, and the Sum, although listed first, has to settle for
  // SM_QTY1. The missing item gets an empty name and still holds its place.
  EXPECT_EQ(texts("fld_name"), (Strings{"SM_QTY1", "SM_QTY", "QTY", "QTY1", ""}));
}

// Qty is 7 wide, the count 10 and Region 16 on the second line. In a Master/Detail report the
// sorted Qty belongs to the master group and is left out of the first line, giving 10; as Columns
// it counts, giving 7 + 10 = 17. The hidden Price adds nothing in either.
TEST_F(FieldRulesTest, WidthsFollowTheMasterDetailRule) {
  sorts({{"Qty", "QTY", true}});
  struct Case {
    const char* type;
    double line1;
  } cases[] = {{"Report-Master/Detail", 10}, {"Report-Columns", 17}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    set("out_type", txt(c.type));
    WidthTotals t;
    const FieldLine qty = fld_parse(fld_prompt("Qty", "", true));
    // The count of Qty reads back under the key "records in group", so the master-group rule for
    // Qty does not reach it and its 10 stays in both totals.
    const FieldLine count = fld_parse(fld_prompt("Qty", "Count", true));
    const FieldLine region = fld_parse(fld_prompt("Region", "", true));
    const FieldLine hidden = fld_parse(fld_prompt("Price", "", false));
    // The last argument is the sign: 1 adds a column's width and -1 takes it away. Callers must
    // pair them, since the totals are running sums that are not recomputed from the list.
    for (const FieldLine* l : {&qty, &count, &region, &hidden}) applyWidth(t, *l, 1);
    EXPECT_EQ(t.line1, c.line1);
    EXPECT_EQ(t.line2, 16);
    EXPECT_EQ(fld_MstrGrp("Qty"), std::string(c.type) == "Report-Master/Detail");
    // Hiding the region takes its width away, showing it brings it back.
    applyWidth(t, region, -1);
    EXPECT_EQ(t.line2, 0);
    EXPECT_EQ(shownTotal(t.line2), 0);
    applyWidth(t, region, 1);
    // The shown total is one less than the sum, 16 becoming 15, while an empty line shows 0 and
    // not -1.
    EXPECT_EQ(shownTotal(t.line2), 15);
  }
}

// Runs fld_sortkeys over a stored sort list and compares the list it leaves. It drops sorts whose
// item or aggregate no longer fits the selection, adds default ones for a Summary request, and
// rebuilds the sortable items. Being sortable is not enough for a default: the Sum of Qty and
// Total Sales are offered but not added.
TEST_F(FieldRulesTest, SortableItemsAndDefaultSorts) {
  struct Case {
    const char* label;
    const char* type;
    std::vector<Item> items;
    std::vector<std::string> sortKeys, sortOrders;
    const char* sortAgop;
    // The state expected afterwards. An emptied list is one blank element, not zero elements,
    // hence {""} for the keys and "<no text>" for the orders.
    Strings keys, orders, available;
  } cases[] = {
      {"a Summary request gains a sort on a plain sortable item",
       "Summary",
       {{"Region", "", "region"}, {"Qty", "", "QTY"}},
       {"Region"},
       {"A"},
       "",
       {"Region", "Qty"},
       {"A", "A"},
       {"Region", "Qty"}},
      {"memo, unsortable, aggregate and aggregate items gain none",
       "Summary",
       {{"Notes", "", "notes"}, {"No Sort", "", "nosort"}, {"Qty", "Sum", "SM_QTY"}, {"Total Sales", "", "totsales"},
        {"records in group", "Count", "Item_Count"}},
       {},
       {},
       "",
       {""},
       {"<no text>"},
       {"Qty", "Total Sales", "records in group"}},
      {"a removed item takes its sorts, an unselected one stays",
       "Detail",
       {{"Price", "", "price"}},
       {"Qty", "Region", "Price"},
       {"A", "D[Unselected]region", "A"},
       "",
       {"Region", "Price"},
       {"D[Unselected]region", "A"},
       {"Price"}},
      {"selecting the unselected item makes its sort an ordinary one",
       "Detail",
       {{"Region", "", "region"}},
       {"Region"},
       {"D[Unselected]region"},
       "",
       {"Region"},
       {"D"},
       {"Region"}},
      {"a sort of another aggregate goes",
       "Detail",
       {{"Qty", "", "QTY"}},
       {"Qty"},
       {"A"},
       "Sum",
       {""},
       {"<no text>"},
       {"Qty"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    set("rq_reqtype", txt(c.type));
    items(c.items);
    std::vector<Sort> list;
    for (const std::string& k : c.sortKeys) list.push_back({k, k});
    sorts(list);
    std::vector<Value> orders, opts;
    // Orders and options are filled in step because they run parallel to the sort keys; a sort
    // that is dropped or added has to move in every one of these arrays.
    for (const std::string& o : c.sortOrders) orders.push_back(txt(o)), opts.push_back(txt("s" + o));
    // One element more than there are sorts, so the options are one longer than the keys even when
    // no sort exists.
    opts.push_back(txt("GRAND"));
    if (!orders.empty()) values.setArray("srt_ord", orders);
    values.setArray("srt_opt", opts);
    if (*c.sortAgop) values.setArray("srt_agop", {txt(c.sortAgop)});
    fld_sortkeys();
    EXPECT_EQ(texts("srt_key"), c.keys);
    EXPECT_EQ(texts("srt_ord"), c.orders);
    EXPECT_EQ(texts("srt_avlkey"), c.available);
    // The single blank key of an emptied list stands for no sorts, so it must count as 0 before it
    // is compared with srt_cnt.
    const size_t kept = c.keys == Strings{""} ? 0 : c.keys.size();
    EXPECT_EQ(values.number("srt_cnt"), kept);
    EXPECT_EQ(values.length("srt_opt"), kept + 1);
    EXPECT_EQ(texts("srt_opt").back(), "GRAND") << "the grand-total flags stay last";
  }
}

TEST_F(FieldRulesTest, TheListsOfItems) {
  // Plain Qty is used up and leaves the available list. Region is selected with an aggregate, so
  // it can still be picked again and stays in it.
  items({{"Qty", "", "QTY"}, {"Region", "Sum", "SM_region"}});
  for (const char* type : {"Detail", "Summary"}) {
    SCOPED_TRACE(type);
    set("rq_reqtype", txt(type));
    buildItemLists();
    // The sort prefix comes first: items without one follow those with one.
    const Strings all = {"Region", "Qty",   "Qty Ordered", "Total Sales", "\\Sales",      "Make",
                         "No Sort", "Notes", "Price",       "Purchase Price", "Sum Qty Item"};
    // The reference list ignores what is selected and the request type, so the same eleven names
    // are expected in both passes.
    EXPECT_EQ(names("rq_keyref"), all);
    Strings avail = {"Region",  "Qty Ordered", "Total Sales",    "\\Sales",
                     "Make",    "No Sort",     "Price",          "Purchase Price", "Sum Qty Item"};
    // The memo item can be picked in a Detail request but not in a Summary one. Index 6 puts it
    // between No Sort and Price, where the order by name wants it.
    if (std::string(type) == "Detail") avail.insert(avail.begin() + 6, "Notes");
    EXPECT_EQ(names("rq_keyavl"), avail);
  }
  const Strings lines = texts("rq_keyref");
  EXPECT_EQ(lines[0], padded("Region") + "  16CA");
  // The heading item shows blanks in place of its width and type, although the dictionary row
  // holds 1 and C; just the prefix remains.
  EXPECT_EQ(lines[4], padded("\\Sales") + "     B");
  // The page's line has four more blanks between the width and the type than the stored line, so
  // offsets taken from one do not fit the other.
  EXPECT_EQ(pageAvailableLine(lines[0]), padded("Region") + "  16    CA");

  // The program's item filter leaves an item out.
  set("pg_ditmfltexpr", txt("!(ALLTRIM(rdi_name) == 'Make')"));
  buildItemLists();
  const Strings filtered = names("rq_keyref");
  EXPECT_EQ(filtered.size(), 10u);
  EXPECT_EQ(std::count(filtered.begin(), filtered.end(), "Make"), 0);

  // A filter that would write a file is refused once and passes nothing.
  const std::string written = dir.file("written.txt");
  // Registers a function that would leave a file behind when run. The file's absence then shows
  // that the filter was turned down before evaluation, not merely that its result was ignored.
  registerFileWriter("FR_WRITEFILE");
  set("pg_ditmfltexpr", txt("FR_WRITEFILE('" + written + "')"));
  host->clearShown();
  buildItemLists();
  EXPECT_FALSE(std::filesystem::exists(written));
  EXPECT_EQ(texts("rq_keyref"), Strings{""});
  EXPECT_EQ(texts("rq_keyavl"), Strings{""});
  EXPECT_EQ(host->shown().size(), 1u);
}

class CommitTest : public FieldRulesTest {
 protected:
  // Two stored columns with settings of their own.
  void stored() {
    // The two columns differ in every setting, so a value left behind at its old place shows up as
    // a mismatch.
    items({{"Price", "", "price"}, {"Qty", "", "QTY"}});
    values.setArray("fld_hdr1", {txt("P"), txt("Q")});
    values.setArray("fld_wid", {txt(""), txt("9")});
    values.setArray("fld_fontname", {txt("Arial"), txt("Courier")});
    values.setArray("fld_hdrpos", {txt("Below"), txt("Above")});
  }
};

// Settings follow the entry number, not the position. In "swapped" the entry numbered 2 comes
// first and brings Q, 9, Courier and Above with it. In "added" the number 3 has no stored column,
// so Region starts with blank settings and the header position Above.
TEST_F(CommitTest, PerColumnMembersMoveWithTheirEntries) {
  struct Case {
    const char* label;
    std::vector<Entry> entries;
    Strings keys, hdr1, wid, font, hdrpos;
  } cases[] = {
      {"swapped", {{2, "Qty", ""}, {1, "Price", ""}}, {"Qty", "Price"}, {"Q", "P"}, {"9", ""}, {"Courier", "Arial"},
       {"Above", "Below"}},
      {"removed", {{2, "Qty", ""}}, {"Qty"}, {"Q"}, {"9"}, {"Courier"}, {"Above"}},
      {"added", {{1, "Price", ""}, {3, "Region", ""}}, {"Price", "Region"}, {"P", ""}, {"", ""}, {"Arial", ""},
       {"Below", "Above"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The commit rewrites these arrays, so the two columns are stored anew for every case; the
    // entry numbers refer to this fresh state.
    stored();
    EXPECT_TRUE(commitDataItems(selected(c.entries), {}));
    EXPECT_EQ(texts("fld_key"), c.keys);
    EXPECT_EQ(texts("fld_hdr1"), c.hdr1);
    EXPECT_EQ(texts("fld_wid"), c.wid);
    EXPECT_EQ(texts("fld_fontname"), c.font);
    EXPECT_EQ(texts("fld_hdrpos"), c.hdrpos);
    EXPECT_TRUE(values.flag("ed_change"));
  }
}

// Price comes from SALES and Make from CARS, so adding Make changes the tables and puts the
// outer-join settings in doubt. Answer 2 abandons the whole commit, answer 1 goes on and clears
// the settings.
TEST_F(CommitTest, ChangedTablesAskToResetTheOuterJoins) {
  for (int answer : {2, 1}) {
    SCOPED_TRACE(answer);
    items({{"Price", "", "price"}});
    // Differs from the 23 passed to the commit, which makes it visible whether the new total was
    // stored or the old one kept.
    values.setNumber("fld_totwid", 10);
    set("oj_1no2", yes(true));
    set("oj_leftout", txt("SALES"));
    set("out_sql", txt("SELECT 1 FROM sales"));
    set("ed_change", yes(false));
    host->clearShown();
    person->queue(Answer::button(answer));
    if (answer == 1) person->queue(Answer::button(2));  // the stored SQL stays as it is
    const bool committed = commitDataItems(selected({{1, "Price", ""}, {2, "Make", ""}}), {23, 0});
    EXPECT_EQ(committed, answer == 1);
    if (answer == 2) {
      EXPECT_EQ(host->shown().size(), 1u) << "nothing else is asked";
      EXPECT_EQ(texts("fld_key"), Strings{"Price"});
      EXPECT_EQ(values.number("fld_cnt"), 1);
      // A refused commit must leave no half-done state: the question comes before the columns, the
      // totals and the change flag are written.
      EXPECT_EQ(values.number("fld_totwid"), 10);
      EXPECT_TRUE(values.flag("oj_1no2"));
      EXPECT_FALSE(values.flag("ed_change"));
    } else {
      EXPECT_EQ(texts("fld_key"), (Strings{"Price", "Make"}));
      EXPECT_EQ(values.number("fld_totwid"), 23);
      EXPECT_FALSE(values.flag("oj_1no2"));
      EXPECT_FALSE(values.flag("oj_2no1"));
      EXPECT_EQ(values.text("oj_leftout"), "");
      EXPECT_EQ(host->shown().size(), 2u) << "then the stored SQL question";
    }
  }
}

TEST_F(CommitTest, ADroppedLayoutWaitsForTheSave) {
  // The layout is a real file, because the test has to tell a cleared setting from a deleted file.
  const std::string frx = layout("CARS.FRX");
  set("out_frx", txt("CARS.FRX"));
  // Explain first (the explanation is closed), then drop.
  person->queue({Answer::button(3), Answer::button(1), Answer::button(1)});
  EXPECT_TRUE(commitDataItems(selected({{1, "Price", ""}}), {}));
  EXPECT_EQ(values.text("out_frx"), "");
  EXPECT_TRUE(std::filesystem::exists(frx)) << "the layout stays until the request is saved";
  // Dropping the layout empties out_frx at once but merely lists the file for deletion. Deleting
  // it here would lose the layout if the request were then never saved.
  const Strings drop = values.filesToDelete();
  // Stops the test when the list has another size, since the next line reads its first element.
  ASSERT_EQ(drop.size(), 1u);
  EXPECT_EQ(std::filesystem::path(drop[0]).filename(), "CARS.FRX");

  // Keeping it asks nothing more.
  values.clearFilesToDelete();
  set("out_frx", txt("CARS.FRX"));
  person->queue(Answer::button(2));
  EXPECT_TRUE(commitDataItems(selected({{1, "Price", ""}}), {}));
  EXPECT_EQ(values.text("out_frx"), "CARS.FRX");
  EXPECT_TRUE(values.filesToDelete().empty());
}

}  // namespace
}  // namespace editor
