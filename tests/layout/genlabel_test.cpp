// The label layout generator: label lines and rows, the across style of older requests, the header record
// from the shipped label formats, the template's detail rows, "&" literals and the failure paths.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "genfixture.h"
#include "layout/genlabel.h"
#include "layout/records.h"
#include "runtime/error.h"

namespace layout {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// A label generator that takes its template from a given file; `failAt` raises an error in a writer.
class LabelGen : public LabelTemplateGen {
 public:
  bool failInWriter = false;
  // With the flag set, the first call raises error 1001 in the middle of a generation; otherwise
  // the real generator answers. The flag has no effect on a run that never calls this method, so
  // the failure case pairs it with a "&city" literal.
  std::string macro_type(std::string_view expression) override {
    if (failInWriter) throw rt::Error::withMessage(1001, "raised in a writer");
    return LabelTemplateGen::macro_type(expression);
  }
};

// Each test lays columns on label lines with columnsOnLines, runs generate and reads the result
// back through written. The generator, its template copy and the output path are shared by all
// runs within a test, so a setting changed for one run stays in force for the next until it is set
// again.
class LabelFixture : public RequestFixture {
 public:
  LabelFixture() {
    fs::path shipped = fs::path(KV_BINARY_DIR) / "install" / "REPORTS";
    // The layout table and its memo file are copied as a pair, because tests save changes to the
    // template and must not touch the installed one.
    for (const char* f : {"VXLBLFM3.LBX", "VXLBLFM3.LBT"}) fs::copy_file(shipped / f, templates.file(f));
    lg.templatePath = templates.file("VXLBLFM3.LBX");
    lg.setConstants();
    setFonts(lg, "Arial", 10);
    // The shipped label formats.
    rt::UseOptions o;
    o.area = 0;
    o.alias = "VX_Labels";
    rt::session().use((fs::path(KV_BINARY_DIR) / "install" / "DBFS" / "VXLABELS.DBF").string(), o);
    // These are the defaults a test starts from. The indent of 2562 is larger than the 1875 margin
    // of the default format, so the indent decides the margin unless a test lowers it.
    for (auto [name, value] : std::initializer_list<std::pair<const char*, rt::Value>>{
             {"rq_reqtype", txt("Labels")}, {"out_label", txt(kThree)}, {"fld_indent", num(0)},
             {"pg_noblank", yes(false)}, {"pg_lblindent", num(2562)}})
      shell::setSetting(name, value);
    addItem({{"rdi_name", txt("City")}, {"rdi_fldtyp", txt("C")}, {"rdi_rptwid", num(20)}, {"rdi_fldnam", txt("city")},
             {"rdi_frxexp", txt("city")}});
    addItem({{"rdi_name", txt("Amount")}, {"rdi_fldtyp", txt("N")}, {"rdi_rptwid", num(10)}, {"rdi_fldnam", txt("amount")},
             {"rdi_frxexp", txt("amount")}});
    // A picture item with its own frame size; the failure test uses it to ask for more height than
    // the label has.
    addItem({{"rdi_name", txt("Photo")}, {"rdi_fldtyp", txt("G")}, {"rdi_isbmp", yes()}, {"rdi_frameh", num(3)},
             {"rdi_framew", num(5)}, {"rdi_fldnam", txt("photo")}, {"rdi_frxexp", txt("photo")}});
  }
  static constexpr const char* kThree = "Address 3 across 2 5/8 in";

  // Each pair is a column key and the label line it prints on. Several columns may share a line, a
  // key may repeat, and a skipped number leaves an empty row.
  void columnsOnLines(const std::vector<std::pair<std::string, double>>& cols) {
    std::vector<std::pair<std::string, std::string>> named;
    std::vector<rt::Value> lines;
    for (const auto& [key, line] : cols) {
      // An empty key or a quoted literal has no data item behind it and gets an empty field name;
      // other keys are lower-cased, so "Region" becomes "region". The empty test comes first so
      // that key[0] is read only when there is a character.
      std::string name = key.empty() || key[0] == '"' ? "" : key;
      for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      named.push_back({key, name});
      lines.push_back(num(line));
    }
    setColumns(named);
    // The lines array runs parallel to the columns just set: entry i is the line of column i, so
    // both must be built in the same order.
    columnArray("fld_line", lines);
  }
  // Passing lg makes the run use this fixture's template and error switch, and lets a test inspect
  // the generator's state afterwards.
  bool generate(const std::string& type = "Labels-Address") { return vxlbxgen(label(), type, "", &lg); }
  std::string label() const { return out.file("SALES.LBX"); }
  rpt::Layout written() const { return rpt::Layout::open(label()); }
  // The pointers refer to records inside the given layout, so the caller must keep that layout in
  // a variable for as long as it uses them; passing written() directly would leave them dangling.
  static std::vector<const rpt::LayoutRecord*> fields(const rpt::Layout& l) {
    std::vector<const rpt::LayoutRecord*> f;
    for (const rpt::LayoutRecord& r : l.records())
      if (r.objtype == rpt::obj::Field) f.push_back(&r);
    return f;
  }
  // The label row of a field object, from 1.
  double rowOf(const rpt::LayoutRecord& r) { return std::round((r.vpos - lg.vpos("DETL-LABEL", 0, 1)) / lg.rows2height(1, "DETL")) + 1; }

  LabelGen lg;
};

TEST_F(LabelFixture, LinesJoinColumnsAndKeepEmptyRows) {
  for (bool noBlank : {false, true}) {
    SCOPED_TRACE(noBlank);
    shell::setSetting("pg_noblank", yes(noBlank));
    columnsOnLines({{"Region", 1}, {"City", 1}, {"Amount", 2}, {"Region", 4}});
    ASSERT_TRUE(generate());
    const rpt::Layout l = written();
    auto f = fields(l);
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(rowOf(*f[0]), 1);
    EXPECT_EQ(rowOf(*f[1]), 2);
    EXPECT_EQ(rowOf(*f[2]), 4);
    EXPECT_NE(f[0]->expr.find("TRIM(region) + TRIM(city)"), std::string::npos) << f[0]->expr;
    EXPECT_NE(f[1]->expr.find("STR(amount"), std::string::npos) << f[1]->expr;
    for (const auto* r : f) {
      // Only with pg_noblank on does the expression end in a semicolon, and then in exactly one.
      EXPECT_EQ(r->expr.ends_with(";"), noBlank) << r->expr;
      EXPECT_FALSE(r->expr.ends_with(";;"));
      EXPECT_FALSE(r->stretch);
      // This holds for the numeric amount too, since STR has already turned it into text.
      EXPECT_EQ(r->fillchar, "C");
    }
  }
  // The sample values of the generation are gone.
  EXPECT_FALSE(rt::current().names().exists("city"));
}

// With the request type "Request" and no label format, the number across comes from the wording of
// the report type.
TEST_F(LabelFixture, OlderRequestsLayLabelsAcross) {
  shell::setSetting("rq_reqtype", txt("Request"));
  shell::setSetting("out_label", txt(""));
  columnsOnLines({{"Region", 1}, {"City", 1}});
  struct Case {
    const char* type;
    int across;
  } cases[] = {{"Labels-Two Across", 2}, {"Labels-Three Across", 3}, {"Labels-One Across", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    ASSERT_TRUE(generate(c.type));
    const rpt::Layout l = written();
    const rpt::LayoutRecord* h = l.header("WINDOWS");
    ASSERT_TRUE(h);
    // In the header record vpos holds the number of labels across and width the width of one
    // label. A single label across is stored as -1 instead of the full paper width.
    EXPECT_EQ(h->vpos, c.across);
    EXPECT_NEAR(h->width, c.across == 1 ? -1 : lg.npaper_width / c.across, 0.01);
    EXPECT_FALSE(h->environ);
    auto f = fields(l);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(rowOf(*f[0]), 1);
    EXPECT_EQ(rowOf(*f[1]), 2);
    EXPECT_EQ(f[0]->expr, "region");
  }
}

TEST_F(LabelFixture, HeaderTakesTheShippedFormat) {
  columnsOnLines({{"Region", 1}});
  struct Case {
    const char* format;
    double across, width, margin;
    int ruler;
  } cases[] = {{kThree, 3, 26250, 2562, 1},  // a margin below pg_lblindent is raised to it
               {"Address 2 across 4 in", 2, 40000, 2562, 1},
               {"Address 1 across 89 mm", 1, -1, 2562, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    shell::setSetting("out_label", txt(c.format));
    ASSERT_TRUE(generate());
    const rpt::Layout l = written();
    const rpt::LayoutRecord* h = l.header("WINDOWS");
    ASSERT_TRUE(h);
    EXPECT_EQ(h->name, c.format);
    EXPECT_EQ(h->vpos, c.across);
    EXPECT_EQ(h->width, c.width);
    EXPECT_EQ(h->hpos, c.margin);
    EXPECT_EQ(h->ruler, c.ruler);
    EXPECT_TRUE(h->top);
    EXPECT_FALSE(h->environ);
  }
  // The larger of the setting and the format's margin wins: 1000 is below 1875, so the format's
  // margin stands, while 2562 replaced it in the cases above.
  shell::setSetting("pg_lblindent", num(1000));
  shell::setSetting("out_label", txt(kThree));
  ASSERT_TRUE(generate());
  EXPECT_EQ(written().header("WINDOWS")->hpos, 1875);
}

// A template whose detail band offers three rows, for columns that need five.
TEST_F(LabelFixture, ShortTemplateAsksForTheMissingRows) {
  shell::setSetting("out_label", txt(""));
  columnsOnLines({{"Region", 1}, {"City", 2}, {"Amount", 3}, {"Region", 4}, {"City", 5}});
  rpt::Layout t = rpt::Layout::open(lg.templatePath);
  const double three = lg.rows2height(3, "DETL");
  for (rpt::LayoutRecord& r : t.records())
    if (isBand(r, 4)) r.height = three;
  // The shortened band has to be saved before generate, which reads the template from this path.
  t.save(lg.templatePath);
  // An older request without a format keeps the template's label height; each column takes a row.
  shell::setSetting("rq_reqtype", txt("Request"));
  shell::setSetting("out_label", txt(""));
  for (bool answer : {true, false}) {
    SCOPED_TRACE(answer);
    // The answer must be queued before generate, because the question is asked while it runs.
    host->queue(rt::Answer::caption(answer ? "Yes" : "No"));
    ASSERT_TRUE(generate("Labels-One Across"));
    auto shown = messages();
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.back().find("set up for 3 lines"), std::string::npos) << shown.back();
    // Five columns at one row each against three rows in the band leave two missing.
    EXPECT_NE(shown.back().find("add the 2 missing"), std::string::npos) << shown.back();
    double detail = 0;
    const rpt::Layout l = written();
    for (const rpt::LayoutRecord& r : l.records())
      if (isBand(r, 4)) detail = r.height;
    if (answer)
      EXPECT_NEAR(detail, lg.rows2height(5, "DETL"), 1);
    else
      EXPECT_NEAR(detail, three, 1);
    // Answering No keeps the band at three rows but drops no column.
    EXPECT_EQ(fields(l).size(), 5u);
  }
}

// Every failure closes The_Form and leaves no layout, memo or temporary file behind.
TEST_F(LabelFixture, FailuresLeaveNothingBehind) {
  // Each case breaks one thing after a successful run; message is a fragment expected in the last
  // message shown.
  struct Case {
    const char* name;
    std::function<void(LabelFixture&)> arrange;
    const char* message;
  } cases[] = {
      {"format missing", [](LabelFixture&) { shell::setSetting("out_label", txt("No such format")); }, "Can't find Label"},
      {"pictures higher than the label",
       [](LabelFixture& f) {
         f.columnsOnLines({{"Region", 1}, {"Photo", 2}});
         shell::setSetting("rq_reqtype", txt("Request"));
       },
       "not as high"},
      {"template missing", [](LabelFixture& f) { f.lg.templatePath.clear(); }, "label template"},
      {"error in a writer",
       [](LabelFixture& f) {
         f.columnsOnLines({{"\"&city\"", 1}});
         f.lg.failInWriter = true;
       },
       "raised in a writer"},
  };
  LabelFixture& f = *this;
  // One case clears the template path, so it is kept here and restored with the other settings on
  // each pass, and no case inherits the fault of the one before.
  const std::string shippedTemplate = lg.templatePath;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lg.templatePath = shippedTemplate;
    lg.failInWriter = false;
    shell::setSetting("out_label", txt(kThree));
    shell::setSetting("rq_reqtype", txt("Labels"));
    f.columnsOnLines({{"Region", 1}});
    // A layout of an earlier run is not left to be printed.
    ASSERT_TRUE(f.generate());
    c.arrange(f);
    EXPECT_FALSE(f.generate());
    EXPECT_FALSE(f.lg.formOpen);
    // The streamed front() is evaluated only when the check fails, that is, when the list has an
    // entry.
    EXPECT_TRUE(f.files().empty()) << f.files().front();
    auto shown = f.messages();
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.back().find(c.message), std::string::npos) << shown.back();
  }
}

TEST_F(LabelFixture, AmpersandLiteralsPrintByType) {
  addItem({{"rdi_name", txt("Paid")}, {"rdi_fldtyp", txt("L")}, {"rdi_fldnam", txt("paid")}, {"rdi_frxexp", txt("paid")}});
  addItem({{"rdi_name", txt("Sold")}, {"rdi_fldtyp", txt("D")}, {"rdi_fldnam", txt("sold")}, {"rdi_frxexp", txt("sold")}});
  addItem({{"rdi_name", txt("Stamp")}, {"rdi_fldtyp", txt("T")}, {"rdi_fldnam", txt("stamp")}, {"rdi_frxexp", txt("stamp")}});
  struct Case {
    const char* literal;
    const char* expr;
  } cases[] = {
      {"\"&city\"", "TRIM(city)"},
      {"\"&paid\"", "IIF(paid,\"Yes\",\"No\")"},
      {"\"&amount\"", "\" \"+ALLTRIM(STR(amount))"},
      {"\"&sold\"", "DTOC(sold)"},
      {"\"&stamp\"", "\"&stamp\""},
      {"\"&nosuch(\"", "\"&nosuch(\""},
      {"\"Dear friend\"", "\"Dear friend\""},
  };
  std::vector<std::pair<std::string, double>> cols = {{"City", 1}, {"Paid", 1}, {"Amount", 1}, {"Sold", 1}, {"Stamp", 1}};
  double line = 2;
  for (const Case& c : cases) cols.push_back({c.literal, line++});
  columnsOnLines(cols);
  ASSERT_TRUE(generate());
  const rpt::Layout l = written();
  auto f = fields(l);
  ASSERT_EQ(f.size(), 1 + std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(f[i + 1]->expr, cases[i].expr) << cases[i].literal;
  for (const char* sample : {"city", "paid", "amount", "sold", "stamp"}) EXPECT_FALSE(rt::current().names().exists(sample));
}

// No item is defined for "Vanished", yet generation succeeds: the column prints a quoted notice in
// its place and the last message names the key.
TEST_F(LabelFixture, MissingDataItemPrintsItsKey) {
  columnsOnLines({{"Region", 1}, {"Vanished", 2}});
  ASSERT_TRUE(generate());
  const rpt::Layout l = written();
  auto f = fields(l);
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[1]->expr, "\"Vanished NOT FOUND!\"");
  auto shown = messages();
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(shown.back().find("Vanished"), std::string::npos);
}

}  // namespace
}  // namespace layout
