// The main program's small procedures: label texts, opening a written document, the PDF switches that
// stored code calls, null handling, record helpers, closing the program's work areas and the double click.

#include "shell/shellprocs.h"

#include <gtest/gtest.h>

#include "runtime/expr/expr.h"
#include "runtime/session/session.h"
#include "shell/environment.h"
#include "shell/windows.h"
#include "shellfixture.h"
#include "systables/tabledef.h"

namespace shell {
namespace {

using rt::Value;

// Adds to the fixture a builder for small tables and a way to run an expression, so that the tests
// can call a procedure by name as stored code does.
class ShellProcs : public testing::ShellFixture {
 protected:
  // Creates the file with a single NAME field, closes it, opens it again under the wanted alias
  // and fills it. The new area is left selected, because procedures such as Get_top_bot take no
  // area and work on the current one.
  rt::WorkArea& table(const std::string& file, const std::string& alias, int rows) {
    rt::Session& s = rt::session();
    s.createTable(dir.file(file), {testing::field("NAME", 'C', 10)});
    s.close(s.selected());
    rt::UseOptions o;
    o.alias = alias;
    o.area = 0;
    rt::WorkArea& a = s.use(dir.file(file), o);
    // The names run backwards from Z: three rows hold Z, Y and X in records 1, 2 and 3. More than
    // 26 rows would run out of letters.
    for (int i = 0; i < rows; ++i) {
      a.appendBlank();
      a.replace("NAME", Value::text(std::string(1, static_cast<char>('Z' - i))));
    }
    s.select(a.number());
    return a;
  }
  Value eval(const std::string& expr) { return rt::Expr::compile(expr).eval(); }
};

// The order of the steps is what is tested. HOSTDATA is open when vxsavenv runs, so it counts as
// the caller's; the other three are opened later, and of those only VX_Batch outlives CloseData.
TEST_F(ShellProcs, CloseDataKeepsTheCallersTablesAndTheCommandTables) {
  rt::Session& s = rt::session();
  table("host.dbf", "HOSTDATA", 1);
  vxsavenv();  // the program starts: the caller has HOSTDATA open
  table("mine.dbf", "PROGDATA", 1);
  table("batch.dbf", "VX_Batch", 1);
  table("held.dbf", "VX_HOLDDSX", 1);  // not VX_HOLDDS: aliases are compared whole
  CloseData();
  EXPECT_NE(s.find("HOSTDATA"), nullptr);
  EXPECT_NE(s.find("VX_Batch"), nullptr);
  EXPECT_EQ(s.find("PROGDATA"), nullptr);
  EXPECT_EQ(s.find("VX_HOLDDSX"), nullptr);
  EXPECT_FALSE(s.current().used()) << "a free work area is selected";
}

// A null becomes the empty value of its own type, except that Object and Blob become empty text.
// The last two rows hold values that are not null and must come back unchanged.
TEST_F(ShellProcs, NotNullGivesTheEmptyValueOfTheType) {
  struct Case {
    Value in;
    Value out;
  } cases[] = {
      {Value::null(rt::Type::Date), Value::date(0)},
      {Value::null(rt::Type::DateTime), Value::dateTime(0)},
      {Value::null(rt::Type::Text), Value::text("")},
      {Value::null(rt::Type::Memo), Value::memo("")},
      {Value::null(rt::Type::Number), Value::number(0)},
      {Value::null(rt::Type::Currency), Value::currency(0)},
      {Value::null(rt::Type::Logical), Value::logical(false)},
      {Value::null(rt::Type::Object), Value::text("")},
      {Value::null(rt::Type::Blob), Value::text("")},
      {Value::date(2460000), Value::date(2460000)},
      {Value::text("kept"), Value::text("kept")},
  };
  for (const auto& c : cases) {
    Value v = NotNull(c.in);
    EXPECT_FALSE(v.isNull()) << c.in.typeLetter();
    EXPECT_EQ(v.type(), c.out.type()) << c.in.typeLetter();
    EXPECT_TRUE(v.identical(c.out)) << c.in.typeLetter();
  }
  // CTOD(.NULL.) gives a null date, which NotNull turns into the blank one. Comparing with
  // DTOC({}) instead of a fixed text keeps the check independent of the date format in force.
  EXPECT_EQ(eval("DTOC(NotNull(CTOD(.NULL.)))").asString(), eval("DTOC({})").asString()) << "stored code calls it by name";
}

// The rows share one run, so their order matters: ContinueVXPDF must switch off the vx_openpdf
// that StartVXPDF has just switched on. Both switches are checked after each call, so one left
// over from the row before would show.
TEST_F(ShellProcs, ThePdfSwitchesOfStoredBatchCode) {
  struct Case {
    const char* code;
    bool open, close;
  } cases[] = {{"StartVXPDF()", true, false}, {"ContinueVXPDF()", false, false}, {"CloseVXPDF()", false, true}};
  for (const auto& c : cases) {
    eval(c.code);
    EXPECT_EQ(t->names().value("vx_openpdf").asLogical(), c.open) << c.code;
    EXPECT_EQ(t->names().value("vx_closepdf").asLogical(), c.close) << c.code;
  }
}

// The refused files differ in their reason: tool.exe exists but is no document, missing.pdf has
// the right ending but is not there, and folder.pdf is a directory. An ending in capitals is
// accepted, and a blank in the name becomes %20 in the address.
TEST_F(ShellProcs, OnlyExistingDocumentsAreOpened) {
  dir.write("report.PDF", "%PDF-1.4");
  dir.write("tool.exe", "MZ");
  dir.write("my file.txt", "x");
  std::filesystem::create_directory(dir.file("folder.pdf"));
  struct Case {
    std::string file;
    std::string opened;  // empty: refused
  } cases[] = {
      {dir.file("report.PDF"), "file://" + dir.path() + "/report.PDF"},
      {dir.file("my file.txt"), "file://" + dir.path() + "/my%20file.txt"},
      {dir.file("tool.exe"), ""},
      {dir.file("missing.pdf"), ""},
      {dir.file("folder.pdf"), ""},
  };
  for (const auto& c : cases) {
    // Without this, an address or a refusal message from the row before could satisfy the checks
    // of this one.
    host->clearShown();
    EXPECT_EQ(fnViewOutput(c.file), !c.opened.empty()) << c.file;
    std::vector<std::string> opened = host->texts(rt::Shown::Kind::Open);
    if (c.opened.empty()) {
      EXPECT_TRUE(opened.empty()) << c.file;
      EXPECT_NE(lastMessage().find("Only documents can be opened"), std::string::npos) << c.file;
    } else {
      EXPECT_EQ(opened, std::vector<std::string>{c.opened}) << c.file;
    }
  }
}

// An Avery row gives its name, columns, height and width; a row that is not Avery gives the name
// alone. The trailing blanks of "Own  " do not hinder the search, and an empty or unknown name
// asks for a choice.
TEST_F(ShellProcs, TheLabelPrompt) {
  rt::Session& s = rt::session();
  s.createTable(dir.file("VXLABELS.DBF"), {testing::field("NAME", 'C', 30), testing::field("AVERY", 'L', 1),
                                            testing::field("COLUMNS", 'C', 5), testing::field("DSPHEIGHT", 'C', 10),
                                            testing::field("DSPWIDTH", 'C', 10)});
  rt::WorkArea& l = s.current();
  for (auto [name, avery] : {std::pair{"5160", true}, std::pair{"Own", false}}) {
    l.appendBlank();
    l.replace("NAME", Value::text(name));
    l.replace("AVERY", Value::logical(avery));
    l.replace("COLUMNS", Value::text("3"));
    l.replace("DSPHEIGHT", Value::text("1\""));
    l.replace("DSPWIDTH", Value::text("2 5/8\""));
  }
  // fnLblPrompt has to open the table itself from pg_labelfl, so the test must not leave it open.
  s.close(l.number());
  set("pg_labelfl", Value::text(dir.file("VXLABELS.DBF")));
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {{"5160", "5160: 3 across, 1\" x 2 5/8\""}, {"Own  ", "Own"}, {"", "Choose a label format"},
               {"Nothing", "Choose a label format"}};
  for (const auto& c : cases) EXPECT_EQ(fnLblPrompt(c.name), c.text) << c.name;
  EXPECT_EQ(s.find("VX_LABELS"), nullptr) << "closed again";
  set("pg_labelfl", Value::text(dir.file("NOLABELS.DBF")));
  // A label table that cannot be found gives this text in place of a prompt.
  EXPECT_EQ(fnLblPrompt("5160"), "No Open");
}

// Both results start at -1, which is no record number, so a value that was never written would
// show. Get_top_bot moves through the table to find its answers and must put the record pointer
// back, at a record as well as past the last one.
TEST_F(ShellProcs, FirstAndLastRecordOfTheOrder) {
  rt::WorkArea& a = table("rows.dbf", "ROWS", 3);
  a.goTo(2);
  int64_t top = -1, bottom = -1;
  Get_top_bot(top, bottom);
  EXPECT_EQ(top, 1);
  EXPECT_EQ(bottom, 3);
  EXPECT_EQ(a.recno(), 2u) << "the record pointer stays";
  // The filter hides record 1, whose NAME is Z, so the first visible record is 2. Going to the
  // bottom and skipping once puts the pointer past record 3, at the end of the file.
  a.setFilter(rt::Condition::fromText("NAME <> 'Z'"));
  a.goBottom();
  a.skip();
  Get_top_bot(top, bottom);
  EXPECT_EQ(top, 2) << "in the table's filter";
  EXPECT_TRUE(a.eof()) << "still at its end";
}

// A click accepts the input when it hits the same place soon after the remembered one. The rows
// build on each other, at 0, 200, 300, 900, 1000 and 1050 ms: the second comes 200 ms after the
// first and accepts, the fourth comes 600 ms after the third and is only remembered anew. The
// fifth would be quick enough, but a memo is being edited.
TEST_F(ShellProcs, ADoubleClickAcceptsTheInputOnTheInjectedClock) {
  struct Click {
    int row, col;
    int64_t afterMs;
    bool memo;
    bool accepts;
  } clicks[] = {
      {5, 10, 0, false, false},    // remembered
      {5, 10, 200, false, true},   // double click
      {5, 11, 100, false, false},  // another place: remembered
      {5, 11, 600, false, false},  // too late: remembered
      {5, 11, 100, true, false},   // a memo is being edited
      {1, 11, 50, false, false},   // above the input rows: nothing
  };
  for (const auto& c : clicks) {
    t.nowMillis() += c.afterMs;
    // Emptied first, so that inkey returns only a key put there by this click, or 0 if there is
    // none.
    host->clearKeys();
    Jkeydblclk(c.row, c.col, c.memo);
    EXPECT_EQ(host->inkey(), c.accepts ? rt::key::CtrlW : 0) << c.row << "," << c.col << " +" << c.afterMs;
  }
  EXPECT_EQ(setreadclr(), ",N/W*");
}

}  // namespace
}  // namespace shell
