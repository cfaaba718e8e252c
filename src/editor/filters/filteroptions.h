#pragma once
// What the Top N Values, Merge Results (Union) and Filter Options dialogs decide, Qt-free. One logic object
// holds the working values of a dialog (copied from the current request values when it is made), the
// rules each control runs and the enabling of every control; the drivers (vxfltopt.h) write the values
// back when the dialog is left with OK, and the windows (filteroptionswindow.h) only show this state and
// hand each click to it.
//
// Two safe rules hold in all three dialogs: without the Top N right the Top N values cannot be changed,
// and without the union right the merge settings are shown read-only (a merge someone else set up
// survives). On a request whose filters are locked for the user, nothing can be changed at all.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/forms.h"

namespace editor {

// The working values of the three dialogs, named as the request values they stand for.
struct FilterOptionValues {
  // Top N: copies of top_no, top_srtkey, top_srtago, rq_usetopn, rq_percent and rq_wthties.
  double tp_no = 0;
  std::string tp_srtkey, tp_srtagop;
  bool ll_usetopn = false;
  double ln_percent = 1;
  bool ll_wthties = false;
  bool ll_topn = false;                   // Top N switched on
  std::vector<std::string> latopsrt{""};  // the entries of the level list
  size_t lntopsrt = 0;                    // the chosen entry, also the chosen sort level; 0 none
  size_t tmp_srtcnt = 0;                  // the sort levels offered
  // Merge: the other request's name and "omit duplicates" (the opposite of out_udupes).
  std::string ot_union;
  bool ot_udupes = false;
  bool ll_union = false;  // merge switched on
  std::string mergetext;  // the label after the request list
  std::string tmp_title;  // the Filter Options window's title
  std::string okcan;      // "OK", "Cancel", or empty when neither button ended the dialog
};

// A screen rectangle in pixels.
struct ScreenRect {
  int left = 0, top = 0, width = 0, height = 0;
};
// Where a dialog of this size goes: its left edge at the calling control's, its top 50 pixels below the
// control's bottom edge, moved left to end 10 pixels inside the screen's right edge and up to end 25
// pixels above its bottom edge where it would pass them; centred on the screen without a control.
std::pair<int, int> placeDialog(const std::optional<ScreenRect>& control, const ScreenRect& screen, int width,
                                int height);

class FilterOptionsLogic : public shell::FormLogic {
 public:
  enum class Kind { TopN, Union, Both };
  static constexpr const char* kTopNCaption = "Top N Values";
  static constexpr const char* kUnionCaption = "Merge Results (Union)";
  static constexpr int kTopNHelp = 287, kUnionHelp = 286;
  static constexpr int kUnionBoxHelp = 603, kDuplicatesHelp = 279, kOkHelp = 622, kCancelHelp = 623;
  static constexpr const char* kUnsorted = "(Unsorted)";
  static constexpr const char* kSortOrderNeeded = "A Sort Order must be set";
  static constexpr const char* kLevelText = "Top N Sort text";
  static constexpr const char* kStructureDiffers = "The output structure of that  ";
  static constexpr const char* kRunRequest = "Run Request";
  static constexpr const char* kMergeText = "and merge its results with the Request";
  static constexpr const char* kTitle = "Filter Options for ";
  static constexpr const char* kDuplicates = "Omit all duplicates from the combined results";

  // Copies the request values of the dialog's kind into the working values and reads the sort levels,
  // the rights and the lock from the current values.
  explicit FilterOptionsLogic(Kind kind);
  std::string className() const override { return "FilterOptionsLogic"; }

  Kind kind() const noexcept { return kind_; }
  FilterOptionValues& values() noexcept { return v_; }
  const FilterOptionValues& values() const noexcept { return v_; }

  // The rights and the lock.
  bool topNRight() const noexcept { return topNRight_; }
  bool unionRight() const noexcept { return unionRight_; }
  bool locked() const noexcept { return locked_; }
  // Whether the WITH TIES box is shown: the Top N right on SQL Server with a 7.0 version text.
  bool withTiesShown() const noexcept { return withTiesShown_; }

  struct SortLevel {
    std::string key, agop;
  };
  const std::vector<SortLevel>& levels() const noexcept { return levels_; }

  // A request of the list: name and description.
  struct RequestEntry {
    std::string name, description;
  };
  // Every request of the application object's request list, in name order.
  const std::vector<RequestEntry>& requests() const noexcept { return requests_; }
  // The text of the union box.
  std::string unionCaption() const;

  // Form start: the level list and the first enabling.
  void Init();
  // The level list, built at start and each time Top N is switched on or off.
  void bld_topn_list();
  // The Top N box clicked: on or off.
  void val_lltopn(bool on);
  // The count changed.
  void val_topno(double count);
  // An entry of the level list chosen (from 1).
  void chooseLevel(size_t entry);
  // The WITH TIES box.
  void setWithTies(bool on);
  // Applies the chosen level to tp_srtkey and tp_srtagop.
  void val_topsrt();
  // The union box clicked: on or off.
  void val_llunion(bool on);
  // A request chosen from the list; the structure check is skipped while the dialog is left with Esc.
  void val_union(std::string_view name, bool leavingWithEsc = false);
  // The omit-duplicates box.
  void setOmitDuplicates(bool on);
  // The enabling rules, run at every refresh.
  void fltoptshow();
  void Refresh() { fltoptshow(); }
  void ok() { v_.okcan = "OK"; }
  void cancel() { v_.okcan = "Cancel"; }

  // What the window enables.
  struct Display {
    bool topNBox = false, count = false, type = false, levelList = false, withTies = false;
    bool ok = true;
    bool unionBox = false, requestList = false, duplicates = false, mergeLabel = false;
  };
  const Display& display() const noexcept { return display_; }
  // Set when the merge was switched on: the request list takes the focus.
  bool takeRequestFocus() { return std::exchange(focusRequests_, false); }

  // For the drivers: whether the Top N (six) or merge (two) working values differ from the request
  // values, and writing them back.
  bool topNChanged() const;
  bool unionChanged() const;
  void writeTopN() const;
  void writeUnion() const;

 private:
  void copyTopN();
  void copyUnion();
  std::string levelText(size_t level) const;
  void singleEntry();

  Kind kind_;
  FilterOptionValues v_;
  std::vector<SortLevel> levels_;
  std::vector<RequestEntry> requests_;
  bool topNRight_ = false, unionRight_ = false, locked_ = false, withTiesShown_ = false;
  bool okEnabled_ = true, focusRequests_ = false;
  Display display_;
};

}  // namespace editor
