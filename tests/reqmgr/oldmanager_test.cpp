// The older request manager without a screen: its layout rule, the settings it keeps, the toolbar
// buttons' look, the status bar's rules, its command bar's bands, tools, first states and keys, and the
// Move sub-menu.

#include "reqmgr/oldmanager.h"

#include <gtest/gtest.h>

#include "reqmgr/oldcommandbar.h"

namespace reqmgr::windows::testing {
namespace {

// Each expectation is worked out from the clamped size rather than the requested one, so one set
// of rules covers every row. For 800 by 600 with both bars shown, the status bar starts at 577,
// the list is 800 - 210 = 590 wide and the open-pane tree is 400 - 21 - 20 = 359 high.
TEST(OldManagerLayout, OneTableOfSizesAndPanes) {
  struct Case {
    const char* what;
    int W, H, S, D, treeWidth;
    bool panes;
  };
  // The first row is below both minimums and comes out as 300 by 100, leaving a tree height of 100
  // - 21 - 20 = 59. The rows with S or D at zero show that a hidden bar gives its height back to
  // the tree.
  const Case cases[] = {{"too small", 250, 80, 21, 20, 210, false},
                        {"panes open", 800, 600, 21, 20, 210, true},
                        {"panes open, narrow tree", 800, 600, 21, 20, 100, true},
                        {"panes open, bars hidden", 900, 450, 0, 0, 210, true},
                        {"panes open, description bars hidden", 760, 497, 21, 0, 210, true}};
  for (const Case& c : cases) {
    FrameInput in;
    in.W = c.W;
    in.H = c.H;
    in.S = c.S;
    in.D = c.D;
    in.tree.w = c.treeWidth;
    in.actionPanes = c.panes;
    const FrameLayout o = frameLayout(in);
    // A layout that was not applied has no rectangles worth comparing, so the test stops here
    // instead of reporting a string of follow-on failures.
    ASSERT_TRUE(o.applied) << c.what;
    EXPECT_EQ(o.W, std::max(c.W, 300)) << c.what;
    EXPECT_EQ(o.H, std::max(c.H, 100)) << c.what;
    // This is checked with S = 0 as well, so the status rectangle keeps its place at the bottom
    // even when the bar takes no height: 450 gives 427.
    EXPECT_EQ(o.status.y, o.H - 23) << c.what;
    EXPECT_EQ(o.status.w, o.W) << c.what;
    EXPECT_EQ(o.list.w, o.W - c.treeWidth) << c.what;
    if (c.panes) {
      // The multiplication comes before the integer division, and the order matters: 497 * 2 / 3
      // is 331, less S = 21 gives 310.
      EXPECT_EQ(o.tree.h, o.H * 2 / 3 - c.S - c.D) << c.what;
      EXPECT_TRUE(o.actionListVisible) << c.what;
      // With a 210 wide tree, 214 could also be read as the tree's width plus 4. The row with a
      // 100 wide tree is the one that rules this out.
      EXPECT_EQ(o.actionList.x, 214) << c.what << ": whatever the tree's width";
      EXPECT_EQ(o.actionList.right(), o.list.right()) << c.what;
      EXPECT_LT(o.list.bottom(), o.shpAction.y) << c.what << ": the list stops above the separator";
      EXPECT_EQ(o.buttonsTop, o.hideButtonTop) << c.what << ": one row of separator, button and caption";
      EXPECT_EQ(o.actionTree.h, o.actionList.h - 1) << c.what;
      // When the status bar takes no height there is nothing to keep clear of, so the pane may
      // reach down to the frame's own bottom edge.
      EXPECT_LE(o.actionList.bottom(), c.S ? o.status.y : o.H) << c.what << ": the pane leaves the status bar uncovered";
    } else {
      EXPECT_EQ(o.tree.h, o.H - c.S - c.D) << c.what;
      EXPECT_FALSE(o.actionListVisible) << c.what;
    }
  }
  FrameInput none;
  none.W = 250;
  none.listExists = false;
  EXPECT_FALSE(frameLayout(none).applied) << "without the list nothing moves";
}

// The first argument says whether there is a logon. Without one the result is state 2 although 0
// was passed in; with one the passed state 2 comes back, and a 3000 by 2000 request is cut to 1024
// by 768, each side by itself.
TEST(OldManagerLayout, OpeningSizeIsCutToTheMainScreen) {
  EXPECT_EQ(frameOpening(false, 500, 400, 0, 1024, 768, 760, 520).state, 2) << "without logon maximised";
  const OpeningSize big = frameOpening(true, 3000, 2000, 0, 1024, 768, 760, 520);
  EXPECT_EQ(big.width, 1024);
  EXPECT_EQ(big.height, 768);
  EXPECT_EQ(frameOpening(true, 640, 480, 2, 1024, 768, 760, 520).state, 2);
}

TEST(OldManagerSettings, TenFieldsInOrderAndTheSizeKeptWhileMaximised) {
  FrameSettings s;
  // The value 2 is chosen on purpose for both fields: had they been written as yes/no flags, the
  // stored number could not come back as 2.
  s.buttonStyle = 2;
  s.captionPosition = 2;
  s.width = 900;
  s.height = 640;
  auto names = [](const std::vector<UserField>& f) {
    std::vector<std::string> n;
    for (const UserField& u : f) n.push_back(u.name);
    return n;
  };
  // The whole vector is compared, so the order is part of the contract as well as the names.
  // Height comes before width.
  const std::vector<UserField> normal = frameUserFields(s);
  EXPECT_EQ(names(normal), (std::vector<std::string>{"lg_toolbar", "lg_statbar", "lg_dbar", "lg_reqtree", "lg_btnstyl",
                                                     "lg_cappos", "lg_wHeight", "lg_wWidth", "lg_wState", "lg_lstview"}));
  EXPECT_EQ(normal[4].value.asNumber(), 2) << "the Run button's style, not a flag";
  EXPECT_EQ(normal[5].value.asNumber(), 2);
  // In state 2 the two size fields drop out and the other eight keep their order. The height and
  // width saved earlier are therefore not overwritten by those of a maximised window.
  s.state = 2;
  EXPECT_EQ(names(frameUserFields(s)), (std::vector<std::string>{"lg_toolbar", "lg_statbar", "lg_dbar", "lg_reqtree",
                                                                 "lg_btnstyl", "lg_cappos", "lg_wState", "lg_lstview"}));
}

TEST(OldManagerSettings, ButtonLook) {
  struct Case {
    bool logon;
    double style, position;
    int wantStyle, wantPosition, width;
  };
  // Style 2 gives width 30 whatever the position, style 3 with position 2 gives 70, and the other
  // valid pairs give 60. Styles 1 to 3 and positions 2 and 4 are taken as they are; the rows with
  // other numbers fall back to style 3, position 4, width 60.
  const Case cases[] = {
      {false, 2, 2, 3, 4, 60},  // without logon the defaults
      {true, 2, 4, 2, 4, 30},   {true, 2, 2, 2, 2, 30},  {true, 3, 2, 3, 2, 70},
      {true, 1, 4, 1, 4, 60},   {true, 3, 4, 3, 4, 60},
      {true, 0, 1, 3, 4, 60},   // the live window's 1/0 flags in the same fields: the defaults
      {true, 7, 3, 3, 4, 60},
  };
  for (const Case& c : cases) {
    const ButtonLook b = buttonLook(c.logon, c.style, c.position);
    EXPECT_EQ(b.style, c.wantStyle) << c.style << "/" << c.position;
    EXPECT_EQ(b.position, c.wantPosition) << c.style << "/" << c.position;
    EXPECT_EQ(b.width, c.width) << c.style << "/" << c.position;
  }
}

TEST(OldManagerBars, StatusAndDescriptionBars) {
  // Blanks around the user and the preference name are trimmed at the ends only; those inside the
  // name stay.
  EXPECT_EQ(statusTexts(3, " ADMIN ", "Sample Data Set  "),
            (std::vector<std::string>{"Request(s): 3", "User: ADMIN", "Preference: Sample Data Set"}));
  struct Case {
    bool logon, mayShow, stored;
    StatusBarState want;
  };
  // Without logon both flags are ignored and everything is on. With logon, a missing right
  // outweighs a stored true and turns all three members off, while a stored false under a granted
  // right still leaves one of them on.
  const Case cases[] = {{false, false, false, {true, true, true}},
                        {true, true, true, {true, true, true}},
                        {true, true, false, {false, false, true}},
                        {true, false, true, {false, false, false}}};
  for (const Case& c : cases) {
    const StatusBarState s = statusBarState(c.logon, c.mayShow, c.stored);
    EXPECT_EQ(s.visible, c.want.visible);
    EXPECT_EQ(s.toolTicked, c.want.toolTicked);
    EXPECT_EQ(s.toolVisible, c.want.toolVisible);
  }
  // Without logon the bars show even though both flags are false. With logon the right and the
  // stored setting must both be true, and each of the two refusals lacks just one of them.
  EXPECT_TRUE(descriptionBarsVisible(false, false, false));
  EXPECT_FALSE(descriptionBarsVisible(true, true, false));
  EXPECT_FALSE(descriptionBarsVisible(true, false, true));
}

// ---- the command bar ----

struct Built {
  CommandBarModel bar;
  CommandBarResult result;
  // Last id handed out, so after a build it is also the number of ids used.
  int ids = 0;
  // First and last id taken while the Move sub-menu was built, both inclusive. They stay 0 if the
  // setup does not call back.
  int moveIdsFrom = 0, moveIdsTo = 0;
};

// Runs the real setup with a counter for ids and, when no translator is given, one that returns
// the text unchanged. The Move sub-menu is built from inside the setup's callback, so its ids fall
// in the middle of the sequence and not at its end.
Built build(const CommandBarInput& in, const std::vector<FolderNode>& folders = {}, const Translate& tr = {}) {
  Built b;
  // The counter holds a reference to the local result, so it may be used only while this function
  // runs.
  auto next = [&b] { return ++b.ids; };
  const Translate same = tr ? tr : [](const std::string& t) { return t; };
  b.result = cbrreqmgrsetup(b.bar, in, next, same, [&] {
    // The counter is pre-incremented, so the next id to be given is one above the present count.
    b.moveIdsFrom = b.ids + 1;
    definemovemenu(b.bar, folders, "Requests", next, same);
    b.moveIdsTo = b.ids;
  });
  return b;
}

// Starting point for the command bar tests: full access and no login. Tests for a logged-on user
// change the flags they need on top of this.
CommandBarInput noLogon() {
  CommandBarInput in;
  in.rights.fullAccess = true;
  in.rights.useLogin = false;
  return in;
}

// Leaves out the Move bands, whose number and contents depend on the folders passed in; the count
// then covers the fixed bands alone.
size_t toolCount(const CommandBarModel& bar) {
  size_t n = 0;
  for (const CommandBand& b : bar.bands())
    if (b.name != "RequestMoveMenu" && b.name.find("ZZZ") == std::string::npos) n += b.tools.size();
  return n;
}

TEST(OldCommandBar, TwelveBandsInOrderWithTheirTools) {
  Built b = build(noLogon());
  std::vector<std::string> bands;
  for (const CommandBand& band : b.bar.bands())
    if (band.name != "RequestMoveMenu" && band.name.find("ZZZ") == std::string::npos) bands.push_back(band.name);
  EXPECT_EQ(bands, (std::vector<std::string>{"VXMenu", "FileMenu", "ViewMenu", "ToolsMenu", "HelpMenu",
                                             "cbrReqMgrToolBar", "NewMenu", "DesignMenu", "ViewsMenu", "ShortCut",
                                             "SendToMenu", "tvwMenu"}));
  EXPECT_EQ(toolCount(b.bar), 95u) << "without the administrator program";
  CommandBarInput admin = noLogon();
  admin.rights.adminProgram = true;
  // The administrator program makes a net difference of one tool fewer. Reindex is among those
  // that go, as the administrator test below checks.
  EXPECT_EQ(toolCount(build(admin).bar), 94u);

  struct Tool {
    const char* band;
    const char* name;
    const char* caption;
    int key;
    bool group;
  };
  // BatchMenu and BatchBuilder share shortcut 2. The key test below shows that the key clicks
  // BatchMenu, which stands in the earlier band.
  const Tool tools[] = {{"FileMenu", "RunRequest", "&Run...", 18, false},
                        {"FileMenu", "PreviewRequest", "&Preview...", 9, false},
                        {"FileMenu", "RenameFolder", "Rena&me Folder...", 28, false},
                        {"FileMenu", "Import", "&Import...", 0, true},
                        {"FileMenu", "BatchMenu", "Add to Batch...", 2, false},
                        {"ViewMenu", "BatchBuilder", "&Batch Folders", 2, false},
                        {"ViewMenu", "Comments", "Comments...", 34, true},
                        {"ToolsMenu", "EditDataItems", "&Edit Data Items...", 35, false},
                        {"ToolsMenu", "Reindex", "Reindex Files...", 21, true},
                        {"ViewsMenu", "VMDetailList", "&Detail", 0, false},
                        {"SendToMenu", "SendToTable", "Table - xBase 2.x DBF", 0, false},
                        {"cbrReqMgrToolBar", "Views", "Views", 0, true}};
  for (const Tool& t : tools) {
    const CommandTool* found = b.bar.tool(t.band, t.name);
    // A missing tool comes back as a null pointer, so this must stop the test before the fields
    // are read.
    ASSERT_NE(found, nullptr) << t.name;
    EXPECT_EQ(found->caption, t.caption) << t.name;
    EXPECT_EQ(found->shortcut, t.key) << t.name;
    EXPECT_EQ(found->beginGroup, t.group) << t.name;
  }
  const CommandBand& view = *b.bar.band("ViewMenu");
  EXPECT_EQ(view.tools.back().name, "ShowSql") << "Comments and SQL end the View menu";
  EXPECT_EQ(b.bar.tool("cbrReqMgrToolBar", "New")->subBand, "NewMenu");
  EXPECT_TRUE(b.bar.tool("cbrReqMgrToolBar", "New")->dropDown);
  EXPECT_EQ(b.bar.tool("cbrReqMgrToolBar", "Run")->width, 60) << "image and text below without logon";
  EXPECT_EQ(b.bar.tool("cbrReqMgrToolBar", "Run")->image, "RUNBLUE.BMP");
  EXPECT_TRUE(b.bar.band("VXMenu")->fixed);
}

// The ids show the building order: MoveRequest gets its id, the Move sub-menu takes the ones
// directly after it, and FileExit gets the first one after those. Moving the callback within the
// setup would shift the ids of the tools that follow.
TEST(OldCommandBar, IdsFollowTheBuildingOrderThroughTheMoveMenu) {
  const std::vector<FolderNode> folders = {{"Requests", "Requests Root", ""},
                                           {"K1", "Sales", "Requests"},
                                           {"K2", "North", "K1"},
                                           {"K3", "Stock", "Requests"}};
  Built b = build(noLogon(), folders);
  EXPECT_EQ(b.bar.tool("VXMenu", "File")->id, 1);
  const CommandTool* move = b.bar.tool("FileMenu", "MoveRequest");
  EXPECT_EQ(b.moveIdsFrom, move->id + 1);
  EXPECT_GT(b.moveIdsTo, b.moveIdsFrom);
  EXPECT_EQ(b.bar.tool("FileMenu", "FileExit")->id, b.moveIdsTo + 1);
  std::vector<int> ids;
  for (const CommandBand& band : b.bar.bands())
    for (const CommandTool& t : band.tools) ids.push_back(t.id);
  // Duplicates are found by comparing neighbours, which works only on sorted ids. Sorting also
  // puts the highest id last, to be compared with the counter.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "no id twice";
  EXPECT_EQ(ids.back(), b.ids);
}

// Covers both shapes of the sub-menu: a lone root gives one New Folder entry, while a root with
// children gives nested bands, each starting with an entry for its own folder.
TEST(OldCommandBar, MoveMenuOverTheFolders) {
  auto same = [](const std::string& t) { return t; };
  {
    CommandBarModel bar;
    int id = 0;
    // The sub-menu is attached to this tool through its subBand, so the tool has to be in the bar
    // first.
    bar.addTool("FileMenu", ++id, "MoveRequest");
    definemovemenu(bar, {{"Requests", "Requests Root", ""}}, "Requests", [&] { return ++id; }, same);
    ASSERT_EQ(bar.band("RequestMoveMenu")->tools.size(), 1u);
    EXPECT_EQ(bar.band("RequestMoveMenu")->tools[0].caption, "&New Folder...");
    EXPECT_EQ(bar.tool("FileMenu", "MoveRequest")->subBand, "RequestMoveMenu");
  }
  const std::vector<FolderNode> folders = {{"Requests", "Requests Root", ""}, {"K1", "Sales", "Requests"},
                                           {"K2", "North", "K1"}, {"K3", "Stock", "Requests"}};
  struct Case {
    const char* current;
    bool rootEnabled, stockEnabled;
  };
  // The entry of the folder that is already current is disabled, since a move there would change
  // nothing. An empty current folder counts as the root, so the first two rows expect the same
  // result.
  for (const Case& c : {Case{"Requests", false, true}, Case{"", false, true}, Case{"K3", true, false}}) {
    CommandBarModel bar;
    int id = 0;
    bar.addTool("FileMenu", ++id, "MoveRequest");
    definemovemenu(bar, folders, c.current, [&] { return ++id; }, same);
    EXPECT_EQ(bar.tool("FileMenu", "MoveRequest")->subBand, "RequestsZZZ");
    const CommandBand& root = *bar.band("RequestsZZZ");
    ASSERT_EQ(root.tools.size(), 3u);
    // The root's own entry has a name form of its own. The other folders use their key followed by
    // ZZZThisFolder, both for a leaf such as K3 and for the first entry of a band such as K1ZZZ.
    EXPECT_EQ(root.tools[0].name, "RequestsThisFldr");
    EXPECT_EQ(root.tools[0].caption, "&0 Request Root");
    EXPECT_EQ(root.tools[0].enabled, c.rootEnabled) << c.current;
    EXPECT_EQ(root.tools[1].caption, "&1 Sales");
    EXPECT_EQ(root.tools[1].subBand, "K1ZZZ") << "a folder with sub-folders opens its own band";
    EXPECT_EQ(root.tools[2].name, "K3ZZZThisFolder");
    EXPECT_EQ(root.tools[2].enabled, c.stockEnabled) << c.current;
    const CommandBand& sales = *bar.band("K1ZZZ");
    ASSERT_EQ(sales.tools.size(), 2u);
    EXPECT_EQ(sales.tools[0].name, "K1ZZZThisFolder");
    EXPECT_EQ(sales.tools[1].name, "K2ZZZThisFolder");
    // Numbering starts again in each band: North is 1 here just as Sales is 1 in the root band.
    EXPECT_EQ(sales.tools[1].caption, "&1 North");
  }
}

// Each row changes the rights of a fresh no-logon input and lists tools that must then be shown or
// hidden. Hidden tools are still in the bar with visible set to false, so looking them up must
// succeed in either list.
TEST(OldCommandBar, RightsTable) {
  struct Case {
    const char* what;
    std::function<void(CommandInput&)> rights;
    std::vector<std::pair<const char*, const char*>> shown, hidden;
    bool runMode = false;
  };
  // Full access is switched off, so whatever such a user sees comes from single rights. The design
  // flag stays on to keep New and its companions from vanishing for that reason.
  auto user = [](CommandInput& r) {
    r.useLogin = true;
    r.fullAccess = false;
    r.lgDesign = true;
  };
  const Case cases[] = {
      {"no logon: full access, Comments follows the preference",
       [](CommandInput& r) { r.fullAccess = true; },
       {{"cbrReqMgrToolBar", "New"}, {"FileMenu", "Import"}, {"FileMenu", "Export"}, {"ViewMenu", "BatchBuilder"},
        {"ToolsMenu", "PreferenceSets"}, {"FileMenu", "MoveRequest"}, {"ToolsMenu", "EditDataItems"}},
       {{"ViewMenu", "Comments"}, {"ToolsMenu", "SetupWizard"}}},
      {"administrator without the design flag",
       [](CommandInput& r) {
         // Full access does not make up for a missing design flag: New, Design and Delete
         // disappear and run mode is reported, while Import stays.
         r.useLogin = true;
         r.fullAccess = true;
         r.lgDesign = false;
       },
       {{"FileMenu", "Import"}},
       {{"cbrReqMgrToolBar", "New"}, {"FileMenu", "NewRequest"}, {"cbrReqMgrToolBar", "Design"},
        {"FileMenu", "DesignRequest"}, {"cbrReqMgrToolBar", "Delete"}, {"FileMenu", "DeleteRequest"}},
       true},
      {"a user without rights",
       user,
       {{"cbrReqMgrToolBar", "New"}, {"FileMenu", "SaveAsRequest"}},
       {{"FileMenu", "Import"}, {"ViewMenu", "ViewImportList"}, {"FileMenu", "Export"}, {"ViewMenu", "ViewExportList"},
        {"ShortCut", "ScExport"}, {"ViewMenu", "BatchBuilder"}, {"FileMenu", "BatchMenu"}, {"ShortCut", "ScBatch"},
        {"ToolsMenu", "EditDataItems"}, {"cbrReqMgrToolBar", "DataDict"}, {"FileMenu", "MoveRequest"},
        {"ToolsMenu", "PreferenceSets"}}},
      {"a user with the preference set's locks",
       [&](CommandInput& r) {
         // The three locks hide New, Delete and Design although the design flag is on, and run
         // mode is reported here too.
         user(r);
         r.lockNew = r.lockDel = r.lockMod = true;
       },
       {},
       {{"cbrReqMgrToolBar", "New"}, {"FileMenu", "DeleteRequest"}, {"FileMenu", "DesignRequest"}},
       true},
      {"a user with the rights",
       [&](CommandInput& r) {
         // Full access is still off after the base call, so the tools shown in this row, Comments
         // among them, are opened by the rights set here.
         user(r);
         r.overridePrivileges = r.allowImport = r.allowExport = r.designer = true;
         r.allowBatchBuilder = r.allowPreferencePicker = r.accessDataItems = r.allowEditComments = true;
       },
       {{"FileMenu", "Import"}, {"FileMenu", "Export"}, {"ShortCut", "ScBatch"}, {"FileMenu", "MoveRequest"},
        {"ToolsMenu", "PreferenceSets"}, {"cbrReqMgrToolBar", "DataDict"}, {"ViewMenu", "Comments"}},
       {}},
      {"help entries follow pg_aboutvx",
       [](CommandInput& r) { r.aboutVx = false; },
       {{"HelpMenu", "VXDetect"}},
       {{"HelpMenu", "Help"}, {"HelpMenu", "VXWeb"}, {"HelpMenu", "AboutVX"}}},
  };
  for (const Case& c : cases) {
    CommandBarInput in = noLogon();
    c.rights(in.rights);
    Built b = build(in);
    for (auto [band, tool] : c.shown) EXPECT_TRUE(b.bar.tool(band, tool)->visible) << c.what << ": " << tool;
    for (auto [band, tool] : c.hidden) EXPECT_FALSE(b.bar.tool(band, tool)->visible) << c.what << ": " << tool;
    EXPECT_EQ(b.result.runModeRun, c.runMode) << c.what;
  }
}

TEST(OldCommandBar, DisplayTogglesAndTheAdministrator) {
  Built open = build(noLogon());
  for (const char* t : {"Toolbar", "RequestTree", "Descriptionbar"}) EXPECT_TRUE(open.bar.tool("ViewMenu", t)->checked) << t;
  EXPECT_TRUE(open.bar.tool("cbrReqMgrToolBar", "ShowTree")->checked);
  // The folder tools start out disabled even with full access.
  for (const char* t : {"NewFolder", "RenameFolder", "DeleteFolder"}) EXPECT_FALSE(open.bar.tool("FileMenu", t)->enabled) << t;

  CommandBarInput in = noLogon();
  in.rights.useLogin = true;
  // A denied right takes away both the toolbar and its menu entry. For the tree the right is
  // granted but the stored setting is off, so the entry stays visible and is merely unticked.
  in.rights.showToolbar = false;
  in.rights.showTree = true;
  in.lgReqtree = false;
  in.floatBars = true;
  // The same pair gives a width of 70 in the button look table, which shows that the Run button is
  // sized by that rule.
  in.storedStyle = 3;
  in.storedPosition = 2;
  Built user = build(in);
  EXPECT_FALSE(user.bar.band("cbrReqMgrToolBar")->visible);
  EXPECT_FALSE(user.bar.tool("ViewMenu", "Toolbar")->visible);
  EXPECT_TRUE(user.bar.tool("ViewMenu", "RequestTree")->visible);
  EXPECT_FALSE(user.bar.tool("ViewMenu", "RequestTree")->checked);
  EXPECT_FALSE(user.bar.band("VXMenu")->fixed) << "lg_floattb";
  EXPECT_EQ(user.bar.tool("cbrReqMgrToolBar", "Run")->width, 70);

  CommandBarInput admin = noLogon();
  admin.rights.adminProgram = true;
  admin.rights.adminUser = admin.rights.allowSetupWizard = true;
  // Wrapping each text in angle brackets makes it visible which captions and tooltips went through
  // the translator.
  Built empty = build(admin, {}, [](const std::string& t) { return "<" + t + ">"; });
  EXPECT_EQ(empty.bar.tool("ToolsMenu", "SystemAdmin")->caption, "<System &Administrator...>");
  EXPECT_EQ(empty.result.adminCaptionStored, "<System &Administrator...>") << "the setting keeps it";
  EXPECT_EQ(empty.bar.tool("ToolsMenu", "Reindex"), nullptr);
  EXPECT_TRUE(empty.bar.tool("ToolsMenu", "SetupWizard")->visible);
  EXPECT_EQ(empty.bar.tool("cbrReqMgrToolBar", "New")->tooltip, "Create New Request") << "never translated";
  EXPECT_EQ(empty.bar.tool("cbrReqMgrToolBar", "Run")->tooltip, "<Run Selected Request>");
  // Once a caption is set it is used without translation, and the result has nothing to store.
  // Only the default caption is translated and handed back for saving.
  admin.adminCaption = "Site Admin";
  Built filled = build(admin, {}, [](const std::string& t) { return "<" + t + ">"; });
  EXPECT_EQ(filled.bar.tool("ToolsMenu", "SystemAdmin")->caption, "Site Admin") << "shown as it stands";
  EXPECT_TRUE(filled.result.adminCaptionStored.empty());
}

TEST(OldCommandBar, KeysOpenPadsAndClickTools) {
  Built b = build(noLogon());
  struct Case {
    int code, shift;
    const char* opened;
    const char* clicked;
  };
  // Shift 4 with a letter opens a menu and shift 2 clicks a tool, as do the plain codes 119 and
  // 120. The last two rows have no match and must be left unhandled.
  const Case cases[] = {{'F', 4, "FileMenu", ""},    {'H', 4, "HelpMenu", ""},   {'R', 2, "", "RunRequest"},
                        {'B', 2, "", "BatchMenu"},   {119, 0, "", "Comments"},   {120, 0, "", "EditDataItems"},
                        {'N', 2, "", "NewRequest"},  {'Q', 2, "", ""},           {'X', 4, "", ""}};
  // Comments is hidden without the preference's right: F8 clicks nothing.
  for (const Case& c : cases) {
    const KeyOutcome k = b.bar.keyDown(c.code, c.shift);
    // Compared as text, because comparing the two character pointers would only compare addresses.
    const bool hiddenComments = std::string_view(c.clicked) == "Comments";
    EXPECT_EQ(k.openedBand, c.opened) << c.code;
    EXPECT_EQ(k.clickedTool, hiddenComments ? "" : c.clicked) << c.code;
    // A key that leads to a hidden tool counts as not handled, the same as a key with no tool at
    // all. The dereferences test whether the expected text is non-empty.
    EXPECT_EQ(k.handled, !hiddenComments && (*c.opened || *c.clicked)) << c.code;
  }
}

}  // namespace
}  // namespace reqmgr::windows::testing
