// The cross-tab result builder over small input tables whose pivots are worked out by hand: the cells,
// the totals column and row, the field widths, the stripe list, the headings, the browse strings, the
// column count, the totals overrides of the output types, the counts-only option, the column limit and
// the error trap; and what a build leaves behind: one row per row value, the engine level of the caller
// and no half-built result.

#include "editor/vxxtbpro.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../shell/shellfixture.h"
#include "query/runservices.h"
#include "run/crosstab.h"
#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "runtime/expr/format.h"
#include "runtime/functions.h"
#include "runtime/table/dbf.h"
#include "shell/text.h"
#include "shell/values.h"

namespace editor {
namespace {

using rt::Value;

Value txt(std::string s) { return Value::text(std::move(s)); }
Value num(double n) { return Value::number(n); }

// Leaves nullable at the default of FieldDef; the test on null axis values switches it on
// afterwards, before the table is made.
rt::FieldDef field(const char* name, char type, int width, int decimals = 0) {
  rt::FieldDef f;
  f.name = name, f.type = type, f.width = width, f.decimals = decimals;
  return f;
}

// The fixture's constructor stores a request that sums Price by Region and Month with both totals.
// A test changes what it needs, calls input() and then build(), and compares the outcome as text
// through result(), structure() and stripes(). input() has to come first, because build() passes
// on the alias it noted.
class CrossTabBuild : public shell::testing::ShellFixture {
 protected:
  CrossTabBuild() {
    array("fld_key", {txt("Region"), txt("Month"), txt("Price")});
    array("fld_agtype", {txt("Sum")});
    array("srt_ord", {txt("A"), txt("A")});
    set("fld_totrow", num(1));
    set("fld_totcol", num(1));
    set("out_type", txt("Report-Columns"));
    set("out_detsum", txt(""));
    set("run_opt", txt("RUN"));
    set("pg_erhandl", Value::logical(true));
    set("pg_cntoutpict", txt("999,999"));
  }
  // Declares the name public, sizes it to the values and fills it. Calling it again for the same
  // name replaces the setup's array, which is how the table of aggregates swaps fld_agtype and
  // srt_ord between passes.
  void array(const std::string& name, const std::vector<Value>& values) {
    t->names().declarePublic(name);
    t->names().dimension(name, values.size(), 0);
    // The script array counts from 1, the vector from 0.
    for (size_t i = 0; i < values.size(); ++i) t->names().find(name)->array->at(i + 1) = values[i];
  }
  // The input table: REGION C(6), MONTH N(2), PRICE N(8,2) and any further fields.
  void input(const std::vector<std::vector<Value>>& rows, std::vector<rt::FieldDef> fields = {}) {
    // An empty field list stands for the default layout, so a test that needs wider months,
    // nullable fields or a sort field has to pass the complete list.
    if (fields.empty()) fields = {field("REGION", 'C', 6), field("MONTH", 'N', 2), field("PRICE", 'N', 8, 2)};
    rt::Session& s = rt::session();
    s.select(0);
    rt::WorkArea& w = s.createTable(dir.file("xtin.dbf"), fields);
    for (const auto& row : rows) {
      w.appendBlank();
      // A row may hold fewer values than there are fields; the remaining fields keep what
      // appendBlank gave them.
      for (size_t f = 0; f < row.size(); ++f) w.replace(static_cast<int>(f), row[f]);
    }
    inputAlias = w.alias();
  }
  // Puts the output arguments back to a known state before the call, so nothing from an earlier
  // build can satisfy a check. The alias is not reset: the builder may change it, and result()
  // then looks up the changed one.
  bool build() {
    browse.redimension(8, 0);
    browse.fill(txt(""));
    heads.redimension(1, 0);
    frx.redimension(1, 3);
    columns = 0;
    return vxxtbpro(inputAlias, dbf, alias, browse, heads, "_", frx, columns);
  }
  // The result table, a row a line: the fields trimmed and separated by "|".
  std::string result() {
    // Walks the table from top to end, so the record pointer is moved afterwards; a check of the
    // position the builder left must come before this call.
    rt::WorkArea* w = rt::session().find(alias);
    // A missing table becomes a text of its own, so the comparison fails with a readable
    // difference and no null pointer is followed.
    if (!w) return "(no table)";
    std::string out;
    for (w->goTop(); !w->eof(); w->skip()) {
      for (size_t f = 0; f < w->table().fields().size(); ++f) {
        const Value v = w->get(static_cast<int>(f));
        out += (f ? "|" : "") + std::string(shell::text::trimAll(v.isText() ? v.asString() : rt::plainText(v)));
      }
      out += "\n";
    }
    return out;
  }
  // Unlike result(), this looks the table up without a null check, so it may be called only once
  // the build is known to have made one.
  std::string structure() {
    std::string out;
    for (const rt::FieldDef& f : rt::session().find(alias)->table().fields())
      out += f.name + ":" + f.type + std::to_string(f.width) + "," + std::to_string(f.decimals) + " ";
    return out;
  }
  // Writes a stripe as width/heading/field name, with the stripes separated by a space;
  // "10/Sum/subttl" is the totals column, ten wide.
  std::string stripes() {
    std::string out;
    for (size_t r = 1; r <= frx.rows(); ++r)
      out += rt::plainText(frx.at(r, 1)) + "/" + frx.at(r, 2).asString() + "/" + frx.at(r, 3).asString() + " ";
    return out;
  }
  // East has two records in month 1, so that cell must add 10 and 2, and the regions are not in
  // order, so sorted rows are the builder's work. Two of the six cells, North in month 1 and West
  // in month 2, have no record and must show 0.00.
  std::vector<std::vector<Value>> sales() {
    return {{txt("East"), num(1), num(10)},  {txt("East"), num(2), num(5.5)}, {txt("West"), num(1), num(3)},
            {txt("East"), num(1), num(2)},   {txt("North"), num(2), num(7.25)}};
  }
  std::string inputAlias, dbf = dir.file("result.dbf"), alias = "SALES";
  rt::Array browse, heads, frx;
  double columns = 0;
};

TEST_F(CrossTabBuild, PivotsTheSumWithRowAndColumnTotals) {
  input(sales());
  ASSERT_TRUE(build());
  // By hand: East 12.00 and 5.50, North 7.25 in month 2, West 3.00 in month 1; totals 15.00 and 12.75.
  rt::WorkArea* w = rt::session().find(alias);
  ASSERT_NE(nullptr, w);
  // The builder leaves its table selected and on the first record. Both are checked before
  // result(), which moves the pointer.
  EXPECT_EQ(w->number(), rt::session().selected());
  EXPECT_EQ(1u, w->recno());
  EXPECT_EQ("East|17.50|12.00|5.50\nNorth|7.25|0.00|7.25\nWest|3.00|3.00|0.00\nSum|27.75|15.00|12.75\n", result());
  // C_1: 2 + len("12.00") + ceil(log10 2) + 1 = 9; C_2: 2 + 4 + 2 = 8; SUBTTL: 9 + 1.
  EXPECT_EQ("REGION:C6,0 SUBTTL:N10,2 C_1:N9,2 C_2:N8,2 ", structure());
  EXPECT_EQ("6/Region/REGION 10/Sum/subttl 9/1/C_1 8/2/C_2 ", stripes());
  // Four fields: the region, the totals column and the two months. The tally below is 3 because it
  // counts the row values and leaves out the totals row.
  EXPECT_EQ(4, columns);
  EXPECT_EQ(3, rt::current().names().value("sql_tally").asNumber());
  // build() handed over a single element, so the builder itself has to size the headings to the
  // two months.
  ASSERT_EQ(2u, heads.size());
  EXPECT_EQ("1", heads.at(1).asString());
  EXPECT_EQ(" FIELDS REGION :H=[Region], SUBTTL :H=[Sum], C_1:H=_[1],C_2:H=_[2]", browse.at(1).asString());
  EXPECT_EQ("", browse.at(2).asString());
  EXPECT_NE(nullptr, rt::session().find(inputAlias)) << "the input stays open for the run";
}

// The run's result cursor is named after the request, as the pivot is: the pivot takes an alias of its own
// beside it and hands it back, and the cursor stays as it was.
TEST_F(CrossTabBuild, AResultAliasInUseGivesThePivotAnAliasOfItsOwn) {
  rt::Session& s = rt::session();
  s.select(0);
  const int cursor = s.createTable(dir.file("sales.dbf"), {field("REGION", 'C', 6)}).number();
  // Confirms the precondition: the table made from sales.dbf really holds the alias the pivot is
  // going to ask for.
  ASSERT_EQ(s.find(alias)->number(), cursor);
  input(sales());
  ASSERT_TRUE(build());
  EXPECT_EQ(alias, "SALES_XT");
  EXPECT_EQ("East|17.50|12.00|5.50\nNorth|7.25|0.00|7.25\nWest|3.00|3.00|0.00\nSum|27.75|15.00|12.75\n", result());
  ASSERT_NE(s.find("SALES"), nullptr);
  EXPECT_EQ(s.find("SALES")->number(), cursor);
  // One field shows that the earlier table kept its own structure; the pivot would have four.
  EXPECT_EQ(s.find("SALES")->table().fields().size(), 1u);
}

// The switches fld_totrow and fld_totcol give the extra column and the extra row respectively:
// with 0 and 1 the Average case has no SUBTTL value but does end in a totals line.
TEST_F(CrossTabBuild, AggregatesOrdersAndOutputTypes) {
  struct Case {
    const char* aggregate;
    const char* outType;
    const char* rowOrder;
    double totrow, totcol;
    const char* detsum;
    std::string rows;
  };
  // The averages in the totals row are taken over the records, not over the cells: month 1 has 10,
  // 3 and 2, so 15 / 3 = 5, whereas its two cells 6 and 3 would average 4.5. Month 2 gives (5.5 +
  // 7.25) / 2 = 6.375.
  const std::vector<Case> cases{
      // Count reads no value field; its totals count records.
      {"Count", "Report-Columns", "A", 1, 1, "", "East|3|2|1\nNorth|1|0|1\nWest|1|1|0\nCount|5|3|2\n"},
      // An average keeps four more decimals; the totals row's word is cut to the row field's width.
      {"Average", "Report-Columns", "D", 0, 1, "",
       "West|3.000000|0.000000\nNorth|0.000000|7.250000\nEast|6.000000|5.500000\nAverag|5.000000|6.375000\n"},
      {"Minimum", "Report-Columns", "A", 1, 0, "", "East|2.00|2.00|5.50\nNorth|7.25|0.00|7.25\nWest|3.00|3.00|0.00\n"},
      // Without sort lines the rows ascend too.
      {"Maximum", "Report-Columns", "", 0, 0, "", "East|10.00|5.50\nNorth|0.00|7.25\nWest|3.00|0.00\n"},
      {"Maximum", "Report-Columns", "A", 0, 0, "", "East|10.00|5.50\nNorth|0.00|7.25\nWest|3.00|0.00\n"},
      // A blank row before the totals row when zeros are suppressed.
      {"Sum", "Report-Columns", "A", 0, 1, "NO ZERO", "East|12.00|5.50\nNorth|0.00|7.25\nWest|3.00|0.00\n|0.00|0.00\nSum|15.00|12.75\n"},
      // An Excel file always gets both totals, pivots, launches and charts none.
      {"Sum", "Spreadsheet-Excel (XLS) -- File Only", "A", 0, 0, "",
       "East|17.50|12.00|5.50\nNorth|7.25|0.00|7.25\nWest|3.00|3.00|0.00\nSum|27.75|15.00|12.75\n"},
      {"Sum", "Spreadsheet-XLS-Pivot Table", "A", 1, 1, "", "East|12.00|5.50\nNorth|0.00|7.25\nWest|3.00|0.00\n"},
      {"Sum", "Spreadsheet-Excel (XLS) -- Launch", "A", 1, 1, "", "East|12.00|5.50\nNorth|0.00|7.25\nWest|3.00|0.00\n"},
      {"Sum", "Graph-Excel Chart", "A", 1, 1, "", "East|12.00|5.50\nNorth|0.00|7.25\nWest|3.00|0.00\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.aggregate) + " " + c.outType);
    // The previous pass leaves its pivot open as SALES and its input on the same file. Without
    // closing them the next pivot would get an alias of its own, as the alias test shows.
    rt::session().closeAll();
    input(sales());
    array("fld_agtype", {txt(c.aggregate)});
    array("srt_ord", {txt(c.rowOrder), txt("A")});
    set("out_type", txt(c.outType));
    set("out_detsum", txt(c.detsum));
    set("fld_totrow", num(c.totrow));
    set("fld_totcol", num(c.totcol));
    ASSERT_TRUE(build());
    // The blank row of a suppressed-zero table shows its empty numbers as 0.00 here.
    EXPECT_EQ(c.rows, result());
    // This matters for the Excel output types, where the table's totals differ from what the
    // switches ask for; the builder may override them during the build but must hand them back.
    EXPECT_EQ(c.totrow, rt::current().names().value("fld_totrow").asNumber()) << "the request's own switches return";
    EXPECT_EQ(c.totcol, rt::current().names().value("fld_totcol").asNumber());
  }
}

// The count of cells is of the region and month pairs that occur: East in 1 and 2, West in 1,
// North in 2. That makes 4, neither the 5 records nor the 6 places of the grid. The build still
// returns true, although no table results.
TEST_F(CrossTabBuild, CountsOnlyReportAndMakeNoTable) {
  input(sales());
  set("run_opt", txt("COUNT"));
  columns = 0;
  ASSERT_TRUE(build());
  EXPECT_EQ(nullptr, rt::session().find(alias));
  EXPECT_EQ(0, columns);
  ASSERT_FALSE(messages().empty());
  EXPECT_NE(std::string::npos, lastMessage().find("Columns: 2")) << lastMessage();
  EXPECT_NE(std::string::npos, lastMessage().find("Rows: 3")) << lastMessage();
  EXPECT_NE(std::string::npos, lastMessage().find("Cells: 4")) << lastMessage();
}

TEST_F(CrossTabBuild, ColumnLimitAndHeadingsBeyondSixtyFive) {
  // Besides the months the table has the row field and the totals column, so 253 months make 255
  // fields and are accepted, while 254 would need 256 and are refused. The 70 lies beyond the 65
  // headings but well within the column limit.
  for (int n : {70, 253, 254}) {
    SCOPED_TRACE(n);
    rt::session().closeAll();
    std::vector<std::vector<Value>> rows;
    for (int k = 1; k <= n; ++k) rows.push_back({txt("East"), num(k), num(k)});
    // The month field is three wide here, since the default N(2) cannot hold 100 and above.
    input(rows, {field("REGION", 'C', 6), field("MONTH", 'N', 3), field("PRICE", 'N', 8, 2)});
    host->clearShown();
    const bool ok = build();
    if (n == 254) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(nullptr, rt::session().find(alias));
      EXPECT_NE(std::string::npos, lastMessage().find("Too many columns")) << lastMessage();
      continue;
    }
    ASSERT_TRUE(ok);
    EXPECT_EQ(n + 2, columns);
    EXPECT_EQ(static_cast<size_t>(n + 2), rt::session().find(alias)->table().fields().size());
    EXPECT_EQ(static_cast<size_t>(n + 2), frx.rows());
    // Headings stop at 65 while the table and the stripe list, checked just above, go on to n + 2.
    EXPECT_EQ(65u, heads.size());
    // The browse text names 65 columns, split at commas into pieces shorter than 255 characters.
    std::string whole;
    for (size_t i = 1; i <= browse.size(); ++i) {
      EXPECT_LT(browse.at(i).asString().size(), 255u);
      whole += browse.at(i).asString();
    }
    EXPECT_NE(std::string::npos, whole.find("C_65:H=_[65]"));
    EXPECT_EQ(std::string::npos, whole.find("C_66"));
    // The comma stays at the end of the earlier piece, so joining the pieces without a separator
    // restores the whole text.
    EXPECT_EQ(',', browse.at(1).asString().back());
  }
}

// The records are entered with true first, yet No comes before Yes because the columns ascend. "No
// " is padded to the length of "Yes", and a blank text value gets a heading of one space, not an
// empty one.
TEST_F(CrossTabBuild, HeadingsOfLogicalAndBlankValues) {
  input({{txt("East"), Value::logical(true), num(1)}, {txt("East"), Value::logical(false), num(2)}},
        {field("REGION", 'C', 6), field("PAID", 'L', 1), field("PRICE", 'N', 8, 2)});
  set("fld_totcol", num(0));
  ASSERT_TRUE(build());
  EXPECT_EQ("No ", heads.at(1).asString());
  EXPECT_EQ("Yes", heads.at(2).asString());
  rt::session().closeAll();
  input({{txt("East"), txt(""), num(1)}, {txt("East"), txt("B"), num(2)}},
        {field("REGION", 'C', 6), field("KIND", 'C', 3), field("PRICE", 'N', 8, 2)});
  ASSERT_TRUE(build());
  EXPECT_EQ(" ", heads.at(1).asString());
  EXPECT_EQ("B", heads.at(2).asString());
}

// By name the order would be February, January, March; MONTHNO1 gives January, February, March.
// The sort field takes part in the ordering only and does not appear among the result's fields.
TEST_F(CrossTabBuild, ASortFieldEndingInOneOrdersTheRows) {
  // Months by name, ordered by their number in MONTHNO1.
  input({{txt("March"), txt("A"), num(1), num(3)}, {txt("January"), txt("A"), num(2), num(1)},
         {txt("February"), txt("B"), num(4), num(2)}},
        {field("MONTH", 'C', 8), field("KIND", 'C', 1), field("PRICE", 'N', 8, 2), field("MONTHNO1", 'N', 2)});
  set("fld_totrow", num(0));
  set("fld_totcol", num(0));
  ASSERT_TRUE(build());
  EXPECT_EQ("January|2.00|0.00\nFebruary|0.00|4.00\nMarch|1.00|0.00\n", result());
}

// Grouping by the sort value alone would merge Alpha and Beta into one row. Alpha's own total is 1
// + 3 = 4, and the tally is 3 although there are just two different sort values.
TEST_F(CrossTabBuild, RowValuesSharingASortValueKeepRowsOfTheirOwn) {
  // Alpha and Beta share the sort value 5: each keeps its own row, cells and total; Gamma (1) comes first.
  input({{txt("Alpha"), txt("A"), num(1), num(5)}, {txt("Beta"), txt("B"), num(2), num(5)},
         {txt("Alpha"), txt("B"), num(3), num(5)}, {txt("Gamma"), txt("A"), num(4), num(1)}},
        {field("NAME", 'C', 8), field("KIND", 'C', 1), field("PRICE", 'N', 8, 2), field("ORDER1", 'N', 2)});
  ASSERT_TRUE(build());
  EXPECT_EQ("Gamma|4.00|4.00|0.00\nAlpha|4.00|1.00|3.00\nBeta|2.00|0.00|2.00\nSum|10.00|5.00|5.00\n", result());
  EXPECT_EQ(3, rt::current().names().value("sql_tally").asNumber());
}

TEST_F(CrossTabBuild, NullAxisValuesCountAsEmptyOnes) {
  std::vector<rt::FieldDef> fields{field("REGION", 'C', 6), field("MONTH", 'N', 2), field("PRICE", 'N', 8, 2)};
  for (rt::FieldDef& f : fields) f.nullable = true;
  // The null region joins the empty one; the null month joins month 0.
  input({{txt("East"), num(1), num(1)}, {Value::null(rt::Type::Text), num(1), num(2)}, {txt(""), num(2), num(4)},
         {txt("East"), Value::null(rt::Type::Number), num(8)}},
        fields);
  ASSERT_TRUE(build());
  // The empty region has 2 in month 1 and 4 in month 2, together 6. East has 8 in month 0, from
  // the null month, and 1 in month 1, together 9. The null month is thus a column of its own,
  // headed "0".
  EXPECT_EQ("|6.00|0.00|2.00|4.00\nEast|9.00|8.00|1.00|0.00\nSum|15.00|8.00|3.00|4.00\n", result());
  EXPECT_EQ(2, rt::current().names().value("sql_tally").asNumber());
  EXPECT_EQ("0", heads.at(1).asString());
}

// With no records there are no month columns, which leaves two fields. SUBTTL is four wide, just
// enough for "0.00", and the totals row is written even though the tally of row values is 0.
TEST_F(CrossTabBuild, AnEmptyInputGivesTheRowFieldAndTheTotalsRow) {
  input({});
  ASSERT_TRUE(build());
  EXPECT_EQ("REGION:C6,0 SUBTTL:N4,2 ", structure());
  EXPECT_EQ("Sum|0.00\n", result());
  EXPECT_EQ(0, rt::current().names().value("sql_tally").asNumber());
  EXPECT_EQ(2, columns);
}

// A host that acts once the result table is open: it raises an error, or reports an Esc.
class ResultHost : public rt::ScriptedHost {
 public:
  explicit ResultHost(std::string alias) : alias_(std::move(alias)) {}
  // The builder asks this while it works, which gives the test a point inside the build. Until the
  // result alias is open the base host answers. After that, act may throw, which raises an error
  // in mid-build, or return, which counts as an Esc.
  bool escapePressed() override {
    if (!act || !rt::session().find(alias_)) return rt::ScriptedHost::escapePressed();
    act();
    return true;
  }
  std::function<void()> act;

 private:
  std::string alias_;
};

TEST_F(CrossTabBuild, EveryWayOutLeavesTheEngineLevelAndNoHalfBuiltResult) {
  auto watcher = std::make_shared<ResultHost>(alias);
  // The fixture's host and the one the run uses must be the same object, because the Esc case
  // queues its answer through host.
  host = watcher;
  t->setHost(watcher);
  auto level = [] { return rt::evaluate("SET('ENGINEBEHAVIOR')").asNumber(); };
  struct Case {
    const char* way;
    std::function<void()> arrange;
    bool built;
    bool passedOn;
  };
  // arrange runs after the common setup and just before the build, so a case can replace the input
  // or switch the trap off. Its effects on act and pg_erhandl are undone at the top of the next
  // pass.
  const std::vector<Case> cases{
      {"a build", [] {}, true, false},
      {"a refused build",
       [this] {
         std::vector<std::vector<Value>> rows;
         for (int k = 1; k <= 254; ++k) rows.push_back({txt("East"), num(k), num(k)});
         rt::session().closeAll();
         input(rows, {field("REGION", 'C', 6), field("MONTH", 'N', 3), field("PRICE", 'N', 8, 2)});
       },
       false, false},
      {"an error trapped after the table was made",
       [watcher] { watcher->act = [] { throw rt::Error::withMessage(rt::err::InvalidArgument, "disk full"); }; }, false,
       false},
      {"an Esc confirmed after the table was made",
       [this, watcher] {
         // An empty act raises nothing, so the host just reports an Esc; the queued second button
         // then confirms the abort.
         watcher->act = [] {};
         host->queue(rt::Answer::button(2));
       },
       false, false},
      {"an error passed on",
       [this, watcher] {
         set("pg_erhandl", Value::logical(false));
         watcher->act = [] { throw rt::Error::withMessage(rt::err::InvalidArgument, "disk full"); };
       },
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    rt::session().closeAll();
    // The first case leaves a finished file at this path. It has to go, after the tables are
    // closed, or the later check that a failed build leaves no file would find the old one.
    std::filesystem::remove(dbf);
    watcher->act = nullptr;
    set("pg_erhandl", Value::logical(true));
    input(sales());
    rt::current().sets().engineBehavior = 90;
    c.arrange();
    if (c.passedOn) {
      EXPECT_THROW(build(), rt::Error);
    } else {
      EXPECT_EQ(c.built, build());
    }
    EXPECT_EQ(90, level());
    // A failed build must both close the table and delete its file; the two checks are separate
    // because either could be left behind alone.
    EXPECT_EQ(c.built, rt::session().find(alias) != nullptr);
    EXPECT_EQ(c.built, std::filesystem::exists(dbf));
    EXPECT_NE(nullptr, rt::session().find(inputAlias)) << "the input stays open for the run";
  }
}

TEST_F(CrossTabBuild, TheRunsCrossTabStepLeavesTheEngineLevelAsItWas) {
  set("vx_tempdir", txt(dir.path()));
  set("pf_outdir", txt(dir.path()));
  set("pg_xtbcon", Value::logical(false));
  set("gcxtbdbf", txt(dir.file("pivot.dbf")));
  set("gcxtbalias", txt("PIVOT"));
  set("gnxtabcol", num(0));
  input(sales());
  rt::current().sets().engineBehavior = 90;
  ASSERT_TRUE(run::crossTabStep());
  EXPECT_EQ(90, rt::evaluate("SET('ENGINEBEHAVIOR')").asNumber());
  // One record is the totals row, so the remainder is the three regions.
  EXPECT_EQ(3u, rt::session().byAlias("PIVOT").table().recordCount() - 1);
}

// The Excel file type turns both totals on for the build, so finding fld_totrow at 0 afterwards
// shows that the switches are restored on the error path too. An unknown input alias is enough to
// cause the error.
TEST_F(CrossTabBuild, AnErrorIsTrappedAndTheSwitchesReturn) {
  set("out_type", txt("Spreadsheet-Excel (XLS) -- File Only"));
  set("fld_totrow", num(0));
  inputAlias = "NOSUCHALIAS";
  EXPECT_FALSE(build());
  EXPECT_NE(std::string::npos, lastMessage().find("Has occurred in the Cross-Tab")) << lastMessage();
  EXPECT_EQ(0, rt::current().names().value("fld_totrow").asNumber());
  // Without the trap the error goes to the caller.
  set("pg_erhandl", Value::logical(false));
  EXPECT_THROW(build(), rt::Error);
}

TEST_F(CrossTabBuild, EscAbandonsTheBuildWhenConfirmed) {
  input(sales());
  host->pressKey(rt::key::Esc);
  host->queue(rt::Answer::button(1));  // "No": the build goes on
  EXPECT_TRUE(build());
  // Three regions and the totals row: declining the abort leaves a complete table, not one cut
  // short at the key press.
  EXPECT_EQ(4u, rt::session().find(alias)->table().recordCount());
  rt::session().closeAll();
  input(sales());
  host->pressKey(rt::key::Esc);
  host->queue(rt::Answer::button(2));  // "Yes": abort
  EXPECT_FALSE(build());
  EXPECT_NE(std::string::npos, lastMessage().find("Abort Cross-Tab query?"));
}

// The builder is reached in two ways: as a service the run calls and as the function VXXTBPRO that
// scripts call. The second is called here with script-style arguments.
TEST_F(CrossTabBuild, TheRunAndScriptsReachTheBuilder) {
  EXPECT_TRUE(static_cast<bool>(query::runServices().vxxtbpro));
  input(sales());
  const rt::FunctionInfo* fn = rt::functions().find("VXXTBPRO");
  ASSERT_NE(nullptr, fn);
  set("xtcols", num(0));
  auto list = [](size_t rows, size_t cols) { return std::make_shared<rt::Array>(rows, cols); };
  // Arrays travel in the second member of an argument, and the column count is passed with the
  // name of its variable, so that the function can write the result back to xtcols.
  std::vector<rt::CallArg> args{{txt(inputAlias), nullptr, {}}, {txt(dbf), nullptr, {}}, {txt("SALES"), nullptr, {}},
                                {{}, list(8, 0), {}},           {{}, list(1, 0), {}},  {txt("_"), nullptr, {}},
                                {{}, list(1, 3), {}},           {num(0), nullptr, "xtcols"}};
  EXPECT_TRUE(fn->fn(args).asLogical());
  EXPECT_EQ(4, rt::current().names().value("xtcols").asNumber());
  // The stripe array came in with one row and was enlarged in place to four, one for each field of
  // the result.
  EXPECT_EQ(4u, args[6].array->rows());
}

}  // namespace
}  // namespace editor
