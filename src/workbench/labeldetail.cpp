/*
 * Measures the values of a label first and places them afterwards. labelValues reads the request,
 * settles each shown column's font and text and sizes it through setLabelText; arrangeLabelValues
 * then needs only the finished widths, heights and line numbers. After a text is changed through
 * setLabelText, the values must be arranged again, because the places depend on the widths.
 */
#include "workbench/labeldetail.h"

#include <algorithm>

#include "model/crqstitem.h"
#include "model/orequest.h"
#include "runtime/expr/chars.h"

namespace workbench {

namespace {

std::string trimmed(const std::string& s) { return std::string(rt::chars::trim(s)); }

bool has(const std::string& letters, char c) { return rt::chars::upper(letters).find(c) != std::string::npos; }

// A label sized to its text: the text's width and a little room on either side.
constexpr int kTextRoom = 4;

}  // namespace

// Reads the value's space and font, so both must be set before the call. A space value ignores the
// text given.
void setLabelText(LabelValue& v, const std::string& text, rt::Host& host) {
  v.text.assign(v.space ? std::string_view(" ") : std::string_view(text));
  v.width = v.space ? kSpaceWidth : host.textWidth(text, v.font) + kTextRoom;
}

std::vector<LabelValue> labelValues(const model::orequest& request, rt::Host& host,
                                    const std::vector<std::string>& samples) {
  std::vector<LabelValue> out;
  auto items = request.columns();
  if (!items) return out;
  const rt::Font style = styleDetailFont(request);
  const bool hideDetail = request.flag("HideDetail");
  for (size_t i = 1; i <= items->Count(); ++i) {
    auto c = items->column(i);
    if (!c || c->flag("Hidden")) continue;
    LabelValue v;
    v.column = static_cast<int>(i);
    v.line = std::max(1, static_cast<int>(c->number("Line")));
    v.dataItemName = trimmed(c->text("DataItemName"));
    const double align = c->number("Alignment");
    v.align = align == 1 ? 1 : align == 2 ? 2 : 0;  // empty and -1, the default, are left
    // The style's detail font, the column's own name, size and bold over it. Italic says whether the
    // request prints its detail: exactly when it does not, whatever the column's letters.
    v.font = {style.face, style.size, ""};
    bool bold = has(style.style, 'B');
    v.underline = has(style.style, 'U');
    if (const std::string face = trimmed(c->text("FontName")); !face.empty()) v.font.face = face;
    if (c->number("FontSize") > 0) v.font.size = c->number("FontSize");
    // The column's letters replace the style's bold rather than add to it: a bold style with
    // column letters "I" gives a value that is not bold. Underline stays the style's.
    if (const std::string letters = trimmed(c->text("FontStyle")); !letters.empty()) bold = has(letters, 'B');
    v.font.style = std::string(bold ? "B" : "") + (hideDetail ? "I" : "");
    const std::string stored = c->text("Sample");
    v.space = trimmed(stored) == kSpaceSample;
    const std::string fromSample = i <= samples.size() ? samples[i - 1] : std::string();
    // The stored sample alone decides whether the value is a space; a preview text cannot turn
    // that off.
    setLabelText(v, trimmed(fromSample).empty() ? stored : fromSample, host);
    v.height = std::max(host.lineHeight(v.font), 1);
    out.push_back(std::move(v));
  }
  return out;
}

LabelArrangement arrangeLabelValues(const std::vector<LabelValue>& values, double indent, double columnSpacing) {
  LabelArrangement out;
  const int start = 5 + static_cast<int>(indent);
  // A spacing of 3 gives a gap of 4, so a value 30 wide at x = 5 puts the next one at 5 + 30 + 1 +
  // 4 = 40.
  const int gap = static_cast<int>((columnSpacing - 1) * 2);
  int x = start, top = 5, line = 1;
  for (const LabelValue& v : values) {
    if (v.line != line) {
      line = v.line;
      x = start;
      top += v.height + 2;
    }
    out.places.push_back({x, top, v.width, v.height, true});
    x += v.width + 1 + gap;
  }
  out.height = values.empty() ? kDetailHeight : top + values.back().height + 2;
  return out;
}

}  // namespace workbench
