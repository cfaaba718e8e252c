#pragma once
// The editing entry: every editing of a request goes through vxreqedt. It prepares the current request
// values for the request's type, locks and loads a stored request's row, checks it against the
// dictionary, performs Save As without opening an editor, and otherwise opens the workbench form set on
// the request object (cross-tabs through the cross-tab entry). At the end the row's lock is released and
// the preference set and the request collection are loaded again. Registered as VXREQEDT.
//
// It reads the manager's verb rq_optbtn: a verb beginning "EDIT" or "SAVEAS" edits the row the request
// table Rpt_Rqst stands on; any other (the new-request verbs) a new request of the type rq_reqtype.
//
// When rq_wizard is true once the REQUEST SETUP hook has run (a site's configuration program sets it
// there), the editing is the guided request wizard instead: the loop shows its welcome window first, the
// first step (the Request Editor, for a cross-tab the cross-tab editor) whenever no step's verb is
// pending, and hands each step's verb to the dispatcher, which opens that step's page dialog.

namespace editor {

void vxreqedt();

}  // namespace editor
