// The request manager window's find: the dialog vxsearch made by name, and the search results in the list.
#include "reqmgr/rmxreqmgr.h"
#include "reqmgr/vxsearch.h"
#include "ui/newobj.h"
#include "ui/showmodal.h"

namespace reqmgr {

void rmxreqmgr::findrequests() {
  std::unique_ptr<vxsearch> dialog = ui::newobjAs<vxsearch>("vxsearch", "rmxlib");
  if (!dialog) return;
  ui::showModal(*dialog);
  if (dialog->cresult.empty()) return;
  logic_.props().set("cLastSearch", rt::Value::text(dialog->cresult));
  logic_.fillfindresults();
  rq_readwhen();
}

}  // namespace reqmgr
