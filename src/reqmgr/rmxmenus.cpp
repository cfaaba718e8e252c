// The request manager window's menu bar and toolbar, its view toggles and its command state.
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QStandardItemModel>
#include <QTreeView>
#include <QTreeWidget>
#include <filesystem>

#include "reqmgr/commandbars.h"
#include "reqmgr/helpcontainer.h"
#include "reqmgr/commandstate.h"
#include "reqmgr/dispatcher.h"
#include "reqmgr/rmxreqmgr.h"
#include "reqmgr/state.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/filecase.h"
#include "shell/handlers.h"
#include "shell/help.h"
#include "shell/msgsvc.h"
#include "shell/site.h"
#include "shell/status.h"
#include "shell/text.h"
#include "shell/values.h"
#include "shell/vocabulary.h"
#include "ui/activex.h"

namespace reqmgr {

namespace {

using shell::text::trimAll;

// Reads a named setting as a yes or no. A name that does not exist is false, a logical counts as
// it stands, and a number counts when it is not 0. Text counts only when it trims and upper-cases
// to ".T.", so " .t. " is true while "T" or "YES" is false; yes() in rmxreqmgr.cpp accepts those
// words as well.
bool setting(std::string_view name) {
  if (!rt::current().names().exists(name)) return false;
  const rt::Value v = rt::current().names().value(name);
  if (v.type() == rt::Type::Logical) return v.asLogical();
  if (v.isNumeric()) return v.asNumber() != 0;
  return v.isText() && shell::text::upper(trimAll(v.asString())) == ".T.";
}

// Walks from the screen's oVX object to its User object and reads one logical property there. A
// link that is missing, not an object or null ends the walk with false, so a permission that
// cannot be read counts as refused. The last value must be a logical: a number 1 also gives false.
bool userFlag(std::string_view property) {
  rt::Value app, user, v;
  if (!rt::current().host().screen().getProperty("oVX", app) || app.type() != rt::Type::Object || !app.asObject())
    return false;
  if (!app.asObject()->getProperty("User", user) || user.type() != rt::Type::Object || !user.asObject()) return false;
  return user.asObject()->getProperty(property, v) && v.type() == rt::Type::Logical && v.asLogical();
}

// The support page of the installation (the folder of the report-set table, else the folder the program
// started in), or the one written into the user's own folder when the installation could not be written.
std::optional<std::string> supportPageFile() {
  // A blank vx_homedir counts as not set. The fallback is read at each call, so it follows the
  // working directory the process has at that moment.
  std::string home(trimAll(shell::textSetting("vx_homedir")));
  if (home.empty()) home = std::filesystem::current_path().string();
  return shell::supportPage(home);
}

// The toolbar buttons whose enabled state follows a flag the moment it is assigned.
const std::pair<const char*, const char*> kMirrors[] = {
    {"lmenu_run_enabled", "_run"},        {"lmenu_preview_enabled", "_preview"},
    {"lmenu_new_enabled", "_new"},        {"lmenu_design_enabled", "_edit"},
    {"lmenu_delete_enabled", "_delete"},  {"lmenu_dataitems_enabled", "_dictionary"},
    {"lmenu_datadict_enabled", "_dictionary"}};

}  // namespace

// Builds the pads, entries and buttons as data plus small closures. The closures read the window's
// flags when they are asked, not here, so a later flag change shows at the next refresh without
// building the bars again. makeMembers() calls this once CBM_ is loaded; if that control is
// missing or of another type, bars_ stays null, nothing is declared, and later users of bars_ have
// to test it.
void rmxreqmgr::declareBars() {
  bars_ = qobject_cast<CommandBars*>(CBM_);
  if (!bars_) return;
  WindowProperties& p = logic_.props();
  // The name is captured by value because the returned closure outlives this call.
  auto flag = [this](std::string name) { return [this, name] { return logic_.props().flag(name); }; };
  // The inverse of flag(), for the slot of an entry that asks whether it is disabled. The flags
  // say "enabled", so lmenu_run_enabled true makes off() return false and the entry can be used.
  auto off = [this](std::string name) { return [this, name] { return !logic_.props().flag(name); }; };
  // Routes a click to command(), with an empty argument when the entry needs none; onkeypress()
  // uses the same path for its commands.
  auto cmd = [this](std::string method, std::string argument = {}) {
    return [this, method, argument] { command(method, argument); };
  };
  // Unlike closing() below, the window is not released by this path: verbNow() runs the accepted
  // verb at once, while verbAndClose() gives the window up.
  auto now = [this](std::string verb) { return [this, verb] { verbNow(verb); }; };
  auto closing = [this](std::string verb) { return [this, verb] { verbAndClose(verb); }; };
  // Comparing one shared number makes the four view entries exclude one another: with nViewType 3,
  // view(3) is true and view(1), view(2) and view(4) are false.
  auto view = [this](int n) { return [this, n] { return static_cast<int>(logic_.props().number("nViewType")) == n; }; };
  auto setView = [this](int n) { return [this, n] { setIconView(n); }; };

  bars_->addPad("FileBar", "&File");
  bars_->addPad("viewbar", "&View");
  bars_->addPad("toolsbar", "&Tools");
  bars_->addPad("helpbar", "&Help");
  // Captures nothing and asks for the current host at each call, so no host pointer is kept
  // between status messages.
  bars_->onStatus = [](const std::string& t) { rt::current().host().setStatus(t); };

  const std::string F = "FileBar";
  // The three closures of an entry are its visible test, its disabled test and its checked test,
  // followed by its action; nullptr means the entry has no such test. Run and Preview have no
  // visible test, so their flags change only whether they can be used.
  bars_->addEntry(F, {"_run", "&Run...", "CTRL+R", "", "run16.bmp", false, true, nullptr, off("lmenu_run_enabled"), nullptr, cmd("run"), ""});
  bars_->addEntry(F, {"_preview", "&Preview...", "Ctrl+I", "", "print_preview_16.ico", false, true, nullptr, off("lmenu_preview_enabled"), nullptr, cmd("preview"), ""});
  bars_->addEntry(F, {"_new", "&New...", "Ctrl+N", "", "new_document_16.ico", false, true, flag("lmenu_new_visible"), off("lmenu_new_enabled"), nullptr, cmd("newthings", "NEW..."), ""});
  bars_->addEntry(F, {"_edit", "&Edit...", "Ctrl+E", "", "design16.bmp", false, true, flag("lmenu_design_visible"), off("lmenu_design_enabled"), nullptr, cmd("editrequest"), ""});
  bars_->addEntry(F, {"_delete", "&Delete...", "", "", "delete_x_16_h.ico", false, true, flag("lmenu_delete_visible"), off("lmenu_delete_enabled"), nullptr, cmd("deleterequest"), ""});
  // Save As goes through closing(), so an accepted verb releases the window instead of returning
  // to the list.
  bars_->addEntry(F, {"_saveas", "S&ave As...", "", "", "", false, true, flag("lmenu_saveas_visible"), off("lmenu_saveas_enabled"), nullptr, closing("SAVEAS"), ""});
  bars_->addEntry(F, {"_custom", "Custom...", "", "", "", true, false, nullptr, nullptr, nullptr, nullptr, ""});
  // Import shares lmenu_viewimportlist_enabled with Import Folders on the View pad, so clearing
  // that one flag disables both. Export and Add to Batch are tied to their folder entries in the
  // same way.
  bars_->addEntry(F, {"_import", "&Import...", "", "", "", true, true, flag("lmenu_viewimportlist_visible"), off("lmenu_viewimportlist_enabled"), nullptr, cmd("import"), ""});
  bars_->addEntry(F, {"_export", "Expor&t...", "", "", "", false, true, flag("lmenu_viewexportlist_visible"), off("lmenu_viewexportlist_enabled"), nullptr, cmd("export"), ""});
  bars_->addEntry(F, {"_addtobatch", "Add to &Batch...", "CTRL+B", "", "", false, true, flag("lmenu_viewbatchlist_visible"), off("lmenu_viewbatchlist_enabled"), nullptr, cmd("addtobatch"), ""});
  bars_->addEntry(F, {"_properties", "Pr&operties...", "", "", "", true, true, nullptr, off("lmenu_properties_enabled"), nullptr, cmd("showprops"), ""});
  // The three folder entries share one command and differ in its argument: NEW, RENAME or DELETE.
  // menusetup() starts them disabled.
  bars_->addEntry(F, {"_newfolder", "New &Folder...", "", "", "newfolder.ico", true, true, flag("lmenu_newfolder_visible"), off("lmenu_newfolder_enabled"), nullptr, cmd("vxmngfdr", "NEW"), ""});
  bars_->addEntry(F, {"_renamefolder", "Ren&ame Folder...", "F2", "", "", false, true, flag("lmenu_renamefolder_visible"), off("lmenu_renamefolder_enabled"), nullptr, cmd("vxmngfdr", "RENAME"), ""});
  bars_->addEntry(F, {"_deletefolder", "Delete Fo&lder...", "", "", "", false, true, flag("lmenu_deletefolder_visible"), off("lmenu_deletefolder_enabled"), nullptr, cmd("vxmngfdr", "DELETE"), ""});
  // The list's context-menu handler clears lmenu_moverequest_visible when runOnlyUser() is true,
  // and that hides this entry too at the next refresh.
  bars_->addEntry(F, {"_move", "&Move", "", "", "", true, false, flag("lmenu_moverequest_visible"), off("lmenu_moverequest_enabled"), nullptr, cmd("buildmovemenu"), ""});
  bars_->addEntry(F, {"_exit", "E&xit", "", "", "up_folder_16.ico", true, true, nullptr, nullptr, nullptr, cmd("exit"), ""});

  const std::string V = "viewbar";
  // The tick is read from the toolbar itself, not from a flag, so it cannot drift from what is on
  // show.
  bars_->addEntry(V, {"_toolbar", "&Toolbar", "", "", "", false, true, flag("lmenu_toolbar_visible"), nullptr, [this] { return bars_->toolBarVisible(); }, [this] { toggleToolbar(); }, ""});
  // isHidden() reports whether the bar itself was hidden. isVisible() would also be false while
  // the whole window is not on show, and the tick would then be wrong.
  bars_->addEntry(V, {"_statusbar", "&Statusbar", "", "", "", false, true, flag("lmenu_statusbar_visible"), nullptr, [this] { return sbrReqMgr_ && !sbrReqMgr_->isHidden(); }, [this] { toggleStatusBar(); }, ""});
  // The tick follows the list's description bar, although the toggle flips the tree's bar as well.
  // The closure uses sbrLvwReqMgr_ without a null test, and makeMembers() creates that label after
  // this method has run, so the test must not be evaluated before makeMembers() has finished.
  bars_->addEntry(V, {"_descriptionbar", "Description &Bar", "", "", "", false, true, flag("lmenu_descriptionbar_visible"), nullptr, [this] { return !sbrLvwReqMgr_->isHidden(); }, [this] { toggleDescriptionBars(); }, ""});
  bars_->addEntry(V, {"_requesttree", "&Request Tree", "", "", "", false, true, flag("lmenu_requesttree_visible"), nullptr, flag("lmenu_requesttree_checked"), [this] { showrequesttree(); }, ""});
  bars_->addEntry(V, {"_importfolders", "&Import Folders", "", "", "importfolder.ico", true, true, nullptr, off("lmenu_viewimportlist_enabled"), flag("lmenu_viewimportlist_checked"), cmd("viewlists", "IMPORT"), ""});
  bars_->addEntry(V, {"_exportfolders", "E&xport Folders", "", "", "exportfolder.ico", false, true, nullptr, off("lmenu_viewexportlist_enabled"), flag("lmenu_viewexportlist_checked"), cmd("viewlists", "EXPORT"), ""});
  bars_->addEntry(V, {"_batchfolders", "&Batch Folders", "Ctrl+B", "", "batchfolder.ico", false, true, nullptr, off("lmenu_viewbatchlist_enabled"), flag("lmenu_viewbatchlist_checked"), cmd("viewlists", "BATCH"), ""});
  bars_->addEntry(V, {"_dashboards", "D&ashboards", "", "", "", false, true, nullptr, nullptr, nullptr, cmd("viewlists", "DASHBOARD"), ""});
  bars_->addEntry(V, {"_custom", "Custom...", "", "", "", true, false, nullptr, nullptr, nullptr, nullptr, ""});
  // The numbers 1 to 4 stand for large icons, small icons, list and details here, on the toolbar
  // and in setIconView(); they have to be changed together.
  bars_->addEntry(V, {"_largeicons", "Lar&ge Icons", "", "", "", true, true, nullptr, nullptr, view(1), setView(1), ""});
  bars_->addEntry(V, {"_smallicons", "S&mall Icons", "", "", "", false, true, nullptr, nullptr, view(2), setView(2), ""});
  bars_->addEntry(V, {"_list", "&List", "", "", "", false, true, nullptr, nullptr, view(3), setView(3), ""});
  bars_->addEntry(V, {"_details", "&Details", "", "", "", false, true, nullptr, nullptr, view(4), setView(4), ""});
  bars_->addEntry(V, {"_comments", "&Comments...", "F8", "", "", true, true, flag("lmenu_comments_visible"), off("lmenu_comments_enabled"), nullptr, cmd("comments"), ""});
  // Showing the SQL runs at once through verbNow(), which leaves the window in place.
  bars_->addEntry(V, {"_sql", "S&ql...", "", "", "", true, true, flag("lmenu_showsql_visible"), off("lmenu_showsql_enabled"), nullptr, now("SQL-SHOW"), ""});

  const std::string T = "toolsbar";
  bars_->addEntry(T, {"_preferencesets", "Choose Re&port Set...", "", "", "detect.ico", false, true, flag("lmenu_preferencesets_visible"), off("lmenu_preferencesets_enabled"), nullptr, cmd("preferencesets"), ""});
  bars_->addEntry(T, {"_setupwizard", "&Setup Wizard...", "", "", "", false, true, flag("lmenu_setupwizard_visible"), nullptr, nullptr, closing("SETUP WIZARD"), ""});
  // The data dictionary follows the rights alone.
  bars_->addEntry(T, {"_editdataitems", "&Edit Data Items...", "F9", "", "dict16.bmp", false, true, flag("lmenu_datadict_visible"), off("lmenu_datadict_enabled"), nullptr, cmd("editdataitems"), ""});
  bars_->addEntry(T, {"_upgrade", "&Upgrade from previous version...", "", "", "", false, true, flag("lmenu_upgrade_visible"), off("lmenu_upgrade_enabled"), nullptr, closing("UPGRADE"), ""});
  bars_->addEntry(T, {"_count", "&Count...", "", "", "", false, true, nullptr, off("lmenu_count_enabled"), nullptr, now("Count"), ""});
  bars_->addEntry(T, {"_custom", "Custom...", "", "", "", true, false, nullptr, nullptr, nullptr, nullptr, ""});
  bars_->addEntry(T, {"_systemadmin", "System &Administrator...", "Ctrl+U", "", "tool.ico", true, true, flag("lmenu_sysadmin_visible"), nullptr, nullptr, cmd("sysadmin"), ""});
  // Re-indexing is for full access only, and offered exactly while System Administrator is not.
  bars_->addEntry(T, {"_reindex", "&Reindex Files...", "", "", "", true, true,
                      [this] { return !logic_.props().flag("lmenu_sysadmin_visible") && commandRights(CommandInput::gather(0, false, 0)).repair; },
                      nullptr, nullptr, closing("REINDEX"), ""});

  const std::string H = "helpbar";
  bars_->addEntry(H, {"_help", "&Help", "", "", "", false, true, flag("lmenu_help_visible"), nullptr, nullptr, [] {
                        shell::openHelp();
                      }, ""});
  // The page is looked up once to decide whether the entry is disabled and again on the click, so
  // a page that disappears in between opens nothing.
  bars_->addEntry(H, {"_menuItem3", "&Technical Support...", "", "", "", false, true, nullptr, [] { return !supportPageFile(); }, nullptr, [] {
                        if (auto page = supportPageFile()) shell::openShown(*page);
                      }, ""});
  // An address made of blanks alone disables the entry, and the same trimming is applied again
  // before the address is opened.
  bars_->addEntry(H, {"_web", "Kelvane! on the &Web", "", "", "", true, true, flag("lmenu_web_visible"), [] { return trimAll(shell::textSetting("pg_webaddr")).empty(); }, nullptr, [] {
                        shell::openShown(std::string(trimAll(shell::textSetting("pg_webaddr"))));
                      }, ""});
  bars_->addEntry(H, {"_custom", "Custom...", "", "", "", true, false, nullptr, nullptr, nullptr, nullptr, ""});
  // The rights are gathered anew at each test, with no rows, no selection and no folder nodes,
  // since this entry does not depend on the list.
  bars_->addEntry(H, {"_repair", "&Detect and Repair...", "", "", "", false, true, [] { return commandRights(CommandInput::gather(0, false, 0)).repair; }, nullptr, nullptr, closing("UPDATE"), ""});
  bars_->addEntry(H, {"_problem", "Report a &Problem/Suggestion...", "", "", "", false, true, nullptr, nullptr, nullptr, [] {
                        shell::vxerroru(0, "Suggest a feature", "VXER", 0, "", true);
                      }, ""});
  bars_->addEntry(H, {"_about", "About &Kelvane!...", "", "", "", true, true, flag("lmenu_about_visible"), nullptr, nullptr, now("About Kelvane!"), ""});

  // The buttons repeat the names, flags and actions of the menu entries, but they are separate
  // items. kMirrors finds them by these names, so renaming one here means changing the table as
  // well.
  auto run = bars_->addButton({"_run", "Run", "Ctrl+R", "Run Selected Request", "run16.bmp", false, true, nullptr, off("lmenu_run_enabled"), nullptr, cmd("run"), ""});
  bars_->addButton({"_preview", "Preview", "", "Preview Selected Request", "print_preview_16.ico", false, true, nullptr, off("lmenu_preview_enabled"), nullptr, cmd("preview"), ""});
  // addButton() returns the button so that addListEntry() can hang its drop-down entries on it. A
  // plain click sends NEW..., while the list sends the wanted kind of request, such as NEWLABEL.
  auto fresh = bars_->addButton({"_new", "New", "", "New Request", "new_document_16.ico", false, true, flag("lmenu_new_visible"), off("lmenu_new_enabled"), nullptr, cmd("newthings", "NEW..."), ""});
  bars_->addListEntry(fresh, {"_new", "&New", "", "", "new_document_16.ico", false, false, flag("lmenu_new_visible"), nullptr, nullptr, cmd("newthings", "NEW..."), ""});
  bars_->addListEntry(fresh, {"_detail", "&Detail...", "", "", "", false, true, nullptr, nullptr, nullptr, cmd("newthings", "NEWDETAIL"), ""});
  bars_->addListEntry(fresh, {"_summary", "&Summary...", "", "", "", false, true, nullptr, nullptr, nullptr, cmd("newthings", "NEWSUMMARY"), ""});
  bars_->addListEntry(fresh, {"_crosstab", "&Cross-Tab...", "", "", "", false, true, nullptr, nullptr, nullptr, cmd("newthings", "NEWCROSSTAB"), ""});
  bars_->addListEntry(fresh, {"_label", "&Label...", "", "", "", false, true, nullptr, nullptr, nullptr, cmd("newthings", "NEWLABEL"), ""});
  auto edit = bars_->addButton({"_edit", "Edit", "", "Edit Request with Request Editor", "design16.bmp", false, true, flag("lmenu_design_visible"), off("lmenu_design_enabled"), nullptr, cmd("editrequest"), ""});
  // The visible test of this first entry is fixed at false, so it does not depend on any flag.
  bars_->addListEntry(edit, {"_edit", "Edit", "", "", "design16.bmp", false, false, [] { return false; }, off("lmenu_design_enabled"), nullptr, cmd("editrequest"), ""});
  bars_->addListEntry(edit, {"_dataitems", "&Data Items...", "", "", "", false, true, flag("lmenu_dataitems_visible"), off("lmenu_dataitems_enabled"), nullptr, cmd("editsubmenu", "DataItems"), ""});
  bars_->addListEntry(edit, {"_filter", "&Filter...", "", "", "", false, true, flag("lmenu_filters_visible"), off("lmenu_filters_enabled"), nullptr, cmd("editsubmenu", "Filters"), ""});
  bars_->addListEntry(edit, {"_sort", "&Sort/Group", "", "", "", false, true, flag("lmenu_sortgroup_visible"), off("lmenu_sortgroup_visible"), nullptr, cmd("editsubmenu", "SortGroup"), ""});
  bars_->addListEntry(edit, {"_output", "&Output", "", "", "", false, true, flag("lmenu_output_visible"), off("lmenu_output_enabled"), nullptr, cmd("editsubmenu", "Output"), ""});
  bars_->addButton({"_delete", "Delete", "", "Delete Request", "delete_x_16_h.ico", false, true, flag("lmenu_delete_visible"), off("lmenu_delete_enabled"), nullptr, cmd("deleterequest"), ""});
  // There is no disabled test here: the enabled state comes from the assignment hook below. Two
  // flags in kMirrors name this button, so whichever of lmenu_dataitems_enabled and
  // lmenu_datadict_enabled was assigned last decides.
  bars_->addButton({"_dictionary", "Dictionary", "", "Edit Data Item Dictionary", "dict16.bmp", false, true, flag("lmenu_datadict_visible"), nullptr, nullptr, cmd("editdataitems"), ""});
  // Uses the same flag and action as Request Tree on the View pad, so both ticks change together.
  bars_->addButton({"_folders", "Folders", "", "Show/Hide Request Folders", "folders_16.ico", false, true, nullptr, nullptr, flag("lmenu_requesttree_checked"), [this] { showrequesttree(); }, ""});
  bars_->addButton({"_custom", "Custom...", "", "", "tools.bmp", false, false, nullptr, nullptr, nullptr, nullptr, ""});
  bars_->addButton({"_find", "Find", "", "Find Requests", "detect.ico", false, true, flag("lmenu_run_visible"), nullptr, nullptr, cmd("findrequests"), ""});
  // The button itself has neither a test nor an action; the work is done by the entries of its
  // list.
  auto views = bars_->addButton({"_view", "View", "", "Change Icon View", "views_16.ico", false, true, nullptr, nullptr, nullptr, nullptr, ""});
  bars_->addListEntry(views, {"_view", "View", "", "", "views_16.ico", false, false, [] { return false; }, nullptr, nullptr, nullptr, ""});
  bars_->addListEntry(views, {"_largeicons", "Lar&ge Icons", "", "", "", false, true, nullptr, nullptr, view(1), setView(1), ""});
  bars_->addListEntry(views, {"_smallicons", "S&mall Icons", "", "", "", false, true, nullptr, nullptr, view(2), setView(2), ""});
  bars_->addListEntry(views, {"_list", "&List", "", "", "", false, true, nullptr, nullptr, view(3), setView(3), ""});
  bars_->addListEntry(views, {"_detail", "&Detail", "", "", "", false, true, nullptr, nullptr, view(4), setView(4), ""});
  // cntHelp_ is created later in makeMembers() than this declaration, so the checked test must not
  // be evaluated before then.
  bars_->addButton({"_help", "Guide Me", "", "Show Help", "help2.bmp", false, true, nullptr, nullptr, [this] { return !cntHelp_->isHidden(); }, cmd("showhelp"), ""});
  bars_->addButton({"_exit", "Exit", "", "Exit Kelvane!", "up_folder_16.ico", false, true, nullptr, nullptr, nullptr, cmd("exit"), ""});
  (void)run;

  // Seven flags push their value into a toolbar button the moment they are assigned.
  p.onAssign = [this](std::string_view name, const rt::Value& v) {
    if (!bars_) return;
    // The whole table is searched without regard to case, so LMENU_RUN_ENABLED also reaches _run.
    // A value that is not a logical disables the button: a number 1 does not count as yes.
    for (const auto& [flagName, buttonName] : kMirrors)
      if (shell::text::upper(name) == shell::text::upper(flagName))
        if (auto b = bars_->button(buttonName)) b->action->setEnabled(v.type() == rt::Type::Logical && v.asLogical());
  };
}

// Sets the first visibility of the toolbar, folder tree and description bar entry, from the user's
// rights and saved settings with a login and from fixed values without one. It then applies the
// general command rules and refreshes last, so the bars show the final flags.
void rmxreqmgr::menusetup() {
  WindowProperties& p = logic_.props();
  // No folder has been chosen yet, so there is nothing for the folder commands to act on.
  for (const char* f : {"lmenu_newfolder_enabled", "lmenu_renamefolder_enabled", "lmenu_deletefolder_enabled"}) p.setFlag(f, false);
  if (shell::flagSetting("pg_uselogin")) {
    // With a login two answers matter: whether the user may have the toolbar, and whether it was
    // on. With ShowToolbar true and lg_toolbar false it starts hidden, and this branch leaves its
    // menu entry alone so that it can be switched on.
    if (userFlag("ShowToolbar")) {
      if (bars_) bars_->setToolBarVisible(setting("lg_toolbar"));
    } else {
      if (bars_) bars_->setToolBarVisible(false);
      // Without the right, the toggle goes too; otherwise the View pad could bring back a toolbar
      // the user may not have.
      p.setFlag("lmenu_toolbar_visible", false);
    }
    const bool tree = userFlag("ShowTree");
    p.setFlag("lmenu_requesttree_visible", tree);
    // The tick needs both the right and the saved choice: a saved lg_reqtree of true is ignored
    // when ShowTree is false.
    p.setFlag("lmenu_requesttree_checked", tree && setting("lg_reqtree"));
    p.setFlag("lmenu_descriptionbar_visible", userFlag("ShowDescBar"));
  } else {
    if (bars_) bars_->setToolBarVisible(true);
    p.setFlag("lmenu_requesttree_checked", true);
    // This takes away the toggle, not the bar: without a login, sbrlvwreqmgrsetup() shows the
    // list's description bar.
    p.setFlag("lmenu_descriptionbar_visible", false);
  }
  // Init() calls this before the tree and the list are set up, so the input says no rows, no
  // selection and no nodes. rq_readwhen() gathers again with the real counts.
  reqmgr::menusetup(p, CommandInput::gather(0, false, 0));
  if (bars_) bars_->RefreshCommandbars();
}

// Brings commands, help pane and menu captions into line with the current list and selection. It
// runs on opening, on activation, after a load that finds no rows and whenever the current row
// changes, so it must be fit to run repeatedly.
void rmxreqmgr::rq_readwhen() {
  const ListLoad& l = logic_.list();
  const int nodes = tvwReqMgr_ ? tvwReqMgr_->topLevelItemCount() : 0;
  // -1 means no selection. The upper test catches an index left from a longer list: 5 with three
  // rows counts as nothing selected and is not used to scroll.
  const bool selected = l.selected >= 0 && l.selected < static_cast<int>(l.rows.size());
  reqmgr::rq_readwhen(logic_.props(), CommandInput::gather(static_cast<int>(l.rows.size()), selected, nodes));
  showBlankPage(*this, shell::flagSetting("lg_design"), static_cast<int>(l.rows.size()));
  if (lvwReqMgr_ && selected) lvwReqMgr_->detailsView()->scrollTo(lvwReqMgr_->model()->index(l.selected, 0));
  // Makes the request table the selected work area again before the customising and the hook
  // below. Activate() also depends on this: it refreshes the window only while Rpt_Rqst is the
  // selected area.
  if (rt::WorkArea* r = rt::session().find("Rpt_Rqst"); r && r->used()) rt::session().select(r->number());
  customizemenus(*this);
  const std::string config(trimAll(shell::textSetting("pg_config")));
  // The hook runs only when a configuration is named; a blank value or NOCONFIG in any case skips
  // it.
  if (!config.empty() && shell::text::upper(config) != "NOCONFIG") shell::hook("REQUEST MANAGER REFRESH");
  refreshHelpDetails(*this);
  if (bars_) {
    if (auto sysadmin = bars_->entry("toolsbar", "_systemadmin")) {
      const std::string caption(trimAll(shell::textSetting("pg_admincaption")));
      // The caption is worked out afresh on each pass, so clearing pg_admincaption restores the
      // standard text. It goes into both the definition and the action to keep the two equal.
      sysadmin->def.caption = caption.empty() ? "System &Administrator..." : shell::vxtranslate(caption);
      // Qt shows what follows the tab in an action's text as the shortcut column of the menu, so
      // it has to be added again whenever the text is replaced.
      sysadmin->action->setText(QString::fromStdString(sysadmin->def.caption) + "\tCtrl+U");
    }
    // Comes after the flags and the caption have been settled, so that one refresh shows them all.
    bars_->RefreshCommandbars();
  }
  shell::vxhilite();
}

void rmxreqmgr::toggleToolbar() {
  if (!bars_) return;
  // The height of the bars changes with the toolbar, so the layout has to be worked out again
  // before the ticks are refreshed.
  bars_->setToolBarVisible(!bars_->toolBarVisible());
  Resize();
  bars_->RefreshCommandbars();
}

void rmxreqmgr::toggleStatusBar() {
  // Passing isHidden() to setVisible() flips the state: a hidden bar is shown and a shown one is
  // hidden.
  if (sbrReqMgr_) sbrReqMgr_->setVisible(sbrReqMgr_->isHidden());
  Resize();
}

void rmxreqmgr::toggleDescriptionBars() {
  // Each bar is flipped from its own state, so two bars that differ beforehand still differ
  // afterwards.
  sbrLvwReqMgr_->setVisible(sbrLvwReqMgr_->isHidden());
  sbrTvwReqMgr_->setVisible(sbrTvwReqMgr_->isHidden());
  Resize();
}

// Switches the list among its four views and records the choice. The number is forced into 1 to 4
// and stored even when there is no list control, so the menu ticks and the saved settings still
// have a valid value.
void rmxreqmgr::setIconView(int n) {
  n = std::clamp(n, 1, 4);
  logic_.props().set("nViewType", rt::Value::number(n));
  if (!lvwReqMgr_) return;
  if (n == 4) {
    lvwReqMgr_->setView(ui::ListView::View::Details);
  } else {
    lvwReqMgr_->setView(n == 3 ? ui::ListView::View::List : ui::ListView::View::Icon);
    // Large icons (1) are 32 pixels a side, while small icons (2) and the list (3) use 16. The 32
    // matches the image size makeMembers() gives the large icon list.
    const int side = n == 1 ? 32 : 16;
    lvwReqMgr_->listView()->setIconSize(QSize(side, side));
    // Large icons stand in cells of 96 by 64. An empty QSize turns the grid off, which clears the
    // cells left over from the large view.
    lvwReqMgr_->listView()->setGridSize(n == 1 ? QSize(96, 64) : QSize());
  }
  if (bars_) bars_->RefreshCommandbars();
}

// Offers the verb to the logic and runs it only when it is accepted; a refusal leaves everything
// as it was.
void rmxreqmgr::verbNow(std::string_view verb) {
  if (logic_.optbtn_val(verb)) exec_btn();
}

// Does not call exec_btn(). Releasing the window ends the wait in showAndWait(), and control goes
// back to its caller with the verb already given to the logic.
void rmxreqmgr::verbAndClose(std::string_view verb) {
  if (logic_.optbtn_val(verb)) release();
}

}  // namespace reqmgr
