#pragma once
// The cross-tab items panel without its widgets: the row slot ("Down the Rows"), the column slot ("Across
// the Columns"), the calculation and value item "In each Data Cell", the order of both axes and the row
// and column summaries of a cross-tab request, and every user action on them. All of it is held in the
// request object: columns 1 to 3 (row, column, value item), `TypeAG`, the two totals and sort lines 1 and
// 2. An unset slot holds a placeholder, a text column such as "'Select Row Item'". The panel reaches the
// window that holds it through PanelHost. List entries are counted from 0; -1 is none.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/orequest.h"
#include "workbench/panelhost.h"

namespace workbench {

// Whether a request type is a cross-tab: "Cross-Tab", or "Cross" and "X" of older requests.
bool isCrossTab(std::string_view requestType);

// Whether column 1 of a cross-tab request holds no row item (none, or a placeholder's caption), and
// whether column 2 holds no column item.
bool rowItemUnset(const model::orequest& request);
bool columnItemUnset(const model::orequest& request);

// The type under which the panels drag data item names: the available list gives it, the cross-tab
// slots take nothing else.
inline constexpr const char* kDataItemMimeType = "application/x-kelvane-data-item";

inline constexpr const char* kSelectRowItem = "Select Row Item";
inline constexpr const char* kSelectColumnItem = "Select Column Item";
inline constexpr const char* kCrossTabInstruction =
    "Drag an item (or click on an arrow) from the available list to desired row or column. For a new Cross "
    "Tab, select a row item first";
inline constexpr const char* kCrossTabLockedText = "The request's owner has locked its data items.";
inline constexpr const char* kSuggested = "Suggested";
inline constexpr const char* kAllDataItems = "All Data Items";

class CrossTabItemsLogic {
 public:
  explicit CrossTabItemsLogic(PanelHost* host = nullptr) : host_(host) {}
  void setHost(PanelHost* host) { host_ = host; }
  PanelHost* host() const { return host_; }
  const std::shared_ptr<model::orequest>& request() const { return request_; }

  // ---- the panel's properties
  std::string cDataItem;    // the available list's selected entry
  std::string cXAxisGroup;  // the group list's selected entry
  std::string cView;        // the view the group list was built for
  bool lFirstTime = true;

  // ---- what the controls show
  std::vector<std::string> calculations;  // "Choose Calculation", "Count", ... "Maximum"
  int calculation = -1;
  std::vector<std::string> groups;  // the group list
  std::vector<std::string> calcGroups;  // "All Data Items", ["Suggested"], the groups
  std::string calcGroup;  // the calculation-group list's chosen entry
  std::vector<std::string> available;
  std::vector<std::string> values;  // "Choose Data Item", then items
  int value = -1;
  std::string rowText = kSelectRowItem, columnText = kSelectColumnItem;
  // The column side (its box, arrow and "Show Column Summary") stays open once a row item was shown.
  bool columnSide = false;
  bool rowOrders = false, columnOrders = false;  // the order-button pairs
  bool rowAscending = true, columnAscending = true;
  bool rowRemove = false, columnRemove = false;
  bool valueLists = false;  // the value list and the calculation-group list
  bool rowTotals = false, columnTotals = false;

  void Requery(std::shared_ptr<model::orequest> request = nullptr);

  // The request's owner locked its data items against the logged-on user: everything is shown, nothing
  // changes.
  bool locked() const;
  // Whether a slot is unset (no column, or a placeholder's caption).
  bool rowUnset() const;
  bool columnUnset() const;

  // ---- the user's actions; each answers whether the request changed
  // The row arrow (the available list's entry) or a drop onto the row box (the dropped name).
  bool setRow(const std::string& name);
  bool setColumn(const std::string& name);
  // Writes both slot boxes into the request, rebuilds the axis sort lines and refills the panel.
  bool XAxisValid();
  bool YAxisValid() { return XAxisValid(); }
  // Writes one slot box into column n: the dictionary item of that name (exact, any letter case), or the
  // placeholder while the box names none.
  void ValidateItemNumber(const std::string& text, size_t n, const std::string& placeholder);
  bool CalcTypeValid(int entry);
  bool CalcFldValid(int entry);
  // Empties slot 1 or 2.
  bool RemoveItem(size_t n);
  // The column's Remove: slot 2, or slot 1 while the request has fewer than two columns.
  bool removeColumn();
  bool setRowOrder(bool ascending);
  bool setColumnOrder(bool ascending);
  bool setRowSummary(bool on);
  bool setColumnSummary(bool on);
  void chooseGroup(int entry);
  void chooseCalcGroup(const std::string& entry);
  void chooseAvailable(const std::string& name) { cDataItem = name; }

 private:
  // The dictionary's rows for a list: the names and groups, in sort-prefix and name order, with the view
  // rule, of the items whose flag (rdi_xtaxis, rdi_xtcalc; empty for all) is set.
  struct ItemRow {
    std::string name, group;
  };
  std::vector<ItemRow> dictionary(const char* flag) const;
  // The item group of a slot's data item; empty for a placeholder or an item the dictionary lost.
  std::string slotGroup(size_t n) const;
  void setOrder(size_t line, bool ascending);
  void showChanges();
  bool refusedSameItem(const std::string& row, const std::string& column) const;
  PanelHost* host_;
  std::shared_ptr<model::orequest> request_;
};

}  // namespace workbench
