#pragma once
// The editor's verb dispatcher: performs the verb a window left in ed_optbtn. Verbs are texts in
// capitals; a verb matches a row of the dispatcher's table when it begins with the row's word (SAVE
// alone must match exactly), and the first row that matches acts.
//
// The page dialogs of the classic editor are reached by name through the function registry (VXREQFLD,
// VXLBLFLD, VXREQSRT, VXREQCAL, VXFLTOPT, VXOJOPTS, VXREQFLT, VXEDTSQL); until one is registered its verb
// says once that the page is not available yet and changes nothing. The save is VXREQSAV when a routine
// of that name is registered, else the editor's own vxreqsav; the manager's dispatcher is RQ_BUTTONS when
// registered, else reqmgr::rq_buttons; runs go through VXREQRUN.
//
// A save that fails or is cancelled stops RUN, PREVIEW, COUNT and SQL before anything runs. REQMGR whose
// save fails leaves the editing open, so that no change is lost without a word. EDIT DATA ITEMS needs the
// right to edit data items (pf_ditemok or level "*"), SORT OPTIONS one of the grouping rights
// (pf_grpopt, pf_brkopt or level "*").

#include <string>
#include <string_view>

namespace editor {

// Performs the verb in ed_optbtn; may set ed_done.
void edt_button();

// The editor's own optbtn_val: stores the verb in ed_optbtn and answers true. The windows of the editor
// call it directly; the manager's routine of the same name stores rq_optbtn instead.
bool optbtn_val(std::string_view btn_text);

// The data item handed to the dictionary editor: for a cross-tab request the value input's text
// (gccalcfld) while the cross-tab window says that input has the focus (xtb_valfocus true), else the
// first slot fld_key 1; for other requests fld_key 1, or "".
std::string xtb_ditem();

// Shows a problem that stops an editing step, in a box with the program's title.
void tellStop(const std::string& text);

// Does nothing; the classic filter editor calls it before it prepares the data view.
void fnHideMe();

}  // namespace editor
