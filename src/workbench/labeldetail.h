#pragma once
// The mailing label of a labels request in the live preview, without its widgets: one value per shown
// column in the style's detail font with the column's own over it, each sized to its text (a "*SPACE*"
// sample is a blank 20 wide), and their places on the label: a new label line at every change of the
// column's Line, each line starting again at the indent, values on a line apart by the column spacing.
// Qt-free; cntlabdetail shows it.

#include <string>
#include <vector>

#include "runtime/host/host.h"
#include "workbench/detaillayout.h"

namespace model {
class orequest;
}

namespace workbench {

inline constexpr const char* kSpaceSample = "*SPACE*";
inline constexpr int kSpaceWidth = 20;

// One value on the label.
struct LabelValue {
  int column = 0;  // the request column, from 1
  int line = 1;    // the label line it prints on
  bool space = false;  // a blank of kSpaceWidth
  std::string text;
  std::string dataItemName;
  rt::Font font;
  bool underline = false;
  int align = 0;  // 0 left, 1 right, 2 centred
  int width = 0, height = 0;
};

// The values of the request's shown columns, in column order, measured with the host's font metrics.
// `samples` gives a column's text from the preview's sample (by column, from 1; an empty text or a
// missing one takes the stored sample).
std::vector<LabelValue> labelValues(const model::orequest& request, rt::Host& host,
                                    const std::vector<std::string>& samples = {});

// The text of a value and its width for that text.
void setLabelText(LabelValue& value, const std::string& text, rt::Host& host);

struct LabelArrangement {
  std::vector<DetailRect> places;  // one per value
  int height = 0;                  // the label's height
};
// Places the values: x from 5 + indent, top 5, the gap (columnSpacing - 1) * 2 after each value.
LabelArrangement arrangeLabelValues(const std::vector<LabelValue>& values, double indent, double columnSpacing);

}  // namespace workbench
