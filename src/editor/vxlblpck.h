#pragma once
// The label-format picker.

#include <string>
#include <string_view>

namespace editor {

// The label format the user picks, starting from `format`; "" when none is picked. The picker window is
// not built yet: no format is picked.
std::string vxlblpck(std::string_view format);

}  // namespace editor
