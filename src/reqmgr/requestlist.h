#pragma once
// The request list of the request manager window, without the control: which requests a folder lists,
// how each row is built (texts, image, key), the order of the rows under the manager's sort state, and
// which row a reload selects. The window shows the result in its list control.
//
// A reload reads the request table directly: a request is listed when it is not deleted, its folder key
// equals the folder's (blank for the root) and it meets the report set's request filter, which is compiled
// once as a pure expression and evaluated per row, so nothing of either ever becomes statement text.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {
class WorkArea;
}

namespace reqmgr {

inline constexpr std::string_view kRootKey = "Requests";
inline constexpr std::string_view kResultsKey = "_Results";

// One listed request.
struct RequestRow {
  std::string key;   // the request name as stored: capitals, 15 characters with trailing blanks
  std::string text;  // the name without trailing blanks (column "Request")
  int image = 1;     // 1 to 8, into both image lists
  // "Title", "Output", "Type", "User", "Date", "Real Date"
  std::array<std::string, 6> sub;
  std::string tooltip;  // the comments
  uint32_t recno = 0;   // the request table's row
  // The text of a column counted from 0 ("Request" is 0).
  const std::string& column(int n) const { return n <= 0 ? text : sub.at(static_cast<size_t>(n - 1)); }
};

struct ListColumn {
  const char* heading;
  int width;
};
inline constexpr int kRealDateColumn = 6;
inline constexpr int kDateColumn = 5;
const std::array<ListColumn, 7>& listColumns();

// The image of a request: the first rule of the list that holds (case-sensitive "contains" tests).
int requestImage(std::string_view outType, std::string_view reqType);
// The key of an image index ("DETAIL", "LABELS", ..., "PIVOT").
std::string_view imageKey(int image);

// The sort state, kept by the manager for its whole run (pnReqSortKey, pnReqSortOrder).
struct SortState {
  int key = 0;    // column counted from 0
  int order = 0;  // 0 ascending, 1 descending
  static SortState load();  // from the manager's values (0, 0 when they are missing)
  void store() const;
  // A click on a column heading: the same column (or "Date" while sorted by "Real Date") toggles the order;
  // any other column sorts ascending, "Date" by "Real Date".
  void click(int column);
  // The heading that shows the order's arrow: "Date" while the sort column is "Real Date".
  int arrowColumn() const { return key == kRealDateColumn ? kDateColumn : key; }
  // "SORTDOWN" for ascending, "SORTUP" for descending.
  std::string_view arrowKey() const { return order == 0 ? "SORTDOWN" : "SORTUP"; }
};

// Puts rows into the order of the sort state (by the column's text; equal texts keep their order).
void sortRows(std::vector<RequestRow>& rows, const SortState& sort);

// How a reload selected its row.
enum class Selection { None, First, Target, FirstInList };

struct ListLoad {
  std::vector<RequestRow> rows;  // in the list's order
  int selected = -1;             // the selected row, -1 for none
  Selection how = Selection::None;
  bool root = true;              // the root folder was listed
  std::string folderKey;         // the folder listed ("Requests" for the root)
  std::string folderText;        // the folder's caption (empty for the root)
  SortState sort;
};

// What a reload needs of its surroundings.
struct ListSource {
  // The caption of a folder the tree holds; nothing when the tree has no node of that key.
  std::function<std::optional<std::string>(std::string_view key)> folderText;
  std::string filter;  // the report set's request filter (pf_fltreq); empty admits every request
  bool century = true;  // four-digit years in the "Date" column
};

// Reads the requests of a folder from the request table (target: the request name to select, "RESET" or
// empty). A folder key the tree does not hold lists the root. The table is left positioned on the
// selected row's request, except when the target was empty (then it is not moved).
ListLoad loadRequests(rt::WorkArea& requests, std::string_view target, std::string_view folderKey,
                      const ListSource& source);

// The requests of the whole report set that match a search: "{DATE}" and a number N of days (dated
// after today minus N), or a text the description contains, case not counting, taken as it is and never
// evaluated; an empty search matches nothing. Only requests that pass the filter take part.
ListLoad findRequests(rt::WorkArea& requests, std::string_view search, const ListSource& source, int32_t today);
// The reload under a rule of its own (nullptr: the folder's requests).
ListLoad loadRows(rt::WorkArea& requests, std::string_view target, std::string_view folderKey,
                  const ListSource& source, const std::function<bool()>& match);

// The row of a request table row built as the list shows it.
RequestRow requestRow(rt::WorkArea& requests, bool century);

}  // namespace reqmgr

namespace reqmgr {

// One node of the folder tree, in the order the tree adds them: the root "Requests", "Search Results",
// then every folder after its parent, siblings by their sibling number.
struct FolderNode {
  std::string key;
  std::string text;
  std::string parent;  // empty for the two fixed nodes
};

// The folders of the folder table as the tree shows them. A folder whose parent is not shown is not shown;
// with `onlyMarked`, a top-level folder (and everything below it) shows only when its mark (grp_avail) is
// "All" or `user`; a table without marks marks every folder "All".
std::vector<FolderNode> folderNodes(rt::WorkArea& folders, bool onlyMarked, std::string_view user);
// Whether the tree shows only the folders marked for the user: the preference setting "ShowAllFolders"
// of the application object is "No".
bool onlyMarkedFolders();

}  // namespace reqmgr
