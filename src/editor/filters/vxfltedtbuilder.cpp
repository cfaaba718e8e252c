// The classic filter-line editor's expression option opens the program's expression builder dialog.

#include "editor/filters/vxfltedt.h"
#include "ui/vxzoomexp.h"

namespace editor {
namespace {

const bool builderFilled = [] {
  expressionBuilderHook() = [](const std::string& start, const std::string& type, const std::string&) {
    return ui::expressionBuilder(nullptr, start, type);
  };
  return true;
}();

}  // namespace
}  // namespace editor
