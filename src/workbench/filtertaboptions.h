#pragma once
// The Filters tab's request-wide options without their widgets: Merge (Union), Top N, Omit Duplicates,
// Expand Search with the join check that keeps its state and the request's join lines in line with the
// tables the request uses, and the instructions and help text of the run-time prompt. Each option reads
// the request object when the tab is re-queried and writes into it as soon as the user changes it,
// followed by the host window's ShowChanges or a re-query of the form set.
//
// The union, Top N and join dialogs work on the current request values: the options fill them from the
// request (its refresh) before each call and copy the dialog's results back afterwards.
//
// While the request's filters are locked for the logged-on user, every option is disabled.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/value/value.h"
#include "workbench/panelhost.h"

namespace model {
class orequest;
}

namespace workbench {

inline constexpr const char* kUnionTip = "Combine this request with another of similar structure";
inline constexpr const char* kTopNTip = "Only view the top n results for your request";
inline constexpr const char* kTopNUnsortedTip = "Top N is only available when a report has been sorted";
inline constexpr const char* kDistinctTip = "Remove all exact duplicates from being displayed in this report";
inline constexpr const char* kJoinsTip = "Specify the way data will be related";
inline constexpr const char* kHelpEditTitle = "Text for Help with Ask at Runtime";
inline constexpr const char* kNoDistinctWithMemo =
    "You cannot choose Omit Duplicates if there are memo or general fields in the output.";

// The fields of the join lines cursor the join check makes: the full one without the long names, the
// description and the picture.
const std::vector<std::string>& joinCheckFields();

class FilterTabOptions {
 public:
  explicit FilterTabOptions(PanelHost* host = nullptr) : host_(host) {}
  void setHost(PanelHost* host) { host_ = host; }

  // Whether the Filters page is the tab frame's active page; unset, the tab stands alone and is shown.
  std::function<bool()> filtersPageActive;
  // The join options dialog; the outer-join options (editor::vxojopts) unless a caller puts another.
  // It answers false when the request's tables could not be joined, and "OK" or "CANCEL" in `answer`.
  std::function<bool(const rt::Value& caller, std::string* answer)> joinDialog;

  // Sets every option from the request; an empty pointer changes nothing.
  void Requery(std::shared_ptr<model::orequest> request);
  // The line editor opened or closed: the three option buttons are disabled while it is open.
  void setEditorOpen(bool open) { editorOpen_ = open; }
  const std::shared_ptr<model::orequest>& request() const noexcept { return request_; }

  // What the controls show.
  std::string runPrompt, runHelp;
  bool distinct = false;
  std::string topNTip() const { return sorted() ? kTopNTip : kTopNUnsortedTip; }
  // The preference set's switches: a button whose switch is off is hidden.
  bool unionAllowed() const;
  bool topNAllowed() const;
  bool joinsAllowed() const;
  bool unionEnabled() const { return request_ && !editorOpen_ && !locked(); }
  bool topNEnabled() const { return unionEnabled() && sorted(); }
  bool joinsEnabled() const { return unionEnabled() && joinsOn_; }
  bool distinctEnabled() const { return request_ && !locked(); }
  // The two captions, both boxes and Edit: only for a request with conditions asked at run time.
  bool promptEnabled() const;
  // The request's owner has locked its filters for the logged-on user.
  bool locked() const;
  // The reason the last action changed nothing, for the status line; empty when it went through.
  const std::string& status() const noexcept { return status_; }

  // Own properties: the data items the join check last ran for, and whether the Runtime Help box has
  // been typed in since it got the focus.
  int nFieldCount = 0;
  bool lDirty = false;

  // Merge (Union)... and Top N...: the dialog below `caller`, then its values into the request.
  void Union(const rt::Value& caller = {});
  void TopN(const rt::Value& caller = {});
  // Omit Duplicates changed by the user; answers the state the box shows afterwards.
  bool setDistinct(bool ticked);
  // The Runtime Prompt box is left with this text.
  void leavePrompt(const std::string& text);
  // The Runtime Help box: focused, typed in, left with this text.
  void helpFocused() { lDirty = false; }
  void helpTyped() { lDirty = true; }
  void leaveHelp(const std::string& text);
  // Edit: the zoom editor closed with this text (the new one after OK, the old one after Cancel).
  void helpEdited(const std::string& text);

  // The join check (Refresh of Expand Search): runs when the request's data items differ from those it
  // last ran for, the request table is open and the Filters page is active.
  void Refresh();
  // Expand Search...: the join options dialog, and on OK the request's join lines from its result.
  void ExpandSearch(const rt::Value& caller = {});

 private:
  bool sorted() const;
  void showChanges(bool titleOnly);
  bool dialogAvailable(const char* className, const char* what);
  void copyJoinsBack();

  PanelHost* host_;
  std::shared_ptr<model::orequest> request_;
  bool editorOpen_ = false;
  bool joinsOn_ = false;  // Expand Search's own state: the request uses more than one table
  std::vector<std::string> checkedItems_;  // the data item names the join check last ran for, in order
  std::string status_;
};

// Where the option buttons of the button row stand. Omit Duplicates ends at the list's right edge; to its
// left, right-aligned and `gap` apart, stand Merge (Union), Top N and Expand Search. A button whose
// switch is off takes no room. When the leftmost would start left of Delete's right edge they are laid
// out from there to the right; Merge (Union) goes when it then reaches Omit Duplicates, and Expand Search
// and Top N go too when there is still no room for them.
struct OptionButtonsIn {
  int listRight = 0, deleteRight = 0, gap = 4;
  int distinctWidth = 0, unionWidth = 0, topNWidth = 0, joinsWidth = 0;
  bool unionAllowed = true, topNAllowed = true, joinsAllowed = true;
};
struct OptionButtonsOut {
  int distinctLeft = 0, unionLeft = 0, topNLeft = 0, joinsLeft = 0;
  // False: the button has no room in this layout and is hidden until a later one finds room.
  bool unionRoom = true, topNRoom = true, joinsRoom = true;
};
OptionButtonsOut optionButtonsLayout(const OptionButtonsIn& in);

// The two prompt rows: the Runtime Prompt box from `boxLeft` to 5 pixels short of the list's right edge,
// Edit at its right end on the row below, and the Runtime Help box ending 5 pixels before Edit, at least
// 100 pixels wide.
struct PromptRows {
  int promptWidth = 0, editLeft = 0, helpWidth = 0;
};
PromptRows promptRowsLayout(int boxLeft, int listRight, int editWidth);

}  // namespace workbench
