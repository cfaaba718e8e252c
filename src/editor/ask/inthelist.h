#pragma once
// The In the List picker without its screen. InTheListPanel is the two-list panel (aarinthelistcontainer):
// the available values, the chosen ones, Add, Remove, double clicks and drops, and an optional limit on the
// number of chosen values. InTheListPicker is the dialog around it (aarinthelistform), opened by
// vxinthelist; DateListPicker is the date list dialog (vxinthedatelist). The windows (inthelistwindows.h)
// only show them.
//
// The available values may come from a paged value source: a page is taken in as the list is scrolled,
// values already chosen are left out, and a value removed from the chosen list goes back to its sorted
// place. Values are compared without regard to case and trailing blanks.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/ask/datedropdown.h"
#include "shell/valuesource.h"

namespace editor {

// The lines of a text, one value a line (a carriage return, a line feed or both end a line); empty
// lines are skipped.
std::vector<std::string> valueLines(std::string_view text);
// Values each followed by a carriage return.
std::string valueText(const std::vector<std::string>& values);

// One list of the panel: its entries in the order shown and which of them are highlighted.
class PanelList {
 public:
  explicit PanelList(std::string name) : name_(std::move(name)) {}
  const std::string& name() const noexcept { return name_; }
  const std::vector<std::string>& entries() const noexcept { return entries_; }
  size_t size() const noexcept { return entries_.size(); }
  bool sorted = true;

  bool highlighted(size_t row) const { return row < marks_.size() && marks_[row]; }
  void highlight(size_t row, bool on = true);
  void clearHighlights();
  std::vector<std::string> highlightedEntries() const;

  // The first entry equal to `item` (case and trailing blanks aside); -1 when none.
  long find(std::string_view item) const;
  // Adds an entry, in its sorted place when the list is sorted, else at the end.
  void add(const std::string& item);
  void insert(size_t row, const std::string& item);
  bool remove(std::string_view item);
  void clear();
  void sort();

 private:
  std::string name_;
  std::vector<std::string> entries_;
  std::vector<bool> marks_;
};

class InTheListPanel {
 public:
  InTheListPanel();

  PanelList lstAvailable{"lstAvailable"};
  PanelList lstSelected{"lstSelected"};
  bool lWarningGiven = false;

  // The chosen values in the order of choosing, and as text (each followed by a carriage return).
  const std::vector<std::string>& chosen() const noexcept { return chosen_; }
  std::string Selected() const { return valueText(chosen_); }

  long nLimit() const noexcept { return limit_; }
  // Stores the limit: a limit of 2 sorts the chosen list and shows From and To.
  void setNLimit(long limit);
  bool fromToVisible() const noexcept { return limit_ == 2; }

  // The operations of the panel.
  void addavailable(const std::string& item);
  void clearavailable();
  // False when the limit refused the item.
  bool addselected(const std::string& item);
  void removeselected(const std::string& item);
  void clearselected();
  void removeavailable(const std::string& item);
  void removefromlist(const std::string& item, PanelList& list);
  void addmultipletoselected();
  void removemultiplefromselected();

  // What the user does: Add, Remove, a double click on an entry, and a drop of highlighted entries onto a
  // list from the list named `from` (acted on only when it is the other list). A drop answers whether it
  // was taken.
  void add() { addmultipletoselected(); }
  void remove() { removemultiplefromselected(); }
  void doubleClickAvailable(size_t row);
  void doubleClickSelected(size_t row);
  bool drop(const PanelList& onto, std::string_view from);

  // The available values from a paged source: the first page is taken in at once, further pages by
  // fetchMore as the list is scrolled. The panel closes the source when it goes or is given another.
  void setAvailableSource(std::shared_ptr<shell::ValueSource> source);
  bool canFetchMore() const;
  void fetchMore();
  void closeSource();

  // The limit message; replaced by tests and windows that show it otherwise.
  std::function<void(long limit)> showLimit;

 private:
  bool allows() const { return limit_ <= 0 || static_cast<long>(chosen_.size()) < limit_; }
  void warn();
  bool wasChosen(std::string_view item) const;
  std::vector<std::string> chosen_;
  long limit_ = 0;
  std::shared_ptr<shell::ValueSource> source_;
};

// Shows "You may only have N items selected." under the title "Filter Selection".
void showSelectionLimit(long limit);

// The picker dialog aarinthelistform.
class InTheListPicker {
 public:
  // The arguments of vxinthelist: the available values as text (one a line) or as a paged source, the
  // chosen values one a line, the limit (0 none) and whether the lists stay unsorted.
  struct Arguments {
    std::string available;
    std::shared_ptr<shell::ValueSource> source;
    std::string selected;
    long limit = 0;
    bool noSort = false;
  };
  explicit InTheListPicker(const Arguments& args);

  InTheListPanel Interface;
  std::string Caption = "In The List";
  std::string cOriginalSelected;

  // OK answers the chosen values; Cancel, Esc and the close box the selection it was opened with.
  void ok();
  void cancel();
  void closeBox() { cancel(); }
  bool closed() const noexcept { return closed_; }
  bool accepted() const noexcept { return accepted_; }  // closed by OK
  const std::string& Selected() const noexcept { return answer_; }

 private:
  std::string answer_;
  bool closed_ = false, accepted_ = false;
};

// The date list dialog vxinthedatelist: dates picked one at a time into a sorted list.
class DateListPicker {
 public:
  DateListPicker(std::string_view available, std::string_view selected);

  PanelList lstSelected{"lstSelected"};  // in date order
  std::string Caption = "In the List";
  DateDropDown ctlDate;  // the date picker; today at first

  // Add: the picker's date as date text; Remove: the highlighted dates; a double click one date.
  void add();
  void remove();
  void doubleClickSelected(size_t row);
  std::string Selected() const { return valueText(chosen_); }

  void ok();
  void cancel();
  bool closed() const noexcept { return closed_; }
  const std::string& answer() const noexcept { return answer_; }

 private:
  void take(const std::string& text);
  void drop(std::string_view text);
  std::vector<std::string> chosen_;
  std::string original_, answer_;
  bool closed_ = false;
};

// Opening the dialogs modally. The windows install these at load time; with none (a run without a
// screen) a picker answers the selection it was opened with. Each setter answers the runner it replaced.
using InTheListRunner = std::function<void(InTheListPicker&)>;
using DateListRunner = std::function<void(DateListPicker&)>;
InTheListRunner setInTheListRunner(InTheListRunner runner);
DateListRunner setDateListRunner(DateListRunner runner);

// Shows a picker modally until it closes (a picker left open is cancelled).
void runPicker(InTheListPicker& picker);

// The pickers as callers open them; each answers the chosen values one a line.
std::string vxinthelist(const InTheListPicker::Arguments& args);
std::string vxinthelist(const std::string& available, const std::string& selected, long limit = 0,
                        bool noSort = false);
std::string vxinthedatelist(const std::string& available, const std::string& selected);

}  // namespace editor
