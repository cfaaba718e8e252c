#pragma once
// The grouping options window of the classic editor: the user adds calculations to the footers of the
// request's groups and of its grand total, sets the groups' format options, moves lines between groups
// and removes them. It is reached by the editor's SORT OPTIONS verb and by the Options button of the Sort
// Options window.
//
// vxreqcal runs one visit: it makes the cursors of the visit (VX_Queried, the request's own items for
// calculations; VX_Select, the working lines; VX_Formats, the six format options), limits Rpt_Ditem to
// numeric items on top of its filter, shows the window (vxreqcal_rdf of vxformsrdf over CalcOptionsForm)
// and, when the window was left with OK after a change, writes the cal_ values with the commit of the
// group rules. While it runs, the window-placement hook (OnWndDisplay) warns when a grouped request does
// not go to a report. Also VXREQCAL in the function registry, for the editor's dispatcher.
//
// Rights: without pf_grpopt the window shows only the formatting view, without pf_brkopt only the
// calculations view; with neither (and below level "*"), or while the request's sort lock applies to the
// user, it opens read-only with OK disabled. The commit keeps the lines of a kind the user may not change
// as they were on entry.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/grouprules.h"
#include "editor/stackedfilter.h"
#include "shell/forms.h"

namespace editor {

void vxreqcal();

// The module's answer to the window-placement hook: the groups warning for a grouped request whose output
// is not a report.
void warnGroupsUnsupported();
// The warning that groups may not be supported by this output type.
void tellGroupsUnsupported(std::string_view outType);
// The caption of the choice of the request's own items: an access key and the message "In Request" with
// the request word.
std::string requestItemsCaption();

// One line of the selected list: its item number and its text.
struct CalcListLine {
  size_t number = 0;
  std::string line;
  bool operator==(const CalcListLine&) const = default;
};

// The selected list with its highlight (from 1; 0 none) and the highest item number given.
struct CalcList {
  std::vector<CalcListLine> lines;
  size_t selpos = 0;
  size_t barno = 0;
};

// Keeps the list in shape after a click or a move: the innermost group's break line first, the break
// lines in their order, and every other line indented for the group of the nearest break line above it.
// A format line other than "New page" that reached the grand total goes back before the grand total's
// break line, indented for the outermost group; true when that happened (the caller shows the message).
// Every line moved or rebuilt takes a new item number. `rules` gives the visible width and the number of
// groups.
bool cal_selwhen(CalcList& list, const CalcWorkingLines& rules);

// The window's state and the form's methods.
class CalcOptionsForm : public shell::FormLogic {
 public:
  enum View { c_calcs = 1, c_formats = 2, c_all = 3 };

  // The entry of the visit: the dialog values, the cursors, the list and the title.
  CalcOptionsForm();
  // finish() when it did not run.
  ~CalcOptionsForm() override;
  CalcOptionsForm(const CalcOptionsForm&) = delete;
  CalcOptionsForm& operator=(const CalcOptionsForm&) = delete;
  std::string className() const override { return "vxreqcal"; }

  // A row of the available list as the table in use shows it.
  struct AvailableRow {
    std::string shown;        // the row's name without a leading backslash
    std::string key, agop;    // what a calculation on it is made on
    std::string format;       // the option of a format row
    bool separator = false;   // a name beginning with a backslash
  };

  // Init: the rights, the view they leave, the caption of the request's items and the message line.
  void cal_readwhen();
  // Refresh: the captions and choices of the view, the table of the available list, its rows again.
  void cal_show();
  // Whether the available list takes the focus, after the kind buttons were decided.
  bool cal_avlwhen();

  // The user's acts; false when nothing was done.
  bool chooseView(int view);             // opgOptionType
  bool choosePickFrom(int pckfrm);       // opgAvailable
  bool chooseAddTo(int addto);           // opgSelected
  void highlightAvailable(size_t row);   // a row of the available list
  bool availableActivated();             // Enter or a double click on the available list
  bool cal_addone(std::string_view kindOrOption);
  bool cal_delone();
  void select(size_t pos);               // a click on the selected list
  bool moveLine(size_t from, size_t to); // a drag or Ctrl+Up, Ctrl+Down
  void ok();
  void cancel();

  // The end of the visit: the filter of Rpt_Ditem back, the commit after OK with a change, the cursors
  // closed and the work area of the entry selected again. Done once.
  void finish();

  // What the window shows.
  const std::string& title() const { return cl_title; }
  const std::string& availablePrompt() const { return cl_avlprmt; }
  const std::string& selectedPrompt() const { return cl_selprmt; }
  const std::string& requestItemsCaption() const { return requestItemsCaption_; }
  const std::vector<AvailableRow>& available() const { return rows_; }
  const std::vector<CalcListLine>& selected() const { return list_.lines; }
  size_t avlpos() const { return cl_avlpos; }
  size_t selpos() const { return list_.selpos; }
  int view() const { return wl_.cl_opt; }
  int pickFrom() const { return cl_pckfrm; }
  int addTo() const { return wl_.cl_addto; }
  size_t groups() const { return wl_.cl_grpcnt; }
  bool viewEnabled(int view) const;
  bool availableEnabled() const;
  bool pickFromEnabled() const;
  bool addToEnabled() const;
  bool kindEnabled(std::string_view kind) const;
  bool okEnabled() const { return okEnabled_; }
  bool readOnly() const { return readOnly_; }
  bool changed() const { return cl_change; }
  const std::string& okcan() const { return cl_okcan; }
  // The visible part of a list line.
  std::string visible(const std::string& line) const;

  // The window-placement hook reached the module's window.
  void displayed();

  // The weight dialog and the header-lines question; the program's windows unless replaced.
  WeightWindow weights;
  std::function<int()> headerLines;

 private:
  void load_popup();
  void unload_popup();
  void requery();
  void selectAvailableTable();
  const AvailableRow* currentRow() const;
  bool place(const CalcLine& line);
  void keepUnchangeable();
  bool mayCalcs() const { return mayCalcs_ && !readOnly_; }
  bool mayFormats() const { return mayFormats_ && !readOnly_; }

  CalcWorkingLines wl_;
  CalcList list_;
  std::vector<size_t> cl_grpbars;  // per group (from 1), the item number of its break line
  std::vector<CalcLine> entryLines_;
  std::vector<AvailableRow> rows_;
  std::string avlTable_;
  int cl_pckfrm = 1, cl_waspckfrm = 1;
  size_t cl_avlpos = 1, cl_keylen = 28;
  bool cl_change = false, summary_ = false;
  bool mayCalcs_ = true, mayFormats_ = true, readOnly_ = false, okEnabled_ = true;
  std::string cl_okcan, cl_title, cl_avlprmt, cl_selprmt, requestItemsCaption_;
  std::optional<StackedFilter> numericOnly_;
  int formerArea_ = 0;
  bool finished_ = false;
};

}  // namespace editor
