#pragma once
// A small generator fixture: a fresh run time with the scripted host (fixed font table), a generator with
// its constants and band fonts set, and the data item table Rpt_Ditem as a cursor of the real structure,
// to which a test adds the items it needs.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "layout/genreport.h"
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
    rt::WorkArea* items = rt::session().find("Rpt_Ditem");
    items->appendBlank();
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

}  // namespace layout::testing
