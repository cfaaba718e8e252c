#pragma once
// The chart-options text of a chart (its type, legend, colours, titles and flags as tags) and the VXDASH
// block, which keeps that text for a dashboard step in its before-generation code. The block is data: it
// is found and rewritten as text and never run.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace exchange {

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

// What the chart-options panel shows. Colours are red + 256 * green + 65536 * blue.
struct ChartOptions {
  int chartType = 0;       // "None"
  int legendPosition = 3;  // "Right - Top"
  int colorType = 0;       // "Primary"
  std::string categoryTitle, valueTitle, subTitle;
  bool showTips = false, showValues = false, showLegend = false, showIn3D = false;
  long startColor = 255;  // red
};

// The panel's text on one line: <ChartOptions>, the tags ChartType, LegendPosition, ColorType,
// CategoryTitle, ValueTitle, SubTitle, ShowTips, ShowValues, ShowLegend, ShowIn3D, StartColor, and
// </ChartOptions>. Line breaks in the titles become blanks, so the text stays one line.
std::string chartOptionsText(const ChartOptions& options);

// The panel filled from a step's before-generation code: the defaults without a VXDASH block; otherwise
// every tag present sets its control (an entry only when one has the tag's value; flags on by a value
// beginning "Yes"); StartColor red when absent; ShowLegend is not read.
ChartOptions chartOptionsFromCode(std::string_view code);

// The enclosed text of the first VXDASH block of the code ("TEXT TO VXDASH NOSHOW" up to the next line
// "ENDTEXT"); none without a block.
std::optional<std::string> vxdashBlock(std::string_view code);

// The code with the options stored: appended as a new block (CR, the opening line, CR LF, the text, CR,
// "ENDTEXT", CR) when it holds none, otherwise the first block's enclosed text replaced by CR LF, the
// text and CR LF, everything around it kept.
std::string withVxdashBlock(std::string_view code, std::string_view options);

}  // namespace exchange
