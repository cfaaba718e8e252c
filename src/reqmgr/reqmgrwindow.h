#pragma once
// The request manager window without its widgets: the properties a configuration program reaches by name
// through wndreqmanager, the layout rule, the size it opens at, the settings it saves for the user, its
// keyboard map, the request list's reload, selection and sorting, the verb setter, and what its
// activation and closing do to the manager's state. The widget (rmxreqmgr) shows what this decides through
// the ReqMgrView it implements; the tests use a view of their own.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reqmgr/requestlist.h"
#include "runtime/value/value.h"

namespace rt {
class WorkArea;
}

namespace reqmgr {

// Named properties, found in any letter case. Assigning an undeclared name fails.
class WindowProperties {
 public:
  void declare(std::string_view name, rt::Value initial);
  bool has(std::string_view name) const;
  rt::Value get(std::string_view name) const;  // undefined when there is no such property
  bool set(std::string_view name, const rt::Value& v);
  bool flag(std::string_view name) const;
  void setFlag(std::string_view name, bool on) { set(name, rt::Value::logical(on)); }
  std::string text(std::string_view name) const;
  double number(std::string_view name) const;
  std::vector<std::string> names() const;  // as declared
  // Runs after every assignment (the toolbar mirrors some flags).
  std::function<void(std::string_view name, const rt::Value& v)> onAssign;

 private:
  struct Entry {
    std::string name;
    rt::Value value;
  };
  std::map<std::string, Entry, std::less<>> values_;  // by upper-case name
};

// The command-state flags as the window declares them: every one true but lmenu_viewdashboards_checked.
const std::vector<std::string>& commandFlags();

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  int right() const { return x + w; }
  int bottom() const { return y + h; }
  bool operator==(const Rect&) const = default;
};

// What the layout reads: the window's size, the bands above and below, the tree's width and the list's
// left edge, which panes are shown, and the design-time positions and sizes it keeps.
struct LayoutInput {
  int W = 0, H = 0;
  int M = 0;       // bottom of the menu bar and toolbar
  int S = 0;       // status bar height, 0 when hidden
  int D = 0;       // list description bar height, 0 when hidden
  int Dt = 0;      // tree description bar height, 0 when hidden
  int T = 210;     // folder tree width (210 or 2)
  int L = 214;     // list left edge (214 or 1)
  bool statusVisible = true;
  bool actionArea = false;  // the action tree is shown
  bool dashboard = false;   // action area mode "DASHBOARD"
  bool help = false;        // the help pane is shown
  bool blankPage = false;   // the empty-set page is shown
  // design-time positions and sizes
  int treeBarLeft = 0, actionBorderLeft = 0, boxActionLeft = 0, actionTreeLeft = 0;
  int actionTreeWidth = 208, batchPanelWidth = 180, dashPanelWidth = 260, helpWidth = 250;
  int hideButtonWidth = 20, buttonHeight = 22, barHeight = 20, statusHeight = 23;
};

struct Layout {
  int W = 0, H = 0;
  Rect listBar, treeBar, list, tree, status;
  // the action area (meaningful when actionArea)
  Rect actionBorder, shpAction, hideButton, boxAction, boxRequests, actionTree, batchPanel, actionList, dashPanel;
  int headerLeft = 0, actionListLabelLeft = 0, labelTop = 0, buttonTop = 0;
  bool actionListVisible = false;
  Rect help, blankPage;
};

// The layout rule: every rectangle from the window's size and its panes.
Layout layoutWindow(const LayoutInput& in);

// The size and state the window opens with (state 0 normal, 1 minimised, 2 maximised).
struct OpeningSize {
  int width = 0, height = 0, state = 0;
};
OpeningSize openingSize(bool useLogin, int savedWidth, int savedHeight, int savedState, int screenWidth,
                        int screenHeight, int designWidth, int designHeight);

// The window's settings as they are saved for the user.
struct SavedSettings {
  bool toolbar = true, statusBar = true, descriptionBar = true, requestTree = true;
  bool showCaption = true, textBelow = true;
  int width = 0, height = 0, state = 0;  // the size is not written while state is 2
  int listView = 3;                      // the list control's view code (0 to 3)
};

// What a key of the list or the tree does.
enum class KeyAction { None, Comments, DataDict, AddToBatch, Edit, Preview, New, Run, SysAdmin, FileMenu,
                       ViewMenu, ToolsMenu, HelpMenu, MenuBar };
KeyAction keyAction(int code, int shift, const WindowProperties& flags);

// What the window shows; the widget implements it.
class ReqMgrView {
 public:
  virtual ~ReqMgrView() = default;
  virtual void showRows(const ListLoad& load) = 0;
  virtual void setStatusText(int panel, const std::string& text) = 0;
  virtual void setCaption(const std::string& caption) = 0;
  virtual void setDescription(const std::string& text) = 0;
  virtual void selectFolderNode(const std::string& key) = 0;
};

class ReqMgrWindow {
 public:
  ReqMgrWindow();

  WindowProperties& props() { return props_; }
  const WindowProperties& props() const { return props_; }
  void setView(ReqMgrView* view) { view_ = view; }

  // Creation's first steps: the folder ("Requests" when empty) and the request to return to.
  void begin(std::string_view tcLast, std::string_view tcGroup);
  // The caption of a folder the tree holds; by default the folder table's name of that key.
  std::function<std::optional<std::string>(std::string_view key)> folderText;

  // The list's reload, for a request name as stored, "RESET" or empty (the manager's current request),
  // and a folder key ("Requests" or empty for the root, "_Results", a folder's key; nullopt: the current).
  void listload(std::string_view name = {}, std::optional<std::string_view> folderKey = std::nullopt);
  const ListLoad& list() const { return list_; }
  // Lists the requests that match the last find (cLastSearch) under "Search Results".
  void fillfindresults();
  // A row chosen in the list (-1 for none): the request table stands on its request.
  void selectRow(int row);
  // A click on a column heading: the new sort, kept by the manager at once, and the rows in its order.
  void sortClick(int column);

  // Records a verb for the request the table stands on; false when refused (the bell sounds).
  bool optbtn_val(std::string_view verb);

  // "Destroy" writes the settings to the user's row; any other event only to the user's values in memory.
  void save_state(std::string_view event, const SavedSettings& settings);

  // The run time's closing of the window: what it does to the manager's end flag.
  void unload();
  // Activation: false when the request table is gone (the window then records "EXIT", ends the manager
  // and must close).
  bool activate();
  // The folder-tree toggle: the tree's width and the list's left edge after it.
  void showrequesttree();
  int treeWidth() const { return props_.flag("lMenu_RequestTree_checked") ? 210 : 2; }
  int listLeft() const { return props_.flag("lMenu_RequestTree_checked") ? 214 : 1; }
  // Twips per pixel from the display's logical pixels per inch.
  void pixel2twips(double dpiX, double dpiY);

  // The status bar's texts and the description bar's first text.
  void sbrreqmgrsetup();
  void sbrlvwreqmgrsetup();

  // Esc: the exit verb through the dispatcher, which asks first; true when the manager ends.
  bool exitByEscape();

 private:
  ReqMgrView& view();
  rt::WorkArea* requestTable() const;

  WindowProperties props_;
  ReqMgrView* view_ = nullptr;
  ListLoad list_;
};

// One field of the logged-on user's row that a manager window keeps, with the field's type there.
struct UserField {
  const char* name;
  rt::Value value;
  char type;
};
// A logical setting in the type of the field that keeps it.
rt::Value userFieldValue(char type, bool on);
// The fields into the user's values in memory on every event; on "Destroy" into the user's row of
// VX_USER as well, under the row's lock (one attempt, then the shared wait); a row another process
// holds is not written.
void writeUserFields(std::string_view event, const std::vector<UserField>& fields);

// The translated form of a window text.
std::string translated(std::string_view text);

// The comment window (vxcommnt) on the notes of the request the request table stands on, titled with the
// request word (capital initial) and the request's trimmed name. False when the program has no comment
// window.
bool editRequestComments(std::string_view name);

}  // namespace reqmgr
