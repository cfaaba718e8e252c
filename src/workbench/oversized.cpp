/*
 * Adjusts the dialog's default choices by two request properties.
 */
#include "workbench/oversized.h"

#include "model/lineitems.h"

namespace workbench {

OversizedStart oversizedStart(const rt::ObjectRef& request) {
  OversizedStart s;
  if (!request) return s;
  // The landscape choice keeps its default check; only its enabled state changes.
  if (model::numberProperty(request, "Orientation") == 2) s.landscapeEnabled = false;
  rt::Value fit;
  if (request->getProperty("FitToPage", fit) && model::isTrue(fit)) {
    s.autosizeChecked = true;
    s.autosizeEnabled = false;
  }
  return s;
}

}  // namespace workbench
