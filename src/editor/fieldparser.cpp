// The data-item page's Group combo reads the keys of the selected list with the editor's line reader. Only an
// item selected without aggregate leaves the available list, so an entry with an aggregate gives no key.

#include "editor/fieldrules.h"
#include "ui/custompages.h"

namespace editor {

std::string fieldKey(const std::string& entry) {
  const FieldLine line = fld_parse(entry);
  return line.agop.empty() ? line.key : std::string();
}

void registerFieldParser() {
  ui::setFieldParser(fieldKey);
}

}  // namespace editor
