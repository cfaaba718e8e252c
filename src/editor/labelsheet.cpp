/*
 * Reads label formats from VX_LABELS, turns a format's size into character cells and lays out the
 * sample sheet as lists of shapes, texts and pictures. Both vxdsplbl functions follow the same
 * path: LabelTable finds the row, measures gets the request style's detail font, and sizeOf
 * combines the two. The sheet version then cuts the label to the sample area and places the grid,
 * the sample lines and the torn edges. A whole sheet leaves its area and right end in the sav_
 * settings, so it has to come before a single-line redraw that passes no area.
 */
#include "editor/labelsheet.h"

#include <algorithm>
#include <cmath>

#include "editor/edtchecks.h"
#include "editor/fontmetrics.h"
#include "model/textrules.h"
#include "runtime/expr/chars.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/filecase.h"
#include "shell/graphical.h"
#include "shell/openfl.h"
#include "shell/text.h"
#include "shell/values.h"

namespace editor {

namespace {

using rt::Value;

std::string trimmed(std::string_view s) { return std::string(rt::chars::trim(s)); }
// These readers turn a null or a value of another type into an empty text, 0 or false, so a
// damaged or blank field needs no check at the call.
std::string textOf(const Value& v) { return v.isText() && !v.isNull() ? v.asString() : std::string(); }
double numberOf(const Value& v) { return v.isNumeric() && !v.isNull() ? v.asNumber() : 0; }
bool flagOf(const Value& v) { return v.type() == rt::Type::Logical && !v.isNull() && v.asLogical(); }

// The request style's detail font, fitted, with Rpt_Style on the style's row (fngui leaves it there).
struct Measures {
  bool graphical = true;
  rt::Font detail;
};
// fngui has to run before Rpt_Style is read, since it positions that table. The window font stands
// in when there is no style row, or when its face is blank or its size is not positive.
Measures measures() {
  Measures m;
  // "Default (Presentation)" names the default style.
  std::string style = trimmed(shell::textSetting("out_style"));
  const std::string defaultWord = trimmed(shell::textSetting("lb_defstyle", "Default"));
  if (model::beginsWith(rt::chars::upper(style), rt::chars::upper(defaultWord))) style = defaultWord;
  m.graphical = shell::fngui(style, trimmed(shell::textSetting("out_frx")));
  m.detail = windowFont();
  if (rt::WorkArea* style = rt::session().find("Rpt_Style"); style && style->used() && !style->eof()) {
    const std::string face = trimmed(textOf(style->get("detl_face")));
    const double size = numberOf(style->get("detl_size"));
    if (!face.empty() && size > 0) {
      m.detail.face = face;
      m.detail.size = size;
      m.detail.style = trimmed(textOf(style->get("detl_style")));
    }
  }
  if (rt::current().hasHost()) verify_font(m.detail.face, m.detail.size, m.detail.style);
  return m;
}

// One label of a format, in cells, and the height of one of its text lines.
struct LabelSize {
  double height = 2, width = 35, line = 1;
  int lines = 1, columns = 1;
};
LabelSize sizeOf(const LabelFormat& f, const Measures& m, const rt::Font& reference) {
  LabelSize s;
  s.columns = std::clamp(f.columns, 1, 4);
  if (!m.graphical) {
    s.height = f.cheight;
    s.width = f.cwidth;
    s.lines = std::max(1, static_cast<int>(f.cheight));
    return s;
  }
  const double avg = std::max(1, averageWidth(reference)), high = std::max(1, lineHeightOf(reference));
  const double px = (10 * avg + 96) / 2, py = (6 * high + 96) / 2;
  s.width = f.gwidth / 10000 * px / avg;
  s.height = f.gheight / 10000 * py / high;
  s.line = static_cast<double>(std::max(1, lineHeightOf(m.detail))) / std::max(1, lineHeightOf(windowFont()));
  s.lines = std::max(1, static_cast<int>(std::floor(s.height / s.line)));
  return s;
}

// The remembered sample area.
struct Area {
  double top, left, height, width;
};
// An area at 0, 0 counts as "not given", so its height and width are ignored and the four settings
// are read instead.
Area rememberedArea(const SheetRequest& r) {
  if (r.top + r.left > 0) {
    for (auto [name, v] : {std::pair{"sav_vpos", r.top}, {"sav_hpos", r.left}, {"sav_height", r.height},
                           {"sav_width", r.width}})
      shell::setSetting(name, Value::number(v), false);
    return {r.top, r.left, r.height, r.width};
  }
  return {shell::numberSetting("sav_vpos"), shell::numberSetting("sav_hpos"), shell::numberSetting("sav_height"),
          shell::numberSetting("sav_width")};
}

std::string picture(const char* file) {
  return shell::findFile(std::string("BMPS\\") + file).value_or(std::string());
}

}  // namespace

// ---- the label format table ----

LabelTable::LabelTable() : selected_(rt::session().selected()) {
  // A table that was already open is borrowed and opened_ stays false, so the destructor leaves it
  // open. When opening fails, area_ is null and find returns nothing.
  rt::Session& s = rt::session();
  area_ = s.find("VX_LABELS");
  if (!area_ || !area_->used()) {
    if (!shell::vxopenfl("Label", "VX_LABELS", shell::textSetting("pg_labelfl", "VXLABELS.DBF"))) {
      area_ = nullptr;
      s.select(selected_);
      return;
    }
    area_ = s.find("VX_LABELS");
    opened_ = true;
  }
  s.select(selected_);
}

LabelTable::~LabelTable() {
  rt::Session& s = rt::session();
  if (opened_ && area_) s.close(area_->number());
  s.select(selected_);
}

// Scans by record number and skips deleted rows; the first match wins. The table's own position is
// not put back: it stays on the match, or on the last record read. The result is a copy, so it can
// be used after the table is closed.
std::optional<LabelFormat> LabelTable::find(std::string_view nameArg) {
  const std::string name = rt::chars::upper(trimmed(nameArg));
  if (!area_ || name.empty()) return std::nullopt;
  const rt::Condition filter = area_->filter();
  area_->setFilter({});  // a name is found whatever the list shows
  std::optional<LabelFormat> found;
  for (uint32_t r = 1; r <= area_->table().recordCount() && !found; ++r) {
    area_->goTo(r);
    if (!area_->deleted() && rt::chars::upper(trimmed(textOf(area_->get("name")))) == name) found = current();
  }
  area_->setFilter(filter);
  return found;
}

LabelFormat LabelTable::current() const {
  LabelFormat f;
  if (!area_ || area_->eof()) return f;
  f.name = trimmed(textOf(area_->get("name")));
  // A blank or non-numeric text gives 0 here; sizeOf brings the count into 1 to 4.
  f.columns = std::atoi(trimmed(textOf(area_->get("columns"))).c_str());
  f.metric = flagOf(area_->get("metric"));
  f.avery = flagOf(area_->get("avery"));
  f.gheight = numberOf(area_->get("gheight"));
  f.gwidth = numberOf(area_->get("gwidth"));
  f.cheight = numberOf(area_->get("cheight"));
  f.cwidth = numberOf(area_->get("cwidth"));
  f.dspheight = trimmed(textOf(area_->get("dspheight")));
  f.dspwidth = trimmed(textOf(area_->get("dspwidth")));
  f.fldragbtm = flagOf(area_->get("fldragbtm"));
  f.edtragbtm = flagOf(area_->get("edtragbtm"));
  return f;
}

// ---- measures ----

rt::Font windowFont() { return rt::Font{"Arial", 9, ""}; }
rt::Font screenDefaultFont() { return rt::Font{"Arial", 9, ""}; }

double ScreenWidth(std::string_view text, std::string_view face, double size, std::string_view style) {
  const double cell = std::max(1, averageWidth(windowFont()));
  return widthOf(text, rt::Font{std::string(face), size, std::string(style)}) / cell;
}

// The temporary LabelTable ends with this statement, so a table opened for the lookup is closed
// again before measures runs.
int vxdsplbl(std::string_view name) {
  std::optional<LabelFormat> format = LabelTable().find(name);
  if (!format) return 1;
  return sizeOf(*format, measures(), screenDefaultFont()).lines;
}

// ---- the sheet ----

LabelSheet vxdsplbl(const SheetRequest& r, const SheetStyle& style) {
  LabelSheet sheet;
  const Area area = rememberedArea(r);
  const double f = style.offset;
  const bool whole = r.line <= 0;

  std::vector<std::string> samples = r.samples;
  LabelFormat format;
  LabelSize size;
  Measures m;
  m.detail = windowFont();
  {
    LabelTable table;
    std::optional<LabelFormat> found = table.find(r.format);
    if (found) {
      format = *found;
      m = measures();
      size = sizeOf(format, m, style.reference);
    } else {
      samples = {"Label format", trimmed(r.format).empty() ? "not specified." : "not found."};
    }
  }
  // 2: the edges
  const bool permitted = rt::session().find("VX_LblSel") ? format.fldragbtm : format.edtragbtm;
  sheet.columns = size.columns;
  sheet.lineHeight = size.line;
  sheet.labelHeight = size.height;
  sheet.labelWidth = size.width;
  // From here on the cut sizes are used, so the grid step and the text limits follow what is
  // drawn.
  if (size.height > area.height) sheet.cutBottom = true, sheet.labelHeight = area.height;
  if (size.width > area.width) sheet.cutRight = true, sheet.labelWidth = area.width;
  sheet.raggedBottom = sheet.cutBottom && permitted;
  const double bottom = area.top + area.height, rightLimit = area.left + area.width;
  const double labelH = sheet.labelHeight, labelW = sheet.labelWidth;

  // 3: the shadow and the grid of labels
  int rowsDrawn = 0;
  if (whole) {
    // The shadow is added first so that the labels cover it, leaving only the offset strip below
    // and to the right.
    if (!sheet.raggedBottom && !sheet.cutRight)
      sheet.shapes.push_back({area.top + 0.4, area.left + 0.6, area.top + 0.4 + labelH, area.left + 0.6 + labelW,
                              style.shadowRed, style.shadowGreen, style.shadowBlue, 25});
    double rightEnd = area.left;
    // The first label is drawn in any case; a further column must start more than 2 cells before
    // the right limit. With an area 80 wide from 0 and labels of 35, the columns start at 0, 36
    // and 72, and the third is clipped at 80. Rows work alike: labels 6 high in an area of 20
    // start at 0, 6.5 and 13, while 19.5 is too low.
    for (int col = 1; col <= size.columns; ++col) {
      const double left = area.left + (col - 1) * (labelW + 1);
      if (col > 1 && !(left < rightLimit - 2)) break;
      int rows = 0;
      for (int row = 1;; ++row) {
        const double top = area.top + (row - 1) * (labelH + 0.5);
        if (row > 1 && !(top + 1 < bottom)) break;
        const double right = std::min(left + labelW, rightLimit);
        sheet.shapes.push_back({top, left, std::min(top + labelH, bottom), right, 255, 255, 255, 25});
        rightEnd = right;
        ++rows;
      }
      rowsDrawn = std::max(rowsDrawn, rows);
    }
    shell::setSetting("sav_lblrght", Value::number(rightEnd), false);
  }

  // 4: the sample lines
  const double column = area.left + 5 * f;
  const double room = labelW - 1;
  // The result is compared with room, which is in window cells; with plainWidth the unit is
  // instead the detail font's own average character.
  auto measure = [&](const std::string& s) {
    if (style.plainWidth) return static_cast<double>(widthOf(s, m.detail)) / std::max(1, averageWidth(m.detail));
    return ScreenWidth(s, m.detail.face, m.detail.size, m.detail.style);
  };
  const rt::Font shown{m.detail.face, m.detail.size, ""};
  // A single-line request makes one pass at most, as it returns at the end of the body. A line
  // past the samples makes none.
  for (size_t line = static_cast<size_t>(std::max(r.line, 1)); line <= samples.size(); ++line) {
    const double row = area.top + static_cast<double>(line - 1) * size.line + f / 2;
    if (row + size.line > area.top + labelH + f) break;
    std::string text = std::string(static_cast<size_t>(std::max(r.indent, 0)), ' ') + samples[line - 1];
    if (measure(text) > room) {
      // Removes whole characters, not bytes, so a multibyte character is not split. In a very
      // narrow label only the dots remain.
      while (!text.empty() && measure(text + "...") > room)
        text.erase(shell::text::byteOffsetOf(text, shell::text::charCount(text) - 1));
      text += "...";
    }
    // A white square-cornered box blanks the old text of this line; shapes are drawn before texts,
    // so the new text lands on top.
    if (!whole)
      sheet.shapes.push_back({row, column - f, row + size.line, column + labelW - 1 - f, 255, 255, 255, 0});
    sheet.texts.push_back({row, column, text, shown});
    if (!whole) return sheet;
  }
  if (!whole) return sheet;

  // 5, 6: the torn edges
  if (permitted && (sheet.cutBottom || rowsDrawn > 1))
    sheet.pictures.push_back({"labelbtm.bmp", picture("labelbtm.bmp"), bottom - 2, area.left, 2, area.width});
  // The edge ends where the last drawn column ends, not at the area's limit, hence the value
  // stored while the grid was laid out. A format of several columns gets it even when no label was
  // cut.
  if (sheet.cutRight || size.columns > 1) {
    const double end = shell::numberSetting("sav_lblrght");
    sheet.pictures.push_back({"labelrgt.bmp", picture("labelrgt.bmp"), area.top, end - 3, area.height, 3});
  }
  return sheet;
}

}  // namespace editor
