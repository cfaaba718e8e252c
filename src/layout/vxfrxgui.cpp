// The cross-tab generator's procedures: its writers, template preparation, band check and Esc question,
// and the procedural entry that sets up the paper and fonts before the cross-tab body runs.

#include "layout/vxfrxgui.h"
#include "layout/vxgenxtb.h"

#include <tuple>
#include <vector>

#include "layout/genvalues.h"
#include "layout/records.h"
#include "runtime/runtime.h"
#include "shell/handlers.h"
#include "shell/text.h"
#include "shell/values.h"

namespace layout {

using shell::text::trimAll;
using shell::text::upper;
using namespace gen;

void xtabgen::expr_obj(std::string_view band, double row, double hpos, std::string_view expr, double width,
                       std::string_view picture, std::string_view type, std::string_view comment) {
  const size_t before = theForm.records().size();
  genreport::expr_obj(band, 0, row, hpos, expr, width, std::string(picture), type, comment);
  for (size_t i = before; i < theForm.records().size(); ++i) {
    rpt::LayoutRecord& r = theForm.records()[i];
    r.mode = 0;
    r.floating = true;
    r.bottom = false;
  }
}

void xtabgen::text_obj(std::string_view band, double row, double hpos, std::string_view textArg, double width,
                       std::string_view comment) {
  const std::string text(trimAll(textArg));
  const size_t before = theForm.records().size();
  if (hpos == -1) {
    genreport::text_obj(band, 0, row, -1, text, "C", true, comment);
  } else {
    const double shown = getwidth(text, band, true);
    genreport::text_obj(band, 0, row, hpos + (width - shown) / 2, text, "L", true, comment);
  }
  // The measured width leaves no room for the printer's own metrics, which cut the last letter off a
  // text as wide as that: the text gets one character more, still centred.
  if (theForm.records().size() > before) {
    rpt::LayoutRecord& r = theForm.records().back();
    const double full = getwidth(text, band, false);
    if (full > r.width) {
      r.hpos -= (full - r.width) / 2;
      r.width = full;
    }
  }
}

void xtabgen::box_obj(std::string_view band, double row, double hpos, std::string_view kind, double width,
                      std::string_view comment) {
  const size_t before = theForm.records().size();
  const double former = col_width;
  col_width = width;  // the writers take a column's width from col_width
  genreport::box_obj(band, 0, row, hpos, kind, 1.0, comment, false);
  col_width = former;
  auto& records = theForm.records();
  for (size_t i = before; i < records.size(); ++i) {
    rpt::LayoutRecord& r = records[i];
    if (r.objtype != rpt::obj::Line) continue;
    r.height = pixels(r.pensize);  // no row-high "DETAIL" lines here
    r.penred = r.pengreen = r.penblue = 0;
  }
  // The second line of a double line sits at the bottom.
  if (same(kind, "DOUBLE BOX") && records.size() > before + 1) {
    records.back().top = false;
    records.back().bottom = true;
  }
}

bool xtabgen::prepfrx(double titleRows, double pageHeaderRows) {
  auto& records = theForm.records();
  // What the procedures keep of the template: the margin, a printer text without "ORIENTATION=0", and
  // the lines that span the page.
  int header = -1;
  for (size_t i = 0; i < records.size(); ++i)
    if (isHeader(records[i])) {
      header = static_cast<int>(i);
      break;
    }
  const double margin = header >= 0 ? records[static_cast<size_t>(header)].hpos : 0;
  const std::string printerText = header >= 0 ? records[static_cast<size_t>(header)].expr : std::string();
  std::vector<std::pair<size_t, double>> spans;
  for (size_t i = 0; i < records.size(); ++i)
    if (records[i].objtype == rpt::obj::Line && spansPage(records[i])) spans.emplace_back(i, records[i].width);
  // The cross-tab places its own columns: the objects at the template's right margin stay where it has them.
  std::vector<std::tuple<size_t, double, double>> anchored;
  for (size_t i = 0; i < records.size(); ++i)
    if (endsAtRightMargin(records[i])) anchored.emplace_back(i, records[i].hpos, records[i].width);

  if (!genreport::prepfrx(titleRows, pageHeaderRows)) return false;
  if (header >= 0) {
    rpt::LayoutRecord& h = records[static_cast<size_t>(header)];
    h.hpos = margin;
    if (printerText.find("ORIENTATION=0") == std::string::npos) h.expr = printerText;
  }
  for (const auto& [i, width] : spans) records[i].width = width;
  for (const auto& [i, hpos, width] : anchored) records[i].hpos = hpos, records[i].width = width;
  return true;
}

bool xtabgen::bandcheck() {
  auto& records = theForm.records();
  auto find = [&](int code) -> rpt::LayoutRecord* {
    for (rpt::LayoutRecord& r : records)
      if (isBand(r, code)) return &r;
    return nullptr;
  };
  auto missing = [&](const char* key, const char* band) {
    msgsvcverify(key, "OK", std::string("Template FRX is missing the ") + band + " band.");
    msgsvc(rt::Value::text(key));
    return false;
  };
  rpt::LayoutRecord* title = find(rpt::band::Title);
  if (!title) return missing("Template FRX is missing the Ti", "Title");
  ntitl_origheight = title->height;
  rpt::LayoutRecord* pageHeader = find(rpt::band::PageHeader);
  if (!pageHeader) return missing("Template FRX is missing the Pa", "Page Header");
  npghdr_origheight = pageHeader->height;
  ndet_bndrec = 0;
  for (size_t i = 0; i < records.size() && ndet_bndrec == 0; ++i)
    if (isBand(records[i], rpt::band::Detail)) ndet_bndrec = static_cast<int>(i) + 1;
  if (ndet_bndrec == 0) return missing("Template FRX is missing the De", "Detail");
  rpt::LayoutRecord* pageFooter = find(rpt::band::PageFooter);
  npgftr_height = (pageFooter ? pageFooter->height : 0) + nband_height;
  rpt::LayoutRecord* summary = find(rpt::band::Summary);
  if (!summary) return missing("Template FRX is missing the Su", "Summary");
  nsumm_origheight = summary->height;
  return true;
}

bool xtabgen::vxescape() { return trapEscape && shell::vxescape(true, "Abort Cross-Tab Layout generation?"); }

std::string xtabgen::stripeName(int n) const { return stripeFile(lcfrxfile, n); }

std::string stripeFile(const std::string& base, int n) {
  std::string stem(base);
  const size_t slash = stem.find_last_of("/\\:");
  const size_t dot = stem.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) stem.erase(dot);
  stem = std::string(shell::text::trimRight(stem));
  return stem + static_cast<char>(64 + n) + ".FRX";
}

bool vxfrxgui(xtabgen& generator, const std::string& file, const std::string& type, const std::string& kind) {
  return generator.genreport_(file, type, kind);
}

}  // namespace layout
