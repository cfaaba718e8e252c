#pragma once
// The request table as an editing holds it: open as Rpt_Rqst, its current row the request being edited,
// locked by the editing for as long as it runs.

#include <cstdint>
#include <string>
#include <string_view>

namespace rt {
class WorkArea;
}

namespace editor {

// The request table when it is open, or nullptr.
rt::WorkArea* requestTable();
// The request table when it stands on a row, or nullptr.
rt::WorkArea* requestRow();
// Selects the request table when it is open.
void selectRequestTable();
// Lets go of the lock on the current request row, when the table stands on one.
void releaseRequestLock();

// The request of a name (compared trimmed, in capitals) as the request table holds it, seen without its
// filter: its row (0 when there is none), title and owner, trimmed. The table's row and filter stay.
struct StoredRequest {
  uint32_t row = 0;
  std::string description, owner;
};
StoredRequest findStoredRequest(std::string_view name);

}  // namespace editor
