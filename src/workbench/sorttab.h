#pragma once
// The Sort/Group tab without its widgets: the "Choose from" list, the available items, the request's sort
// lines, the direction and group buttons, both shortcut menus and the arrangement by width. Every change
// goes into the request object at once and ends with a re-query through the window that holds the tab
// (PanelHost), which re-queries the tab of both workbench windows. Rows are list rows, numbered from 1.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace model {
class crqstsortline;
class orequest;
}  // namespace model

namespace workbench {

class PanelHost;

// The Sort/Group tab's page in the workbench's tab frame.
inline constexpr int kSortPage = 4;

inline constexpr const char* kSortsLockedNote = "The request's owner has locked its sorts and groups.";
inline constexpr const char* kLotsOfSortItems = "Lots of sort items";

struct SortRow {
  std::string caption;
  std::string picture;    // "wbUp.gif" or "wbdown.gif"
  std::string fieldType;  // of the line's data item, kept beside the row
};

struct SortMenuEntry {
  enum Action { GroupOptions, SortDescending, SortAscending, Separator, RemoveGroup, GroupIt, Remove, SortBy, GroupBy };
  Action action;
  std::string caption;
  bool enabled = true;
};

class SortTabLogic {
 public:
  // Opens the Group Options dialog on (request, group, page 1, window) and returns when it closed.
  using OptionsOpener = std::function<void(const std::shared_ptr<model::orequest>&, int group, PanelHost* window)>;

  explicit SortTabLogic(PanelHost* host = nullptr);
  virtual ~SortTabLogic();
  SortTabLogic(const SortTabLogic&) = delete;
  SortTabLogic& operator=(const SortTabLogic&) = delete;

  std::shared_ptr<model::orequest> oRequest;
  bool sortcountwarning = false;
  int ResizeWidth = 545;
  int nLastItem = -1;
  std::string cView;

  // "Choose from" and the available list.
  std::vector<std::string> comboEntries;
  int comboIndex = 0;  // from 1; 0 none
  bool comboVisible = true;
  std::string comboCaption = "Choose from";
  std::vector<std::string> available;
  std::vector<int> availableSelected;  // in list order
  // The sort lines.
  std::vector<SortRow> selected;
  std::vector<int> selectedRows;  // in list order
  int current = 0;                // the selected list's current row; 0 none

  // The buttons.
  bool addEnabled = false, groupEnabled = false, optionsEnabled = false, optionsVisible = true;
  std::string groupCaption = "\\<Group";
  std::string groupTip, optionsTip;
  bool ascending = true;
  std::string ascendingPicture = "sortvaz.bmp", descendingPicture = "sortvza.bmp";
  bool noGroupsShown = false;
  std::string noGroupsNote;

  OptionsOpener openOptions;
  // A personal setting of the user ("AutoGroupOptions"); unset, the application object's.
  std::function<std::string(const std::string&)> userSetting;
  // Called after the tab's state changed without a call from its widget (another window's dialog
  // selected a group's row).
  std::function<void()> changed;
  void setHost(PanelHost* host) { host_ = host; }
  PanelHost* host() const { return host_; }

  // ---- filling
  void Requery(const std::shared_ptr<model::orequest>& request);
  void Requery();
  void fillCombo();
  void PopulateSelected();
  void PopulateAvailable();
  void ShowRequestItems();
  void DisplayGroupOptions();
  // The row-selection steps: the group buttons, the direction and its pictures for the current row.
  void rowSelected();

  // ---- the user's actions
  void chooseFrom(int entry);
  void selectAvailable(const std::vector<int>& rows);
  // A selection of sort rows by the user (the first of them current).
  void selectSorts(const std::vector<int>& rows);
  bool add();
  void remove();
  // A drag by the mover bars, Ctrl+Up or Ctrl+Down: false when nothing moved.
  bool move(int from, int to);
  void setOrder(bool ascendingOrder);
  void group();
  void options();
  void RemoveItem(int n);
  void UnHide(const std::string& dataItemName);

  // ---- menus: the entries for the current row, and what choosing one does
  std::vector<SortMenuEntry> selectedMenu() const;
  virtual std::vector<SortMenuEntry> availableMenu() const;
  void choose(SortMenuEntry::Action action);

  // ---- the arrangement: narrow below ResizeWidth
  bool narrow(int width) const { return width < ResizeWidth; }
  // The selected list's caption, by whether the long one fits the list.
  static std::string selectedCaption(bool longFits) {
    return longFits ? "Current Sort/Group Sequence:" : "Current Sort/Group:";
  }

  bool locked() const;
  bool crossTab() const;
  bool labels() const;
  bool autoGroupOptions() const;
  std::shared_ptr<model::crqstsortline> line(int row) const;

  // Every tab over the request selects the group's row (the Group Options dialog's stepping).
  static void selectGroupRow(const model::orequest& request, int row);

 protected:
  // Re-queries through the window (the Sort/Group page, or 0 for all), or the tab itself without one.
  void requeryWindow(int page);

 private:
  void setGroupedWithColumns(const std::shared_ptr<model::crqstsortline>& line, bool grouped);
  void addThenGroup();
  PanelHost* host_;
};

}  // namespace workbench
