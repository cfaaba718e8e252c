/*
 * Builds the request manager window's menus, toolbar and popups as plain data, sets their first
 * states and finds what a key press means. Bands hold tools and refer to each other by name: a
 * tool's subBand names the band it opens. cbrreqmgrsetup first creates the bands and tools, then
 * sets the display ticks, then applies the user's rights, because the later steps look up tools
 * made by the earlier ones. definemovemenu hangs the folder menus on the Move tool, so that tool
 * has to exist before it runs. keyDown reads the finished model and reports a band to open or a
 * tool clicked without acting on it.
 */
#include "reqmgr/oldcommandbar.h"

#include <cctype>

#include "reqmgr/oldactiontree.h"
#include "reqmgr/oldmanager.h"
#include "shell/text.h"

namespace reqmgr::windows {

namespace {

using shell::text::upper;

// The control's own measures.
constexpr int kMenuItemWidth = 0;  // as wide as the caption
constexpr int kToolsPadding = 2;
constexpr int kToolsSpacing = 1;

// Shortcut codes.
constexpr int ctrl(char letter) { return letter - 'A' + 1; }
// Function keys follow directly after the 26 Ctrl letters: F1 is 27, F2 is 28 and F9 is 35.
// shortcutCode must give the same numbers, or a menu shortcut would never match a key press.
constexpr int fkey(int n) { return 26 + n; }

// One tool of a list: name, caption, image, shortcut, group.
struct Entry {
  // Unique within its band only, ignoring letter case; "NewRequest" stands both in FileMenu and in
  // tvwMenu as two separate tools.
  const char* name;
  // The untranslated text; add() passes it through the translation. "&" marks the access letter.
  const char* caption;
  const char* image = "";
  // 0 means no shortcut; keyDown never searches for 0.
  int key = 0;
  bool group = false;
  int style = 0;  // 0: image and text with an image, else text only
};

}  // namespace

// A linear search ignoring letter case; null when the band has no such tool.
CommandTool* CommandBand::tool(std::string_view n) {
  for (CommandTool& t : tools)
    if (upper(t.name) == upper(n)) return &t;
  return nullptr;
}
// Casting const away lets both overloads share one search, which changes nothing in the band.
const CommandTool* CommandBand::tool(std::string_view n) const { return const_cast<CommandBand*>(this)->tool(n); }

// Finds or creates, so asking twice for a name gives the same band with its tools kept. New bands
// go to the end, and that order decides which tool keyDown meets first.
CommandBand& CommandBarModel::addBand(std::string_view name) {
  if (CommandBand* b = band(name)) return *b;
  bands_.push_back(CommandBand{});
  bands_.back().name = std::string(name);
  return bands_.back();
}

CommandBand* CommandBarModel::band(std::string_view name) {
  for (CommandBand& b : bands_)
    if (upper(b.name) == upper(name)) return &b;
  return nullptr;
}
const CommandBand* CommandBarModel::band(std::string_view name) const {
  return const_cast<CommandBarModel*>(this)->band(name);
}

// Creates the band too when it is missing. A tool that exists already is returned with its old id,
// and the id passed in goes unused.
CommandTool& CommandBarModel::addTool(std::string_view bandName, int id, std::string_view name) {
  CommandBand& b = addBand(bandName);
  if (CommandTool* t = b.tool(name)) return *t;
  b.tools.push_back(CommandTool{});
  CommandTool& t = b.tools.back();
  t.id = id;
  t.name = std::string(name);
  return t;
}

// Null when either the band or the tool is missing, so callers that dereference the result depend
// on the names used during setup.
CommandTool* CommandBarModel::tool(std::string_view bandName, std::string_view name) {
  CommandBand* b = band(bandName);
  return b ? b->tool(name) : nullptr;
}
const CommandTool* CommandBarModel::tool(std::string_view bandName, std::string_view name) const {
  return const_cast<CommandBarModel*>(this)->tool(bandName, name);
}

// Turns a key code and shift state into the number stored in a tool's shortcut. Ctrl+R (82 with
// shift 2) gives 18; F2 (113 with shift 0) gives 28. The shift state must match exactly, so
// Ctrl+Shift+R gives 0, which means no shortcut.
int CommandBarModel::shortcutCode(int code, int shift) {
  if (shift == 2 && code >= 'A' && code <= 'Z') return code - 'A' + 1;
  if (shift == 0 && code >= 112 && code <= 135) return 27 + (code - 112);
  return 0;
}

// The upper-case letter after the first single "&", or 0 when there is none: "Expor&t..." gives T.
// The loop stops one character early, so an "&" at the very end marks nothing.
char CommandBarModel::accessLetter(std::string_view caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i)
    if (caption[i] == '&') {
      // A doubled "&" stands for the character itself; both are skipped, so "A && &B" gives B.
      if (caption[i + 1] == '&') {
        ++i;
        continue;
      }
      return static_cast<char>(std::toupper(static_cast<unsigned char>(caption[i + 1])));
    }
  return 0;
}

KeyOutcome CommandBarModel::keyDown(int code, int shift) const {
  KeyOutcome out;
  // accessLetter returns 0 for a caption without a marked letter, so a zero code with Alt would
  // otherwise match such a caption.
  if (code == 0) return out;
  // Alt alone looks only at visible menu bars and opens the matching pad's menu. It returns even
  // without a match, so Alt keys never reach the shortcut search.
  if (shift == 4) {
    for (const CommandBand& b : bands_) {
      if (b.kind != BandKind::MenuBar || !b.visible) continue;
      for (const CommandTool& t : b.tools)
        if (t.visible && t.enabled && accessLetter(t.caption) == code) {
          out.handled = true;
          out.openedBand = t.subBand;
          return out;
        }
    }
    return out;
  }
  const int wanted = shortcutCode(code, shift);
  if (!wanted) return out;
  // The first usable tool in band order wins: Ctrl+B is on both BatchMenu and BatchBuilder, and
  // FileMenu is created before ViewMenu. The band's own visibility is not tested, so shortcuts
  // work while their menu is closed. Hidden or disabled tools are passed over, which means that
  // hiding a tool for lack of rights also turns off its key.
  for (const CommandBand& b : bands_)
    for (const CommandTool& t : b.tools)
      if (t.shortcut == wanted && t.visible && t.enabled) {
        out.handled = true;
        // A tool with a band of its own opens it and is not reported as clicked.
        if (!t.subBand.empty()) out.openedBand = t.subBand;
        else {
          out.clickedBand = b.name;
          out.clickedTool = t.name;
        }
        return out;
      }
  return out;
}

// The result carries what the caller has to follow up: an administrator caption that was filled in
// by default, and whether run mode is called for because designing is not allowed.
CommandBarResult cbrreqmgrsetup(CommandBarModel& bar, const CommandBarInput& in, const std::function<int()>& nextId,
                                const Translate& tr, const std::function<void()>& moveMenu) {
  CommandBarResult result;
  const CommandInput& r = in.rights;
  const bool logon = r.useLogin;
  const ButtonLook look = buttonLook(logon, in.storedStyle, in.storedPosition);
  // The bars can float only when login is in use and the user's setting allows it; without login
  // they are fixed whatever the setting says.
  const bool fixedBars = !(logon && in.floatBars);

  // Takes a new id even if the tool exists, and overwrites the caption, image, style, shortcut and
  // group of an existing one. The reference returned lets a caller add a sub-band.
  auto add = [&](const char* band, const Entry& e) -> CommandTool& {
    CommandTool& t = bar.addTool(band, nextId(), e.name);
    t.caption = tr(e.caption);
    t.image = e.image;
    // An explicit style wins; otherwise an image gives 3 and no image gives 1. SaveAsRequest has
    // no image but asks for 3, while Import falls to 1.
    t.style = e.style ? e.style : *e.image ? 3 : 1;
    t.shortcut = e.key;
    t.beginGroup = e.group;
    return t;
  };
  auto popup = [&](const char* name) -> CommandBand& {
    CommandBand& b = bar.addBand(name);
    b.kind = BandKind::Popup;
    return b;
  };
  // Adds a heading to the menu bar that opens the named band. The link is by name only, so a
  // misspelt band shows up only when the menu is opened.
  auto pad = [&](const char* name, const char* caption, const char* band) {
    CommandTool& t = bar.addTool("VXMenu", nextId(), name);
    t.caption = tr(caption);
    t.width = kMenuItemWidth;
    t.subBand = band;
  };
  // Appends in the order given, so a menu can be filled in several calls, as FileMenu, ViewMenu
  // and ShortCut are.
  auto fill = [&](const char* band, std::initializer_list<Entry> entries) {
    for (const Entry& e : entries) add(band, e);
  };

  CommandBand& menuBar = bar.addBand("VXMenu");
  menuBar.kind = BandKind::MenuBar;
  menuBar.caption = tr("Kelvane! Menu");
  menuBar.fixed = fixedBars;

  popup("FileMenu");
  pad("File", "&File", "FileMenu");
  fill("FileMenu", {{"RunRequest", "&Run...", "RUNBLUE.BMP", ctrl('R')},
                    {"PreviewRequest", "&Preview...", "PREVBLUE.BMP", ctrl('I')},
                    {"NewRequest", "&New...", "NEWBLUE.BMP", ctrl('N')},
                    {"DesignRequest", "&Edit...", "DESBLUE.BMP", ctrl('E')},
                    {"DeleteRequest", "Delete...", "DELBLUE.BMP"},
                    {"SaveAsRequest", "Save As...", "", 0, false, 3},
                    {"Import", "&Import...", "", 0, true},
                    {"Export", "Expor&t..."},
                    {"BatchMenu", "Add to Batch...", "", ctrl('B')},
                    {"Properties", "Properties...", "", 0, true},
                    {"NewFolder", "New &Folder...", "NEWFOLDER.ICO", 0, true},
                    {"RenameFolder", "Rena&me Folder...", "", fkey(2)},
                    {"DeleteFolder", "Delete Folder..."},
                    {"MoveRequest", "&Move", "", 0, true}});
  // Called between MoveRequest and FileExit: a callback such as definemovemenu finds MoveRequest
  // already there to attach its menu to, and Exit still ends up last in the File menu. An empty
  // function is skipped.
  if (moveMenu) moveMenu();
  fill("FileMenu", {{"FileExit", "E&xit", "CLOSBLUE.BMP", 0, true}});

  popup("ViewMenu");
  pad("View", "&View", "ViewMenu");
  fill("ViewMenu", {{"Toolbar", "&Toolbar"},
                    {"Statusbar", "&Statusbar"},
                    {"Descriptionbar", "Description &Bar"},
                    {"RequestTree", "&Request Tree"},
                    {"ViewImportList", "I&mport Folders", "IMPORTFOLDER.ICO", 0, true},
                    {"ViewExportList", "E&xport Folders", "EXPORTFOLDER.ICO"},
                    {"BatchBuilder", "&Batch Folders", "BATCHFOLDER.ICO", ctrl('B')},
                    {"Customize", "&Customize...", "", 0, true},
                    {"LargeIcons", "Lar&ge Icons", "", 0, true},
                    {"SmallIcons", "S&mall Icons"},
                    {"ListIcons", "&List"},
                    {"DetailList", "&Details"}});

  popup("ToolsMenu");
  pad("Tools", "&Tools", "ToolsMenu");
  fill("ToolsMenu", {{"PreferenceSets", "Re&port Sets..."},
                     {"SetupWizard", "&Setup Wizard..."},
                     {"EditDataItems", "&Edit Data Items...", "DICTBLUE.BMP", fkey(9)},
                     {"Upgrade", "&Upgrade from previous version..."},
                     {"Count", "&Count..."}});
  // These two go to the View menu, below Details, although the Tools menu is being filled here;
  // their ids therefore follow those of the Tools entries.
  fill("ViewMenu", {{"Comments", "Comments...", "", fkey(8), true}, {"ShowSql", "&SQL...", "", 0, true}});
  // SystemAdmin takes the place of Reindex and UserMgr. SystemAdmin and Reindex both use Ctrl+U,
  // which stays unambiguous because only one of the branches runs.
  if (r.adminProgram) {
    std::string caption = in.adminCaption;
    // A caption of nothing but spaces counts as missing. The translated default is then used and
    // also handed back in the result, so that the caller can keep it.
    if (shell::text::trimAll(caption).empty()) {
      caption = tr("System &Administrator...");
      result.adminCaptionStored = caption;
    }
    // Set up by hand because add() would translate the caption.
    CommandTool& t = bar.addTool("ToolsMenu", nextId(), "SystemAdmin");
    t.caption = caption;  // the setting's text as it stands
    t.shortcut = ctrl('U');
    t.beginGroup = true;
  } else {
    fill("ToolsMenu", {{"Reindex", "Reindex Files...", "", ctrl('U'), true}, {"UserMgr", "User Options...", "", 0, true}});
  }

  popup("HelpMenu");
  pad("Help", "&Help", "HelpMenu");
  fill("HelpMenu", {{"Help", "Help", "", 0, true},
                    {"VXWeb", "Kelvane! on the Web", "", 0, true},
                    {"VXDetect", "Detect and Repair..."},
                    {"VXSuggest", "Report a Problem/Suggest A Feature..."},
                    {"AboutVX", "About &Kelvane!...", "", 0, true}});

  CommandBand& toolbar = bar.addBand("cbrReqMgrToolBar");
  toolbar.kind = BandKind::Toolbar;
  toolbar.caption = tr("Request Manager ToolBar");
  toolbar.stretch = true;
  toolbar.fixed = fixedBars;
  struct Button {
    const char* name;
    const char* caption;
    const char* tip;
    const char* image;
    bool group;
    const char* sub;
  };
  static constexpr Button buttons[] = {
      {"Run", "Run", "Run Selected Request", "RUNBLUE.BMP", false, ""},
      {"Preview", "Preview", "Preview Selected Request", "PREVBLUE.BMP", false, ""},
      {"New", "New", "Create New Request", "NEWBLUE.BMP", false, "NewMenu"},
      {"Design", "Edit", "Edit Request with Request Editor", "DESBLUE.BMP", false, "DesignMenu"},
      {"Delete", "Delete", "Delete Request", "DELBLUE.BMP", false, ""},
      {"DataDict", "Dictionary", "Edit Data Items", "DICTBLUE.BMP", true, ""},
      {"ShowTree", "Folders", "Show/Hide Request Folders", "FOLDERS.ICO", true, ""},
      {"Views", "Views", "Change Icon View", "VW-LISB.BMP", true, "ViewsMenu"},
      {"Exit", "Exit", "Exit Kelvane!", "CLOSBLUE.BMP", false, ""}};
  // The button names differ from those of the matching File menu tools ("Design" against
  // "DesignRequest"), so the rights step below names both. Style, caption position and width come
  // from one look shared by all the buttons.
  for (const Button& b : buttons) {
    CommandTool& t = bar.addTool("cbrReqMgrToolBar", nextId(), b.name);
    t.caption = tr(b.caption);
    // The New button's tooltip is shown as it stands.
    t.tooltip = std::string_view(b.name) == "New" ? std::string(b.tip) : tr(b.tip);
    t.image = b.image;
    t.style = look.style;
    t.captionPosition = look.position;
    t.width = look.width;
    t.beginGroup = b.group;
    t.subBand = b.sub;
    // Only buttons that name a band get a drop-down: New, Design and Views.
    t.dropDown = *b.sub != 0;
  }

  popup("NewMenu");
  fill("NewMenu", {{"NewDetail", "&Detail..."}, {"NewSummary", "&Summary..."}, {"NewCrossTab", "&Cross-Tab..."},
                   {"NewLabel", "&Label..."}});
  popup("DesignMenu");
  fill("DesignMenu", {{"DataItems", "&Data Items..."}, {"Filters", "&Filter..."}, {"SortGroup", "Sort/&Group..."},
                      {"Output", "&Output..."}});
  popup("ViewsMenu");
  fill("ViewsMenu", {{"VMLargeIcons", "Lar&ge Icons"}, {"VMSmallIcons", "S&mall Icons"}, {"VMListIcons", "&List"},
                     {"VMDetailList", "&Detail"}});

  popup("ShortCut");
  fill("ShortCut", {{"ScRun", "&Run...", "RUNBLUE.BMP"}, {"ScPreview", "&Preview...", "PREVBLUE.BMP"}});
  // Added between two fills so that Send To stands right after Preview. SendToMenu is created on
  // the next line, which is early enough since the link is a name.
  add("ShortCut", {"ScSendTo", "Send To"}).subBand = "SendToMenu";
  popup("SendToMenu");
  add("SendToMenu", {"SendToBrowse", "Browse"});
  for (const Entry& e : std::initializer_list<Entry>{{"SendToExcel", "Excel Spreadsheet", "", 0, false, 3},
                                                     {"SendToEmail", "Mail Recipient", "", 0, false, 3},
                                                     {"SendToPDF", "PDF", "", 0, false, 3}})
    add("SendToMenu", e);
  {
    // Only the words around the product name are translated; the name itself goes in as given, so
    // this caption cannot come from the Entry lists.
    CommandTool& t = bar.addTool("SendToMenu", nextId(), "SendToTable");
    t.caption = tr("Table - ") + in.tableProduct + tr(" 2.x DBF");
    t.style = 3;
  }
  for (const Entry& e : std::initializer_list<Entry>{{"SendToCSV", "Text File - Comma Delimited", "", 0, false, 3},
                                                     {"SendToXMLSchema", "XML - w/ schema", "", 0, false, 3},
                                                     {"SendToXMLBare", "XML - w/o schema", "", 0, false, 3}})
    add("SendToMenu", e);
  fill("ShortCut", {{"ScDesign", "&Edit...", "DESBLUE.BMP", 0, true},
                    {"ScDataItems", "&Data Items..."},
                    {"ScFilters", "&Filter..."},
                    {"ScSortGroup", "Sort/&Group..."},
                    {"ScOutput", "&Output..."},
                    {"ScCount", "Coun&t", "", 0, true},
                    {"ScShowSQL", "&Show SQL..."},
                    {"ScComments", "&Comments..."},
                    {"ScExport", "Expor&t...", "", 0, true},
                    {"ScBatch", "Add to Batch...", "BATCHFILES.ICO"},
                    {"ScSaveAs", "Save &As...", "", 0, true, 3},
                    {"ScDelete", "De&lete", "DELBLUE.BMP"},
                    {"ScMoveRequest", "&Move Request"},
                    {"ScProperties", "Properties...", "", 0, true}});
  // The toolbar reference was taken before the later popups were added, so it has to stay valid
  // while the list of bands grows.
  toolbar.hPadding = toolbar.vPadding = kToolsPadding;
  toolbar.hSpacing = toolbar.vSpacing = kToolsSpacing;

  popup("tvwMenu");
  fill("tvwMenu", {{"NewRequest", "&New Request..."},
                   {"NewSubFolder", "New &Folder...", "NEWFOLDER.ICO", 0, true},
                   {"RenameSubFolder", "Rena&me Folder..."},
                   {"DeleteSubFolder", "&Delete Folder"}});
  for (CommandTool& t : bar.band("tvwMenu")->tools) t.width = kMenuItemWidth;

  // First states. 1: no folder is selected yet.
  for (const char* t : {"NewFolder", "RenameFolder", "DeleteFolder"}) bar.tool("FileMenu", t)->enabled = false;

  // 2: the display toggles.
  CommandBand& tb = *bar.band("cbrReqMgrToolBar");
  // These lookups are dereferenced without a test, so the names must stay the same as in the lists
  // above.
  CommandTool& toolbarTick = *bar.tool("ViewMenu", "Toolbar");
  CommandTool& showTree = *tb.tool("ShowTree");
  CommandTool& treeTick = *bar.tool("ViewMenu", "RequestTree");
  CommandTool& descTick = *bar.tool("ViewMenu", "Descriptionbar");
  // With login, each display toggle depends on a right (r) and on the user's own setting (in). The
  // right alone decides whether the tool is visible; the tick needs both. With showTree true and
  // lgReqtree false, the tool is shown without a tick.
  if (logon) {
    tb.visible = r.showToolbar && in.lgToolbar;
    toolbarTick.checked = r.showToolbar && in.lgToolbar;
    toolbarTick.visible = r.showToolbar;
    showTree.visible = treeTick.visible = r.showTree;
    showTree.checked = treeTick.checked = r.showTree && in.lgReqtree;
    descTick.visible = r.showDescBar;
    descTick.checked = r.showDescBar && in.lgDbar;
  } else {
    tb.visible = true;
    toolbarTick.checked = showTree.checked = treeTick.checked = descTick.checked = true;
    showTree.visible = descTick.visible = true;
    bar.band("FileMenu")->visible = true;
  }

  // 4: the rights. The full-access level never overrides a logged-on user's design flag.
  const bool all = r.fullAccess;
  // Does nothing for a tool that does not exist, so it can be used for tools that only some setups
  // create.
  auto set = [&](const char* band, const char* name, bool shown) {
    if (CommandTool* t = bar.tool(band, name)) t->visible = shown;
  };
  // Two separate reasons to lock. Full access lifts a lock flag, but not a missing design flag
  // under login: with fullAccess and lockNew both true, New is shown without login, yet hidden
  // when login is in use and lgDesign is false.
  auto locked = [&](bool lock) { return (lock && !all) || (logon && !r.lgDesign); };
  // Keeps a toolbar button and its File menu tool in step. Hiding leaves the enabled state alone;
  // showing also enables both, and for that both must exist.
  auto pair = [&](const char* button, const char* menuTool, bool shown) {
    set("cbrReqMgrToolBar", button, shown);
    set("FileMenu", menuTool, shown);
    if (shown) {
      bar.tool("cbrReqMgrToolBar", button)->enabled = true;
      bar.tool("FileMenu", menuTool)->enabled = true;
    }
  };
  pair("New", "NewRequest", !locked(r.lockNew));
  pair("Delete", "DeleteRequest", !locked(r.lockDel));
  const bool design = !locked(r.lockMod);
  pair("Design", "DesignRequest", design);
  if (design) {
    set("FileMenu", "SaveAsRequest", true);
    bar.tool("FileMenu", "SaveAsRequest")->enabled = true;
  } else {
    // Without the right to change requests, the caller is told to use run mode.
    result.runModeRun = true;
  }
  const bool dict = all || r.accessDataItems;
  set("ToolsMenu", "EditDataItems", dict);
  set("cbrReqMgrToolBar", "DataDict", dict);
  const bool import = paneAllowed(Pane::Import, r);
  set("FileMenu", "Import", import);
  set("ViewMenu", "ViewImportList", import);
  const bool exportRight = paneAllowed(Pane::Export, r);
  set("FileMenu", "Export", exportRight);
  // These two are only ever switched off here; with the right they keep the visibility they were
  // created with.
  if (!exportRight) {
    set("ViewMenu", "ViewExportList", false);
    set("ShortCut", "ScExport", false);
  }
  set("ViewMenu", "Comments", r.allowEditComments);
  set("ToolsMenu", "PreferenceSets", all || r.allowPreferencePicker);
  set("FileMenu", "MoveRequest", all || r.designer);
  const bool batch = paneAllowed(Pane::Batch, r);
  set("ViewMenu", "BatchBuilder", batch);
  set("FileMenu", "BatchMenu", batch);
  if (!batch) set("ShortCut", "ScBatch", false);
  if (r.adminProgram) set("ToolsMenu", "SystemAdmin", all || r.allowAdmin);
  set("ToolsMenu", "SetupWizard", r.adminProgram && r.allowSetupWizard && r.adminUser);
  for (const char* t : {"Help", "VXWeb", "AboutVX"}) set("HelpMenu", t, r.aboutVx);
  return result;
}

// Builds one popup per folder that has sub-folders, with each entry naming the folder a request
// would move to. The entry for currentKey is disabled, as the request is already there. Without a
// MoveRequest tool the bands are still built but nothing opens them.
void definemovemenu(CommandBarModel& bar, const std::vector<FolderNode>& folders, std::string_view currentKey,
                    const std::function<int()>& nextId, const Translate& tr) {
  CommandTool* move = bar.tool("FileMenu", "MoveRequest");
  CommandBand& menu = bar.addBand("RequestMoveMenu");
  menu.kind = BandKind::Popup;
  if (move) {
    move->enabled = true;
    move->subBand = menu.name;
  }
  // Nodes without a parent are the tree's top groups and are no move targets; nodes without a key
  // could not be named. The pointers refer into the caller's list and are used only during this
  // call.
  std::vector<const FolderNode*> shown;
  for (const FolderNode& f : folders)
    if (!f.parent.empty() && !f.key.empty()) shown.push_back(&f);
  // With no folders to offer, Move keeps opening RequestMoveMenu, which then holds just the entry
  // for making a folder.
  if (shown.empty()) {
    CommandTool& t = bar.addTool("RequestMoveMenu", nextId(), "NewFolder");
    t.caption = tr("&New Folder...");
    return;
  }
  bar.addTool("RequestMoveMenu", nextId(), "RequestsMenuBar").caption = tr("Requests");
  CommandBand& root = bar.addBand("RequestsZZZ");
  root.kind = BandKind::Popup;
  // Must be the first tool in the root band, so that it holds number 0 and the folders count from
  // 1.
  CommandTool& here = bar.addTool("RequestsZZZ", nextId(), "RequestsThisFldr");
  here.caption = tr("&0 Request Root");
  const std::string current(shell::text::trimAll(currentKey));
  // An empty key counts as the root, as does "Requests" in any letter case or with spaces around
  // it; the request is then at the root already.
  here.enabled = !(current.empty() || upper(current) == "REQUESTS");
  // Replaces the link to RequestMoveMenu set above, so Move opens the root's folder list directly.
  if (move) move->subBand = root.name;
  // Compares keys exactly, letter case included, unlike the band and tool lookups.
  auto hasChildren = [&](const std::string& key) {
    for (const FolderNode* f : shown)
      if (f->parent == key) return true;
    return false;
  };
  // Each folder's entry in its parent's band: a folder with sub-folders opens a band of its own whose
  // first entry moves into the folder itself.
  auto bandOf = [](const std::string& key) { return key + "ZZZ"; };
  // With A and C under Requests and B under A, the root band gets "&1 A" and "&2 C", A opens AZZZ,
  // and AZZZ holds "&0 This Folder" and "&1 B". The numbering relies on parents coming before
  // their sub-folders: if B came first, it would take 0 in AZZZ.
  for (const FolderNode* f : shown) {
    const bool top = upper(f->parent) == "REQUESTS";
    const std::string parentBand = top ? std::string("RequestsZZZ") : bandOf(f->parent);
    CommandBand& pb = bar.addBand(parentBand);
    pb.kind = BandKind::Popup;
    // Counts the tools already in the band, so it has to be read before the new one is added. From
    // the tenth folder on the number has two digits, and "&" marks only the first of them.
    const int n = static_cast<int>(pb.tools.size());  // after "&0 ..."
    const std::string caption = "&" + std::to_string(n) + " " + f->text;
    if (hasChildren(f->key)) {
      CommandTool& opener = bar.addTool(parentBand, nextId(), "MenuPad_" + f->key);
      opener.caption = caption;
      opener.subBand = bandOf(f->key);
      CommandBand& own = bar.addBand(bandOf(f->key));
      own.kind = BandKind::Popup;
      // A folder's target entry has the same name form with or without sub-folders: the key
      // followed by "ZZZThisFolder". The "MenuPad_" tool only opens the band and is no target
      // itself.
      CommandTool& self = bar.addTool(own.name, nextId(), f->key + "ZZZThisFolder");
      self.caption = tr("&0 This Folder");
      self.enabled = upper(f->key) != upper(current);
    } else {
      CommandTool& t = bar.addTool(parentBand, nextId(), f->key + "ZZZThisFolder");
      t.caption = caption;
      t.enabled = upper(f->key) != upper(current);
    }
  }
}

}  // namespace reqmgr::windows
