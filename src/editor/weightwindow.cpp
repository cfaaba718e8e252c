// The weight dialog of the grouping options: the program's "Weighted Average" window, when the run
// shows windows.

#include "editor/grouprules.h"
#include "ui/shellforms.h"
#include "ui/vxgenforms.h"

namespace editor {

bool weightWindow() {
  return ui::showsWindows() && ui::vxwgtavgForm();
}

}  // namespace editor
