#pragma once
// The font of a column or a data item as the item dialogs show it: the working font with its style
// letters ("B" bold, "I" italic, "U" underline, "-" strike-through), the answer of the font dialog read
// back, the caption a chosen font is shown with, and the description of the layout style's default font
// that stands for "no font of its own". Qt-free.

#include <optional>
#include <string>
#include <string_view>

namespace model {
class orequest;
}

namespace workbench {

struct WorkingFont {
  std::string name = "Arial";
  double size = 8;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
  int color = 0;

  // The style letters in the order B, I, U, -.
  std::string letters() const;
  // Sets the four styles from a text of letters.
  void setLetters(std::string_view letters);
  bool operator==(const WorkingFont&) const = default;
};

// What the font dialog answered.
struct FontAnswer {
  enum class Kind { Cancel, Default, Font } kind = Kind::Cancel;
  WorkingFont font;  // for Kind::Font
  std::string text;  // the description as the dialog gave it
};
// Reads "Cancel", "Default", or the font name, a comma, the size with " pt", a comma, the style letters, a
// comma and the colour number. A text that is none of these (a damaged answer) reads as Cancel.
FontAnswer parseFontAnswer(std::string_view answer);

// A size as the captions write it: whole sizes without decimals.
std::string sizeText(double size);

// The caption of a chosen font: the name, a blank, the size and " pt", then " (Bold)" when bold.
std::string BuildFontCaption(const WorkingFont& font);

// The description of the default font of the request's layout style: its detail font, ", ", its detail
// size, a blank, its detail style letters and " (Default)". Without a request the Presentation style's
// fallback, Arial 8.
std::string defaultFontDescription(const model::orequest* request);

// Whether the font dialog offers a colour for the request: not for label requests.
bool colourChoiceOffered(const model::orequest* request);

}  // namespace workbench
