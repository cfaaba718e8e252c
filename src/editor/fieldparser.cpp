// The data-item page's Group combo reads the keys of the selected list with the editor's line reader.

#include "editor/fieldrules.h"
#include "ui/custompages.h"

namespace editor {

std::string fieldKey(const std::string& entry) {
  return fld_parse(entry).key;
}

void registerFieldParser() {
  ui::setFieldParser(fieldKey);
}

}  // namespace editor
