// The layout styles: their starting values, their checks, where they are written, and their sample images.

#include "model/styles.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures.h"
#include "model/codes.h"
#include "model/vxapplication.h"
#include "runtime/expr/chars.h"
#include "runtime/session/session.h"
#include "runtime/value/date.h"

namespace model {
namespace {

using namespace model::testing;
namespace fs = std::filesystem;

// A sample image row: obj_type joins the image kind and the upper-case style name, as in
// "DETAIL-SALES WIDE", and obj_memo holds the image's file name.
Row sample(const char* type, const char* memo) {
  return {{"obj_class", text(kSampleClass)}, {"obj_type", text(type)}, {"obj_memo", text(memo)}};
}

// A location folder with the system-object table under DBFS, and a second such table under the working
// folder that nothing may write.
class StyleTest : public ::testing::Test {
 protected:
  // The style table is opened last and stays open as _VXSTYLES, the alias under which styles are
  // read and written. Both system-object tables exist before the application opens SYSOBJ, so a
  // wrong choice of folder would show.
  void SetUp() override {
    fs::create_directories(location + "/DBFS");
    fs::create_directories(dir.file("DBFS"));
    makeSystemTable(location + "/VXPREFER.DBF", systables::preferenceTable(), {});
    makeSystemTable(location + "/DBFS/VXSYSOBJ.DBF", systables::systemObjectTable(),
                    {sample("GROUP-BLUE", "old.bmp"), sample("DETAIL-SALES WIDE", "wide.bmp")});
    makeSystemTable(dir.file("DBFS/VXSYSOBJ.DBF"), systables::systemObjectTable(), {});
    app = std::make_shared<vxapplication>();
    app->Init(location, true);
    ASSERT_EQ(app->openvxfile("SYSOBJ"), code::Ok);
    // "Sales Wide" comes before "Sales", so a search that accepts a matching beginning would stop
    // at the wrong row. Hidden is the only row with windows off.
    makeTable(dir.file("styles.dbf"), "_VXSTYLES", fieldsOf(systables::styleTable()),
              {{{"style_name", text("Sales Wide")}, {"windows", flag(true)}, {"displayord", text("B")},
                {"detl_face", text("Arial")}, {"detl_size", num(8)}},
               {{"style_name", text("Sales")}, {"windows", flag(true)}, {"displayord", text("A")},
                {"cdesc", text("")}},
               {{"style_name", text("Hidden")}, {"windows", flag(false)}}});
    // Sets the clock to one hour past midnight on 26 December 2026. The day number is widened to
    // 64 bits before it is multiplied into milliseconds. The date part is what obj_update is
    // checked against.
    run.nowMillis() = int64_t{rt::julianFromYmd(2026, 12, 26)} * rt::kMillisPerDay + 3600000;
  }
  // A null name leaves the starting name "New Style" in place, which update refuses.
  std::shared_ptr<ostyle> newStyle(const char* name) {
    auto s = std::make_shared<ostyle>();
    s->Init(true, app);
    if (name) s->setProperty("StyleName", text(name));
    return s;
  }
  // A property that is missing or not text reads as empty, and trailing blanks are cut.
  static std::string prop(const rt::ObjectRef& o, const char* name) {
    rt::Value v;
    o->getProperty(name, v);
    return v.isText() ? std::string(rt::chars::trimRight(v.asString())) : std::string();
  }
  // The alias must already be open in the session.
  uint32_t count(const char* alias) { return rt::session().find(alias)->table().recordCount(); }
  // The rows of a system-object file: type -> memo.
  std::map<std::string, std::pair<std::string, int32_t>> samples(const std::string& file) {
    // Each type maps to its memo together with its obj_update as a Julian day, so comparing two
    // results also notices a row that was only stamped again.
    rt::Session& s = rt::session();
    int former = s.selected();
    rt::UseOptions o;
    o.alias = "_PEEK";
    // The application already holds this table open, so a second copy is opened, then closed, and
    // the former selection restored.
    o.again = true;
    o.area = 0;
    rt::WorkArea& a = s.use(file, o);
    std::map<std::string, std::pair<std::string, int32_t>> out;
    for (a.goTop(); !a.eof(); a.skip(1))
      out[std::string(rt::chars::trimRight(a.get("obj_type").asString()))] = {
          a.get("obj_memo").asString(), a.get("obj_update").julianDay()};
    s.close(a.number());
    s.select(former);
    return out;
  }
  std::string styleField(uint32_t rec, const char* field) {
    // Moves the record pointer of the shared _VXSTYLES area to the given record. Logical fields
    // come back as ".T." or ".F." so that they fit the text comparisons.
    rt::WorkArea& a = *rt::session().find("_VXSTYLES");
    a.goTo(rec);
    rt::Value v = a.get(field);
    return v.type() == rt::Type::Logical ? (v.asLogical() ? ".T." : ".F.")
                                         : std::string(rt::chars::trimRight(v.asString()));
  }

  rt::TestRuntime run;
  TempDir dir;
  WorkingFolder cwd{dir.path()};
  std::string location = dir.file("site");
  std::shared_ptr<vxapplication> app;
};

TEST_F(StyleTest, RefusedUpdatesWriteNothingAnywhere) {
  std::string sysobj = location + "/DBFS/VXSYSOBJ.DBF";
  auto before = samples(sysobj);
  EXPECT_EQ(newStyle(nullptr)->update(), code::NoStyleName);  // still "New Style"
  // The starting name is refused in lower case and with a suffix as well, so neither makes it
  // count as a real name.
  EXPECT_EQ(newStyle("new style 2")->update(), code::NoStyleName);
  auto noFont = newStyle("Blue");
  // A font made only of blanks counts as missing.
  noFont->setProperty("SummaryFont", text(" "));
  EXPECT_EQ(noFont->update(), code::NoFont);
  auto noSize = newStyle("Blue");
  noSize->setProperty("DetailSize", num(0));
  // An image is set as well, so that a sample row written before the size check would be noticed
  // in the comparison below.
  noSize->setProperty("DetailImage", text("blue.bmp"));
  EXPECT_EQ(noSize->update(), code::NoSize);
  EXPECT_EQ(count("_VXSTYLES"), 3u);
  EXPECT_EQ(samples(sysobj), before);
}

TEST_F(StyleTest, ANewStyleGetsTheTemplatesAndItsImages) {
  auto blue = newStyle("Blue");
  // There is no DETAIL-BLUE row yet, so this image adds one. The empty group image clears the
  // existing GROUP-BLUE row instead, which takes the table from two rows to three.
  blue->setProperty("DetailImage", text("blue.bmp"));
  blue->setProperty("GroupImage", text(""));
  ASSERT_EQ(blue->update(), code::Ok);
  EXPECT_EQ(count("_VXSTYLES"), 4u);
  // The style takes the number of its appended record and leaves adding mode.
  uint32_t rec = blue->nRec();
  EXPECT_EQ(rec, 4u);
  EXPECT_FALSE(blue->lAdding());
  // These values come from the defaults, apart from the name. The display order "C" follows the
  // "A" and "B" already in the table.
  const std::pair<const char*, const char*> expected[] = {
      {"style_name", "Blue"},       {"frx3x", "VXRPTHD3.frx"},  {"frx2x", "VXRPTHDR.frx"},
      {"lbx2x", "VXLBLFMT.LBX"},    {"lbx3x", "VXLBLFM3.lbx"},  {"windows", ".T."},
      {"ver3x", ".T."},             {"sysobjstyl", "PRESENTATION"}, {"detl_style", "N"},
      {"cdesc", "A basic report layout"}, {"desc_face", "Arial"}, {"displayord", "C"}};
  for (const auto& [field, value] : expected) EXPECT_EQ(styleField(rec, field), value) << field;

  auto rows = samples(location + "/DBFS/VXSYSOBJ.DBF");
  ASSERT_TRUE(rows.count("DETAIL-BLUE"));
  EXPECT_EQ(rows["DETAIL-BLUE"].first, "blue.bmp");
  EXPECT_EQ(rows["DETAIL-BLUE"].second, rt::julianFromYmd(2026, 12, 26));
  EXPECT_EQ(rows["GROUP-BLUE"].first, "");  // cleared, and no second row
  EXPECT_EQ(rows.size(), 3u);
  EXPECT_TRUE(samples(dir.file("DBFS/VXSYSOBJ.DBF")).empty());  // not the copy under the working folder
}

TEST_F(StyleTest, AStyleWithoutRecordIsFoundByItsExactName) {
  auto sales = std::make_shared<ostyle>();
  sales->Init(true, app);
  // Adding is turned off without a record number being set, so update must find the row by name.
  // It has to reach record 2 and leave record 1, "Sales Wide", untouched.
  sales->setAdding(false);
  sales->setProperty("StyleName", text("Sales"));
  sales->setProperty("FRXName", text("own.frx"));
  ASSERT_EQ(sales->update(), code::Ok);
  EXPECT_EQ(sales->nRec(), 2u);
  EXPECT_EQ(styleField(2, "frx3x"), "own.frx");
  EXPECT_EQ(styleField(1, "frx3x"), "");
  EXPECT_EQ(styleField(1, "style_name"), "Sales Wide");
  // The row was updated in place: still three records.
  EXPECT_EQ(count("_VXSTYLES"), 3u);
}

TEST_F(StyleTest, TheCollectionListsWindowStylesAndObjectsReadTheirRows) {
  auto styles = std::make_shared<vostyles>();
  styles->Init("_VXSTYLES", app);
  // Two of the three rows are listed, since Hidden has windows off. Index 1 is Sales although it
  // is the second record, in line with display orders A and B.
  ASSERT_EQ(styles->load(), 2);
  ASSERT_EQ(styles->SetIndex(1), code::Ok);
  rt::ObjectRef sales = styles->SelectedItem();
  EXPECT_EQ(prop(sales, "StyleName"), "Sales");
  EXPECT_EQ(prop(sales, "Description"), "A basic report layout");  // an empty cdesc is not read
  EXPECT_EQ(prop(sales, "DetailStyle"), "N");                      // empty detl_style
  EXPECT_EQ(prop(sales, "DetailImage"), "");  // "DETAIL-SALES WIDE" is another style's image
  EXPECT_EQ(prop(sales, "DisplayOrder"), "A");
  // Indexes start at 1, so this is "Sales Wide", whose own sample row supplies wide.bmp.
  ASSERT_EQ(styles->SetIndex(2), code::Ok);
  EXPECT_EQ(prop(styles->SelectedItem(), "DetailImage"), "wide.bmp");
}

}  // namespace
}  // namespace model
