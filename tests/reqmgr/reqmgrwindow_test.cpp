// The request manager window's logic without widgets: which requests a reload lists and how, the selection
// it makes, the sort that lasts for the manager's run, the layout rule and the opening size, the settings
// saved for the user, and what closing the window does to the manager's end flag.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../model/fixtures.h"
#include "../shell/otheruser.h"
#include "../shell/shellfixture.h"
#include "reqmgr/reqmgrwindow.h"
#include "reqmgr/state.h"
#include "runtime/index/indexes.h"
#include "runtime/session/session.h"
#include "systables/tabledef.h"
#include "shell/text.h"
#include "shell/values.h"

namespace reqmgr::testing {
namespace {

using model::testing::Row;
using rt::Value;

Value text(const std::string& s) { return Value::text(s); }

// What the window would show.
class FakeView : public ReqMgrView {
 public:
  // Keeps a copy of the latest load, so a test reads what the last reload or sort click delivered
  // and not a history of calls.
  void showRows(const ListLoad& load) override { shown = load; }
  // A panel's text stays until the next call for that panel, so an expectation can only tell a
  // fresh text from a leftover one if the two differ.
  void setStatusText(int panel, const std::string& t) override { status[panel] = t; }
  void setCaption(const std::string& c) override { caption = c; }
  void setDescription(const std::string& t) override { description = t; }
  void selectFolderNode(const std::string& key) override { node = key; }
  ListLoad shown;
  std::map<int, std::string> status;
  std::string caption, description, node;
};

// With the defaults a row belongs to the root: an empty group is listed under "Requests". Day 0
// stands for a request without a date. rq_type and rq_notes are not filled here, so tests that
// need them write them into the record afterwards with replace.
Row request(const char* name, const char* group = "", const char* type = "Detail", const char* out = "Report-Columns",
            int32_t day = 0) {
  return {{"rq_name", text(name)},      {"rq_group", text(group)}, {"rq_reqtype", text(type)},
          {"out_type", text(out)},      {"rq_desc", text(std::string("Title of ") + name)},
          {"rq_date", Value::date(day)}, {"rq_user", text("ANN")}};
}

// Holds a window wired to the fake view, the manager's run state and a request table that a test
// fills through requests(). A test has no table until it makes that call, so positioned() must not
// be used before it.
class WindowTest : public shell::testing::ShellFixture {
 protected:
  // The settings start from a neutral user: no request filter, no named configuration, security
  // level "*" and no lock on modifying. Tests that need a restricted user override single settings
  // later.
  WindowTest() {
    set("pf_fltreq", text(""));
    set("pg_config", text("NoConfig"));
    set("vx_seclvl", text("*"));
    set("pf_lockmod", Value::logical(false));
    set("vx_wait", Value::number(1));
    // Created in the body and not as a plain member, because members are built before the settings
    // above are in place.
    state_ = std::make_unique<ManagerState>();
    window.setView(&view);
    // Takes the place of the folder tree: only two keys have a text. Any other key gives nullopt,
    // which is how the window learns that a folder does not exist and lists the root instead.
    window.folderText = [](std::string_view key) -> std::optional<std::string> {
      if (key == "K00000001") return std::string("Sales");
      if (key == "K00000002") return std::string("Stock");
      return std::nullopt;
    };
  }
  // Replaces the request table, so one test can run through several sets of rows. Each call writes
  // a new numbered file, REQS1.DBF, REQS2.DBF and so on, while the alias stays Rpt_Rqst.
  void requests(const std::vector<Row>& rows) {
    // The earlier table has to go first, since the new one is opened under the same alias. The old
    // pointer is used here for the last time before it is reassigned below.
    if (table) rt::session().close(table->number());
    const std::string path = dir.file("REQS" + std::to_string(++tables_) + ".DBF");
    model::testing::makeSystemTable(path, systables::requestTable(), rows, true);
    rt::UseOptions o;
    o.alias = "Rpt_Rqst";
    o.area = 0;
    table = &rt::session().use(path, o);
    table->goTop();
  }
  // Reads the names from the window's own list, in display order, so comparisons with it check the
  // sort as well as the contents.
  std::vector<std::string> listed() const {
    std::vector<std::string> out;
    for (const RequestRow& r : window.list().rows) out.push_back(r.text);
    return out;
  }
  // Names come back from the table padded to the field's width, so they are trimmed before they
  // can be compared with a literal. The end of the table gets its own marker instead of a blank
  // name.
  std::string positioned() const {
    return table->eof() ? std::string("<eof>") : std::string(shell::text::trimAll(table->get("rq_name").asString()));
  }
  // A negative index means that no row is selected; it has to be ruled out before the cast to
  // size_t, which would turn it into a huge index.
  std::string highlighted() const {
    const ListLoad& l = window.list();
    return l.selected < 0 ? std::string("<none>") : l.rows[static_cast<size_t>(l.selected)].text;
  }

  // Declared before the window, so it is destroyed after it: members go in reverse order. The same
  // holds for the view, to which the window has been given a bare pointer.
  std::unique_ptr<ManagerState> state_;
  FakeView view;
  ReqMgrWindow window;
  rt::WorkArea* table = nullptr;
  int tables_ = 0;
};

// One window runs through all cases in turn, so each reload also has to replace what the previous
// folder and filter left behind.
TEST_F(WindowTest, AReloadListsTheFolderThatPassesTheFilterOnce) {
  // ROOT1 is stored twice on purpose: the root has four matching records but lists three names.
  requests({request("ROOT2"), request("SALES1", "K00000001"), request("ROOT1"), request("SALES2", "K00000001"),
            request("HIDDEN"), request("ROOT1"), request("STOCK1", "K00000002")});
  // Filters are xBase expressions, where # means not equal and $ means contained in. In the fifth
  // case no description contains [x]', so the first half holds for each row and only ROOT2 is
  // dropped by the second half.
  struct Case {
    const char* filter;
    const char* folder;
    std::vector<std::string> rows;
    const char* caption;
  } cases[] = {
      {"", "Requests", {"HIDDEN", "ROOT1", "ROOT2"}, ""},
      {"", "", {"HIDDEN", "ROOT1", "ROOT2"}, ""},
      {"", "K00000001", {"SALES1", "SALES2"}, "Request Manager - Sales"},
      {"!(rq_name = 'HIDDEN')", "Requests", {"ROOT1", "ROOT2"}, ""},
      // quotes and brackets in the filter are evaluated, never pasted into a statement
      {"!('[x]' + \"'\" $ rq_desc) .and. rq_name # 'ROOT2'", "Requests", {"HIDDEN", "ROOT1"}, ""},
      {"!(rq_name = 'SALES2')", "K00000001", {"SALES1"}, "Request Manager - Sales"},
      // a folder the tree does not hold lists the root
      {"", "K99999999", {"HIDDEN", "ROOT1", "ROOT2"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " / " + c.filter);
    set("pf_fltreq", text(c.filter));
    // The root cases expect an empty caption. Without clearing, "Request Manager - Sales" from the
    // third case would still be there when the fourth is checked.
    view.caption.clear();
    window.listload("RESET", std::string_view(c.folder));
    EXPECT_EQ(listed(), c.rows);
    EXPECT_EQ(view.caption, c.caption);
    EXPECT_EQ(view.status[1], "Request(s): " + std::to_string(c.rows.size())) << "panel 1 counts list rows";
  }
  // The last case asked for K99999999, so both the run state and the window's property must have
  // gone back to the root key, not merely the list.
  EXPECT_EQ(ManagerState::folder(), "Requests") << "the unknown folder is not kept as the manager's folder";
  EXPECT_EQ(window.props().text("cCurrentKey"), "Requests");
  window.listload("RESET", std::string_view("K00000002"));
  EXPECT_EQ(view.description, "Contents of 'Stock'");
  EXPECT_EQ(view.node, "K00000002");
}

// Image rules are tried in an order, and the first that fits the output type or request type wins;
// the row's remaining columns are checked on a single request whose fields are filled in full.
TEST_F(WindowTest, EachRowShowsTheRequestWithItsImage) {
  requests({request("PIVOT", "", "Summary", "Spreadsheet-XLS-Pivot Table"),
            request("MERGE", "", "Detail", "Mail Merge-WordPerfect 5.x"), request("FORM", "", "Form Fill", "PDF-Form"),
            request("CHART", "", "Summary", "Graph-Bar"), request("LAB", "", "Labels", "Label-Avery"),
            request("XT", "", "Cross-Tab", "Report-Cross")});
  // Records are numbered from 1 in the order the rows were given, so this is PIVOT.
  table->goTo(1);
  table->replace("rq_date", Value::date(2460311));  // 2024-01-01
  // The trailing blanks are deliberate: the tooltip expected below has none.
  table->replace("rq_notes", Value::memo("Pivot of sales  "));
  table->replace("rq_type", text("XLS"));
  window.listload("RESET", std::string_view("Requests"));
  // Collected by name, so the checks do not depend on the order in which the list is sorted.
  std::map<std::string, std::string> images;
  for (const RequestRow& r : window.list().rows) images[r.text] = std::string(imageKey(r.image));
  EXPECT_EQ(images["PIVOT"], "PIVOT") << "the pivot rule comes before the spreadsheet rule";
  EXPECT_EQ(images["MERGE"], "WORD");
  EXPECT_EQ(images["FORM"], "DETAIL") << "no rule matches a form fill";
  EXPECT_EQ(images["CHART"], "GRAPH");
  EXPECT_EQ(images["LAB"], "LABELS");
  EXPECT_EQ(images["XT"], "CROSS-TAB");
  const RequestRow& pivot = *std::find_if(window.list().rows.begin(), window.list().rows.end(),
                                          [](const RequestRow& r) { return r.text == "PIVOT"; });
  EXPECT_EQ(pivot.key, "PIVOT          ") << "keyed by the name as stored, 15 wide";
  EXPECT_EQ(pivot.sub[0], "Title of PIVOT");
  EXPECT_EQ(pivot.sub[1], "XLS");
  EXPECT_EQ(pivot.sub[2], "SUMMARY");
  EXPECT_EQ(pivot.sub[4], "01/01/2024") << "four-digit years";
  // The year-first form sorts correctly as text. The displayed form would not: 02/01/2023 would
  // come after 01/01/2024.
  EXPECT_EQ(pivot.sub[5], "20240101");
  EXPECT_EQ(pivot.tooltip, "Pivot of sales");
}

// A stored code wins over the lookup: "Report-Columns" shows its own "Rpt". With an empty rq_type
// the code is derived from out_type, and two spellings of the tab-delimited type both lead to TAB.
TEST_F(WindowTest, AnOutputCodeNotStoredIsTheManagersCodeOfTheType) {
  struct Case {
    const char* type;
    const char* stored;
    const char* shown;
  } cases[] = {
      {"Report-Columns", "Rpt", "Rpt"},
      {"XML", "", "XML"},
      {"ASCII-DELIMITED (Tab)", "", "TAB"},
      {"ASCII-Tab Delimited", "", "TAB"},
      {"Data-Cursor", "", "Cur"},
      {"Form", "", ""},  // no code for it anywhere
  };
  std::vector<Row> rows;
  for (const Case& c : cases) {
    // The row is named after the index of its case, R0 to R5, which lets the loop at the end pair
    // a listed row with its case whatever the list's order.
    const std::string name = "R" + std::to_string(rows.size());
    rows.push_back(request(name.c_str(), "", "Detail", c.type));
  }
  requests(rows);
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Record numbers start at 1 and the cases at 0, so case i is record i + 1.
    table->goTo(static_cast<uint32_t>(i + 1));
    table->replace("rq_type", text(cases[i].stored));
  }
  window.listload("RESET", std::string_view("Requests"));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string name = "R" + std::to_string(i);
    auto row = std::find_if(window.list().rows.begin(), window.list().rows.end(),
                            [&](const RequestRow& r) { return r.text == name; });
    // Has to stop the test here, because the next line dereferences the iterator.
    ASSERT_NE(row, window.list().rows.end()) << name;
    EXPECT_EQ(row->sub[1], cases[i].shown) << cases[i].type;
  }
}

// The highlight and the table's record pointer must agree, since verbs act on the record the table
// stands on. The descending title sort separates the two notions of "first": for B, A, C the rows
// run C, B, A, yet a RESET without a target picks A, the first by name.
TEST_F(WindowTest, TheHighlightedRowIsThePositionedRequest) {
  struct Case {
    const char* name;
    std::vector<Row> rows;
    const char* lastReq;
    const char* current;
    const char* expected;  // highlighted and positioned
  } cases[] = {
      {"RESET, nothing used yet", {request("B"), request("A"), request("C")}, "", "", "A"},
      {"target found", {request("B"), request("A"), request("C")}, "", "C", "C"},
      {"target gone", {request("B"), request("A")}, "", "C", "A"},
      {"RESET falls back to the last request", {request("B"), request("A"), request("C")}, "B", "", "B"},
      {"empty list", {}, "", "C", "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    requests(c.rows);
    // Window and run state are shared by the cases, so both possible targets are set each time,
    // also when they are empty.
    window.props().set("cLastReq", text(c.lastReq));
    ManagerState::setCurrentRequest(c.current);
    // Sorted by title, descending: the first request by name is not the first row.
    SortState{1, 1}.store();
    // With a current request the mode is empty and that request is the target. Without one, RESET
    // looks at cLastReq and then at the first request by name.
    window.listload(std::string_view(c.current).empty() ? "RESET" : "", std::string_view("Requests"));
    EXPECT_EQ(highlighted(), c.expected);
    // An empty list leaves no request for the table to stand on, so only the highlight is checked
    // there.
    if (std::string(c.expected) != "<none>") {
      EXPECT_EQ(positioned(), c.expected);
    }
    // The Properties command is enabled exactly when a row is highlighted.
    EXPECT_EQ(window.props().flag("lmenu_properties_enabled"), std::string(c.expected) != "<none>");
    SortState{}.store();
  }
  // No target at all: the first row in the list's order, and the table stands on it as well.
  requests({request("B"), request("A")});
  window.props().set("cLastReq", text(""));
  ManagerState::setCurrentRequest("");
  SortState{0, 1}.store();
  // Neither RESET nor a target is given. The names sort descending as B, A, so the top row is B,
  // where RESET would have gone to A.
  window.listload("", std::string_view("Requests"));
  EXPECT_EQ(highlighted(), "B");
  EXPECT_EQ(positioned(), "B");
  // Choosing a row moves the table with it.
  window.selectRow(1);
  EXPECT_EQ(positioned(), "A");
}

// The sort is kept in shell settings and not in the window, so it survives a change of folder and
// even a second window. Clicking the same column again reverses the order; clicking a different
// one starts at ascending.
TEST_F(WindowTest, TheSortLastsForTheManagersRun) {
  requests({request("OLD", "", "Detail", "Report", 2460000), request("NEW", "", "Detail", "Report", 2460500),
            request("NODATE"), request("MID", "K00000001", "Summary", "Report", 2460300),
            request("ALSO", "K00000001", "Detail", "Report", 2460100)});
  window.listload("RESET", std::string_view("Requests"));
  window.sortClick(kDateColumn);
  EXPECT_EQ(listed(), (std::vector<std::string>{"NODATE", "OLD", "NEW"})) << "by the real date; no date first";
  // The arrow belongs to the date column the user clicked, although the sort itself runs on
  // another column holding the real date, as the stored key shows further down.
  EXPECT_EQ(view.shown.sort.arrowColumn(), kDateColumn);
  EXPECT_EQ(view.shown.sort.arrowKey(), "SORTDOWN");
  window.sortClick(kDateColumn);
  EXPECT_EQ(listed(), (std::vector<std::string>{"NEW", "OLD", "NODATE"}));
  EXPECT_EQ(view.shown.sort.arrowKey(), "SORTUP");
  EXPECT_EQ(shell::numberSetting("pnReqSortKey"), kRealDateColumn);

  window.listload("RESET", std::string_view("K00000001"));
  // Still descending by date: 2460300 for MID comes before 2460100 for ALSO. A sort that had been
  // reset would not put MID first, neither by name nor by ascending date.
  EXPECT_EQ(listed(), (std::vector<std::string>{"MID", "ALSO"})) << "another folder keeps the sort";
  // A window the driver opens again in the same run keeps it too.
  ReqMgrWindow next;
  // The new window gets only the view and the folder lookup from the old one, so a sort it shows
  // can only have come from the settings.
  next.setView(&view);
  next.folderText = window.folderText;
  next.listload("RESET", std::string_view("Requests"));
  // Read from the view, because listed() looks at the fixture's first window.
  EXPECT_EQ(view.shown.rows.front().text, "NEW");
  // Sorting by type, then another column toggles nothing but starts ascending.
  window.sortClick(3);
  EXPECT_EQ(view.shown.sort.key, 3);
  EXPECT_EQ(view.shown.sort.order, 0);
}

// Rectangles are x, y, width, height. The same input object is changed from block to block, so
// each block first has to undo what the one before switched on.
TEST(WindowLayout, EveryRectangleFollowsTheRule) {
  LayoutInput in;
  in.W = 800;
  in.H = 450;  // raised to 500
  in.M = 50;
  in.S = 23;
  in.D = 20;
  in.Dt = 20;
  Layout o = layoutWindow(in);
  EXPECT_EQ(o.H, 500);
  // The top is 50 + 20 + 1 = 71, and the height is 500 - 93 = 407. The x position comes from L,
  // but the width comes from T: 800 - 210 = 590.
  EXPECT_EQ(o.list, (Rect{214, 71, 590, 500 - (23 + 20 + 50)}));
  EXPECT_EQ(o.tree, (Rect{0, 71, 210, o.list.h}));
  EXPECT_EQ(o.listBar, (Rect{214, 50, 588, 20}));
  // The status bar sits at the bottom of the raised height, not the given one: 500 - 23 = 477.
  EXPECT_EQ(o.status, (Rect{0, 477, 800, 23}));

  // The tree collapsed: 2 and 1.
  in.T = 2;
  in.L = 1;
  o = layoutWindow(in);
  EXPECT_EQ(o.tree.w, 2);
  EXPECT_EQ(o.list.x, 1);
  // Again W less T: 800 - 2.
  EXPECT_EQ(o.list.w, 798);

  // The action area takes the band from 5/8 of H down to the status bar.
  in.T = 210;
  in.L = 214;
  in.H = 800;
  in.actionArea = true;
  o = layoutWindow(in);
  // 5/8 of 800 is 500. The status bar starts at 777, so the band ends at 776, and the list above
  // has to stop at 498.
  EXPECT_EQ(o.actionBorder.y, 500);
  EXPECT_EQ(o.actionBorder.bottom(), o.status.y - 1);
  EXPECT_EQ(o.list.bottom(), 500 - 2);
  EXPECT_EQ(o.tree.h, o.list.h);
  EXPECT_TRUE(o.actionListVisible);
  // The list of the action area ends two short of the step panel, with or without a dashboard;
  // only the panel's own position changes.
  EXPECT_EQ(o.actionList.right(), o.batchPanel.x - 2);
  EXPECT_EQ(o.actionTree.bottom(), o.status.y - 2);

  // A dashboard's area ends the band; the step panel stands between it and the list, overlapping neither.
  in.dashboard = true;
  o = layoutWindow(in);
  EXPECT_EQ(o.dashPanel.x + o.dashPanel.w, o.actionBorder.w);
  EXPECT_EQ(o.batchPanel.right(), o.dashPanel.x - 1);
  EXPECT_EQ(o.actionList.right(), o.batchPanel.x - 2);
  EXPECT_EQ(o.batchPanel.y, o.actionTree.y);
  // The edge equations above could also hold for a negative width, so this makes sure that the
  // list still has room at a window width of 800.
  EXPECT_GT(o.actionList.w, 0);
  in.dashboard = false;

  // The help pane narrows the list; the description bar keeps its width.
  in.actionArea = false;
  in.help = true;
  o = layoutWindow(in);
  EXPECT_EQ(o.list.right(), o.help.x - 2);
  EXPECT_EQ(o.help.right(), 800 - 2);
  // Still 588, as without the help pane: the bar depends on W and T only.
  EXPECT_EQ(o.listBar.w, 800 - 210 - 2);
}

TEST(WindowLayout, TheOpeningSize) {
  struct Case {
    bool login;
    int w, h, state;
    OpeningSize expected;
  } cases[] = {
      {true, 700, 450, 0, {700, 500, 0}},     // a saved height of 450 opens at 500
      {true, 3000, 2000, 0, {1280, 1024, 0}},  // cut to the screen
      {true, 700, 600, 2, {700, 600, 2}},     // maximised
      {false, 700, 600, 0, {800, 600, 2}},    // without logins always maximised
  };
  for (const Case& c : cases) {
    // 1280 by 1024 is the screen that limits a saved size. 800 by 600 is the size used without
    // logins, where the saved 700 by 600 and its state are ignored.
    OpeningSize s = openingSize(c.login, c.w, c.h, c.state, 1280, 1024, 800, 600);
    EXPECT_EQ(s.width, c.expected.width);
    EXPECT_EQ(s.height, c.expected.height);
    EXPECT_EQ(s.state, c.expected.state);
  }
}

// The second argument is a bit mask: 1 for Shift, 2 for Ctrl, 4 for Alt. A shortcut needs its
// exact mask, which is why 3 does not run a request. No view is attached, since the map only
// consults the window's properties.
TEST(WindowKeys, TheKeyboardMap) {
  ReqMgrWindow w;
  WindowProperties& f = w.props();
  f.setFlag("lmenu_comments_visible", false);
  f.setFlag("lmenu_preview_visible", false);
  EXPECT_EQ(keyAction(119, 0, f), KeyAction::None) << "F8 with comments hidden";
  EXPECT_EQ(keyAction('I', 2, f), KeyAction::Preview) << "preview needs only to be enabled";
  EXPECT_EQ(keyAction('R', 2, f), KeyAction::Run);
  EXPECT_EQ(keyAction('R', 3, f), KeyAction::None) << "Ctrl+Shift+R";
  EXPECT_EQ(keyAction(120, 0, f), KeyAction::DataDict);
  EXPECT_EQ(keyAction('F', 4, f), KeyAction::FileMenu);
  EXPECT_EQ(keyAction('Q', 4, f), KeyAction::MenuBar);
  f.setFlag("lmenu_run_enabled", false);
  EXPECT_EQ(keyAction('R', 2, f), KeyAction::None);
}

// Reading and writing fold the case of the name, so a value set as "ccurrentkey" is found as
// "cCurrentKey". Setting an unknown name returns false instead of creating a property.
TEST_F(WindowTest, PropertiesAreReachedByNameInAnyCase) {
  EXPECT_TRUE(window.props().flag("LMENU_RUN_ENABLED"));
  EXPECT_FALSE(window.props().flag("lmenu_viewdashboards_checked"));
  EXPECT_EQ(window.props().number("nviewtype"), 3);
  EXPECT_EQ(window.props().text("BATCHNAME"), "Untitled");
  EXPECT_TRUE(window.props().set("ccurrentkey", text("K1")));
  EXPECT_EQ(window.props().text("cCurrentKey"), "K1");
  EXPECT_FALSE(window.props().set("nosuchthing", text("x")));
}

// An accepted verb is stored together with the name of the request the table stands on, in the run
// state and in cLastReq. A refused one returns false before either is touched.
TEST_F(WindowTest, TheVerbSetterRecordsTheRequestItActsOn) {
  requests({request("A"), request("B")});
  table->goTo(2);
  EXPECT_TRUE(window.optbtn_val("RUN"));
  EXPECT_EQ(ManagerState::optbtn(), "RUN");
  EXPECT_EQ(shell::text::trimAll(ManagerState::currentRequest()), "B");
  EXPECT_EQ(shell::text::trimAll(window.props().text("cLastReq")), "B");
  set("vx_seclvl", text("user"));
  set("pf_lockmod", Value::logical(true));
  // The table is moved to A before the refused call. If the setter recorded the request first and
  // checked the rights afterwards, cLastReq would read A below instead of B.
  table->goTo(1);
  EXPECT_FALSE(window.optbtn_val("Edit..."));
  EXPECT_EQ(ManagerState::optbtn(), "RUN") << "a refused verb changes nothing";
  EXPECT_EQ(shell::text::trimAll(window.props().text("cLastReq")), "B");
}

// The verb is compared without regard to case or trailing blanks, so "exit " counts as EXIT. Any
// other verb tested here leaves the manager running so that the verb can be carried out.
TEST_F(WindowTest, ClosingEndsTheManagerOnlyWithoutAVerbOrWithExit) {
  struct Case {
    const char* verb;
    bool done;
  } cases[] = {{"", true}, {"EXIT", true}, {"exit ", true}, {"Utilities", false}, {"RUN", false}};
  for (const Case& c : cases) {
    // Needed in each round: the first three cases set the flag, and "Utilities" expects to find it
    // unset.
    ManagerState::setDone(false);
    ManagerState::setOptbtn(c.verb);
    window.unload();
    EXPECT_EQ(ManagerState::done(), c.done) << c.verb;
  }
}


// The result is depth first: a folder, then what is under it, then its next sibling, with the two
// fixed nodes at the front. The rows are stored out of that order, so file order cannot produce
// the expected list.
TEST_F(WindowTest, TheFolderTreeTakesEachFolderAfterItsParentBySiblingNumber) {
  // A row links to its parent through grp_nkey and carries its own key in grp_ckey; the text shown
  // is grp_child. grp_name only gets a filler.
  auto folder = [](const char* parent, const char* key, const char* name, int sib, const char* mark = "All") {
    return Row{{"grp_name", text("x")}, {"grp_nkey", text(parent)}, {"grp_child", text(name)},
               {"grp_ckey", text(key)}, {"grp_sibord", Value::number(sib)}, {"grp_avail", text(mark)}};
  };
  // Zeta has no mark, as a row an older table kept: it is for all users.
  std::vector<Row> rows = {folder("Requests", "K2", "Zeta", 2, ""), folder("Requests", "K1", "Alpha", 1, "ANN"),
                           folder("K9", "K8", "Orphan", 1)};
  // Written from 12 down to 1, and beyond 9 on purpose: sorting the numbers as text would put 10,
  // 11 and 12 before 2.
  for (int i = 12; i >= 1; --i)
    rows.push_back(folder("K2", ("S" + std::to_string(i)).c_str(), ("Sub " + std::to_string(i)).c_str(), i));
  // Stored last, but expected directly after Alpha and before Zeta.
  rows.push_back(folder("K1", "K3", "Under Alpha", 1));
  model::testing::makeTable(dir.file("TREE.DBF"), "REQ_TREE",
                            {{"grp_name", 'C', 30}, {"grp_nkey", 'C', 48}, {"grp_child", 'C', 30}, {"grp_ckey", 'C', 48},
                             {"grp_level", 'N', 3}, {"grp_sibord", 'N', 4}, {"grp_avail", 'C', 15}},
                            rows);
  rt::WorkArea& tree = *rt::session().find("REQ_TREE");
  auto texts = [](const std::vector<FolderNode>& nodes) {
    std::vector<std::string> out;
    for (const FolderNode& n : nodes) out.push_back(n.text);
    return out;
  };
  std::vector<std::string> all = {"Requests", "Search Results", "Alpha", "Under Alpha", "Zeta"};
  for (int i = 1; i <= 12; ++i) all.push_back("Sub " + std::to_string(i));
  // With the flag off the marks are ignored, so BOB sees Ann's folder too.
  EXPECT_EQ(texts(folderNodes(tree, false, "BOB")), all) << "the orphan is not shown";
  std::vector<std::string> bobs = {"Requests", "Search Results", "Zeta"};
  for (int i = 1; i <= 12; ++i) bobs.push_back("Sub " + std::to_string(i));
  // "Under Alpha" is itself marked "All", but it goes with its parent because it can be reached
  // only through it.
  EXPECT_EQ(texts(folderNodes(tree, true, "BOB")), bobs) << "Ann's folder and what is under it are hers";
  // The user's name is matched without regard to case: "ann" against the mark "ANN".
  EXPECT_EQ(texts(folderNodes(tree, true, "ann")), all);
}


// A search ignores folders but still obeys the filter: HIDDEN has the same date as NEW and never
// appears. An empty search finds nothing rather than everything.
TEST_F(WindowTest, AFindListsTheMatchesOfEveryFolder) {
  requests({request("OLD", "", "Detail", "Report", 2460000), request("NEW", "K00000001", "Detail", "Report", 2460500),
            request("MID", "K00000002", "Summary", "Report", 2460495), request("HIDDEN", "", "Detail", "Report", 2460500)});
  table->goTo(1);
  table->replace("rq_desc", text("Stock [a] 'b' & co"));
  set("pf_fltreq", text("rq_name # 'HIDDEN'"));
  // Today is passed as 2460501. Seven days back is 2460494, so MID at 2460495 is just inside. Two
  // days back is 2460499, which leaves NEW at 2460500 only.
  struct Case {
    const char* search;
    std::vector<std::string> rows;
  } cases[] = {
      {"{DATE}7", {"MID", "NEW"}},          // dated after today minus 7 days
      {"{DATE}2", {"NEW"}},
      {"title of n", {"NEW"}},              // the description, case not counting
      {"[a] 'b' & CO", {"OLD"}},            // taken as it is, never evaluated
      {"", {}},
  };
  ListSource source;
  source.filter = "rq_name # 'HIDDEN'";
  for (const Case& c : cases) {
    // The date is an argument, so the {DATE} cases do not depend on the clock of the machine.
    ListLoad found = findRequests(*table, c.search, source, 2460501);
    std::vector<std::string> names;
    for (const RequestRow& r : found.rows) names.push_back(r.text);
    EXPECT_EQ(names, c.rows) << c.search;
  }
  // Through the window: "Search Results" and its texts; the search stays for the node's next reload.
  window.props().set("cLastSearch", text("title of"));
  // OLD is missing from the result because its description was replaced above and no longer
  // contains "title of".
  window.listload("RESET", std::string_view("_Results"));
  EXPECT_EQ(listed(), (std::vector<std::string>{"MID", "NEW"}));
  EXPECT_EQ(view.node, "_Results");
  EXPECT_EQ(view.description, "Requests that contain 'title of'");
  EXPECT_EQ(view.caption, "Request Manager - Search Results");
}

// Adds a user table with ADMIN as record 1 and ANN as record 2, ANN being logged in. The saved
// settings can then be checked in both places where they live: the user's row and the settings in
// memory.
class SavedStateTest : public WindowTest {
 protected:
  SavedStateTest() {
    users_ = dir.file("VXUSERTB.DBF");
    model::testing::makeSystemTable(users_, systables::userTable(),
                                    {{{"lg_userid", text("ADMIN")}}, {{"lg_userid", text("ANN")}}});
    rt::UseOptions o;
    o.alias = "VX_USER";
    o.area = 0;
    rt::WorkArea& u = rt::session().use(users_, o);
    u.goTo(2);
    set("lg_userid", text("ANN"));
  }
  // Reads ANN's row from the table itself, not the setting of the same name in memory. It moves
  // the record pointer to 2 as a side effect.
  rt::Value stored(const char* field) {
    rt::WorkArea* u = rt::session().find("VX_USER");
    u->goTo(2);
    return u->get(field);
  }
  // Sets only values the tests look for; the toolbar and description bar keep the defaults of
  // SavedSettings, which are checked as well.
  SavedSettings settings() {
    SavedSettings s;
    s.width = 900;
    s.height = 640;
    s.requestTree = false;
    s.listView = 1;
    return s;
  }
  std::string users_;
};

TEST_F(SavedStateTest, DestroyWritesTheUsersRowUnderItsLock) {
  requests({request("A")});
  // Saving has to work in the user table's area, so the area selected before is noted to see that
  // the caller gets it back.
  const int selected = rt::session().selected();
  window.save_state("Destroy", settings());
  EXPECT_EQ(stored("lg_wwidth").asNumber(), 900);
  EXPECT_EQ(stored("lg_wheight").asNumber(), 640);
  EXPECT_EQ(shell::numberSetting("lg_wWidth"), 900) << "the next window of this session opens at that size";
  EXPECT_EQ(shell::numberSetting("lg_wHeight"), 640);
  EXPECT_EQ(stored("lg_lstview").asNumber(), 1);
  EXPECT_EQ(stored("lg_reqtree").asString(), ".F.") << "the tree was hidden";
  EXPECT_TRUE(stored("lg_toolbar").asLogical());
  EXPECT_EQ(stored("lg_dbar").asNumber(), 1);
  EXPECT_EQ(rt::session().selected(), selected) << "the work area is selected again";

  // Maximised: the saved size stands.
  SavedSettings max = settings();
  max.state = 2;
  // Differs from the 900 saved before, so a maximised width that reached the row would show up.
  // Only the state may change.
  max.width = 1600;
  window.save_state("Destroy", max);
  EXPECT_EQ(stored("lg_wwidth").asNumber(), 900);
  EXPECT_EQ(stored("lg_wstate").asNumber(), 2);
  EXPECT_EQ(shell::numberSetting("lg_wState"), 2) << "and maximised again";

  // Another event: only the values in memory.
  window.save_state("System Admin", settings());
  EXPECT_EQ(shell::numberSetting("lg_wWidth"), 900);
}

// If the lock cannot be had, saving gives up quietly: the row stays as it was, and the user sees
// no message besides the lock's own question.
TEST_F(SavedStateTest, ARowAnotherProcessHoldsKeepsItsSettings) {
  // The other process locks record 1, so the logged-in user has to become ADMIN, whose row that
  // is.
  rt::session().find("VX_USER")->goTo(1);
  set("lg_userid", text("ADMIN"));
  shell::testing::OtherUser other(users_, shell::testing::OtherUser::Record1);
  // The lock must be in place before saving starts; otherwise the save would simply succeed and
  // the test would prove nothing.
  ASSERT_TRUE(other.ready());
  host->queue({rt::Answer::timeOut(), rt::Answer::caption("No")});  // nobody frees it; not waiting again
  window.save_state("Destroy", settings());
  // Released before the row is read back, so that the check does not run into the lock.
  other.letGo();
  rt::WorkArea* u = rt::session().find("VX_USER");
  u->goTo(1);
  EXPECT_EQ(u->get("lg_wwidth").asNumber(), 0) << "nothing written";
  for (const std::string& m : messages()) EXPECT_NE(m.find("access"), std::string::npos) << "only the lock's own question: " << m;
}

}  // namespace
}  // namespace reqmgr::testing
