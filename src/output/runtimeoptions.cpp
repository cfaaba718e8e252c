// The "Runtime Options" window's logic.

#include "output/runtimeoptions.h"

#include <algorithm>
#include <vector>

namespace output {

// Does nothing without a request object; the answer of Refresh is dropped.
void RuntimeOptions::ok() {
  rt::Value ignored;
  if (orequest) orequest->callMethod("Refresh", {}, ignored);
}

// A 400 by 300 form with a 500 wide interface and 80 by 25 buttons becomes 500 wide: Cancel at
// 415, OK at 330, both at 270, interface 265 high.
RuntimeLayout layoutRuntime(int formWidth, int formHeight, bool hasInterface, int interfaceWidth, int buttonWidth,
                            int buttonHeight) {
  RuntimeLayout l;
  l.formWidth = hasInterface ? std::max(formWidth, interfaceWidth) : formWidth;
  l.cancelY = l.okY = formHeight - buttonHeight - 5;
  l.cancelX = l.formWidth - buttonWidth - 5;
  l.okX = l.cancelX - buttonWidth - 5;
  if (hasInterface) {
    l.interfaceWidth = l.formWidth;
    l.interfaceHeight = std::max(0, l.okY - 5);
  }
  return l;
}

}  // namespace output
