#pragma once
// The classic filter list's driver (vxreqflt): it copies the request's filter lines into the rows of a
// list (filterrows.h), builds the pick list of the items that may be filtered on, shows the Request
// Filters form (vxreqflt_rdf of vxformsrdf) over one logic object, and when the form has closed reads the
// rows back into the filter values (flt_save). Qt-free; the form only shows the logic's state.
//
// The items that may be filtered on are the cursor VX_Filters, built and filled when it is not open
// (CreateFltCursor, FillFltCursor); each showing derives the pick list VX_FltTmp from it, with group
// filter rows for the request's aggregated items, which are deleted again when the list closes.
//
// In run-time mode (the filter of a request about to run) the rows are always saved unless the form was
// cancelled, ask texts read as the run-time ones, optional lines left unanswered become "Ignore" lines,
// and nothing marks the request as changed.
//
// VXREQFLT([runtime]) in the function registry runs the driver; the request editor's FILTER verb and the
// run-time prompt of a request whose whole filter is edited at run time call it by that name.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "editor/filters/filterlistvalues.h"
#include "editor/filters/filterrows.h"
#include "runtime/value/array.h"
#include "shell/forms.h"

namespace editor {

inline constexpr const char* kFilterCursor = "VX_Filters";
inline constexpr const char* kPickList = "VX_FltTmp";

// What the Request Filters form works on: the rows, the working values, the mode and how it ended.
class FilterListLogic : public shell::FormLogic {
 public:
  FilterListLogic(FilterListValues& values, std::shared_ptr<fl_pop> rows);
  std::string className() const override { return "vxreqflt"; }

  fl_pop& rows() noexcept { return *rows_; }
  FilterListValues& values() noexcept { return values_; }
  bool runtime() const { return FilterListValues::runtime(); }
  // The request may not be changed here: another user holds its row, or its filters are locked for this
  // user (never in run-time mode).
  bool locked() const;
  // OK and Cancel set how the form ended (fl_okcan); the form's close box sets neither.
  void ok() { FilterListValues::setOkcan("OK"); }
  void cancel() { FilterListValues::setOkcan("Cancel"); }
  std::string ended() const { return FilterListValues::okcan(); }
  // The rows the list keeps in view around the current one: 11 with large fonts, 13 in the wizard, else 15.
  int visibleRows() const;
  // The filter page's number among the editor's pages (for the wizard's page moves).
  static constexpr int kFilterPage = 3;

 private:
  FilterListValues& values_;
  std::shared_ptr<fl_pop> rows_;
};

// The driver. True when the lines were written back; in run-time mode also true when there was nothing
// to edit or no window could be shown (the run goes on with the lines as they are), false when cancelled.
// False, after a message, when no item can be filtered on.
bool vxreqflt(bool runtime = false);

// VX_Filters made empty (its six fields, tags on the deleted mark and on f_srtprf + f_key), replacing an
// open one; then filled with the items of Rpt_Ditem that may be filtered on and pass the preference
// set's item filter pg_fltrfltexpr (a pure expression over the item's row; an item it cannot be
// evaluated for is left out), for the action FILTER STRING only those of the filter-string alias.
void CreateFltCursor();
void FillFltCursor();

// Reads the rows back into the filter values when they changed (run-time mode: unless cancelled); true
// when written. A request that may not be changed here is not written.
bool flt_save();

// Opens the current line in the filter-line editor (VXFLTEDT of the function registry) as Edit does; in
// run-time mode a line that may not be modified only beeps. True.
bool fl_pos_val();

// The position (from 1) of the item's row in the pick list, found by aggregate and name (an aggregate
// "*Dict" by the name with a blank aggregate); 0 when absent.
size_t GetKeyno(std::string_view key, std::string_view aggregate);

// Edits the run's report heading rpt_head ("Heading", at most 249 characters); a heading holding "[" or
// "]" is refused with the run-time prompt's message and the old one kept.
void flt_Heading();

// Whether a non-empty element of the array names a data item that is itself an aggregate (rdi_aggreg).
bool Has_aggreg(const rt::Array& items);

// Drops the row list and the pick list and deletes the group rows of VX_Filters (sort prefixes up to
// "C"), as the driver does when the form has closed; the wizard's Finish calls it after its own save.
void dropFilterLists();

}  // namespace editor
