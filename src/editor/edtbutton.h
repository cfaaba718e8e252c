#pragma once
// The editor's verb dispatcher: performs the verb a window left in ed_optbtn. Verbs are texts in
// capitals; a verb matches a row when it begins with the row's word.

namespace editor {

// DONE ends the editing: ed_done set, the request row's lock released, the request table selected.
// "WIZARD WELCOME" returns at once; other verbs do nothing here.
void edt_button();

}  // namespace editor
