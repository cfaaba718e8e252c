// The results list's logic over a small cursor: sorting by headings through the temporary index file,
// the typed-character jump, the send-to files read back by Python's readers, Re-Filter, and what the
// cursor gets back when the list closes.

#include "output/vxlist.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../reports/builder.h"
#include "../shell/tempdir.h"
#include "platform/secrets.h"
#include "runtime/functions.h"
#include "runtime/host/scriptedhost.h"
#include "shell/forms.h"
#include "runtime/index/indexes.h"
#include "runtime/sql/sql.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/text.h"
#include "shell/values.h"

// The mail sink and the message reader of the platform tests, with their fixtures.
#undef KV_TEST_DIR
// The define has to stand before the include, because a macro is expanded where the header's text
// uses it. It stays in force below, so KV_TEST_DIR no longer leads to this directory's own
// fixtures.
#define KV_TEST_DIR KV_SOURCE_DIR "/tests/platform"
#include "../platform/smtpsink.h"

namespace output {
namespace {

namespace fs = std::filesystem;
using rpt::testing::capture;
using rt::Value;
using shell::testing::fieldDef;
using shell::testing::InstallationHome;
using shell::testing::TempDir;

// Holds a four-record cursor whose record order (DELTA, CHARLIE, ALPHA, BRAVO) differs from its
// order by name and by the wide field, so a sort that did nothing shows. The amounts rise with the
// names, ALPHA 1 to DELTA 4, so sorting by either gives the same rows.
class ResultsList : public ::testing::Test {
 protected:
  ResultsList() {
    t->setHost(host);
    shell::setSetting("vx_msgfl", Value::text("DBFS/VXMSGSVC.DBF"));
    shell::setSetting("vx_wait", Value::number(1));
    // A cursor may have names longer than a table file's ten characters.
    auto& a = rt::session().createCursor("result", {fieldDef("SELLER_NAME", 'C', 10), fieldDef("WIDE", 'C', 150),
                                                    fieldDef("NOTE", 'M', 4), fieldDef("AMT", 'N', 8, 2)});
    struct Row {
      const char* name;
      std::string wide;
      double amt;
    };
    // DELTA and ALPHA share their first 100 characters in WIDE and differ at the 101st, 'A'
    // against '0'. A full comparison would put ALPHA first, a comparison of 100 characters finds
    // them equal.
    for (const Row& r : {Row{"DELTA", std::string(100, 'B') + "A", 4}, Row{"CHARLIE", std::string(100, 'A') + "Z", 3},
                         Row{"ALPHA", std::string(100, 'B') + "0", 1}, Row{"BRAVO", "C", 2}}) {
      a.appendBlank();
      a.replace("SELLER_NAME", Value::text(r.name)), a.replace("WIDE", Value::text(r.wide));
      a.replace("NOTE", Value::memo("n")), a.replace("AMT", Value::number(r.amt, 8, 2));
    }
    rt::session().select("result");
  }
  // The sort list names one field the cursor lacks, to show that such a name is passed over. Tests
  // that need no sorting pass an empty list.
  ListArguments args(std::string sorts = "seller_name,wide,note,amt,nosuchfield") {
    ListArguments a;
    a.alias = "result", a.fields = "seller_name,wide,note,amt", a.titles = "Seller,Wide,Note,Amount", a.sorts = std::move(sorts);
    a.exportFlag = true, a.outputGrid = true;
    return a;
  }
  // Walks the cursor in its current index order and under its current filter, so one comparison
  // checks both. The record pointer is left at the end of the file.
  std::vector<std::string> names() {
    rt::WorkArea& a = rt::session().byAlias("result");
    std::vector<std::string> out;
    for (a.goTop(); !a.eof(); a.skip()) out.push_back(std::string(shell::text::trimAll(a.get("seller_name").asString())));
    return out;
  }

  // The order of the members matters: home is built from dir, and dir, declared first, is
  // destroyed last, after the runtime that may still hold files open in it.
  TempDir dir;
  rt::TestRuntime t;
  InstallationHome home{dir};
  std::shared_ptr<rt::ScriptedHost> host = std::make_shared<rt::ScriptedHost>();
};

TEST_F(ResultsList, HeadingsSortAndMarkTheirDirection) {
  // The pointer is put on a record other than the first, so that an index build which ends at the
  // top or at the end of the file would be noticed.
  rt::session().byAlias("result").goTo(2);
  VxList list(args());
  EXPECT_EQ(rt::session().byAlias("result").recno(), 2u) << "building the sort tags leaves the current record";
  EXPECT_EQ(fs::path(list.qryTmpCDX).filename().string().size(), 12u) << list.qryTmpCDX;  // _XXXXXXX.CDX
  EXPECT_EQ(list.aSorts[1], "WIDE");
  EXPECT_NE(list.aSorts[0], "") << "an 11-character field gets a generated tag";
  EXPECT_EQ(list.aSorts[2], "") << "memo fields are not sorted";
  // Five sort names went in and four entries came out: there is one per column, and nosuchfield
  // adds none.
  EXPECT_EQ(list.aSorts.size(), 4u);

  struct Step {
    int column;
    std::string caption0, caption3;
    std::vector<std::string> order;
  };
  // The steps build on each other. A second double click on the same heading turns the direction
  // round, and another column starts ascending and takes the mark off the former one. Names and
  // amounts give the same order here, so the captions tell which column sorts.
  const std::vector<Step> steps = {
      {1, "Seller (a)", "Amount", {"ALPHA", "BRAVO", "CHARLIE", "DELTA"}},
      {1, "Seller (d)", "Amount", {"DELTA", "CHARLIE", "BRAVO", "ALPHA"}},
      {1, "Seller (a)", "Amount", {"ALPHA", "BRAVO", "CHARLIE", "DELTA"}},
      {4, "Seller", "Amount (a)", {"ALPHA", "BRAVO", "CHARLIE", "DELTA"}},
      {3, "Seller", "Amount (a)", {"ALPHA", "BRAVO", "CHARLIE", "DELTA"}},  // the memo column does nothing
  };
  for (const auto& s : steps) {
    list.headingDoubleClick(s.column);
    EXPECT_EQ(list.headers[0].Caption, s.caption0) << s.column;
    EXPECT_EQ(list.headers[3].Caption, s.caption3) << s.column;
    EXPECT_EQ(names(), s.order) << s.column;
  }
  // The wide field sorts by its first 100 characters: the two rows that differ only after them keep
  // their record order (DELTA before ALPHA).
  list.headingDoubleClick(2);
  // The keys are a hundred A's for CHARLIE, a hundred B's for both DELTA and ALPHA, and C for
  // BRAVO. The tie falls back to record order, where DELTA is record 1 and ALPHA record 3.
  EXPECT_EQ(names(), (std::vector<std::string>{"CHARLIE", "DELTA", "ALPHA", "BRAVO"}));
}

// Without a field list the columns keep the grid's plain headings: they sort without a mark, the first
// column on a double click unless it is being dragged, the others on a single click.
TEST_F(ResultsList, PlainHeadingsSortWithoutMarks) {
  // An empty field list is what selects the plain headings; the sort list stays, so the columns
  // can still be sorted.
  ListArguments plain = args();
  plain.fields.clear();
  // Held by pointer so that this list can be closed before a second one opens on the same cursor.
  auto list = std::make_unique<VxList>(plain);
  struct Step {
    enum { Click, DoubleClick, Drag } what;
    int column;
    std::vector<std::string> order;
  };
  const std::vector<std::string> records = {"DELTA", "CHARLIE", "ALPHA", "BRAVO"}, ascending = {"ALPHA", "BRAVO", "CHARLIE", "DELTA"},
                                 byWide = {"CHARLIE", "DELTA", "ALPHA", "BRAVO"}, byAmountDown = {"DELTA", "CHARLIE", "BRAVO", "ALPHA"};
  // Each step starts from the order the one before it left, so a gesture that must be ignored is
  // expected to repeat the previous rows. The double click on column 2, for example, leaves the
  // order by name.
  const std::vector<Step> steps = {
      {Step::Click, 1, records},           // the first column needs a double click
      {Step::Drag, 1, records},            // held down: no sort
      {Step::DoubleClick, 1, ascending},
      {Step::DoubleClick, 2, ascending},   // the others need a single click
      {Step::Click, 2, byWide},
      {Step::Click, 4, ascending},         // by amount
      {Step::Click, 4, byAmountDown},
  };
  for (const auto& s : steps) {
    // A drag is played as a double click that arrives while inMove is set; the flag is cleared
    // again for the other steps.
    list->inMove = s.what == Step::Drag;
    if (s.what == Step::Click) list->headingClick(s.column);
    else list->headingDoubleClick(s.column);
    EXPECT_EQ(names(), s.order) << s.column;
    for (const auto& h : list->headers) EXPECT_EQ(h.Caption, h.OriginalHeader) << "no marks on plain headings";
  }
  // Closing puts the cursor back in record order, which the last check relies on: any other order
  // there would then come from the second list.
  list.reset();
  // Without a sort list the plain headings do nothing.
  plain.sorts.clear();
  VxList unsorted(plain);
  unsorted.headingClick(4);
  EXPECT_EQ(names(), records);
}

TEST_F(ResultsList, TypedCharactersJumpOnTheCurrentOrder) {
  VxList list(args());
  rt::WorkArea& a = rt::session().byAlias("result");
  // The typed characters are looked up in the order the heading has set, here by seller name
  // ascending.
  list.headingDoubleClick(1);
  a.goTop();
  struct Case {
    int key;
    std::string row;  // where the pointer is afterwards
  };
  // Letters match in either case. '0' and 'z' match no name and leave the pointer on CHARLIE, and
  // 'b' then goes back to BRAVO, so the search is not limited to the rows after the current one.
  for (const Case& c : {Case{'c', "CHARLIE"}, Case{'0', "CHARLIE"}, Case{'C', "CHARLIE"}, Case{'z', "CHARLIE"}, Case{'b', "BRAVO"}}) {
    list.keyPress(c.key);
    // A seek that finds nothing normally leaves the pointer at the end of the file, so the list
    // has to put it back after a miss.
    ASSERT_FALSE(a.eof()) << char(c.key);
    EXPECT_EQ(std::string(shell::text::trimAll(a.get("seller_name").asString())), c.row) << char(c.key);
  }
  EXPECT_FALSE(list.closed);
  // 27 is the Escape key.
  list.keyPress(27);
  EXPECT_TRUE(list.closed);
}

TEST_F(ResultsList, ClosingDeletesTheIndexAndGivesTheCursorItsFilterBack) {
  rt::WorkArea& a = rt::session().byAlias("result");
  // Set before the list is built, since this is the filter the cursor must have again afterwards.
  // It leaves out ALPHA, whose amount is 1.
  a.setFilter(rt::Condition::fromText("amt > 1"));
  std::string cdx;
  {
    VxList list(args());
    cdx = list.qryTmpCDX;
    EXPECT_TRUE(fs::exists(cdx));
    list.headingDoubleClick(1);
    a.setFilter(rt::Condition::fromText("amt > 3"));
    // The label still counts all four records, although the filter in force lets through DELTA
    // alone.
    EXPECT_EQ(list.recordsLabel(), "Records: 4");
    list.refilter();
    EXPECT_TRUE(list.closed);
  }
  // Checked after the block, when the list has been destroyed as well as closed.
  EXPECT_FALSE(fs::exists(cdx));
  EXPECT_EQ(a.filter().text, "amt > 1");
  EXPECT_EQ(names(), (std::vector<std::string>{"DELTA", "CHARLIE", "BRAVO"})) << "record order again";
}

TEST_F(ResultsList, ReFilterSetsTheCallersFlagOnlyWhenDeclared) {
  rt::Names& n = t->names();
  {
    VxList list(args(""));
    EXPECT_FALSE(list.refilterShown()) << "no filter lines";
    n.declarePublic("flt_ask");
    rt::Array& ask = n.dimension("flt_ask", 3);
    ask.at(1) = ask.at(3) = Value::logical(false);
    ask.at(2) = Value::logical(true);
    EXPECT_TRUE(list.refilterShown()) << "the second line asks";
    ask.at(2) = Value::logical(false);
    EXPECT_FALSE(list.refilterShown());
    list.refilter();
    // Without a declaration by the caller, refilter must not create the variable itself.
    EXPECT_FALSE(n.exists("plgoagain"));
  }
  // The frame stands for the calling program: the private flag belongs to it and stays visible
  // while frame is in scope.
  auto frame = n.pushFrame();
  n.declarePrivate("plgoagain");
  n.assign("plgoagain", Value::logical(false));
  VxList list(args(""));
  list.refilter();
  EXPECT_TRUE(n.value("plgoagain").asLogical());
  EXPECT_TRUE(list.closed);
}

// A stand-in for the expression dialog: answers with the condition and button the test sets.
struct ScriptedExpressionDialog : shell::ShellForm {
  // Static, because the form object is made by the factory below and the test has no hold on it; a
  // test sets these before it calls filterlist.
  static inline std::string condition, button = "OK";
  // Returns at once, leaving its answer in the two variables from which the caller reads the
  // condition and the button.
  void showModal() override {
    rt::current().names().assign("edt_fld", Value::text(condition));
    rt::current().names().assign("edt_ok", Value::text(button));
  }
};
const shell::ClassRegistrar expressionDialog("vxedtexp", "vxformsext", [](shell::ObjectArgs&) -> rt::ObjectRef {
  return std::make_shared<ScriptedExpressionDialog>();
});

TEST_F(ResultsList, FilterTakesOnlyPureConditions) {
  // Static, so that the counter outlives the test body along with the registered function that
  // counts in it. It is set to zero again for repeated runs.
  static int effects = 0;
  effects = 0;
  rt::functions().add({"KVTEST_EFFECT", 0, 0, [](std::vector<rt::CallArg>&) {
                         ++effects;
                         return Value::logical(true);
                       }});
  VxList list(args());
  struct Step {
    std::string condition, button;
    bool accepted;
    std::vector<std::string> rows;
  };
  // The first condition keeps amounts 4 and 3, whose names begin with D and C. The second is
  // refused and the first filter stays. Cancel counts as accepted but drops the filter, and its
  // own condition, amt > 3, is not applied.
  const std::vector<Step> steps = {
      {"amt > 2 AND UPPER(LEFT(seller_name, 1)) $ 'CD'", "OK", true, {"DELTA", "CHARLIE"}},
      {"KVTEST_EFFECT() AND amt > 0", "OK", false, {"DELTA", "CHARLIE"}},  // refused: the filter stays
      {"amt > 3", "Cancel", true, {"DELTA", "CHARLIE", "ALPHA", "BRAVO"}},  // Cancel clears it
  };
  for (const auto& s : steps) {
    ScriptedExpressionDialog::condition = s.condition, ScriptedExpressionDialog::button = s.button;
    EXPECT_EQ(list.filterlist(), s.accepted) << s.condition;
    EXPECT_EQ(names(), s.rows) << s.condition;
    EXPECT_EQ(list.recordsLabel(), "Records: 4");
  }
  // The refusal has to come from examining the condition, not from trying it: one evaluation would
  // already have had the effect.
  EXPECT_EQ(effects, 0);
  auto said = host->texts(rt::Shown::Kind::Message);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("This filter cannot be used"), std::string::npos) << said[0];
}

TEST_F(ResultsList, SendToWritesEachFormat) {
  VxList list(args(""));
  const std::string script = R"(import sys, csv, xml.etree.ElementTree as ET
kind, path = sys.argv[1], sys.argv[2]
if kind == "dbf":
    from dbfread import DBF
    print([r["SELLER_NAM"].strip() if "SELLER_NAM" in r else r[list(r)[0]].strip() for r in DBF(path, ignore_missing_memofile=True)])
elif kind == "xls":
    import openpyxl
    rows = list(openpyxl.load_workbook(path).active.iter_rows(values_only=True))
    print([str(c).lower() for c in rows[0]][:1] + [r[0].strip() for r in rows[1:]])
elif kind in ("csv", "tab"):
    print([r[0] for r in csv.reader(open(path, newline=""), delimiter="," if kind == "csv" else "\t")])
else:
    root = ET.parse(path).getroot()
    print([e.findtext("seller_name").strip() for e in root if e.findtext("seller_name") is not None])
)";
  std::ofstream(dir.file("read.py")) << script;
  struct Case {
    int format;
    const char* kind;
    const char* file;
    std::string want;
  };
  // Of these formats, the spreadsheet alone is expected to start with a heading row. The two text
  // formats differ in their separator, and the table file cuts the field name to ten characters,
  // which the script allows for.
  const std::vector<Case> cases = {
      {1, "dbf", "out.dbf", "['DELTA', 'CHARLIE', 'ALPHA', 'BRAVO']\n"},
      {2, "xls", "out.xlsx", "['seller_name', 'DELTA', 'CHARLIE', 'ALPHA', 'BRAVO']\n"},
      {3, "csv", "out.txt", "['DELTA', 'CHARLIE', 'ALPHA', 'BRAVO']\n"},
      {4, "tab", "tab.txt", "['DELTA', 'CHARLIE', 'ALPHA', 'BRAVO']\n"},
      {5, "xml", "out.xml", "['DELTA', 'CHARLIE', 'ALPHA', 'BRAVO']\n"},
  };
  for (const auto& c : cases) {
    // The answer is queued first, because runExport asks for the file name while it runs.
    host->queue(rt::Answer::path(dir.file(c.file)));
    ASSERT_TRUE(list.runExport(c.format)) << c.kind << ::testing::PrintToString(host->texts(rt::Shown::Kind::Message));
    EXPECT_EQ(capture("python3", "'" + dir.file("read.py") + "' " + c.kind + " '" + dir.file(c.file) + "'"), c.want) << c.kind;
  }
  host->queue(rt::Answer::cancel());
  EXPECT_FALSE(list.runExport(3));
}


// "Email to": the file written goes to the address as the attachment; a cancelled dialog mails nothing.
TEST_F(ResultsList, EmailToMailsTheFileWritten) {
  // Changes the current directory for this test and restores it in the destructor, so it is also
  // put back when a failed ASSERT leaves the test early. The member former takes the old directory
  // before the constructor's body changes it.
  struct InDir {
    fs::path former = fs::current_path();
    explicit InDir(const std::string& d) { fs::current_path(d); }
    ~InDir() { fs::current_path(former); }
  } inDir(dir.path());
  // The key file has a relative name, so it is looked for and created in the temporary directory
  // just entered.
  if (!fs::exists(plat::Secrets::kKeyFileName)) plat::Secrets::createKeyFile(plat::Secrets::kKeyFileName);
  plat::testing::SmtpSink sink("plain");
  for (auto [name, value] : std::initializer_list<std::pair<const char*, std::string>>{
           {"rq_msgsvr", "smtp://127.0.0.1:" + std::to_string(sink.port())}, {"rq_msgsdr", "sales@kelvane.test"},
           {"rq_msgfm", "Sales"}, {"rq_msgsubj", "The list"}, {"vx_errlog", dir.file("VXERROR.LOG")}})
    shell::setSetting(name, Value::text(value));
  VxList list(args(""));
  // The cancelled export runs first, so a mail sent by mistake would show as an extra message
  // below.
  host->queue(rt::Answer::cancel());
  EXPECT_FALSE(list.runExport(3, "anna@buyers.test"));
  host->queue(rt::Answer::path(dir.file("list.txt")));
  ASSERT_TRUE(list.runExport(3, "anna@buyers.test")) << ::testing::PrintToString(host->texts(rt::Shown::Kind::Message));
  ASSERT_TRUE(sink.received(1)) << ::testing::PrintToString(host->texts(rt::Shown::Kind::Message));
  EXPECT_FALSE(sink.received(2)) << "the cancelled export mailed nothing";
  EXPECT_NE(sink.envelope(1).find("anna@buyers.test"), std::string::npos) << sink.envelope(1);
  std::ifstream in(dir.file("list.txt"), std::ios::binary);
  // Read as binary, so the comparison with the attachment is byte for byte, line ends included.
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(written.empty());
  int attachments = 0;
  for (const auto& part : plat::testing::readParts(sink.messageFile(1)))
    if (part.kind == "attachment") {
      ++attachments;
      EXPECT_EQ(part.data, written);
    }
  // The count is needed because the loop would pass without comparing anything if the message had
  // no attachment.
  EXPECT_EQ(attachments, 1);
}


// Every format of the send-to over the sample sales (make, the seller's city, the amount), read back by
// another reader of the format, holds what dbfread joins from the sample tables.
TEST_F(ResultsList, ExportsOfTheSampleSalesHoldTheTablesRows) {
  const fs::path sample = fs::path(KV_BINARY_DIR) / "install" / "SAMPLE";
  for (const auto& e : fs::directory_iterator(sample)) fs::copy_file(e.path(), dir.file(e.path().filename().string()));
  for (const char* table : {"SALES", "CARS", "MODELS", "MAKES", "SELLERS"}) {
    rt::UseOptions o;
    // Area 0 asks for a free work area, as in FoxPro's USE IN 0, so the five tables stay open side
    // by side for the join.
    o.area = 0;
    rt::session().use(dir.file(std::string(table) + ".DBF"), o);
  }
  rt::Sql::execute(
      "SELECT makes.make_name AS make, sellers.city AS region, sales.amount "
      "FROM sales JOIN cars ON sales.car_id = cars.car_id JOIN models ON cars.model_id = models.model_id "
      "JOIN makes ON models.make_id = makes.make_id JOIN sellers ON cars.seller_id = sellers.seller_id "
      "INTO CURSOR sample");
  // The two joins may deliver their rows in different orders, so both sides are sorted. Duplicate
  // lines are kept, so a sale lost or written twice still shows.
  auto sorted = [](const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  const std::string fixtures = KV_SOURCE_DIR "/tests/output/fixtures/";
  const auto expected = sorted(capture("python3", "'" + fixtures + "salesrows.py' '" + dir.path() + "'", false));
  // Guards against a reader that fails and prints nothing: two empty lists would compare as equal.
  ASSERT_GT(expected.size(), 100u);
  // No fields, titles or sort list are given, so the export has to take its columns from the
  // cursor itself.
  ListArguments a;
  a.alias = "sample", a.exportFlag = a.outputGrid = true;
  VxList list(a);
  struct Case {
    int format;
    const char *kind, *file;
  };
  for (const Case& c : {Case{1, "dbf", "list.dbf"}, Case{2, "xlsx", "list.xlsx"}, Case{3, "csv", "comma.txt"},
                        Case{4, "tab", "tab.txt"}, Case{5, "xml", "list.xml"}}) {
    const auto [format, kind, name] = c;
    SCOPED_TRACE(kind);
    const std::string file = dir.file(name);
    host->queue(rt::Answer::path(file));
    ASSERT_TRUE(list.runExport(format));
    // The script prints rows in the same form for each format, so one expected list serves all
    // five.
    EXPECT_EQ(sorted(capture("python3", "'" + fixtures + "listrows.py' " + kind + " '" + file + "'", false)), expected);
  }
}

}  // namespace
}  // namespace output
