#pragma once
// An editing to save: the editing surroundings, the data items open as Rpt_Ditem, layout files in the
// layout folder, and an editing of a stored or a new request started as the entry starts one (the row
// values the caller's, the editor state and the line families private to a frame of their own).

#include <fstream>
#include <optional>
#include <sstream>

#include "editingfixture.h"
#include "editor/requestdefaults.h"
#include "editor/requestvalues.h"
#include "runtime/expr/chars.h"

namespace editor::testing {

using model::testing::text;

class SaveFixture : public EditingFixture {
 protected:
  SaveFixture() {
    rt::UseOptions o;
    o.alias = "Rpt_Ditem";
    o.area = 0;
    o.again = true;
    rt::session().use(dir.file("items.dbf"), o);
    set("pf_dept", Value::text("WEST"));
    set("rq_wizsav", Value::logical(false));
    columns = model::testing::columnGroup({{"Price", "price", Value::text("")}, {"Region", "region", Value::text("")}});
  }

  // A stored Report request of ANN with two columns (Price, Region); `extra` adds or replaces columns.
  Row request(const char* name, Row extra = {}) {
    Row row = {{"rq_name", text(name)},
               {"rq_desc", Value::text("About " + std::string(name))},
               {"rq_user", text("ANN")},
               {"rq_reqtype", text("Detail")},
               {"out_type", text("Report-Columns")},
               {"out_gstyle", text("Presentation")},
               {"rq_fldvars", Value::memo(columns)}};
    for (auto& [field, v] : extra) {
      auto it = std::find_if(row.begin(), row.end(), [&](const auto& p) { return p.first == field; });
      if (it != row.end())
        it->second = v;
      else
        row.emplace_back(field, v);
    }
    return row;
  }

  // An editing of row `at`, its lock taken as the entry takes it (unless `lock` is false).
  void edit(uint32_t at, bool lock = true) {
    rt::WorkArea& t = table();
    t.goTo(at);
    begin(EditingKind{std::string(rt::chars::trim(t.get("rq_reqtype").asString())), true});
    t.goTo(at);
    if (lock) t.rlock();
    loadStoredRequest(t);
    v().setFlag("ed_new", false);
  }
  // An editing of a new request of that name.
  void editNew(const char* name) {
    begin(EditingKind{"Detail", false});
    applyNewRequestValues(EditingKind{"Detail", false});
    v().setText("rq_name", name);
    v().setText("out_type", "Report-Columns");
    v().setFlag("ed_new", true);
  }
  void endEditing() { frame.reset(); }

  RequestValues& v() { return values; }

  // Files in the layout folder.
  void file(const std::string& name, const std::string& content) { std::ofstream(dir.file(name)) << content; }
  std::string read(const std::string& name) {
    std::ifstream in(dir.file(name));
    if (!in) return "<none>";
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A layout pair whose two files say whose they are.
  void pair(const std::string& base, const std::string& whose) {
    file(base + ".FRX", whose + " layout");
    file(base + ".FRT", whose + " memo");
  }

  // A column of the live row named `name`, trimmed; "<none>" without one.
  std::string column(const std::string& name, const char* field) {
    rt::WorkArea& t = table();
    const uint32_t at = t.recno();
    std::string out = "<none>";
    for (uint32_t r = 1; r <= t.table().recordCount(); ++r) {
      t.goTo(r);
      if (!t.deleted() && rt::chars::trim(t.get("rq_name").asString()) == name) {
        const Value x = t.get(field);
        out = x.isText() ? std::string(rt::chars::trim(x.asString())) : model::testing::shown(x);
        break;
      }
    }
    if (at >= 1 && at <= t.table().recordCount()) t.goTo(at);
    return out;
  }
  size_t liveRows() {
    size_t n = 0;
    rt::WorkArea& t = table();
    const uint32_t at = t.recno();
    for (uint32_t r = 1; r <= t.table().recordCount(); ++r) {
      t.goTo(r);
      n += !t.deleted();
    }
    if (at >= 1 && at <= t.table().recordCount()) t.goTo(at);
    return n;
  }
  std::string bytes() { return model::testing::tableBytes(tablePath); }
  size_t shownCount(const std::string& part) {
    size_t n = 0;
    for (const auto& m : messages()) n += m.find(part) != std::string::npos;
    return n;
  }

  std::string columns;
  RequestValues values;
  std::optional<rt::Names::Frame> frame;

 private:
  void begin(const EditingKind& kind) {
    frame.reset();
    keepRowValuesWithCaller(&table());
    frame.emplace(rt::current().names().pushFrame());
    for (const char* name : {"ed_new", "ed_change", "ed_dropfiles"}) rt::current().names().declarePrivate(name);
    values.declareFamilies();
    prepareRequestValues(kind, &table());
    values.setFlag("ed_change", false);
  }
};

}  // namespace editor::testing
