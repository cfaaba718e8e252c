#pragma once
// The request name rules. A request's name also becomes the name of its layout and output files, of its
// saved SQL text and of the cursor or array a run fills, so besides the character rules it may not be the
// alias of an open table, a device name, a query word, or the name of another request.

#include <string>
#include <string_view>

namespace editor {

// Whether `name` may be a request name. Unless Esc was the last key or the name is empty (both accepted
// at once, the name untouched), the name comes back trimmed, its blanks made "_" and padded to the
// request-name width, accepted or not. The first rule it breaks shows its one message. The selected work
// area and the request table's row and filter are as they were.
//
// `stored` is the name the edited request is stored under (empty for a new request): a name that reads
// as it (blanks around it and letter case aside) is no change and is accepted as it stands, so that a
// stored name such as "CARS IN STOCK" is never rewritten to "CARS_IN_STOCK" by merely passing its box.
bool vxvalnam(std::string& name, std::string_view stored = {});

// The same rules for a name about to be stored, whatever a window did before: no Esc bypass, an empty
// name refused, and cut to the request-name width. A request of that name is not refused here: whether
// it may be overwritten is asked by the save's own step.
bool validStoredName(std::string& name);

// Whether national letters are allowed (pg_intlnames) and the text's first character is one.
bool HighbitOK(std::string_view text);

// The width of the request-name column.
size_t requestNameWidth();

}  // namespace editor
