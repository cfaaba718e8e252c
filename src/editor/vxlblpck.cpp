#include "editor/vxlblpck.h"

namespace editor {

std::string vxlblpck(std::string_view format) {
  (void)format;
  return {};
}

}  // namespace editor
