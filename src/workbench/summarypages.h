#pragma once
// The summaries of a request's groups and grand total without their widgets. A group prints, at its end,
// one automatic summary per totalled column (the user may hide one for that group only) and the
// additional calculation lines of its sort line; the grand total prints the same automatic summaries
// and the request's own calculation lines. SummaryPagesLogic is one page of them (a group's, or the
// grand total's for group -1); SummaryCalcLogic is the dialog that adds or changes one calculation line.
// Both change the request object at once. Rows are list rows, numbered from 1.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace model {
class crqstcalcs;
class crqstitem;
class orequest;
}  // namespace model

namespace workbench {

class PanelHost;

// The group number of the grand total.
inline constexpr int kGrandTotal = -1;

inline constexpr const char* kGroupHeadingBefore = "Here are the current summary calculations for this group.";
inline constexpr const char* kTotalHeading = "Here are the grand total summary calculations displayed at the end of the report.";
inline constexpr const char* kGroupsLockedNote = "The request's owner has locked its groups.";
inline constexpr const char* kHiddenSuffix = " (hidden)";

// The automatic summary row of a column: its caption for a summary column, else a blank, the summary
// label (trimmed; "Sum" when it has none), " of " and the data item's name. The same on every page.
std::string autoSummaryText(const model::crqstitem& column);
// Whether a column is totalled: its Subtotal does not begin with "N".
bool totalled(const model::crqstitem& column);

// The "*" + group + "*" markers of a column's SubtotalHideOnGroups, read as whole markers.
bool hiddenOnGroup(const std::string& markers, int group);
std::string withGroupHidden(const std::string& markers, int group);
// Every marker of the group taken out.
std::string withGroupShown(const std::string& markers, int group);

class SummaryPagesLogic {
 public:
  // Opens the Summary Calculation dialog on (request, group, line; 0 to add) and returns when it closed.
  using DialogOpener = std::function<void(const std::shared_ptr<model::orequest>&, int group, int line)>;

  explicit SummaryPagesLogic(bool grandTotal = false) : nGroup(grandTotal ? kGrandTotal : 0), grandTotal_(grandTotal) {}

  std::shared_ptr<model::orequest> oRequest;
  int nGroup;
  // The column number of each automatic row.
  std::vector<int> aAutoItems;
  std::vector<std::string> autoRows, calcRows;
  std::string heading = kGroupHeadingBefore;
  // The current rows; 0 none.
  int autoRow = 0, calcRow = 0;

  DialogOpener openDialog;
  PanelHost* host = nullptr;  // told of every change; may be unset

  bool grandTotal() const { return grandTotal_; }
  // Fills the page for a request and group (a group of 0 does nothing; the grand-total page always works
  // on -1), or again for the stored ones.
  void Requery(const std::shared_ptr<model::orequest>& request, int group);
  void Requery();

  // The owner's calculation lines: the group's sort line's, or the request's for the grand total; nullptr
  // when the group names no group break.
  std::shared_ptr<model::crqstcalcs> calculations() const;
  bool locked() const;

  // ---- the button states
  bool hideEnabled() const;
  bool hideVisible() const { return !grandTotal_; }
  // "&Hide", or "&Show" for a hidden row.
  std::string hideCaption() const;
  bool addEnabled() const { return calculations() != nullptr && !locked(); }
  bool changeEnabled() const { return calcRow > 0 && calcRow <= static_cast<int>(calcRows.size()) && !locked(); }
  bool removeEnabled() const { return changeEnabled(); }

  // ---- the user's actions (each does nothing where its button is disabled)
  void selectAuto(int row) { autoRow = row; }
  void selectCalc(int row) { calcRow = row; }
  void hideShow();
  void add();
  void change();
  void remove();

 private:
  void changed();
  bool grandTotal_;
};

class SummaryCalcLogic {
 public:
  // The calculations offered, in their order.
  static const std::vector<std::string>& calculationNames();
  enum { kCount = 0, kWeightedAverage = 7 };
  // The offered calculation that a stored one stands for ("Avg" is "Average", "W-Avg" and "Weighted
  // Average" are "Weighted Average"); -1 for none.
  static int offeredIndex(const std::string& stored);

  // Opens on (request, group, line): false, with the reason in `refusal`, when the request's groups are
  // locked for the user or the group (or line) is not there.
  bool open(const std::shared_ptr<model::orequest>& request, int group, int line);

  std::shared_ptr<model::orequest> oRequest;
  int nItem = 0;
  std::shared_ptr<model::crqstcalcs> oItem;  // the owner's calculation lines
  int nCalcLine = 0;
  std::string refusal;

  // The data items of the "of" and weight lists.
  std::vector<std::string> items;
  int calculation = kCount;
  std::string ofItem, weightItem;
  bool addToAll = false;

  bool addToAllVisible() const { return nCalcLine == 0; }
  bool ofEnabled() const { return calculation != kCount; }
  bool weightVisible() const { return calculation == kWeightedAverage; }
  // Chooses a calculation; a count clears the "of" item.
  void choose(int index);
  // A line needs its data item, and a weighted average also its weight item.
  bool okEnabled() const;
  // Writes the line (or, with "Add to all groups", a line into every group break); false when OK is
  // disabled.
  bool ok();
  // Drops the references to the request and the owner.
  void close();
};

}  // namespace workbench
