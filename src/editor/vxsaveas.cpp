#include "editor/vxsaveas.h"

namespace editor {

// The dialog's window is not part of the program yet: a Save As answers as Cancel.
std::string vxsaveas(double& sv_frxopt, double& sv_outopt) {
  (void)sv_frxopt;
  (void)sv_outopt;
  return {};
}

}  // namespace editor
