#pragma once
// A small data dictionary for the request checks: data items over four tables (SALES, CARS, MODELS,
// DEALERS) with a renamed item, weighted averages, an aggregate, a sub-filter and a subquery item; the
// relationships between them (one through a sub-select); three layout styles; a layout folder; and the
// current request values set line by line. The host answers as a person would, or, unattended, as no one.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../model/fixtures.h"
#include "../shell/shellfixture.h"
#include "editor/requestvalues.h"
#include "runtime/expr/chars.h"
#include "runtime/functions.h"
#include "runtime/index/indexes.h"
#include "systables/tabledef.h"

namespace editor::testing {

using model::testing::Row;
using rt::Value;

// A host at which a person may answer, or not.
class PersonHost : public rt::ScriptedHost {
 public:
  bool keysCanArrive() const override { return attended; }
  bool attended = true;
};

inline Value txt(const std::string& s) {
  return Value::text(s);
}
inline Value num(double n) {
  return Value::number(n);
}
inline Value yes(bool b) {
  return Value::logical(b);
}

// Registers a routine with an effect: NAME(path) writes the file. A filter that calls it must be refused.
inline void registerFileWriter(const char* name) {
  rt::functions().add({name, 1, 1, [](std::vector<rt::CallArg>& args) {
                         std::ofstream(args[0].value.asString()) << "x";
                         return Value::logical(true);
                       }});
}

class DictionaryFixture : public shell::testing::ShellFixture {
 protected:
  DictionaryFixture() : working(dir.path()) {
    person = std::make_shared<PersonHost>();
    host = person;
    t->setHost(person);
    std::filesystem::create_directory(dir.file("layouts"));
    for (auto [name, v] :
         std::vector<std::pair<const char*, Value>>{{"vx_seclvl", txt("*")},
                                                    {"lb_request", txt("Request")},
                                                    {"lb_xtbchval", txt("Choose a Value")},
                                                    {"pf_frxdir", txt(dir.file("layouts") + "/")},
                                                    {"pf_style", txt("Presentation")},
                                                    {"pf_pickfrx", yes(false)},
                                                    {"pf_chgdir", yes(false)},
                                                    {"vx_debug", yes(false)},
                                                    {"vx_server", yes(false)}})
      set(name, v);
    auto item = [](const char* name, const char* field, const char* alias, double width, Row more = {}) {
      Row r = {{"rdi_name", txt(name)},
               {"rdi_fldnam", txt(field)},
               {"rdi_alias1", txt(alias)},
               {"rdi_rptwid", num(width)},
               {"rdi_fldtyp", txt("C")}};
      r.insert(r.end(), more.begin(), more.end());
      return r;
    };
    const Row weighted = {{"rdi_subtot", txt("O")}, {"rdi_sumcal", num(8)}};
    auto weightedBy = [&](const char* weight) {
      Row r = weighted;
      r.emplace_back("rdi_sumwgt", txt(weight));
      return r;
    };
    open("items.dbf", "Rpt_Ditem", systables::dataItemTable(), "rdi_name",
         {item("Price", "price", "SALES", 10),
          item("Region", "region", "SALES", 15, {{"rdi_line2", yes(true)}}),
          item("Make", "carmake", "CARS", 12), item("Model", "model", "MODELS", 20),
          item("Dealer", "dealer", "DEALERS", 8),
          item("Avg Price", "avgprice", "SALES", 9, weightedBy("Units")),
          item("Avg Cost", "avgcost", "CARS", 9, weightedBy("Price")),
          item("Total Sales", "totsales", "SALES", 12, {{"rdi_aggreg", yes(true)}}),
          item("Big Spender", "bigspend", "SALES", 1, {{"rdi_subqry", yes(true)}}),
          item("Any Region", "anyreg", "SALES", 1, {{"rdi_subfil", yes(true)}})});
    // Stored as CARS to SALES: a request that uses SALES first finds it the other way round.
    auto join = [](const char* a1, const char* a2, const char* d1, const char* d2, const char* cond) {
      return Row{{"alias1", txt(a1)},
                 {"alias2", txt(a2)},
                 {"alias1desc", Value::memo(d1)},
                 {"alias2desc", Value::memo(d2)},
                 {"join_cond", Value::memo(cond)}};
    };
    open("joins.dbf", "Rpt_Join", systables::relationshipTable(), "Join",
         {join("CARS", "SALES", "Cars", "Sales", "CARS.make = SALES.make"),
          join("CARS", "MODELS", "Cars", "Models", "CARS.model IN (SELECT model FROM models)"),
          join("SALES", "DEALERS", "Sales", "Dealers", "SALES.dealer = DEALERS.dealer")});
    styles({"Plain", "Ledger", "Presentation"}, "Ledger");
  }

  // A stored request of ANN below level "*", who edits it holding its lock, opened from the editor
  // itself (not the request manager, not the wizard).
  void editedByOwner() {
    for (auto [name, v] : std::vector<std::pair<const char*, Value>>{{"vx_seclvl", txt("1")},
                                                                     {"ed_locked", yes(true)},
                                                                     {"ed_new", yes(false)},
                                                                     {"rq_locksrt", yes(false)},
                                                                     {"rq_user", txt("ANN")},
                                                                     {"pf_user", txt("ANN")},
                                                                     {"rq_reqmgr", yes(false)},
                                                                     {"rq_wizard", yes(false)},
                                                                     {"rq_wizfin", yes(false)},
                                                                     {"rq_noclose", yes(true)}})
      set(name, v);
  }

  // A data item that can be sorted on (its sort expression not blank) or not.
  static Row dictionaryItem(const char* name, const char* field, const char* alias, double width, const char* type,
                            const char* sortExpr, const char* prefix = "", Row more = {}) {
    Row r = {{"rdi_name", txt(name)},    {"rdi_fldnam", txt(field)}, {"rdi_alias1", txt(alias)},
             {"rdi_rptwid", num(width)}, {"rdi_fldtyp", txt(type)},  {"rdi_srtexp", txt(sortExpr)},
             {"rdi_srtprf", txt(prefix)}};
    r.insert(r.end(), more.begin(), more.end());
    return r;
  }

  // The style table with these styles in this order, `platformDefault` flagged as the default.
  void styles(const std::vector<std::string>& names, const std::string& platformDefault) {
    std::vector<Row> rows;
    for (const std::string& n : names)
      rows.push_back({{"style_name", txt(n)}, {"windefault", yes(n == platformDefault)}});
    open("styles" + std::to_string(++styleTables_) + ".dbf", "Rpt_Style", systables::styleTable(), "", rows);
  }

  // A system table made, indexed and opened under its alias, in `order` when not empty.
  rt::WorkArea& open(const std::string& file, const std::string& alias, const systables::TableDef& def,
                     const std::string& order, const std::vector<Row>& rows) {
    rt::Session& s = rt::session();
    if (rt::WorkArea* a = s.find(alias)) s.close(a->number());
    model::testing::makeSystemTable(dir.file(file), def, rows, true);
    rt::UseOptions o;
    o.alias = alias;
    o.area = 0;
    rt::WorkArea& area = s.use(dir.file(file), o);
    if (!order.empty()) rt::setOrder(area, order);
    area.goTop();
    return area;
  }

  // A file in the layout folder.
  std::string layout(const std::string& name) {
    const std::string path = dir.file("layouts/" + name);
    std::ofstream(path) << "layout";
    return path;
  }

  // The request's lines: data items (key, aggregate, field name, on the report).
  struct Item {
    Item(std::string k, std::string a = {}, std::string n = {}, bool rpt = true)
        : key(std::move(k)), agop(std::move(a)), name(std::move(n)), onReport(rpt) {}
    std::string key, agop, name;
    bool onReport;
  };
  void items(const std::vector<Item>& list) {
    std::vector<Value> keys, agops, names, rpt;
    for (const Item& i : list) {
      keys.push_back(txt(i.key)), agops.push_back(txt(i.agop)), names.push_back(txt(i.name));
      rpt.push_back(yes(i.onReport));
    }
    values.setArray("fld_key", keys), values.setArray("fld_agop", agops), values.setArray("fld_name", names);
    values.setArray("fld_rpt", rpt);
    values.setNumber("fld_cnt", static_cast<double>(list.size()));
  }
  struct Filter {
    Filter(std::string k, std::string o, std::string v = {}, std::string vo = {}, bool a = false,
           std::string d = {})
        : key(std::move(k)),
          opr(std::move(o)),
          val(std::move(v)),
          vop(std::move(vo)),
          ask(a),
          dval(std::move(d)) {}
    std::string key, opr, val, vop;
    bool ask;
    std::string dval;
  };
  void filters(const std::vector<Filter>& list) {
    std::vector<Value> keys, oprs, vals, vops, asks, dvals;
    for (const Filter& f : list) {
      keys.push_back(txt(f.key)), oprs.push_back(txt(f.opr)), vals.push_back(txt(f.val)),
          vops.push_back(txt(f.vop));
      asks.push_back(yes(f.ask)), dvals.push_back(txt(f.dval));
    }
    values.setArray("flt_key", keys), values.setArray("flt_opr", oprs), values.setArray("flt_val", vals);
    values.setArray("flt_vop", vops), values.setArray("flt_ask", asks), values.setArray("flt_dval", dvals);
    values.setNumber("flt_cnt", static_cast<double>(list.size()));
  }
  struct Sort {
    Sort(std::string k, std::string n = {}, bool g = false)
        : key(std::move(k)), name(std::move(n)), grouped(g) {}
    std::string key, name;
    bool grouped;
  };
  void sorts(const std::vector<Sort>& list, const std::vector<std::string>& available = {}) {
    std::vector<Value> keys, names, grp, ord, agop, opt, avl, avlago;
    for (const Sort& s : list) {
      keys.push_back(txt(s.key)), names.push_back(txt(s.name)), grp.push_back(yes(s.grouped));
      ord.push_back(txt("A")), agop.push_back(txt("")), opt.push_back(txt(""));
    }
    opt.push_back(txt(""));
    for (const std::string& a : available) avl.push_back(txt(a)), avlago.push_back(txt(""));
    values.setArray("srt_key", keys), values.setArray("srt_name", names), values.setArray("srt_grp", grp);
    values.setArray("srt_ord", ord), values.setArray("srt_agop", agop), values.setArray("srt_opt", opt);
    values.setArray("srt_avlkey", avl), values.setArray("srt_avlago", avlago);
    values.setNumber("srt_cnt", static_cast<double>(list.size()));
  }
  // A Detail request CARS with a report output and the default style.
  void request(const std::string& type = "Detail") {
    for (auto [name, v] :
         std::vector<std::pair<const char*, Value>>{{"rq_name", txt("CARS")},
                                                    {"rq_reqtype", txt(type)},
                                                    {"out_type", txt("Report-Columns")},
                                                    {"out_frx", txt("")},
                                                    {"out_style", txt("Default (Presentation)")},
                                                    {"out_gstyle", txt("Default (Presentation)")}})
      set(name, v);
    items({});
    filters({});
    sorts({});
    values.setArray("cal_key", {txt("#Grand Totals#")});
    values.setArray("cal_cagop", {txt("Group Break")});
    values.setNumber("cal_cnt", 1);
  }

  std::vector<std::string> texts(std::string_view field) const {
    std::vector<std::string> out;
    for (size_t i = 1; i <= values.length(field); ++i) {
      const Value v = values.element(field, i);
      out.push_back(v.isText() ? std::string(rt::chars::trimRight(v.asString())) : std::string("<no text>"));
    }
    return out;
  }
  bool shown(const std::string& part) const {
    for (const auto& m : messages())
      if (m.find(part) != std::string::npos) return true;
    return false;
  }

  model::testing::WorkingFolder working;  // chosen layouts are stored relative to it
  std::shared_ptr<PersonHost> person;
  RequestValues values{t->names()};
  int styleTables_ = 0;
};

}  // namespace editor::testing
