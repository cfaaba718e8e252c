// Template preparation: the template copy adapted to the request before any field is written, and the
// check that the template has the bands a report needs.

#include <cmath>

#include "layout/genreport.h"
#include "layout/genvalues.h"
#include "layout/records.h"
#include "runtime/runtime.h"
#include "shell/text.h"
#include "shell/values.h"

namespace layout {

using shell::text::trimAll;
using shell::text::trimRight;
using shell::text::upper;

using namespace gen;

namespace {

bool isObject(const rpt::LayoutRecord& r) {
  return r.objtype != rpt::obj::Header && r.objtype != rpt::obj::Band && r.objtype != rpt::obj::DataEnvironment &&
         r.objtype != rpt::obj::FontResource;
}


}  // namespace

bool genreport::bandcheck() {
  auto& records = theForm.records();
  auto find = [&](int code) -> int {
    for (size_t i = 0; i < records.size(); ++i)
      if (isBand(records[i], code, cplatform.empty() ? kWindows : cplatform)) return static_cast<int>(i);
    return -1;
  };
  auto missing = [&](const char* key, const char* band) {
    msgsvcverify(key, "OK", std::string("Template FRX is missing the ") + band + " band.");
    msgsvc(rt::Value::text(key));
    return false;
  };
  int pageHeader = find(rpt::band::PageHeader);
  if (pageHeader < 0) return missing("Template FRX is missing the Pa", "Page Header");
  npghdr_origheight = records[static_cast<size_t>(pageHeader)].height;
  int detail = find(rpt::band::Detail);
  if (detail < 0) return missing("Template FRX is missing the De", "Detail");
  ndet_bndrec = detail + 1;
  int pageFooter = find(rpt::band::PageFooter);
  npgftr_height = (pageFooter >= 0 ? records[static_cast<size_t>(pageFooter)].height : 0) + nband_height;
  int summary = find(rpt::band::Summary);
  if (summary < 0) return missing("Template FRX is missing the Su", "Summary");
  records[static_cast<size_t>(summary)].ejectbefor = true;
  records[static_cast<size_t>(summary)].ejectafter = true;
  nsumm_origheight = records[static_cast<size_t>(summary)].height;
  return true;
}

bool genreport::hasformat(std::string_view option, int level) {
  if (level < 0 || static_cast<size_t>(level) >= ngrp_formgrp.size()) return false;
  int from = ngrp_formgrp[static_cast<size_t>(level)];
  if (from <= 0) return false;
  const std::string wanted = upper(trimAll(option));
  const int count = static_cast<int>(shell::numberSetting("cal_formcn"));
  for (int i = from + 1; i <= count; ++i) {
    rt::Value lines = column("cal_lines", i);
    if (lines.isNumeric() && lines.asNumber() == -1) break;  // the next level's run
    // Options are stored padded ("Repeat hdr if grp continues"): the stored text begins with the name.
    if (upper(trimAll(textOf(column("cal_form", i)))).rfind(wanted, 0) == 0) return true;
  }
  return false;
}

bool genreport::prepfrx(double titleRows, double pageHeaderRows) {
  auto& records = theForm.records();
  const std::string platform = cplatform.empty() ? std::string(kWindows) : cplatform;
  const int groups = grpCnt();
  const double bb = nband_height + nband_fudge;
  auto R = [this](double rows, std::string_view b) { return rows2height(rows, b); };

  // 1. The header record: the margin comes off the paper, landscape goes into the printer settings.
  for (rpt::LayoutRecord& r : records) {
    if (!isHeader(r, platform)) continue;
    npaper_width -= r.hpos;
    if (ctmp_orient == "Landscape") {
      size_t at = r.expr.find("ORIENTATION=0");
      if (at != std::string::npos)
        r.expr.replace(at, 13, "ORIENTATION=2");
      else
        r.expr = "ORIENTATION=2\r\n" + r.expr;
    }
    r.hpos = 2000;
    break;
  }
  // 2. Lines that span the template's page span the usable width. On a page wider than the template's
  //    (landscape), the objects that end at the template's right margin (the date, the page number) move
  //    right with it, or widen when they begin at the left margin too; on a narrower one they stay where
  //    the template has them.
  for (rpt::LayoutRecord& r : records)
    if (r.objtype == rpt::obj::Line && spansPage(r)) r.width = npaper_width - 2 * r.hpos;
  if (const double wider = npaper_width - kFullWidthLine; wider > 0)
    for (rpt::LayoutRecord& r : records) {
      if (!endsAtRightMargin(r, platform)) continue;
      if (std::abs(r.hpos) < kMarginSlack) r.width += wider;
      else r.hpos += wider;
    }

  // 3. Where the page header, page footer and summary bands begin in the template.
  double pageHeaderOffset = 0, pageFooterOffset = 0, summaryOffset = 0;
  for (const rpt::LayoutRecord& r : records) {
    if (r.objtype != rpt::obj::Band || !onPlatform(r, platform)) continue;
    double step = r.height + nband_height;
    if (r.objcode < 8) summaryOffset += step;
    if (r.objcode < 7) pageFooterOffset += step;
    if (r.objcode < 1) pageHeaderOffset += step;
  }

  // 4. The bands a report needs.
  if (!bandcheck()) {
    closeForm();
    return false;
  }

  auto band = [&](int code) -> rpt::LayoutRecord* {
    for (rpt::LayoutRecord& r : records)
      if (isBand(r, code, platform)) return &r;
    return nullptr;
  };
  auto takeFont = [this](rpt::LayoutRecord& r, std::string_view bandCode, double height) {
    rt::Font f = bandFont(bandCode);
    r.fontface = f.face;
    r.fontsize = static_cast<int>(std::lround(f.size));
    r.fontstyle = style_no(f.style);
    r.height = height;
  };

  // 5. Marked objects take the title font (the description its own).
  rpt::LayoutRecord* title = band(rpt::band::Title);
  nttl_height = title ? title->height + nband_height + nband_fudge : 0;
  ntitl_origheight = title ? title->height : 0;
  const double titleRow = R(1, "TITL");
  for (rpt::LayoutRecord& r : records) {
    if (!isObject(r) || !changesFont(r)) continue;
    if ((title && r.vpos < nttl_height) || (r.vpos >= nttl_height + 1 && r.vpos <= pageFooterOffset - 1))
      takeFont(r, "TITL", titleRow);
  }
  bool hasDescription = false;
  for (const rpt::LayoutRecord& r : records) hasDescription |= isReportDescription(r);
  if (hasDescription && !trimAll(cdesc_face).empty())
    for (rpt::LayoutRecord& r : records)
      if (isObject(r) && changesFont(r) && isReportDescription(r)) takeFont(r, "DESC", titleRow);

  // 6. The title band grows by the rows asked for.
  double addedTitle = 0;
  if (title) {
    addedTitle = R(titleRows, "TITL");
    title->height += addedTitle;
    nttl_height = title->height + nband_height + nband_fudge;
  }

  // 7. The page header grows by the column headings.
  rpt::LayoutRecord* pageHeader = band(rpt::band::PageHeader);
  double addedPageHeaderRows = 0;
  if (clayout_type.rfind("COLUMN", 0) == 0 || clayout_type.find("PAGE") != std::string::npos) {
    pageHeader->height += R(ncolhdrrows + 1, "PHDR") + pixels(1);
    addedPageHeaderRows += ncolhdrrows;
  }
  if (pageHeaderRows != 0) {
    pageHeader->height += R(pageHeaderRows, "PHDR");
    addedPageHeaderRows += pageHeaderRows;
  }
  npghdr_height = pageHeader->height + nband_height + nband_fudge;

  // 8. The detail band grows by its lines.
  rpt::LayoutRecord* detail = band(rpt::band::Detail);
  detail->height += ndetladdheight;
  ndetl_height = detail->height + nband_height + nband_fudge;

  // 9. The summary band grows by the grand totals' rows.
  rpt::LayoutRecord* summary = band(rpt::band::Summary);
  const bool xtab = shell::flagSetting("glxtab");
  double grandRows = 0;
  if (static_cast<size_t>(groups + 1) < ngrp_ftrrows.size()) grandRows = ngrp_ftrrows[static_cast<size_t>(groups + 1)];
  const bool grandTotals = !xtab && grandRows > nbaseftrrows;
  if (grandTotals) summary->height += R(grandRows, "SUMM");

  // 10. The request's comment alignment.
  rt::Value alignment = rt::current().names().exists("rq_cmtalgn") ? rt::current().names().value("rq_cmtalgn") : rt::Value();
  if (alignment.isText() && upper(trimAll(alignment.asString())) != "L" && !trimAll(alignment.asString()).empty()) {
    int offset = upper(trimAll(alignment.asString())) == "C" ? 2 : 1;
    for (rpt::LayoutRecord& r : records)
      if (isRequestNotes(r)) r.offset = offset;
  }

  const double summaryRow = R(1, "SUMM");
  const double common = R(addedTitle > 0 ? titleRows : 0, "TITL") + R(addedPageHeaderRows, "PHDR") +
                        2 * groups * bb + ndetladdheight + R(ntotftrrows, "GFTR");
  // 11. Summary objects move first, so page footer objects cannot move into their range.
  if (nsumm_origheight > 0) {
    const double move = common + R(ntothdrrows, "GHDR") + (grandTotals ? R(grandRows, "SUMM") : 0) + pixels(12);
    for (rpt::LayoutRecord& r : records) {
      if (!isObject(r) || r.vpos < summaryOffset) continue;
      if (changesFont(r)) takeFont(r, "SUMM", summaryRow);
      r.vpos += move;
    }
  }
  // 12. Page footer objects.
  if (npgftr_height > nband_height) {
    const double move = common + R(ntothdrrows + 1, "GHDR") + pixels(1);
    for (rpt::LayoutRecord& r : records) {
      if (!isObject(r) || r.vpos < pageFooterOffset || r.vpos >= summaryOffset) continue;
      if (changesFont(r)) takeFont(r, "SUMM", summaryRow);
      r.vpos += move;
    }
  }
  // 13. Page header objects make room for the added title rows.
  if (addedTitle > 0)
    for (rpt::LayoutRecord& r : records)
      if (isObject(r) && r.vpos >= pageHeaderOffset && r.vpos <= pageHeaderOffset + npghdr_origheight)
        r.vpos += addedTitle;

  // 14. The grand totals on a new page.
  if (hasformat("New page", groups + 1)) summary->pagebreak = true;
  return true;
}

}  // namespace layout
