/*
 * Checks how a sample value is worked out for one data item with vxsample, and how vxresmpl writes
 * samples through a whole item table. Both need an item table and a SALES table whose first record
 * is empty, so a good sample has to come from a later one. The single-item tests go through
 * sampleOver, which opens SALES, returns to the item record and asks for the sample. The refresh
 * tests fill the item table directly, then read back the stored memos and the progress figures.
 */
#include "maintenance/samples.h"

#include <gtest/gtest.h>

#include "dictionary.h"
#include "runtime/expr/expr.h"

namespace maintenance {
namespace {

using testing::DictionaryFixture;

class SamplesTest : public DictionaryFixture {
 protected:
  // Real samples are switched on for every test; the tests that need them off change the setting
  // in their own body.
  void SetUp() override {
    set("pg_realsample", Value::logical(true));
    set("vx_wait", num(1));
    std::vector<Row> rows;
    // Record 1 has a blank region and a zero amount, record 2 has "North" and 12.5. PAID is never
    // filled, so it reads as false.
    sales = table(
        "SALES.DBF",
        {fieldDef("REGION", 'C', 10), fieldDef("AMOUNT", 'N', 8, 2), fieldDef("PAID", 'L', 1),
         fieldDef("NOTE", 'C', 10)},
        {{{"REGION", text("")}, {"AMOUNT", num(0)}}, {{"REGION", text("North")}, {"AMOUNT", num(12.5)}}});
    // 101 rows whose note is empty but the last.
    rt::Session& s = rt::session();
    s.select(0);
    s.use(dir.file("SALES.DBF"), {.alias = "SALES"});
    rt::WorkArea& a = s.current();
    // The 2 records above and these 100 make 102, with "late" in the last. The NOTE case still
    // expects filler, so the search for a value must end before it reaches record 102.
    for (int n = 0; n < 100; ++n) a.appendBlank();
    a.replace("NOTE", text("late"));
    s.close(a.number());
  }
  // The data item table with one item, standing on it.
  rt::WorkArea& item(Row row) {
    // Values in the given row replace these defaults, so a test can point an item at another table
    // by naming the same column.
    Row base = {
        {"RDI_NAME", text("Item")}, {"RDI_ALIAS1", text("SALES")}, {"RDI_FILE1", text(sales.c_str())}};
    for (auto& [k, v] : row) base[k] = v;
    rt::WorkArea& a = items({base});
    a.goTop();
    return a;
  }
  // Opens SALES in a free work area and then selects the item table again, so vxsample runs with
  // the item as the current record. SALES is closed afterwards so the next call can use the same
  // alias.
  std::string sampleOver(Row row, bool justData = true) {
    item(std::move(row));
    rt::Session& s = rt::session();
    const int former = s.selected();
    s.select(0);
    s.use(sales, {.alias = "SALES"});
    s.select(former);
    std::string out = vxsample("SALES", justData);
    s.close(s.byAlias("SALES").number());
    return out;
  }
  std::string sales;
};

TEST_F(SamplesTest, SamplesByType) {
  // Filler repeats the alphabet up to the report width: 30 characters are the 26 letters and then
  // ABCD.
  const std::string filler = "ABCDEFGHIJKLMNOPQRSTUVWXYZABCD";
  // With justData the result is the bare value; without it the value comes quoted, ready for use
  // in an expression. An unknown field such as NOSUCH gives filler of the item's width, here
  // "ABC", and not an error.
  struct Case {
    Row row;
    bool justData;
    std::string want;
  } cases[] = {
      {{{"RDI_FLDTYP", text("C")}, {"RDI_RPTEXP", memo("REGION")}, {"RDI_RPTWID", num(10)}},
       true,
       "North     "},
      {{{"RDI_FLDTYP", text("C")}, {"RDI_RPTEXP", memo("NOTE")}, {"RDI_RPTWID", num(30)}}, true, filler},
      {{{"RDI_FLDTYP", text("L")}, {"RDI_RPTEXP", memo("PAID")}}, true, "No_"},
      {{{"RDI_FLDTYP", text("L")}, {"RDI_RPTEXP", memo("PAID")}}, false, "'No_'"},
      {{{"RDI_FLDTYP", text("N")}, {"RDI_RPTEXP", memo("AMOUNT")}, {"RDI_DEC", num(2)}}, true, "12.50"},
      {{{"RDI_FLDTYP", text("N")},
        {"RDI_RPTEXP", memo(" SUM(AMOUNT)")},
        {"RDI_AGGREG", Value::logical(true)},
        {"RDI_DEC", num(1)}},
       true,
       "12.5"},
      {{{"RDI_FLDTYP", text("G")}, {"RDI_RPTEXP", memo("REGION")}}, true, "(General)"},
      {{{"RDI_FLDTYP", text("C")}, {"RDI_RPTEXP", memo("NOSUCH")}, {"RDI_RPTWID", num(3)}}, true, "ABC"},
  };
  for (const Case& c : cases) EXPECT_EQ(sampleOver(c.row, c.justData), c.want) << c.want;
}

// Helpers that merely compute are run for real samples. Those that may run a program or open a
// table are not run, and the item gets filler 10 wide instead.
TEST_F(SamplesTest, ShellHelpersThatComputeOnlyGiveSamples) {
  const std::string filler = "ABCDEFGHIJ";
  const struct {
    const char* expression;
    std::string want;
  } cases[] = {
      {"Stripquotes('\"' + TRIM(REGION) + '\"')", "North"},
      {"stripalias('X.' + REGION)", "North     "},
      {"AddPictFn(TRIM(REGION), '!')", "@! "},  // a value even for the first, empty row
      {"Strippath('/data/' + REGION)", "North     "},
      {"vxplural(REGION)", filler},     // may run the configuration program
      {"FNLBLPROMPT(REGION)", filler},  // opens the label table
  };
  for (const auto& c : cases)
    EXPECT_EQ(sampleOver({{"RDI_FLDTYP", text("C")}, {"RDI_RPTEXP", memo(c.expression)}, {"RDI_RPTWID", num(10)}}),
              c.want)
        << c.expression;
}

TEST_F(SamplesTest, LayoutExpressionsFillWithUnderscores) {
  // Unused width is filled with underscores, in front of numbers and after text: "12.50" has 5
  // characters, so a width of 8 gives "___12.50". The name with an apostrophe checks that the
  // quoting still yields a valid expression.
  struct Case {
    Row row;
    std::string want;
  } cases[] = {
      {{{"RDI_FLDTYP", text("N")},
        {"RDI_RPTEXP", memo("AMOUNT")},
        {"RDI_DEC", num(2)},
        {"RDI_RPTWID", num(8)}},
       "___12.50"},
      {{{"RDI_FLDTYP", text("C")}, {"RDI_RPTEXP", memo("REGION")}, {"RDI_RPTWID", num(8)}}, "North___"},
      {{{"RDI_FLDTYP", text("C")},
        {"RDI_RPTEXP", memo("REGION")},
        {"RDI_RPTWID", num(8)},
        {"RDI_OTPICT", text("@!")}},
       "NORTH___"},
      {{{"RDI_FLDTYP", text("C")}, {"RDI_RPTEXP", memo("[O'Neil]")}, {"RDI_RPTWID", num(8)}}, "O'Neil__"},
  };
  for (const Case& c : cases) {
    std::string expr = sampleOver(c.row, false);
    // The result is expression text, so it is evaluated before the comparison; the kind of quotes
    // used does not matter.
    EXPECT_EQ(rt::evaluate(expr).asString(), c.want) << expr;
  }
}

TEST_F(SamplesTest, AnExpressionWithEffectsIsNotRun) {
  EXPECT_EQ(sampleOver(
                {{"RDI_FLDTYP", text("C")}, {"RDI_RPTEXP", memo("MESSAGEBOX('x')")}, {"RDI_RPTWID", num(2)}}),
            "AB");
  // No message shown means MESSAGEBOX did not run; the filler alone would not prove that.
  EXPECT_TRUE(messages().empty());
}

// Four items: one refreshed, one logical and passed over, one whose table is missing, and one
// after it that must stay untouched once the user stops the run.
TEST_F(SamplesTest, RefreshWritesEverySampleAndStopsWhenTheUserSaysNo) {
  items({{{"RDI_NAME", text("Region")},
          {"RDI_FLDTYP", text("C")},
          {"RDI_RPTEXP", memo("REGION")},
          {"RDI_RPTWID", num(10)},
          {"RDI_ALIAS1", text("SALES")},
          {"RDI_FILE1", text(sales.c_str())}},
         {{"RDI_NAME", text("Paid")},
          {"RDI_FLDTYP", text("L")},
          {"RDI_RPTEXP", memo("PAID")},
          {"RDI_SAMPLE", memo("kept")}},
         {{"RDI_NAME", text("Missing")},
          {"RDI_FLDTYP", text("C")},
          {"RDI_RPTEXP", memo("X")},
          {"RDI_ALIAS1", text("GONE")},
          {"RDI_FILE1", text(dir.file("GONE.DBF").c_str())},
          {"RDI_SAMPLE", memo("old")}},
         {{"RDI_NAME", text("After")},
          {"RDI_FLDTYP", text("N")},
          {"RDI_RPTEXP", memo("AMOUNT")},
          {"RDI_ALIAS1", text("SALES")},
          {"RDI_FILE1", text(sales.c_str())},
          {"RDI_SAMPLE", memo("old")}}});
  rt::Session& s = rt::session();
  s.select(0);
  // The caller stands in a free work area, and the refresh must return to it although it selects
  // others along the way.
  const int caller = s.selected();
  // Answers are used in order: the first cancels the search for the missing table, the second says
  // no to going on.
  host->queue({rt::Answer::cancel(), rt::Answer::caption("No")});  // GONE.DBF is not located; stop
  vxresmpl();
  EXPECT_EQ(s.selected(), caller);
  rt::WorkArea& a = s.byAlias("Rpt_Ditem");
  auto sample = [&](uint32_t n) {
    a.goTo(n);
    return a.get("RDI_SAMPLE").asString();
  };
  EXPECT_EQ(sample(1), "North     ");
  EXPECT_EQ(sample(2), "kept") << "a logical item is not refreshed";
  EXPECT_EQ(sample(3), "old");
  EXPECT_EQ(sample(4), "old") << "the refresh stopped at the table that could not be opened";
  // Three items count, since the logical one is left out. The figures fit 95 shared among them and
  // rounded down: 31.6 gives 31, 63.3 gives 63. The closing 100 comes even though the run was
  // stopped.
  std::vector<std::string> gauge;
  for (const rt::Shown& shown : host->shown())
    if (shown.kind == rt::Shown::Kind::ProgressUpdate) gauge.push_back(shown.answer);
  EXPECT_EQ(gauge, (std::vector<std::string>{"31%", "63%", "100%"}))
      << "C, C, then the end; the L item is not counted";
}

TEST_F(SamplesTest, WithoutRealSamplesNothingChanges) {
  set("pg_realsample", Value::logical(false));
  items({{{"RDI_NAME", text("Region")},
          {"RDI_FLDTYP", text("C")},
          {"RDI_RPTEXP", memo("REGION")},
          {"RDI_ALIAS1", text("SALES")},
          {"RDI_FILE1", text(sales.c_str())},
          {"RDI_SAMPLE", memo("old")}},
         {{"RDI_NAME", text("Missing")},
          {"RDI_FLDTYP", text("C")},
          {"RDI_ALIAS1", text("GONE")},
          {"RDI_FILE1", text(dir.file("GONE.DBF").c_str())},
          {"RDI_SAMPLE", memo("old")}}});
  // No answers are queued: with real samples off, the missing table must not lead to a question.
  vxresmpl();
  rt::WorkArea& a = rt::session().byAlias("Rpt_Ditem");
  for (uint32_t n = 1; n <= 2; ++n) {
    a.goTo(n);
    EXPECT_EQ(a.get("RDI_SAMPLE").asString(), "old");
  }
  // SALES must not have been opened at all, not just closed again.
  EXPECT_EQ(rt::session().find("SALES"), nullptr);
}

}  // namespace
}  // namespace maintenance

namespace maintenance {
namespace {

TEST_F(SamplesTest, ANumberWithoutDataIsRandomButRepeatable) {
  // AMOUNT * 0 is zero in every record, so the data offers no sample and a random number is used.
  Row row = {{"RDI_FLDTYP", text("N")},
             {"RDI_RPTEXP", memo("AMOUNT * 0")},
             {"RDI_DATWID", num(5)},
             {"RDI_DEC", num(2)}};
  // Seeding with the same number before each call restarts the random sequence, so both samples
  // must be equal.
  rt::evaluate("RAND(7)");
  const std::string first = sampleOver(row);
  rt::evaluate("RAND(7)");
  EXPECT_EQ(sampleOver(row), first);
  const double n = std::stod(first);
  EXPECT_GE(n, 0);
  // Width 5 less 2 decimals less 1 leaves 2, and 10 to the power of 2 is 100.
  EXPECT_LT(n, 100) << "below 10 to the power of width less decimals less one";
  // The last three characters are the point and two decimals, so the random number is whole but
  // still shown with the item's decimals.
  EXPECT_EQ(first.substr(first.size() - 3), ".00");
}

TEST_F(SamplesTest, WithoutRealSamplesEveryItemIsStillVisited) {
  set("pg_realsample", Value::logical(false));
  items({{{"RDI_NAME", text("A")}, {"RDI_FLDTYP", text("C")}},
         {{"RDI_NAME", text("B")}, {"RDI_FLDTYP", text("D")}}});
  vxresmpl();
  std::vector<std::string> gauge;
  for (const rt::Shown& shown : host->shown())
    if (shown.kind == rt::Shown::Kind::ProgressUpdate) gauge.push_back(shown.text + " " + shown.answer);
  // Two items share the 95: 47.5 is cut to 47, then 95. The final 100 still carries the name of
  // the last item.
  EXPECT_EQ(gauge, (std::vector<std::string>{"A 47%", "B 95%", "B 100%"}));
}

}  // namespace
}  // namespace maintenance
