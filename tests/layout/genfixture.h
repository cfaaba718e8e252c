#pragma once
// A small generator fixture: a fresh run time with the scripted host (fixed font table), a generator with
// its constants and band fonts set, and the data item table Rpt_Ditem as a cursor of the real structure,
// to which a test adds the items it needs.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../shell/tempdir.h"
#include "../support/programs.h"
#include "layout/genlabel.h"
#include "layout/genreport.h"
#include "platform/printers.h"
#include "reports/engine.h"
#include "reports/layout.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/values.h"
#include "systables/tabledef.h"

namespace layout::testing {

using ItemRow = std::vector<std::pair<std::string, rt::Value>>;

inline rt::Value txt(std::string s) { return rt::Value::text(std::move(s)); }
inline rt::Value num(double n) { return rt::Value::number(n); }
inline rt::Value yes(bool b = true) { return rt::Value::logical(b); }

// Sets every band font to one face and size (the description too).
inline void setFonts(genreport& g, const std::string& face, double size, const std::string& style = "") {
  g.ctitl_face = g.cphdr_face = g.cghdr_face = g.cdetl_face = g.cgftr_face = g.csumm_face = g.cdesc_face = face;
  g.ntitl_size = g.nphdr_size = g.nghdr_size = g.ndetl_size = g.ngftr_size = g.nsumm_size = g.ndesc_size = size;
  g.ctitl_style = g.cphdr_style = g.cghdr_style = g.cdetl_style = g.cgftr_style = g.csumm_style = g.cdesc_style = style;
}

inline std::vector<rt::FieldDef> fieldsOf(const systables::TableDef& def) {
  std::vector<rt::FieldDef> fields;
  for (const systables::FieldDef& f : def.fields) {
    rt::FieldDef d;
    d.name = std::string(f.name);
    d.type = f.type;
    d.width = f.width;
    d.decimals = f.decimals;
    fields.push_back(d);
  }
  return fields;
}

class GenFixture : public ::testing::Test {
 public:
  GenFixture() {
    host = std::make_shared<rt::ScriptedHost>();
    t->setHost(host);
    rt::session().createCursor("VXMSGSVC", fieldsOf(systables::messageTable()));
    rt::session().createCursor("Rpt_Ditem", fieldsOf(systables::dataItemTable()));
    shell::setSetting("grp_cnt", num(0));
    shell::setSetting("warned_fonts", txt(""));
    g.setConstants();
    setFonts(g, "Arial", 10);
    g.cfrx_fit2page = kFullSize;
    g.clayout_type = "COLUMNS";
  }

  // Appends a data item and leaves Rpt_Ditem on it.
  void addItem(const ItemRow& values) {
    rt::session().find("Rpt_Ditem")->appendBlank();
    putItem(values);
  }
  // Changes values of the data item of a name and leaves Rpt_Ditem on it.
  void changeItem(const std::string& name, const ItemRow& values) {
    rt::WorkArea* items = rt::session().find("Rpt_Ditem");
    for (items->goTop(); !items->eof() && items->get("rdi_name").asString().rfind(name + " ", 0) != 0 &&
                         items->get("rdi_name").asString() != name;)
      items->skip();
    ASSERT_FALSE(items->eof()) << "no data item " << name;
    putItem(values);
  }
  // Puts values into the current data item.
  void putItem(const ItemRow& values) {
    rt::WorkArea* items = rt::session().find("Rpt_Ditem");
    for (const auto& [field, value] : values) {
      rt::Value v = value;
      if (v.isText() && items->table().fields()[static_cast<size_t>(items->field(field))].type == 'M')
        v = rt::Value::memo(v.asString());
      items->replace(field, v);
    }
  }
  // Puts Rpt_Ditem past its last record (no current item).
  void noItem() {
    rt::WorkArea* items = rt::session().find("Rpt_Ditem");
    items->goBottom();
    if (!items->eof()) items->skip();
  }
  // A request array of the columns (fld_key, ...), from 1.
  static void columnArray(const std::string& name, const std::vector<rt::Value>& values) {
    rt::Names& n = rt::current().names();
    if (!n.exists(name)) n.declarePublic(name);
    rt::Array& a = n.dimension(name, values.size());
    for (size_t i = 0; i < values.size(); ++i) a.at(i + 1) = values[i];
  }
  std::vector<std::string> messages() const { return host->texts(rt::Shown::Kind::Message); }
  std::vector<rpt::LayoutRecord>& records() { return g.theForm.records(); }

  rt::TestRuntime t;
  std::shared_ptr<rt::ScriptedHost> host;
  genreport g;
};

// A generator that takes its template from a given file instead of the style's.
class TemplateGen : public genreport {
 public:
  std::string templatePath;
  std::string vxtempla(std::string_view, std::string_view, std::string_view, std::string_view) override {
    return templatePath;
  }
};

// A label generator that takes its template from a given file instead of the style's.
class LabelTemplateGen : public genlabel {
 public:
  std::string templatePath;
  std::string vxtempla(std::string_view, std::string_view, std::string_view, std::string_view) override {
    return templatePath;
  }
};

// The standard output of the outside program NAME with the rest of its command line REST.
inline std::string run(const std::string& name, const std::string& rest) { return kvtest::commandStdout(name, rest); }

// A request ready to generate: the shipped report template in a folder of its own, an installed printer
// (Letter), the style row with Arial 10 in every band, the request and program values the generator
// reads, and one column (the data item Region). Layouts go into `out`.
class RequestFixture : public GenFixture {
 public:
  RequestFixture() {
    namespace fs = std::filesystem;
    fs::path shipped = fs::path(KV_BINARY_DIR) / "install" / "REPORTS";
    for (const char* f : {"VXRPTHD3.FRX", "VXRPTHD3.FRT"}) fs::copy_file(shipped / f, templates.file(f));
    templatePath = templates.file("VXRPTHD3.FRX");
    printers = std::make_shared<plat::FakePrinters>(std::vector<plat::PrinterInfo>{plat::fakePrinter("Office", {1, 9})},
                                                    "Office");
    use = std::make_unique<plat::UsePrinters>(printers);
    rt::WorkArea& style = rt::session().createCursor("Rpt_Style", fieldsOf(systables::styleTable()));
    style.appendBlank();
    style.replace("style_name", txt("Presentation"));
    for (const char* band : {"titl", "phdr", "ghdr", "detl", "gftr", "summ", "desc"}) {
      style.replace(std::string(band) + "_face", txt("Arial"));
      style.replace(std::string(band) + "_size", num(10));
    }
    for (auto [name, value] : std::initializer_list<std::pair<const char*, rt::Value>>{
             {"pg_loadlibs", yes()}, {"vx_wait", num(1)}, {"out_wpaper", num(0)}, {"out_worien", num(0)},
             {"pf_wpaper", num(0)}, {"pf_worien", num(0)}, {"out_fit2pg", yes(false)}, {"out_colspc", num(1)},
             {"out_lines", num(1)}, {"out_repeat", num(0)}, {"out_style", txt("Presentation")},
             {"rq_name", txt("Sales")}, {"rq_reqtype", txt("Request")}, {"lb_request", txt("Request")},
             {"lb_summary", txt("Summary")}, {"lb_xtab", txt("Cross-Tab")}, {"lb_labels", txt("Labels")},
             {"lb_count", txt("records in group")}, {"pg_cntoutpict", txt("999,999")}, {"pg_config", txt("NoConfig")},
             {"fld_cnt", num(1)}, {"srt_cnt", num(0)}, {"cal_cnt", num(0)}, {"cal_formcn", num(0)},
             {"cal_caption", txt("")}, {"cal_outgraph", num(0)}, {"pg_frxtext", yes(false)},
             {"fld_dispcnt", txt("")}, {"fld_lbltot", txt("")}, {"fld_lblcnt", txt("")}})
      shell::setSetting(name, value);
    setColumns({{"Region", "region"}});
    addItem({{"rdi_name", txt("Region")}, {"rdi_fldtyp", txt("C")}, {"rdi_rptwid", num(10)},
             {"rdi_hdr1", txt("Region")}, {"rdi_subtot", txt("N")}, {"rdi_fldnam", txt("region")},
             {"rdi_frxexp", txt("region")}, {"rdi_hdjust", txt("L")}});
  }

  // The request's columns: data item key (empty for the count of records) and output name, all printed,
  // without aggregates.
  static void setColumns(const std::vector<std::pair<std::string, std::string>>& columns) {
    std::vector<rt::Value> keys, names, printed, agops;
    for (const auto& [key, name] : columns) {
      keys.push_back(txt(key));
      names.push_back(txt(name));
      printed.push_back(yes());
      agops.push_back(txt(name.rfind("Item_Count", 0) == 0 ? "Count" : ""));
    }
    columnArray("fld_key", keys);
    columnArray("fld_name", names);
    columnArray("fld_rpt", printed);
    columnArray("fld_agop", agops);
    shell::setSetting("fld_cnt", num(static_cast<double>(columns.size())));
  }
  std::string target() const { return out.file("SALES.FRX"); }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(out.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The records of a layout as sorted text lines, without the stamps.
  static std::string dump(const std::string& file) {
    const rpt::Layout written = rpt::Layout::open(file);
    std::vector<std::string> lines;
    for (rpt::LayoutRecord r : written.records()) {
      r.uniqueid.clear();
      r.timestamp = 0;
      std::string line;
      for (const rpt::LayoutColumn& c : rpt::layoutColumns()) {
        rt::Value v = rpt::columnValue(r, c.name);
        std::string shown;
        if (v.isText()) {
          shown = v.asString();
          for (char& ch : shown)
            if (ch == '\r' || ch == '\n') ch = '~';
        } else if (v.type() == rt::Type::Logical) {
          shown = v.asLogical() ? "T" : "F";
        } else if (v.isNumeric()) {
          char buf[32];
          std::snprintf(buf, sizeof buf, "%.3f", v.asNumber());
          shown = buf;
        }
        if (!shown.empty() && shown != "0.000" && shown != "F") line += std::string(c.name) + "=" + shown + " ";
      }
      lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
  }

  shell::testing::TempDir templates, out;
  std::string templatePath;
  std::shared_ptr<plat::FakePrinters> printers;
  std::unique_ptr<plat::UsePrinters> use;
};

// A request over Region, Make, Model and Payment with a count column, grouped by the items given, generated
// from the shipped template.
class GroupRequest : public RequestFixture {
 public:
  GroupRequest() {
    gen.templatePath = templatePath;
    for (const char* name : {"Make", "Model", "Payment"}) {
      std::string field = upper(name);
      addItem({{"rdi_name", txt(name)}, {"rdi_fldtyp", txt("C")}, {"rdi_rptwid", num(12)}, {"rdi_hdr1", txt(name)},
               {"rdi_fldnam", txt(field)}, {"rdi_frxexp", txt(field)}, {"rdi_srtexp", txt(field)},
               {"rdi_rptexp", txt(field)}, {"rdi_subtot", txt("N")}, {"rdi_hdjust", txt("L")}});
    }
    setColumns({{"Region", "region"}, {"", "Item_Count"}});
  }
  static std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }
  // Sort lines grouped on the items given, with the format options of each level.
  void groups(const std::vector<std::string>& items, const std::map<std::string, std::vector<std::string>>& formats = {}) {
    std::vector<rt::Value> keys, names, grouped, opts, ords, agops, forms, lines;
    for (const std::string& i : items) {
      keys.push_back(txt(i));
      names.push_back(txt(upper(i)));
      grouped.push_back(yes());
      ords.push_back(txt(""));
      agops.push_back(txt(""));
      auto f = formats.find(i);
      opts.push_back(txt(f != formats.end() ? "FORM" : ""));
      if (f != formats.end()) {
        forms.push_back(txt(i));
        lines.push_back(num(-1));
        for (const std::string& o : f->second) {
          forms.push_back(txt(o + std::string(o.size() < 28 ? 28 - o.size() : 0, ' ')));
          lines.push_back(num(0));
        }
      }
    }
    opts.push_back(txt(""));
    columnArray("srt_key", keys);
    columnArray("srt_name", names);
    columnArray("srt_grp", grouped);
    columnArray("srt_opt", opts);
    columnArray("srt_ord", ords);
    columnArray("srt_agop", agops);
    shell::setSetting("srt_cnt", num(static_cast<double>(items.size())));
    forms.push_back(txt("#Grand Totals#"));
    lines.push_back(num(-1));
    columnArray("cal_form", forms);
    columnArray("cal_lines", lines);
    shell::setSetting("cal_formcn", num(static_cast<double>(forms.size())));
  }
  bool generate(const std::string& type = "Report-Columns") { return vxfrxgen(target(), type, "", &gen); }
  std::vector<rpt::LayoutRecord> written() { return rpt::Layout::open(target()).records(); }
  std::vector<const rpt::LayoutRecord*> bands(const std::vector<rpt::LayoutRecord>& records) {
    std::vector<const rpt::LayoutRecord*> out;
    for (const rpt::LayoutRecord& r : records)
      if (r.objtype == rpt::obj::Band) out.push_back(&r);
    return out;
  }
  const rpt::LayoutRecord* text(const std::vector<rpt::LayoutRecord>& records, const std::string& shown) {
    for (const rpt::LayoutRecord& r : records)
      if (r.objtype == rpt::obj::Text && r.expr == "\"" + shown + "\"") return &r;
    return nullptr;
  }
  const rpt::LayoutRecord* field(const std::vector<rpt::LayoutRecord>& records, const std::string& expr, double vpos) {
    for (const rpt::LayoutRecord& r : records)
      if (r.objtype == rpt::obj::Field && r.expr == expr && std::abs(r.vpos - vpos) < 1) return &r;
    return nullptr;
  }

  TemplateGen gen;
};

// A cursor field.
inline rt::FieldDef fieldDef(std::string name, char type, int width, int decimals = 0) {
  rt::FieldDef f;
  f.name = std::move(name);
  f.type = type;
  f.width = width;
  f.decimals = decimals;
  return f;
}

// Prints a layout file with the report engine over a cursor "Printed" of the fields and rows given and
// answers the texts printed (trimmed), page by page, top to bottom and left to right on each line.
inline std::vector<std::string> printedTexts(const std::string& file, const std::vector<rt::FieldDef>& fields,
                                             const std::vector<std::vector<rt::Value>>& rows, bool summaryOnly = false) {
  // The values a shipped template and generated conditions print.
  for (const char* name : {"rpt_desc", "out_detsum"})
    if (!rt::current().names().exists(name)) shell::setSetting(name, txt(""));
  rt::Session& s = rt::session();
  if (rt::WorkArea* old = s.find("Printed")) s.close(old->number());
  rt::WorkArea& data = s.createCursor("Printed", fields);
  for (const auto& row : rows) {
    data.appendBlank();
    for (size_t k = 0; k < row.size() && k < fields.size(); ++k) data.replace(fields[k].name, row[k]);
  }
  data.goTop();
  s.select(data.number());
  rpt::RunOptions options;
  options.summaryOnly = summaryOnly;
  rpt::Document doc = rpt::runLayout(rpt::Layout::open(file), options);
  std::vector<std::string> texts;
  for (const rpt::Page& page : doc.pages) {
    std::vector<const rpt::Item*> items;
    for (const rpt::Item& it : page.items)
      if (it.kind == rpt::Item::Kind::Text && !it.text.empty()) items.push_back(&it);
    std::stable_sort(items.begin(), items.end(), [](const rpt::Item* a, const rpt::Item* b) {
      return std::abs(a->y - b->y) > 300 ? a->y < b->y : a->x < b->x;
    });
    for (const rpt::Item* it : items) {
      const size_t from = it->text.find_first_not_of(' '), to = it->text.find_last_not_of(' ');
      texts.push_back(it->text.substr(from, to - from + 1));
    }
  }
  return texts;
}

}  // namespace layout::testing
