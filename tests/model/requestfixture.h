#pragma once
// A small report set for the request object's tests: a dictionary over three tables (SALES, CARS,
// MODELS), two styles, the request table open as _VXREQS, and the saved value groups of a request
// written as the request table holds them.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "fixtures.h"
#include "model/orequest.h"
#include "model/vxapplication.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/value/date.h"
#include "savedrowstest.h"

namespace model::testing {

// The memo text of a family of values that `put` sets (in a frame of its own, released afterwards).
inline std::string groupText(const char* pattern, const std::function<void()>& put) {
  rt::Names& names = rt::current().names();
  auto frame = names.pushFrame();
  put();
  return names.saveGroup(pattern);
}

// Columns on dictionary items: key, field name and width ("" for the item's own).
inline std::string columnGroup(const std::vector<std::tuple<const char*, const char*, rt::Value>>& columns,
                               const std::function<void()>& more = {}) {
  return groupText("fld_*", [&] {
    Values keys, names, rpt, agop, wid;
    for (const auto& [k, field, w] : columns) {
      keys.push_back(t(key(k)));
      names.push_back(t(field));
      rpt.push_back(f(true));
      agop.push_back(t(""));
      wid.push_back(w);
    }
    putRows({{"fld_key", keys}, {"fld_name", names}, {"fld_rpt", rpt}, {"fld_agop", agop}, {"fld_wid", wid}});
    putSingle("fld_cnt", n(static_cast<double>(columns.size())));
    if (more) more();
  });
}

class RequestFixture : public ::testing::Test {
 protected:
  RequestFixture() : working(dir.path()) {
    run->setHost(host);
    run.nowMillis() = int64_t{rt::julianFromYmd(2026, 12, 26)} * rt::kMillisPerDay + 3600000;
    app->Init("", true);
    auto item = [](const char* name, const char* field, const char* type, const char* alias, double width) {
      return Row{{"rdi_name", text(name)},   {"rdi_fldnam", text(field)}, {"rdi_rptexp", text(field)},
                 {"rdi_fldtyp", text(type)}, {"rdi_hdr1", text(name)},    {"rdi_rptwid", num(width)},
                 {"rdi_alias1", text(alias)}};
    };
    makeTable(dir.file("items.dbf"), "_VXITEMS", fieldsOf(systables::dataItemTable()),
              {item("Price", "price", "N", "SALES", 10), item("Region", "region", "C", "SALES", 15),
               item("Make", "make", "C", "CARS", 12), item("Model", "model", "C", "MODELS", 20)});
    app->loaditems();
    makeTable(dir.file("styles.dbf"), "_VXSTYLES", fieldsOf(systables::styleTable()),
              {{{"style_name", text("Presentation")}, {"windows", flag(true)}, {"displayord", text("A")},
                {"detl_face", text("Arial")}, {"detl_size", num(10)}, {"detl_style", text("N")}},
               {{"style_name", text("Character Draft")}, {"windows", flag(true)}, {"displayord", text("B")},
                {"detl_face", text("Courier New")}, {"detl_size", num(10)}, {"detl_style", text("N")}}});
    app->loadstyles();
  }

  // The request table with these rows, on row `at`.
  rt::WorkArea& requests(const std::vector<Row>& rows, uint32_t at = 1,
                         std::vector<rt::FieldDef> fields = fieldsOf(systables::requestTable())) {
    if (rt::WorkArea* a = rt::session().find(kRequestAlias)) rt::session().close(a->number());
    tablePath = dir.file("req" + std::to_string(++tables_) + ".dbf");
    rt::WorkArea& area = makeTable(tablePath, kRequestAlias, std::move(fields), rows);
    if (at >= 1 && at <= area.table().recordCount()) area.goTo(at);
    return area;
  }
  // A request loaded from the row the request table stands on.
  std::shared_ptr<orequest> load() {
    auto r = std::make_shared<orequest>();
    r->Init(false, app);
    return r;
  }
  static std::string str(const rt::ObjectRef& o, const char* name) {
    rt::Value v;
    if (!o || !o->getProperty(name, v)) return "<none>";
    return shown(v);
  }

  TempDir dir;
  WorkingFolder working;  // CHECK.TXT and VXLOG.LOG live here
  rt::TestRuntime run;
  std::shared_ptr<rt::ScriptedHost> host = std::make_shared<rt::ScriptedHost>();
  std::shared_ptr<vxapplication> app = std::make_shared<vxapplication>();
  std::string tablePath;  // the request table's file
  int tables_ = 0;
};

}  // namespace model::testing
