/*
 * Rules for bands, captions, clicks, list heights and fonts in the designer, worked out from plain
 * values without a screen. The free functions return their result and keep nothing, and
 * bandHighlightColor alone reads the running program's names. BandColors and ClickPair carry state
 * from call to call: light saves the back colour that restore gives back, and the first click of a
 * pair stores the time the second is measured against.
 */
#include "ui/designerlogic.h"

#include <algorithm>
#include <cmath>

#include "shell/text.h"
#include "shell/values.h"

namespace ui {

using shell::text::trimAll;
using shell::text::trimRight;
using shell::text::upper;

// An undefined name, an array, a null or a non-numeric value falls back to kHighlightColor.
int bandHighlightColor() {
  const rt::Variable* v = rt::current().names().find("pg_highlightColor");
  if (v && !v->isArray() && v->value.isNumeric() && !v->value.isNull()) return static_cast<int>(v->value.asNumber());
  return kHighlightColor;
}

// ---- BandColors

void BandColors::light() {
  titleVisible = true;
  // Only the first light of a highlight saves the colour. A second one, such as the mouse entering
  // after Highlight, would otherwise save the highlight colour itself and restore would leave the
  // band lit.
  if (!colorSaved) {
    LastColor = backColor;
    colorSaved = true;
  }
  backColor = HighlightColor;
  opaque = true;
}

void BandColors::restore() {
  titleVisible = ShowCaptions;
  if (colorSaved) {
    backColor = LastColor;
    colorSaved = false;
  }
  opaque = false;
  lEntered = false;
}

void BandColors::Highlight() {
  light();
  lEntered = false;  // the mouse leaving now does not take this highlight away
}

void BandColors::Unhighlight() { restore(); }

void BandColors::mouseEntered() {
  lEntered = true;
  light();
}

void BandColors::mouseLeft() {
  // Leaving ends only a highlight that mouseEntered marked; after Highlight the mark is off and
  // nothing happens.
  if (lEntered) restore();
}

void BandColors::setShowCaptions(bool shown) {
  ShowCaptions = shown;
  titleVisible = shown;
}

int titleSizeAfterResize(int size, bool titleVisible, int boldHeight, int bandHeight) {
  if (!titleVisible || boldHeight <= bandHeight || size <= 8) return size;
  // Size 9 goes to 8, not 7, and then stays there.
  return std::max(8, size - 2);
}

// ---- item captions

std::string itemCaption(std::string_view value) {
  std::string v(value);
  // A lone quote gives an empty caption. Blanks are trimmed after the quotes go, so those that
  // stood before the closing quote go too.
  if (!v.empty() && v.front() == '"') v = v.size() >= 2 ? v.substr(1, v.size() - 2) : std::string();
  return std::string(trimRight(v));
}

std::string tooltipAfterCaption(std::string_view tooltip, std::string_view oldCaption, std::string_view newCaption) {
  // Compared only as far as the old caption reaches: an empty old caption always matches.
  if (tooltip.substr(0, oldCaption.size()) == oldCaption) return std::string(newCaption);
  return std::string(tooltip);
}

// ---- clicks

bool ClickPair::click(int64_t nowMs, int intervalMs) {
  // With an interval of 500, clicks at 0, 300 and 400 give false, true, false: the reset makes the
  // third click a first one. A gap of exactly 500 starts a new pair.
  if (last_ && nowMs - *last_ < intervalMs) {
    last_.reset();
    return true;
  }
  last_ = nowMs;
  return false;
}

std::optional<double> ClickPair::lastClickSeconds() const {
  if (!last_) return std::nullopt;
  return static_cast<double>(*last_) / 1000.0;
}

int wholeRowsHeight(int height, int rowHeight, int frame) {
  if (rowHeight <= 0) return height;
  int inside = std::max(0, height - 2 * frame);
  // Height 100 with rows of 18 and a frame of 2 leaves 96 inside, 5.33 rows, so 5 rows and a
  // height of 94.
  int rows = std::max(1, static_cast<int>(std::lround(static_cast<double>(inside) / rowHeight)));
  return rows * rowHeight + 2 * frame;
}

// ---- font choice

FontChoice FontChoice::opened(std::string_view nameArg, std::optional<double> size, std::string_view styles,
                              std::optional<double> color, bool& colorLocked) {
  FontChoice c;
  std::string name(trimAll(nameArg));
  if (upper(name) == "DEFAULT") {
    c.useStyle = true;
    name = "Arial";
  }
  c.name = name.empty() ? "Arial" : name;
  c.size = size && *size > 0 ? static_cast<int>(*size) : 10;
  std::string letters = upper(styles);
  c.bold = letters.find('B') != std::string::npos;
  c.italic = letters.find('I') != std::string::npos;
  c.underline = letters.find('U') != std::string::npos;
  c.strikeout = letters.find('-') != std::string::npos;
  // Only -1 locks the colour; a missing colour leaves it unlocked, and both give colour 0.
  colorLocked = color && *color == -1;
  c.color = color && *color >= 0 ? static_cast<int>(*color) : 0;
  return c;
}

std::string FontChoice::styleName() const {
  if (bold && italic) return "Bold Italic";
  if (bold) return "Bold";
  if (italic) return "Italic";
  return "Regular";
}

void FontChoice::setStyleName(std::string_view style) {
  std::string s = upper(style);
  // Text with neither word, such as "Regular", clears both flags; underline and strikeout keep
  // their values.
  bold = s.find("BOLD") != std::string::npos;
  italic = s.find("ITALIC") != std::string::npos;
}

std::string FontChoice::description() const {
  if (useStyle) return "Default";
  std::string letters;
  if (bold) letters += 'B';
  if (italic) letters += 'I';
  if (underline) letters += 'U';
  if (strikeout) letters += '-';
  // Arial 10 in bold and underline with colour 255 gives "Arial,10 pt,BU,255"; without styles the
  // letters' place stays empty between its commas.
  return std::string(trimRight(name)) + "," + std::to_string(size) + " pt," + letters + "," + std::to_string(color);
}

}  // namespace ui
