/*
 * Checks the log of slow queries: vxinstrument(true) starts the timing, and vxinstrument(false)
 * ends it and adds a row to a DBF table if the time exceeded the threshold. Settings, query text
 * and row count reach it through runtime variables, the request's name and description through the
 * open Rpt_Rqst cursor, and the time through a clock the tests move by hand. The log is then read
 * back as a table, by a Python reader and through vxshwlog, which opens it for a window. Start and
 * end must be called in that order, with the clock set before each.
 */
#include "query/vxinstrument.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <set>

#include "../shell/tempdir.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/value/date.h"
#include "shell/newobj.h"
#include "../support/programs.h"

namespace query {
namespace {

using rt::Value;

int64_t at(int y, int m, int d, int64_t msOfDay) { return rt::dateTimeFrom(rt::julianFromYmd(y, m, d), msOfDay); }

// For a blank field find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string is
// erased.
std::string trimmed(const Value& v) {
  std::string s = v.asString();
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

class QueryLogTest : public ::testing::Test {
 protected:
  // The threshold is 1 second and the native row count 42, on which later expectations rest. Area
  // 1 is selected at the end so that tests can see whether logging leaves the selection alone.
  QueryLogTest() {
    host = std::make_shared<rt::ScriptedHost>();
    t->setHost(host);
    rt::Names& n = t->names();
    n.assign("pf_logqrys", Value::logical(true));
    n.assign("pf_thrshld", Value::number(1));
    n.assign("pf_instdbf", Value::text(dir.file("VXQLOG.DBF")));
    n.assign("pf_rmon", Value::logical(false));
    n.assign("pf_rmdtype", Value::text("Native"));
    n.assign("vx_wait", Value::number(3));
    n.assign("_TALLY", Value::number(42));
    // The current request row.
    rt::FieldDef name{"RQ_NAME", 'C', 15}, desc{"RQ_DESC", 'C', 75};
    rt::WorkArea& r = rt::session().createCursor("Rpt_Rqst", {name, desc});
    r.appendBlank();
    r.replace("rq_name", Value::text("MONTHLYSALES15"));
    r.replace("rq_desc", Value::text("Sales by month"));
    rt::session().select(1);
  }

  // One query from `startMs` to `endMs` on the injected clock.
  void query(int64_t startMs, int64_t endMs, std::optional<std::string> text = std::nullopt) {
    // The clock takes absolute milliseconds and is left at endMs, so a following query(ms) carries
    // on from there.
    t.nowMillis() = startMs;
    vxinstrument(true);
    t.nowMillis() = endMs;
    vxinstrument(false, text);
  }
  void query(int64_t ms) { query(t.nowMillis(), t.nowMillis() + ms); }

  // The rows of the log, each field as text, read by this program.
  std::vector<std::vector<std::string>> rows(const std::string& path) {
    std::vector<std::vector<std::string>> out;
    auto table = rt::Table::open(path);
    for (uint32_t r = 1; r <= table->recordCount(); ++r) {
      // Record numbers start at 1, field indexes at 0. Numbers are turned into text by
      // std::to_string with six decimals, which is why expected values go through the same
      // function: 1.01 becomes "1.010000".
      const char* rec = table->record(r);
      std::vector<std::string> row;
      for (int f = 0; f < table->fieldCount(); ++f) {
        Value v = table->get(rec, f);
        row.push_back(v.isText() ? trimmed(v)
                      : v.type() == rt::Type::DateTime ? std::to_string(v.asInteger())
                                                         : std::to_string(v.asNumber()));
      }
      out.push_back(row);
    }
    return out;
  }
  std::vector<std::vector<std::string>> rows() { return rows(dir.file("VXQLOG.DBF")); }

  rt::TestRuntime t;
  std::shared_ptr<rt::ScriptedHost> host;
  shell::testing::TempDir dir;
};

TEST_F(QueryLogTest, AQuerySlowerThanTheThresholdIsLogged) {
  t->names().assign("sql_string", Value::text("SELECT * FROM SALES"));
  // 1000 ms is exactly the threshold of 1 second. The next query takes 1010 ms and is logged as
  // 1.01.
  query(1000);
  EXPECT_FALSE(dir.has("VXQLOG.DBF")) << "exactly the threshold is not logged";
  const int64_t start = t.nowMillis();
  query(start, start + 1010);
  auto log = rows();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0][0], "MONTHLYSALES15");
  EXPECT_EQ(log[0][1], "Sales by month");
  EXPECT_EQ(log[0][2], std::to_string(1.01));
  EXPECT_EQ(log[0][3], "SELECT * FROM SALES");
  EXPECT_EQ(log[0][4], std::to_string(42.0));
  // The logged time is the end of the query, not its start.
  EXPECT_EQ(log[0][5], std::to_string(start + 1010));
  // gethostname need not terminate a name it cuts short. The zeroed buffer and the size less one
  // guarantee the end of the string.
  char hostName[256] = {};
  gethostname(hostName, sizeof hostName - 1);
  EXPECT_EQ(log[0][6], logUserName());
  EXPECT_TRUE(log[0][6].ends_with(std::string("@") + hostName));
  // The entry is user@host, so being longer than the host name plus one means that the user part
  // is not empty.
  EXPECT_GT(log[0][6].size(), std::string(hostName).size() + 1);
  EXPECT_EQ(rt::session().selected(), 1);
  EXPECT_FALSE(rt::session().find("VXQLOG")) << "the log is closed after the row";

  t->names().assign("pf_logqrys", Value::logical(false));
  query(5000);
  EXPECT_EQ(rows().size(), 1u);
}

TEST_F(QueryLogTest, LoggingOffCreatesNothing) {
  t->names().assign("pf_logqrys", Value::logical(false));
  query(60000);
  EXPECT_FALSE(dir.has("VXQLOG.DBF"));
}

// Reads the file with an independent DBF library, so an error shared by this program's writer and
// reader cannot hide. The apostrophes in the query text show that it is stored unchanged.
TEST_F(QueryLogTest, ANewLogHasTheWiderFieldsAndReadsElsewhere) {
  t->names().assign("sql_string", Value::text("SELECT 'x' FROM SALES"));
  query(2500);
  std::string script = dir.write("read.py",
                                 "import dbfread\n"
                                 "t = dbfread.DBF('" + dir.file("VXQLOG.DBF") + "')\n"
                                 "print([(f.name, f.type, f.length, f.decimal_count) for f in t.fields])\n"
                                 "for r in t: print(r['RQ_NAME'], r['NSECONDS'], r['SQL_STRING'], r['SQL_TALLY'])\n");
  const std::string out = kvtest::runPython(script).output;
  EXPECT_EQ(out,
            "[('RQ_NAME', 'C', 15, 0), ('RQ_DESC', 'C', 75, 0), ('NSECONDS', 'N', 10, 2), ('SQL_STRING', 'M', 4, 0), "
            "('SQL_TALLY', 'I', 4, 0), ('DRUN', 'T', 8, 0), ('CUSERNAME', 'C', 50, 0)]\n"
            "MONTHLYSALES15 2.5 SELECT 'x' FROM SALES 42\n");
}

// The existing table keeps its narrower fields. A name of 14 characters is cut to the 8 that fit,
// and seconds too large for the field become its largest value.
TEST_F(QueryLogTest, AnOlderLogIsAppendedToWithValuesCutToFit) {
  auto fd = [](const char* name, char type, int width, int decimals = 0) {
    rt::FieldDef f;
    f.name = name, f.type = type, f.width = width, f.decimals = decimals;
    return f;
  };
  rt::Table::create(dir.file("VXQLOG.DBF"), {fd("RQ_NAME", 'C', 8), fd("RQ_DESC", 'C', 75), fd("NSECONDS", 'N', 6, 2),
                                             fd("SQL_STRING", 'M', 4), fd("SQL_TALLY", 'I', 4), fd("DRUN", 'T', 8),
                                             fd("CUSERNAME", 'C', 50)});
  // 1234500 ms is 1234.50 seconds, seven characters for a field of six, so 999.99 is stored. The
  // second query shows that ordinary values still fit afterwards.
  query(1234500);
  query(2000);
  auto log = rows();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0][0], "MONTHLYS");
  EXPECT_EQ(log[0][2], std::to_string(999.99));
  EXPECT_EQ(log[1][2], std::to_string(2.0));
}

TEST_F(QueryLogTest, ALogThatCannotBeWrittenLeavesTheQueryAlone) {
  // No path at all, a folder that does not exist, and a plain file where a folder should be.
  const std::string cases[] = {"", dir.file("missing/folder/VXQLOG.DBF"), dir.write("plain.txt", "x") + "/VXQLOG.DBF"};
  for (const std::string& file : cases) {
    SCOPED_TRACE(file);
    t->names().assign("pf_instdbf", Value::text(file));
    rt::WorkArea& request = rt::session().byAlias("Rpt_Rqst");
    request.goTo(1);
    // Counted before the query so that a work area left open by the failed attempt shows up below.
    const size_t areas = rt::session().areas().size();
    EXPECT_NO_THROW(query(5000));
    EXPECT_EQ(rt::session().selected(), 1);
    EXPECT_EQ(request.recno(), 1u);
    EXPECT_EQ(request.table().recordCount(), 1u);
    size_t used = 0;
    for (const auto& [n, a] : rt::session().areas()) used += a->used() ? 1 : 0;
    EXPECT_LE(used, areas);
    EXPECT_TRUE(host->shown().empty());
  }
}

TEST_F(QueryLogTest, NativeAndRemoteQueriesLogTheirOwnTextAndCount) {
  struct Case {
    const char* dialect;
    bool remote;
    const char* sqlString;  // nullptr: none
    std::string expected;
    double count;
  };
  const Case cases[] = {
      {"Native", false, "SELECT * FROM CARS", "SELECT * FROM CARS", 42},
      {"SQL Server", true, "SELECT * FROM CARS", "SELECT * FROM dbo.cars", 7},
      {"Native", false, nullptr, "the engine's own text", 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialect);
    // The frame ends with each pass and takes its private sql_string with it, so a text from one
    // case cannot reach the next.
    auto frame = t->names().pushFrame();
    // Declared even when no text follows, which hides any outer sql_string. In that case the text
    // handed to vxinstrument is logged instead.
    t->names().declarePrivate("sql_string");
    if (c.sqlString) t->names().assign("sql_string", Value::text(c.sqlString));
    t->names().assign("pf_rmdtype", Value::text(c.dialect));
    t->names().assign("pf_rmon", Value::logical(c.remote));
    // Set for the native cases too, where they must be ignored: those log 42 from _TALLY, while
    // the remote one logs lcquery and 7.
    t->names().assign("lcquery", Value::text("SELECT * FROM dbo.cars"));
    t->names().assign("sql_tally", Value::number(7));
    query(t.nowMillis(), t.nowMillis() + 3000, "the engine's own text");
    auto log = rows();
    ASSERT_FALSE(log.empty());
    // The log grows from case to case, so the newest row is the last.
    EXPECT_EQ(log.back()[3], c.expected);
    EXPECT_EQ(log.back()[4], std::to_string(c.count));
  }
}

TEST_F(QueryLogTest, AQueryAcrossMidnightHasItsRealTime) {
  // Starts half a second before midnight and ends one second after it, which makes 1.5 seconds.
  // Using the time of day alone would give a negative duration.
  query(at(2024, 3, 9, 86399500), at(2024, 3, 10, 1000));
  auto log = rows();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0][2], std::to_string(1.5));
  EXPECT_EQ(log[0][5], std::to_string(at(2024, 3, 10, 1000)));
}

TEST_F(QueryLogTest, TwoProgramsLogIntoOneTable) {
  // Created before the fork, so both processes append to an existing table and do not compete to
  // create it.
  rt::Table::create(dir.file("VXQLOG.DBF"), queryLogFields());
  auto logger = [&](const std::string& who) {
    // The parent returns at once with the child's id. The child goes on with a runtime of its own
    // and shares just the log file.
    pid_t pid = fork();
    if (pid != 0) return pid;
    int code = 0;
    // An exception must not leave this block, or the child would carry on as a second copy of the
    // test program.
    try {
      rt::TestRuntime child;
      child->names().assign("pf_logqrys", Value::logical(true));
      child->names().assign("pf_thrshld", Value::number(1));
      child->names().assign("pf_instdbf", Value::text(dir.file("VXQLOG.DBF")));
      child->names().assign("_TALLY", Value::number(1));
      for (int i = 1; i <= 50; ++i) {
        child->names().assign("sql_string", Value::text(who + " query " + std::to_string(i)));
        vxinstrument(true);
        child.nowMillis() += 2000;
        vxinstrument(false);
      }
    } catch (...) {
      code = 1;
    }
    // Ends the child without running destructors or exit handlers, since its copies of the
    // fixture's objects belong to the parent.
    _exit(code);
  };
  pid_t a = logger("first"), b = logger("second");
  for (pid_t pid : {a, b}) {
    int status = 0;
    // Both children must have finished before the log is read and counted.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  auto log = rows();
  ASSERT_EQ(log.size(), 100u);
  std::set<std::string> texts;
  for (const auto& row : log) {
    EXPECT_EQ(row[2], std::to_string(2.0));
    texts.insert(row[3]);
  }
  // A hundred different texts show that no row was overwritten by the other process, which the row
  // count alone would not prove.
  EXPECT_EQ(texts.size(), 100u);
  EXPECT_TRUE(texts.count("first query 50") && texts.count("second query 1"));
}

// A stand-in for the query-log window: records whether the log was open while it was shown.
class LogWindow : public rt::Object {
 public:
  // Static because vxshwlog creates the window through the class registry and the test never holds
  // the object.
  static inline int shown = 0;
  static inline bool logOpen = false;
  std::string className() const override { return "vxshwlog_rdf"; }
  bool getProperty(std::string_view, Value&) const override { return false; }
  bool setProperty(std::string_view, const Value&) override { return false; }
  bool callMethod(std::string_view name, const std::vector<Value>&, Value&) override {
    if (name != "Show") return false;
    ++shown;
    logOpen = rt::session().find("QLOG") != nullptr;
    return true;
  }
};

// Goes through three stages: no log file gives a notice, a log without a window class does
// nothing, and with the class registered the window is shown once while QLOG is open.
TEST_F(QueryLogTest, TheLogWindowShowsTheLogWhileItIsOpen) {
  vxshwlog();
  ASSERT_EQ(host->texts(rt::Shown::Kind::Wait).size(), 1u);
  EXPECT_EQ(host->texts(rt::Shown::Kind::Wait)[0],
            "Query Log not generated. At least one Request must be run that executed within the Log Threshold");

  query(4000);
  // Selected by name so that the last check can tell whether vxshwlog returns to the caller's work
  // area after closing QLOG.
  rt::session().select("Rpt_Rqst");
  vxshwlog();  // no window class yet: nothing happens
  EXPECT_EQ(host->texts(rt::Shown::Kind::Wait).size(), 1u);
  EXPECT_FALSE(rt::session().find("QLOG"));

  shell::classes().add("vxshwlog_rdf", "vxformsrdf", [](shell::ObjectArgs&) { return std::make_shared<LogWindow>(); });
  vxshwlog();
  EXPECT_EQ(LogWindow::shown, 1);
  EXPECT_TRUE(LogWindow::logOpen);
  EXPECT_FALSE(rt::session().find("QLOG"));
  EXPECT_EQ(rt::session().current().alias(), "RPT_RQST");
}

}  // namespace
}  // namespace query
