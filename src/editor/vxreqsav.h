#pragma once
// Saving the request being edited.

#include <string_view>

namespace editor {

// Saves the request ("AS": under a new name). Saving is not available yet: it says so and answers false,
// writing nothing.
bool vxreqsav(std::string_view mode = {});

}  // namespace editor
