#pragma once
// The logic of the "Runtime Options" window (vxruntime): the request it was opened for, whether it was
// cancelled, what OK does to the request object, and where the window puts its interface container and
// its two buttons. Qt-free; the window is vxruntime.h.

#include <string>

#include "runtime/value/value.h"

namespace output {

class RuntimeOptions {
 public:
  // The request object (empty at first) and the cancel flag (false at first).
  rt::ObjectRef orequest;
  bool lcancel = false;
  // OK: the request object loads its current values (its Refresh method).
  void ok();
  // Cancel or Esc.
  void cancel() { lcancel = true; }
  // The interface asks for the request to be queried again: its Requery with the request.
  void requery() {}
  // Changes shown elsewhere do not concern this window.
  void showchanges(bool, bool) {}
};

// The window's geometry after a start or a resize.
struct RuntimeLayout {
  int formWidth = 0;
  int okX = 0, okY = 0, cancelX = 0, cancelY = 0;
  int interfaceX = 0, interfaceY = 0, interfaceWidth = 0, interfaceHeight = 0;
};
// The form is widened to an interface wider than it; the buttons sit 5 pixels above the bottom edge,
// Cancel 5 from the right edge and OK 5 to the left of Cancel; the interface fills the top of the form
// down to 5 pixels above the buttons.
RuntimeLayout layoutRuntime(int formWidth, int formHeight, bool hasInterface, int interfaceWidth, int buttonWidth,
                            int buttonHeight);

}  // namespace output
