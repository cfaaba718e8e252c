#pragma once
// The "Page Width Exceeded" dialog without its widgets: how its three choices start for a request. The
// answer itself is ui::oversizedAnswer (ui/wrapperforms.h), which joins the choices as the opener reads
// them. Qt-free.

#include "runtime/value/value.h"

namespace workbench {

struct OversizedStart {
  bool autosizeChecked = false;  // "Autosize the font"
  bool autosizeEnabled = true;
  bool landscapeChecked = true;  // "Change page orientation to landscape"
  bool landscapeEnabled = true;
  bool line2Checked = false;  // "Place this item ... on the second line"
};

// A request already in landscape (Orientation 2) offers no turn to landscape, and one that fits its
// page (FitToPage) has the autosize choice made and fixed. Without a request every choice is open.
OversizedStart oversizedStart(const rt::ObjectRef& request);

}  // namespace workbench
