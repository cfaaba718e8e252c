#include "editor/requesttable.h"

#include "runtime/runtime.h"
#include "runtime/session/session.h"

namespace editor {

rt::WorkArea* requestTable() {
  rt::WorkArea* a = rt::session().find("Rpt_Rqst");
  return a && a->used() ? a : nullptr;
}

rt::WorkArea* requestRow() {
  rt::WorkArea* a = requestTable();
  return a && !a->eof() ? a : nullptr;
}

void selectRequestTable() {
  if (rt::WorkArea* a = requestTable()) rt::session().select(a->number());
}

void releaseRequestLock() {
  if (rt::WorkArea* a = requestRow(); a && a->isRLocked(a->recno())) a->unlock(a->recno());
}

}  // namespace editor
