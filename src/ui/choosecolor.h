#pragma once
// The colour dialog every window of the program opens: it answers the chosen colour number (red + 256 *
// green + 65536 * blue) or nothing when the user cancels. Qt's own dialog unless a chooser replaces it
// (tests script the answer through setColorChooser).

#include <functional>
#include <optional>

class QWidget;

namespace ui {

std::optional<int> chooseColor(QWidget* parent, int current);

using ColorChooser = std::function<std::optional<int>(QWidget* parent, int current)>;
// Replaces the dialog; an empty chooser brings Qt's back.
void setColorChooser(ColorChooser chooser);

}  // namespace ui
