#pragma once
// What the "Choose Report Set" window shows beyond the list and what its buttons do, without a screen:
// the column headings cut from pg_prfhdr2, which buttons are shown for the user's rights, whether Use at
// Startup applies to the selected row, and the buttons' actions. Each action checks its right again when
// it acts, so a button that is reached while it should be hidden does nothing. Choosing a set and moving
// in the list are the chooser's own (model::PrefChooser).

#include <memory>
#include <string>
#include <vector>

#include "model/preferences.h"
#include "shell/forms.h"

namespace maintenance {

class PrefChooserWindow : public shell::FormLogic {
 public:
  explicit PrefChooserWindow(std::shared_ptr<model::PrefChooser> chooser);
  std::string className() const override { return "vxpkpref"; }

  model::PrefChooser& chooser() const { return *chooser_; }
  const std::vector<model::PrefRow>& rows() const noexcept { return rows_; }

  // The heading line above the list (pg_prfhdr1) and the three column headings (pg_prfhdr2 cut at the
  // report-set column and the width of the user id).
  std::string heading() const;
  std::vector<std::string> columnHeadings() const;

  // The row selected when the window opens (1-based): the loaded set's, else the first.
  int firstRow() const;
  bool editShown() const;     // "Edit...": administrator program present, opened from the request manager, right
  bool startupShown() const;  // "Use at Startup": opened from the request manager, right, more than one set
  bool startupEnabled(int row) const;  // unless the row is the start-up set

  void select(int row);  // VXPREFER follows the row
  void ok(int row);      // OK, a double click, confirming the row
  // "Edit...": false (nothing set) without the right or the program.
  bool edit();
  // "Use at Startup" on the row: asks, writes KELVANE.INI and rebuilds the list. False when refused,
  // declined or the file could not be written; the start-up set is then as it was.
  bool useAtStartup(int row);

 private:
  bool startupRight() const;
  std::shared_ptr<model::PrefChooser> chooser_;
  std::vector<model::PrefRow> rows_;
};

}  // namespace maintenance
