// The output step of a run: which dispatch row an output type takes, the files a small result becomes
// (text files compared with text written out here, tables read back by dbfread, Lotus worksheets by
// ssconvert, workbooks by openpyxl), the output-file probe and its dialog, the burst into one mailed PDF
// per recipient, and the results list.

#include "run/outputstep.h"

#include <sys/stat.h>

#include <cstdio>

#include "../reports/builder.h"
#include "output/vxdorepo.h"
#include "output/vxlist.h"
#include "output/vxoutgui.h"
#include "query/mailsender.h"
#include "run/vxreqrun.h"
#include "runfixture.h"
#include "runtime/functions.h"
#include "shell/outputtypes.h"
#include "shell/status.h"
#include "shell/values.h"

#undef KV_TEST_DIR
// Adjacent string literals join into one path. The definition stands ahead of the include so that
// a use of the macro inside smtpsink.h resolves to the platform tests' folder and not to this one.
#define KV_TEST_DIR KV_SOURCE_DIR "/tests/platform"
#include "../platform/smtpsink.h"
#include "platform/secrets.h"

namespace run {
namespace {

namespace fs = std::filesystem;
using rt::Value;

using testing::shellOut;

// The events the configuration program is called with.
std::vector<std::string>& hookEvents() {
  // A static inside the function exists from the first call on, so the registered hook, which
  // captures nothing, and the tests share one list whatever the order of initialization.
  static std::vector<std::string> events;
  return events;
}

// The fixture sets up a four-column request for a text file and an engine stage that delivers
// three rows. A test changes the settings it cares about and calls vxreqrun; handlers it replaces
// are put back by the destructor.
class OutputStep : public testing::RunTest {
 protected:
  OutputStep() {
    // The registrar is static, so KVRUNHOOKS is registered once per process although the
    // constructor runs for each test. It takes no argument or one.
    static const rt::FunctionRegistrar hooks{{"KVRUNHOOKS", 0, 1, [](std::vector<rt::CallArg>& a) {
      const std::string e = a.empty() ? std::string() : a[0].value.asString();
      // The run also asks whether the program exists. That question is answered but not recorded,
      // so the list holds just the events the tests compare.
      if (e != "EXISTENCE CHECK") hookEvents().push_back(e);
      return Value::logical(true);
    }}};
    // The list outlives the test that filled it, so each test has to start by emptying it.
    hookEvents().clear();
    set("pg_config", Value::text("KVRUNHOOKS"));
    startRuns();
    set("out_type", Value::text("ASCII-SDF"));
    set("out_sendto", Value::text("File"));
    set("rq_desc", Value::text("Cars sold"));
    set("fld_cnt", Value::number(4));
    // The three arrays run in parallel, one element per column and four in all to match fld_cnt.
    // Element i of fld_rpt says whether column i is reported, and tests hide a column by setting
    // it to false.
    array("fld_rpt", {Value::logical(true), Value::logical(true), Value::logical(true), Value::logical(true)});
    array("fld_key", {Value::text("Name"), Value::text("Sold"), Value::text("Price"), Value::text("Notes")});
    array("fld_agop", {Value::text(""), Value::text(""), Value::text(""), Value::text("")});
    // The default query stage builds the cursor and reports its count through n. Tests that need
    // other rows or another count replace this handler before they run.
    runStages().engine = [this](std::string_view, Value&, Value& n, Value&, Value&) {
      fixture();
      n = Value::number(3);
      return true;
    };
  }
  // All three groups of handlers go back to their defaults, since the lambdas hold references to
  // the fixture and to locals of the finished test.
  ~OutputStep() override {
    resetRunStages();
    resetOutputServices();
    output::resetReportServices();
  }

  // Three rows with a memo, a date, a number with decimals and a text with a comma and a double quote.
  rt::WorkArea& fixture() {
    rt::Session& s = rt::session();
    // As with SELECT 0 in FoxPro, this moves to an unused work area, so the new cursor does not
    // close a table that is open in the current one.
    s.select(0);
    rt::WorkArea& a = s.createCursor("RESULT", {shell::testing::fieldDef("name", 'C', 12), shell::testing::fieldDef("sold", 'D', 8),
                                                shell::testing::fieldDef("price", 'N', 9, 2),
                                                shell::testing::fieldDef("notes", 'M', 4)});
    const struct {
      const char* name;
      int y, m, d;
      double price;
      const char* notes;
    } rows[] = {{"Smith, \"Al\"", 2024, 1, 31, 1234.5, "first memo"},
                {"Plain", 2023, 12, 1, 7.25, ""},
                {"Comma,here", 0, 0, 0, -3.1, "third"}};
    for (const auto& r : rows) {
      a.appendBlank();
      a.replace("name", Value::text(r.name));
      // A year of 0 in the table above marks a row without a date. It is stored as an empty date,
      // which the text files show as blanks and the readers as None.
      a.replace("sold", r.y ? Value::date(rt::julianFromYmd(r.y, r.m, r.d)) : Value::emptyOf(rt::Type::Date));
      a.replace("price", Value::number(r.price, 9, 2));
      a.replace("notes", Value::memo(r.notes));
    }
    // Appending leaves the cursor on the last row, so it is moved back to the first before the
    // result is handed over.
    a.goTop();
    return a;
  }
  // The dispatch row for a type and option, with the run's flag on.
  int caseOf(const std::string& type, const std::string& opt = "RUN") {
    // outputCase finds its input by variable name. The three privates live in this frame and
    // vanish on return, so calls with different options do not affect each other; out_type,
    // however, stays set.
    auto frame = t->names().pushFrame();
    priv("ret_val", Value::logical(true));
    priv("run_opt", Value::text(opt));
    priv("sql_tally", Value::number(3));
    set("out_type", Value::text(type));
    return outputCase();
  }
  // The result is that of the whole run, not just of the copy. Type and file stay set afterwards,
  // so a later run in the same test starts from them.
  bool runTo(const std::string& type, const std::string& file) {
    set("out_type", Value::text(type));
    set("out_file", Value::text(file));
    return vxreqrun("RUN");
  }
  // Error output is merged into the result, so a failing script shows its message in the
  // comparison. The script file has a fixed name and is overwritten by each call.
  std::string python(const std::string& code) {
    const std::string script = dir.write("read.py", code);
    return shellOut("python3", "'" + script + "' 2>&1");
  }
};

TEST_F(OutputStep, EachTypeTakesItsRowOfTheDispatch) {
  const std::pair<const char*, int> cases[] = {
      {"ASCII-Custom Delimited", 22},   {"ASCII-Custom", 28},           {"Spreadsheet-Lotus (WK1)", 14},
      {"Spreadsheet-Lotus (WKS)", 13},  {"Graph-Excel Chart -- Pie", 17}, {"Report-Columns", 4},
      {"Labels", 4},                    {"Form-Fill", 5},               {"Data-DBF/Older", 6},
      {"Data-DBF/Current", 7},          {"Data-DBF/dBase III", 8},       {"Spreadsheet-Excel (XLS) -- Launch", 15},
      {"Spreadsheet-Excel (XLS) -- Pivot Table", 16}, {"Spreadsheet-XLS", 18}, {"Browse", 31},
      {"BrowseData", 31},               {"XML", 32},                    {"Foo", 33},
      {"ASCII-SDF (fixed length)", 19}, {"Mail Merge-Generic (text)", 24}, {"Data-DBF/Older (FPT)", 6},
  };
  // Some types begin with the whole name of another: "ASCII-Custom Delimited" must give 22
  // although "ASCII-Custom" alone gives 28. Types with a suffix such as "Data-DBF/Older (FPT)"
  // still take the row of their base name.
  for (const auto& [type, row] : cases) EXPECT_EQ(row, caseOf(type)) << type;
  // The option comes before the type: "Report-Columns" takes row 4 under "RUN", but row 3 for
  // "COUNT" and row 2 for "COUNT-RETURN".
  EXPECT_EQ(3, caseOf("Report-Columns", "COUNT"));
  EXPECT_EQ(2, caseOf("Report-Columns", "COUNT-RETURN"));
  set("pg_look4excel", Value::logical(false));
  // With pg_look4excel off the chart moves from row 17 to row 12, while the plain workbook keeps
  // its row 18.
  EXPECT_EQ(12, caseOf("Graph-Excel Chart -- Pie"));
  EXPECT_EQ(18, caseOf("Spreadsheet-XLS")) << "a plain workbook needs no spreadsheet program";
}

TEST_F(OutputStep, CountShowsOneOrNotOneAndUnknownTypesFail) {
  set("out_type", Value::text("Report-Columns"));
  // The count is 1 although the cursor has three rows, so the message "one record" shows that the
  // text comes from the reported count and not from counting the cursor.
  runStages().engine = [this](std::string_view, Value&, Value& n, Value&, Value&) {
    fixture();
    n = Value::number(1);
    return true;
  };
  ASSERT_TRUE(vxreqrun("COUNT"));
  ASSERT_FALSE(messages().empty());
  EXPECT_NE(std::string::npos, messages().back().find("one record"));
  runStages().engine = [this](std::string_view, Value&, Value& n, Value&, Value&) {
    fixture();
    n = Value::number(7);
    return true;
  };
  ASSERT_TRUE(vxreqrun("COUNT"));
  EXPECT_NE(std::string::npos, messages().back().find("7 records"));
  // The number of messages is noted here so that the silent cases can be checked: neither
  // "COUNT-RETURN" nor the cross-tab count may add one.
  const size_t shown = messages().size();
  ASSERT_TRUE(vxreqrun("COUNT-RETURN"));
  EXPECT_EQ(shown, messages().size());
  set("rq_reqtype", Value::text("Cross-Tab"));
  runStages().crossTab = [] { return true; };
  ASSERT_TRUE(vxreqrun("COUNT"));
  EXPECT_EQ(shown, messages().size()) << "no count for a cross-tab";
  set("rq_reqtype", Value::text("Detail"));

  // An unknown type fails the run: no mail and no after-output code.
  std::vector<std::string> mails;
  runStages().sendMail = [&](const std::string& f, const std::string&, const std::string&) {
    mails.push_back(f);
    return true;
  };
  set("rq_email", Value::text("boss@example.com"));
  // The counting runs above may have recorded events, so the list is emptied to let the "AFTER
  // OUTPUT" check speak for the unknown type alone.
  hookEvents().clear();
  EXPECT_FALSE(runTo("Foo", dir.file("out/foo.txt")));
  EXPECT_NE(std::string::npos, messages().back().find("Unknown output type:  Foo"));
  EXPECT_TRUE(mails.empty());
  EXPECT_TRUE(std::find(hookEvents().begin(), hookEvents().end(), "AFTER OUTPUT") == hookEvents().end());
}

TEST_F(OutputStep, TextFilesHoldWhatTheRowsSay) {
  const struct Case {
    const char* type;
    const char* delimiter;  // pg_asccust
    std::string text;
  } cases[] = {
      {"ASCII-SDF", "",
       "Smith, \"Al\" 20240131  1234.50\r\nPlain       20231201     7.25\r\nComma,here  " + std::string(8, ' ') +
           "    -3.10\r\n"},
      {"ASCII-Std. Delimited", "",
       "\"Smith, \"Al\"\",20240131,1234.50\r\n\"Plain\",20231201,7.25\r\n\"Comma,here\",,-3.10\r\n"},
      {"ASCII-DELIMITED (Tab)", "",
       "\"Smith, \"Al\"\"\t20240131\t1234.50\r\n\"Plain\"\t20231201\t7.25\r\n\"Comma,here\"\t\t-3.10\r\n"},
      {"ASCII-Custom Delimited", "|",
       "\"Smith, \"Al\"\"|20240131|1234.50\r\n\"Plain\"|20231201|7.25\r\n\"Comma,here\"||-3.10\r\n"},
      {"ASCII-Custom Delimited", "",
       "\"Smith, \"Al\"\",20240131,1234.50\r\n\"Plain\",20231201,7.25\r\n\"Comma,here\",,-3.10\r\n"},
  };
  // All cases write to the same path, so each run also has to replace the file of the one before.
  // An empty pg_asccust falls back to the comma, as the last case shows.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.delimiter);
    set("pg_asccust", Value::text(c.delimiter));
    ASSERT_TRUE(runTo(c.type, dir.file("out/cars.txt")));
    // In the SDF file the name fills 12 characters, the date 8 and the price 9, so the row without
    // a date has eight blanks in the middle. The memo column is left out of these text files, and
    // double quotes inside a name are not doubled.
    EXPECT_EQ(c.text, bytes(dir.file("out/cars.txt")));
  }
  // A request that exports its field names heads a delimited file with them; an SDF file has no heading.
  set("out_fldhdr", Value::logical(true));
  ASSERT_TRUE(runTo("ASCII-DELIMITED (Standard)", dir.file("out/cars.txt")));
  // A find result of 0 means that the file begins with this text, so the heading is checked
  // together with the first row after it.
  EXPECT_EQ(0u, bytes(dir.file("out/cars.txt")).find("\"NAME\",\"SOLD\",\"PRICE\"\r\n\"Smith, \"Al\"\",20240131,1234.50\r\n"));
  ASSERT_TRUE(runTo("ASCII-SDF", dir.file("out/cars.txt")));
  EXPECT_EQ(0u, bytes(dir.file("out/cars.txt")).find("Smith"));
  set("out_fldhdr", Value::logical(false));
  // A hidden column is left out.
  t->names().array("fld_rpt").at(2) = Value::logical(false);
  // Without the date, the 12-character name is followed directly by the 9-character price: "Smith,
  // "Al"" has 11 characters, so one blank of padding and two from the price make the three blanks
  // seen here.
  ASSERT_TRUE(runTo("ASCII-SDF", dir.file("out/cars.txt")));
  EXPECT_EQ("Smith, \"Al\"   1234.50\r\nPlain            7.25\r\nComma,here      -3.10\r\n", bytes(dir.file("out/cars.txt")));
}

TEST_F(OutputStep, TheFileWrittenIsNamedForTheStatusLine) {
  const struct Case {
    const char* type;
    const char* given;
    const char* written;
  } cases[] = {{"ASCII-SDF", "out/cars.txt", "out/cars.txt"},
               {"ASCII-DELIMITED (Tab)", "out/cars.tab", "out/cars.tab"},
               {"Spreadsheet-XLS", "out/cars.txt", "out/cars.xlsx"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    ASSERT_TRUE(runTo(c.type, dir.file(c.given)));
    // vx_lastfile holds the absolute, normalized path of the file really written. For the workbook
    // that is cars.xlsx, although the request said cars.txt.
    EXPECT_EQ(shell::textSetting("vx_lastfile"), fs::absolute(dir.file(c.written)).lexically_normal().string());
    EXPECT_EQ(shell::writtenMessage(shell::textSetting("vx_lastfile")),
              "Output written to " + shell::textSetting("vx_lastfile"));
  }
  // A run that writes nothing names no file.
  for (size_t i = 1; i <= 4; ++i) t->names().array("fld_rpt").at(i) = Value::logical(false);
  // The runs above left a name in vx_lastfile, so this failing run also shows that the old name is
  // cleared and the status line cannot announce an earlier file.
  EXPECT_FALSE(runTo("ASCII-SDF", dir.file("out/hidden.txt")));
  EXPECT_EQ(shell::textSetting("vx_lastfile"), "");
}

TEST_F(OutputStep, EveryColumnHiddenIsRefusedBeforeTheCopy) {
  for (size_t i = 1; i <= 4; ++i) t->names().array("fld_rpt").at(i) = Value::logical(false);
  // One type each for text, table and workbook, so the refusal is seen to hold for all three ways
  // of writing.
  for (const char* type : {"ASCII-SDF", "Data-DBF/Current", "Spreadsheet-XLS"}) {
    SCOPED_TRACE(type);
    const size_t shown = messages().size();
    EXPECT_FALSE(runTo(type, dir.file("out/hidden.txt")));
    // The message count must have grown in this round; otherwise the same text left by the
    // previous type would satisfy the next check.
    ASSERT_GT(messages().size(), shown);
    EXPECT_NE(std::string::npos, messages().back().find("every column"));
    EXPECT_FALSE(fs::exists(dir.file("out/hidden.txt")));
    // A workbook would be written under the .xlsx name and not under the one given, so both names
    // have to be absent.
    EXPECT_FALSE(fs::exists(dir.file("out/hidden.xlsx")));
  }
}

TEST_F(OutputStep, TableFilesReadBackWithTheirMemos) {
  const std::string reader =
      "import dbfread, sys\n"
      "t = dbfread.DBF(sys.argv[1])\n"
      "print(hex(open(sys.argv[1], 'rb').read(1)[0]))\n"
      "for r in t: print('|'.join(str(v).strip() for v in r.values()))\n";
  // The script prints the first byte of the file, which marks the table version, and then the
  // rows. One comparison thus covers both format and content, memos included.
  const std::string script = dir.write("dbf.py", reader);
  // dbfread reads an empty memo as None.
  const std::string rows = "Smith, \"Al\"|2024-01-31|1234.5|first memo\nPlain|2023-12-01|7.25|None\nComma,here|None|-3.1|third\n";
  const std::pair<std::string_view, const char*> cases[] = {
      {shell::kDataDbfCurrent, "0x30"}, {shell::kDataDbfOlder, "0xf5"}, {shell::kDataDbfDbase3, "0x83"}};
  for (const auto& [type, version] : cases) {
    SCOPED_TRACE(std::string(type));
    ASSERT_TRUE(runTo(std::string(type), dir.file("out/cars.dbf")));
    EXPECT_EQ(std::string(version) + "\n" + rows,
              shellOut("python3", "'" + script + "' '" + dir.file("out/cars.dbf") + "' 2>&1"));
    // The preview toolbar's export choice of the same type ("DBF/Current") writes the same format.
    if (!rt::session().find("RESULT")) fixture();
    rt::session().select("RESULT");
    // The export asks for its file through a dialog, so the answer must be waiting in the queue
    // before exportChoice is called.
    host->queue(rt::Answer::path(dir.file("out/exported.dbf")));
    ASSERT_TRUE(output::exportChoice(std::string(shell::dataTableFormat(type)))) << messages().size();
    EXPECT_EQ(std::string(version) + "\n" + rows,
              shellOut("python3", "'" + script + "' '" + dir.file("out/exported.dbf") + "' 2>&1"));
    // The table and its possible memo files are removed after each type, so the next format cannot
    // be read together with a memo file of the last one.
    for (const char* stem : {"out/cars.", "out/exported."})
      for (const char* ext : {"dbf", "fpt", "dbt"}) fs::remove(dir.file(std::string(stem) + ext));
  }
}

TEST_F(OutputStep, LotusWorksheetsAndTheWorkbookReadBack) {
  for (const char* kind : {"WK1", "WKS"}) {
    SCOPED_TRACE(kind);
    const std::string file = dir.file(std::string("out/cars.") + kind);
    // The same rows go through both Lotus formats. The expected text has no NOTES column, whereas
    // the workbook further down does carry the memos.
    ASSERT_TRUE(runTo(std::string("Spreadsheet-Lotus (") + kind + ")", file));
    const std::string csv = dir.file("out/cars.csv");
    // The cells as their formats show them: two decimals, dates as DD-MMM-YY (with the typographic minus).
    shellOut("ssconvert", "--export-type=Gnumeric_stf:stf_assistant -O 'separator=, format=preserve' '" + file + "' '" +
             csv + "' 2>/dev/null");
    // The string literal is split after \x92 because a hex escape takes in all hex digits that
    // follow, and the "3" of 3.10 would become part of it. The doubled quotes come from the CSV
    // export.
    EXPECT_EQ("NAME,SOLD,PRICE\n\"Smith, \"\"Al\"\"\",31-Jan-24,1234.50\nPlain,1-Dec-23,7.25\n\"Comma,here\",,\xe2\x88\x92" "3.10\n",
              bytes(csv));
    // The CSV is removed so that a failed conversion of the second kind cannot be hidden by the
    // text of the first.
    fs::remove(csv);
  }
  // The workbook: the output file follows its extension; a name ending ".XLSX" stays as it is.
  ASSERT_TRUE(runTo("Spreadsheet-Excel (XLS) -- File Only", dir.file("out/CARS.XLSX")));
  EXPECT_TRUE(fs::exists(dir.file("out/CARS.XLSX")));
  ASSERT_TRUE(runTo("Spreadsheet-XLS", dir.file("out/cars.xls")));
  EXPECT_FALSE(fs::exists(dir.file("out/cars.xls")));
  // The request said cars.xls but the file read back is cars.xlsx. The script turns date cells
  // into ISO text, and an empty date or memo comes back as None.
  EXPECT_EQ("('NAME', 'SOLD', 'PRICE', 'NOTES')\n('Smith, \"Al\"', '2024-01-31', 1234.5, 'first memo')\n"
            "('Plain', '2023-12-01', 7.25, None)\n('Comma,here', None, -3.1, 'third')\n",
            python("import openpyxl\n"
                   "ws = openpyxl.load_workbook('" + dir.file("out/cars.xlsx") + "').active\n"
                   "for r in ws.iter_rows(values_only=True):\n"
                   "  print(tuple(v.date().isoformat() if hasattr(v, 'date') else v for v in r))\n"));
}

// Every road of the run that writes a workbook writes an XLSX package, so its name ends ".xlsx" whatever the
// stored name says (".XLS" named the older binary format), the status line names that file, and openpyxl
// opens it under that name.
TEST_F(OutputStep, EveryWorkbookIsWrittenAndNamedAsXlsx) {
  const struct Case {
    const char* type;
    const char* given;
    const char* written;
  } cases[] = {
      {"Spreadsheet-Excel (XLS) -- File Only", "out/CARS.XLS", "out/CARS.xlsx"},
      {"Spreadsheet-XLS", "out/SALESMAKE.PDF", "out/SALESMAKE.xlsx"},
      {"Spreadsheet-Excel (XLS) -- Launch", "out/launch.xls", "out/launch.xlsx"},
      {"Graph-Excel Chart -- 3D Pie", "out/INSTOCK.DBF", "out/INSTOCK.xlsx"},
  };
  // The stored extension is replaced whatever it was, even .PDF or .DBF, and the stem keeps its
  // case: out/CARS.XLS becomes out/CARS.xlsx.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    ASSERT_TRUE(runTo(c.type, dir.file(c.given)));
    const std::string written = fs::absolute(dir.file(c.written)).lexically_normal().string();
    EXPECT_EQ(shell::textSetting("vx_lastfile"), written);
    // The name as given must not exist as well, which rules out a workbook written under the old
    // name and then copied.
    EXPECT_FALSE(fs::exists(dir.file(c.given)));
    // Opening the file proves that its content is a workbook, and cell A1 of the first sheet must
    // hold the first column heading.
    EXPECT_EQ(python("import openpyxl\nprint(openpyxl.load_workbook('" + written + "').worksheets[0]['A1'].value)\n"),
              "NAME\n");
  }
}

// A scripted host that notes the folder and title of each save dialog before the base class
// answers it from the queue, so a test can check where the dialog would have opened.
class FolderHost : public rt::ScriptedHost {
 public:
  std::optional<std::string> putFile(const rt::FileRequest& r) override {
    folders.push_back(r.folder + "|" + r.title);
    return ScriptedHost::putFile(r);
  }
  std::vector<std::string> folders;
};

TEST_F(OutputStep, OutputFileProbeChangesNothingAndItsDialogStartsInTheUsersFolder) {
  // The fixture's host and the runtime get the same object, so answers queued through host reach
  // the dialogs, while the typed pointer gives access to the recorded folders.
  auto folders = std::make_shared<FolderHost>();
  host = folders;
  t->setHost(host);
  set("out_type", Value::text("ASCII-SDF"));
  // A folder that is not there.
  EXPECT_EQ("", fnChkOutFile(dir.file("missing/out.txt")));
  EXPECT_NE(std::string::npos, messages().back().find("Can't create output file"));
  // An existing file is neither truncated nor removed by the probe.
  const std::string kept = dir.write("out/kept.txt", "keep me");
  EXPECT_EQ(kept, fnChkOutFile(kept));
  EXPECT_EQ("keep me", bytes(kept));
  // A name taken by something that cannot be written: Select opens the dialog in the user's own folder.
  fs::create_directories(dir.file("out/taken.txt"));
  set("lg_ovrpath", Value::logical(true));
  set("lg_outdir", Value::text(dir.file("mine")));
  // The answers are used up in order: the first presses "Select" in the error message, the second
  // is the path chosen in the save dialog that follows.
  host->queue({rt::Answer::caption("Select"), rt::Answer::path(dir.file("out/other.txt"))});
  EXPECT_EQ(dir.file("out/other.txt"), fnChkOutFile(dir.file("out/taken.txt")));
  // Exactly one dialog has been recorded, so the two earlier probes, the missing folder and the
  // existing file, did not open one.
  ASSERT_EQ(1u, folders->folders.size());
  EXPECT_EQ(dir.file("mine") + "|Send Output to", folders->folders[0]);
  // Cancel: no name, and a run to a file fails.
  host->queue(rt::Answer::caption("Cancel"));
  EXPECT_EQ("", fnChkOutFile(dir.file("out/taken.txt")));
  // Each probe asks anew, so the run needs a "Cancel" of its own. The empty name that results
  // makes the whole run fail.
  host->queue(rt::Answer::caption("Cancel"));
  EXPECT_FALSE(runTo("ASCII-SDF", dir.file("out/taken.txt")));
}

TEST_F(OutputStep, PreviewLeavesAnExistingPdfOfTheRequestAlone) {
  // The file is named after the request's description in capitals, "Cars sold", and so lies where
  // output of this request could go.
  const std::string pdf = dir.write("out/CARS SOLD.pdf", "%PDF-1.4 earlier output");
  std::vector<std::string> previews;
  // The print stage is replaced by one that records its option and writes nothing, so a change to
  // the PDF could only come from the run itself.
  outputServices().vxrunrpt = [&](std::string_view opt) {
    previews.emplace_back(opt);
    return true;
  };
  set("out_type", Value::text("Report-Columns"));
  set("out_sendto", Value::text("Screen"));
  set("out_file", Value::text(""));
  ASSERT_TRUE(vxreqrun("PREVIEW"));
  EXPECT_EQ(std::vector<std::string>{"PREVIEW"}, previews);
  EXPECT_EQ("%PDF-1.4 earlier output", bytes(pdf));
}

// The print stage says a failure in ret_val (no printer, a printer that took no job) while the command
// step itself went well: the run fails.
TEST_F(OutputStep, APrintStageThatFailedFailsTheRun) {
  for (bool printed : {true, false}) {
    SCOPED_TRACE(printed ? "printed" : "the print stage failed");
    outputServices().vxrunrpt = [printed](std::string_view) {
      // The failure is reported through the variable ret_val while the handler still returns true.
      // The run has to look at both, or a print that failed would count as done.
      if (!printed) rt::current().names().assign("ret_val", Value::logical(false));
      return true;
    };
    set("out_type", Value::text("Report-Columns"));
    set("out_sendto", Value::text("Printer"));
    set("out_file", Value::text(""));
    EXPECT_EQ(vxreqrun("RUN"), printed);
  }
}

TEST_F(OutputStep, PreviewedReportIsMailedAsAPdfWrittenForTheMail) {
  rpt::testing::Builder b;
  b.band(rpt::band::PageHeader, 3000);
  b.band(rpt::band::Detail, 2500);
  b.field(1, "'car ' + ALLTRIM(NAME)", 0, 0, 40000);
  b.layout().save(dir.file("frx/cars.frx"));
  set("out_frx", Value::text("cars.frx"));
  set("out_detsum", Value::text("Detail"));
  set("out_type", Value::text("Report-Columns"));
  set("out_sendto", Value::text("Screen"));
  set("out_file", Value::text(""));
  set("rq_email", Value::text("boss@example.com"));
  // The screen stage succeeds without writing a file, so a PDF that reaches the mail stage must
  // have been made for the mail.
  outputServices().vxrunrpt = [](std::string_view) { return true; };
  std::string mailed;
  runStages().sendMail = [&](const std::string& f, const std::string& to, const std::string&) {
    std::istringstream text(shellOut("pdftotext", "'" + f + "' -"));
    std::string line;
    // The empty loop body is intended: reading stops at the first line that contains "car", which
    // leaves the first detail row in line.
    while (std::getline(text, line) && line.find("car") == std::string::npos) {
    }
    mailed = to + " " + line + "\n";
    return true;
  };
  ASSERT_TRUE(vxreqrun("RUN"));
  EXPECT_EQ("boss@example.com car Smith, \"Al\"\n", mailed);
}

TEST_F(OutputStep, CopyErrorFailsTheRunAndSendsNoMail) {
  std::vector<std::string> mails;
  runStages().sendMail = [&](const std::string& f, const std::string&, const std::string&) {
    mails.push_back(f);
    return true;
  };
  set("rq_email", Value::text("boss@example.com"));
  // A folder of that name makes the probe fail. "Retry" tests the same name again and meets the
  // same folder, so the second answer, "Cancel", is needed to end the run.
  fs::create_directories(dir.file("out/cars.dbf"));  // a folder where the table should go
  host->queue(rt::Answer::caption("Retry"));
  host->queue(rt::Answer::caption("Cancel"));
  EXPECT_FALSE(runTo("Data-DBF/Current", dir.file("out/cars.dbf")));
  EXPECT_TRUE(mails.empty());
  // A file the copy cannot write past the probe: the copy's own error.
  fs::remove(dir.file("out/cars.dbf"));
  // The trailing slash makes the name that of a folder, so no file can be created under it. The
  // run fails and again nothing is mailed.
  EXPECT_FALSE(runTo("Spreadsheet-Lotus (WK1)", dir.file("out/cars.wk1/")));
  EXPECT_TRUE(mails.empty());
}

TEST_F(OutputStep, CustomMergeNeedsARegisteredHandler) {
  set("pg_mmcustom", Value::text(""));
  // Three refusals: no handler named, a named handler that is not registered, and the generic
  // graph type. Only the second is checked for its message.
  EXPECT_FALSE(runTo("Mail Merge-Custom", dir.file("out/merge.txt")));
  set("pg_mmcustom", Value::text("NOSUCHMERGE"));
  EXPECT_FALSE(runTo("Mail Merge-Custom", dir.file("out/merge.txt")));
  EXPECT_NE(std::string::npos, messages().back().find("not available on this platform"));
  EXPECT_FALSE(runTo("Graph-Generic", dir.file("out/graph.txt")));
}

TEST_F(OutputStep, ResultsListGetsTheReportedColumnsAndItsAnswerIsTheRunsResult) {
  dictionary({{"Name", 'C', 12}, {"Sold", 'D', 8}, {"Price", 'N', 9}, {"Notes", 'M', 10}});
  rt::WorkArea& d = rt::session().byAlias("Rpt_Ditem");
  // Each item gets its headings and picture. Price has both heading lines, which the list joins as
  // "Sale/Price"; an empty first line leaves just the second, as in "Sold".
  for (d.goTop(); !d.eof(); d.skip()) {
    const std::string n = trim(d.get("rdi_name").asString());
    d.replace("rdi_hdr1", Value::text(n == "Price" ? "Sale" : ""));
    d.replace("rdi_hdr2", Value::text(n));
    d.replace("rdi_otpict", Value::text(n == "Price" ? "999,999.99" : ""));
  }
  t->names().array("fld_rpt").at(4) = Value::logical(false);
  std::vector<output::ListArguments> shown;
  std::string price;  // a price as the list shows it
  bool escapeDuringList = true;
  bool goAgain = true;
  // In place of the window, this handler keeps the arguments and formats one price with them.
  // Column 2 counts from 0 and is therefore Price. The user's answer goes back through plgoagain.
  outputServices().frmvxlist = [&](const output::ListArguments& a) {
    shown.push_back(a);
    price = output::VxList(a).cellText(2, Value::number(41900, 9, 2));
    escapeDuringList = rt::current().sets().escape;
    rt::current().names().assign("plgoagain", Value::logical(goAgain));
  };
  // Esc checking is switched on beforehand, so that finding it off during the list and on
  // afterwards shows that the run changed it and restored it.
  rt::current().sets().escape = true;
  set("out_type", Value::text("Browse"));
  EXPECT_TRUE(vxreqrun("RUN"));
  ASSERT_EQ(1u, shown.size());
  // Notes is hidden through fld_rpt and so is missing from the list. The "BrowseData" run at the
  // end shows all four fields in spite of it.
  EXPECT_EQ("NAME,SOLD,PRICE", upper(shown[0].fields));
  EXPECT_EQ(shown[0].fields, shown[0].sorts);
  EXPECT_EQ("Name,Sold,Sale/Price", shown[0].titles);
  EXPECT_EQ("Request: CARS SOLD [Read Only]", shown[0].caption);
  EXPECT_EQ(shown[0].pictures, (std::vector<std::string>{"", "", "999,999.99"})) << "the items' pictures";
  EXPECT_EQ(price, "41,900.00") << "amounts with their thousands separators";
  EXPECT_FALSE(escapeDuringList);
  EXPECT_TRUE(rt::current().sets().escape) << "Esc checking comes back";
  goAgain = false;
  EXPECT_FALSE(vxreqrun("RUN")) << "closed without going again";
  // Two runs have taken place, but only the one that ended with going again called the
  // after-output code.
  EXPECT_TRUE(std::count(hookEvents().begin(), hookEvents().end(), "AFTER OUTPUT") == 1);
  set("out_type", Value::text("BrowseData"));
  goAgain = true;
  EXPECT_TRUE(vxreqrun("RUN"));
  EXPECT_EQ("NAME,SOLD,PRICE,NOTES", upper(shown.back().fields));
}

TEST_F(OutputStep, BurstMailsEachRecipientOnlyItsOwnRows) {
  plat::Secrets::createKeyFile(plat::Secrets::kKeyFileName);
  // The sink receives mail on a local port, and the server setting below is built from that port,
  // so the messages go through real SMTP without leaving the machine.
  plat::testing::SmtpSink sink("plain");
  set("rq_msgsvr", Value::text("smtp://127.0.0.1:" + std::to_string(sink.port())));
  set("rq_msgsdr", Value::text("sales@kelvane.test"));
  set("rq_msgfm", Value::text("Sales"));
  set("rq_msgsubj", Value::text("Your cars"));
  set("rq_email", Value::text("BURST-EMAIL"));
  set("out_type", Value::text("Report-Columns"));
  set("out_sendto", Value::text("PDF"));
  set("out_detsum", Value::text("Detail"));
  set("out_frx", Value::text("burst.frx"));
  rpt::testing::Builder b;
  b.band(rpt::band::PageHeader, 3000);
  b.band(rpt::band::Detail, 2500);
  // Each detail row prints its recipient beside the car, so a row that ended up in the wrong PDF
  // can be recognized from the text alone.
  b.field(1, "'row ' + ALLTRIM(EMAIL) + '|' + ALLTRIM(CAR)", 0, 0, 60000);
  b.layout().save(dir.file("frx/burst.frx"));
  runStages().engine = [](std::string_view, Value&, Value& n, Value&, Value&) {
    rt::Session& s = rt::session();
    s.select(0);
    rt::WorkArea& a = s.createCursor("RESULT", {shell::testing::fieldDef("email", 'C', 30), shell::testing::fieldDef("car", 'C', 10)});
    for (auto [to, car] : std::vector<std::pair<const char*, const char*>>{
             {"a@x.com", "Golf"}, {"a@x.com.au", "Polo"}, {"", "Beetle"}, {"a@x.com", "Passat"}}) {
      a.appendBlank();
      a.replace("email", Value::text(to));
      a.replace("car", Value::text(car));
    }
    a.goTop();
    n = Value::number(4);
    return true;
  };
  ASSERT_TRUE(vxreqrun("RUN"));
  std::vector<std::string> burst;
  for (const std::string& e : hookEvents())
    if (e.find("BURST") != std::string::npos) burst.push_back(e);
  EXPECT_EQ((std::vector<std::string>{"PRE BURST", "IN BURST", "IN BURST", "POST BURST"}), burst);
  std::map<std::string, std::string> got;
  // Messages are numbered from 1, and the loop ends at the first number for which nothing was
  // received.
  for (int n = 1; sink.received(n); ++n) {
    const std::string env = sink.envelope(n);
    // The recipient is what follows the first line of the envelope, without the final character.
    std::string to = env.substr(env.find('\n') + 1);
    to.pop_back();
    for (const auto& part : plat::testing::readParts(sink.messageFile(n)))
      if (part.kind == "attachment") {
        const std::string pdf = dir.file("got" + std::to_string(n) + ".pdf");
        std::ofstream(pdf, std::ios::binary) << part.data;
        std::string rows;
        // The -layout option keeps each printed row on one text line, which lets the rows be
        // picked out by their "row " prefix.
        std::istringstream lines(shellOut("pdftotext", "-layout '" + pdf + "' -"));
        for (std::string line; std::getline(lines, line);)
          if (line.find("row ") != std::string::npos) rows += trim(line) + ";";
        got[to] = rows;
      }
  }
  const std::map<std::string, std::string> want{{"a@x.com", "row a@x.com|Golf;row a@x.com|Passat;"},
                                                {"a@x.com.au", "row a@x.com.au|Polo;"}};
  // Comparing whole maps also catches a mail to someone who should get none, as well as a row
  // missing or added in one of the PDFs.
  EXPECT_EQ(want, got);
}

}  // namespace
}  // namespace run
