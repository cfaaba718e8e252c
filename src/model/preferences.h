#pragma once
// The preference set a run works with: opening the preference-set table VXPREFER, choosing the row,
// loading it into the pf_ values that every routine reads (with its folders normalised and checked, the
// logged-on user's rights laid over it and its remote data source connected), the chooser with which a
// user switches sets, and the folder check that asks for a replacement of a missing folder.
//
// The main loop loads the set at the start of every pass; the request manager's report-set command calls
// the chooser and then asks the main loop for another pass, which loads the chosen set.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "shell/forms.h"

namespace model {

// Opens VXPREFER (or takes it as the host, the configuration program or an earlier pass left it) and
// positions it on a row; false after a message saying why. Keeps vx_prefdbf, vx_prefflt and vx_homedir
// so that a later pass opens the same table again. The configuration program may set vx_prefok false in
// its "PREFERENCE FILE SETUP" hook to stop the opening.
bool open_pref();

// Loads the set: the command row's prefset (the first set in name order whose name begins with it; a
// name that no set's name begins with is refused), else the table's current row. False when the run
// cannot go on with it.
bool load_prefs();

// Checks a folder: true when it exists. Without a label nothing is shown.
bool vxchkdir(std::string_view folder);
// Checks a folder and asks for another while it is missing: the folder in its normal form (a full path
// ending in a separator), the replacement the user picked and confirmed, or empty text when the user
// refused. `label` is "Reports", "Forms", "Output" or "Server Result Set".
std::string vxchkdir(std::string_view folder, std::string_view label);

// One set of the chooser's list: name, owner, department, and "Use at startup" for the start-up set.
using PrefRow = std::array<std::string, 4>;

// Builds the chooser's list (also into the named array laprefs): every set of VXPREFER in its order and
// filter that names its request, relationship and data-item files; a set that lacks one is left out of
// the list and left in the table as it is. The table returns to the row it was on.
std::vector<PrefRow> load_pfpop();

// The "Choose Report Set" window's logic (window class vxpkpref_rdf): the list, the row of the current
// set, and what the window's buttons do to VXPREFER and to the answer values pk_okcan and pk_prefmnt.
class PrefChooser : public shell::FormLogic {
 public:
  PrefChooser(std::vector<PrefRow> rows, bool fromManager, int current);
  std::string className() const override { return "PrefChooser"; }

  const std::vector<PrefRow>& rows() const noexcept { return rows_; }
  bool fromManager() const noexcept { return fromManager_; }
  int current() const noexcept { return current_; }  // 1-based; 0 when the current set is not listed

  // Moving in the list: VXPREFER goes to the set of the row (1-based).
  void highlight(int row);
  // OK, a double click or leaving the list: the set of the row becomes the choice.
  void accept(int row);
  // "Edit...": the sets are to be edited in the administrator program.
  void editSets();

 private:
  std::vector<PrefRow> rows_;
  bool fromManager_;
  int current_;
};

// The chooser: true when a set was chosen (VXPREFER then stands on it) or the sets were opened for
// editing; false when the set forbids choosing, there is no set, the window is not available or the
// user cancelled. With `pickIfOne` a single set is chosen without the window. `title` is not shown: the
// window has its own caption.
bool vxpkpref(std::string_view title = {}, bool pickIfOne = false, bool fromManager = false);

}  // namespace model
