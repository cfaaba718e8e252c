// Layout files against another implementation of the table format (python3-dbf writes, python3-dbfread
// reads), and damaged layout files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "builder.h"
#include "reports/engine.h"
#include "reports/layout.h"
#include "runtime/error.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"

namespace rpt {
namespace {

using rt::testing::TempDir;
using testing::python;

// The python3-dbf field list of the whole layout structure.
std::string pythonSpec() {
  // The list is built from layoutColumns(), so the table Python writes follows the structure the
  // layout reader expects. A column X of type N with width 9 and 3 decimals becomes "X N(9,3)",
  // and "; " goes between entries but not before the first. A type other than C, N, M or L would
  // add its name with no type after it.
  std::string fieldList;
  for (const auto& c : layoutColumns()) {
    if (!fieldList.empty()) fieldList += "; ";
    fieldList += c.name;
    if (c.type == 'C') fieldList += " C(" + std::to_string(c.width) + ")";
    if (c.type == 'N') fieldList += " N(" + std::to_string(c.width) + "," + std::to_string(c.decimals) + ")";
    if (c.type == 'M') fieldList += " M";
    if (c.type == 'L') fieldList += " L";
  }
  return fieldList;
}

TEST(LayoutInterop, ALayoutWrittenByPythonDbfOpensAndRenders) {
  rt::TestRuntime t;
  TempDir dir;
  // Header, page header, detail and page footer bands, a text in the page header and a field in the detail.
  std::string out = python(dir, "import dbf\nfields = '" + pythonSpec() + R"('
t = dbf.Table('lay.dbf', fields, dbf_type='vfp')
t.open(dbf.READ_WRITE)
def rec(**kw):
    t.append(kw)
rec(platform='WINDOWS', objtype=1, objcode=53, fontface='DejaVu Sans', fontsize=10)
rec(platform='WINDOWS', objtype=9, objcode=1, height=2000)
rec(platform='WINDOWS', objtype=9, objcode=4, height=2000)
rec(platform='WINDOWS', objtype=9, objcode=7, height=2000)
rec(platform='WINDOWS', objtype=5, objcode=0, expr='"Names"', vpos=500, hpos=0, width=20000, height=1800,
    fontface='DejaVu Sans', fontsize=10, supalways=True)
rec(platform='WINDOWS', objtype=8, objcode=0, expr='UPPER(name)', vpos=4500, hpos=1000, width=30000, height=1800,
    fontface='DejaVu Sans', fontsize=12, fontstyle=1, supalways=True, offset=2)
t.close()
)");
  ASSERT_EQ(out, "");
  // The script creates a .dbf table with an .fpt memo file, while a layout is opened as .frx with
  // .frt. Both files have to be renamed before the open, because texts such as expr are stored in
  // the memo file.
  std::filesystem::rename(dir.file("lay.dbf"), dir.file("lay.frx"));
  std::filesystem::rename(dir.file("lay.fpt"), dir.file("lay.frt"));
  Layout layout = Layout::open(dir.file("lay.frx"));
  ASSERT_EQ(layout.records().size(), 6u);
  EXPECT_EQ(layout.records()[5].expr, "UPPER(name)");
  EXPECT_EQ(layout.records()[5].offset, 2);

  rt::FieldDef name;
  name.name = "NAME", name.type = 'C', name.width = 10;
  auto& area = rt::session().createTable(dir.file("people.dbf"), {name});
  // The comma keeps both calls in one loop body: appendBlank() makes the new record current and
  // replace() then fills it. The names are stored in lower case so that "ANN" and "BOB" below show
  // that UPPER(name) was evaluated.
  for (const char* n : {"ann", "bob"}) area.appendBlank(), area.replace("NAME", rt::Value::text(n));
  Document doc = runLayout(layout);
  ASSERT_EQ(doc.pages.size(), 1u);
  std::vector<std::string> texts;
  for (const auto& it : doc.pages[0].items) texts.push_back(it.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Names", "ANN", "BOB"}));
  // Item 0 is the page header text, so item 1 is the first detail line. Its style comes from the
  // last Python record: fontstyle 1 gives bold, fontsize 12 gives the size and offset 2 gives
  // centred text.
  EXPECT_TRUE(doc.pages[0].items[1].font.bold);
  EXPECT_EQ(doc.pages[0].items[1].font.size, 12);
  EXPECT_EQ(doc.pages[0].items[1].align, Align::Center);
}

TEST(LayoutInterop, OurLayoutOpensInDbfreadWithEveryColumn) {
  rt::TestRuntime t;
  TempDir dir;
  Layout layout = Layout::create(Layout::Kind::Report);
  // This record is added behind the four that Layout::create() supplies, which is why Python must
  // count 5 rows and why the record is read back at index 4. The 1234.5 checks that decimals
  // survive, and the quotes in the comment check that memo text is stored unchanged.
  LayoutRecord r;
  r.objtype = obj::Field, r.expr = "customer.name", r.vpos = 1234.5, r.width = 20000, r.comment = "#UR A HREF=\"x\"";
  r.fontface = "Arial", r.fontsize = 9, r.totaltype = 2, r.resettotal = 6, r.stretch = true, r.floating = true;
  r.supexpr = "amount > 0", r.penred = 255, r.user = "note";
  layout.records().push_back(r);
  layout.save(dir.file("ours.frx"));
  EXPECT_TRUE(std::filesystem::exists(dir.file("ours.frt")));
  std::string out = python(dir, R"(
import dbfread, shutil
shutil.copy('ours.frt', 'ours.fpt')  # dbfread looks for the memo file under the table's name with .fpt
t = dbfread.DBF('ours.frx')
print(','.join(f.name for f in t.fields))
rows = list(t)
print(len(rows))
r = rows[-1]
for k in ('OBJTYPE', 'EXPR', 'VPOS', 'WIDTH', 'COMMENT', 'FONTFACE', 'FONTSIZE', 'TOTALTYPE', 'RESETTOTAL', 'STRETCH', 'FLOAT', 'SUPEXPR', 'PENRED', 'SUPALWAYS', 'USER'):
    print(k, repr(r[k]))
)");
  std::string names;
  for (const auto& c : layoutColumns()) names += (names.empty() ? "" : ",") + std::string(c.name);
  // The first line compares the column names in order, so a missing, extra or moved column fails
  // here. SUPALWAYS is expected to be True although the test does not set it on r.
  EXPECT_EQ(out, names + "\n5\n"
                         "OBJTYPE 8\nEXPR 'customer.name'\nVPOS 1234.5\nWIDTH 20000.0\nCOMMENT '#UR A HREF=\"x\"'\n"
                         "FONTFACE 'Arial'\nFONTSIZE 9\nTOTALTYPE 2\nRESETTOTAL 6\nSTRETCH True\nFLOAT True\n"
                         "SUPEXPR 'amount > 0'\nPENRED 255\nSUPALWAYS True\nUSER 'note'\n");
  // And back: what we wrote reads as it was.
  Layout again = Layout::open(dir.file("ours.frx"));
  ASSERT_EQ(again.records().size(), 5u);
  EXPECT_EQ(again.records()[4].comment, r.comment);
  EXPECT_DOUBLE_EQ(again.records()[4].vpos, 1234.5);
}

TEST(LayoutFiles, DamagedFilesGiveAnErrorNamingTheFile) {
  rt::TestRuntime t;
  TempDir dir;
  Layout::create(Layout::Kind::Report).save(dir.file("good.frx"));
  std::string good;
  {
    // The inner block closes the input stream once the bytes are in memory. Each damaged case
    // below is derived from this one good table.
    std::ifstream in(dir.file("good.frx"), std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Bytes 4 to 7 of a table header hold the record count, low byte first. Setting the first two to
  // 0x7f makes them read 0x7f7f, or 32639 records, in a file that holds four.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"garbage", "this is not a table at all"},
      {"truncated header", good.substr(0, 100)},
      {"truncated records", good.substr(0, good.size() - 50)},
      {"record count too large", [&] { std::string b = good; b[4] = '\x7f'; b[5] = '\x7f'; return b; }()},
  };
  for (const auto& c : cases) {
    std::string path = dir.file(std::string("bad.frx"));
    // The memo file is a good copy in each case, so the damage lies in the table file alone. The
    // temporary stream on the next line is destroyed at the end of its statement, which flushes
    // and closes bad.frx before it is opened as a layout.
    std::filesystem::copy_file(dir.file("good.frt"), dir.file("bad.frt"), std::filesystem::copy_options::overwrite_existing);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    try {
      Layout::open(path);
      ADD_FAILURE() << c.what << ": opened";
    } catch (const rt::Error& e) {
      EXPECT_NE(e.message().find("bad.frx"), std::string::npos) << c.what << ": " << e.message();
    }
  }
  // A table that is not a layout.
  rt::FieldDef f;
  f.name = "NAME", f.type = 'C', f.width = 10;
  // The returned table is released at once, so the file is no longer held through it when
  // Layout::open() reads it. The file is a valid table, so the error has to come from the column
  // check and name PLATFORM.
  rt::Table::create(dir.file("other.frx"), {f}).reset();
  try {
    Layout::open(dir.file("other.frx"));
    ADD_FAILURE() << "a table without the layout columns opened";
  } catch (const rt::Error& e) {
    EXPECT_NE(e.message().find("other.frx"), std::string::npos) << e.message();
    EXPECT_NE(e.message().find("PLATFORM"), std::string::npos) << e.message();
  }
}

TEST(LayoutFiles, AFailedSaveLeavesTheEarlierFileAndNothingHalfWritten) {
  rt::TestRuntime t;
  TempDir dir;
  Layout first = Layout::create(Layout::Kind::Report);
  first.save(dir.file("keep.frx"));
  Layout bad = Layout::create(Layout::Kind::Report);
  // The added record is a copy of a valid one, so the position set next is the only thing wrong
  // with it. It stands last, which means the other records have been handled before the save
  // fails.
  bad.records().push_back(bad.records()[1]);
  bad.records().back().vpos = 1e12;  // does not fit its column: the write fails on the last record
  EXPECT_THROW(bad.save(dir.file("keep.frx")), rt::Error);
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) files.push_back(e.path().filename().string());
  // A directory is listed in no particular order, so the names are sorted before comparing. A
  // leftover temporary file would appear as an extra name.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"keep.frt", "keep.frx"}));
  // The record count tells the two saves apart: the earlier layout has four records and the failed
  // one had five.
  EXPECT_EQ(Layout::open(dir.file("keep.frx")).records().size(), first.records().size());
}

TEST(LayoutErrors, AFailingExpressionNamesTheObjectAndItsExpression) {
  rt::TestRuntime t;
  TempDir dir;
  rt::FieldDef f;
  f.name = "NAME", f.type = 'C', f.width = 10;
  auto& area = rt::session().createTable(dir.file("t.dbf"), {f});
  // One blank record is enough to make the detail band run, and with it the field whose expression
  // names an unknown variable.
  area.appendBlank();
  testing::Builder b;
  b.band(band::PageHeader, 1000);
  b.band(band::Detail, 2000);
  b.field(1, "nosuchname + 1", 0, 0, 10000);
  try {
    runLayout(b.layout());
    ADD_FAILURE() << "ran";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.number(), rt::err::VariableNotFound);
    EXPECT_NE(e.message().find("field object"), std::string::npos) << e.message();
    EXPECT_NE(e.message().find("'nosuchname + 1'"), std::string::npos) << e.message();
  }
  // The second layout fails for a different reason: "1 +" is incomplete and cannot be parsed. Its
  // only band is the detail band, so the field is placed in band 0.
  testing::Builder syntax;
  syntax.band(band::Detail, 2000);
  syntax.field(0, "1 +", 0, 0, 10000);
  EXPECT_THROW(runLayout(syntax.layout()), rt::Error);
}

}  // namespace
}  // namespace rpt
