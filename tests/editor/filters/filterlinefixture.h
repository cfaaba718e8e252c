#pragma once
// The in-place filter-line editor over a request on the shipped data dictionary (one item marked as an
// aggregate, one hidden from the request's view), with a host that records what the editor asks of it.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../model/requestfixture.h"
#include "../../shell/systemtables.h"
#include "editor/filters/filterline.h"
#include "model/crqstfilter.h"
#include "model/crqstitem.h"
#include "model/crqstsorts.h"
#include "model/filtergroup.h"
#include "runtime/expr/chars.h"
#include "runtime/index/indexes.h"

namespace editor::testing {

using model::testing::text;

class RecordingHost : public FilterLineHost {
 public:
  void Hide() override { calls.push_back("Hide"); }
  void ShowChanges() override { calls.push_back("ShowChanges"); }
  void clearInFilter() override { calls.push_back("clearInFilter"); }
  bool hasValueHeading() const override { return true; }
  void setValueHeading(const std::string& caption) override { heading = caption; }
  std::vector<std::string> calls;
  std::string heading;
};

// The tab's way of adding a condition: a "Choose Item" line at the end of Filters, opened while adding.
inline int addLine(FilterLineEdit& edit, const std::shared_ptr<model::orequest>& r) {
  r->filters()->additem("Choose Item", "Is", "Like", "");
  edit.lAdding = true;
  const int row = static_cast<int>(r->filters()->Count());
  EXPECT_TRUE(edit.ShowRow(row));
  return row;
}

class FilterLineFixture : public model::testing::RequestFixture {
 protected:
  FilterLineFixture() {
    shell::testing::makeMessageTable(dir.file("VXMSGSVC.DBF"));
    set("vx_msgfl", text(dir.file("VXMSGSVC.DBF").c_str()));
    set("vx_seclvl", text(""));
    set("pf_user", text("ANN"));
    // The shipped dictionary in place of the fixture's own.
    if (rt::WorkArea* a = rt::session().find("_VXITEMS")) rt::session().close(a->number());
    namespace fs = std::filesystem;
    const fs::path from = fs::path(KV_BINARY_DIR) / "install" / "DBFS";
    for (const char* ext : {".DBF", ".FPT", ".cdx"}) fs::copy_file(from / ("VXRDITMF" + std::string(ext)), dir.file("VXRDITMF" + std::string(ext)));
    rt::UseOptions o;
    o.alias = "_VXITEMS";
    o.area = 0;
    rt::WorkArea& items = rt::session().use(dir.file("VXRDITMF.DBF"), o);
    for (uint32_t r = 1; r <= items.table().recordCount(); ++r) {
      items.goTo(r);
      const std::string name(rt::chars::trimRight(items.get("rdi_name").asString()));
      if (name == "Body Style") items.replace("rdi_aggreg", rt::Value::logical(true));
      if (name == "Fuel") items.replace("rdi_views", rt::Value::memo("WEST,EAST"));
      if (name == "Make Country") items.replace("rdi_group", rt::Value::text(""));
    }
    app->loaditems();
    edit.setHost(&hostCalls);
    edit.Init();
  }

  void set(const char* name, rt::Value v) {
    if (!rt::current().names().exists(name)) rt::current().names().declarePublic(name);
    rt::current().names().assign(name, std::move(v));
  }

  // A stored request of ANN's: its type, columns (name and calculation) and view.
  std::shared_ptr<model::orequest> request(const char* type,
                                           const std::vector<std::pair<const char*, const char*>>& columns,
                                           const char* view = "") {
    requests({{{"rq_name", text("CARS")}, {"rq_user", text("ANN")}}});
    auto r = load();
    r->set("RequestType", text(type));
    r->set("View", text(view));
    for (const auto& [name, calc] : columns) EXPECT_TRUE(r->columns()->additem(name, false, calc)) << name;
    return r;
  }

  // The texts of the item list.
  std::vector<std::string> itemTexts() const {
    std::vector<std::string> out;
    for (const FilterItemEntry& e : edit.controls().items) out.push_back(e.separator ? "---" : e.text);
    return out;
  }
  int entry(const std::string& wanted) const {
    const auto& items = edit.controls().items;
    for (size_t i = 0; i < items.size(); ++i)
      if (!items[i].separator && items[i].text == wanted) return static_cast<int>(i);
    ADD_FAILURE() << "no entry " << wanted;
    return -1;
  }
  int relationship(const std::string& wanted) const {
    const auto& rels = edit.controls().relationships;
    for (size_t i = 0; i < rels.size(); ++i)
      if (rels[i] == wanted) return static_cast<int>(i);
    ADD_FAILURE() << "no relationship " << wanted;
    return -1;
  }
  // The saved filter lines, as the request writes them.
  std::vector<model::FilterLine> saved(const std::shared_ptr<model::orequest>& r) {
    EXPECT_TRUE(r->savefilters()) << r->cErrorMsg;
    return model::filterLines();
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const rt::Shown& s : host->shown())
      if (s.kind == rt::Shown::Kind::Message) out.push_back(s.text);
    return out;
  }
  // The saved filter group of the request's lines, as text.
  std::string groupOf(const std::shared_ptr<model::orequest>& r) {
    EXPECT_TRUE(r->savefilters());
    return rt::current().names().saveGroup("flt_*");
  }
  static std::string trimmed(const std::string& s) { return std::string(rt::chars::trimRight(s)); }

  RecordingHost hostCalls;
  FilterLineEdit edit;
};

}  // namespace editor::testing
