#pragma once
// The ChartOptions text: the look of a chart (its type, legend, colours, titles and switches) as one line
// of tagged elements, which report charts keep as their chart content and dashboard steps inside their
// before-generation code, in the VXDASH block. The text and the block are data: they are found and
// rewritten as text and never run.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace model {

// An entry of one of the chart-options lists: its caption and the number stored for it.
struct ChartChoice {
  const char* name;
  int value;
};
// The eighteen chart types, "None" (0) to "Paired Bars" (17), in value order.
const std::vector<ChartChoice>& chartTypeChoices();
// The thirteen legend positions in the order the lists show them ("None", "Left - Top", ...).
const std::vector<ChartChoice>& legendChoices();
// The colour styles "Primary" (0), "Gradient" (3), "Custom" (1).
const std::vector<ChartChoice>& colorStyleChoices();

// What the chart options editor shows. Colours are red + 256 * green + 65536 * blue.
struct ChartOptions {
  int chartType = 0;       // "None"
  int legendPosition = 3;  // "Right - Top"
  int colorType = 0;       // "Primary"
  std::string categoryTitle, valueTitle, subTitle;
  bool showTips = false, showValues = false, showLegend = false, showIn3D = false;
  long startColor = 0;  // the swatch's colour before anything is read
};

// The text on one line: <ChartOptions>, the elements ChartType, LegendPosition, ColorType, CategoryTitle,
// ValueTitle, SubTitle, ShowTips, ShowValues, ShowLegend, ShowIn3D, StartColor, and </ChartOptions>.
// Line breaks in the titles become blanks, and "&", "<" and ">" are written as "&amp;", "&lt;" and
// "&gt;", so a title can neither end its element nor the line early.
std::string chartOptionsText(const ChartOptions& options);

// The value of one element of a ChartOptions text: what stands between the first <tag> and the next
// </tag> (names matched with their case), "&amp;", "&lt;" and "&gt;" turned back; empty when the start or
// the end tag is missing. The enclosing ChartOptions element is not needed.
std::string chartTag(std::string_view options, std::string_view tag);

// The options read from a ChartOptions text itself: every element with a value that can be read sets its
// field (a list code only when its list has it; switches on by a value beginning "Yes"); the others keep
// the defaults, StartColor red (255) when missing.
ChartOptions chartOptionsFromText(std::string_view text);

// The options of a step's before-generation code: the defaults (StartColor 0) without a VXDASH block or
// with one that holds only blanks and line breaks; otherwise those of the block's text.
ChartOptions chartOptionsFromCode(std::string_view code);

// The enclosed text of the first VXDASH block of the code ("TEXT TO VXDASH NOSHOW" up to the next line
// "ENDTEXT", or the end of the code when it is never closed); none without a block.
std::optional<std::string> vxdashBlock(std::string_view code);

// The code with the options stored: appended as a new block (CR, the opening line, CR LF, the text, CR,
// "ENDTEXT", CR) when it holds none, otherwise the first block's enclosed text replaced by CR LF, the
// text and CR LF, everything around it kept (a block never closed is closed).
std::string withVxdashBlock(std::string_view code, std::string_view options);

}  // namespace model

namespace model {

// The chart content of a report chart: whether the values stand on the chart and where its legend is, as
// "<ShowValues>Yes</ShowValues><LegendPosition>6</LegendPosition>" (the legend element only with a legend
// position). The elements are written and read as in the ChartOptions text.
struct GraphContent {
  std::optional<bool> showValues;      // none without a ShowValues element that can be read
  std::optional<int> legendPosition;   // none without a legend code of the legend list
};
std::string graphContentText(bool showValues, std::optional<int> legendPosition);
GraphContent graphContentFrom(std::string_view text);

}  // namespace model
