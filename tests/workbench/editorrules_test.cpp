// The request editor's rules without a window: the first tab for a page argument, the captions, where
// the two windows open from the stored settings, what a redraw enables, and Save As's file names.
#include "workbench/editorrules.h"

#include <gtest/gtest.h>

#include <map>

namespace workbench {
namespace {

// The second argument, 7, is the tab to fall back on, so rows with 7 got back what was passed in.
// Case does not matter and the text may go on, but it must reach the whole beginning: "filter" is
// enough for 3, while "DATA" stops short of "DATA ITEMS" and gives 7.
TEST(EditorRules, ThePageArgumentChoosesTheFirstTabByItsBeginning) {
  struct Case {
    const char* page;
    int tab;
  } cases[] = {{"FILTERS", 3}, {"JOINS", 3},  {"DATA ITEMS", 2}, {"FIELD", 2}, {"SORT", 4}, {"OUTPUT", 5},
               {"REQMGR", 7},  {"", 7},       {"Request Info", 7}, {"filter", 3}, {"DATA", 7}};
  for (const Case& c : cases) EXPECT_EQ(firstTab(c.page, 7), c.tab) << c.page;
}

// At opening the name leads and the colon stays even with no description. After a requery the
// description leads with the name in brackets, or the name stands alone if there is none. Without
// a name both speak of a new request of the given type. Padding is trimmed from both parts.
TEST(EditorRules, CaptionsAtOpeningAndAfterARequery) {
  struct Case {
    const char* name;
    const char* description;
    EditorCaptions opening, requery;
  } cases[] = {
      {"", "", {"Design Preview for Detail request", "Workbench for new Detail request"},
       {"Design Preview for Detail request", "Workbench for new Detail request"}},
      {"SALES   ", "Monthly ", {"Design Preview for SALES: Monthly", "Workbench for SALES: Monthly"},
       {"Design Preview for Monthly (SALES)", "Workbench for Monthly (SALES)"}},
      {"SALES", "", {"Design Preview for SALES: ", "Workbench for SALES: "},
       {"Design Preview for SALES", "Workbench for SALES"}},
  };
  // Both captions are made from the same padded name and description, so a difference between them
  // comes from the wording alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EditorCaptions open = openingCaptions("Detail", c.name, c.description);
    const EditorCaptions again = requeryCaptions("Detail", c.name, c.description);
    EXPECT_EQ(open.design, c.opening.design);
    EXPECT_EQ(open.workbench, c.opening.workbench);
    EXPECT_EQ(again.design, c.requery.design);
    EXPECT_EQ(again.workbench, c.requery.workbench);
  }
}

using Settings = std::map<std::string, std::string, std::less<>>;
// The reader refers to the map and does not copy it, so the map must outlive the reader; here the
// cases do. A missing setting reads as an empty string, just like one stored empty.
SettingReader reader(const Settings& s) {
  return [&s](std::string_view name) {
    // Looks up the string_view directly, which works because the map compares with std::less<>.
    auto found = s.find(name);
    return found == s.end() ? std::string() : found->second;
  };
}

// With nothing stored, or with RequestMaximized at Yes, the window opens maximised and a stored
// height does not matter. Otherwise sizes that are no positive number become the least size, a
// negative top becomes 1, and a window past the edge is moved in: left 1000 - 700 = 300, top 800 -
// 600 = 200.
TEST(EditorRules, TheDesignWindowOpensInsideTheMainWindow) {
  const WindowRect main{0, 0, 1000, 800}, made{100, 100, 760, 560}, least{0, 0, 553, 467};
  struct Case {
    const char* what;
    Settings settings;
    bool maximised;
    // Left, top, width and height. Left empty in the maximised cases, where it is not compared.
    WindowRect rect;
  } cases[] = {
      {"no settings", {}, true, {}},
      {"left maximised", {{"RequestMaximized", "Yes"}, {"RequestEditorHeight", "600"}}, true, {}},
      {"a height larger than the main window: centred",
       {{"RequestEditorHeight", "5000"}, {"RequestEditorWidth", "900"}},
       false, {100, 20, 900, 780}},
      {"a negative top",
       {{"RequestEditorHeight", "600"}, {"RequestEditorWidth", "700"}, {"RequestEditorTop", "-40"},
        {"RequestEditorLeft", "30"}},
       false, {30, 1, 700, 600}},
      {"no numbers: the least size", {{"RequestEditorHeight", "tall"}, {"RequestEditorWidth", "-9"}}, false,
       {100, 100, 553, 467}},
      {"stored off the screen: pulled back",
       {{"RequestEditorHeight", "600"}, {"RequestEditorWidth", "700"}, {"RequestEditorTop", "5000"},
        {"RequestEditorLeft", "5000"}},
       false, {300, 200, 700, 600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DesignPlacement p = designPlacement(reader(c.settings), made, least, main);
    EXPECT_EQ(p.maximised, c.maximised);
    // The cases give no rectangle for a maximised window, so none is checked.
    if (!c.maximised) {
      EXPECT_EQ(p.rect, c.rect) << p.rect.left << "," << p.rect.top << " " << p.rect.width << "x" << p.rect.height;
    }
  }
}

// A stored place that fits is taken as it is, and without settings the window stays as made. One
// taller than the room below is cut and then centred in the main window: from top 650 there are
// 800 - 650 = 150 left, so it stands at (1000 - 420) / 2 = 290 and (800 - 150) / 2 = 325. A left
// or top that is no number, or negative, becomes 1.
TEST(EditorRules, TheFloatingWorkbenchStaysOnTheMainWindow) {
  const WindowRect main{0, 0, 1000, 800};
  const WindowRect made{380, 0, 420, 282};  // its left at half the design window's width
  struct Case {
    const char* what;
    Settings settings;
    WindowRect rect;
  } cases[] = {
      {"no settings", {}, made},
      {"stored", {{"RequestWorkBenchLeft", "50"}, {"RequestWorkBenchTop", "60"}, {"RequestWorkBenchWidth", "500"},
                  {"RequestWorkBenchHeight", "300"}}, {50, 60, 500, 300}},
      // Taken to left 700 (the width less 300) and top 700 (the height less 100), then shrunk to the
      // 300 pixels left at the right and centred; centred, it fits below.
      {"stored at 5000, 5000", {{"RequestWorkBenchLeft", "5000"}, {"RequestWorkBenchTop", "5000"}},
       {350, 259, 300, 282}},
      {"taller than the room below", {{"RequestWorkBenchTop", "650"}, {"RequestWorkBenchLeft", "100"},
                                      {"RequestWorkBenchHeight", "400"}}, {290, 325, 420, 150}},
      {"no numbers", {{"RequestWorkBenchLeft", "x"}, {"RequestWorkBenchTop", "-5"}}, {1, 1, 420, 282}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // With no height stored, the result keeps the 282 passed here, which is also the height of the
    // window as made.
    const WindowRect r = floatingPlacement(reader(c.settings), made, 282, main);
    EXPECT_EQ(r, c.rect) << r.left << "," << r.top << " " << r.width << "x" << r.height;
  }
}

// Run, preview and SQL all need a data item; a spreadsheet keeps run and SQL but has no preview.
// The page width follows the orientation, except for a spreadsheet, which takes a width of its own
// and is fitted even when the request does not ask for it.
TEST(EditorRules, ARedrawEnablesTheVerbsAndSetsThePageWidth) {
  struct Case {
    const char* what;
    bool items;
    const char* type;
    // 0 and 1 give a page 750 wide and 2 gives 1000; the spreadsheet case has 2 as well, yet does
    // not become 1000.
    int orientation;
    bool fitToPage;
    RedrawState state;
  } cases[] = {
      {"no data items", false, "Report-Columns", 1, false, {false, false, false, 750, false}},
      {"portrait", true, "Report-Columns", 1, false, {true, true, true, 750, false}},
      {"automatic, fitted", true, "Report-Columns", 0, true, {true, true, true, 750, true}},
      {"landscape", true, "Report-Form", 2, false, {true, true, true, 1000, false}},
      {"another orientation keeps the width", true, "Report-Columns", 7, false, {true, true, true, 640, false}},
      {"a spreadsheet", true, "Spreadsheet-Excel (XLS) -- Launch", 2, false, {true, false, true, 900, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The last two arguments are widths to choose from: 640 comes back for an orientation without
    // a width of its own, 900 for a spreadsheet.
    const RedrawState s = redrawState(c.items, c.type, c.orientation, c.fitToPage, 640, 900);
    EXPECT_EQ(s.run, c.state.run);
    EXPECT_EQ(s.preview, c.state.preview);
    EXPECT_EQ(s.sql, c.state.sql);
    EXPECT_EQ(s.pageWidth, c.state.pageWidth);
    EXPECT_EQ(s.fit, c.state.fit);
  }
}

// Only the part after the last slash or backslash is compared, so a folder called SALES keeps its
// name. The match ignores case and the padding of the old name, the extension is kept as written,
// and a file with another name comes back unchanged.
TEST(EditorRules, SaveAsRenamesOnlyTheFileItself) {
  struct Case {
    const char* path;
    const char* renamed;
  } cases[] = {
      {"out/SALES/SALES.PDF", "out/SALES/SALES2.PDF"},
      {"C:\\SALES\\sales.xls", "C:\\SALES\\SALES2.xls"},
      {"SALES.FRX", "SALES2.FRX"},
      {"REPORTS/OTHER.FRX", "REPORTS/OTHER.FRX"},
  };
  for (const Case& c : cases) EXPECT_EQ(renamedFile(c.path, "SALES   ", "SALES2"), c.renamed) << c.path;
}

}  // namespace
}  // namespace workbench
