#include "exchange/dashboardchart.h"

#include "exchange/vxbldchart.h"
#include "run/vxreqrun.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/values.h"

namespace exchange {

namespace {

std::string trim(std::string_view s) { return std::string(rt::chars::trim(s)); }

bool numeric(char type) { return std::string_view("NFIYB").find(type) != std::string_view::npos; }

// The caption of a result column: the data item of the request column it holds (field i is column i),
// with the column's aggregate in front for a value; the field's name when the request has no such column.
std::string captionOf(const rt::WorkArea& area, const std::string& field, bool value) {
  const int at = area.table().fieldIndex(field);
  auto element = [&](const char* name) {
    const rt::Variable* v = rt::current().names().find(name);
    if (!v || !v->isArray() || at < 0 || static_cast<size_t>(at) >= v->array->size()) return std::string();
    const rt::Value& e = v->array->at(static_cast<size_t>(at) + 1);
    return e.isText() ? trim(e.asString()) : std::string();
  };
  const std::string key = element("fld_key"), agop = value ? element("fld_agop") : std::string();
  if (key.empty()) return field;
  return agop.empty() ? key : agop + " " + key;
}

}  // namespace

plat::ChartSpec dashboardChart(const std::string& resultAlias, const std::string& options) {
  rt::Session& s = rt::session();
  rt::WorkArea& area = s.byAlias(resultAlias);
  const int selected = s.selected();
  query::ChartRequest r = run::chartRequestOf();
  r.request = resultAlias;

  // The columns the request's settings name, or the first that fit.
  const std::vector<rt::FieldDef>& fields = area.table().fields();
  auto has = [&](const std::string& name) { return !trim(name).empty() && area.table().fieldIndex(trim(name)) >= 0; };
  if (!has(r.xField)) {
    r.xField.clear();
    for (const rt::FieldDef& f : fields)
      if (!numeric(f.type)) {
        r.xField = f.name;
        break;
      }
    if (r.xField.empty() && !fields.empty()) r.xField = fields.front().name;
    r.xName = captionOf(area, r.xField, false);
  }
  if (!has(r.yField)) {
    r.yField.clear(), r.yName.clear();
    for (const rt::FieldDef& f : fields)
      if (numeric(f.type) && f.name != r.xField) {
        r.yField = f.name;
        r.yName = captionOf(area, f.name, true);
        break;
      }
    // A total of the value for each category (a count without one), as a person reads such a result.
    r.calculation = r.yField.empty() ? "1" : "2";
  }
  if (!has(r.y2Field)) r.y2Field.clear(), r.y2Name.clear();

  plat::ChartSpec drawing = chartSpecOf(r, options);
  try {
    s.select(selected);
  } catch (const rt::Error&) {
  }
  if (drawing.categories.empty())
    throw rt::Error::withMessage(11, "The result of " + trim(shell::textSetting("rq_name")) + " has no rows to chart.");
  if (drawing.title.empty()) {
    const std::string desc = trim(shell::textSetting("rq_desc"));
    drawing.title = desc.empty() ? trim(shell::textSetting("rq_name")) : desc;
  }
  return drawing;
}

}  // namespace exchange
