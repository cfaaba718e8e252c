#pragma once
// A cross-tab request over the shipped report template and a fake Letter printer: the row item Make
// (headings "Car" and "Make"), the column item Month ("Sale" "Month") and the value item Amount summed,
// blank zero cells, and a generator that can fail while it writes. Stripes go into `out` as XTABA.FRX ...

#include <filesystem>
#include <string>
#include <vector>

#include "genfixture.h"
#include "layout/vxfrxgui.h"
#include "layout/vxgenxtb.h"
#include "reports/engine.h"
#include "runtime/error.h"
#include "shell/text.h"

namespace layout::testing {

// A cross-tab generator on a given template that can fail while it writes.
class XtabGen : public xtabgen {
 public:
  std::string templatePath;
  int failAfter = -1;  // records written before an rt::Error; -1 never
  int stamped = 0;
  std::string vxtempla(std::string_view, std::string_view, std::string_view, std::string_view) override {
    return templatePath;
  }
  double vxtstamp() override {
    if (failAfter >= 0 && stamped++ == failAfter) throw rt::Error::withMessage(1098, "Disk full");
    return xtabgen::vxtstamp();
  }
};

struct Column {
  double width;
  std::string heading, field;
};

class Xtab : public RequestFixture {
 public:
  Xtab() {
    gen.templatePath = templatePath;
    addItem({{"rdi_name", txt("Make")}, {"rdi_fldtyp", txt("C")}, {"rdi_rptwid", num(12)}, {"rdi_hdr1", txt("Car")},
             {"rdi_hdr2", txt("Make")}, {"rdi_cmtlbl", txt("row label")}, {"rdi_cmtfld", txt("row field")}});
    addItem({{"rdi_name", txt("Month")}, {"rdi_fldtyp", txt("C")}, {"rdi_rptwid", num(9)}, {"rdi_hdr1", txt("Sale")},
             {"rdi_hdr2", txt("Month")}, {"rdi_cmtlbl", txt("column label")}});
    addItem({{"rdi_name", txt("Amount")}, {"rdi_fldtyp", txt("N")}, {"rdi_rptwid", num(9)}, {"rdi_hdr1", txt("Amount")},
             {"rdi_cmtfld", txt("value field")}});
    columnArray("fld_key", {txt("Make"), txt("Month"), txt("Amount")});
    for (auto [name, value] : std::initializer_list<std::pair<const char*, rt::Value>>{
             {"fld_agtype", txt("Sum")}, {"rq_reqtype", txt("Cross-Tab")}, {"glxtab", yes()},
             {"out_detsum", txt("NO ZERO")}, {"out_frx", txt("")}, {"pg_boxsingle", txt("SINGLE BOX")},
             {"pg_erhandl", yes()}, {"pg_eschandl", yes()}, {"fld_cnt", num(3)}, {"rpt_desc", txt("")},
             {"rpt_name", txt("Request: Sales")}, {"flt_label", txt("")}})
      shell::setSetting(name, value);
    gaps.redimension(9, 0);
    gaps.fill(num(0));
  }

  // The stripe column list: the row column, then the value columns.
  static rt::Array list(const Column& row, const std::vector<Column>& values) {
    rt::Array a(values.size() + 1, 3);
    auto put = [&a](size_t r, const Column& c) {
      a.at(r, 1) = num(c.width);
      a.at(r, 2) = txt(c.heading);
      a.at(r, 3) = txt(c.field);
    };
    put(1, row);
    for (size_t i = 0; i < values.size(); ++i) put(i + 2, values[i]);
    return a;
  }
  static std::vector<Column> months(int n, double width = 9) {
    std::vector<Column> v;
    for (int k = 1; k <= n; ++k) v.push_back({width, "M" + std::to_string(k), "C_" + std::to_string(k)});
    return v;
  }
  bool generate(const rt::Array& l, bool headOnly = false, int* leftOut = nullptr, const std::string& pform = "GUI") {
    return vxgenxtb(&l, stripes, static_cast<int>(l.rows()), &gaps, base(), headOnly, pform, leftOut, &gen);
  }
  std::string base() const { return out.file("XTAB.FRX"); }
  std::string stripe(char letter) const { return out.file(std::string("XTAB") + letter + ".FRX"); }
  std::vector<std::string> stripeFiles() const {
    std::vector<std::string> v;
    for (const std::string& f : files())
      if (f.size() == 9 && f.rfind("XTAB", 0) == 0 && f.substr(5) == ".FRX") v.push_back(f);
    return v;
  }
  static std::vector<const rpt::LayoutRecord*> ofType(const std::vector<rpt::LayoutRecord>& rs, int type) {
    std::vector<const rpt::LayoutRecord*> v;
    for (const rpt::LayoutRecord& r : rs)
      if (r.objtype == type) v.push_back(&r);
    return v;
  }
  static const rpt::LayoutRecord* textAt(const std::vector<rpt::LayoutRecord>& rs, const std::string& shown) {
    for (const rpt::LayoutRecord& r : rs)
      if (r.objtype == rpt::obj::Text && r.expr == "\"" + shown + "\"") return &r;
    return nullptr;
  }
  // The texts a layout prints over the selected work area, one string per page.
  static std::vector<std::string> printed(const std::string& layout) {
    rpt::Document doc = rpt::runLayout(rpt::Layout::open(layout));
    std::vector<std::string> pages;
    for (const rpt::Page& p : doc.pages) {
      std::string all;
      for (const rpt::Item& i : p.items)
        if (i.kind == rpt::Item::Kind::Text) all += "[" + std::string(shell::text::trimAll(i.text)) + "]";
      pages.push_back(all);
    }
    return pages;
  }

  bool asked(const std::string& part) const {
    for (const rt::Shown& s : host->shown())
      if (s.text.find(part) != std::string::npos || s.title.find(part) != std::string::npos) return true;
    return false;
  }

  XtabGen gen;
  rt::Array gaps;
  double stripes = 0;
};

// One more request in a test of its own.
class XtabCase : public Xtab {
  void TestBody() override {}
};

}  // namespace layout::testing
