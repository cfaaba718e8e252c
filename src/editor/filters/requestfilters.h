#pragma once
// What the Request Filters form and its filter pages decide: which buttons show and which are enabled for
// the current line, the list changes of Edit, Add, Or, the parentheses and Delete, the OK checks, Cancel,
// the Top N, Union, Ask at Runtime Options and Dictionary buttons, and the request wizard's step buttons.
// It works on the logic object the classic list's driver hands the form (FilterListLogic) and on the
// list's working values; Qt-free, so the window only shows this state and passes clicks on.
//
// A request that may not be changed here (another user holds it, or its filters are locked for this
// user) shows its lines read-only: nothing that changes the filter is enabled, and what a click would
// change is refused as well.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/edtbutton.h"
#include "editor/filters/vxreqflt.h"
#include "model/filtergroup.h"

namespace editor {

// Which controls the page shows; decided when the form opens.
struct FilterPageShown {
  bool parens = false, distinct = false, aarOptions = false, unionButton = false, topN = false,
       dictionary = false, heading = false, runHelp = false;
};

// Which controls are enabled, and where the focus goes.
struct FilterPageState {
  bool list = true, edit = false, add = false, orLine = false, open = false, close = false, del = false;
  bool ok = true, cancel = true;
  bool distinct = true, aarOptions = true, topN = true, unionButton = true;
  bool next = true, back = true, finish = true, preview = false;
  enum class Focus { Keep, List, Ok, Add } focus = Focus::Keep;
};

// Runs the filter-line editor (VXFLTEDT of the function registry) on the working line; false when the
// program has none.
bool runLineEditor();

class FilterPageLogic : public shell::FormLogic {
 public:
  static constexpr const char* kCaption = "Request Filters";
  static constexpr const char* kStepText = "Limit the Request Output by adding Filters";
  static constexpr const char* kRequiredAsk = "Required Ask at Runtime";
  static constexpr int kExplanation = 9;

  explicit FilterPageLogic(std::shared_ptr<FilterListLogic> list);
  std::string className() const override { return wizard_ ? "sprfltwiz" : "sprreqflt"; }

  FilterListLogic& list() const { return *list_; }
  fl_pop& rows() const { return list_->rows(); }
  bool runtime() const { return list_->runtime(); }
  bool locked() const { return list_->locked(); }
  bool wizard() const { return wizard_; }
  bool closeBox() const { return !wizard_; }
  const FilterPageShown& shown() const noexcept { return shown_; }
  const FilterPageState& state() const noexcept { return state_; }
  // While a line is being added no row looks selected.
  bool adding() const noexcept { return adding_; }
  // Run after every change the window must show (rows, current line, enabled states).
  std::function<void()> onChange;
  // The editor's verb dispatcher the wizard's Finish runs.
  std::function<void()> dispatch = edt_button;
  // The filter-line editor Edit and Add run; without one they beep.
  std::function<bool()> editLine = runLineEditor;

  // The form's start (Init): the message line, the rules that do not change while it is open, the
  // buttons.
  void start();
  // The buttons for the current state; `listFocused` skips the list's entry check.
  void flt_show(bool listFocused = false);
  // The list's entry check: keeps the group bar between record and group lines and sets the buttons for
  // the current line; whether there is one.
  bool fl_pos_whn();
  // The list's selection moved to `position`.
  void select(size_t position);
  // A row dragged from one position to another (Ctrl+Up and Ctrl+Down move the current row by one); the
  // entry check then puts a line that left its side of the group bar back.
  void moveRow(size_t from, size_t to);
  void moveCurrent(int by);

  // Edit, Add, Or and Delete ("MODIFY", "ADD", "OR", "DELETE").
  void fl_opt_val(std::string_view option);
  void flt_add();
  void flt_del();
  void flt_or();
  void flt_parens(std::string_view kind);
  // The OK checks; true when the lines may be kept.
  bool fl_okcan_val();
  // OK and Cancel; true when the form closes.
  bool okPressed();
  void cancelPressed();
  // The form is unloading however it was closed.
  void unload();

  void setDistinct(bool on);
  void aarOptions();
  void flt_topten();
  void flt_union();
  void flt_ditemedit();
  void heading();
  void runHelp();
  void help();

  // The wizard's steps and the one this page is.
  std::vector<std::string> steps() const;
  int step() const;
  // Next, Back and Finish: true when the form closes.
  bool wiznext();
  bool wizback();
  bool wizfinish();
  void wizcancel();
  // The step list's entry at `position` (from 1) was chosen: true when the form closes.
  bool wizstep(int position);

 private:
  // Runs the line editor with the form's buttons disabled meanwhile.
  bool runEditor();
  bool crossTab() const;
  bool leavePage(std::string_view crossTabVerb, int page);
  void changed();
  void lineButtons();
  void keepGroupBar();
  void restoreIfWrittenBack();
  // Back to the request manager's page when the editor was opened from it (`fromWizard`: also in the
  // wizard); never at run time.
  void backToManager(bool fromWizard);
  void beep() const;
  static double now();

  std::shared_ptr<FilterListLogic> list_;
  bool wizard_ = false, adding_ = false, wroteBack_ = false;
  FilterPageShown shown_;
  FilterPageState state_;
  // The request's lines when the form opened, for a Cancel after Top N or Union wrote the list back.
  std::vector<model::FilterLine> openedLines_;
  model::FilterSettings openedSettings_;
};

}  // namespace editor
