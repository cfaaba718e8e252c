#include "editor/vxreqsav.h"

#include "query/runservices.h"

namespace editor {

bool vxreqsav(std::string_view mode) {
  (void)mode;
  return query::notAvailable("Saving a request");
}

}  // namespace editor
