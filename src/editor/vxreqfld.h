#pragma once
// The Data Items page of the classic editor: which data items become the request's columns, in which
// order, with which aggregate in Summary requests, and which columns are hidden from the printed output.
//
// vxreqfld runs one visit: it prepares the two lists from the current request values, shows the window
// (vxreqfld_rdf of vxformsrdf over DataItemsForm) and, when the window was left with OK (or towards
// another page, not with Cancel) after a change or a move, writes the columns with the data-items commit.
// The visit's values are privates of the module, where the Group combo of the page finds them: fd_avail
// (the available rows, fd_avlcnt of them, fd_avlpos highlighted), fd_backup with fd_groups (every available
// row before a group filter, and each row's group), fd_selpop (the selected list), pf_lshowGroup (false for
// this visit when no item has a group) and the totals, flags and title. Also VXREQFLD in the function
// registry, for the editor's dispatcher.
//
// While the request's data-item lock applies to the user the visit is read-only: nothing can be added,
// removed, hidden or moved, and nothing is written.
//
// In the guided wizard (rq_wizard) the window is the wizard's second step with the page sprfldwiz; its
// Preview and Finish commit the page themselves and store the available list back into rq_keyavl.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/fieldrules.h"
#include "editor/windows/wizard.h"
#include "runtime/expr/expr.h"
#include "shell/forms.h"

namespace editor {

void vxreqfld();

// An item's group by the preference's expression (pf_groupfld), compiled once as a pure expression and
// evaluated while the data-item table stands on the item. An expression that cannot be used gives no
// group; its fault is reported once.
class ItemGroups {
 public:
  ItemGroups();
  // The group of the item of this name, trimmed; blank when the item is unknown or has none.
  std::string of(std::string_view itemName);

 private:
  void report(const std::string& message);
  std::optional<rt::Expr> expr_;
  std::string text_;
  bool reported_ = false;
};

// The page's state and the form's methods. Rows and positions count from 1; 0 is none.
class DataItemsForm : public shell::FormLogic {
 public:
  // Prepares the visit from the current request values and publishes it under the fd_ names.
  DataItemsForm();
  std::string className() const override { return "vxreqfld"; }

  // What the form shows.
  const std::string& title() const { return title_; }
  bool summary() const { return summary_; }
  bool readOnly() const { return readOnly_; }
  bool hideVisible() const;
  bool dictionaryVisible() const;
  const std::vector<std::string>& available() const { return avail_; }
  std::vector<std::string> selectedLines() const;
  size_t avlpos() const { return avlpos_; }
  size_t selpos() const { return selpos_; }
  static bool separator(std::string_view row);

  // show_it: the state of the buttons and the totals.
  struct Shown {
    bool countEnabled = false, okEnabled = true, hideEnabled = false;
    std::string hideCaption, line1Caption, line2Caption, total1, total2;
  };
  Shown show_it() const;
  // Whether the button of this aggregate ("Sum", "Avg", "Min", "Max", "Count") adds now.
  bool aggregateEnabled(std::string_view agop) const;
  // The description of the highlighted item (empty unless item descriptions are shown).
  std::string description() const;

  // Entering the lists: false when the list refuses the focus.
  bool avlwhen();
  void avlposwhen();
  bool selwhen();
  // The user moved the highlight or the current entry.
  void highlight(size_t row);
  void setCurrent(size_t pos);
  // The Group combo rebuilt fd_avail.
  void groupChanged();
  // Which list was entered last: "FD_AVLPOS", "FD_SELPOS" or blank.
  const std::string& wasVarread() const { return wasVarread_; }

  // The actions; false when nothing was done.
  bool fld_addone(std::string_view agop);
  bool fld_delone();
  bool fld_rptbtn();
  void fld_ditemedit();
  // Moves the entry at `from` to `to`; it keeps its number.
  bool moveEntry(size_t from, size_t to);

  // Leaving the page.
  void ok();
  void cancel();
  void unload();

  // The visit's result.
  const std::string& okcan() const { return okcan_; }
  bool changed() const { return change_; }
  // Whether the commit runs: `verbLeft` when the editor's verb is no longer the page's.
  bool writes(bool verbLeft) const;
  const std::vector<SelectedEntry>& entries() const { return entries_; }
  const WidthTotals& totals() const { return totals_; }

  // The wizard's step: whether it runs, its frame's state and its operations.
  bool wizard() const { return wizard_.has_value(); }
  WizardButtons wizardShown() const;
  WizardPage& steps() { return *wizard_; }

 private:
  void publish() const;
  void skipSeparators();
  bool hasRows() const;
  std::string highlightedRow() const;
  std::string availableRow(const FieldLine& entry) const;
  void insertInOrder(std::vector<std::string>& rows, const std::string& row, std::vector<std::string>* groups,
                     const std::string& group);

  FieldLinePositions at_;
  ItemGroups groups_;
  std::vector<std::string> avail_, backup_, groupOf_;
  std::vector<SelectedEntry> entries_;
  WidthTotals totals_;
  size_t avlpos_ = 0, wasavl_ = 0, selpos_ = 0, barcnt_ = 0;
  bool summary_ = false, readOnly_ = false, countok_ = true, change_ = false;
  std::string okcan_, title_, wasVarread_;
  std::optional<WizardPage> wizard_;
};

}  // namespace editor
