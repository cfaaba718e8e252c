// A layout file made into a request: known data items become its columns, other field expressions new
// data items, and a copy of the layout without its type-26 records becomes the request's layout.

#include "exchange/layoutimport.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "../model/requestfixture.h"
#include "model/syscollections.h"
#include "platform/secrets.h"
#include "runtime/expr/chars.h"

namespace exchange {
namespace {

using namespace model::testing;
namespace fs = std::filesystem;

class LayoutImportTest : public RequestFixture {
 protected:
  LayoutImportTest() {
    plat::Secrets::createKeyFile(dir.file(plat::Secrets::kKeyFileName));
    auto pref = std::make_shared<PlainObject>();
    pref->addProperty("pf_user", text("ALICE"));
    pref->addProperty("pf_gstyle", text("Presentation"));
    app->addProperty("Preference", rt::Value::object(pref));
    requests({{{"rq_name", text("OTHER")}}});
    collection->Init(model::kRequestAlias, app);
    app->addProperty("Requests", rt::Value::object(collection));
    run->names().declarePublic("loVX");
    run->names().assign("loVX", rt::Value::object(app));
    fs::create_directories(dir.file("REPORTS"));
  }

  // A layout with the field objects given (expression, name, type letter) and two other records.
  std::string layout(const std::vector<std::tuple<const char*, const char*, const char*>>& fieldObjects) {
    std::vector<rt::FieldDef> fields = {field("PLATFORM", 'C', 8), field("OBJTYPE", 'N', 2), field("EXPR", 'M'),
                                        field("NAME", 'M'), field("FILLCHAR", 'C', 1)};
    std::vector<Row> rows = {{{"platform", text("WINDOWS")}, {"objtype", num(1)}}};
    for (const auto& [expr, name, type] : fieldObjects)
      rows.push_back({{"platform", text("WINDOWS")}, {"objtype", num(8)}, {"expr", rt::Value::memo(expr)},
                      {"name", rt::Value::memo(name)}, {"fillchar", text(type)}});
    rows.push_back({{"platform", text("WINDOWS")}, {"objtype", num(26)}});
    rt::WorkArea& a = makeTable(dir.file("in/CarList.frx"), "LAYOUTIN", fields, rows);
    rt::session().close(a.number());
    return dir.file("in/CarList.frx");
  }

  std::vector<std::string> column(const std::string& file, const char* field) {
    rt::UseOptions o;
    o.alias = "PEEK";
    o.again = true;
    o.area = 0;
    rt::WorkArea& a = rt::session().use(file, o);
    std::vector<std::string> out;
    for (uint32_t r = 1; r <= a.table().recordCount(); ++r) {
      a.goTo(r);
      if (!a.deleted()) out.push_back(shown(a.get(field)));
    }
    rt::session().close(a.number());
    return out;
  }

  std::shared_ptr<model::vorequest> collection = std::make_shared<model::vorequest>();
};

TEST_F(LayoutImportTest, KnownItemsBecomeColumnsAndOthersNewDataItems) {
  fs::create_directories(dir.file("in"));
  const std::string file = layout({{"make", "MAKE", "C"}, {"Price", "PRICE", "N"}, {"make", "MAKE", "C"},
                                   {"sales.color", "color", "C"}, {"SALES.COLOR", "COLOR2", "C"}, {"nothing", "", "C"}});
  importfrx(file);
  // The request: named after the file, with the known items once each, in the layout's order.
  rt::WorkArea& reqs = rt::session().byAlias(model::kRequestAlias);
  ASSERT_EQ(reqs.table().recordCount(), 2u);
  reqs.goTo(2);
  EXPECT_EQ(shown(reqs.get("rq_name")).substr(0, 7), "CARLIST");
  EXPECT_EQ(std::string(rt::chars::trimRight(reqs.get("rq_desc").asString())), "Request Imported from " + file);
  const std::string copy = dir.file("REPORTS/CarList.frx");
  EXPECT_NE(reqs.get("out_frx").asString().find("REPORTS/CarList.frx"), std::string::npos);
  rt::Names fld;
  fld.restoreGroup(reqs.get("rq_fldvars").asString());
  EXPECT_EQ(fld.value("fld_cnt").asNumber(), 2);
  // One new item for the unknown expression; its second use and a field without a name make none.
  rt::WorkArea& items = rt::session().byAlias("_VXITEMS");
  std::vector<std::string> names;
  for (uint32_t r = 1; r <= items.table().recordCount(); ++r) {
    items.goTo(r);
    names.push_back(std::string(rt::chars::trimRight(items.get("rdi_name").asString())) + "|" +
                    std::string(rt::chars::trimRight(items.get("rdi_fldnam").asString())) + "|" +
                    std::string(rt::chars::trimRight(items.get("rdi_alias1").asString())));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Price|price|SALES", "Region|region|SALES", "Make|make|CARS",
                                             "Model|model|MODELS", "Sales Color|COLOR|SALES"}));
  // The copy: known fields take the item's field name, type 26 is gone; the chosen file is unchanged.
  EXPECT_EQ(column(copy, "objtype"), (std::vector<std::string>{"1", "8", "8", "8", "8", "8", "8"}));
  EXPECT_EQ(column(copy, "expr"),
            (std::vector<std::string>{"", "make", "price", "make", "sales.color", "SALES.COLOR", "nothing"}));
  EXPECT_EQ(column(file, "objtype").size(), 8u);
}

}  // namespace
}  // namespace exchange
