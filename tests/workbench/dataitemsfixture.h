#pragma once
// A small dictionary for the Data Items tab's tests: items in three groups with sort prefixes, one memo,
// one usable only in filters, one aggregate, two naming views and one of the user's own; the preference
// set's rights; a stored request of ANN's; and a window that records what the tab asks of it.

#include <gtest/gtest.h>

#include <functional>

#include "../model/requestfixture.h"
#include "../shell/systemtables.h"
#include "model/crqstitem.h"
#include "model/lineitems.h"
#include "model/odataitem.h"
#include "model/orequest.h"
#include "model/syscollections.h"
#include "runtime/expr/chars.h"
#include "systables/tabledef.h"
#include "workbench/dataitemstab.h"
#include "workbench/panelhost.h"

namespace workbench::dataitemstest {

using model::testing::num;
using model::testing::Row;
using model::testing::text;
using Texts = std::vector<std::string>;

struct Switches : model::DynamicObject {
  std::string className() const override { return "switches"; }
};

// The window that holds the tab: it records what it was asked, and a re-query refills the tab.
class Window : public PanelHost, public RequestPreview {
 public:
  void ShowChanges(bool noRedraw, bool) override { calls.push_back(noRedraw ? "ShowChanges(true)" : "ShowChanges"); }
  void Requery(int page) override {
    calls.push_back("Requery " + std::to_string(page));
    for (const auto& requery : tabs) requery();
  }
  bool InFilter() const override { return false; }
  void setInFilter(bool) override {}
  RequestPreview* Preview() override { return this; }
  void Requery(std::shared_ptr<model::orequest>) override { calls.push_back("Preview"); }
  ItemDialog* DictDialog() const override { return dialog; }
  void setDictDialog(ItemDialog* d) override { dialog = d; }
  bool AutoSecondLine() const override { return second; }
  void setAutoSecondLine(bool on) override { second = on; }

  std::vector<std::function<void()>> tabs;
  Texts calls;
  bool second = false;
  ItemDialog* dialog = nullptr;
};

class DataItemsFixture : public model::testing::RequestFixture {
 protected:
  DataItemsFixture() {
    shell::testing::makeMessageTable(dir.file("msgs.dbf"));
    set("vx_msgfl", text(dir.file("msgs.dbf").c_str()));
    set("pf_user", text("ANN"));
    set("vx_seclvl", text(""));
    app->addProperty("UserLogon", text("ANN"));
    auto item = [](const char* name, const char* group, const char* type, double width, const char* prefix = "") {
      return Row{{"rdi_name", text(name)},      {"rdi_fldnam", text("f")},    {"rdi_rptexp", text("f")},
                 {"rdi_fldtyp", text(type)},    {"rdi_hdr1", text(name)},     {"rdi_rptwid", num(width)},
                 {"rdi_alias1", text("SALES")}, {"rdi_group", text(group)},   {"rdi_srtprf", text(prefix)},
                 {"rdi_desc", rt::Value::memo(std::string("About ") + name)}, {"rdi_sysusr", text("S")}};
    };
    std::vector<Row> rows = {item("Region", "Place", "C", 15, "B"),  item("Amount", "Money", "N", 10, "A"),
                             item("Amount Due", "Money", "N", 12, "A"), item("Notes", "Text", "M", 30, "C"),
                             item("Phone", "Text", "C", 12, "C"),     item("Total Sales", "Money", "N", 12, "A"),
                             item("Coast", "Place", "C", 8, "B"),     item("Inland", "Place", "C", 8, "B"),
                             item("Mine", "Text", "C", 8, "C")};
    rows[4].push_back({"rdi_filter", text("O")});
    rows[5].push_back({"rdi_aggreg", model::testing::flag(true)});
    rows[6].push_back({"rdi_views", rt::Value::memo("SALES2,NORTH")});
    rows[7].push_back({"rdi_views", rt::Value::memo("NORTH, SALES")});
    rows[8].back() = {"rdi_sysusr", text("U")};
    items_ = rows;
    makeDictionary("ANN");
    preference = std::make_shared<Switches>();
    for (const char* right : {"AccessDataItems", "AllowHide", "DisplayDescription"})
      preference->addProperty(right, rt::Value::logical(true));
    app->addProperty("Preference", rt::Value::object(preference));
    window.tabs = {[this] { tab.Requery(); }};
    tab.setHost(&window);
    tab.askOversized = [this](const rt::ObjectRef&) {
      asked++;
      return rt::Value::text(answer);
    };
  }

  // The dictionary again, "Mine" made by `creator` (nobody: an item stored before creators were kept).
  void makeDictionary(const std::string& creator) {
    std::vector<Row> rows = items_;
    if (!creator.empty()) rows[8].push_back({"ivc_misc2", rt::Value::memo("<Creator>" + creator + "</Creator>")});
    if (rt::WorkArea* a = rt::session().find("_VXITEMS")) rt::session().close(a->number());
    model::testing::makeTable(dir.file("dict.dbf"), "_VXITEMS", model::testing::fieldsOf(systables::dataItemTable()), rows);
    app->loaditems();
  }

  // Stores properties on a dictionary item as the administrator would.
  void storeItem(const char* name, std::initializer_list<std::pair<const char*, rt::Value>> values) {
    auto dictionary = std::dynamic_pointer_cast<model::vodataitems>(model::objectProperty(app, "DataItems"));
    ASSERT_TRUE(dictionary->Find(name));
    auto item = std::dynamic_pointer_cast<model::odataitem>(dictionary->SelectedItem());
    ASSERT_NE(item, nullptr);
    for (const auto& [property, v] : values) item->setProperty(property, v);
    ASSERT_EQ(item->update(), 0);
    app->loaditems();
  }

  void set(const char* name, rt::Value v) {
    if (!rt::current().names().exists(name)) rt::current().names().declarePublic(name);
    rt::current().names().assign(name, std::move(v));
  }

  // A stored request of ANN's with plain columns.
  std::shared_ptr<model::orequest> request(const char* type, const Texts& columns = {}, const char* view = "") {
    requests({{{"rq_name", text("SALES")}, {"rq_user", text("ANN")}, {"out_type", text("Report-Columns")}}});
    auto r = load();
    r->set("RequestType", text(type));
    r->set("View", text(view));
    for (const std::string& c : columns) EXPECT_TRUE(r->columns()->additem(c)) << c;
    return r;
  }

  Texts names() const {
    Texts out;
    for (const AvailableRow& r : tab.available) out.push_back(r.name);
    return out;
  }
  bool offered(const std::string& name) const {
    const Texts all = names();
    return std::find(all.begin(), all.end(), name) != all.end();
  }
  Texts rows() const {
    Texts out;
    for (const SelectedRow& r : tab.selected) out.push_back(r.text);
    return out;
  }
  static Texts columns(const model::orequest& r) {
    Texts out;
    for (size_t n = 1; n <= r.columns()->Count(); ++n) out.push_back(std::string(rt::chars::trimRight(r.columns()->column(n)->text("Caption"))));
    return out;
  }
  int availableRow(const std::string& name) const {
    for (size_t i = 0; i < tab.available.size(); ++i)
      if (tab.available[i].name == name) return static_cast<int>(i);
    ADD_FAILURE() << "not available: " << name;
    return -1;
  }
  bool said(const std::string& part) const {
    for (const std::string& m : host->texts(rt::Shown::Kind::Message))
      if (m.find(part) != std::string::npos) return true;
    return false;
  }

  std::vector<Row> items_;
  std::shared_ptr<Switches> preference;
  Window window;
  DataItemsTabLogic tab;
  int asked = 0;
  std::string answer = "OK";
};

}  // namespace workbench::dataitemstest
