/*
 * Prepares the stored settings and tables that a cross-tab window's logic reads, and builds that
 * logic on demand. The constructor writes the single settings, opens the item and request tables,
 * then fills the choice lists and the parallel arrays of the stored request. A test can change the
 * starting state with set(), lists() or keys() before it calls form(), which builds the logic over
 * whatever the shared values hold at that moment. element() reads array entries back out of the
 * same values for comparison.
 */
#pragma once
// A stored cross-tab request CARS of ANN, "Sum of Price for each Make by Region", with the item lists the
// request manager makes (each with its unchoosable "Choose a Value" first) over a dictionary of three axis
// items (one logical) and two value items. The logged-on user is ANN below level "*", nothing is locked.

#include <memory>
#include <string>
#include <vector>

#include "../dictionaryfixture.h"
#include "editor/windows/crosstabeditor.h"
#include "runtime/session/session.h"

namespace editor::testing {

class CrossTabFixture : public DictionaryFixture {
 protected:
  CrossTabFixture() {
    request("Cross-Tab");
    // The two totals start out different, fld_totrow at 1 and fld_totcol at 0, so a test can tell
    // when they are mixed up.
    for (auto [name, v] : std::vector<std::pair<const char*, Value>>{{"vx_seclvl", txt("1")},
                                                                     {"rq_user", txt("ANN")},
                                                                     {"pf_user", txt("ANN")},
                                                                     {"rq_desc", txt("Cars by region")},
                                                                     {"rq_view", txt("")},
                                                                     {"rq_viewcnt", num(0)},
                                                                     {"ed_new", yes(false)},
                                                                     {"ed_change", yes(false)},
                                                                     {"ed_optbtn", txt("")},
                                                                     {"rq_noclose", yes(false)},
                                                                     {"rq_wizard", yes(false)},
                                                                     {"rq_wizsav", yes(false)},
                                                                     {"rq_wizfin", yes(false)},
                                                                     {"rq_lockfld", yes(false)},
                                                                     {"rq_lockflt", yes(false)},
                                                                     {"rq_locksrt", yes(false)},
                                                                     {"rq_lockout", yes(false)},
                                                                     {"out_sendto", txt("Screen")},
                                                                     {"pf_rmdtype", txt("Native")},
                                                                     {"fld_agtype", txt("Sum")},
                                                                     {"fld_totrow", num(1)},
                                                                     {"fld_totcol", num(0)}})
      set(name, v);
    auto item = [](const char* name, const char* field, const char* type) {
      return dictionaryItem(name, field, "SALES", 10, type, field, "", {{"rdi_fltval", yes(true)}});
    };
    // The names must match those passed to lists() and keys() below, or the lists would offer
    // items that this table lacks.
    open("xtabitems.dbf", "Rpt_Ditem", systables::dataItemTable(), "rdi_name",
         {item("Make", "carmake", "C"), item("Region", "region", "C"), item("Paid", "paid", "L"),
          item("Price", "price", "N"), item("Qty", "qty", "N")});
    open("requests.dbf", "Rpt_Rqst", systables::requestTable(), "",
         {{{"rq_name", txt("CARS")}, {"rq_desc", txt("Cars by region")}, {"rq_user", txt("ANN")}}});
    // The unset choice takes position 1, so Make, Region and Paid stand at 2 to 4 of both axis
    // lists, and Price and Qty at 2 and 3 of the calculation list.
    lists({"Make", "Region", "Paid"}, {"Price", "Qty"});
    keys("Make", "Region", "Price");
    // Runs parallel to fld_key: carmake belongs to Make, region to Region and price to Price.
    values.setArray("fld_name", {txt("carmake"), txt("region"), txt("price")});
    values.setArray("srt_ord", {txt("A"), txt("A")});
    // Some data item can be filtered on.
    rt::WorkArea& f = rt::session().createTable(dir.file("VX_FILTERS.dbf"), {{"name", 'C', 28}});
    f.appendBlank();
  }

  // The item lists as the request manager makes them.
  void lists(const std::vector<std::string>& axes, const std::vector<std::string>& calculations) {
    // The escape gives a single backslash in the stored text.
    const Value unset = txt("\\Choose a Value");
    std::vector<Value> a{unset}, c{unset};
    for (const std::string& s : axes) a.push_back(txt(s));
    for (const std::string& s : calculations) c.push_back(txt(s));
    values.setArray("x_axis", a);
    values.setArray("y_axis", a);
    values.setArray("gaCalcFld", c);
  }
  // Leaves fld_name alone, so a test that changes the keys and needs matching field names must set
  // those itself.
  void keys(const std::string& row, const std::string& column, const std::string& value) {
    values.setArray("fld_key", {txt(row), txt(column), txt(value)});
  }
  // A form made now, over the values as they are; the samples read afresh.
  ClassicCrossTabLogic& form() {
    for (const char* samples : {"fld_sampx", "fld_sampy"}) values.setArray(samples, {txt("")});
    // The new object is built before the assignment destroys the old one. A reference from an
    // earlier call is dead afterwards.
    form_ = std::make_unique<ClassicCrossTabLogic>();
    return *form_;
  }
  // An entry that is not text gives a marker instead of going through asString(), so a wrong type
  // shows up as a readable mismatch.
  std::string element(const char* name, size_t i) const {
    const Value v = values.element(name, i);
    return v.isText() ? v.asString() : std::string("<no text>");
  }

  // Owns the logic made last; null until form() is first called.
  std::unique_ptr<ClassicCrossTabLogic> form_;
};

}  // namespace editor::testing
