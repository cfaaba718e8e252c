// The report page miniature with the fixed font metrics of the scripted host: placement by
// justification, the cutting of a column at the right limit, the columns that are skipped, the count
// column, the title line and its redraw, and headings that are expressions.

#include "editor/windows/mockup.h"

#include <gtest/gtest.h>

#include "../dictionaryfixture.h"
#include "runtime/expr/expr.h"
#include "runtime/value/date.h"

namespace editor {
namespace {

using namespace editor::testing;

// The page area handed to displayfields: with these numbers the first column starts at 2.167 + 2 =
// 4.167, and the description is centred on 2.167 + 95.67 / 2 = 50.002.
constexpr double kTop = 4.533, kLeft = 2.167, kHeight = 6.067, kWidth = 95.67;

// Each test fills a dictionary and a list of items, calls draw() and looks up the resulting
// controls by name. The names carry the heading row and then the item's position: "lblgui_hdr12"
// is the upper heading of the second item, "lblgui_hdr21" the lower heading of the first.
// "lblgui_mock1" is the first item's sample and "lblgui_line1" its rule.
class MockupTest : public DictionaryFixture {
 protected:
  MockupTest() {
    request();
    set("ed_vpos", num(0)), set("ed_hpos", num(0)), set("ed_height", num(0)), set("ed_width", num(0));
    set("ed_raggedright", yes(false));
    set("rq_desc", txt("Cars sold"));
    set("lb_defstyle", txt("Default"));
    set("ed_new", yes(false));
    // The clock stands still, so the date in the title line can be compared with a fixed day.
    t->clock().now = [] { return rt::dateTimeFrom(rt::julianFromYmd(2026, 12, 27), 0); };
    style(false);
  }

  // The request's style: proportional fonts, or a character layout.
  void style(bool character) {
    // The page header font here, Arial 9 bold, is the one the tests pass to ScreenWidth when they
    // work out positions. Change both together, or the expected columns move away from the drawn
    // ones.
    open("mockstyles.dbf", "Rpt_Style", systables::styleTable(), "",
         {{{"style_name", txt("Presentation")},
           {"character", yes(character)},
           {"titl_face", txt("Times New Roman")}, {"titl_size", num(10)}, {"titl_style", txt("B")},
           {"phdr_face", txt("Arial")}, {"phdr_size", num(9)}, {"phdr_style", txt("B")},
           {"detl_face", txt("Courier New")}, {"detl_size", num(9)}, {"detl_style", txt("N")}}});
  }

  // The defaults let a plain column be written with four texts; just takes "L", "R" or "C", and
  // line2 marks an item for the report's second line.
  struct Dict {
    const char* name;
    const char* hdr1;
    const char* hdr2;
    const char* sample;
    const char* just = "L";
    bool line2 = false;
  };
  void dictionary(const std::vector<Dict>& rows) {
    std::vector<Row> out;
    for (const Dict& d : rows)
      out.push_back({{"rdi_name", txt(d.name)},
                     {"rdi_hdr1", txt(d.hdr1)},
                     {"rdi_hdr2", txt(d.hdr2)},
                     {"rdi_sample", Value::memo(d.sample)},
                     {"rdi_rptwid", num(20)},
                     {"rdi_hdjust", txt(d.just)},
                     {"rdi_line2", yes(d.line2)}});
    open("mockitems.dbf", "Rpt_Ditem", systables::dataItemTable(), "rdi_name", out);
  }

  // The random source is replaced by a fixed number, so a count column's sample can be predicted,
  // and any use of it must ask for the range 0 to 150. The width is what the tests shrink to run a
  // column into the right limit.
  MockDrawing draw(double width = kWidth, int random = 42) {
    ReportMockup m([random](int lo, int hi) {
      EXPECT_EQ(lo, 0);
      EXPECT_EQ(hi, 150);
      return random;
    });
    MockDrawing d = m.displayfields(1, kTop, kLeft, kHeight, width);
    // The mockup is kept after drawing so that a test can measure texts with it.
    mockup = m;
    return d;
  }

  // The pointer leads into the drawing's own list, so it is good only while that drawing lives.
  // Null tells a test that the column was not drawn.
  static const PageControl* find(const MockDrawing& d, const std::string& name) {
    for (const PageControl& c : d.controls)
      if (c.name == name) return &c;
    return nullptr;
  }
  // Throwing makes a missing control fail the test with its name instead of dereferencing null.
  // With a temporary drawing, as in at(draw(), ...), the reference must be used up within the same
  // expression.
  static const PageControl& at(const MockDrawing& d, const std::string& name) {
    const PageControl* c = find(d, name);
    if (!c) throw std::runtime_error("no control " + name);
    return *c;
  }
  static double right(const PageControl& c) { return c.left + c.width; }
  static double centre(const PageControl& c) { return c.left + c.width / 2; }

  ReportMockup mockup;
};

// "Price Each Item" is the widest of the three texts, so the lower heading spans the column and
// the other controls are measured against it.
TEST_F(MockupTest, ColumnsArePlacedByTheirHeadingJustification) {
  for (const char* just : {"L", "R", "C"}) {
    SCOPED_TRACE(just);
    dictionary({{"Price", "Unit", "Price Each Item", "9.99", just}});
    items({{"Price"}});
    const MockDrawing d = draw();
    const PageControl &h1 = at(d, "lblgui_hdr11"), &h2 = at(d, "lblgui_hdr21"), &s = at(d, "lblgui_mock1");
    EXPECT_EQ(h1.text, "Unit");
    EXPECT_EQ(s.text, "9.99");
    EXPECT_DOUBLE_EQ(h2.left, kLeft + 2) << "the first column starts 2 columns into the page";
    if (std::string(just) == "C") {
      // Centres and right edges are sums of rounded widths, so they are compared with a small
      // tolerance instead of exactly.
      EXPECT_NEAR(centre(h1), centre(h2), 1e-9);
      EXPECT_NEAR(centre(s), centre(h2), 1e-9);
    } else {
      // The shorter heading starts at the column's left edge for "R" as well as for "L"; right
      // justification moves just the sample.
      EXPECT_DOUBLE_EQ(h1.left, h2.left);
      if (std::string(just) == "R")
        EXPECT_NEAR(right(s), right(h2), 1e-9) << "the sample ends with the widest text";
      else
        EXPECT_DOUBLE_EQ(s.left, h2.left);
    }
    // The headings on two rows, the sample under them, the rule just above the sample.
    EXPECT_LT(h1.top, h2.top);
    EXPECT_LT(h2.top, s.top);
    EXPECT_FALSE(h1.font.style.empty()) << "a bold page header";
    EXPECT_TRUE(s.font.style.empty()) << "the sample is never bold";
    // The rule is a thin shape as wide as the lower heading, and its bottom edge touches the top
    // of the sample.
    const PageControl& rule = at(d, "lblgui_line1");
    EXPECT_EQ(rule.kind, PageControl::Kind::Shape);
    EXPECT_DOUBLE_EQ(rule.height, 0.07);
    EXPECT_NEAR(rule.top + rule.height, s.top, 1e-9);
    EXPECT_DOUBLE_EQ(rule.left, h2.left);
    EXPECT_DOUBLE_EQ(rule.width, h2.width);
  }
}

TEST_F(MockupTest, ColumnsWithoutAPlaceOnTheReportLeaveItToTheNext) {
  dictionary({{"Price", "Unit", "Price", "9.99"},
              {"Region", "Sales", "Region", "North", "L", true},
              {"Qty", "", "Qty", "12"}});
  items({{"Price"}, {"Qty"}});
  const MockDrawing plain = draw();
  // Where Qty starts directly after Price. In the cases below Qty is the third item, so it must
  // appear as "lblgui_hdr23" at this place: the number follows the position in the request, not
  // the count of drawn columns.
  const double second = at(plain, "lblgui_hdr22").left;

  struct Case {
    const char* what;
    std::vector<Item> items;
  } cases[] = {
      {"a second-line item", {{"Price"}, {"Region"}, {"Qty"}}},
      {"an item hidden from the report", {{"Price"}, {"Region", "", "", false}, {"Qty"}}},
      {"an item missing from the dictionary", {{"Price"}, {"Nowhere"}, {"Qty"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    items(c.items);
    const MockDrawing d = draw();
    EXPECT_FALSE(find(d, "lblgui_hdr22"));
    EXPECT_FALSE(find(d, "lblgui_line2"));
    // The missing-item case is recognised by the word "missing" in its label, so rewording that
    // label changes the expected position.
    const double blank = mockup.ScreenWidth(" ", "Arial", 9, "B");
    // A missing item draws nothing and moves on by a blank only.
    EXPECT_NEAR(at(d, "lblgui_hdr23").left, second + (std::string(c.what).find("missing") != std::string::npos ? blank : 0), 1e-9);
  }
}

// The dictionary's headings "Unit" and "Price" give way to "Item" over "Count", and the sample
// "9.99" to the number from the random source, here 137.
TEST_F(MockupTest, ACountColumnShowsItsHeadingsAndANewNumberRightAligned) {
  dictionary({{"Price", "Unit", "Price", "9.99"}});
  items({{"Price", "Count"}});
  const MockDrawing d = draw(kWidth, 137);
  EXPECT_EQ(at(d, "lblgui_hdr11").text, "Item");
  EXPECT_EQ(at(d, "lblgui_hdr21").text, "Count");
  const PageControl& s = at(d, "lblgui_mock1");
  EXPECT_EQ(s.text, "137");
  EXPECT_NEAR(right(s), right(at(d, "lblgui_hdr21")), 1e-9);
}

TEST_F(MockupTest, AColumnThatDoesNotFitIsCutAtTheRightLimit) {
  dictionary({{"Price", "Unit", "Price", "9.99"}, {"Model", "Model", "Name Of The Model Sold", "Corolla", "R"},
              {"Maker", "Maker", "Name Of The Maker Of It", "Toyota Motor", "L"}});
  const double blank = mockup.ScreenWidth(" ", "Arial", 9, "B");
  items({{"Price"}});
  // Measured on a full-width page, where nothing is cut. The widths below are built on it: first +
  // 10 leaves ten columns of room for the second item, first + 1.5 leaves one and a half.
  const double first = right(at(draw(), "lblgui_hdr21")) + blank;  // where the second column starts

  // Right-justified: the texts are padded to the natural width and lose their right-hand part.
  items({{"Price"}, {"Model"}});
  set("ed_raggedright", yes(false));
  MockDrawing d = draw(first + 10);
  // The drawing itself turns the flag on when a column is cut; it was set to false just before.
  EXPECT_TRUE(RequestValues().flag("ed_raggedright"));
  const PageControl& h1 = at(d, "lblgui_hdr12");
  EXPECT_EQ(h1.text.front(), ' ') << "the short heading keeps its place within the column";
  EXPECT_LT(at(d, "lblgui_hdr22").text.size(), std::string("Name Of The Model Sold").size());
  EXPECT_DOUBLE_EQ(h1.left, first);
  EXPECT_DOUBLE_EQ(at(d, "lblgui_mock2").left, first);

  // Left-justified: the start of the texts.
  items({{"Price"}, {"Maker"}});
  d = draw(first + 10);
  const std::string cut = at(d, "lblgui_hdr22").text;
  EXPECT_LT(cut.size(), std::string("Name Of The Maker Of It").size());
  // Searching backwards from position 0 can match only at the start, so this proves that the cut
  // text is a prefix of the heading.
  EXPECT_EQ(std::string("Name Of The Maker Of It").rfind(cut, 0), 0u);

  // Less than 2 columns of room: the column is not drawn at all.
  d = draw(first + 1.5);
  // The first column is still drawn, and the dropped one counts as cut, so the flag stays on.
  EXPECT_FALSE(find(d, "lblgui_hdr22"));
  EXPECT_TRUE(find(d, "lblgui_hdr21"));
  EXPECT_TRUE(RequestValues().flag("ed_raggedright"));

  // Everything fits.
  draw();
  // The flag was on after the last narrow page, so a page where everything fits must clear it and
  // not merely leave it alone.
  EXPECT_FALSE(RequestValues().flag("ed_raggedright"));
}

TEST_F(MockupTest, AProportionalPageLetsAColumnPassTheLimitByThreeColumns) {
  dictionary({{"Maker", "Maker", "Name Of The Maker", "Toyota", "L"}});
  items({{"Maker"}});
  const double natural = mockup.ScreenWidth("Name Of The Maker", "Arial", 9, "B");
  // The column starts at kLeft + 2 and needs its natural width, so this limit falls 2 columns
  // short. That is within the three columns a graphical page forgives, while a character layout
  // has to cut the heading.
  const double width = kLeft + 2 + natural - 2;  // 2 columns short
  for (bool character : {false, true}) {
    SCOPED_TRACE(character ? "character layout" : "graphical layout");
    style(character);
    const MockDrawing d = draw(width);
    // Both checks follow the layout: character sets the flag and shortens the text, graphical
    // leaves the flag off and the heading whole.
    EXPECT_EQ(RequestValues().flag("ed_raggedright"), character);
    EXPECT_EQ(at(d, "lblgui_hdr21").text == "Name Of The Maker", !character);
  }
}

TEST_F(MockupTest, TheTitleLineAndItsRedraw) {
  dictionary({{"Price", "Unit", "Price", "9.99"}});
  items({{"Price"}});
  // Ten characters longer than the title line shows, so the description must be cut to sixty.
  const std::string seventy(70, 'd');
  set("rq_desc", txt(seventy));
  const MockDrawing d = draw();
  // The expected text comes from the runtime's own DTOC, so the check holds whatever date format
  // is set.
  EXPECT_EQ(at(d, "lblDate").text, rt::evaluate("DTOC({^2026-12-27})").asString());
  EXPECT_DOUBLE_EQ(at(d, "lblDate").left, kLeft + 2);
  EXPECT_EQ(at(d, "lblDesc").text, std::string(60, 'd'));
  EXPECT_NEAR(centre(at(d, "lblDesc")), kLeft + kWidth / 2, 1e-9);
  EXPECT_EQ(at(d, "lblPageNo").text, "Page ##");
  EXPECT_NEAR(right(at(d, "lblPageNo")), kWidth, 1e-9) << "it ends at the column equal to the width";
  ASSERT_TRUE(d.page);
  // The page rectangle lies 0.2 below the given top and is 2 columns narrower than the given
  // width: 4.733 and 93.67 here.
  EXPECT_DOUBLE_EQ(d.page->top, kTop + 0.2);
  EXPECT_DOUBLE_EQ(d.page->width, kWidth - 2);

  // The redraw takes the remembered area and draws nothing but a white strip and the title line.
  set("rq_desc", txt("Short"));
  ReportMockup again;
  // Page -1 asks for the title line alone. The mockup is a new object and the area passed is all
  // zeros, so the right position can come only from what the first drawing stored outside the
  // object.
  const MockDrawing title = again.displayfields(-1, 0, 0, 0, 0);
  std::vector<std::string> names;
  for (const PageControl& c : title.controls) names.push_back(c.name);
  // The order counts too: the white strip comes before the texts that are drawn over it.
  EXPECT_EQ(names, (std::vector<std::string>{"shpTitleStrip", "lblDate", "lblDesc", "lblPageNo"}));
  EXPECT_FALSE(title.page);
  EXPECT_EQ(at(title, "lblDesc").text, "Short");
  EXPECT_NEAR(centre(at(title, "lblDesc")), kLeft + kWidth / 2, 1e-9);
  EXPECT_DOUBLE_EQ(at(title, "lblDesc").top, at(d, "lblDesc").top);

  // No items: only the title line.
  items({});
  // The date, the description and the page number; the page rectangle is held apart from the
  // controls.
  EXPECT_EQ(draw().controls.size(), 3u);
}

TEST_F(MockupTest, HeadingsAndAggregateLines) {
  // A routine with an effect: it counts its calls.
  int calls = 0;
  rt::functions().add({"BUMPIT", 0, 0, [&calls](std::vector<rt::CallArg>&) {
                         ++calls;
                         return Value::text("bumped");
                       }});
  // A null in hdr2 stands for the heading "&BUMPIT()", and a null in shown2 says that it is shown
  // as written. An aggregate takes the upper row for its own words: with two headings the lower
  // one stays, with one heading that one moves down.
  struct Case {
    const char* what;
    const char* agop;
    const char* hdr1;
    const char* hdr2;
    const char* shown1;
    const char* shown2;
  } cases[] = {
      {"an expression", "", "&UPPER('unit')", "&LOWER('PRICE')", "UNIT", "price"},
      {"an expression with an effect", "", "Unit", nullptr, "Unit", nullptr},
      {"an expression that gives no text", "", "&1+1", "Price", "&1+1", "Price"},
      {"an aggregate over two headings", "Sum", "Unit", "Price", "Sum of", "Price"},
      {"an aggregate over one heading", "Sum", "Price", "", "Sum of", "Price"},
      {"an aggregate in capitals", "Sum", "PRICE", "", "SUM OF", "PRICE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string effect = "&BUMPIT()";
    const std::string hdr2 = c.hdr2 ? c.hdr2 : effect;
    // Dict holds bare pointers, so the string hdr2 has to live until dictionary() has built its
    // rows.
    dictionary({{"Price", c.hdr1, hdr2.c_str(), "9.99"}});
    items({{"Price", c.agop}});
    const MockDrawing d = draw();
    EXPECT_EQ(at(d, "lblgui_hdr11").text, c.shown1);
    EXPECT_EQ(at(d, "lblgui_hdr21").text, c.shown2 ? c.shown2 : effect);
    // A heading that calls a routine with an effect must be shown unevaluated; drawing the
    // miniature may not run it even once.
    EXPECT_EQ(calls, 0);
  }
}

// "C" puts the odd blank on the right: "ab" in 5 gives one before and two after. A count is
// right-justified even when the item says "L", and an unknown justification acts as left at level
// "1" but gives an empty text at level "*".
TEST_F(MockupTest, JustifyFixesATextToItsLengthByTheItemsJustification) {
  struct Case {
    const char* just;
    bool count;
    const char* level;
    const char* text;
    const char* fixed;
  } cases[] = {
      {"L", false, "1", " ab", " ab  "}, {"R", false, "1", " ab ", "   ab"}, {"L", true, "1", "ab ", "   ab"},
      {"C", false, "1", " ab ", " ab  "}, {"?", false, "1", "ab", "ab   "}, {"?", false, "*", "ab", ""},
      {"L", false, "1", "abcdefg", "abcde"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.just) + (c.count ? " count" : "") + " level " + c.level);
    set("vx_seclvl", txt(c.level));
    ReportMockup m;
    // Sets the justification and the count flag directly, so Justify can be tried without drawing
    // a page.
    m.setCurrentItem(c.just, c.count);
    EXPECT_EQ(m.Justify(c.text, 5), c.fixed);
  }
}

}  // namespace
}  // namespace editor
