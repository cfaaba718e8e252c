#pragma once
// What the designer's bases decide, without a screen: a preview band's highlight colours, the band title's
// font rule, an item's caption and tooltip, the pairing of clicks into double clicks, a list's whole rows
// and the font picker's result text. Colours are one number: red + 256 * green + 65536 * blue.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

// The highlight colour of preview bands: the program setting pg_highlightColor when it is a number.
constexpr int kHighlightColor = 16768959;  // red 191, green 223, blue 255
int bandHighlightColor();

// A preview band's colours. The band keeps its own back colour while a highlight shows and gives it back
// when the highlight ends; whether a colour is saved is a mark of its own, so a black band (colour 0)
// gets black back.
struct BandColors {
  int backColor = 0;
  bool opaque = false;
  bool titleVisible = false;

  int HighlightColor = kHighlightColor;
  int LastColor = 0;
  bool colorSaved = false;
  bool lEntered = false;
  bool ShowCaptions = false;

  // The band's own highlight: it stays when the mouse leaves afterwards.
  void Highlight();
  void Unhighlight();
  void mouseEntered();
  void mouseLeft();
  void setShowCaptions(bool shown);

 private:
  void light();
  void restore();
};

// The band title's font size after a resize: 2 points smaller while its bold height exceeds the band's,
// never below 8; one step per resize.
int titleSizeAfterResize(int size, bool titleVisible, int boldHeight, int bandHeight);

// An item's caption as it is assigned: a value in double quotes loses its first and last character, and
// trailing blanks go.
std::string itemCaption(std::string_view value);
// The tooltip after the caption changed from `oldCaption` to `newCaption`: a tooltip equal to the old
// caption (as far as the old caption reaches) follows the new one; another tooltip stays.
std::string tooltipAfterCaption(std::string_view tooltip, std::string_view oldCaption, std::string_view newCaption);

// Two clicks within the double-click interval make one double click; the click after starts a new pair.
class ClickPair {
 public:
  // True when this click completes a double click. Times in milliseconds on the run's steady clock.
  bool click(int64_t nowMs, int intervalMs);
  // The time of the last single click in seconds, or none (nLastClickTime).
  std::optional<double> lastClickSeconds() const;

 private:
  std::optional<int64_t> last_;
};

// The height of a list that shows a whole number of rows: the nearest such height, at least one row.
int wholeRowsHeight(int height, int rowHeight, int frame);

// The font picker's state and its result text.
struct FontChoice {
  std::string name = "Arial";
  int size = 10;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
  int color = 0;
  bool useStyle = false;  // "Use Style sheet font settings"

  // From the dialog's four arguments (font name or "Default", size, style letters, colour with -1 for
  // none); `colorLocked` tells whether the item has no colour of its own.
  static FontChoice opened(std::string_view name, std::optional<double> size, std::string_view styles,
                           std::optional<double> color, bool& colorLocked);
  // "Regular", "Italic", "Bold" or "Bold Italic".
  std::string styleName() const;
  // Bold and italic from a style text: the words "Bold" and "Italic" in any case.
  void setStyleName(std::string_view style);
  // "Default", or name, size " pt", letters B I U -, colour.
  std::string description() const;
};

}  // namespace ui
