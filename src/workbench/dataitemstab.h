#pragma once
// The Data Items tab without its widgets: the dictionary's groups, the available data items of the chosen
// group, the request's columns with their widths and line totals, and everything that moves items between
// the two lists, reorders, hides and shows the columns, and edits, creates and deletes the user's own data
// items. Every change goes into the request object at once and ends with a redraw or a re-query through
// the window that holds the tab (PanelHost). Rows are counted from 0; -1 is "no row". Qt-free.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/value/value.h"
#include "workbench/additem.h"
#include "workbench/sumbuttons.h"

namespace model {
class crqstitem;
class orequest;
}  // namespace model

namespace workbench {

class PanelHost;

inline constexpr int kItemsPage = 2;
inline constexpr const char* kAllGroups = "All Data Items";
inline constexpr const char* kNoItemsAvailable = "No Items Available";
inline constexpr const char* kSelectForDescription = "Select an item to view its description";
inline constexpr const char* kHiddenEnding = " (hidden)";
inline constexpr const char* kLinkedEnding = " (L)";
inline constexpr const char* kMoveLogLine = "Re-arranging due to interactive change";

// A row of the available list: the five fields of a dictionary row.
struct AvailableRow {
  std::string display;  // the name, or with description tips the name, its width and description
  std::string width;
  std::string name;  // the key every action uses
  std::string width2;
  std::string sortKey;
};

// A row of the selected list: one column of the request.
struct SelectedRow {
  std::string text;         // caption with " (hidden)" and " (L)"
  std::string width;        // right-aligned in 3
  std::string calculation;  // empty for a plain column
  int column = 0;           // the column's position (from 1) at the last fill
};

// An entry of the two right-click menus.
struct ItemsMenuEntry {
  enum Action { Separator, Add, Remove, EditItem, EditColumn, DeleteItem, Appearance, HideShow, Link };
  Action action = Separator;
  std::string caption;
  char accessKey = 0;
  bool enabled = true;
  bool bold = false;  // the default entry
};

// Whether a view list of a data item ("WEST,EAST") names the view: whole names, any case.
bool viewNamed(const std::string& viewList, const std::string& view);
// A row text without its " (hidden)" and " (L)" endings, trimmed.
std::string rowCaption(const std::string& rowText);

class DataItemsTabLogic : public SumButtonsTab {
 public:
  explicit DataItemsTabLogic(PanelHost* host = nullptr);
  ~DataItemsTabLogic() override;
  DataItemsTabLogic(const DataItemsTabLogic&) = delete;
  DataItemsTabLogic& operator=(const DataItemsTabLogic&) = delete;

  // ---- the tab's state
  std::shared_ptr<model::orequest> oRequest;
  int nGroupLength = 50;
  int nLastSelected = 0;
  int nLastAvailable = 0;
  std::string cLastGroup = "XX";
  std::string cView;
  bool lHadAssociatedItems = false;
  std::vector<std::string> aUsedList;
  std::string cKey;

  // ---- the group list and the available list
  std::vector<std::string> groups;
  int groupIndex = -1;
  bool groupsVisible = true;
  std::vector<AvailableRow> available;
  std::vector<int> availableSelected;  // in list order
  int availableCurrent = -1;
  bool availableEnabled = false;
  bool addEnabled = false;
  // The shown columns of the available list, in pixels.
  std::vector<int> availableWidths;

  // ---- the selected list
  std::vector<SelectedRow> selected;
  std::vector<int> selectedRows;  // in list order
  int selectedCurrent = -1;
  double line1 = 0, line2 = 0;
  std::string line1Caption = "Length:";
  bool line2Shown = false;
  bool summaryShown = false;
  bool countEnabled = true;

  // ---- the per-column controls
  std::string hideCaption = "Hide";
  std::string description = kSelectForDescription;
  std::string linkedReport;
  bool linkEnabled = false;
  bool createVisible = true, dictionaryVisible = false, descLabelVisible = true, descVisible = true, hideVisible = true;

  // ---- seams: the window's dialogs and the administrator program
  OversizedQuestion askOversized = oversizedDialog();
  // Opens the data item dialog for a name (creating: for the new item); false when none opened.
  std::function<bool(const std::string& name, bool create, const rt::ObjectRef& item)> openItemDialog;
  // Opens the appearance dialog for a column.
  std::function<void(const std::shared_ptr<model::crqstitem>& column)> openAppearance;
  // Runs the linked-report dialog for a data item with the column's current link.
  std::function<void(const std::string& item, const std::string& link)> runLinkDialog;
  std::function<bool()> adminAvailable;
  std::function<bool(const std::vector<rt::Value>&)> runAdmin;

  void setHost(PanelHost* host) { host_ = host; }
  PanelHost* host() const { return host_; }

  // ---- filling
  void Requery(const std::shared_ptr<model::orequest>& request);
  void Requery();
  void PopulateSelectedList() override;
  void PopulateDataGroups();
  void PopulateAvailableList();
  void chooseGroup(int index);
  std::string groupShown() const;

  // ---- adding and removing
  bool AddItem(const std::string& item, const std::string& calculation) override;
  std::string selectedItem() const override;
  void RemoveItem(const std::string& caption);
  // Add: the button, a double-click, Ins, the menu and rows dropped on the selected list.
  void add();
  // A double-click on a row of the available list: that row's item goes over, and afterwards no row is
  // chosen (the item that moved up into its place is not offered as the next one to add).
  void addRow(int row);
  // Remove: the button, a double-click, Del, the menu and rows dropped on the selected list.
  void remove();
  // An item label of the preview dropped on the available list: its column goes.
  bool removeColumnAt(int position);

  // ---- selecting
  void selectAvailable(const std::vector<int>& rows);
  void selectColumns(const std::vector<int>& rows);
  void availableFocused();
  void selectedFocused();

  // ---- reordering: a row dragged by its mover bar, Ctrl+Up or Ctrl+Down. False when nothing moved.
  bool move(int from, int to);

  // ---- the column actions
  void hideShow();
  std::vector<ItemsMenuEntry> availableMenu() const;
  std::vector<ItemsMenuEntry> selectedMenu() const;
  void choose(ItemsMenuEntry::Action action);
  void Modify(const std::string& rowText, const std::string& kind, int row = -1);
  void create();
  bool Delete(const std::string& name);
  bool IsUserDataItem(const std::string& name) const;
  void EditLinkedReport(const std::string& item, const std::string& link);
  void link();
  void editDefinition();

  // ---- rights and locks
  bool locked() const;
  bool right(const char* name) const;
  void applyRights();
  std::shared_ptr<model::crqstitem> columnOfRow(int row) const;

 private:
  void showColumn();
  void describe(const std::string& name);
  void redraw(bool noRefresh = false);
  void requeryWindow(int page);
  void appendMoveLog() const;
  PanelHost* host_;
};

}  // namespace workbench
