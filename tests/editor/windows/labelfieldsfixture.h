#pragma once
// A label request for the Label Fields window: a small dictionary over three tables, label stocks of
// two, four, eight and twenty-four lines, and the lines driver (editor::vxlblfld) preparing the window's
// cursors and values. The window a test plays stands in for the real one under vxlblfld_rdf; `visit`
// runs with the window's logic over what the driver prepared, and the driver writes the lines back
// afterwards as it does for the real window.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../labelrequestfixture.h"
#include "editor/labellines.h"
#include "editor/windows/labelfields.h"
#include "reqmgr/state.h"
#include "runtime/expr/chars.h"
#include "shell/forms.h"
#include "shell/values.h"

namespace editor::testing {

using Strings = std::vector<std::string>;

class LabelFieldsFixture : public LabelRequestFixture {
 protected:
  LabelFieldsFixture() : LabelRequestFixture("Four lines") {
    for (auto [name, v] : std::vector<std::pair<const char*, Value>>{{"out_frx", txt("")},
                                                                     {"rq_wizard", yes(false)},
                                                                     {"rq_wizsav", yes(false)},
                                                                     {"rq_reqmgr", yes(false)},
                                                                     {"oj_1no2", yes(false)},
                                                                     {"oj_2no1", yes(false)},
                                                                     {"oj_leftout", txt("")},
                                                                     {"fld_lblals", txt("")},
                                                                     {"fld_indent", num(0)}})
      set(name, v);
    auto item = [](const char* name, const char* field, const char* alias, const char* sample, const char* prefix,
                   double width) {
      return Row{{"rdi_name", txt(name)},       {"rdi_fldnam", txt(field)},        {"rdi_alias1", txt(alias)},
                 {"rdi_fldtyp", txt("C")},      {"rdi_sample", Value::memo(sample)}, {"rdi_srtexp", txt(field)},
                 {"rdi_srtprf", txt(prefix)},   {"rdi_rptwid", num(width)}};
    };
    open("lblitems.dbf", "Rpt_Ditem", systables::dataItemTable(), "rdi_name",
         {item("Customer", "custname", "SALES", "Ann Smith", "A", 20), item("Street", "street", "SALES", "1 High St", "B", 25),
          item("City", "city", "SALES", "Leeds", "C", 15), item("Zip", "zip", "SALES", "LS1 4AB", "D", 8),
          item("Make", "carmake", "CARS", "Ford", "", 12), item("Dealer", "dealer", "DEALERS", "Bob's", "", 0)});
    auto stock = [](const char* name, double height, double width, const char* across, Row more = {}) {
      Row r{{"type", txt("WINDOWS")},
            {"name", txt(name)},
            {"columns", txt(across)},
            {"gheight", num(height)},
            {"gwidth", num(width)}};
      r.insert(r.end(), more.begin(), more.end());
      return r;
    };
    open("lbllabels.dbf", "VX_LABELS", systables::labelTable(), "name",
         {stock("Four lines", 7000, 30000, "1"), stock("Eight lines", 13000, 30000, "1"),
          stock("Two lines", 4000, 30000, "1"), stock("Tall", 38000, 30000, "1")});
    stored({});
    window([](LabelFieldsLogic&) {});
  }
  // The window vxlblfld_rdf makes: `visit` plays what the user does with its logic.
  void window(std::function<void(LabelFieldsLogic&)> visit) {
    standIn([visit] {
      LabelFieldsLogic logic;
      logic.Init();
      logic.show_it();
      visit(logic);
      logic.Unload();
    });
  }
  // One visit of the window over the stored lines.
  void visit(std::function<void(LabelFieldsLogic&)> play) {
    window(std::move(play));
    vxlblfld();
  }

  // The entries of the label as line: text, in the order they print.
  static Strings entries() {
    Strings out;
    for (const LabelEntry& e : labelEntries())
      out.push_back(std::to_string(e.line) + ":" + std::string(rt::chars::trim(e.key)));
    return out;
  }
  static Strings array(const char* name) {
    Strings out;
    const rt::Variable* v = rt::current().names().find(name);
    if (!v || !v->isArray()) return out;
    for (const Value& e : v->array->items()) out.push_back(e.isText() ? e.asString() : "");
    return out;
  }
  static std::string fill() {
    std::string f;
    for (int i = 0; i < 100; ++i) f += ". ";
    return f;
  }
  static std::string line(const std::string& shown) { return (shown + fill()).substr(0, 254); }
  static int number(const char* name) { return static_cast<int>(shell::numberSetting(name)); }

};

}  // namespace editor::testing
