#pragma once
// The condition list of the Filters tab, without its widgets: the rows it shows for a request's record
// and group filter lines, the state of its buttons, and every change it makes to the two collections
// (add, copy, move, delete with its parenthesis repair, Or and parenthesis inserts) and the order check
// of Or lines and parentheses. Rows are numbered from 1 as the list shows them; the panel keeps the
// selection and hands row numbers in.

#include <memory>
#include <string>
#include <vector>

namespace model {
class orequest;
class FilterLines;
}

namespace workbench {

inline constexpr const char* kGroupFiltersHeader = "Group Filters";
inline constexpr const char* kAddPlaceholder = "Double-click to add a new filter condition";
inline constexpr const char* kGroupedMark = "Grouped";
inline constexpr const char* kNewFilterItem = "Choose Item";
inline constexpr const char* kNoDataItems = "No data items available. Please select some data items first";
inline constexpr const char* kLastIsOrKey = "Last Data Item Is OR";
inline constexpr const char* kLastIsOrText =
    "Last data item cannot be an OR or opening parentheses. Do you want to remove it?";

struct FilterRow {
  enum class Kind { Line, Header, Placeholder };
  Kind kind = Kind::Line;
  std::vector<std::string> columns;  // the five visible columns
  bool grouped = false;              // hidden value "Grouped"
  int index = 0;                     // the line's number in its collection
  std::string type;                  // the line's data type letter
  bool selectable() const { return kind == Kind::Line; }
  std::string hiddenGrouped() const { return grouped ? kGroupedMark : ""; }
};

struct FilterButtons {
  bool add = false, remove = false, orLine = false, parens = false, copy = false;
};

// The first problem of the list's order, or none; `offerRemoveLast` when the last row is an Or or "(".
struct FilterCheck {
  std::string message;
  bool offerRemoveLast = false;
};

class FilterListLogic {
 public:
  FilterListLogic() = default;
  explicit FilterListLogic(std::shared_ptr<model::orequest> request) { setRequest(std::move(request)); }

  void setRequest(std::shared_ptr<model::orequest> request);
  const std::shared_ptr<model::orequest>& request() const { return request_; }

  // Rebuilds the rows from the request's collections.
  void fill();
  const std::vector<FilterRow>& rows() const { return rows_; }
  // Row n (from 1), or nullptr.
  const FilterRow* row(int n) const;
  int rowCount() const { return static_cast<int>(rows_.size()); }
  // The row of the "Group Filters" header; 0 without a group section.
  int nGroupLine = 0;

  // Whether the request has its filter collections, data items, record filter lines.
  bool hasCollections() const;
  bool hasDataItems() const;
  bool hasRecordLines() const;
  // Whether this user may not change the request's filters.
  bool locked() const;

  static bool isOr(const std::string& text);
  static bool isParen(const std::string& text);
  bool isOrRow(int n) const;
  bool isParenRow(int n) const;

  // "And" when the listed lines end with a condition, "Add" otherwise.
  std::string addCaption() const;
  // The buttons for a selected row (0 none) with the editor open or closed.
  FilterButtons buttons(int selected, bool editorOpen) const;

  // Appends the editor's new line to Filters; its number, or 0 when nothing was added (no data items,
  // locked, no collections).
  int addLine();
  // Removes the line of a row.
  bool removeRow(int n);
  // Removes the selected rows and repairs the parentheses so that none is left unmatched or empty.
  bool deleteRows(const std::vector<int>& selected);
  // Whether row p may be dragged to q: both lines of one section, and the filters not locked.
  bool canMove(int p, int q) const;
  // A dragged row from p to q inside its section; false when refused (across the header, locked).
  bool moveRow(int p, int q);
  // An Or line directly below a record row.
  bool insertOr(int selected);
  // A pair of parentheses around the selected rows of the section of the last of them.
  bool insertParens(const std::vector<int>& selected);
  // A copy of a condition row at the end of its collection.
  bool copyRow(int n);

  // The order check of Or lines and parentheses.
  FilterCheck validate() const;

 private:
  std::string rowText(int n) const;
  // The group or the record filter collection.
  model::FilterLines* lines(bool grouped) const;
  std::shared_ptr<model::orequest> request_;
  std::vector<FilterRow> rows_;
};

// The top of the line editor laid over the list: `offset` rows below the first visible one, rows
// `rowHeight` apart with a one-pixel overlap, never lower than the last full row.
int filterEditorTop(int listTop, int listHeight, int rowHeight, int offset);
// The widths of the list's five columns from the left edges of the "Value" and "At Runtime" captions.
std::vector<int> filterColumnWidths(int valueCaptionLeft, int runtimeCaptionLeft);

}  // namespace workbench
