#include "requests.h"

#include <map>
#include <memory>
#include <stdexcept>

#include "model/crqstcalcs.h"
#include "model/crqstfilter.h"
#include "model/crqstitem.h"
#include "model/crqstsortline.h"
#include "model/crqstsorts.h"
#include "model/groups.h"
#include "model/orequest.h"
#include "model/syscollections.h"
#include "model/vxapplication.h"
#include "runtime/names/names.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/table/dbf.h"
#include "systables/install/csv.h"

namespace kvinstall {
namespace {

namespace fs = std::filesystem;
using systables::install::CsvTable;

template <class T>
std::shared_ptr<T> collection(const std::shared_ptr<model::vxapplication>& app, const char* name) {
  rt::Value v;
  if (!app->getProperty(name, v) || v.type() != rt::Type::Object) return nullptr;
  return std::dynamic_pointer_cast<T>(v.asObject());
}

// The working folder of the build, put back on every way out.
struct WorkingFolder {
  explicit WorkingFolder(const fs::path& to) : was(fs::current_path()) { fs::current_path(to); }
  ~WorkingFolder() { fs::current_path(was); }
  fs::path was;
};

// The field name of the request's column of data item `item`; empty when it has none.
std::string columnField(model::orequest& r, const std::string& item) {
  // The column's values are padded as their fields are.
  const auto trimmed = [](std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  };
  for (size_t n = 1; n <= r.columns()->Count(); ++n)
    if (auto c = r.columns()->column(n); c && trimmed(c->text("DataItemName")) == item) return trimmed(c->text("FieldName"));
  return {};
}

// A chart line: the category item, the calculation ("Count", "Sum", "Average") of the value item (the
// line's value), the chart type by name (its test) and the chart-options text (its relationship, tags
// such as <ScaleLegend>999,999</ScaleLegend>). Both items must be columns of the request.
bool addChart(model::orequest& r, const CsvTable& lines, size_t i, std::string& why) {
  static const std::map<std::string, int> kTypes = {{"Pie", 1}, {"Line", 5}, {"Area", 6}, {"Column", 7}, {"Bar", 12}};
  const std::string& type = lines.at(i, "test");
  const std::string x = columnField(r, lines.at(i, "item")), y = columnField(r, lines.at(i, "value"));
  why = "a chart needs a type (Pie, Line, Area, Column, Bar) and two columns of the request";
  if (!kTypes.count(type) || x.empty() || y.empty()) return false;
  auto totals = r.calculations();
  totals->setProperty("GraphType", rt::Value::number(kTypes.at(type)));
  totals->setProperty("GraphCalculation", rt::Value::text(lines.at(i, "calculation")));
  totals->setProperty("GraphXAxisField", rt::Value::text(x));
  totals->setProperty("GraphYAxisField", rt::Value::text(y));
  totals->setProperty("GraphContent", rt::Value::text(lines.at(i, "relationship")));
  return true;
}

// Adds one line of request_lines.csv to the request; false when the request object does not take it.
bool addLine(model::orequest& r, const CsvTable& lines, size_t i, std::string& why) {
  const std::string& kind = lines.at(i, "kind");
  const std::string& item = lines.at(i, "item");
  const std::string& calculation = lines.at(i, "calculation");
  const std::string order = lines.at(i, "order").empty() ? "A" : lines.at(i, "order");
  if (kind == "column") {
    why = "no data item " + item;
    if (!r.columns()->additem(item)) return false;
    std::shared_ptr<model::crqstitem> added = r.columns()->column(r.columns()->Count());
    // A column of a summary request: its aggregate (Count, Sum ...), one line per group of the other columns.
    if (!calculation.empty()) added->setProperty("Calculation", rt::Value::text(calculation));
    // A column's own setting as Property=number, such as CustomCalculation=-1 for a column without totals.
    if (const std::string& setting = lines.at(i, "value"); !setting.empty()) {
      const size_t eq = setting.find('=');
      why = "a column setting " + setting + " that is not Property=number";
      if (eq == std::string::npos || eq == 0) return false;
      try {
        added->setProperty(setting.substr(0, eq), rt::Value::number(std::stod(setting.substr(eq + 1))));
      } catch (const std::exception&) {
        return false;
      }
    }
    // A label's field goes on the line given (the first when none is).
    if (const std::string& line = lines.at(i, "line"); !line.empty())
      r.columns()->column(r.columns()->Count())->setProperty("Line", rt::Value::number(std::stod(line)));
    return true;
  }
  if (kind == "filter") {
    r.filters()->additem(item, lines.at(i, "test"), lines.at(i, "relationship"), lines.at(i, "value"));
    return true;
  }
  if (kind == "sort" || kind == "group") {
    why = "no data item " + item;
    if (!r.sorts()->additem(item, order, kind == "group")) return false;
    // A group's header label, as the editor's group options leave it: setting an option marks the line
    // as one with group options, so that the layout follows its label rows.
    const std::string& label = lines.at(i, "value");
    if (kind != "group" || label.empty()) return true;
    why = "group option " + label + " is neither Show Header Label nor Hide Header Label";
    if (label != "Show Header Label" && label != "Hide Header Label") return false;
    rt::ObjectRef line = r.sorts()->line(r.sorts()->getsortnumber(rt::Value::text(item + " (Grouped)")));
    if (!line) return false;
    line->setProperty("HideHeaderLabel", rt::Value::logical(true));
    if (label == "Show Header Label") {
      line->setProperty("HideHeaderLabel", rt::Value::logical(false));
      line->setProperty("ShowHeaderLabel", rt::Value::logical(true));
    }
    return true;
  }
  if (kind == "group calculation") {
    const std::string& group = lines.at(i, "group");
    size_t n = r.sorts()->getsortnumber(rt::Value::text(group + " (Grouped)"));
    if (n == 0) n = r.sorts()->getsortnumber(rt::Value::text(group));
    auto line = std::dynamic_pointer_cast<model::crqstsortline>(r.sorts()->line(n));
    auto calcs = line && line->grouped() ? std::dynamic_pointer_cast<model::crqstcalcs>(line->calculations()) : nullptr;
    why = "no group " + group + " before it";
    return calcs && calcs->additem(calculation, item);
  }
  if (kind == "total") return r.calculations()->additem(calculation, item);
  if (kind == "chart") return addChart(r, lines, i, why);
  // A property of the request itself, such as ExportFieldNames for a heading line of field names.
  if (kind == "option") {
    why = "no request property " + item;
    rt::Value was;
    if (!r.getProperty(item, was)) return false;
    r.set(item, rt::Value::text(lines.at(i, "value")));
    return true;
  }
  if (kind == "cell") {
    r.columns()->TypeAG = calculation;
    return true;
  }
  why = "no line kind " + kind;
  return false;
}

}  // namespace

std::vector<std::string> buildRequests(const fs::path& root, const fs::path& sampleDir) {
  const CsvTable folders = CsvTable::read(sampleDir / "folders.csv");
  const CsvTable requests = CsvTable::read(sampleDir / "requests.csv");
  const CsvTable lines = CsvTable::read(sampleDir / "request_lines.csv");
  std::vector<std::string> problems;

  // The report set's table names are relative to the installation, as the program finds them. The request
  // object's join log (CHECK.TXT in the working folder) is no part of an installation.
  WorkingFolder working(root);
  const bool hadLog = fs::exists("CHECK.TXT");
  struct DropLog {
    bool keep;
    ~DropLog() {
      if (!keep) fs::remove("CHECK.TXT");
    }
  } dropLog{hadLog};
  auto app = std::make_shared<model::vxapplication>();
  app->Init(fs::absolute(root).string());
  auto groups = collection<model::vogroups>(app, "Groups");
  auto all = collection<model::vorequest>(app, "Requests");
  if (!groups || !all) {
    app->Destroy();
    return {"the report set's request and folder tables do not open"};
  }

  // Folders, each after its parent, as a user adds them.
  std::map<std::string, std::string> keys;
  std::map<std::string, int> children;  // per parent, the folders stored under it so far
  for (size_t i = 0; i < folders.size(); ++i) {
    const std::string& name = folders.at(i, "folder");
    const std::string& parent = folders.at(i, "parent");
    if (!parent.empty() && !keys.count(parent)) {
      problems.push_back(folders.source() + ": the folder " + name + " comes before its parent " + parent);
      continue;
    }
    groups->loadgroups();
    auto folder = std::dynamic_pointer_cast<model::ogroup>(groups->AddItem(name, parent).asObject());
    // Siblings keep the order of the source.
    if (folder) folder->Order = ++children[parent];
    if (!folder || folder->update() != 0) {
      problems.push_back(folders.source() + ": the folder " + name + " cannot be stored");
      continue;
    }
    keys[name] = folder->GroupKey;
  }

  std::map<std::string, size_t> known;
  for (size_t i = 0; i < requests.size(); ++i) known[requests.at(i, "name")] = i;
  for (size_t i = 0; i < lines.size(); ++i)
    if (!known.count(lines.at(i, "request")))
      problems.push_back(lines.source() + " line " + std::to_string(i + 2) + ": no request " + lines.at(i, "request"));

  for (size_t i = 0; i < requests.size(); ++i) {
    const std::string& name = requests.at(i, "name");
    const std::string where = requests.source() + " " + name;
    const std::string& folder = requests.at(i, "folder");
    if (!folder.empty() && !keys.count(folder)) {
      problems.push_back(where + ": no folder " + folder);
      continue;
    }
    // A new request starts from the current request values where they exist: the last one's are let go.
    for (const char* family : {"rq_*", "out_*", "oj_*", "top_*", "fld_*", "flt_*", "srt_*", "cal_*", "join_*", "grp_*"})
      rt::current().names().releaseLike(family);
    auto r = std::dynamic_pointer_cast<model::orequest>(all->AddItem(requests.at(i, "type")).asObject());
    if (!r) {
      problems.push_back(where + ": the request object cannot be made");
      continue;
    }
    auto text = [](const std::string& s) { return rt::Value::text(s); };
    r->set("RequestName", text(name));
    r->set("Description", text(requests.at(i, "description")));
    r->set("Notes", text(requests.at(i, "notes")));
    r->set("RequestGroup", text(folder.empty() ? std::string() : keys[folder]));
    r->set("OutputType", text(requests.at(i, "output")));
    r->set("SendTo", text(requests.at(i, "sendto")));
    r->set("OutputFile", text(requests.at(i, "file")));
    r->set("DetailSummary", text(requests.at(i, "detail")));
    r->set("HideDetail", rt::Value::logical(requests.at(i, "detail") == "Summary"));
    if (!requests.at(i, "label").empty()) r->set("LabelType", text(requests.at(i, "label")));
    for (size_t l = 0; l < lines.size(); ++l) {
      if (lines.at(l, "request") != name) continue;
      std::string why;
      if (!addLine(*r, lines, l, why))
        problems.push_back(lines.source() + " line " + std::to_string(l + 2) + ": " + why);
    }
    if (int code = r->update(); code != 0)
      problems.push_back(where + ": not saved (" + std::to_string(code) + ") " + r->cErrorMsg);
    r->Destroy();
  }
  app->Destroy();
  rt::session().closeAll();
  return problems;
}

void readRows(const fs::path& root, systables::install::TableData& t) {
  std::shared_ptr<rt::Table> f = rt::Table::open((root / t.file).string(), {false, true});
  t.rows.clear();
  for (uint32_t r = 1; r <= f->recordCount(); ++r) {
    systables::install::Row& row = t.addRow();
    for (size_t i = 0; i < t.fields.size(); ++i) row[i] = f->get(f->record(r), static_cast<int>(i));
  }
}

}  // namespace kvinstall
