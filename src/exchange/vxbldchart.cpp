#include "exchange/vxbldchart.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <vector>

#include "model/chartoptions.h"
#include "query/vxreqpro.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/compare.h"
#include "runtime/host/host.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/paths.h"

namespace exchange {

namespace {

std::string trim(std::string_view s) { return std::string(rt::chars::trim(s)); }

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A number read from its leading digits; none give 0.
int leadingNumber(std::string_view s) {
  std::string t = trim(s);
  int n = 0;
  for (char c : t) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    n = n * 10 + (c - '0');
    if (n > 100000000) break;
  }
  return n;
}

// The calculation as a number: 1 count, 2 sum, 3 average (5: average without grouping), 0 none; the words
// the calculation list shows are understood as well, and any other word is -1.
int calculationOf(std::string_view calc) {
  std::string t = upper(trim(calc));
  if (!t.empty() && std::isdigit(static_cast<unsigned char>(t[0]))) return leadingNumber(t);
  if (t.rfind("COUNT", 0) == 0) return 1;
  if (t.rfind("SUM", 0) == 0 || t.rfind("TOTAL", 0) == 0) return 2;
  if (t.rfind("AV", 0) == 0) return 3;
  // No calculation ("None"), or a word that names none (-1).
  return t.empty() || t == "NONE" ? 0 : -1;
}

// The chart type numbers the chart settings store.
plat::ChartKind kindOf(int type) {
  using K = plat::ChartKind;
  switch (type) {
    case 1: return K::Pie;
    case 2: return K::Doughnut;
    case 3: return K::FullStackedColumn;
    case 4: return K::Points;
    case 5: return K::Line;
    case 6: return K::Area;
    case 9: return K::StackedColumn;
    case 10: return K::StackedArea;
    case 11: return K::Bar3D;
    case 12: case 13: return K::Bar;
    case 14: return K::StackedBar;
    case 15: return K::FullStackedBar;
    case 16: return K::FullStackedArea;
    case 17: return K::PairedBars;
    default: return K::Column;  // 0, 7 Columns, 8 Multiple Columns
  }
}

plat::LegendPosition legendOf(int position) {
  using L = plat::LegendPosition;
  switch (position) {
    case 0: return L::None;
    case 1: case 2: case 11: return L::Left;
    case 5: case 6: case 7: return L::Top;
    case 8: case 9: case 10: return L::Bottom;
    default: return L::Right;
  }
}

plat::Rgb colourOf(std::string_view text, plat::Rgb fallback) {
  if (trim(text).empty()) return fallback;
  long v = 0;
  for (char c : trim(text)) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    v = std::min(v * 10 + (c - '0'), 0xFFFFFFL);
  }
  return plat::Rgb{static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>((v >> 8) & 0xFF),
                   static_cast<uint8_t>((v >> 16) & 0xFF)};
}

constexpr const char* kScalePicture = "999,999,999.99";
// A count is whole: its scale shows no decimals.
constexpr const char* kCountPicture = "999,999,999";

// Decimals of a number picture ("999,999,999.99" has two).
int decimalsOf(std::string_view picture) {
  size_t dot = picture.find('.');
  if (dot == std::string_view::npos) return 0;
  int n = 0;
  for (size_t i = dot + 1; i < picture.size() && picture[i] == '9'; ++i) ++n;
  return n;
}

bool yes(std::string_view value) { return value.substr(0, 3) == "Yes"; }

// The chart source "tmp": one row per category value, in the order of the values, with the columns
// Field1 (the category), ntotal and, for a second series, ntotal2 (the aggregates).
rt::WorkArea& grouped(rt::WorkArea& area, const query::ChartRequest& r, int calc, bool second) {
  const int category = area.field(trim(r.xField));
  std::optional<int> value, value2;
  if (calc != 1) value = area.field(trim(r.yField));
  if (second) value2 = area.field(trim(r.y2Field));
  struct Group {
    rt::Value key;
    double count = 0, sum = 0, n = 0, sum2 = 0, n2 = 0;
  };
  std::vector<Group> groups;
  const rt::TextMatch match = rt::exactMatch();
  auto less = [&](const rt::Value& x, const rt::Value& y) {
    if (x.isNull() || y.isNull()) return x.isNull() && !y.isNull();
    return rt::compareValues(x, y, match) < 0;
  };
  auto byKey = [&](const Group& g, const rt::Value& k) { return less(g.key, k); };
  area.forEach(rt::RecordScope::all(), {}, {}, [&] {
    rt::Value key = area.get(category);
    auto it = std::lower_bound(groups.begin(), groups.end(), key, byKey);
    if (it == groups.end() || less(key, it->key)) it = groups.insert(it, Group{key});
    it->count += 1;
    auto add = [&](std::optional<int> field, double& sum, double& n) {
      if (!field) return;
      rt::Value v = area.get(*field);
      if (!v.isNull() && v.isNumeric()) sum += v.asNumber(), n += 1;
    };
    add(value, it->sum, it->n);
    add(value2, it->sum2, it->n2);
    return true;
  });
  auto aggregate = [&](const Group& g, bool first) {
    if (calc == 1) return g.count;
    double sum = first ? g.sum : g.sum2, n = first ? g.n : g.n2;
    return calc == 2 ? sum : n > 0 ? sum / n : 0.0;
  };

  rt::FieldDef key = area.table().fields()[static_cast<size_t>(category)];
  key.name = "FIELD1", key.nullable = true, key.autoNext = 0, key.autoStep = 0;
  auto number = [](const char* name) {
    rt::FieldDef f;
    f.name = name, f.type = 'B', f.width = 8, f.decimals = 4;
    return f;
  };
  std::vector<rt::FieldDef> fields{key, number("NTOTAL")};
  if (second) fields.push_back(number("NTOTAL2"));
  rt::Session& session = rt::session();
  if (rt::WorkArea* old = session.find("tmp")) session.close(old->number());
  rt::WorkArea& tmp = session.createCursor("tmp", fields);
  for (const Group& g : groups) {
    tmp.appendBlank();
    std::vector<std::pair<int, rt::Value>> row{{0, g.key}, {1, rt::Value::number(aggregate(g, true))}};
    if (second) row.emplace_back(2, rt::Value::number(aggregate(g, false)));
    tmp.replace(row);
  }
  return tmp;
}

// The result a chart is drawn from: the run's result cursor, else the cursor the engine names after the
// request (a name with blanks is no alias: its result is "Query").
std::string resultOf(const std::string& request) {
  const rt::Variable* v = rt::current().names().find("run_resultcursor");
  const std::string run = v && !v->isArray() && v->value.isText() ? trim(v->value.asString()) : std::string();
  return run.empty() ? query::resultAliasFor(request) : run;
}

}  // namespace

plat::ChartSpec chartSpecOf(const query::ChartRequest& r, const std::string& options) {
  const int calc = calculationOf(r.calculation);
  const std::string xName = trim(r.xName), yName = trim(r.yName);
  std::string title;
  switch (calc) {
    case 1: title = "Count by " + xName; break;
    case 2: title = "Total " + yName + " by " + xName; break;
    case 3: case 5: title = "Average " + yName + " by " + xName; break;
    default: break;
  }
  // Without a calculation the rows are drawn as they are, which needs a value field.
  const bool known = calc == 1 || calc == 2 || calc == 3 || ((calc == 0 || calc == 5) && !trim(r.yField).empty());
  if (!known)
    throw rt::Error::withMessage(rt::err::InvalidArgument,
                                 "The chart's calculation \"" + trim(r.calculation) +
                                     "\" is not known: it is 1 (Count), 2 (Sum) or 3 (Average)");
  // A count keeps a single series.
  const bool second = !trim(r.y2Field).empty() && calc != 1;

  rt::WorkArea& area = rt::session().byAlias(resultOf(r.request));
  plat::ChartSpec def;
  if (calc == 1 || calc == 2 || calc == 3) {
    // A series is named by its calculation and item ("Count of Sale Number"), never by its working column.
    auto seriesName = [&](const std::string& item, const std::string& caption) {
      const char* word = calc == 1 ? "Count" : calc == 2 ? "Sum" : "Average";
      if (!trim(item).empty()) return std::string(word) + " of " + trim(item);
      return trim(caption).empty() ? std::string(word) : trim(caption);
    };
    std::vector<std::string> fields{"NTOTAL"}, names{seriesName(r.yItem, yName)};
    if (second) fields.push_back("NTOTAL2"), names.push_back(seriesName(r.y2Item, r.y2Name));
    plat::readChartData(def, grouped(area, r, calc, second), "FIELD1", fields, names);
  } else {
    std::vector<std::string> fields{trim(r.yField)}, names{yName};
    if (second) fields.push_back(trim(r.y2Field)), names.push_back(trim(r.y2Name));
    plat::readChartData(def, area, r.xField, fields, names);
  }

  def.width = second ? 800 : 600;
  def.height = 425;
  def.legend = plat::LegendPosition::Right;
  def.categoryTitle = xName;
  def.valueTitle = trim(r.y2Field).empty() ? yName : std::string();
  def.kind = kindOf(r.chartType);
  def.title = title;
  def.valuePicture = calc == 1 ? kCountPicture : kScalePicture;
  def.valueDecimals = decimalsOf(def.valuePicture);
  if (def.valueTitle.empty() && !title.empty()) def.valueTitle = title.substr(0, title.find(' ') + 1);
  def.valuesOnShapes = false;

  // The request's chart options.
  auto tag = [&](std::string_view name) { return model::chartTag(options, name); };
  if (!trim(tag("ChartType")).empty()) def.kind = kindOf(leadingNumber(tag("ChartType")));
  if (!trim(tag("LegendPosition")).empty()) def.legend = legendOf(leadingNumber(tag("LegendPosition")));
  if (!trim(tag("ColorType")).empty()) {
    const int style = leadingNumber(tag("ColorType"));
    if (style == 3) {
      def.gradient = true;
      if (!trim(tag("StartColor")).empty()) def.series[0].color = colourOf(tag("StartColor"), {});
    } else if (style == 1) {
      const plat::Rgb colours[] = {colourOf(tag("StartColor"), {255, 0, 0}), colourOf(tag("SecondColor"), {0, 255, 0}),
                                   colourOf(tag("ThirdColor"), {0, 0, 255})};
      for (size_t i = 0; i < def.series.size() && i < 3; ++i) def.series[i].color = colours[i];
    }
  }
  if (!tag("ShowTips").empty()) def.tooltips = yes(tag("ShowTips"));
  if (const std::string picture = trim(tag("ScaleLegend")); !picture.empty()) {
    def.valuePicture = picture;
    def.valueDecimals = decimalsOf(picture);
  }
  if (!tag("ShowValues").empty()) def.valuesOnShapes = yes(tag("ShowValues"));
  if (!tag("SubTitle").empty()) def.subtitle = tag("SubTitle");
  if (!tag("CategoryTitle").empty()) def.categoryTitle = tag("CategoryTitle");
  if (!tag("ValueTitle").empty()) def.valueTitle = tag("ValueTitle");
  return def;
}

int chartTypeOf(const query::ChartRequest& r, const std::string& options) {
  const std::string type = trim(model::chartTag(options, "ChartType"));
  return type.empty() ? r.chartType : leadingNumber(type);
}

bool chartErrorsShown() {
  rt::Runtime& run = rt::current();
  if (!run.hasHost() || dynamic_cast<rt::ScriptedHost*>(&run.host())) return false;
  auto flag = [&](const char* name) {
    const rt::Variable* v = run.names().find(name);
    return v && !v->isArray() && v->value.type() == rt::Type::Logical && v->value.asLogical();
  };
  // Command rows run unattended, a request of the service or of the server has no one watching.
  for (const char* unattended : {"llinbatch", "vx_ddeexec", "vx_server", "run_onserver"})
    if (flag(unattended)) return false;
  // A step of a batch or dashboard run (a row the window handed over, or one sent to the dashboard).
  if (rt::WorkArea* row = rt::session().find("VX_Batch"); row && row->used() && !row->eof()) {
    auto column = [&](std::string_view name) {
      if (row->table().fieldIndex(name) < 0) return std::string();
      const rt::Value v = row->get(name);
      return v.isText() ? upper(trim(v.asString())) : std::string();
    };
    if (!column("system").empty() || column("sendto").rfind("DASHBOARD", 0) == 0) return false;
  }
  return true;
}

std::string vxbldchart(const query::ChartRequest& r) {
  rt::Session& session = rt::session();
  const int selected = session.selected();
  std::string failure;
  try {
    std::string options;
    rt::Names& names = rt::current().names();
    if (const rt::Variable* v = names.find("cal_chart"); v && !v->isArray() && v->value.isText())
      options = v->value.asString();
    if (!options.empty() && names.exists("VXDASH")) names.assign("VXDASH", rt::Value::text(options));
    const std::string file = shell::requestChartFile(r.request);
    std::error_code ec;
    if (chartTypeOf(r, options) == 0) {
      // No chart: the image of an earlier run goes and none takes its place.
      std::filesystem::remove(file, ec);
    } else {
      plat::ChartSpec def = chartSpecOf(r, options);
      std::filesystem::remove(file, ec);
      plat::Chart(std::move(def)).save(file);
    }
  } catch (const std::exception& e) {
    failure = e.what();
    if (const auto* err = dynamic_cast<const rt::Error*>(&e)) failure = err->message();
    if (chartErrorsShown()) {
      rt::MessageRequest box;
      box.text = "Error: " + failure;
      rt::current().host().messageBox(box);
    }
  }
  try {
    session.select(selected);
  } catch (const rt::Error&) {
  }
  return failure;
}

namespace {
// The request run reaches the chart builder through the query engine's table.
const bool registered = [] {
  query::runServices().vxbldchart = [](const query::ChartRequest& r) { return vxbldchart(r); };
  return true;
}();
}  // namespace

}  // namespace exchange
