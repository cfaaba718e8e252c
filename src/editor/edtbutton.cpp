#include "editor/edtbutton.h"

#include <string>

#include "editor/requesttable.h"
#include "editor/requestvalues.h"
#include "model/textrules.h"
#include "reqmgr/state.h"
#include "runtime/expr/chars.h"

namespace editor {

void edt_button() {
  const std::string verb = rt::chars::upper(rt::chars::trim(reqmgr::ManagerState::edOptbtn()));
  if (model::beginsWith(verb, "WIZARD WELCOME")) return;
  if (model::beginsWith(verb, "DONE")) {
    RequestValues().setFlag("ed_done", true);
    releaseRequestLock();
    selectRequestTable();
  }
}

}  // namespace editor
