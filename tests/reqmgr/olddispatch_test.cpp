// The older request manager's command dispatch without its widgets: every tool name to its verb or
// action, the selection check, the page tools under the modification lock, the view and tree twins,
// the executor's request order and date setting, the band events, and the delete of several requests
// of which another process holds one.

#include "reqmgr/olddispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../model/fixtures.h"
#include "../shell/otheruser.h"
#include "../shell/shellfixture.h"
#include "reqmgr/dispatcher.h"
#include "reqmgr/oldcommandbar.h"
#include "reqmgr/state.h"
#include "runtime/functions.h"
#include "runtime/index/indexes.h"
#include "runtime/table/order.h"
#include "shell/text.h"
#include "shell/values.h"
#include "systables/tabledef.h"

namespace reqmgr::windows::testing {
namespace {

using rt::Value;
Value text(const std::string& s) { return Value::text(s); }
using Calls = std::vector<std::string>;

// The window as the dispatch sees it, recording what it is asked to do.
class RecordingWindow : public DispatchTarget {
 public:
  // The set-up fills this with the real bands and tools, so clicks tick, hide and enable the same
  // objects that the tests read back.
  CommandBarModel model;
  Calls calls;
  // With these starting values the selection check passes: the list has items, one is selected,
  // and its key CUSTLIST is a request in the fixture's table. A test of the empty case has to
  // change items, selected and keys together.
  int items = 2;
  bool selected = true;
  std::vector<std::string> keys{"CUSTLIST"};

  CommandBarModel& bar() override { return model; }
  void RecalcLayout() override { calls.push_back("RecalcLayout"); }
  int itemCount() const override { return items; }
  bool hasSelectedItem() const override { return selected; }
  std::vector<std::string> selectedKeys() const override { return keys; }
  void setListView(int mode) override { calls.push_back("view " + std::to_string(mode)); }
  void focusList() override { calls.push_back("focus"); }
  void placeTree(int left, int width, int listLeft) override {
    calls.push_back("tree " + std::to_string(left) + " " + std::to_string(width) + " " + std::to_string(listLeft));
  }
  void setStatusBarVisible(bool shown) override { calls.push_back(shown ? "status on" : "status off"); }
  void setDescriptionBarsVisible(bool shown) override { calls.push_back(shown ? "bars on" : "bars off"); }
  std::string currentKey() const override { return "Requests"; }
  // Records the request and then passes it to the real function, so the verb is really stored or
  // refused and the executor finds the state it would have in use. The reqmgr:: qualifier is
  // needed: without it the name would resolve to this member and the call would recurse without
  // end.
  bool optbtn_val(std::string_view verb) override {
    calls.push_back("optbtn_val " + std::string(verb));
    return reqmgr::optbtn_val(verb);
  }
  void listload(std::string_view name, std::string_view key) override {
    calls.push_back("listload " + std::string(name) + " " + std::string(key));
  }
  void showactiontree(std::string_view pane) override { calls.push_back("showactiontree " + std::string(pane)); }
  void Resize() override { calls.push_back("Resize"); }
  void showprops() override { calls.push_back("showprops"); }
  void save_state(std::string_view event) override { calls.push_back("save_state " + std::string(event)); }
  void moverequest(std::string_view key) override { calls.push_back("moverequest " + std::string(key)); }
  void vxmngfdr(std::string_view action) override { calls.push_back("vxmngfdr " + std::string(action)); }
  void close() override { calls.push_back("close"); }
};

// An exchange object that records the requests it is given.
class RecordingExchange : public rt::Object {
 public:
  // Keeps only a reference, so the list must outlive the object. A test that hands the object to
  // the screen has to take it back before its own list goes out of scope.
  explicit RecordingExchange(Calls& calls) : calls_(calls) {}
  std::string className() const override { return "exchange"; }
  bool getProperty(std::string_view, Value&) const override { return false; }
  bool setProperty(std::string_view, const Value&) override { return false; }
  // Flattens the call into one string, the name followed by each argument after a space, so that
  // AddRequest with CUSTLIST and NEW is compared as "AddRequest CUSTLIST NEW". It answers true for
  // every name, so the dispatch sees each call succeed.
  bool callMethod(std::string_view name, const std::vector<Value>& args, Value& result) override {
    std::string call(name);
    for (const Value& a : args) call += " " + a.asString();
    calls_.push_back(call);
    result = Value::logical(true);
    return true;
  }

 private:
  Calls& calls_;
};

// Joins a real command bar model, a real request table and a real dispatch to a recording window
// and a recording verb runner. A test clicks a tool and then compares what reached the window,
// what reached the verb runner, and what the state and settings hold afterwards.
class OldDispatchTest : public shell::testing::ShellFixture {
 protected:
  OldDispatchTest() {
    set("vx_seclvl", text("*"));
    set("pf_user", text("ANN"));
    set("pf_lockmod", Value::logical(false));
    set("pf_lockdel", Value::logical(false));
    set("lb_request", text("request"));
    set("vx_wait", Value::number(1));
    set("vx_errlog", text(dir.file("VXERROR.LOG")));
    set("pg_uselogin", Value::logical(false));
    set("pf_outdir", text(dir.file("") ));
    set("pf_frxdir", text(dir.file("")));
    set("lg_ovrpath", Value::logical(false));
    t->sets().deleted = true;
    // Each test gets its own manager state, made before the first click. The tests read and set it
    // through the static functions of ManagerState, not through this pointer.
    state_ = std::make_unique<ManagerState>();
    int id = 0;
    // Tool ids simply count up from 1, and the text function returns its argument as it is, so the
    // bars carry their plain names.
    cbrreqmgrsetup(window.model, CommandBarInput{}, [&id] { return ++id; }, [](const std::string& s) { return s; }, {});
    requests({"CUSTLIST", "SALESSUM"});
  }

  // Writes the rows in the order given, so the first name becomes record 1 whatever its place in
  // the alphabet; the delete test relies on this to know which record the other process locks. The
  // table is left on its first request under the alias that table() looks up.
  void requests(const std::vector<std::string>& names) {
    std::vector<model::testing::Row> rows;
    for (const std::string& n : names) rows.push_back({{"rq_name", text(n)}, {"rq_user", text("ANN")}});
    path_ = dir.file("REQS.DBF");
    model::testing::makeSystemTable(path_, systables::requestTable(), rows, true);
    model::testing::useTable(path_, "Rpt_Rqst", "rq_name").goTop();
  }
  // Looks the work area up at each call because requests() may have replaced the table since the
  // last one. The result is dereferenced at once, so the table must be open.
  rt::WorkArea& table() { return *rt::session().find("Rpt_Rqst"); }
  std::string current() { return std::string(shell::text::trimAll(table().get("rq_name").asString())); }

  // Clicks a tool of a band as the control reports it.
  void click(const std::string& band, const std::string& tool) {
    // The band is part of the lookup because one name can stand in several bands: NewRequest is in
    // both FileMenu and tvwMenu. The dispatch receives the model's own tool, so a changed tick
    // shows in window.model.
    CommandTool* t = window.model.tool(band, tool);
    // A failed ASSERT leaves only this helper and not the calling test. A misspelt tool is
    // reported here, no click is made, and the test goes on to its own comparisons.
    ASSERT_NE(t, nullptr) << band << "/" << tool;
    dispatch.CLICK(t);
  }
  // Clicks a tool that the set-up made elsewhere (the Move menu's entries, the administrator's tool).
  void clickName(const std::string& name) {
    // Only the name is filled in, so this works for tools that are told apart by name alone. The
    // tool lives just for the length of the call.
    CommandTool t;
    t.name = name;
    dispatch.CLICK(&t);
  }

  // Declared before the dispatch, which is built with a reference to it; members are made in the
  // order of declaration and destroyed in reverse, so the window outlives its user.
  RecordingWindow window;
  Calls verbs;  // what reached the verb dispatcher, with the editor page it was given
  // Stands in for the verb dispatcher. It adds the editor page when one is set, so a click on
  // Filters is seen as "Edit... on FILTER" while Design, which chooses no page, is seen as plain
  // "Edit...". It reports "Done" for each verb.
  CommandDispatch dispatch{window, [this](std::string_view verb) {
                             std::string seen(verb);
                             if (!ManagerState::edOptbtn().empty()) seen += " on " + ManagerState::edOptbtn();
                             verbs.push_back(seen);
                             return std::string("Done");
                           }};
  std::string path_;
  std::unique_ptr<ManagerState> state_;
};

TEST_F(OldDispatchTest, EveryToolNameGivesItsVerbOrAction) {
  // Both exchange objects below write to this one list; the call's text and the tool clicked tell
  // them apart.
  Calls exchange;
  host->screen().setProperty("_vxExp", Value::object(std::make_shared<RecordingExchange>(exchange)));
  host->screen().setProperty("_vxBatch", Value::object(std::make_shared<RecordingExchange>(exchange)));
  auto shared = std::make_shared<Calls>();  // the function outlives the test in the registry
  Calls& comments = *shared;
  // Replaces the comment window with a recorder that joins the first two arguments, the memo field
  // and the title, as in "Rpt_Rqst.RQ_NOTES | Request CUSTLIST". A third argument is accepted and
  // not recorded.
  rt::functions().add({"vxcommnt", 2, 3, [shared](std::vector<rt::CallArg>& args) {
                         shared->push_back(args[0].value.asString() + " | " + args[1].value.asString());
                         return Value::logical(true);
                       }});
  set("pg_webaddr", text("https://kelvane.example/"));

  // What the window is asked to do after a verb that may have changed the list: load it again with
  // the current request and the current tree key, then give it the focus. Among the page tools
  // only Output expects this; DataItems, Filters and SortGroup do not.
  const Calls reload = {"listload CUSTLIST Requests", "focus"};
  auto with = [](Calls a, const Calls& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // An empty verbs list beside an optbtn_val call means that the verb was stored but not run here,
  // as with FileExit, which closes the window and leaves EXIT for the driver.
  struct Case {
    std::string band, tool;
    Calls verbs, calls;
    Calls others = {};  // the exchange objects, the comment window, the documents opened
  };
  const std::string T = "cbrReqMgrToolBar";
  // Each row is checked in full, so an extra call fails as surely as a missing one, and the order
  // of calls counts: Reindex must save the state before it stores its verb and closes. DataDict,
  // EditDataItems and PreferenceSets reach the verb runner without passing through optbtn_val,
  // hence their empty calls.
  const std::vector<Case> cases = {
      // Verbs run while the window stays open.
      {T, "Run", {"RUN"}, {"optbtn_val RUN"}},
      {"FileMenu", "RunRequest", {"RUN"}, {"optbtn_val RUN"}},
      {"ShortCut", "ScRun", {"RUN"}, {"optbtn_val RUN"}},
      {T, "Preview", {"PREVIEW"}, {"optbtn_val PREVIEW"}},
      {"FileMenu", "PreviewRequest", {"PREVIEW"}, {"optbtn_val PREVIEW"}},
      {"ShortCut", "ScPreview", {"PREVIEW"}, {"optbtn_val PREVIEW"}},
      {"SendToMenu", "SendToBrowse", {"RUN-BROWSE"}, {"optbtn_val RUN-BROWSE"}},
      {"SendToMenu", "SendToExcel", {"RUN-EXCEL"}, {"optbtn_val RUN-EXCEL"}},
      {"SendToMenu", "SendToPDF", {"RUN-PDF"}, {"optbtn_val RUN-PDF"}},
      {"SendToMenu", "SendToEmail", {"RUN-EMAIL"}, {"optbtn_val RUN-EMAIL"}},
      {T, "New", {"NEW..."}, with({"optbtn_val NEW..."}, reload)},
      {"FileMenu", "NewRequest", {"NEW..."}, with({"optbtn_val NEW..."}, reload)},
      {"tvwMenu", "NewRequest", {"NEW..."}, with({"optbtn_val NEW..."}, reload)},
      {"NewMenu", "NewDetail", {"NEWDETAIL"}, with({"optbtn_val NEWDETAIL"}, reload)},
      {"NewMenu", "NewSummary", {"NEWSUMMARY"}, with({"optbtn_val NEWSUMMARY"}, reload)},
      {"NewMenu", "NewCrossTab", {"NEWCROSSTAB"}, with({"optbtn_val NEWCROSSTAB"}, reload)},
      {"NewMenu", "NewLabel", {"NEWLABEL"}, with({"optbtn_val NEWLABEL"}, reload)},
      {T, "Design", {"Edit..."}, with({"optbtn_val Edit..."}, reload)},
      {"FileMenu", "DesignRequest", {"Edit..."}, with({"optbtn_val Edit..."}, reload)},
      {"ShortCut", "ScDesign", {"Edit..."}, with({"optbtn_val Edit..."}, reload)},
      {"DesignMenu", "DataItems", {"Edit... on FIELD"}, {"optbtn_val Edit..."}},
      {"ShortCut", "ScDataItems", {"Edit... on FIELD"}, {"optbtn_val Edit..."}},
      {"DesignMenu", "Filters", {"Edit... on FILTER"}, {"optbtn_val Edit..."}},
      {"ShortCut", "ScFilters", {"Edit... on FILTER"}, {"optbtn_val Edit..."}},
      {"DesignMenu", "SortGroup", {"Edit... on SORT"}, {"optbtn_val Edit..."}},
      {"ShortCut", "ScSortGroup", {"Edit... on SORT"}, {"optbtn_val Edit..."}},
      {"DesignMenu", "Output", {"Edit... on OUTPUT"}, with({"optbtn_val Edit..."}, reload)},
      {"ShortCut", "ScOutput", {"Edit... on OUTPUT"}, with({"optbtn_val Edit..."}, reload)},
      {T, "DataDict", {"Edit Data Items"}, {}},
      {"ToolsMenu", "EditDataItems", {"Edit Data Items"}, {}},
      {"ViewMenu", "ShowSql", {"SQL-SHOW"}, {"optbtn_val SQL-SHOW"}},
      {"ShortCut", "ScShowSQL", {"SQL-SHOW"}, {"optbtn_val SQL-SHOW"}},
      {"ToolsMenu", "Count", {"Count"}, {"optbtn_val Count"}},
      {"ShortCut", "ScCount", {"Count"}, {"optbtn_val Count"}},
      {"HelpMenu", "AboutVX", {"About Kelvane!"}, {"optbtn_val About Kelvane!"}},
      {"ToolsMenu", "PreferenceSets", {"Preference Sets"}, {}},
      // Verbs handed over to the driver.
      {"FileMenu", "FileExit", {}, {"optbtn_val EXIT", "close"}},
      {T, "Exit", {}, {"optbtn_val EXIT", "close"}},
      {"FileMenu", "SaveAsRequest", {}, {"optbtn_val SAVEAS", "close"}},
      {"ShortCut", "ScSaveAs", {}, {"optbtn_val SAVEAS", "close"}},
      {"HelpMenu", "VXDetect", {}, {"optbtn_val UPDATE", "close"}},
      {"ToolsMenu", "Upgrade", {}, {"optbtn_val UPGRADE", "close"}},
      {"ToolsMenu", "SetupWizard", {}, {"optbtn_val SETUP WIZARD", "close"}},
      {"ToolsMenu", "Reindex", {}, {"save_state System Admin", "optbtn_val Reindex", "close"}},
      {"ToolsMenu", "UserMgr", {}, {"save_state System Admin", "optbtn_val UserMgr", "close"}},
      // Actions of the window.
      {"HelpMenu", "Help", {}, {}, {"kelvane-help.html"}},
      {"HelpMenu", "VXWeb", {}, {}, {"https://kelvane.example/"}},
      {"ViewMenu", "Comments", {}, {}, {"Rpt_Rqst.RQ_NOTES | Request CUSTLIST"}},
      {"ShortCut", "ScComments", {}, {}, {"Rpt_Rqst.RQ_NOTES | Request CUSTLIST"}},
      {"FileMenu", "Properties", {}, {"showprops"}},
      {"ShortCut", "ScProperties", {}, {"showprops"}},
      {"FileMenu", "NewFolder", {}, {"vxmngfdr NEW"}},
      {"tvwMenu", "NewSubFolder", {}, {"vxmngfdr NEW"}},
      {"FileMenu", "RenameFolder", {}, {"vxmngfdr RENAME"}},
      {"tvwMenu", "RenameSubFolder", {}, {"vxmngfdr RENAME"}},
      {"FileMenu", "DeleteFolder", {}, {"vxmngfdr DELETE"}},
      {"tvwMenu", "DeleteSubFolder", {}, {"vxmngfdr DELETE"}},
      {"FileMenu", "Import", {}, {"showactiontree IMPORT", "Resize"}},
      {"FileMenu", "Export", {}, {"showactiontree EXPORT", "Resize"}},
      {"ShortCut", "ScExport", {}, {"showactiontree EXPORT", "Resize"}, {"AddRequest CUSTLIST NEW"}},
      {"FileMenu", "BatchMenu", {}, {"showactiontree BATCH", "Resize"}, {"AddRequest CUSTLIST"}},
      {"ShortCut", "ScBatch", {}, {"showactiontree BATCH", "Resize"}, {"AddRequest CUSTLIST"}},
      {"ViewMenu", "ViewImportList", {}, {"showactiontree IMPORT", "RecalcLayout", "Resize"}},
      {"ViewMenu", "ViewExportList", {}, {"showactiontree EXPORT", "RecalcLayout", "Resize"}},
      {"ViewMenu", "BatchBuilder", {}, {"showactiontree BATCH", "RecalcLayout", "Resize"}},
      {"ViewMenu", "LargeIcons", {}, {"view 0", "RecalcLayout"}},
      {"ViewsMenu", "VMSmallIcons", {}, {"view 1", "RecalcLayout"}},
      {"ViewMenu", "ListIcons", {}, {"view 2", "RecalcLayout"}},
      {"ViewsMenu", "VMDetailList", {}, {"view 3", "RecalcLayout"}},
      {"ViewMenu", "Toolbar", {}, {"RecalcLayout"}},
      {"ViewMenu", "Statusbar", {}, {"status on", "RecalcLayout", "Resize"}},
      {"ViewMenu", "Descriptionbar", {}, {"bars off", "RecalcLayout", "Resize"}},
      {T, "ShowTree", {}, {"tree 3 2 1", "RecalcLayout", "Resize"}},
      // Names that match nothing, and pads and entries that only open their menus.
      {T, "Views", {}, {}},
      {"ShortCut", "ScSendTo", {}, {}},
      {"ShortCut", "ScMoveRequest", {}, {}},
      {"FileMenu", "MoveRequest", {}, {}},
      {"SendToMenu", "SendToTable", {}, {}},
      {"SendToMenu", "SendToCSV", {}, {}},
      {"SendToMenu", "SendToXMLSchema", {}, {}},
      {"SendToMenu", "SendToXMLBare", {}, {}},
      {"VXMenu", "File", {}, {}},
      {"VXMenu", "Help", {}, {}},
  };
  for (const Case& c : cases) {
    int id = 0;
    // Each row starts from a fresh bar because clicks toggle ticks and visibility. ShowTree gives
    // "tree 3 2 1" only when the tree is still shown, and Descriptionbar gives "bars off" only
    // from its ticked state.
    window.model = CommandBarModel{};
    cbrreqmgrsetup(window.model, CommandBarInput{}, [&id] { return ++id; }, [](const std::string& s) { return s; }, {});
    window.calls.clear();
    verbs.clear();
    exchange.clear();
    comments.clear();
    host->clearShown();
    // A page left over from an earlier row would be added to the next verb, turning "Edit..." into
    // "Edit... on FIELD".
    ManagerState::setEdOptbtn("");
    // Puts the table back on CUSTLIST, the first request, which the expected reloads and comment
    // titles name.
    table().goTop();
    click(c.band, c.tool);
    EXPECT_EQ(verbs, c.verbs) << c.band << "/" << c.tool;
    EXPECT_EQ(window.calls, c.calls) << c.band << "/" << c.tool;
    // Gathers the three outside recorders into one list. No row expects more than one entry here,
    // so the order of joining does not matter.
    Calls others = exchange;
    others.insert(others.end(), comments.begin(), comments.end());
    for (const std::string& opened : host->texts(rt::Shown::Kind::Open)) others.push_back(opened);
    EXPECT_EQ(others, c.others) << c.band << "/" << c.tool;
    // Only verbs that ran are checked for a cleared button; a verb handed over must stay stored,
    // which a later test covers.
    if (!c.verbs.empty()) {
      EXPECT_EQ(ManagerState::optbtn(), "") << "a verb run at once is cleared: " << c.tool;
    }
  }
  // The recorders refer to the local list of this test, so they are taken off the screen before
  // that list is destroyed.
  host->screen().setProperty("_vxExp", Value());
  host->screen().setProperty("_vxBatch", Value());
}

TEST_F(OldDispatchTest, TheMoveMenusThreeNameForms) {
  // The key is cut out of the tool's name. KZZZThisFolder and KTTTThisFolder give K, while
  // KXXThisFolder, with two letters between, gives nothing. After MenuPad one character is
  // dropped, so MenuPad_SALES2 gives SALES2. The two names beginning with Requests move to the
  // empty key, which is still a move and differs from no call.
  const std::pair<const char*, const char*> cases[] = {
      {"KZZZThisFolder", "moverequest K"},  {"KTTTThisFolder", "moverequest K"},
      {"MenuPadXK", "moverequest K"},       {"MenuPad_SALES2", "moverequest SALES2"},
      {"RequestsThisFldr", "moverequest "}, {"RequestsThisFolder", "moverequest "},
      {"KXXThisFolder", nullptr},           {"ThisFolder", nullptr},
      {"MenuPad", nullptr},
  };
  for (auto [name, call] : cases) {
    window.calls.clear();
    clickName(name);
    // A null expectation means that the window is asked for nothing at all.
    EXPECT_EQ(window.calls, call ? Calls{call} : Calls{}) << name;
  }
}

TEST_F(OldDispatchTest, TheHandOversSetTheDriversFlags) {
  struct Case {
    const char* tool;
    bool done;
  };
  for (const Case& c : {Case{"FileExit", true}, Case{"SystemAdmin", false}, Case{"Reindex", false}}) {
    // Both flags start at the opposite of the expected value, so a click that left them alone
    // would fail the test.
    ManagerState::setDone(!c.done);
    ManagerState::setRestart(true);
    clickName(c.tool);
    EXPECT_EQ(ManagerState::done(), c.done) << c.tool;
    EXPECT_FALSE(ManagerState::restart()) << c.tool;
    EXPECT_FALSE(ManagerState::optbtn().empty()) << "left for the driver: " << c.tool;
  }
  // These are the opposite of what FileExit leaves, done set and restart cleared, so finding them
  // unchanged shows that SaveAsRequest does not take that path.
  ManagerState::setDone(false);
  ManagerState::setRestart(true);
  clickName("SaveAsRequest");
  EXPECT_EQ(ManagerState::optbtn(), "SAVEAS");
  EXPECT_FALSE(ManagerState::done());
  EXPECT_TRUE(ManagerState::restart()) << "the other hand-overs leave the flags alone";
}

TEST_F(OldDispatchTest, WithoutASelectedRequestTheCheckedToolsRunNothing) {
  // Items, selection and keys are emptied together so that the window gives one consistent answer,
  // whichever of them the check asks for.
  window.items = 0;
  window.selected = false;
  window.keys.clear();
  for (const char* tool : {"Run", "Preview", "Design", "Delete"}) click("cbrReqMgrToolBar", tool);
  for (const char* tool : {"SendToBrowse", "SendToExcel", "SendToPDF", "SendToEmail"}) click("SendToMenu", tool);
  for (const char* tool : {"RunRequest", "DeleteRequest"}) click("FileMenu", tool);
  EXPECT_TRUE(verbs.empty());
  EXPECT_TRUE(window.calls.empty());
  const Calls notes = host->texts(rt::Shown::Kind::Wait);
  // Four toolbar buttons, four Send To entries and two File menu entries make ten clicks, each
  // with one note of its own.
  ASSERT_EQ(notes.size(), 10u);
  for (const std::string& n : notes) EXPECT_EQ(n, "No Request Selected");

  click("cbrReqMgrToolBar", "New");
  EXPECT_EQ(verbs, Calls{"NEW..."}) << "New needs no selection";
}

// The page tools stop before optbtn_val is called, so the window records nothing and no page is
// stored. Design goes further: it does call optbtn_val, which rings and refuses the verb, and the
// rest of the edit path still runs.
TEST_F(OldDispatchTest, UnderTheModificationLockThePageToolsRingAndStoreNothing) {
  set("vx_seclvl", text("3"));
  set("pf_lockmod", Value::logical(true));
  // The beep count keeps growing, so the test compares differences: eight after the two groups of
  // four page tools, nine after Design.
  const int beeps = host->beeps();
  for (const char* tool : {"ScDataItems", "ScFilters", "ScSortGroup", "ScOutput"}) click("ShortCut", tool);
  for (const char* tool : {"DataItems", "Filters", "SortGroup", "Output"}) click("DesignMenu", tool);
  EXPECT_EQ(host->beeps() - beeps, 8);
  EXPECT_TRUE(verbs.empty());
  EXPECT_TRUE(window.calls.empty());
  EXPECT_EQ(ManagerState::edOptbtn(), "") << "no page chosen";
  EXPECT_EQ(ManagerState::optbtn(), "");

  // The edit tools ring too, then run the executor without a verb and still reload the list.
  click("cbrReqMgrToolBar", "Design");
  EXPECT_EQ(host->beeps() - beeps, 9);
  EXPECT_TRUE(verbs.empty());
  EXPECT_EQ(window.calls, (Calls{"optbtn_val Edit...", "listload CUSTLIST Requests", "focus"}));
}

TEST_F(OldDispatchTest, TheEditToolsSetTheEditingEntrysFlags) {
  // The flags start set, so finding them cleared after Design shows that the click did it.
  for (const char* flag : {"rq_wizard", "rq_reqmgr", "rq_noclose"}) set(flag, Value::logical(true));
  set("pg_lineinc", Value::number(4));
  click("cbrReqMgrToolBar", "Design");
  for (const char* flag : {"rq_wizard", "rq_reqmgr", "rq_noclose"}) EXPECT_FALSE(shell::flagSetting(flag)) << flag;
  EXPECT_EQ(shell::numberSetting("pg_lineinc"), 0);

  set("pg_lineinc", Value::number(4));
  // Design has just cleared rq_reqmgr, so finding it set now is the work of this click. The line
  // setting was put back to 4 for the same reason.
  click("DesignMenu", "Filters");
  EXPECT_TRUE(shell::flagSetting("rq_reqmgr")) << "one page opened from the manager";
  EXPECT_FALSE(shell::flagSetting("rq_wizard"));
  EXPECT_EQ(shell::numberSetting("pg_lineinc"), 0);
}

TEST_F(OldDispatchTest, TheViewModesAndTheTreeKeepTheirTwinsInStep) {
  CommandBarModel& bar = window.model;
  // The click is made in one menu and the ticks are read in both, since each view mode has an
  // entry in ViewMenu and a twin in ViewsMenu. Exactly one pair may be ticked.
  click("ViewsMenu", "VMDetailList");
  const std::pair<const char*, const char*> modes[] = {
      {"LargeIcons", "VMLargeIcons"}, {"SmallIcons", "VMSmallIcons"}, {"ListIcons", "VMListIcons"}, {"DetailList", "VMDetailList"}};
  for (auto [menu, views] : modes) {
    const bool on = std::string(menu) == "DetailList";
    EXPECT_EQ(bar.tool("ViewMenu", menu)->checked, on) << menu;
    EXPECT_EQ(bar.tool("ViewsMenu", views)->checked, on) << views;
  }
  // The same rule from the other side: a click in ViewMenu must move the tick in ViewsMenu and
  // take it off the former mode.
  click("ViewMenu", "SmallIcons");
  EXPECT_TRUE(bar.tool("ViewsMenu", "VMSmallIcons")->checked);
  EXPECT_FALSE(bar.tool("ViewsMenu", "VMDetailList")->checked);

  ASSERT_TRUE(bar.tool("cbrReqMgrToolBar", "ShowTree")->checked);
  window.calls.clear();
  // Hiding the tree clears both ticks and asks for left 3, width 2 and the list at 1, so the list
  // takes over the tree's place.
  click("cbrReqMgrToolBar", "ShowTree");
  EXPECT_FALSE(bar.tool("cbrReqMgrToolBar", "ShowTree")->checked);
  EXPECT_FALSE(bar.tool("ViewMenu", "RequestTree")->checked);
  // The first call is compared because the tree must be placed before the layout is worked out
  // again.
  EXPECT_EQ(window.calls.front(), "tree 3 2 1");
  window.calls.clear();
  click("ViewMenu", "RequestTree");
  EXPECT_TRUE(bar.tool("cbrReqMgrToolBar", "ShowTree")->checked);
  EXPECT_TRUE(bar.tool("ViewMenu", "RequestTree")->checked);
  // Showing the tree puts it at 1 with a width of 210, so it ends at 211 and the list begins at
  // 214, leaving a gap of 3.
  EXPECT_EQ(window.calls.front(), "tree 1 210 214");
}

TEST_F(OldDispatchTest, TheToolbarTickFollowsTheBand) {
  CommandBarModel& bar = window.model;
  // A reference into the model, good for the whole test because the bar is not built again here.
  CommandTool& tick = *bar.tool("ViewMenu", "Toolbar");
  ASSERT_TRUE(tick.checked);
  // The band events are called directly, as when the user closes the bar by its own means and not
  // through the menu.
  dispatch.bandclose("cbrReqMgrToolBar");
  EXPECT_FALSE(tick.checked);
  dispatch.bandclose("FileMenu");
  dispatch.bandopen("NewMenu");
  EXPECT_FALSE(tick.checked) << "other bands change nothing";
  // The menu entry works in the other direction: it turns the tick and shows or hides the band to
  // match.
  click("ViewMenu", "Toolbar");
  EXPECT_TRUE(tick.checked);
  EXPECT_TRUE(bar.band("cbrReqMgrToolBar")->visible);
  click("ViewMenu", "Toolbar");
  EXPECT_FALSE(bar.band("cbrReqMgrToolBar")->visible);
  dispatch.bandopen("cbrReqMgrToolBar");
  EXPECT_TRUE(tick.checked);
}

TEST_F(OldDispatchTest, TheControlsOwnMenuLosesItsLastEntryOnly) {
  CommandBand menu;
  menu.name = "SysCustomize";
  for (const char* name : {"VXMenu", "cbrReqMgrToolBar", "Customize"}) {
    CommandTool t;
    t.name = name;
    menu.tools.push_back(t);
  }
  // Copied before either call, so both menus start with the same three entries and differ only in
  // name.
  CommandBand other = menu;
  other.name = "SysToolbars";
  dispatch.presysmenu(menu);
  dispatch.presysmenu(other);
  ASSERT_EQ(menu.tools.size(), 2u);
  EXPECT_EQ(menu.tools.back().name, "cbrReqMgrToolBar");
  EXPECT_EQ(other.tools.size(), 3u);
}

TEST_F(OldDispatchTest, TheToolsWithoutACommandAreShownDisabled) {
  CommandBarModel& bar = window.model;
  dispatchToolStates(bar);
  // These are the entries from which the click table expects nothing. They stay visible so that
  // the menu keeps its shape.
  for (const char* name : {"SendToTable", "SendToCSV", "SendToXMLSchema", "SendToXMLBare"}) {
    EXPECT_FALSE(bar.tool("SendToMenu", name)->enabled) << name;
    EXPECT_TRUE(bar.tool("SendToMenu", name)->visible) << name;
  }
  EXPECT_TRUE(bar.tool("SendToMenu", "SendToPDF")->enabled);
  EXPECT_FALSE(bar.tool("HelpMenu", "VXWeb")->enabled) << "no page to open";
  set("pg_webaddr", text("https://kelvane.example/"));
  // The states are written into the tools by this call, so it has to be made again after the
  // address setting changes.
  dispatchToolStates(bar);
  EXPECT_TRUE(bar.tool("HelpMenu", "VXWeb")->enabled);
}

TEST_F(OldDispatchTest, AClickWithoutAToolChangesNothing) {
  set("rq_wizfin", Value::logical(true));
  // The null check comes before the wizard flag is cleared, so a click without a tool leaves even
  // that flag as it was.
  dispatch.CLICK(nullptr);
  EXPECT_TRUE(shell::flagSetting("rq_wizfin"));
  click("cbrReqMgrToolBar", "Views");
  EXPECT_FALSE(shell::flagSetting("rq_wizfin")) << "a tool that matches nothing still clears it";
}

TEST_F(OldDispatchTest, TheExecutorPutsTheRequestOrderAndTheDateSettingBack) {
  rt::WorkArea& r = table();
  // The table starts without an order and the dates with two-digit years, both unlike what the
  // executor sets, so the change during the verb and the return afterwards can each be seen.
  rt::setOrder(r, "");
  t->sets().century = false;
  std::string orderDuring;
  bool centuryDuring = false;
  // A second dispatch whose verb runner samples the order and the date setting from inside the
  // run, the only moment at which they differ.
  CommandDispatch d(window, [&](std::string_view) {
    orderDuring = r.order().name();
    centuryDuring = rt::current().sets().century;
    return std::string("Done");
  });
  // The verb is stored by hand and the executor called directly, so no click takes part in what is
  // measured.
  ManagerState::setOptbtn("RUN");
  ManagerState::setRestart(true);
  d.EXEC_BTN();
  EXPECT_EQ(shell::text::upper(orderDuring), "RQ_NAME");
  EXPECT_TRUE(centuryDuring) << "four-digit years while the verb runs";
  EXPECT_FALSE(t->sets().century) << "the former setting afterwards";
  EXPECT_EQ(r.order().name(), "") << "the table's order again";
  EXPECT_EQ(ManagerState::optbtn(), "");
  EXPECT_FALSE(ManagerState::restart());
}

// Three selected requests of which another process holds one: one lock message and two questions, by
// the toolbar's button and the File menu's entry alike; the list is reloaded only when the request the
// table stood on went.
TEST_F(OldDispatchTest, DeletingSelectedRequestsAsksForEachAndSkipsTheHeldOne) {
  struct Case {
    const char* band;
    const char* tool;
    const char* current;
    bool reloaded;
  };
  // In the first round the table stands on ALPHA, which is deleted, so the list is loaded again
  // with RESET. In the second it stands on ZED, which is not among the selected keys and survives,
  // so only the focus is set.
  for (const Case& c : {Case{"cbrReqMgrToolBar", "Delete", "ALPHA", true}, Case{"FileMenu", "DeleteRequest", "ZED", false}}) {
    SCOPED_TRACE(c.tool);
    // The first round has deleted records, so the table is closed and written anew before the
    // second.
    rt::session().closeAll();
    requests({"BETA", "ALPHA", "GAMMA", "ZED"});  // BETA is the first record, which the other process locks
    // Lives to the end of the round, so the record stays held during the click and the count that
    // follows.
    shell::testing::OtherUser other(path_, shell::testing::OtherUser::Record1);
    ASSERT_TRUE(other.ready());
    ASSERT_TRUE(rt::seek(table(), text(shell::text::padRight(c.current, 15))));
    window.keys = {"ALPHA", "BETA", "GAMMA"};
    window.calls.clear();
    host->clearShown();
    // The answers are used in turn: Yes for ALPHA, OK for the lock message about BETA, Yes for
    // GAMMA. A question asked about BETA as well would shift them and change the messages compared
    // below.
    host->queue({rt::Answer::caption("Yes"), rt::Answer::caption("OK"), rt::Answer::caption("Yes")});
    click(c.band, c.tool);
    EXPECT_EQ(messages(), (Calls{"Are you sure you want to delete the request ALPHA?",
                                 "Someone else is using this request. Please try again later.",
                                 "Are you sure you want to delete the request GAMMA?"}));
    Calls left;
    // Skips deleted records by its own test, so the result does not hang on the session's setting
    // for them.
    for (table().goTop(); !table().eof(); table().skip())
      if (!table().deleted()) left.emplace_back(shell::text::trimAll(table().get("rq_name").asString()));
    // BETA stays because it is held, ZED because it was not selected. GAMMA is gone, which shows
    // that a held request does not end the run.
    EXPECT_EQ(left, (Calls{"BETA", "ZED"}));
    EXPECT_TRUE(verbs.empty()) << "deleted here, not through the verb";
    EXPECT_EQ(window.calls, (c.reloaded ? Calls{"listload RESET Requests", "focus"} : Calls{"focus"}));
  }
}

TEST_F(OldDispatchTest, ANoKeepsTheRequest) {
  window.keys = {"CUSTLIST", "SALESSUM"};
  // The No comes first, for CUSTLIST, and the Yes for SALESSUM after it, so the test shows that a
  // refusal spares that one request and the loop goes on to the next.
  host->queue({rt::Answer::caption("No"), rt::Answer::caption("Yes")});
  click("ShortCut", "ScDelete");
  Calls left;
  for (table().goTop(); !table().eof(); table().skip())
    if (!table().deleted()) left.emplace_back(shell::text::trimAll(table().get("rq_name").asString()));
  EXPECT_EQ(left, Calls{"CUSTLIST"});
}

}  // namespace
}  // namespace reqmgr::windows::testing
