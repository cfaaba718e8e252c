#pragma once
// Where frmdialog puts its buttons and its panel, as a function of the sizes alone (pixels): Cancel in
// the bottom right corner 5 pixels from both edges, OK to its left one Cancel width and 5 pixels further
// on, and the `Interface` panel as wide as the form and reaching to 5 pixels above the buttons, where it
// stands.

#include <optional>

namespace ui {

struct Box {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Box&) const = default;
};

struct DialogLayout {
  Box ok;
  Box cancel;
  std::optional<Box> panel;
};

DialogLayout frmdialogLayout(int formWidth, int formHeight, Box ok, Box cancel, std::optional<Box> panel);

}  // namespace ui
