#pragma once
// The classic editor of a cross-tab request, "Request Editor" (class "vxxtbedt" of vxforms, made as
// vxxtbedt_rdf of vxformsrdf): the row item, the column item, the aggregate and its value item, the
// totals and both axis orders, on the editor page sprxtbedt or, in wizard mode (rq_wizard), on the wizard
// page sprxtbwiz. This is its logic, Qt-free: what each control shows and whether it can be used, and
// what each control's change does to the current request values. The window hands its outcome to the
// editor's dispatcher (edt_button) through ed_optbtn.
//
// Nothing in the program opens this window: the editing entry opens the workbench for every cross-tab
// request. A plug-in, a site's program or a test makes it by class name.
//
// The values the pages bind to are prepared when the logic is made: the aggregate lists gaagtypes (the
// words, those other than Count marked unchoosable with "\" when there is no value item to choose) and
// i_aagtypes (their vocabulary words), the chosen word i_agtype, the shown value item gcCalcFld, fld_cnt,
// the two order choices x_sort and y_sort (1 ascending, 2 descending), and wascalcfld and wascalckey,
// which remember the value item while Count is chosen. The item lists x_axis, y_axis and gaCalcFld are
// the request manager's.
//
// Locks: a part of the request whose lock flag applies to the user (model::partLocked: not the owner,
// not level "*", a stored request) is read-only here: its controls are disabled and its handlers change
// nothing. With all four parts locked only leaving the window is possible.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "editor/edtbutton.h"
#include "shell/forms.h"

namespace editor {

// What the window shows at a redraw.
struct CrossTabShown {
  std::array<std::string, 3> rowSamples, columnSamples;

  // Both pages.
  bool name = true, description = true, view = true, viewVisible = false;
  bool calcType = true, calcField = true, rowItem = true, columnItem = true;
  bool rowTotals = true, columnTotals = true, rowSort = true, columnSort = true;

  // The editor page.
  std::string output;
  std::array<std::string, 3> filters;
  bool filter = true, outputButton = true;
  bool run = true, preview = true, count = true, save = false, saveAs = true, showSql = true;
  std::string closeCaption = "\\<Close";
  bool closeAnswersEsc = false;

  // The wizard page: the step list ("\" in front of a step that cannot be chosen) and its buttons.
  std::vector<std::string> steps;
  bool next = true, back = true, finish = true, wizardPreview = true, cancel = true;
};

class ClassicCrossTabLogic : public shell::FormLogic {
 public:
  static constexpr const char* kCaption = "Request Editor";
  enum class Part { DataItems, Filters, Sorts, Output };

  // Prepares the bound values from the current request values.
  ClassicCrossTabLogic();
  std::string className() const override { return "vxxtbedt"; }

  bool wizard() const { return wizard_; }
  // The owner or level "*".
  bool fullRights() const;
  // The part's lock applies to the logged-on user.
  bool locked(Part part) const;
  // A name, a row and a column item, a value item unless Count, each one the lists offer, no two alike.
  bool ready() const;
  // The word of an unset item, "Choose a Value".
  static std::string unsetWord();

  // The redraw.
  CrossTabShown xtb_show() const;

  // The name, description and view boxes, after the box wrote its value. rq_name_val may put the stored
  // name back into rq_name (the box shows it again); false keeps the focus in the box.
  bool rq_name_val();
  void rq_desc_val();
  void rq_view_val();

  // The wizard's buttons. Each but wizfinish closes the window; wizfinish answers whether it does.
  void wizpreview();
  void wizcancel();
  void wiznext();
  void wizback();
  bool wizfinish();
  // A step of the step list (from 1) was chosen: true when the window closes for it (a later step).
  bool chooseStep(int position);

  // The handlers of the pages' controls, after the control wrote its value. The entry handlers ("when")
  // answer whether the control may be entered.
  void cbocalctypevalid();
  void cbocalcfldvalid();
  bool cbocalcfldwhen();
  void cboyaxisvalid();
  bool cboyaxiswhen();
  void cboxaxisvalid();
  bool cboxaxiswhen();
  void opgxsortclick();
  void opgysortclick();
  void chkrowsumsvalid();
  bool chkrowsumswhen();
  bool chkcolsumswhen();
  void chkcolsumsvalid();

  // A button of the editor page that closes the window with its verb (Filter and Output store it
  // themselves, the others through optbtn_val); closing does not cancel afterwards.
  void press(const std::string& verb);
  // Close: CANCEL after a change, else DONE.
  void close();
  // The window is unloading: outside wizard mode, unless a button chose the verb, it counts as Close.
  void Unload();

  // The editor's verb dispatcher that the wizard's Preview and Finish run.
  std::function<void()> dispatch = edt_button;

 private:
  void changed();
  bool dataItemsOpen() const;

  bool wizard_ = false;
};

}  // namespace editor
