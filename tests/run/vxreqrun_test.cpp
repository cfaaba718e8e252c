// The request run over the car broker's sample data: its checks (name clash, hand-edited joins, the DDE
// service's rules), its print settings, the engine loop with a scripted engine and prompt, the clean-up
// that puts the stored filter values back, and whole runs with the real query engine.

#include "run/vxreqrun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "output/vxsavfrm.h"
#include "query/runservices.h"
#include "runtime/besidefile.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/error.h"
#include "runtime/index/indexes.h"
#include "runtime/session/transfer.h"
#include "runtime/sql/sql.h"
#include "shell/paths.h"
#include "shell/runlog.h"
#include "shell/values.h"
#include "shell/vxbatch.h"
#include "samplerun.h"
#include "../support/programs.h"

namespace run {
namespace {

namespace fs = std::filesystem;
using rt::Value;

// Drives vxreqrun over the sample data with parts of the run replaced by lambdas: runStages()
// holds the engine, output, cross-tab and mail steps, query::runServices() the chart builder and
// the SQL window. A case sets the request's fields as session names, calls vxreqrun with an
// option, and judges the run by its return value, the memos of the VX_Batch row, the messages and
// the names left behind. The engine lambda fills its reference arguments, the row count third and
// the SQL text fifth. Names and lambdas stay in force between the runs of one test, so later steps
// build on earlier ones.
class RequestRun : public testing::SampleRun {};

TEST_F(RequestRun, NameClashClosesOnlyATemporaryTable) {
  // A working table (its file ends .tmp) under the request's name is closed and the run goes on.
  const auto copy = [&](const std::string& stem, const std::string& dbf) {
    // The memo and index files must carry the table's new stem to be found beside it, even where
    // the table itself ends .tmp.
    fs::copy_file(dir.file("MAKES.DBF"), dir.file(stem + "." + dbf));
    for (const char* ext : {"FPT", "cdx"}) fs::copy_file(dir.file(std::string("MAKES.") + ext), dir.file(stem + "." + ext));
  };
  copy("work", "tmp");
  copy("mine", "dbf");
  use(dir.file("work.tmp"), "SOLD");
  runStages().engine = [](std::string_view, Value&, Value& n, Value&, Value&) {
    n = Value::number(3);
    return true;
  };
  // The run starts from the request table's area, not from the table it is about to close.
  rt::session().select("Rpt_Rqst");
  EXPECT_TRUE(vxreqrun("RUN"));
  EXPECT_EQ(nullptr, rt::session().find("SOLD"));

  // Any other table may be the caller's: the run fails and leaves it open on its record.
  use(dir.file("mine.dbf"), "SOLD");
  rt::WorkArea& mine = rt::session().byAlias("SOLD");
  // Record 3 is not where a freshly opened table stands, so closing and reopening SOLD, or moving
  // in it, would show in the recno check below.
  mine.goTo(3);
  bool called = false;
  // The assignment is also the return value. The name clash has to stop the run before this step
  // is reached.
  runStages().engine = [&](std::string_view, Value&, Value&, Value&, Value&) { return called = true; };
  EXPECT_FALSE(vxreqrun("RUN"));
  EXPECT_FALSE(called);
  ASSERT_NE(nullptr, rt::session().find("SOLD"));
  EXPECT_EQ(3u, rt::session().byAlias("SOLD").recno());
  ASSERT_FALSE(messages().empty());
  EXPECT_NE(std::string::npos, messages().back().find("Request")) << messages().back();
}

// The engine loop: what a scripted engine answers per call, and what the prompt leaves.
struct LoopCase {
  const char* what;
  const char* option;
  bool asks;
  // The engine reads this with at(), which throws if the run calls more often than the case has
  // answers for.
  std::vector<std::pair<bool, int>> answers;  // engine answer and its count, per call
  int cancelAt;                               // the prompt cancels before this call (0: never)
  int calls;
  bool result;
};

// Another call needs an asked line, the option RUN, a false answer and a count of zero. {false, 7}
// therefore ends after one call although the line is asked, and the {true, 4} behind it stays
// unused.
TEST_F(RequestRun, EngineLoopAsksAgainOnlyWhileThePromptOffersNewValues) {
  const LoopCase cases[] = {
      {"a failure without asked lines", "RUN", false, {{false, 0}}, 0, 1, false},
      {"asked again until the engine succeeds", "RUN", true, {{false, 0}, {false, 0}, {true, 4}}, 0, 3, true},
      {"asked again until the user cancels", "RUN", true, {{false, 0}, {false, 0}, {true, 4}}, 2, 2, false},
      {"SQL never asks again", "SQL", true, {{false, 0}, {true, 4}}, 0, 1, false},
      {"false with rows is a failure", "RUN", true, {{false, 7}, {true, 4}}, 0, 1, false},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.what);
    request("SOLD", {"Sale Number", "Make"}, {{"Make Country", "Germany", c.asks}});
    // All cases share this row, so text left by the case before would satisfy the checks below.
    rt::session().byAlias("VX_Batch").replace("error", Value::memo(""));
    rt::session().byAlias("VX_Batch").replace("vx_sql", Value::memo(""));
    int calls = 0;
    runStages().engine = [&](std::string_view, Value&, Value& n, Value&, Value& sql) {
      ++calls;
      // What the prompt would do during the call: the user types another value, or cancels.
      t->names().array("flt_val").at(1) = Value::text("Typed " + std::to_string(calls));
      // With cancelAt 2 the first call fails and the values are offered again; the second call
      // sets Cancel and fails too, so the loop ends at two calls and the third answer is not used.
      if (c.cancelAt && calls >= c.cancelAt) set("fl_btnok", Value::text("Cancel"));
      sql = Value::text("SELECT " + std::to_string(calls));
      const auto [ok, count] = c.answers.at(static_cast<size_t>(calls - 1));
      n = Value::number(count);
      return ok;
    };
    EXPECT_EQ(c.result, vxreqrun(c.option));
    EXPECT_EQ(c.calls, calls);
    // The statement text carries the call's number, which shows that the row holds the last call's
    // SQL and not just the first one's.
    const std::string last = "SELECT " + std::to_string(calls);
    EXPECT_NE(std::string::npos, batch("vx_sql").find(last)) << batch("vx_sql");
    if (!c.result) {
      EXPECT_EQ("No Results reported.", batch("error"));
    }
    // Each engine call overwrote this element with "Typed n", so Germany can only be here if the
    // run put it back, after a failure or a cancel as well as after a success.
    EXPECT_EQ("Germany", t->names().array("flt_val").at(1).asString()) << "the stored filter values are back";
  }
}

// Height and eject exist twice with different values, out_ for the request and pf_ for the set, so
// the result shows its source: 11 and After, or 66 and Before. A printer found in rq_ptrarry keeps
// the request's values; "Not Defined" or an unlisted printer brings in the set's, unless
// pf_userprn names a listed one.
TEST_F(RequestRun, PrintSettingsComeFromTheRequestOrTheSet) {
  array("rq_ptrarry", {Value::text("Office Laser"), Value::text("Default (Office Laser)")});
  // Needed by the last case, whose type is Cross-Tab.
  runStages().crossTab = [] { return true; };
  set("out_height", Value::number(11)), set("pf_height", Value::number(66));
  set("out_eject", Value::text("After")), set("pf_eject", Value::text("Before"));
  set("out_width", Value::text("")), set("pf_width", Value::number(132));
  struct Case {
    const char* printer;
    const char* userPrn;
    const char* type;
    double height;
    const char* eject;
    // The value of out_printr while the engine runs. The unlisted "Gone Printer" turns into "Not
    // Defined", or into "<Default Printer>" when pf_userprn is "Office Laser".
    const char* printerAfter;
    // The request's width is empty throughout. A Detail request then gets 0 whatever the set says;
    // Cross-Tab takes the set's 132.
    double width;
  } cases[] = {
      {"Office Laser", "", "Detail", 11, "After", "Office Laser", 0},
      {"Not Defined", "", "Detail", 66, "Before", "Not Defined", 0},
      {"Gone Printer", "", "Detail", 66, "Before", "Not Defined", 0},
      {"Gone Printer", "Office Laser", "Detail", 11, "After", "<Default Printer>", 0},
      {"Office Laser", "", "Cross-Tab", 11, "After", "Office Laser", 132},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    set("out_printr", Value::text(c.printer));
    set("pf_userprn", Value::text(c.userPrn));
    set("rq_reqtype", Value::text(c.type));
    std::vector<Value> seen;
    std::string printer;
    runStages().engine = [&](std::string_view, Value&, Value& n, Value&, Value&) {
      // Read inside the engine call, so the checks see the settings in force during the run and
      // not what is left after it.
      seen = t->names().array("gapsettings").items();
      printer = value("out_printr");
      n = Value::number(1);
      return true;
    };
    ASSERT_TRUE(vxreqrun("RUN"));
    // Has to be fatal: position 8, the last of the nine, is read below.
    ASSERT_EQ(9u, seen.size());
    EXPECT_EQ(c.height, seen[0].asNumber());
    EXPECT_EQ(c.width, seen[1].asNumber());
    EXPECT_EQ(c.eject, seen[8].asString());
    EXPECT_EQ(c.printerAfter, printer);
  }
}

// The service's values hold only while the request runs. RPM becomes Report-Master/Detail, the
// style is taken from out_cstyle and the output goes to a file; afterwards the four names must
// read as they did before.
TEST_F(RequestRun, DdeRunsTakeTheServicesTypeAndFileAndPutTheRequestBack) {
  set("vx_ddeexec", Value::logical(true));
  set("gcddertype", Value::text("RPM"));
  set("gcdderfile", Value::text("out.txt"));
  set("out_style", Value::text("Modern")), set("out_cstyle", Value::text("Plain"));
  set("out_file", Value::text("mine.txt"));
  std::string type, style, file, sendto;
  runStages().output = [] { return true; };
  runStages().engine = [&](std::string_view, Value&, Value& n, Value&, Value&) {
    type = value("out_type"), style = value("out_style"), file = value("out_file"), sendto = value("out_sendto");
    n = Value::number(1);
    return true;
  };
  ASSERT_TRUE(vxreqrun("RUN"));
  EXPECT_EQ("Report-Master/Detail", type);
  EXPECT_EQ("Plain", style);
  // The bare name out.txt lands in the sample folder. Both paths are normalised so that a doubled
  // separator does not count as a difference.
  EXPECT_EQ((fs::path(dir.file("")) / "out.txt").lexically_normal(), fs::path(file).lexically_normal());
  EXPECT_EQ("File", sendto);
  EXPECT_EQ("Data-Cursor", value("out_type"));
  EXPECT_EQ("Modern", value("out_style"));
  EXPECT_EQ("mine.txt", value("out_file"));
  EXPECT_EQ("Screen", value("out_sendto"));

  // A path chosen by the DDE client is refused.
  for (const char* bad : {"../x.dbf", "/tmp/x.dbf", ""}) {
    set("gcdderfile", Value::text(bad));
    set("vx_ddefailmsg", Value::text(""));
    // The message was emptied just before, so any text found now comes from this refusal. The
    // three names are a step to the parent folder, an absolute path and an empty name.
    EXPECT_FALSE(vxreqrun("RUN")) << bad;
    EXPECT_FALSE(value("vx_ddefailmsg").empty()) << bad;
  }
  // Asked lines cannot be answered through the service.
  set("gcdderfile", Value::text("out.txt"));
  // The file name is acceptable again, which leaves the asked line as the reason for the failure.
  request("SOLD", {"Sale Number"}, {{"Make Country", "Germany", true}});
  EXPECT_FALSE(vxreqrun("RUN"));
  EXPECT_EQ("Cannot run Ask At Runtime requests!", value("vx_ddefailmsg"));
}

// No engine is scripted here: the real one runs the request, and its count is held against a join
// written out by hand. The rows are compared as well, read back by Python's dbfread, which shares
// no code with the run.
TEST_F(RequestRun, TwoTableRunCountsWhatAnIndependentQueryCounts) {
  set("out_aftout", Value::memo("PUBLIC aftout_ran\naftout_ran = .T."));
  // A value no row count can have, so an output step that was skipped cannot pass.
  double tally = -1;
  std::string resultAlias;
  // The output step writes the result into a table file, which another reader checks below.
  runStages().output = [&] {
    // The count, the alias and the rows must be taken during the output step, because the result
    // cursor is closed when vxreqrun returns.
    tally = t->names().value("sql_tally").asNumber();
    resultAlias = value("run_resultcursor");
    rt::copyTo(rt::session().byAlias(resultAlias), dir.file("sold.dbf"));
    return true;
  };
  set("pf_execute", Value::logical(false));
  ASSERT_TRUE(vxreqrun("RUN")) << (messages().empty() ? "" : messages().back());
  const rt::ResultSet expected = rt::Sql::query(
      "SELECT COUNT(*) FROM SALES, CARS, MODELS, MAKES WHERE SALES.car_id = CARS.car_id AND "
      "CARS.model_id = MODELS.model_id AND MODELS.make_id = MAKES.make_id AND MAKES.country = 'Germany'");
  EXPECT_EQ(expected.rows.at(0).at(0).asNumber(), tally);
  // Two empty results would agree with each other and prove nothing.
  EXPECT_GT(tally, 0);
  const rt::ResultSet ids = rt::Sql::query(
      "SELECT SALES.sale_id FROM SALES, CARS, MODELS, MAKES WHERE SALES.car_id = CARS.car_id AND "
      "CARS.model_id = MODELS.model_id AND MODELS.make_id = MAKES.make_id AND MAKES.country = 'Germany'");
  std::vector<std::string> want;
  for (const auto& row : ids.rows) {
    std::string id = row.at(0).asString();
    // Drops the blanks that pad a character field, as strip() does in the script: for "A1  " the
    // last non-blank is at 1 and erasing starts at 2. An all-blank value gives npos, and npos + 1
    // wraps to 0, which empties it.
    id.erase(id.find_last_not_of(' ') + 1);
    want.push_back(id);
  }
  // Neither query asks for an order, so both sides are sorted before they are compared.
  std::sort(want.begin(), want.end());
  std::string expectedText;
  for (const std::string& id : want) expectedText += id + " ";
  // The script takes the first field of each record, so the sale number has to be the request's
  // first output column. It ends with a blank because expectedText has one after every id.
  const std::string script = dir.write(
      "read.py", "import dbfread\nt = dbfread.DBF('" + dir.file("sold.dbf") +
                     "', ignore_missing_memofile=True)\n"
                     "print(' '.join(sorted(str(list(r.values())[0]).strip() for r in t)) + ' ', end='')\n");
  const std::string out = kvtest::runPython(script).output;
  EXPECT_EQ(expectedText, out);
  EXPECT_EQ(nullptr, rt::session().find(resultAlias)) << "the result cursor is closed";
  // The after-output hook is called even though pf_execute is off; only the request's own code is
  // held back.
  EXPECT_EQ(std::vector<std::string>{"AFTER OUTPUT"}, hooks);
  EXPECT_FALSE(t->names().exists("aftout_ran")) << "no after-output code without pf_execute";

  set("pf_execute", Value::logical(true));
  ASSERT_TRUE(vxreqrun("RUN"));
  EXPECT_TRUE(t->names().exists("aftout_ran"));
}

// With pf_execute off a single text gets through, the call that views the output file. Letter
// case, leading blanks and a closing line break do not matter, but the call must be the whole
// text: with "AND kvtest_other()" behind it nothing opens.
TEST_F(RequestRun, TheViewTextOpensTheWrittenFileAndNoOtherAfterOutputTextRunsUnallowed) {
  set("pf_execute", Value::logical(false));
  set("out_type", Value::text("ASCII-Std. Delimited"));
  set("out_sendto", Value::text("File"));
  set("out_file", Value::text(dir.file("sold.csv")));
  const struct Case {
    const char* code;
    bool opens;
  } cases[] = {
      {"=FNVIEWOUTPUT(m.lctmpOutfile)", true},
      {"  =fnviewoutput(m.lctmpoutfile)\r\n", true},
      {"=FNVIEWOUTPUT(m.lctmpOutfile) AND kvtest_other()", false},
      {"PUBLIC aftout_ran\naftout_ran = .T.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    set("out_aftout", Value::memo(c.code));
    // The host keeps the texts of earlier cases, so each case counts only what it adds.
    const size_t opened = host->texts(rt::Shown::Kind::Open).size();
    ASSERT_TRUE(vxreqrun("RUN")) << (messages().empty() ? "" : messages().back());
    const auto now = host->texts(rt::Shown::Kind::Open);
    // Fatal, because back() on an empty list below would be undefined.
    ASSERT_EQ(now.size(), opened + (c.opens ? 1 : 0));
    if (c.opens) {
      EXPECT_NE(now.back().find("sold.csv"), std::string::npos) << now.back();
    }
    EXPECT_FALSE(t->names().exists("aftout_ran"));
  }
}

TEST_F(RequestRun, ChartRequestReachesTheBuilderAndTheStoredCodeStaysAsItWas) {
  set("cal_outgraph", Value::number(3));
  set("cal_outxaxis", Value::text("")), set("cal_outyaxis", Value::text(""));
  set("cal_outcalc", Value::text("Count")), set("cal_outYAxis2", Value::text(""));
  set("out_aftsql", Value::memo(""));
  array("fld_name", {Value::text("sale_no"), Value::text("make")});
  set("cal_outxaxis", Value::text("make"));
  std::vector<query::ChartRequest> charts;
  bool placeholderDuringRun = false;
  query::runServices().vxbldchart = [&](const query::ChartRequest& c) {
    charts.push_back(c);
    return std::string();
  };
  runStages().engine = [](std::string_view, Value&, Value& n, Value&, Value&) {
    n = Value::number(2);
    return true;
  };
  runStages().output = [&] {
    // Checked within the output step, since the picture file has to be in place by the time the
    // output is written.
    placeholderDuringRun = fs::exists(dir.file("SOLD.PNG"));
    return true;
  };
  ASSERT_TRUE(vxreqrun("RUN"));
  // The repeat shows whether the first run left chart code in the request: such code could draw
  // again beside the new run's own and push the count above two.
  ASSERT_TRUE(vxreqrun("RUN"));
  EXPECT_TRUE(placeholderDuringRun);
  ASSERT_EQ(2u, charts.size()) << "one chart per run";
  EXPECT_EQ("SOLD", charts[0].request);
  EXPECT_EQ("Make", charts[0].xName);
  EXPECT_EQ(3, charts[0].chartType);
  EXPECT_EQ("", value("out_aftsql"));
  set("cal_outgraph", Value::number(0));
  ASSERT_TRUE(vxreqrun("RUN"));
  EXPECT_FALSE(fs::exists(dir.file("SOLD.PNG")));
  EXPECT_EQ(2u, charts.size());
}

// A chart the builder cannot draw: the output still goes out, then the run fails with the builder's reason
// in the command row and the error log; a chart that is drawn leaves the run a success.
TEST_F(RequestRun, AChartThatCannotBeDrawnFailsTheRunAfterItsOutput) {
  set("cal_outgraph", Value::number(12));
  set("cal_outcalc", Value::text("Sum")), set("cal_outYAxis2", Value::text(""));
  set("cal_outxaxis", Value::text("make")), set("cal_outyaxis", Value::text(""));
  array("fld_name", {Value::text("sale_no"), Value::text("make")});
  // Captured by reference, so each case changes the builder's answer without setting it again. An
  // empty text means the chart was drawn.
  std::string failure;
  query::runServices().vxbldchart = [&](const query::ChartRequest&) { return failure; };
  runStages().engine = [](std::string_view, Value&, Value& n, Value&, Value&) {
    n = Value::number(2);
    return true;
  };
  int outputs = 0;
  // Counts the call and reports success in one expression.
  runStages().output = [&] { return ++outputs > 0; };
  struct Case {
    const char* failure;
    bool ok;
  } cases[] = {{"", true}, {"Alias 'SOLD' is not found.", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    failure = c.failure;
    rt::session().byAlias("VX_Batch").replace("error", Value::memo(""));
    const int before = outputs;
    EXPECT_EQ(vxreqrun("RUN"), c.ok);
    EXPECT_EQ(outputs, before + 1) << "the output is written without the chart";
    if (c.ok) {
      EXPECT_EQ(batch("error"), "");
    } else {
      EXPECT_EQ(batch("error"), "The chart of SOLD was not drawn. Error: Alias 'SOLD' is not found.");
      std::ifstream log(shell::errorLogFile());
      const std::string text{std::istreambuf_iterator<char>(log), {}};
      EXPECT_NE(text.find("The chart of SOLD was not drawn. Error: Alias 'SOLD' is not found."), std::string::npos) << text;
    }
  }
}

// A chart picture that cannot be written: the run fails, and the row, the status line (a headless run's log)
// and the problem log say which file and why; a problem log that cannot be written either goes to the
// error output.
TEST_F(RequestRun, AChartPictureThatCannotBeWrittenSaysWhichFileAndWhy) {
  set("cal_outgraph", Value::number(12));
  set("cal_outcalc", Value::text("Sum")), set("cal_outYAxis2", Value::text(""));
  set("cal_outxaxis", Value::text("make")), set("cal_outyaxis", Value::text(""));
  array("fld_name", {Value::text("sale_no"), Value::text("make")});
  const std::string picture = shell::requestChartFile("SOLD");
  query::runServices().vxbldchart = [&](const query::ChartRequest&) {
    // The picture's place is taken by a folder, as an unwritable installation folder refuses it.
    std::error_code ec;
    fs::create_directory(picture, ec);
    try {
      // A file cannot replace a folder of the same name, so this throws, and the message becomes
      // the reason the builder returns.
      rt::writeFileBeside(picture, "jpeg");
    } catch (const rt::Error& e) {
      return e.message();
    }
    return std::string();
  };
  runStages().engine = [](std::string_view, Value&, Value& n, Value&, Value&) {
    n = Value::number(2);
    return true;
  };
  runStages().output = [] { return true; };
  // Hides the fixture's host within this test; the pointer is kept to read the status lines after
  // the run.
  auto host = std::make_shared<rt::ScriptedHost>();
  t->setHost(host);
  // The problem log's folder is gone: the line reaches the error output.
  set("vx_errlog", Value::text(dir.file("no/such/folder/VXERROR.LOG")));
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(vxreqrun("RUN"));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(batch("error").find(picture), std::string::npos) << batch("error");
  EXPECT_NE(batch("error").find("cannot be written"), std::string::npos) << batch("error");
  const auto statuses = host->texts(rt::Shown::Kind::Status);
  // Compares whole lines: the status line must be the very text stored in the command row.
  EXPECT_TRUE(std::any_of(statuses.begin(), statuses.end(), [&](const std::string& s) { return s == batch("error"); }))
      << "the status line names the file";
  EXPECT_NE(err.find(batch("error")), std::string::npos) << err;
}

// A request whose mail was not sent fails the run, so that a scheduler can tell: mail format "M" with no
// mail server in an unattended run cannot be sent.
TEST_F(RequestRun, AMailThatWasNotSentFailsTheRun) {
  runStages().engine = [](std::string_view, Value&, Value& n, Value&, Value&) {
    n = Value::number(2);
    return true;
  };
  const std::string file = dir.file("SOLD.PDF");
  // Plays the report writer: it leaves a file and puts its path in lctmpoutfile, from where the
  // mail step learns what to send.
  runStages().output = [&] {
    std::ofstream(file) << "%PDF";
    shell::setSetting("lctmpoutfile", Value::text(file));
    return true;
  };
  t->setHost(std::make_shared<rt::ScriptedHost>());
  set("rq_email", Value::text("boss@example.com"));
  set("rq_mailfmt", Value::text("M"));
  set("rq_msgsvr", Value::text("")), set("pf_msgsvr", Value::text(""));
  // This run comes before sendMail is scripted below, so the failure arises in the mail step
  // itself.
  EXPECT_FALSE(vxreqrun("RUN"));
  EXPECT_EQ(batch("error"), "The mail with " + file + " was not sent.");
  // A mail that went leaves the run a success.
  rt::session().byAlias("VX_Batch").replace("error", Value::memo(""));
  std::vector<std::string> mails;
  runStages().sendMail = [&](const std::string& f, const std::string& to, const std::string&) {
    mails.push_back(f + "|" + to);
    return true;
  };
  EXPECT_TRUE(vxreqrun("RUN"));
  EXPECT_EQ(mails, std::vector<std::string>{file + "|boss@example.com"});
  EXPECT_EQ(batch("error"), "");
}

TEST_F(RequestRun, NoResultsMailGoesOnlyWhenTheSetHasAText) {
  std::vector<std::string> mails;
  runStages().sendMail = [&](const std::string& f, const std::string& to, const std::string& note) {
    mails.push_back(f + "|" + to + "|" + note);
    return true;
  };
  set("rq_email", Value::text("boss@example.com"));
  runStages().engine = [](std::string_view, Value&, Value&, Value&, Value&) { return false; };
  set("pf_noresults", Value::text(""));
  EXPECT_FALSE(vxreqrun("RUN"));
  EXPECT_TRUE(mails.empty());
  set("pf_noresults", Value::text("Nothing sold today."));
  EXPECT_FALSE(vxreqrun("RUN"));
  EXPECT_EQ(std::vector<std::string>{"NO RESULTS|boss@example.com|Nothing sold today."}, mails);
  // The text is still set, so it is the COUNT option alone that keeps the mail from going.
  EXPECT_FALSE(vxreqrun("COUNT"));
  EXPECT_EQ(1u, mails.size()) << "no mail for a count";
}

// The third case is the telling one: SALES stands in the first column and CARS in the second, but
// in different rows, so looking up each column by itself would accept it. Both aliases of a
// computed pair must be in the same row, whatever the order of the rows.
TEST_F(RequestRun, HandEditedJoinsMustHoldTheComputedPairs) {
  using Pairs = std::vector<std::pair<const char*, const char*>>;
  const struct Case {
    const char* what;
    Pairs stored;
    bool passes;
  } cases[] = {
      {"the computed pairs", {{"SALES", "CARS"}, {"CARS", "MODELS"}, {"MODELS", "MAKES"}}, true},
      {"the same pairs in another order", {{"MODELS", "MAKES"}, {"SALES", "CARS"}, {"CARS", "MODELS"}}, true},
      {"each alias found, but at another position",
       {{"SALES", "MODELS"}, {"CARS", "CARS"}, {"MODELS", "MAKES"}},
       false},
      {"a pair missing", {{"SALES", "CARS"}, {"CARS", "MODELS"}}, false},
  };
  runStages().engine = [](std::string_view, Value&, Value& n, Value&, Value&) {
    n = Value::number(1);
    return true;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set("rq_modjoin", Value::logical(true));
    set("ed_change", Value::logical(false));
    set("join_count", Value::number(static_cast<double>(c.stored.size())));
    std::vector<Value> a1, a2;
    // The joins are stored as two parallel arrays; equal positions make a pair.
    for (const auto& [x, y] : c.stored) a1.push_back(Value::text(x)), a2.push_back(Value::text(y));
    array("join_a1", a1);
    array("join_a2", a2);
    const size_t shown = messages().size();
    EXPECT_EQ(c.passes, vxreqrun("RUN"));
    // A refusal turns ed_change on and rq_modjoin off, which is why each case sets both again
    // before its run.
    EXPECT_EQ(!c.passes, t->names().value("ed_change").asLogical());
    EXPECT_EQ(c.passes, t->names().value("rq_modjoin").asLogical());
    // The working cursor must be closed whether the joins pass or not.
    EXPECT_EQ(nullptr, rt::session().find("VXCJOINS"));
    if (!c.passes) {
      ASSERT_GT(messages().size(), shown);
    }
  }
}

TEST_F(RequestRun, SqlShowHandsTheStatementToTheSqlWindowReadOnly) {
  std::vector<std::pair<std::string, bool>> shown;
  query::runServices().vxedtsql = [&](const std::string& sql, bool readOnly) { shown.emplace_back(sql, readOnly); };
  runStages().engine = [](std::string_view, Value&, Value& n, Value&, Value& sql) {
    n = Value::number(1);
    sql = Value::text("SELECT 1");
    return true;
  };
  std::vector<std::string> outputs;
  runStages().output = [&] {
    outputs.push_back(t->names().value("run_opt").asString());
    return true;
  };
  set("out_sql", Value::memo(""));
  ASSERT_TRUE(vxreqrun("SQL-SHOW"));
  set("out_sql", Value::memo("SELECT 2"));
  ASSERT_TRUE(vxreqrun("SQL-SHOW"));
  ASSERT_TRUE(vxreqrun("SQL"));
  // Both entries hold the engine's statement, even where out_sql has "SELECT 2". What out_sql
  // decides is the flag: true when it is empty, false when it has text.
  const std::vector<std::pair<std::string, bool>> want{{"SELECT 1", true}, {"SELECT 1", false}};
  EXPECT_EQ(want, shown);
  // Only the plain SQL run reaches the output step, and it adds nothing to the list of shown
  // statements.
  EXPECT_EQ(outputs, std::vector<std::string>{"SQL"}) << "showing the statement writes no report";
}

TEST(RequestFileStem, IsOneSafeComponent) {
  EXPECT_EQ("Cars Sold", output::fileComponent(" Cars Sold ", "_"));
  // With each slash replaced the text would be ".._.._etc"; the result also lacks the two leading
  // dots, so it cannot name a parent folder or a hidden file.
  EXPECT_EQ("_.._etc", output::fileComponent("../../etc", "_"));
  // An empty name gives the replacement itself, so there is still something to name a file with.
  EXPECT_EQ("_", output::fileComponent("", "_"));
}

}  // namespace
}  // namespace run
