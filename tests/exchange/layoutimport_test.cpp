// A layout file made into a request: known data items become its columns, other field expressions new
// data items, and a copy of the layout without its type-26 records becomes the request's layout.

#include "exchange/layoutimport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "../model/requestfixture.h"
#include "model/syscollections.h"
#include "platform/secrets.h"
#include "runtime/expr/chars.h"

namespace exchange {
namespace {

using namespace model::testing;
namespace fs = std::filesystem;

// Builds the surroundings that importfrx works in: a request table holding only OTHER, a
// collection over it, and an application object that carries the preferences and that collection
// and is published as loVX. The helpers write layouts into "in" and read back the tables and
// copies that an import leaves.
class LayoutImportTest : public RequestFixture {
 protected:
  LayoutImportTest() {
    plat::Secrets::createKeyFile(dir.file(plat::Secrets::kKeyFileName));
    auto pref = std::make_shared<PlainObject>();
    pref->addProperty("pf_user", text("ALICE"));
    pref->addProperty("pf_gstyle", text("Presentation"));
    app->addProperty("Preference", rt::Value::object(pref));
    requests({{{"rq_name", text("OTHER")}}});
    // Init is given the alias of the request table, so the table is made first.
    collection->Init(model::kRequestAlias, app);
    app->addProperty("Requests", rt::Value::object(collection));
    run->names().declarePublic("loVX");
    run->names().assign("loVX", rt::Value::object(app));
    fs::create_directories(dir.file("REPORTS"));
  }

  // A layout in "in" with the field objects given (expression, name, type letter) and two other records.
  std::string layout(const std::vector<std::tuple<const char*, const char*, const char*>>& fieldObjects,
                     const std::string& fileName = "CarList.frx") {
    std::vector<rt::FieldDef> fields = {field("PLATFORM", 'C', 8), field("OBJTYPE", 'N', 2), field("EXPR", 'M'),
                                        field("NAME", 'M'), field("FILLCHAR", 'C', 1)};
    // One record of type 1 comes first, then one of type 8 for each field object, then one of type
    // 26. A layout of n field objects therefore has n + 2 records.
    std::vector<Row> rows = {{{"platform", text("WINDOWS")}, {"objtype", num(1)}}};
    for (const auto& [expr, name, type] : fieldObjects)
      rows.push_back({{"platform", text("WINDOWS")}, {"objtype", num(8)}, {"expr", rt::Value::memo(expr)},
                      {"name", rt::Value::memo(name)}, {"fillchar", text(type)}});
    rows.push_back({{"platform", text("WINDOWS")}, {"objtype", num(26)}});
    const std::string path = dir.file("in/" + fileName);
    // Cases reuse file names, so the old layout goes first together with its memo file. The last
    // letter is swapped for both t and T: "CarList.frx" gives "CarList.frt", and "SALES.FRX" gives
    // "SALES.FRT". Removing a file that does not exist is no error.
    for (const std::string& f : {path, path.substr(0, path.size() - 1) + "t", path.substr(0, path.size() - 1) + "T"})
      fs::remove(f);
    rt::WorkArea& a = makeTable(path, "LAYOUTIN", fields, rows);
    // The table is closed again because importfrx and the byte comparisons take the layout by its
    // path.
    rt::session().close(a.number());
    return path;
  }
  static std::string readFile(const std::string& path) { return fileBytes(path); }
  // The data items, "name|alias|file".
  std::vector<std::string> itemRows() {
    rt::WorkArea& items = rt::session().byAlias("_VXITEMS");
    std::vector<std::string> out;
    for (uint32_t r = 1; r <= items.table().recordCount(); ++r) {
      items.goTo(r);
      if (items.deleted()) continue;
      // Character columns are padded with blanks to their width, so each part is trimmed on the
      // right before joining.
      out.push_back(std::string(rt::chars::trimRight(items.get("rdi_name").asString())) + "|" +
                    std::string(rt::chars::trimRight(items.get("rdi_alias1").asString())) + "|" +
                    std::string(rt::chars::trimRight(items.get("rdi_file1").asString())));
    }
    return out;
  }
  size_t liveRequests() {
    rt::WorkArea& reqs = rt::session().byAlias(model::kRequestAlias);
    size_t n = 0;
    for (uint32_t r = 1; r <= reqs.table().recordCount(); ++r) {
      reqs.goTo(r);
      // Adds 1 for a live row and 0 for a deleted one, since recordCount covers both.
      n += !reqs.deleted();
    }
    return n;
  }

  // Reads one column of the live records of a table file, as texts. It opens the file in a work
  // area of its own and closes it afterwards, so the alias PEEK is free for the next call.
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

  // Although declared last, this member is initialized before the constructor's body runs, which
  // already calls Init on it.
  std::shared_ptr<model::vorequest> collection = std::make_shared<model::vorequest>();
};

TEST_F(LayoutImportTest, KnownItemsBecomeColumnsAndOthersNewDataItems) {
  fs::create_directories(dir.file("in"));
  // The six field objects cover a known item twice, one whose case differs from the dictionary's,
  // an unknown expression in two spellings, and one without a name.
  const std::string file = layout({{"make", "MAKE", "C"}, {"Price", "PRICE", "N"}, {"make", "MAKE", "C"},
                                   {"sales.color", "color", "C"}, {"SALES.COLOR", "COLOR2", "C"}, {"nothing", "", "C"}});
  importfrx(file);
  // The request: named after the file, with the known items once each, in the layout's order.
  rt::WorkArea& reqs = rt::session().byAlias(model::kRequestAlias);
  // Record 1 is OTHER and record 2 the imported request, so going to record 2 makes sense only
  // once this count holds.
  ASSERT_EQ(reqs.table().recordCount(), 2u);
  reqs.goTo(2);
  // The request takes the file's name without extension, in capitals. The column is padded, so
  // only the seven letters of CARLIST are compared.
  EXPECT_EQ(shown(reqs.get("rq_name")).substr(0, 7), "CARLIST");
  EXPECT_EQ(std::string(rt::chars::trimRight(reqs.get("rq_desc").asString())), "Request Imported from " + file);
  const std::string copy = dir.file("REPORTS/CarList.frx");
  EXPECT_NE(reqs.get("out_frx").asString().find("REPORTS/CarList.frx"), std::string::npos);
  rt::Names fld;
  fld.restoreGroup(reqs.get("rq_fldvars").asString());
  // Of the six field objects only make and Price are known. The second make adds no column, which
  // leaves two.
  EXPECT_EQ(fld.value("fld_cnt").asNumber(), 2);
  // One new item for the unknown expression; its second use and a field without a name make none.
  rt::WorkArea& items = rt::session().byAlias("_VXITEMS");
  std::vector<std::string> names;
  // Deleted rows are not skipped here, so even an item that was added and then marked deleted
  // would lengthen the list.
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
  // The first, empty text belongs to the type 1 record. "Price" has become "price", the field name
  // stored with the item, while the two spellings of the unknown expression stay as written.
  EXPECT_EQ(column(copy, "expr"),
            (std::vector<std::string>{"", "make", "price", "make", "sales.color", "SALES.COLOR", "nothing"}));
  // The chosen layout still has its eight records, one of type 1, six of type 8 and one of type
  // 26, where the copy has seven.
  EXPECT_EQ(column(file, "objtype").size(), 8u);
}

// What the import creates for a layout, as a table: the request's columns, the new data items, the copy
// in "REPORTS" and the message; a layout whose name or expressions are refused creates nothing.
TEST_F(LayoutImportTest, WhatALayoutBecomes) {
  fs::create_directories(dir.file("in"));
  struct Case {
    const char* name;
    std::vector<std::tuple<const char*, const char*, const char*>> fields;
    std::string file;                  // the layout's name in "in"
    std::function<void()> setUp;
    bool request;                      // a request is made
    std::vector<std::string> newItems; // the data items made, "name|alias|file"
    std::string copy;                  // the copy's name in REPORTS, empty for none
    std::string message;               // the start of the last message, empty for none
  };
  // CUST.NAME shows how a new item is filled: the part before the dot becomes alias and file, and
  // both parts make the name "Cust Name". In the refused cases one bad expression is enough to
  // stop the whole import, even beside a known item, and AB.CD leaves no new item behind when no
  // known item goes with it.
  const Case cases[] = {
      {"known items", {{"make", "MAKE", "C"}, {"price", "PRICE", "N"}}, "CarList.frx", [] {}, true, {}, "CarList.frx", ""},
      {"an unknown table field", {{"make", "MAKE", "C"}, {"CUST.NAME", "cname", "C"}}, "CarList.frx", [] {}, true,
       {"Cust Name|CUST|CUST"}, "CarList.frx", ""},
      {"a field without a name", {{"make", "MAKE", "C"}, {"nothing", "", "C"}}, "CarList.frx", [] {}, true, {}, "CarList.frx",
       "The request CARLIST was imported; these field expressions gave no data item: NOTHING (no field name)."},
      {"a copy's name taken", {{"make", "MAKE", "C"}}, "SALES.FRX",
       [&] { std::ofstream(dir.file("REPORTS/SALES.FRX")) << "another request's"; }, true, {}, "SALES_2.FRX", ""},
      {"no REPORTS folder", {{"make", "MAKE", "C"}}, "CarList.frx", [&] { fs::remove_all(dir.file("REPORTS")); }, true, {},
       "CarList.frx", ""},
      {"no known item", {{"AB.CD", "cd", "C"}}, "CarList.frx", [] {}, false, {}, "",
       "The layout " + dir.file("in/CarList.frx") + " was not imported: No Data Items in Request."},
      {"an expression with an effect", {{"make", "MAKE", "C"}, {"MESSAGEBOX('hi')", "X", "C"}}, "CarList.frx", [] {}, false,
       {}, "", "The layout " + dir.file("in/CarList.frx") + " was not imported: its field expression MESSAGEBOX('HI')"},
      {"a name of 16 characters", {{"make", "MAKE", "C"}}, "SIXTEENCHARSLONG.frx", [] {}, false, {}, "",
       "The layout " + dir.file("in/SIXTEENCHARSLONG.frx") + " was not imported: the request name SIXTEENCHARSLONG is longer"},
      {"an existing request's name", {{"make", "MAKE", "C"}}, "OTHER.frx", [] {}, false, {}, "",
       "The layout " + dir.file("in/OTHER.frx") + " was not imported: a request named OTHER exists already."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An earlier case's copy would hold the name and push the next one to a numbered name, as
    // SALES.FRX is pushed to SALES_2.FRX.
    fs::remove_all(dir.file("REPORTS"));
    fs::create_directories(dir.file("REPORTS"));
    // The request table is rebuilt too, because several cases import CarList.frx and a CARLIST
    // left from the one before would be refused as existing.
    requests({{{"rq_name", text("OTHER")}}});
    collection->Init(model::kRequestAlias, app);
    host->clearShown();
    // Runs after the resets, which would otherwise undo what it prepares, such as the planted
    // SALES.FRX or the missing REPORTS folder.
    c.setUp();
    const std::string file = layout(c.fields, c.file);
    const std::string chosen = readFile(file);
    // Read afresh for each case, so an item added by an earlier case does not count as new in a
    // later one.
    const std::vector<std::string> itemsBefore = itemRows();
    importfrx(file);
    EXPECT_EQ(liveRequests(), c.request ? 2u : 1u);
    std::vector<std::string> expected = itemsBefore;
    // New items are expected after the existing rows, in the order the case lists them.
    expected.insert(expected.end(), c.newItems.begin(), c.newItems.end());
    EXPECT_EQ(itemRows(), expected);
    // Only the layouts themselves are collected; the memo files beside them are left out in either
    // case of the extension. The folder may be absent, and listing a missing one would throw.
    std::vector<std::string> copies;
    if (fs::exists(dir.file("REPORTS")))
      for (const auto& e : fs::directory_iterator(dir.file("REPORTS")))
        if (e.path().extension() != ".frt" && e.path().extension() != ".FRT") copies.push_back(e.path().filename().string());
    // A directory listing has no fixed order, so the names are sorted before they are compared.
    std::sort(copies.begin(), copies.end());
    std::vector<std::string> wanted;
    if (!c.copy.empty()) wanted.push_back(c.copy);
    // The planted file stays beside the copy. It goes in front because the full stop sorts before
    // the underscore, so SALES.FRX precedes SALES_2.FRX.
    if (std::string(c.name) == "a copy's name taken") wanted.insert(wanted.begin(), "SALES.FRX");
    EXPECT_EQ(copies, wanted);
    EXPECT_EQ(readFile(file), chosen) << "the chosen file is not changed";
    const std::vector<std::string> shown = host->texts(rt::Shown::Kind::Message);
    if (c.message.empty()) {
      EXPECT_TRUE(shown.empty()) << shown.back();
    } else {
      ASSERT_FALSE(shown.empty());
      // Only the start is compared, so a case may leave out the rest of a refusal, as the one for
      // the 16-character name does.
      EXPECT_EQ(shown.back().substr(0, c.message.size()), c.message);
    }
    if (std::string(c.name) == "a copy's name taken") {
      EXPECT_EQ(readFile(dir.file("REPORTS/SALES.FRX")), "another request's") << "another request's layout stays";
    }
  }
}

}  // namespace
}  // namespace exchange
