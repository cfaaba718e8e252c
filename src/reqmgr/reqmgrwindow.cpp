/*
 * Decides what the request manager window shows and does, and leaves the drawing to a view object.
 * State lives in three places: the named properties, the last loaded list, and the manager's own
 * state and user settings, which outlive the window. A reload works out a request name and a
 * folder, has the list built from the request table, corrects the stored folder to the one that
 * was really loaded, and then pushes captions and rows to the view. Selecting a row later moves
 * the request table to that row's record, and recording a verb reads the request from wherever the
 * table then stands, so selection has to come first. Layout, opening size and the keyboard map are
 * plain calculations that touch none of this state.
 */
#include "reqmgr/reqmgrwindow.h"

#include <algorithm>
#include <cctype>

#include "reqmgr/dispatcher.h"
#include "reqmgr/rqdelete.h"
#include "reqmgr/state.h"
#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/value/date.h"
#include "shell/msgsvc.h"
#include "shell/netuse.h"
#include "shell/text.h"
#include "shell/values.h"
#include "shell/vocabulary.h"

namespace reqmgr {

namespace {

using shell::text::trimAll;
using shell::text::upper;

// A value that is not text gives an empty string, so a comparison against a missing or numeric
// field simply fails to match instead of raising an error.
std::string field(rt::WorkArea& area, std::string_view name) {
  const rt::Value v = area.get(name);
  return v.isText() ? std::string(trimAll(v.asString())) : std::string();
}

// Builds the list that writeUserFields stores. The type letter beside each name decides how an
// on/off setting is represented, so "lg_reqtree" with 'M' becomes the text ".T." or ".F.", while
// "lg_dbar" with 'N' becomes 1 or 0.
std::vector<UserField> userFields(const SavedSettings& s) {
  std::vector<UserField> f = {
      {"lg_toolbar", rt::Value(), 'L'},    {"lg_statbar", rt::Value(), 'L'},
      {"lg_dbar", rt::Value(), 'N'},       {"lg_reqtree", rt::Value(), 'M'},
      {"lg_btnstyl", rt::Value::number(s.showCaption ? 1 : 0), 'N'},
      {"lg_cappos", rt::Value::number(s.textBelow ? 1 : 0), 'N'},
      {"lg_wHeight", rt::Value::number(s.height), 'N'}, {"lg_wWidth", rt::Value::number(s.width), 'N'},
      {"lg_wState", rt::Value::number(s.state), 'N'},   {"lg_lstview", rt::Value::number(s.listView), 'N'},
  };
  // These go by position into the first four entries above, which were created without a value.
  // Reordering either list, or putting another entry among those four, would save a setting under
  // the wrong name.
  const bool flags[] = {s.toolbar, s.statusBar, s.descriptionBar, s.requestTree};
  for (size_t i = 0; i < 4; ++i) f[i].value = userFieldValue(f[i].type, flags[i]);
  // A maximised window has no useful normal size, so lg_wHeight and lg_wWidth are dropped and the
  // values saved earlier survive. lg_wState shares their prefix and has to be kept by name.
  if (s.state == 2) std::erase_if(f, [](const UserField& u) { return std::string_view(u.name).starts_with("lg_w") && std::string_view(u.name) != "lg_wState"; });
  return f;
}

// The folder table's caption of a folder key.
std::optional<std::string> folderTableText(std::string_view key) {
  rt::WorkArea* tree = rt::session().find("REQ_TREE");
  if (!tree || !tree->used()) return std::nullopt;
  // The scan below moves the record pointer of a table that others use, so the position is
  // remembered here and restored before returning. Zero marks end of file, where there is no
  // record to go back to.
  const uint32_t at = tree->eof() ? 0 : tree->recno();
  std::optional<std::string> found;
  const uint32_t count = tree->table().recordCount();
  // Walks the records by number from 1 and stops at the first undeleted one with the key, so with
  // duplicate keys the lowest record number wins. No match gives nullopt rather than an empty
  // caption.
  for (uint32_t r = 1; r <= count && !found; ++r) {
    tree->goTo(r);
    if (!tree->deleted() && field(*tree, "grp_ckey") == trimAll(key)) found = field(*tree, "grp_child");
  }
  if (at) tree->goTo(at);
  return found;
}

// Stands in while no view is attached, so the window's methods can call the view without testing
// for null.
class NoView : public ReqMgrView {
 public:
  void showRows(const ListLoad&) override {}
  void setStatusText(int, const std::string&) override {}
  void setCaption(const std::string&) override {}
  void setDescription(const std::string&) override {}
  void selectFolderNode(const std::string&) override {}
};

}  // namespace

std::string translated(std::string_view text) { return shell::vxtranslate(text); }

// The word from the settings is recased before it becomes part of the title. True means that the
// comment window was called; what it returned is ignored.
bool editRequestComments(std::string_view name) {
  const rt::FunctionInfo* commnt = rt::functions().find("vxcommnt");
  if (!commnt) return false;
  std::string word(trimAll(shell::textSetting("lb_request", "Request")));
  bool start = true;
  for (char& c : word) {
    c = start ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
              : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A blank makes the next letter a capital too, so "sales REQUEST" becomes "Sales Request".
    start = c == ' ';
  }
  std::vector<rt::CallArg> args;
  // The notes are passed as the name of their field, not as their contents.
  args.push_back({rt::Value::text("Rpt_Rqst.RQ_NOTES"), nullptr, {}});
  args.push_back({rt::Value::text(word + " " + std::string(trimAll(name))), nullptr, {}});
  commnt->fn(args);
  return true;
}

// ---- properties -------------------------------------------------------------------------------------

void WindowProperties::declare(std::string_view name, rt::Value initial) {
  // Declaring a name again, in whatever letter case, replaces both its value and its recorded
  // spelling, and does not run onAssign.
  values_[upper(name)] = Entry{std::string(name), std::move(initial)};
}

bool WindowProperties::has(std::string_view name) const { return values_.count(upper(name)) > 0; }

rt::Value WindowProperties::get(std::string_view name) const {
  auto it = values_.find(upper(name));
  return it == values_.end() ? rt::Value() : it->second.value;
}

// The value is stored before onAssign runs, so a handler that reads the property sees the new one.
// The handler gets the declared spelling rather than the caller's, and it also runs when the value
// did not change, so a handler that assigns the same property unconditionally would call itself
// endlessly. The type is not checked here; the typed readers below fall back to a default on a
// mismatch.
bool WindowProperties::set(std::string_view name, const rt::Value& v) {
  auto it = values_.find(upper(name));
  if (it == values_.end()) return false;
  it->second.value = v;
  if (onAssign) onAssign(it->second.name, v);
  return true;
}

// An undeclared name or a value that is not logical reads as false, so a misspelt flag name looks
// like a command that is switched off.
bool WindowProperties::flag(std::string_view name) const {
  rt::Value v = get(name);
  return v.type() == rt::Type::Logical && v.asLogical();
}

std::string WindowProperties::text(std::string_view name) const {
  rt::Value v = get(name);
  return v.isText() ? v.asString() : std::string();
}

double WindowProperties::number(std::string_view name) const {
  rt::Value v = get(name);
  return v.isNumeric() ? v.asNumber() : 0;
}

// The spelling is the declared one, but the order is that of the upper-case keys, not the order of
// declaration.
std::vector<std::string> WindowProperties::names() const {
  std::vector<std::string> out;
  for (const auto& [key, e] : values_) out.push_back(e.name);
  return out;
}

// Built on the first call and shared from then on. Each letter in a command's endings yields one
// name, so "run" with "ve" gives lmenu_run_visible and lmenu_run_enabled, and "viewdashboards"
// with "c" gives just lmenu_viewdashboards_checked.
const std::vector<std::string>& commandFlags() {
  static const std::vector<std::string> flags = [] {
    struct Command {
      const char* name;
      const char* endings;  // v visible, e enabled, c checked
    };
    static constexpr Command commands[] = {
        {"run", "ve"},          {"preview", "ve"},       {"sendto", "ve"},        {"new", "ve"},
        {"design", "ve"},       {"dataitems", "ve"},     {"filters", "ve"},       {"sortgroup", "ve"},
        {"output", "ve"},       {"count", "ve"},         {"showsql", "ve"},       {"comments", "ve"},
        {"saveas", "ve"},       {"delete", "ve"},        {"moverequest", "ve"},   {"properties", "ve"},
        {"viewimportlist", "vec"}, {"viewexportlist", "vec"}, {"viewbatchlist", "vec"}, {"viewdashboards", "c"},
        {"newfolder", "ve"},    {"renamefolder", "ve"},  {"deletefolder", "ve"},  {"requesttree", "vc"},
        {"toolbar", "v"},       {"statusbar", "v"},      {"descriptionbar", "v"}, {"preferencesets", "ve"},
        {"setupwizard", "v"},   {"upgrade", "ve"},       {"datadict", "ve"},      {"sysadmin", "v"},
        {"help", "v"},          {"web", "v"},            {"about", "v"},
    };
    std::vector<std::string> out;
    for (const Command& c : commands)
      for (const char* e = c.endings; *e; ++e)
        out.push_back(std::string("lmenu_") + c.name + (*e == 'v' ? "_visible" : *e == 'e' ? "_enabled" : "_checked"));
    return out;
  }();
  return flags;
}

// ---- layout -----------------------------------------------------------------------------------------

Layout layoutWindow(const LayoutInput& in) {
  // The window is laid out as at least 300 by 500, even when it is smaller. The steps below must
  // use these raised values and not in.W and in.H, or the panes could get negative sizes.
  Layout o;
  o.W = std::max(in.W, 300);
  o.H = std::max(in.H, 500);
  const int W = o.W, H = o.H, M = in.M, S = in.S, D = in.D, T = in.T, L = in.L;

  o.treeBar = {in.treeBarLeft, M, T, in.barHeight};
  o.listBar = {L, M, W - T - 2, in.barHeight};
  // A visible description bar pushes the list down by its height plus one pixel. With H 700, M 60,
  // D 20 and S 23 the list starts at 81 and is 597 high. The tree takes the same height, even when
  // its own description bar differs.
  o.list = {L, D ? M + D + 1 : M, W - T, H - (S + D + M)};
  o.tree = {in.treeBarLeft, in.Dt ? M + in.Dt + 1 : M, T, o.list.h};
  o.status = {0, H - in.statusHeight, W, in.statusHeight};

  // The action area takes the lower three eighths of the window, and the list and tree are
  // shortened to end two pixels above it. With H 800 the band starts at Y 500, and a list at y 81
  // becomes 417 high. The rectangles build on one another: the hide button needs the border's
  // width, the request heading needs the hide button, and the action list needs the step panel, so
  // their order matters.
  if (in.actionArea) {
    const int Y = H * 5 / 8;
    // The band ends at the top of the status bar, or at the window's bottom edge when the bar is
    // hidden.
    const int B = in.statusVisible ? o.status.y : H;
    o.list.h = Y - (o.list.y + 2);
    o.tree.h = o.list.h;
    o.actionBorder = {in.actionBorderLeft, Y, W - (in.actionBorderLeft + 1), B - (Y + 1)};
    o.shpAction = {in.actionBorderLeft, Y, W - 2, in.buttonHeight + 6};
    o.hideButton = {o.actionBorder.w - (in.hideButtonWidth + 2), Y + 3, in.hideButtonWidth, in.buttonHeight};
    o.boxAction = {in.boxActionLeft, Y + 1, in.actionTreeWidth, in.buttonHeight + 2};
    o.boxRequests = {L, Y + 1, (o.hideButton.x - 2) - L, in.buttonHeight + 2};
    o.headerLeft = o.boxAction.x + 3;
    o.actionListLabelLeft = L + 3;
    o.labelTop = o.boxAction.y + 2;
    o.buttonTop = Y + 3;
    const int treeTop = o.boxAction.y + o.boxAction.h + 1;
    o.actionTree = {in.actionTreeLeft, treeTop, in.actionTreeWidth, B - (treeTop + 2)};
    o.batchPanel = {W - (in.batchPanelWidth + 2), o.actionTree.y, in.batchPanelWidth, o.actionTree.h};
    o.actionList = {L, o.actionTree.y + 1, (o.batchPanel.x - 2) - L, o.actionTree.h};
    o.actionListVisible = true;
    if (in.dashboard) {
      // The dashboard area takes the right end of the band; the step panel stands between it and the list,
      // so that neither covers the other.
      o.dashPanel = {o.actionBorder.w - in.dashPanelWidth, o.actionList.y, in.dashPanelWidth, o.actionList.h};
      // With W 1000, actionBorderLeft 0, L 214 and the default panel widths, the dashboard starts
      // at 739, the step panel moves from 818 to 558, and the action list shrinks from 602 to 342.
      o.batchPanel.x = o.dashPanel.x - 1 - in.batchPanelWidth;
      o.actionList.w = (o.batchPanel.x - 2) - L;
    }
  }
  // Comes after the action area so that the help pane copies the already shortened height of the
  // list. It takes its width from the list: with W 1000, L 214 and a help width of 250, help
  // starts at 748 and the list becomes 532 wide.
  if (in.help) {
    o.help = {W - (in.helpWidth + 2), o.list.y, in.helpWidth, o.list.h};
    o.list.w = (o.help.x - 2) - o.list.x;
  }
  // Must stay last, since the blank page has to cover the list at its final size.
  if (in.blankPage) o.blankPage = o.list;
  return o;
}

// Without user logins the saved values are ignored and the window opens maximised at its design
// size. Otherwise a saved size of zero or less falls back to the design size, is cut to the
// screen, and is then raised to the minimum, so a saved width of 1600 on a 1280 screen gives 1280.
// The minimum is applied last and therefore wins over a very small screen. An unknown state opens
// as normal.
OpeningSize openingSize(bool useLogin, int savedWidth, int savedHeight, int savedState, int screenWidth,
                        int screenHeight, int designWidth, int designHeight) {
  OpeningSize s{designWidth, designHeight, 2};
  if (!useLogin) return s;
  s.height = std::max(std::min(screenHeight, savedHeight > 0 ? savedHeight : designHeight), 500);
  s.width = std::max(std::min(screenWidth, savedWidth > 0 ? savedWidth : designWidth), 300);
  s.state = savedState >= 0 && savedState <= 2 ? savedState : 0;
  return s;
}

// The modifier value must match exactly, so Ctrl together with Shift does nothing. Letters are
// compared as upper-case codes.
KeyAction keyAction(int code, int shift, const WindowProperties& f) {
  auto both = [&](const char* command) {
    return f.flag(std::string("lmenu_") + command + "_enabled") && f.flag(std::string("lmenu_") + command + "_visible");
  };
  constexpr int kShift = 1, kCtrl = 2, kAlt = 4;
  (void)kShift;
  if (shift == 0 && code == 119) return both("comments") ? KeyAction::Comments : KeyAction::None;
  if (shift == 0 && code == 120) return both("datadict") ? KeyAction::DataDict : KeyAction::None;
  if (shift == kCtrl) {
    switch (code) {
      case 'B': return both("viewbatchlist") ? KeyAction::AddToBatch : KeyAction::None;
      case 'E': return both("design") ? KeyAction::Edit : KeyAction::None;
      // Preview here and Run below test just the enabled flag, so their keys keep working while
      // the menu items are hidden.
      case 'I': return f.flag("lmenu_preview_enabled") ? KeyAction::Preview : KeyAction::None;
      case 'N': return both("new") ? KeyAction::New : KeyAction::None;
      case 'R': return f.flag("lmenu_run_enabled") ? KeyAction::Run : KeyAction::None;
      // commandFlags declares no enabled flag for this command, so requiring both would turn the
      // key off for good.
      case 'U': return f.flag("lmenu_sysadmin_visible") ? KeyAction::SysAdmin : KeyAction::None;
      default: return KeyAction::None;
    }
  }
  if (shift == kAlt) {
    switch (code) {
      case 'F': return KeyAction::FileMenu;
      case 'V': return KeyAction::ViewMenu;
      case 'T': return KeyAction::ToolsMenu;
      case 'H': return KeyAction::HelpMenu;
      // Any other key pressed with Alt leads to the menu bar itself.
      default: return KeyAction::MenuBar;
    }
  }
  return KeyAction::None;
}

// ---- the window ---------------------------------------------------------------------------------------

ReqMgrWindow::ReqMgrWindow() {
  using rt::Value;
  // Assignment fails for names that were not declared, and most callers ignore that result, so a
  // property has to be declared here before the other methods can set it.
  props_.declare("cCurrentKey", Value::text(""));
  props_.declare("cCurGroup", Value::text(""));
  props_.declare("cLastReq", Value::text(""));
  props_.declare("cLastSearch", Value::text(""));
  props_.declare("nViewType", Value::number(3));
  props_.declare("lToolBarShowCaption", Value::logical(true));
  props_.declare("lToolBarTextBelow", Value::logical(true));
  props_.declare("cMode", Value::text("REQUESTS"));
  props_.declare("lwasyield", Value::logical(false));
  props_.declare("nxtwips", Value::number(0));
  props_.declare("nytwips", Value::number(0));
  props_.declare("cDragSource", Value::text(""));
  props_.declare("BatchName", Value::text("Untitled"));
  props_.declare("lIsDashboard", Value::logical(false));
  props_.declare("PreviousNode", Value::text(""));
  props_.declare("cFileName", Value::text(""));
  props_.declare("ShowBatch", Value::logical(false));
  for (const std::string& f : commandFlags()) props_.declare(f, Value::logical(f != "lmenu_viewdashboards_checked"));
  // The same key as lmenu_requesttree_checked from the loop above. The value stays true, but
  // names() now reports this spelling.
  props_.declare("lMenu_RequestTree_checked", Value::logical(true));
  folderText = folderTableText;
}

ReqMgrView& ReqMgrWindow::view() {
  static NoView none;
  return view_ ? *view_ : none;
}

// Looked up afresh on each call, because the table can be closed while the window exists. Callers
// must handle nullptr.
rt::WorkArea* ReqMgrWindow::requestTable() const {
  rt::WorkArea* a = rt::session().find("Rpt_Rqst");
  return a && a->used() ? a : nullptr;
}

// Just records where to start; nothing is read or shown until listload runs.
void ReqMgrWindow::begin(std::string_view tcLast, std::string_view tcGroup) {
  const std::string group(trimAll(tcGroup));
  props_.set("cLastReq", rt::Value::text(std::string(tcLast)));
  props_.set("cCurrentKey", rt::Value::text(group.empty() ? std::string(kRootKey) : group));
}

void ReqMgrWindow::listload(std::string_view nameArg, std::optional<std::string_view> folderArg) {
  // The application object reads its folders again.
  rt::Value app;
  if (rt::current().hasHost() && rt::current().host().screen().getProperty("oVX", app) &&
      app.type() == rt::Type::Object && !app.isNull() && app.asObject()) {
    rt::Value ignored;
    app.asObject()->callMethod("loadgroups", {}, ignored);
  }
  // The request is chosen in steps: the argument, then the manager's current request when that is
  // blank, then cLastReq when the result is still blank or is "RESET". If cLastReq is blank as
  // well, the name goes on as it is.
  std::string name(nameArg);
  if (trimAll(name).empty()) name = ManagerState::currentRequest();
  std::string key = folderArg ? std::string(trimAll(*folderArg)) : std::string();
  if (key.empty()) key = props_.text("cCurrentKey");
  // Search results are not a stored folder, so the load is handed over and the request name plays
  // no part.
  if (key == kResultsKey) return fillfindresults();
  const std::string last = props_.text("cLastReq");
  if ((trimAll(name).empty() || upper(trimAll(name)) == "RESET") && !trimAll(last).empty()) name = last;

  rt::WorkArea* requests = requestTable();
  if (!requests) return;
  ListSource source;
  source.folderText = folderText;
  source.filter = shell::textSetting("pf_fltreq");
  list_ = loadRequests(*requests, name, key, source);
  // The load may settle on another folder than the one asked for, so the manager's folder comes
  // from the result and cCurrentKey is corrected where the two differ. Asking for folder "A" and
  // getting "B" stores "B"; ending at the root stores the root key.
  ManagerState::setFolder(list_.folderKey);
  if (!list_.root && key != list_.folderKey) props_.set("cCurrentKey", rt::Value::text(list_.folderKey));
  if (list_.root && !trimAll(key).empty() && key != kRootKey) props_.set("cCurrentKey", rt::Value::text(std::string(kRootKey)));

  view().selectFolderNode(list_.folderKey);
  if (!list_.root) {
    view().setCaption(translated("Request Manager") + " - " + list_.folderText);
    view().setDescription("Contents of '" + list_.folderText + "'");
  }
  view().showRows(list_);
  view().setStatusText(1, translated("Request(s)") + ": " + std::to_string(list_.rows.size()));
  // Leaves the request table as the selected work area, whatever the load and the view selected on
  // the way.
  rt::session().select(requests->number());
  props_.setFlag("lmenu_properties_enabled", !list_.rows.empty() && list_.selected >= 0);
}

void ReqMgrWindow::fillfindresults() {
  rt::WorkArea* requests = requestTable();
  if (!requests) return;
  ListSource source;
  source.filter = shell::textSetting("pf_fltreq");
  // The clock's function is optional, and calling an empty one would throw, so zero stands in for
  // the time.
  const int64_t now = rt::current().clock().now ? rt::current().clock().now() : 0;
  // Trailing blanks are dropped, but leading ones remain part of the text searched for.
  const std::string search(shell::text::trimRight(props_.text("cLastSearch")));
  list_ = findRequests(*requests, search, source, rt::julianOf(now));
  view().setCaption(translated("Request Manager - Search Results"));
  view().setDescription(translated("Requests that contain") + " '" + search + "'");
  view().selectFolderNode(std::string(kResultsKey));
  view().showRows(list_);
  view().setStatusText(1, translated("Request(s)") + ": " + std::to_string(list_.rows.size()));
  rt::session().select(requests->number());
  props_.setFlag("lmenu_properties_enabled", !list_.rows.empty() && list_.selected >= 0);
}

void ReqMgrWindow::selectRow(int row) {
  rt::WorkArea* requests = requestTable();
  if (!requests) return;
  rt::session().select(requests->number());
  if (row < 0 || row >= static_cast<int>(list_.rows.size())) {
    props_.setFlag("lmenu_properties_enabled", false);
    list_.selected = -1;
    return;
  }
  list_.selected = row;
  const RequestRow& r = list_.rows[static_cast<size_t>(row)];
  // The row remembers a record number from the time of the load, and the table may have changed
  // since. The number must still be in range, and the record undeleted with the same name, before
  // it counts as the row's request.
  bool found = r.recno >= 1 && r.recno <= requests->table().recordCount();
  if (found) {
    requests->goTo(r.recno);
    found = !requests->deleted() && upper(field(*requests, "rq_name")) == upper(r.text);
  }
  if (!found) {
    rt::WaitRequest wait;
    wait.text = "Selected Request no longer Exists";
    rt::current().host().waitWindow(wait);
    // Moves past the last record, so that a verb chosen next finds no request instead of acting on
    // an unrelated one. An empty table is already at its end and is not skipped further.
    requests->goBottom();
    if (!requests->eof()) requests->skip(1);
  }
  // A selected request takes the folder commands out of use. Clearing the selection, above,
  // returns early and leaves these flags as they were.
  props_.setFlag("lmenu_newfolder_enabled", false);
  props_.setFlag("lmenu_renamefolder_enabled", false);
  props_.setFlag("lmenu_deletefolder_enabled", false);
  props_.setFlag("lmenu_properties_enabled", true);
}

void ReqMgrWindow::sortClick(int column) {
  // Starts from the stored sort, not the one kept with the list, so a sort changed elsewhere since
  // the load is taken into account.
  list_.sort = SortState::load();
  // Sorting moves the rows, so the selection is remembered by key and its index looked up again
  // afterwards. A selected row that moves from 2 to 5 stays selected as 5.
  std::string selectedKey = list_.selected >= 0 ? list_.rows[static_cast<size_t>(list_.selected)].key : std::string();
  list_.sort.click(column);
  list_.sort.store();
  sortRows(list_.rows, list_.sort);
  for (size_t i = 0; i < list_.rows.size(); ++i)
    if (list_.rows[i].key == selectedKey) list_.selected = static_cast<int>(i);
  view().showRows(list_);
}

bool ReqMgrWindow::optbtn_val(std::string_view verb) {
  rt::WorkArea* requests = requestTable();
  // Read before the verb is handed on, so the request recorded is the one the table stood on at
  // the choice, even if that call moves the table. At end of file the name is empty.
  const std::string name = requests && !requests->eof() ? requests->get("rq_name").asString() : std::string();
  // The qualifier is essential: without it this method would call itself instead of the
  // dispatcher's function. A refused verb leaves cLastReq and the current request unchanged.
  if (!reqmgr::optbtn_val(verb)) return false;
  props_.set("cLastReq", rt::Value::text(name));
  ManagerState::setCurrentRequest(name);
  return true;
}

rt::Value userFieldValue(char type, bool on) {
  switch (type) {
    case 'L': return rt::Value::logical(on);
    case 'N': case 'F': case 'I': return rt::Value::number(on ? 1 : 0);
    default: return rt::Value::text(on ? ".T." : ".F.");
  }
}

void ReqMgrWindow::save_state(std::string_view event, const SavedSettings& settings) {
  writeUserFields(event, userFields(settings));
}

void writeUserFields(std::string_view event, const std::vector<UserField>& fields) {
  // The user's values in memory are what the next window of this session opens with, so they follow the
  // window on every event; "Destroy" writes the user's row as well.
  for (const UserField& f : fields) shell::setSetting(f.name, f.value, false);
  if (upper(event) != "DESTROY") return;
  rt::Session& s = rt::session();
  rt::WorkArea* users = s.find("VX_USER");
  if (!users || !users->used()) return;
  // The caller's selected work area is put back at the end, also when no row could be written.
  const int former = s.selected();
  s.select(users->number());
  // The logged-on user's row.
  const std::string id = upper(trimAll(shell::textSetting("lg_userid")));
  // The current row is tried first, and the table is searched from record 1 when it belongs to
  // someone else. Without a user id there is nothing to search for, so the current row is taken as
  // it stands, provided there is one.
  bool onUser = !users->eof() && (id.empty() || upper(field(*users, "lg_userid")) == id);
  for (uint32_t r = 1; !onUser && !id.empty() && r <= users->table().recordCount(); ++r) {
    users->goTo(r);
    onUser = !users->deleted() && upper(field(*users, "lg_userid")) == id;
  }
  if (onUser && (lockOnce(*users) || shell::vxnetrlk(shell::waitCount()))) {
    const uint32_t row = users->recno();
    for (const UserField& f : fields) {
      const int at = users->table().fieldIndex(f.name);
      // A user table without this column just skips the setting.
      if (at < 0) continue;
      const char type = static_cast<char>(users->table().fields()[static_cast<size_t>(at)].type);
      rt::Value v = f.value;
      // The column's real type outranks the one given in the field list, so a logical true going
      // into a numeric column is written as 1.
      if (v.type() == rt::Type::Logical) v = userFieldValue(type, v.asLogical());
      users->replace(at, v);
    }
    users->unlock(row);
  }
  s.select(former);
}

// A missing verb, a blank one or "EXIT" ends the manager. Another text, such as "RUN", leaves the
// end flag alone, and so does a value that is not text.
void ReqMgrWindow::unload() {
  rt::Names& n = rt::current().names();
  const rt::Variable* pending = n.find("rq_optbtn");
  if (!pending || pending->isArray()) {
    ManagerState::setDone(true);
    return;
  }
  if (!pending->value.isText()) return;
  const std::string verb = upper(trimAll(pending->value.asString()));
  if (verb.empty() || verb == "EXIT") ManagerState::setDone(true);  // lwasyield has no effect here
}

bool ReqMgrWindow::activate() {
  if (!requestTable()) {
    ManagerState::setOptbtn("EXIT");
    ManagerState::setDone(true);
    ManagerState::setRestart(false);
    return false;
  }
  return true;
}

// Flips just the flag. treeWidth and listLeft derive from it, giving 210 and 214 when it is on and
// 2 and 1 when off, so the caller has to lay the window out again.
void ReqMgrWindow::showrequesttree() {
  props_.setFlag("lMenu_RequestTree_checked", !props_.flag("lMenu_RequestTree_checked"));
}

// An inch has 1440 twips, so 96 pixels per inch gives 15. A resolution of zero or less gives 0
// instead of a division by zero.
void ReqMgrWindow::pixel2twips(double dpiX, double dpiY) {
  props_.set("nxtwips", rt::Value::number(dpiX > 0 ? 1440.0 / dpiX : 0));
  props_.set("nytwips", rt::Value::number(dpiY > 0 ? 1440.0 / dpiY : 0));
}

void ReqMgrWindow::sbrreqmgrsetup() {
  view().setStatusText(1, translated("Request(s)") + ": " + std::to_string(list_.rows.size()));
  view().setStatusText(2, translated("User") + ": " + std::string(trimAll(shell::textSetting("pf_user"))));
  view().setStatusText(3, translated("Report Set") + ": " + std::string(trimAll(shell::textSetting("pf_name"))));
  // The flag is only ever cleared here; a user setting that allows the bar does not switch it back
  // on.
  if (shell::flagSetting("pg_uselogin") && !shell::flagSetting("lg_shwbar"))
    props_.setFlag("lmenu_statusbar_visible", false);
}

void ReqMgrWindow::sbrlvwreqmgrsetup() { view().setDescription(translated("Requests in 'Requests'")); }

// The verb is recorded first and then carried out by rq_buttons. The end flag tells afterwards
// whether the exit went through; if not, the restart flag is left untouched and the window stays.
bool ReqMgrWindow::exitByEscape() {
  rt::current().host().setLastKey(rt::key::Esc);
  optbtn_val("EXIT");
  rq_buttons("EXIT");
  if (!ManagerState::done()) return false;
  ManagerState::setRestart(false);
  return true;
}

}  // namespace reqmgr
