/*
 * Carries out the commands of the older request manager's menus and toolbar. CLICK looks the
 * clicked tool's name up in a table, and run performs the action of the row found; a name outside
 * the table is tried as a folder entry that moves requests. Most verbs are first stored as the
 * pending verb and then run by EXEC_BTN, while verbs for the driver are stored and the window is
 * closed. The methods share the current row of the Rpt_Rqst table, the runtime's settings and the
 * tools' states in the bar's model, which show after RecalcLayout.
 */
#include "reqmgr/olddispatch.h"

#include <algorithm>
#include <optional>

#include "reqmgr/batchlist.h"
#include "reqmgr/dispatcher.h"
#include "reqmgr/exchangeservices.h"
#include "reqmgr/exportlist.h"
#include "reqmgr/menubtn.h"
#include "reqmgr/oldcommandbar.h"
#include "reqmgr/oldmanager.h"
#include "reqmgr/reqmgrwindow.h"
#include "reqmgr/rqdelete.h"
#include "reqmgr/state.h"
#include "reqmgr/vxtbrcst.h"
#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/index/indexes.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/table/order.h"
#include "shell/handlers.h"
#include "shell/help.h"
#include "shell/msgsvc.h"
#include "shell/netuse.h"
#include "shell/text.h"
#include "shell/values.h"
#include "shell/vocabulary.h"

namespace reqmgr::windows {

namespace {

using shell::text::trimAll;
using shell::text::upper;

// This and the next text are message keys, not what the user reads: deleteSelected passes the full
// wording beside each. The double space and the cut-off end belong to the keys, which must be the
// same for msgsvcverify and msgsvc.
constexpr std::string_view kInUse = "Someone else is using this  %C";
constexpr std::string_view kAskDelete = "Are you sure you want to delet";
constexpr std::string_view kToolbar = "cbrReqMgrToolBar";

// What a row of the table below does.
enum class Act {
  Immediate,       // the verb at once
  Edit,            // the edit verb at once, after the editing entry's flags
  Page,            // one page of the editor
  Delete,          // every selected request, each asked about
  Direct,          // the verb stored without the lock test, then at once
  PreferenceSets,  // the preference set picker
  HandOver,        // the verb for the driver; the window closes
  Help,
  Web,
  Suggest,
  Comments,
  Properties,
  Folder,          // vxmngfdr with the verb
  Move,            // moverequest into the folder the name carries
  ShowPane,        // showactiontree with the verb, then Resize
  ExportSelected,  // the selected requests to the exporter, then the export pane
  BatchSelected,   // the selected requests to the batch builder, then the batch pane
  PaneToggle,      // open or close the pane of the verb
  View,            // the list's view mode (the page number)
  Toolbar,
  Statusbar,
  Descriptionbar,
  Tree,
  Customize,
};

enum class After { Nothing, Reload, ReloadOnChange };
// Keep leaves the driver's flags alone. Exit sets done and Admin clears it, and both clear
// restart.
enum class Flags { Keep, Exit, Admin };

}  // namespace

struct CommandDispatch::Row {
  const char* tool;
  Act act;
  const char* verb = "";
  bool check = false;  // the selection check
  // Only an Immediate row is tested for this; Edit loads the list again whatever stands here.
  After after = After::Nothing;
  // Page rows hold the editor's page here, View rows the list mode from 0 to 3.
  int page = 0;
  Flags flags = Flags::Keep;  // what a hand-over does to the driver's flags
};

namespace {

using Row = CommandDispatch::Row;

// Every tool name the dispatch knows, compared exactly: the verbs run at once, the verbs handed over to
// the driver, and the window's own actions.
const std::vector<CommandDispatch::Row>& rows() {
  // Built on the first call and kept, so the pointers that rowOf returns stay valid for the whole
  // run.
  static const std::vector<Row> table = {
      // Verbs run while the window stays open.
      {"Run", Act::Immediate, "RUN", true},
      {"RunRequest", Act::Immediate, "RUN", true},
      {"ScRun", Act::Immediate, "RUN", true},
      {"Preview", Act::Immediate, "PREVIEW", true},
      {"PreviewRequest", Act::Immediate, "PREVIEW", true},
      {"ScPreview", Act::Immediate, "PREVIEW", true},
      {"SendToBrowse", Act::Immediate, "RUN-BROWSE", true},
      {"SendToExcel", Act::Immediate, "RUN-EXCEL", true},
      {"SendToPDF", Act::Immediate, "RUN-PDF", true},
      {"SendToEmail", Act::Immediate, "RUN-EMAIL", true},
      {"New", Act::Immediate, "NEW...", false, After::Reload},
      {"NewRequest", Act::Immediate, "NEW...", false, After::Reload},
      {"NewDetail", Act::Immediate, "NEWDETAIL", false, After::Reload},
      {"NewSummary", Act::Immediate, "NEWSUMMARY", false, After::Reload},
      {"NewCrossTab", Act::Immediate, "NEWCROSSTAB", false, After::Reload},
      {"NewLabel", Act::Immediate, "NEWLABEL", false, After::Reload},
      {"Design", Act::Edit, "Edit...", true, After::Reload},
      {"DesignRequest", Act::Edit, "Edit...", true, After::Reload},
      {"ScDesign", Act::Edit, "Edit...", false, After::Reload},
      {"DataItems", Act::Page, "", false, After::Nothing, 2},
      {"ScDataItems", Act::Page, "", false, After::Nothing, 2},
      {"Filters", Act::Page, "", false, After::Nothing, 3},
      {"ScFilters", Act::Page, "", false, After::Nothing, 3},
      {"SortGroup", Act::Page, "", false, After::Nothing, 4},
      {"ScSortGroup", Act::Page, "", false, After::Nothing, 4},
      {"Output", Act::Page, "", false, After::Nothing, 5},
      {"ScOutput", Act::Page, "", false, After::Nothing, 5},
      // The menus' delete tools ask about every selected request as the toolbar's does.
      {"DeleteRequest", Act::Delete, "", true},
      {"ScDelete", Act::Delete, "", true},
      {"Delete", Act::Delete, "", true},
      {"DataDict", Act::Direct, "Edit Data Items"},
      {"EditDataItems", Act::Direct, "Edit Data Items"},
      {"ShowSql", Act::Immediate, "SQL-SHOW"},
      {"ScShowSQL", Act::Immediate, "SQL-SHOW"},
      {"Count", Act::Immediate, "Count"},
      {"ScCount", Act::Immediate, "Count"},
      {"AboutVX", Act::Immediate, "About Kelvane!"},
      {"PreferenceSets", Act::PreferenceSets, "Preference Sets"},
      // Verbs handed over to the driver.
      {"FileExit", Act::HandOver, "EXIT", false, After::Nothing, 0, Flags::Exit},
      {"Exit", Act::HandOver, "EXIT", false, After::Nothing, 0, Flags::Exit},
      {"SaveAsRequest", Act::HandOver, "SAVEAS"},
      {"ScSaveAs", Act::HandOver, "SAVEAS"},
      {"VXDetect", Act::HandOver, "UPDATE"},
      {"Upgrade", Act::HandOver, "UPGRADE"},
      {"SetupWizard", Act::HandOver, "SETUP WIZARD"},
      {"SystemAdmin", Act::HandOver, "Utilities", false, After::Nothing, 0, Flags::Admin},
      {"Reindex", Act::HandOver, "Reindex", false, After::Nothing, 0, Flags::Admin},
      {"UserMgr", Act::HandOver, "UserMgr", false, After::Nothing, 0, Flags::Admin},
      // Actions of the window itself.
      {"Help", Act::Help},
      {"VXWeb", Act::Web},
      {"VXSuggest", Act::Suggest},
      {"Comments", Act::Comments},
      {"ScComments", Act::Comments},
      {"Properties", Act::Properties},
      {"ScProperties", Act::Properties},
      {"NewFolder", Act::Folder, "NEW"},
      {"NewSubFolder", Act::Folder, "NEW"},
      {"RenameFolder", Act::Folder, "RENAME"},
      {"RenameSubFolder", Act::Folder, "RENAME"},
      {"DeleteFolder", Act::Folder, "DELETE"},
      {"DeleteSubFolder", Act::Folder, "DELETE"},
      {"RequestsThisFldr", Act::Move},
      {"RequestsThisFolder", Act::Move},
      {"Import", Act::ShowPane, "IMPORT"},
      {"Export", Act::ShowPane, "EXPORT"},
      {"ScExport", Act::ExportSelected},
      {"BatchMenu", Act::BatchSelected},
      {"ScBatch", Act::BatchSelected},
      {"ViewImportList", Act::PaneToggle, "IMPORT"},
      {"ViewExportList", Act::PaneToggle, "EXPORT"},
      {"BatchBuilder", Act::PaneToggle, "BATCH"},
      {"LargeIcons", Act::View, "", false, After::Nothing, 0},
      {"VMLargeIcons", Act::View, "", false, After::Nothing, 0},
      {"SmallIcons", Act::View, "", false, After::Nothing, 1},
      {"VMSmallIcons", Act::View, "", false, After::Nothing, 1},
      {"ListIcons", Act::View, "", false, After::Nothing, 2},
      {"VMListIcons", Act::View, "", false, After::Nothing, 2},
      {"DetailList", Act::View, "", false, After::Nothing, 3},
      {"VMDetailList", Act::View, "", false, After::Nothing, 3},
      {"Toolbar", Act::Toolbar},
      {"Statusbar", Act::Statusbar},
      {"Descriptionbar", Act::Descriptionbar},
      {"ShowTree", Act::Tree},
      {"RequestTree", Act::Tree},
      {"Customize", Act::Customize},
  };
  return table;
}

// Null tells CLICK that the name is no fixed command and may be a folder entry.
const Row* rowOf(std::string_view tool) {
  for (const Row& r : rows())
    if (tool == r.tool) return &r;
  return nullptr;
}

// The view modes' tools: the View menu's and the Views button's, by mode.
constexpr std::pair<const char*, const char*> kViewTools[] = {
    {"LargeIcons", "VMLargeIcons"}, {"SmallIcons", "VMSmallIcons"}, {"ListIcons", "VMListIcons"},
    {"DetailList", "VMDetailList"}};

// The pane tools of the View menu.
constexpr const char* kPaneTools[] = {"ViewImportList", "ViewExportList", "BatchBuilder"};

// Null when the table is not open. Callers ask again after work that may have closed or reopened
// it, instead of keeping an old pointer.
rt::WorkArea* requestTable() {
  rt::WorkArea* r = rt::session().find("Rpt_Rqst");
  return r && r->used() ? r : nullptr;
}

// Empty without a table or past its last row, so two such states compare as equal in
// reloadOnChange.
std::string currentName() {
  rt::WorkArea* r = requestTable();
  return r && !r->eof() ? std::string(trimAll(r->get("rq_name").asString())) : std::string();
}

void note(std::string_view text) {
  rt::WaitRequest w;
  w.text = shell::vxtranslate(std::string(text));
  // The note does not hold the program up until a key is pressed.
  w.wait = false;
  rt::current().host().waitWindow(w);
}

// The answer may come as a logical, a text or a number: true, " yes " and 6 count as yes, while 7,
// "Y" and a value of any other type count as no.
bool isYes(const rt::Value& v) {
  if (v.type() == rt::Type::Logical) return v.asLogical();
  if (v.isText()) return upper(trimAll(v.asString())) == "YES";
  return v.isNumeric() && v.asNumber() == 6;
}

void setFlag(const char* name, bool on) { shell::setSetting(name, rt::Value::logical(on), false); }

}  // namespace

CommandDispatch::CommandDispatch(DispatchTarget& window, VerbRunner buttons)
    : window_(window), buttons_(std::move(buttons)) {
  // An empty runner is replaced here, so the methods may call buttons_ without testing it.
  if (!buttons_) buttons_ = [](std::string_view verb) { return rq_buttons(verb); };
}

// Reads the target folder's key out of a tool's name. True with an empty key is a valid result, so
// callers must go by the return value and not by the key.
bool CommandDispatch::folderOfEntry(std::string_view tool, std::string& key) {
  // Tested first because "RequestsThisFolder" also ends in "ThisFolder" and would fail below for
  // want of a marker.
  if (tool == "RequestsThisFldr" || tool == "RequestsThisFolder") {
    key.clear();
    return true;
  }
  constexpr std::string_view kThis = "ThisFolder";
  if (tool.size() > kThis.size() && tool.ends_with(kThis)) {
    const std::string_view before = tool.substr(0, tool.size() - kThis.size());
    // The key is what stands before the marker: "ABCZZZThisFolder" and "ABCTTTThisFolder" both
    // give "ABC". A name such as "MyThisFolder" has neither marker and is refused.
    const std::string_view marker = before.ends_with("TTT") ? "TTTThisFolder" : "ZZZThisFolder";
    const size_t at = tool.find(marker);
    if (at == std::string_view::npos) return false;
    key = std::string(tool.substr(0, at));
    return true;
  }
  constexpr std::string_view kPad = "MenuPad";
  // One character between the prefix and the key is skipped: "MenuPad1AB" gives "AB". The length
  // test asks for at least one character of key, so "MenuPad1" is refused.
  if (tool.starts_with(kPad) && tool.size() > kPad.size() + 1) {
    key = std::string(tool.substr(kPad.size() + 1));
    return true;
  }
  return false;
}

void CommandDispatch::CLICK(CommandTool* tool) {
  if (!tool) return;
  // A pad or an entry that opens a sub-menu only opens it: the Help pad opens the Help menu and is not
  // the Help entry of the same name. A toolbar button with an arrow is a command of its own.
  if (!tool->subBand.empty() && !tool->dropDown) return;
  // Cleared before the name is looked up, so it happens for folder entries and unknown names too.
  setFlag("rq_wizfin", false);
  // The table goes first, so a fixed command wins over a folder entry whose pattern its name would
  // fit.
  if (const Row* row = rowOf(tool->name)) return run(*row, *tool);
  std::string key;
  if (folderOfEntry(tool->name, key)) window_.moverequest(key);
}

void CommandDispatch::run(const Row& row, CommandTool& tool) {
  // The check stands before every action, so a refused command stores no verb and changes no
  // setting.
  if (row.check && !selectionChecked()) return;
  switch (row.act) {
    case Act::Immediate: {
      immediate(row.verb);
      if (row.after == After::Reload) reload();
      break;
    }
    case Act::Edit:
      window_.optbtn_val(row.verb);
      // These are cleared after the verb is stored and before it runs, so the edit starts without
      // flags left from an earlier command. pageTool sets rq_reqmgr instead.
      for (const char* flag : {"rq_wizard", "rq_reqmgr", "rq_noclose"}) setFlag(flag, false);
      shell::setSetting("pg_lineinc", rt::Value::number(0), false);
      // Refused by the modification lock, nothing was stored: the executor runs without a verb.
      EXEC_BTN();
      reload();
      break;
    case Act::Page: pageTool(row.page); break;
    case Act::Delete: deleteSelected(); break;
    case Act::Direct:
      // Stored directly and not through optbtn_val, which may refuse a verb because of the
      // modification lock.
      ManagerState::setOptbtn(row.verb);
      EXEC_BTN();
      break;
    case Act::PreferenceSets: preferenceSets(); break;
    case Act::HandOver: handOver(row); break;
    case Act::Help: shell::openHelp(); break;
    case Act::Web:
      // An empty address opens nothing; dispatchToolStates disables the Help menu's entry in the
      // same case.
      if (const std::string page(trimAll(shell::textSetting("pg_webaddr"))); !page.empty()) shell::openShown(page);
      break;
    case Act::Suggest: shell::vxerroru(0, "Suggest a feature", "VXER", 0, "", true); break;
    case Act::Comments: comments(); break;
    case Act::Properties: window_.showprops(); break;
    case Act::Folder: window_.vxmngfdr(row.verb); break;
    // The empty key is what folderOfEntry gives for these two names as well.
    case Act::Move: window_.moverequest(""); break;
    case Act::ShowPane:
      window_.showactiontree(row.verb);
      window_.Resize();
      break;
    // Both rows hand over the selected keys in the same way; only the object, the texts and the
    // pane differ.
    case Act::ExportSelected:
    case Act::BatchSelected: {
      const bool toExport = row.act == Act::ExportSelected;
      const rt::ObjectRef target = exchangeObject(toExport ? "_vxExp" : "_vxBatch");
      if (!target) {
        exchangeProblem(toExport ? "The exporter is not available." : "The batch builder is not available.");
      } else {
        // A runtime error is reported here and does not leave CLICK, so the pane is still shown
        // below.
        try {
          if (toExport)
            addToExport(target, window_.selectedKeys());
          else
            addtobatch(target, window_.selectedKeys());
        } catch (const rt::Error& e) {
          exchangeProblem(e.message());
        }
      }
      window_.showactiontree(toExport ? "EXPORT" : "BATCH");
      window_.Resize();
      break;
    }
    case Act::PaneToggle: paneToggle(tool, row.verb); break;
    case Act::View: view(row.page); break;
    case Act::Toolbar: {
      tool.checked = !tool.checked;
      // The band takes its state from the tool's check instead of being toggled by itself, so the
      // two agree after the click even if they differed before.
      if (CommandBand* band = window_.bar().band(kToolbar)) band->visible = tool.checked;
      window_.RecalcLayout();
      break;
    }
    case Act::Statusbar:
    case Act::Descriptionbar:
      tool.checked = !tool.checked;
      if (row.act == Act::Statusbar)
        window_.setStatusBarVisible(tool.checked);
      else
        window_.setDescriptionBarsVisible(tool.checked);
      window_.RecalcLayout();
      // Showing or hiding these bars changes the room left for the rest of the window.
      window_.Resize();
      break;
    case Act::Tree: tree(tool); break;
    case Act::Customize: customize(); break;
  }
}

bool CommandDispatch::selectionChecked() {
  // Both are needed: an empty list or a list without a selection shows the note and stops the
  // command.
  if (window_.itemCount() > 0 && window_.hasSelectedItem()) return true;
  note("No Request Selected");
  return false;
}

// Stores the verb, then runs it. When optbtn_val refuses the verb, EXEC_BTN still runs, with no
// verb newly stored.
void CommandDispatch::immediate(std::string_view verb) {
  window_.optbtn_val(verb);
  EXEC_BTN();
}

void CommandDispatch::EXEC_BTN() {
  // Four-digit years while the verb runs; the setting is the caller's again afterwards.
  rt::Settings& sets = rt::current().sets();
  // The destructor puts the former setting back on every way out, also when the verb throws. The
  // former value is read as the guard is built, so the guard must stand before the assignment
  // below.
  struct Century {
    rt::Settings& sets;
    bool former;
    ~Century() { sets.century = former; }
  } keep{sets, sets.century};
  sets.century = true;
  runPendingVerb(buttons_);
}

// Loads the list of the folder on show again and puts the table back on its row, since the loading
// may move it.
void CommandDispatch::listAgain(std::string_view name) {
  rt::WorkArea* r = requestTable();
  // Record numbers start at 1, so 0 stands for no row to return to.
  const int64_t row = r && !r->eof() ? r->recno() : 0;
  window_.listload(name, window_.currentKey());
  if (r && row) {
    // vxgorecn gets only a row number and no table, so the request table has to be the selected
    // area first.
    rt::session().select(r->number());
    shell::vxgorecn(row);
  }
}

// The current request's name goes to listload; reloadOnChange passes "RESET" instead.
void CommandDispatch::reload() {
  listAgain(currentName());
  window_.focusList();
}

// `before` must be taken before the command runs. If the table stood on "Sales" and still does,
// the list is left as it is and only gets the focus.
void CommandDispatch::reloadOnChange(const std::string& before) {
  if (currentName() != before) listAgain("RESET");
  window_.focusList();
}

void CommandDispatch::pageTool(int page) {
  // Tested before anything is set, so a refused click changes neither the flags nor the page.
  if (modificationLocked()) {
    rt::current().host().beep();
    return;
  }
  setFlag("rq_reqmgr", true);
  rq_menubtn(page);
  setFlag("rq_wizard", false);
  // Only the filter page (3) starts with this at 0, as the Design tools do.
  if (page == 3) shell::setSetting("pg_lineinc", rt::Value::number(0), false);
  immediate("Edit...");
  // Only the output page (5) loads the list again; the other pages leave it as it is.
  if (page == 5) reload();
}

// Takes the selected requests one by one: find the row, lock it, ask, delete, unlock. A request
// that is not found is passed over, one in use is reported, and both let the loop go on with the
// next.
void CommandDispatch::deleteSelected() {
  shell::msgsvcverify(kInUse, "OK", "Someone else is using this %C1%. Please try again later.", "STOP.BMP");
  shell::msgsvcverify(kAskDelete, "YN", "Are you sure you want to delete the %C1% %C2%?", "qmark.bmp");
  // Name and row are both kept: the row leads back after the loop, and the name proves that the
  // same request still stands there.
  const std::string before = currentName();
  rt::WorkArea* requests = requestTable();
  const uint32_t beforeRow = requests && !requests->eof() ? requests->recno() : 0;
  const std::string word(trimAll(shell::textSetting("lb_request", "Request")));
  for (const std::string& key : window_.selectedKeys()) {
    // Looked up again for each key, because a delete has run since the last round. Without the
    // table the rest is given up.
    rt::WorkArea* r = requestTable();
    if (!r) break;
    // rq_delete takes no argument, so it depends on the selected area and on the row the seek
    // below finds.
    rt::session().select(r->number());
    const std::string name(trimAll(key));
    // The row of exactly that name: a seek finds a longer name that begins with it as well.
    if (name.empty() || !rt::seek(*r, rt::Value::text(upper(name)), "rq_name") ||
        upper(trimAll(r->get("rq_name").asString())) != upper(name))
      continue;
    // Locked before the question, so that no other user can change the request while the answer is
    // awaited.
    if (!lockOnce(*r)) {
      shell::msgsvc(rt::Value::text(std::string(kInUse)), rt::Value::text(word));
      continue;
    }
    // The delete may move the table, so the number of the locked row is kept for the unlock.
    const uint32_t row = r->recno();
    // The "~" parts the values for %C1% and %C2%: "Request~Sales" asks about deleting the Request
    // Sales. The text for a request in use has one place and gets the word alone.
    if (isYes(shell::msgsvc(rt::Value::text(std::string(kAskDelete)), rt::Value::text(word + "~" + name))))
      rq_delete();
    r->unlock(row);
  }
  // Back on the request the table stood on when it is still there, so that the list is loaded again
  // only when that request went; after a deleted one the table stays where the delete left it.
  if (requests && beforeRow && requests == requestTable()) {
    const uint32_t after = requests->eof() ? 0 : requests->recno();
    requests->goTo(beforeRow);
    // A row can be marked deleted and still be reached by its number, or hold another request by
    // now, so both are tested.
    if (requests->deleted() || upper(trimAll(requests->get("rq_name").asString())) != upper(before)) {
      if (after) requests->goTo(after);
    }
  }
  EXEC_BTN();
  reloadOnChange(before);
}

// Runs the verb through buttons_ directly and not through EXEC_BTN, so the century setting stays
// as it is and the pending verb has to be cleared here at the end.
void CommandDispatch::preferenceSets() {
  ManagerState::setOptbtn("Preference Sets");
  if (shell::flagSetting("pg_uselogin")) window_.save_state("Preference Sets");
  ManagerState::setInManagerWindow(false);
  rt::Session& s = rt::session();
  // The order is changed only when the request table is the selected area. The name of the former
  // order is stored first, since setOrder replaces it.
  if (rt::WorkArea* r = requestTable(); r && s.selected() == r->number()) {
    ManagerState::setOrder(r->order().name());
    rt::setOrder(*r, "rq_name");
  }
  // A copy of its own, which stays whole if the runner stores another verb meanwhile.
  const std::string verb = ManagerState::optbtn();
  buttons_(verb);
  ManagerState::setOptbtn({});
}

// The verb is only stored here, not run. An administration verb saves the window's state first,
// while the window is still open.
void CommandDispatch::handOver(const Row& row) {
  if (row.flags == Flags::Admin) window_.save_state("System Admin");
  window_.optbtn_val(row.verb);
  window_.close();
  // The flags are set after the window has closed, so they hold whatever closing did to them.
  if (row.flags == Flags::Exit) ManagerState::setDone(true);
  if (row.flags == Flags::Admin) ManagerState::setDone(false);
  if (row.flags != Flags::Keep) ManagerState::setRestart(false);
}

void CommandDispatch::comments() {
  // Without a current request nothing happens; the note appears only when there is one and its
  // comments could not be opened.
  if (const std::string name = currentName(); !name.empty() && !editRequestComments(name))
    note("The comment window is not available.");
}

void CommandDispatch::paneToggle(CommandTool& tool, std::string_view pane) {
  // The check decides the direction: a checked tool closes the pane, an unchecked one opens the
  // pane of its verb.
  if (tool.checked) {
    tool.checked = false;
    window_.showactiontree("NONE");
  } else {
    window_.showactiontree(pane);
  }
  window_.RecalcLayout();
  window_.Resize();
}

void CommandDispatch::view(int mode) {
  window_.setListView(mode);
  CommandBarModel& bar = window_.bar();
  // Each mode has one tool in either menu, and only the pair of the new mode stays checked. Mode 2
  // checks ListIcons and VMListIcons and clears the other six.
  for (int i = 0; i < 4; ++i) {
    const bool on = i == mode;
    if (CommandTool* t = bar.tool("ViewMenu", kViewTools[i].first)) t->checked = on;
    if (CommandTool* t = bar.tool("ViewsMenu", kViewTools[i].second)) t->checked = on;
  }
  window_.RecalcLayout();
}

void CommandDispatch::tree(CommandTool& tool) {
  // Read before the loop below, which changes this same tool when it is one of the two. Both tools
  // take the new state from the one clicked, so they agree afterwards.
  const bool narrow = tool.checked;
  CommandBarModel& bar = window_.bar();
  for (CommandTool* t : {bar.tool(kToolbar, "ShowTree"), bar.tool("ViewMenu", "RequestTree")})
    if (t) t->checked = !narrow;
  // The tree is never hidden: it is narrowed to a sliver.
  if (narrow)
    window_.placeTree(3, 2, 1);
  else
    window_.placeTree(1, 210, 214);
  window_.RecalcLayout();
  window_.Resize();
}

void CommandDispatch::customize() {
  CommandBarModel& bar = window_.bar();
  // Run stands for the whole toolbar: its look fills the dialog's first choices, and without it
  // there is nothing to customize.
  const CommandTool* run = bar.tool(kToolbar, "Run");
  if (!run) return;
  rt::Names& names = rt::current().names();
  // The names are private to this frame, so the dialog can read and write them by name and they
  // are gone when the method returns, on the early way out too.
  auto frame = names.pushFrame();
  for (const char* n : {"toolokcan", "lnbtnstyle", "lnbtncappos"}) names.declarePrivate(n);
  names.assign("toolokcan", rt::Value::text(""));
  // Style 3 becomes choice 1 and any other style choice 2; in the same way position 4 becomes 1
  // and the rest 2. The way back below turns the choices 1 and 1 into style 3 and position 4.
  names.assign("lnbtnstyle", rt::Value::number(run->style == 3 ? 1 : 2));
  names.assign("lnbtncappos", rt::Value::number(run->captionPosition == 4 ? 1 : 2));
  // Any answer but OK leaves the toolbar as it was, since the tools are changed only below.
  if (!showToolbarCustomize() || upper(trimAll(shell::textSetting("toolokcan"))) != "OK") return;
  // Choice 1 is image and text, or the caption below the image; the width follows as at the set-up.
  const ButtonLook look = buttonLook(true, shell::numberSetting("lnbtnstyle") == 1 ? 3 : 2,
                                     shell::numberSetting("lnbtncappos") == 1 ? 4 : 2);
  // These tools get one common look; a tool missing from the band is passed over, and others on
  // the toolbar keep theirs.
  for (const char* name : {"Run", "Preview", "Design", "New", "Exit", "Delete", "DataDict", "Views", "ShowTree"})
    if (CommandTool* t = bar.tool(kToolbar, name)) {
      t->style = look.style;
      t->captionPosition = look.position;
      t->width = look.width;
    }
  window_.RecalcLayout();
}

// Keeps the View menu's Toolbar check in step when the bar is shown by other means than that
// entry, such as the right-click menu. The band's name is compared with its letter case.
void CommandDispatch::bandopen(std::string_view band) {
  if (band != kToolbar) return;
  if (CommandTool* t = window_.bar().tool("ViewMenu", "Toolbar")) t->checked = true;
}

void CommandDispatch::bandclose(std::string_view band) {
  if (band != kToolbar) return;
  if (CommandTool* t = window_.bar().tool("ViewMenu", "Toolbar")) t->checked = false;
}

// Takes away the last entry, which is the "Customize..." that customizeMenu adds after the bars.
// It relies on that order and must run once for each filling, or a bar's entry would go as well.
// The test for an empty band is needed because pop_back on an empty vector is undefined.
void CommandDispatch::presysmenu(CommandBand& band) {
  if (band.name != "SysCustomize" || band.tools.empty()) return;
  band.tools.pop_back();
}

void dispatchToolStates(CommandBarModel& bar) {
  if (CommandTool* web = bar.tool("HelpMenu", "VXWeb")) web->enabled = !trimAll(shell::textSetting("pg_webaddr")).empty();
  // The dispatch table has no row for these four names, so a click on them would carry out no
  // command; they are shown disabled instead.
  for (const char* name : {"SendToTable", "SendToCSV", "SendToXMLSchema", "SendToXMLBare"})
    if (CommandTool* t = bar.tool("SendToMenu", name)) t->enabled = false;
}

}  // namespace reqmgr::windows
