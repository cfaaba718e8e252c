#pragma once
// The surroundings of the Top N, Merge and Filter Options dialogs: an editing of the request CARS over the
// bundled data dictionary (Rpt_Ditem), a request table with the requests the merge can choose, the eight
// request values of the dialogs, and stand-in windows that run a test's clicks on the dialog's logic.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../editingfixture.h"
#include "editor/filters/filteroptions.h"
#include "editor/filters/filteroptionswindow.h"
#include "editor/requestvalues.h"
#include "runtime/expr/chars.h"
#include "runtime/index/indexes.h"
#include "ui/shellforms.h"

namespace editor::testing {

using model::testing::groupText;
using model::testing::putRows;
using model::testing::putSingle;

inline Value tx(const std::string& s) {
  return Value::text(s);
}

// A stand-in window: starts the logic as the window does and runs the test's clicks on it.
class StepForm : public shell::ShellForm {
 public:
  using Step = std::function<void(FilterOptionsLogic&)>;
  StepForm(std::shared_ptr<FilterOptionsLogic> logic, Step step)
      : logic_(std::move(logic)), step_(std::move(step)) {}
  void showModal() override {
    logic_->Init();
    step_(*logic_);
  }

 private:
  std::shared_ptr<FilterOptionsLogic> logic_;
  Step step_;
};

// Lines of a request: key and aggregate (or operator, or calculation kind).
struct Lines {
  using List = std::vector<std::pair<std::string, std::string>>;
  List fields = {}, filters = {}, sorts = {}, calcs = {};
};

class FilterOptionsFixture : public EditingFixture {
 protected:
  FilterOptionsFixture() {
    bundledItems();
    for (auto [name, v] : std::vector<std::pair<const char*, Value>>{{"rq_name", tx("CARS")},
                                                                     {"rq_reqtype", tx("Detail")},
                                                                     {"rq_user", tx("ANN")},
                                                                     {"rq_lockflt", Value::logical(false)},
                                                                     {"ed_new", Value::logical(false)},
                                                                     {"ed_change", Value::logical(false)},
                                                                     {"out_sql", tx("")},
                                                                     {"pf_topten", Value::logical(true)},
                                                                     {"pf_union", Value::logical(true)},
                                                                     {"pf_rmdtype", tx("Native")},
                                                                     {"lb_summary", tx("Summary")},
                                                                     {"lb_count", tx("records in group")}})
      set(name, v);
    topN(0, "", "");
    merge("", true);
    current({});
    form([](FilterOptionsLogic&) {});
  }
  ~FilterOptionsFixture() override {
    shell::classes().add("vxtopten", "vxforms", ui::dialogFactory<windows::vxtopten, FilterOptionsLogic>());
    shell::classes().add("vxunion", "vxforms", ui::dialogFactory<windows::vxunion, FilterOptionsLogic>());
    shell::classes().add("vxfltopt", "vxforms", ui::dialogFactory<windows::vxfltopt, FilterOptionsLogic>());
  }

  // The bundled data-item table as Rpt_Ditem, with a date-time item, a sort expression on Colour and an
  // add-to-where expression on Fuel.
  void bundledItems() {
    namespace fs = std::filesystem;
    const fs::path from = fs::path(KV_BINARY_DIR) / "install" / "DBFS";
    for (const char* ext : {".DBF", ".FPT", ".cdx"})
      fs::copy_file(from / (std::string("VXRDITMF") + ext), dir.file(std::string("VXRDITMF") + ext));
    rt::UseOptions o;
    o.alias = "Rpt_Ditem";
    o.area = 0;
    const int former = rt::session().selected();
    rt::WorkArea& items = rt::session().use(dir.file("VXRDITMF.DBF"), o);
    rt::setOrder(items, "rdi_name");
    auto change = [&](const char* name, const char* field, Value v) {
      bool found = false;
      for (items.goTop(); !items.eof() && !found; items.skip())
        if (rt::chars::trim(items.get("rdi_name").asString()) == name) {
          items.replace(field, v);
          found = true;
        }
      EXPECT_TRUE(found) << name;
    };
    change("Customer Since", "rdi_fldtyp", tx("T"));
    change("Colour", "rdi_srtexp", Value::memo("UPPER(CARS.colour)"));
    change("Fuel", "rdi_add2wh", Value::memo("MODELS.fuel <> ''"));
    items.goTop();
    rt::session().select(former);
  }

  void topN(double no, const std::string& key, const std::string& agop, bool useTopN = false,
            bool withTies = false) {
    set("top_no", Value::number(no));
    set("top_srtkey", tx(key));
    set("top_srtago", tx(agop));
    set("rq_usetopn", Value::logical(useTopN));
    set("rq_percent", Value::number(1));
    set("rq_wthties", Value::logical(withTies));
  }
  void merge(const std::string& name, bool duplicates) {
    set("out_union", tx(name));
    set("out_udupes", Value::logical(duplicates));
  }

  // The current request's lines.
  void current(const Lines& l) {
    RequestValues v;
    auto put = [&](const char* count, const char* key, const char* second,
                   const std::vector<std::pair<std::string, std::string>>& lines) {
      std::vector<Value> keys, seconds;
      for (const auto& [k, s] : lines) keys.push_back(tx(k)), seconds.push_back(tx(s));
      if (keys.empty()) keys.push_back(tx("")), seconds.push_back(tx(""));
      v.setArray(key, keys);
      v.setArray(second, seconds);
      v.setNumber(count, static_cast<double>(lines.size()));
    };
    put("fld_cnt", "fld_key", "fld_agop", l.fields);
    put("flt_cnt", "flt_key", "flt_opr", l.filters);
    put("srt_cnt", "srt_key", "srt_agop", l.sorts);
    put("cal_cnt", "cal_key", "cal_cagop", l.calcs);
    v.setArray("cal_weight", {tx("")});
  }

  // A request row with these lines saved in its groups.
  static Row requestRow(const std::string& name, const std::string& description, const Lines& l = {}) {
    auto group = [](const char* pattern, const char* count, const char* key, const char* second,
                    const std::vector<std::pair<std::string, std::string>>& lines) {
      return Value::memo(groupText(pattern, [&] {
        std::vector<Value> keys, seconds;
        for (const auto& [k, s] : lines) keys.push_back(tx(k)), seconds.push_back(tx(s));
        if (keys.empty()) keys.push_back(tx("")), seconds.push_back(tx(""));
        // Names of the group's own frame, so the current request's values stay as they are.
        for (const char* name : {key, second, count}) rt::current().names().declarePrivate(name);
        putRows({{key, keys}, {second, seconds}});
        putSingle(count, Value::number(static_cast<double>(lines.size())));
      }));
    };
    return {{"rq_name", tx(name)},
            {"rq_desc", tx(description)},
            {"rq_fldvars", group("fld_*", "fld_cnt", "fld_key", "fld_agop", l.fields)},
            {"rq_fltvars", group("flt_*", "flt_cnt", "flt_key", "flt_opr", l.filters)},
            {"rq_srtvars", group("srt_*", "srt_cnt", "srt_key", "srt_agop", l.sorts)},
            {"rq_calvars", group("cal_*", "cal_cnt", "cal_key", "cal_cagop", l.calcs)}};
  }

  // Every dialog's window is a stand-in that runs `step`.
  void form(StepForm::Step step) {
    formsMade = 0;
    for (const char* name : {"vxtopten", "vxunion", "vxfltopt"})
      shell::classes().add(name, "vxforms", [this, step](shell::ObjectArgs& args) -> rt::ObjectRef {
        ++formsMade;
        return std::make_shared<StepForm>(shell::formLogic<FilterOptionsLogic>(args), step);
      });
  }
  // No window can be made.
  void noForm() {
    for (const char* name : {"vxtopten", "vxunion", "vxfltopt"})
      shell::classes().add(name, "vxforms", [](shell::ObjectArgs&) -> rt::ObjectRef { return nullptr; });
  }

  RequestValues values;
  int formsMade = 0;
};

}  // namespace editor::testing
