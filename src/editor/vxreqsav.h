#pragma once
// Saving the request being edited into the request table Rpt_Rqst: a plain save, a save under a new name
// (Save As, or the first save of a request without a name) and a rename. With the row go the six saved
// value groups, the layout pair under the new name, the output file's name, the group calculations that
// still resolve, and the request's name for a host that started the editor (the command table VX_Batch).

#include <string_view>

namespace editor {

// Saves the request; `save_as` not empty for a Save As. True when the row was written or there was nothing
// to write; false when the user cancelled, a name or a right was refused, or the row could not be locked,
// added or written, with nothing left half done: the row and the request values as they were, no layout
// file moved or copied. After a write the request table stands on the written row, still locked; after a
// refusal on the row it stood on. The selected work area and the table's filter are as they were.
bool vxreqsav(std::string_view save_as = {});

}  // namespace editor
