#pragma once
// vxrptype: the output page of the request editor. It copies the request's output values into working
// copies (the ot_ family), builds the output-type lists (the ty_ family), shows the output dialog
// (vxrptype_rdf, made by class name with an OutputTypes object as its logic) and, when the user keeps the
// changes, checks the report width and the grouping and copies the working copies back (load_changes).
// Qt-free: the dialog window belongs to the request editor's forms.

#include <string>
#include <string_view>
#include <vector>

#include "shell/forms.h"

namespace output {

// The nine main output types in list order, as stored.
const std::vector<std::string>& mainTypes();
// The sub-options of main type `n` (1 to 9) as stored, with a leading "\" on those shown disabled, under
// the current request type, rights and switches. Labels answer the display text of ot_label.
std::vector<std::string> subOptions(int n);

// The printer-entry rule: the entry of the installed-printer list for a stored printer name, and the name
// stored for an entry.
std::string printerEntry(std::string_view outPrinter);
std::string storedPrinter(std::string_view entry);

// The dialog's logic: what the window calls when the user picks a main type or a sub-option.
class OutputTypes : public shell::FormLogic {
 public:
  std::string className() const override { return "OutputTypes"; }
  // Fills ty_asubopt, ty_aisubopt and ty_nsubcnt for main type n (ty_nopt), and chooses the sub-option
  // the stored type names (1 when none does).
  void chooseMain(int n);
  // Sets ty_nsubopt, ot_type (main type, "-", sub-option) and ot_change.
  void chooseSub(int n);
  // Runs load_changes (before the actions that save the request first).
  bool loadChanges();
};

void vxrptype();
// What the driver does with choices kept after the dialog: the width check of a master/detail report,
// load_changes and the warning about groups in an output that is not a report. The request wizard's output
// step runs it itself before its Preview and Finish.
void keepOutputChoices();
// Copies the working copies back into the out_ values when anything differs; true.
bool load_changes();

}  // namespace output
