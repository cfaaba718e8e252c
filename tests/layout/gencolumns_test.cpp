// Column and form layouts generated on the shipped template with the fixed font table: a reviewed record
// dump of a three-column request, repeated values, further detail lines, pictures and aggregate lines, the
// count column, and a wide Form request.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "genfixture.h"
#include "layout/genreport.h"

namespace layout {
namespace {

namespace fs = std::filesystem;
using namespace layout::testing;

// Records what the column writer left, and fills the outer-join aliases.
class ColumnsGen : public TemplateGen {
 public:
  // Set this before generating, because oj_setup() copies it during the run; names beyond the size
  // of oj_norecalias are dropped.
  std::vector<std::string> outerAliases;
  std::string countWord;
  void oj_setup() override {
    rt::Array& a = rt::current().names().array("oj_norecalias");
    for (size_t i = 0; i < outerAliases.size() && i < a.size(); ++i) a.at(i + 1) = txt(outerAliases[i]);
  }
  // Runs the real column writer first and then copies lb_count, so the test sees the wording as
  // the writer left it, whatever later steps do to the setting.
  void columns() override {
    genreport::columns();
    countWord = shell::textSetting("lb_count");
  }
};

class Columns : public RequestFixture {
 protected:
  // The base constructor has already copied the template into its folder and set templatePath, so
  // it can be handed to the generator here.
  Columns() { gen.templatePath = templatePath; }
  bool generate(const std::string& type = "Report-Columns") { return vxfrxgen(target(), type, "", &gen); }
  // Answers a copy read back from disk. Keep it in a local variable while using pointers from
  // find(), which point into that vector.
  std::vector<rpt::LayoutRecord> written() { return rpt::Layout::open(target()).records(); }
  // Takes the first record in file order that has both the type and the exact expression, or
  // nullptr. Text expressions include their quotation marks, so a heading is looked up as
  // "\"Customer\"".
  const rpt::LayoutRecord* find(const std::vector<rpt::LayoutRecord>& records, int objtype, const std::string& expr) {
    for (const rpt::LayoutRecord& r : records)
      if (r.objtype == objtype && r.expr == expr) return &r;
    return nullptr;
  }
  // About 104.17 layout units. Heading texts are expected this much below the row position that
  // vpos() gives, while value fields sit exactly on it.
  double px() const { return 10000.0 / 96; }
  void item(const std::string& name, const std::string& type, double width, const std::string& h1,
            const std::string& h2, const std::string& field, ItemRow more = {}) {
    ItemRow row{{"rdi_name", txt(name)}, {"rdi_fldtyp", txt(type)}, {"rdi_rptwid", num(width)},
                {"rdi_hdr1", txt(h1)},   {"rdi_hdr2", txt(h2)},     {"rdi_fldnam", txt(field)},
                {"rdi_frxexp", txt(field)}, {"rdi_hdjust", txt(type == "N" ? "R" : "L")}, {"rdi_subtot", txt("N")}};
    // putItem() replaces fields in list order, so an entry here wins over a default above it, for
    // example another rdi_subtot.
    for (auto& m : more) row.push_back(m);
    addItem(row);
  }

  // The generator that runs; the inherited g is a separate object. Row positions are asked of gen
  // after the run, when it holds the fonts and heading rows of that layout.
  ColumnsGen gen;
};

TEST_F(Columns, ThreeColumnsMatchTheReviewedDump) {
  item("Customer", "C", 20, "Customer", "Name", "cust_name");
  item("Sale Date", "D", 10, "Sale", "Date", "sale_date", {{"rdi_otpict", txt("@D")}});
  item("Paid", "L", 3, "", "Paid", "paid");
  setColumns({{"Customer", "cust_name"}, {"Sale Date", "sale_date"}, {"Paid", "paid"}});
  ASSERT_TRUE(generate());
  const std::string dumped = dump(target());
  const fs::path golden = fs::path(KV_TEST_DIR) / "golden" / "columns-three.txt";
  // With the variable set, the file is rewritten before it is read below, so the comparison then
  // passes by itself. The temporary stream closes at the end of its statement, which puts the text
  // on disk in time.
  if (std::getenv("KV_UPDATE_GOLDEN")) {
    fs::create_directories(golden.parent_path());
    std::ofstream(golden) << dumped;
  }
  // A missing golden file leaves the expected text empty, so the test fails at the comparison with
  // a readable difference.
  std::ifstream in(golden);
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(dumped, expected.str()) << "set KV_UPDATE_GOLDEN=1 to write it again, then review it";

  auto records = written();
  // The two heading lines take the last two heading rows: the first at ncolhdrrows - 1, the second
  // at ncolhdrrows.
  const double headingRow = gen.vpos("PHDR", 0, gen.ncolhdrrows - 1) + px();
  const rpt::LayoutRecord* customer = find(records, rpt::obj::Text, "\"Customer\"");
  ASSERT_NE(customer, nullptr);
  EXPECT_NEAR(customer->vpos, headingRow, 1e-3);
  EXPECT_NEAR(find(records, rpt::obj::Text, "\"Name\"")->vpos, gen.vpos("PHDR", 0, gen.ncolhdrrows) + px(), 1e-3);
  struct Field {
    std::string expr, name, type;
  };
  // The logical item is stored as plain "paid"; the generator wraps it in IIF. Both words have
  // three characters, the width given to the item.
  for (const Field& f : {Field{"cust_name", "Customer", "C"}, Field{"sale_date", "Sale Date", "D"},
                         Field{"IIF(paid, [Yes], [No ])", "Paid", "L"}}) {
    const rpt::LayoutRecord* r = find(records, rpt::obj::Field, f.expr);
    ASSERT_NE(r, nullptr) << f.expr;
    EXPECT_EQ(r->name, f.name);
    EXPECT_EQ(r->tag2, f.name);
    EXPECT_EQ(r->fillchar, f.type);
    EXPECT_NEAR(r->vpos, gen.vpos("DETL", 0, 1), 1e-3);
  }
  EXPECT_EQ(find(records, rpt::obj::Field, "sale_date")->picture, "\"@D\"");
}

TEST_F(Columns, RepeatedValuesAreSuppressedOnTheFirstCountedColumns) {
  // The field name is f plus the lower-case letter, so A reads fa. The cast to unsigned char keeps
  // tolower within its defined range.
  for (const char* n : {"A", "B", "C", "D"})
    item(n, "C", 5, n, "", std::string("f") + static_cast<char>(std::tolower(static_cast<unsigned char>(n[0]))));
  setColumns({{"A", "fa"}, {"B", "fb"}, {"C", "fc"}, {"D", "fd"}});
  // Has to follow setColumns(), which marks all columns as printed.
  columnArray("fld_rpt", {yes(), yes(false), yes(), yes()});
  // The limit of 2 counts printed columns: A is the first, hidden B is passed over, C is the
  // second, and D falls outside it.
  shell::setSetting("out_repeat", num(2));
  ASSERT_TRUE(generate());
  auto records = written();
  EXPECT_EQ(find(records, rpt::obj::Field, "fb"), nullptr) << "a hidden column gets nothing";
  EXPECT_EQ(find(records, rpt::obj::Text, "\"B\""), nullptr);
  for (const char* f : {"fa", "fc"}) {
    const rpt::LayoutRecord* r = find(records, rpt::obj::Field, f);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->supvalchng && r->supovflow) << f;
    EXPECT_EQ(r->suprpcol, 3);
    EXPECT_EQ(r->supgroup, 5);
  }
  EXPECT_FALSE(find(records, rpt::obj::Field, "fd")->supvalchng);
}

TEST_F(Columns, FurtherLinesWithInlineAndAboveHeadings) {
  item("Region", "C", 10, "Region", "", "region");
  item("Notes", "C", 12, "Sale", "Notes", "notes");
  item("Phone", "C", 12, "Phone", "", "phone");
  setColumns({{"Region", "region"}, {"Notes", "notes"}, {"Phone", "phone"}});
  columnArray("fld_line", {num(1), num(2), num(3)});
  columnArray("fld_hdrpos", {txt(""), txt("Above"), txt("Inline")});
  ASSERT_TRUE(generate());
  auto records = written();
  // Line 3, inline: the heading on row 1 + 2 x 1.5, the value one column and a space further right.
  const rpt::LayoutRecord* phoneHeading = find(records, rpt::obj::Text, "\"Phone\"");
  const rpt::LayoutRecord* phone = find(records, rpt::obj::Field, "phone");
  ASSERT_TRUE(phoneHeading && phone);
  EXPECT_NEAR(phoneHeading->vpos, gen.vpos("DETL", 0, 4) + px(), 1e-3);
  EXPECT_NEAR(phone->vpos, gen.vpos("DETL", 0, 4), 1e-3);
  EXPECT_GT(phone->hpos, phoneHeading->hpos);
  EXPECT_TRUE(phone->bottom) << "further lines hang from the bottom of the band";
  // Line 2, above: heading 1 at row 2.4, then the underline and the value below the heading rows.
  const rpt::LayoutRecord* notesHeading = find(records, rpt::obj::Text, "\"Sale\"");
  ASSERT_NE(notesHeading, nullptr);
  EXPECT_NEAR(notesHeading->vpos, gen.vpos("DETL", 0, 2.4) + px(), 1e-3);
  EXPECT_EQ(notesHeading->fontsize, 10);
  const rpt::LayoutRecord* notes = find(records, rpt::obj::Field, "notes");
  ASSERT_NE(notes, nullptr);
  EXPECT_GT(notes->vpos, notesHeading->vpos);
  bool underline = false;
  // Accepts a line that starts at the value's left edge and lies strictly between the heading and
  // the value.
  for (const rpt::LayoutRecord& r : records)
    underline |= r.objtype == rpt::obj::Line && r.hpos == notes->hpos && r.vpos > notesHeading->vpos && r.vpos < notes->vpos;
  EXPECT_TRUE(underline);
}

TEST_F(Columns, PicturesAndAggregateLines) {
  // SALES is also in outerAliases below, and that is what puts @Z, which prints a zero as blank,
  // before the item's own picture.
  item("Amount", "N", 10, "Sale", "Amount", "amount", {{"rdi_otpict", txt("999,999.99")}, {"rdi_alias1", txt("SALES")}});
  item("Buyers", "N", 6, "BUYER", "COUNT", "buyers", {{"rdi_otpict", txt("999999")}});
  item("Models", "N", 6, "Model", "Count", "models", {{"rdi_otpict", txt("999999")}});
  setColumns({{"Amount", "amount"}, {"Buyers", "buyers"}, {"Models", "models"}});
  // Replaces the empty aggregates that setColumns() wrote, so it must come after it. Models then
  // loses its 999999 picture, as checked below.
  columnArray("fld_agop", {txt(""), txt("Sum"), txt("Distinct Count")});
  gen.outerAliases = {"SALES"};
  ASSERT_TRUE(generate());
  auto records = written();
  EXPECT_EQ(find(records, rpt::obj::Field, "amount")->picture, "\"@Z 999,999.99\"");
  EXPECT_EQ(find(records, rpt::obj::Field, "models")->picture, "");
  EXPECT_NE(find(records, rpt::obj::Text, "\"SUM OF\""), nullptr) << "in capitals like the item's headings";
  EXPECT_NE(find(records, rpt::obj::Text, "\"Distinct Count of\""), nullptr);
}

TEST_F(Columns, CountColumnWithItsOwnName) {
  // An empty key stands for the count of records; setColumns() gives it the aggregate Count
  // because its name begins with Item_Count.
  setColumns({{"Region", "region"}, {"", "Item_Count"}});
  // One setting drives both results: the heading pair Orders and Count, and lb_count, which
  // changes from "records in group" to "Total Orders".
  shell::setSetting("fld_dispcnt", txt("Orders"));
  ASSERT_TRUE(generate());
  EXPECT_EQ(gen.countWord, "Total Orders");
  auto records = written();
  const rpt::LayoutRecord* orders = find(records, rpt::obj::Text, "\"Orders\"");
  const rpt::LayoutRecord* count = find(records, rpt::obj::Text, "\"Count\"");
  ASSERT_TRUE(orders && count);
  EXPECT_NEAR(count->vpos - orders->vpos, gen.rows2height(1, "PHDR"), 1e-3);
  // The summary band: an underline at row 1, the sum at the total row, a double underline below it.
  std::vector<const rpt::LayoutRecord*> summary;
  // Starts at the first summary row, less one unit for rounding, so a field or line with the same
  // expression or comment in a higher band is not counted.
  for (const rpt::LayoutRecord& r : records)
    if (r.vpos >= gen.vpos("SUMM", 0, 1) - 1) summary.push_back(&r);
  const rpt::LayoutRecord* total = nullptr;
  int singles = 0, doubles = 0;
  for (const rpt::LayoutRecord* r : summary) {
    if (r->objtype == rpt::obj::Field && r->expr == "Item_Count") total = r;
    if (r->objtype == rpt::obj::Line && r->comment == "SUM COLUMN") ++singles;
    if (r->objtype == rpt::obj::Line && r->comment == "SUM COL 2") ++doubles;
  }
  ASSERT_NE(total, nullptr);
  EXPECT_EQ(total->totaltype, 2);
  EXPECT_EQ(total->resettotal, 1);
  EXPECT_NEAR(total->vpos, gen.vpos("SUMM", 0, 2.1), 1e-3);
  EXPECT_EQ(singles, 1);
  EXPECT_EQ(doubles, 2) << "a 4-pixel and a 1-pixel line";
}

TEST_F(Columns, FormRequestOfFortyColumns) {
  std::vector<std::pair<std::string, std::string>> columns;
  for (int k = 1; k <= 40; ++k) {
    std::string name = "Item " + std::to_string(k);
    item(name, "C", 30, name, "", "f" + std::to_string(k));
    columns.push_back({name, "f" + std::to_string(k)});
  }
  setColumns(columns);
  ASSERT_TRUE(generate("Report-Form"));
  auto records = written();
  int labels = 0, values = 0;
  for (const rpt::LayoutRecord& r : records) {
    // The search from position 0 tests the beginning of the text alone; the opening quotation mark
    // is part of the stored expression.
    if (r.objtype == rpt::obj::Text && r.expr.rfind("\"Item ", 0) == 0) {
      ++labels;
      EXPECT_EQ(r.fontstyle, 1) << "bold";
      EXPECT_EQ(r.expr.find(':'), std::string::npos);
    }
    if (r.objtype == rpt::obj::Field && r.expr.rfind("f", 0) == 0) {
      ++values;
      // All values share one left edge, whatever the length of their labels.
      EXPECT_NEAR(r.hpos, gen.nform_valhpos, 1e-3);
    }
  }
  EXPECT_EQ(labels, 40);
  EXPECT_EQ(values, 40);
  // The detail band holds 40 rows and one blank row between records.
  for (const rpt::LayoutRecord& r : records) {
    if (r.objtype == rpt::obj::Band && r.objcode == rpt::band::Detail) {
      EXPECT_NEAR(r.height, 41 * gen.rows2height(1, "DETL"), 1e-3);
    }
  }
  EXPECT_TRUE(messages().empty()) << "one pass, however wide";
}

}  // namespace
}  // namespace layout
