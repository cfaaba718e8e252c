#pragma once
// The older request manager's command dispatch without its widgets: the handlers of its command-bar
// control (class cbrReqMgrMenu of vxdefCbrReqMgr). A click is dispatched by the tool's name alone to a
// verb run at once while the window stays open (EXEC_BTN), a verb handed to the driver as the window
// closes, a method of the window, a dialog or a change of the view; the View menu's Toolbar tick follows
// the toolbar band when the band is opened or closed; and the control's own customisation menu loses its
// last entry. The window answers through DispatchTarget, which its widget implements.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace reqmgr::windows {

class CommandBarModel;
struct CommandBand;
struct CommandTool;

// What the dispatch reaches of the window.
class DispatchTarget {
 public:
  virtual ~DispatchTarget() = default;
  virtual CommandBarModel& bar() = 0;
  // The control recomputes its layout: its widgets follow the bands and tools again.
  virtual void RecalcLayout() = 0;

  // The request list: its number of items, whether one of them is its selected item, the keys (request
  // names) of its selected items from first to last, its view mode (0 large icons, 1 small icons, 2 list,
  // 3 details; the list is shown again) and the focus.
  virtual int itemCount() const = 0;
  virtual bool hasSelectedItem() const = 0;
  virtual std::vector<std::string> selectedKeys() const = 0;
  virtual void setListView(int mode) = 0;
  virtual void focusList() = 0;
  // The folder tree's left edge and width, and the request list's left edge.
  virtual void placeTree(int left, int width, int listLeft) = 0;
  virtual void setStatusBarVisible(bool shown) = 0;
  virtual void setDescriptionBarsVisible(bool shown) = 0;

  // The window's methods and its current folder (ccurrentkey).
  virtual std::string currentKey() const = 0;
  virtual bool optbtn_val(std::string_view verb) = 0;
  virtual void listload(std::string_view name, std::string_view folderKey) = 0;
  virtual void showactiontree(std::string_view pane) = 0;
  virtual void Resize() = 0;
  virtual void showprops() = 0;
  virtual void save_state(std::string_view event) = 0;
  virtual void moverequest(std::string_view folderKey) = 0;
  virtual void vxmngfdr(std::string_view action) = 0;
  // Closes the window, so that the driver runs the pending verb.
  virtual void close() = 0;
};

// The verb dispatcher the commands end in; reqmgr::rq_buttons unless a test records the verbs.
using VerbRunner = std::function<std::string(std::string_view verb)>;

class CommandDispatch {
 public:
  explicit CommandDispatch(DispatchTarget& window, VerbRunner buttons = {});

  // A tool was clicked (nullptr: the click carried none). A tool that only opens its band (a pad of the
  // menu bar, an entry with a sub-menu) is no command.
  void CLICK(CommandTool* tool);
  // A band was opened or closed.
  void bandopen(std::string_view band);
  void bandclose(std::string_view band);
  // The control is about to show one of its own menus.
  void presysmenu(CommandBand& band);
  // Runs the pending verb, if any, and puts the request table's order back.
  void EXEC_BTN();

  // The folder key a Move-menu entry's name carries (empty for the root); false when the name is no
  // folder entry.
  static bool folderOfEntry(std::string_view tool, std::string& key);

 // A row of the dispatch's tables.
  struct Row;

 private:
  void run(const Row& row, CommandTool& tool);
  bool selectionChecked();
  void immediate(std::string_view verb);
  // The list loaded again for a request name or "RESET", the request table back on its record.
  void listAgain(std::string_view name);
  void reload();
  void reloadOnChange(const std::string& before);
  void pageTool(int page);
  void deleteSelected();
  void preferenceSets();
  void handOver(const Row& row);
  void comments();
  void paneToggle(CommandTool& tool, std::string_view pane);
  void view(int mode);
  void tree(CommandTool& tool);
  void customize();

  DispatchTarget& window_;
  VerbRunner buttons_;
};

// The states of the tools that the dispatch decides: "Kelvane! on the Web" is enabled while pg_webaddr
// names a page; the send-to entries that have no command (a table, a delimited text, the two XML forms)
// are shown disabled.
void dispatchToolStates(CommandBarModel& bar);

}  // namespace reqmgr::windows
