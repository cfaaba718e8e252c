#include "editor/vxchkfld.h"

namespace editor {

std::string vxchkfld() {
  return "OK";
}

}  // namespace editor
