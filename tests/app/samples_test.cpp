// The sample requests of the bundled installation, each run headless as a user starts it (logged on as
// ADMIN with the installation build's password), its output file read back by a reader of its format and
// compared with what SQLite computes over the same sample tables (samples/samples.py).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../model/fixtures.h"
#include "../platform/privatecups.h"
#include "../support/programs.h"
#include "kelvanerun.h"
#include "model/filtergroup.h"
#include "model/requestgroups.h"
#include "runtime/expr/chars.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/table/dbf.h"
#include "shell/vxbatch.h"

namespace app {
namespace {

namespace fs = std::filesystem;

using plat::testing::readAll;

std::string firstLine(std::string s) { return s.substr(0, s.find('\n')); }

class SampleRequests : public ::testing::Test {
 protected:
  // Report and label layouts are laid out on the default printer's paper: the suite has a printer of its
  // own (a cups-pdf queue of a private CUPS daemon), as a desktop has.
  static void SetUpTestSuite() { cups_ = new plat::testing::PrivateCups; }
  static void TearDownTestSuite() {
    delete cups_;
    cups_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(cups_->problem().empty()) << cups_->problem();
    password_ = firstLine(home_.read("ADMIN-PASSWORD.txt"));
    ASSERT_FALSE(password_.empty()) << "the installation build writes the administrator's password there";
    ASSERT_EQ(setenv("KV_PASSWORD", password_.c_str(), 1), 0);
  }
  void TearDown() override { unsetenv("KV_PASSWORD"); }

  // Runs `REQUEST 'name'` on the copy; the exit status, with what the run showed in `log`.
  int request(const std::string& name, std::string& log) { return runWith("REQUEST '" + name + "'", log); }
  // Runs the program on the copy, logged on as ADMIN, with these arguments last.
  int runWith(const std::string& args, std::string& log) {
    return runAsAdmin(home_, args, log);
  }
  // What the reader makes of the output file: "OK" or what differs.
  std::string check(const std::string& name, const std::string& file) {
    kvtest::requireProgram("pdftotext");  // the reader turns PDF files into text with it
    std::string out = kvtest::runPython(std::string(KV_TEST_DIR) + "/samples/samples.py",
                                        {name, home_.path() + "/OUTPUT/" + file, home_.path() + "/SAMPLE"})
                          .output;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }

  static plat::testing::PrivateCups* cups_;
  Installation home_;
  std::string password_;
};

plat::testing::PrivateCups* SampleRequests::cups_ = nullptr;

TEST_F(SampleRequests, EachRunsHeadlessIntoAFileThatItsReaderReadsBackRight) {
  struct Case {
    const char* request;
    const char* file;  // in the report set's output folder
  } cases[] = {
      {"CARS IN STOCK", "INSTOCK.CSV"},      // comma-delimited text, Python's csv
      {"BIG SALES 2025", "BIGSALES.HTM"},    // a report as a web page, Python's html.parser
      {"SELLERS SDF", "SELLERS.TXT"},        // fixed-width text
      {"SALES TAB", "SALES2025.TAB"},        // tab-delimited text
      {"MODELS XML", "MODELS.XML"},          // XML with its style sheet, Python's ElementTree
      {"BUYER MERGE", "BUYERMERGE.TXT"},     // a word processor's merge data file, Python's csv
      {"SALES BY MAKE", "SALESMAKE.PDF"},    // a grouped report with group and grand totals, pdftotext
      {"MODEL SUMMARY", "MODELSUMMARY.PDF"}, // two group levels, totals only, pdftotext
      {"SALES CHART", "SALESCHART.PDF"},     // totals only, each make's once, with a chart, pdftotext
      {"BUYER LABELS", "BUYERLABELS.PDF"},   // labels three across, pdftotext
      {"BUYERS SHEET", "BUYERS.XLSX"},       // a workbook with a heading row and date cells, openpyxl
      {"SELLER MONTHS", "SELLERMONTHS.XLSX"}, // a cross-tab: sellers down, months across, openpyxl
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    std::string log;
    ASSERT_EQ(request(c.request, log), 0) << log;
    ASSERT_TRUE(fs::exists(home_.path() + "/OUTPUT/" + c.file)) << log;
    EXPECT_EQ(check(c.request, c.file), "OK");
  }
  // The cross-tab's concordance table: each month's heading names the column that holds that month.
  EXPECT_EQ(check("SELLER MONTHS CONCORDANCE", "SELLER MONTHS._XT"), "OK");
}

// The width and height in a JPEG file's frame header; 0 x 0 when it has none.
std::pair<int, int> jpegSize(const std::string& b) {
  auto byte = [&](size_t i) { return i < b.size() ? static_cast<unsigned char>(b[i]) : 0; };
  for (size_t i = 2; i + 9 < b.size() && byte(i) == 0xFF;) {
    const int marker = byte(i + 1);
    if (marker >= 0xC0 && marker <= 0xC3) return {byte(i + 7) << 8 | byte(i + 8), byte(i + 5) << 8 | byte(i + 6)};
    i += 2 + (byte(i + 2) << 8 | byte(i + 3));
  }
  return {0, 0};
}

// The images of a PDF as pdfimages lists them: "page width height" per image.
std::vector<std::string> pdfImages(const std::string& pdf) {
  std::vector<std::string> out;
  std::istringstream lines(kvtest::programOutput("pdfimages", {"-list", pdf}));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream cols(line);
    std::string page, num, type, width, height;
    if (cols >> page >> num >> type >> width >> height && type == "image") out.push_back(page + " " + width + " " + height);
  }
  return out;
}

// Works on the stored row of a request of an installation, as the request editor would save it.
void changeStored(const std::string& home, const std::string& request, const std::function<void(rt::WorkArea&)>& change) {
  rt::Runtime runtime;
  rt::RuntimeScope scope(runtime);
  rt::WorkArea& requests = model::testing::useTable(home + "/DBFS/VXREQMAS.DBF", "REQUESTS");
  bool found = false;
  for (requests.goTop(); !requests.eof(); requests.skip()) {
    if (rt::chars::upper(rt::chars::trim(requests.get("rq_name").asString())) != request) continue;
    change(requests);
    found = true;
  }
  rt::session().closeAll();
  ASSERT_TRUE(found) << request;
}

// Adds filter lines to a stored request of an installation, as the request editor would save them.
void addFilterLines(const std::string& home, const std::string& request, const std::vector<model::FilterLine>& added) {
  changeStored(home, request, [&](rt::WorkArea& requests) {
    model::readGroup(requests.get("rq_fltvars").asString());
    std::vector<model::FilterLine> lines = model::filterLines();
    lines.insert(lines.end(), added.begin(), added.end());
    model::writeFilterLines(lines);
    requests.replace("rq_fltvars", rt::Value::memo(rt::current().names().saveGroup("flt_*")));
  });
}

// A command table of one row that runs the request, as a batch file holds it.
void runRowTable(const std::string& table, const char* request) {
  std::shared_ptr<rt::Table> t = rt::Table::create(table, shell::batchFields());
  std::string row = t->blankRecord();
  for (auto [field, value] : {std::pair{"request", request}, {"action", "RUN"}, {"user_id", "ADMIN"}})
    t->put(row, t->fieldIndex(field), rt::Value::text(value));
  t->append(row);
}

// The cross-tab sample as a report to PDF: every stripe, one after the other, holds every seller's row
// with the month columns that fit across the page; read back by position and compared cell by cell with
// SQLite's sums. The run keeps the concordance files beside the output and none of its layouts.
TEST_F(SampleRequests, ACrossTabReportHoldsEveryCellInItsStripes) {
  changeStored(home_.path(), "SELLER MONTHS", [](rt::WorkArea& r) {
    r.replace("out_type", rt::Value::text("Report-Columns"));
    r.replace("out_sendto", rt::Value::text("PDF"));
    r.replace("out_file", rt::Value::text("SMX.PDF"));
  });
  std::string log;
  ASSERT_EQ(request("SELLER MONTHS", log), 0) << log;
  EXPECT_EQ(log.find("failed"), std::string::npos) << log;
  EXPECT_EQ(check("SELLER MONTHS PDF", "SMX.PDF"), "OK");
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(home_.path() + "/OUTPUT")) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"SELLER MONTHS.CSV", "SELLER MONTHS.PRN", "SELLER MONTHS._XT", "SMX.PDF"}))
      << "no layout or stripe of the run is left";
}

// The cross-tab's workbook with readable headings: the row sums' column second, as in the pivoted table,
// then one column per month, each cell under its own heading.
TEST_F(SampleRequests, ACrossTabWorkbookIsHeadedColumnByColumn) {
  changeStored(home_.path(), "SELLER MONTHS", [](rt::WorkArea& r) {
    r.replace("out_type", rt::Value::text("Spreadsheet-Excel (XLS) -- Launch"));
    r.replace("out_file", rt::Value::text("SMLAUNCH.XLSX"));
  });
  std::string log;
  ASSERT_EQ(request("SELLER MONTHS", log), 0) << log;
  EXPECT_EQ(check("SELLER MONTHS HEADED", "SMLAUNCH.XLSX"), "OK");
}

// What inpage.py makes of a report's PDF or HTML file: "OK" or what lies outside its page or out of line.
std::string inPage(const std::string& file, const std::string& sample) {
  std::string out = kvtest::runPython(std::string(KV_TEST_DIR) + "/samples/inpage.py", {file, sample}).output;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Every shipped request runs unattended to its own destination, and every report or label request also as a
// PDF file and as an HTML page: no printed text lies outside its page (no question about a report wider than
// its paper comes up), the figures of a column share one right edge, and the page laid out in a real browser
// (headless Chromium) has the PDF's pages with every word where the PDF prints it, within a point.
TEST_F(SampleRequests, EveryShippedRequestPrintsInsideItsPagesOnPaperAndInABrowser) {
  kvtest::requireProgram("pdftotext");
  kvtest::requireProgram("chromium");
  struct Stored {
    std::string name, type, file;
  };
  std::vector<Stored> stored;
  {
    std::shared_ptr<rt::Table> t = rt::Table::open(home_.path() + "/DBFS/VXREQMAS.DBF");
    auto field = [&](uint32_t r, const char* name) {
      return std::string(rt::chars::trim(t->get(t->record(r), t->fieldIndex(name)).asString()));
    };
    for (uint32_t r = 1; r <= t->recordCount(); ++r)
      stored.push_back({field(r, "rq_name"), field(r, "out_type"), field(r, "out_file")});
  }
  ASSERT_GE(stored.size(), 10u);
  const std::string sample = home_.path() + "/SAMPLE", out = home_.path() + "/OUTPUT/";
  for (const Stored& r : stored) {
    SCOPED_TRACE(r.name);
    std::string log;
    ASSERT_EQ(request(r.name, log), 0) << log;
    EXPECT_EQ(log.find("wider than the paper"), std::string::npos) << log;
    if (r.type.rfind("Report", 0) != 0 && r.type.rfind("Labels", 0) != 0) continue;
    const std::string stem = fs::path(r.file).stem().string();
    for (const char* kind : {"PDF", "HTM"}) {
      changeStored(home_.path(), rt::chars::upper(r.name), [&](rt::WorkArea& row) {
        row.replace("out_sendto", rt::Value::text(kind));
        row.replace("out_file", rt::Value::text(stem + "." + kind));
      });
      ASSERT_EQ(request(r.name, log), 0) << log;
      EXPECT_EQ(log.find("wider than the paper"), std::string::npos) << log;
      EXPECT_EQ(inPage(out + stem + "." + kind, sample), "OK") << kind;
    }
    const kvtest::ProgramRun laidOut = kvtest::runPython(std::string(KV_TEST_DIR) + "/samples/browser.py",
                                                         {out + stem + ".HTM", out + stem + ".PDF", home_.path()});
    EXPECT_EQ(laidOut.output, "OK\n");
  }
}

// The charted sample, whose name holds blanks: the chart is drawn from the run's result into the request's
// JPEG and stands on the report's last (summary) page; the request's stored after-query code is not
// touched by the run. A chart that cannot be saved (a folder holds its file's name) fails the run with the
// reason in the error log, and the report is written without it.
TEST_F(SampleRequests, AChartedRequestDrawsItsChartOnTheSummaryPage) {
  const std::string pdf = home_.path() + "/OUTPUT/SALESCHART.PDF", jpeg = home_.path() + "/SALES CHART.JPG";
  auto afterQuery = [&] {
    std::string code;
    changeStored(home_.path(), "SALES CHART", [&](rt::WorkArea& r) { code = r.get("out_aftsql").asString(); });
    return code;
  };
  const std::string storedCode = afterQuery();
  std::string log;
  ASSERT_EQ(request("SALES CHART", log), 0) << log;
  EXPECT_EQ(log.find("is not found"), std::string::npos) << log;
  EXPECT_EQ(log.find("Error: "), std::string::npos) << log;
  EXPECT_EQ(afterQuery(), storedCode);
  EXPECT_EQ(jpegSize(readAll(jpeg)), std::make_pair(600, 425));
  std::istringstream info(kvtest::programOutput("pdfinfo", {pdf}));
  std::string pages;
  for (std::string line; std::getline(info, line);)
    if (line.rfind("Pages:", 0) == 0) pages = line.substr(line.find_first_not_of(" ", 6));
  ASSERT_FALSE(pages.empty()) << pdf;
  const std::vector<std::string> images = pdfImages(pdf);
  ASSERT_EQ(images.size(), 1u) << log;
  EXPECT_EQ(images[0], pages + " 600 425");

  fs::remove(pdf);
  fs::remove(jpeg);
  fs::create_directories(jpeg + "/taken");
  EXPECT_EQ(request("SALES CHART", log), 1) << log;
  EXPECT_TRUE(fs::exists(pdf)) << "the report is written without the chart";
  EXPECT_TRUE(pdfImages(pdf).empty());
  EXPECT_NE(home_.read("VXERROR.LOG").find("The chart of SALES CHART was not drawn"), std::string::npos)
      << home_.read("VXERROR.LOG") << log;
}

// A chart whose category field the result lacks: the report still goes out, the command row says why the
// chart is missing, and no image is left.
TEST_F(SampleRequests, AChartOfAFieldTheResultLacksSaysWhyInTheCommandRow) {
  const std::string jpeg = home_.path() + "/SALES CHART.JPG", table = home_.path() + "/CHARTRUN.DBF";
  changeStored(home_.path(), "SALES CHART", [](rt::WorkArea& r) {
    rt::Names& n = rt::current().names();
    n.restoreGroup(r.get("rq_calvars").asString());
    n.assign("cal_outxaxis", rt::Value::text("NOSUCHFLD"));
    r.replace("rq_calvars", rt::Value::memo(n.saveGroup("cal_*")));
  });
  runRowTable(table, "SALES CHART");
  std::string log;
  EXPECT_EQ(runAsAdmin(home_, "--batch " + table + " REQUEST", log), 1) << log;
  std::shared_ptr<rt::Table> t = rt::Table::open(table);
  const std::string error = t->get(t->record(1), t->fieldIndex("error")).asString();
  EXPECT_NE(error.find("The chart of SALES CHART was not drawn. Error: "), std::string::npos) << error << "\n" << log;
  EXPECT_NE(error.find("NOSUCHFLD"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(jpeg));
  EXPECT_TRUE(fs::exists(home_.path() + "/OUTPUT/SALESCHART.PDF")) << "the report is written without the chart";
}

// A report and a label run into an output folder this user cannot write (read-only; for root, who writes
// into any such folder, the folder is a link to /sys, where nobody can make a file): the run fails and
// names the file it could not write.
TEST_F(SampleRequests, AnOutputFolderThatCannotBeWrittenIsNamedWithTheFile) {
  const std::string out = home_.path() + "/OUTPUT";
  if (geteuid() == 0) {
    fs::remove_all(out);
    fs::create_directory_symlink("/sys", out);
  } else {
    chmod(out.c_str(), 0555);
  }
  for (const char* name : {"SALES BY MAKE", "BUYER LABELS"}) {
    SCOPED_TRACE(name);
    std::string log;
    EXPECT_NE(request(name, log), 0) << log;
    EXPECT_NE(log.find("could not be generated"), std::string::npos) << log;
    EXPECT_NE(log.find(out + "/"), std::string::npos) << log;
  }
  if (geteuid() == 0)
    fs::remove(out);
  else
    chmod(out.c_str(), 0755);
}

// A headless run has nobody to ask: an asked line runs with the value it has, an optional one without a
// value is left out, and a required one without a value fails the run, saying why in the command row.
TEST_F(SampleRequests, AskedLinesRunUnattendedWithTheValuesTheyHave) {
  auto asked = [](const char* key, const char* value, bool required) {
    model::FilterLine l;
    l.key = key;
    l.negation = "Is";
    l.opr = "Equal to";
    l.value = value;
    l.modify = "Val";
    l.required = required;
    l.asked = true;
    return l;
  };
  struct Case {
    const char* name;
    const char* make;  // the stored value of the required line
    int status;
    const char* error;  // in the command row
  } cases[] = {
      {"a stored value", "Audi", 0, ""},
      {"no value", "(ask at runtime)", 1, "Required Ask at Runtime"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installation home;
    const std::string table = home.path() + "/ASKED.DBF", csv = home.path() + "/OUTPUT/INSTOCK.CSV";
    addFilterLines(home.path(), "CARS IN STOCK",
                   {asked("Model", "(ask [optional])", false), asked("Make", c.make, true)});
    runRowTable(table, "CARS IN STOCK");
    std::string log;
    EXPECT_EQ(runAsAdmin(home, "--batch " + table + " REQUEST", log), c.status) << log;
    std::shared_ptr<rt::Table> t = rt::Table::open(table);
    const rt::Value error = t->get(t->record(1), t->fieldIndex("error"));
    EXPECT_NE(error.asString().find(c.error), std::string::npos) << error.asString() << "\n" << log;
    if (c.status != 0) {
      EXPECT_FALSE(fs::exists(csv)) << log;
      continue;
    }
    ASSERT_TRUE(fs::exists(csv)) << log;
    std::istringstream rows(readAll(csv));
    std::string line;
    ASSERT_TRUE(std::getline(rows, line)) << "the heading row";
    size_t cars = 0;
    for (; std::getline(rows, line); ++cars) EXPECT_EQ(line.rfind("\"Audi\"", 0), 0u) << line;
    EXPECT_GT(cars, 0u) << "the stored value selected cars, and the optional line left none out";
  }
}

// A request that is not there: the run says so and fails, and the installation keeps its tables (only the
// message rows the message service adds when it first shows a message, and the support page every start
// writes, may be new).
TEST_F(SampleRequests, ARequestThatIsNotThereFailsAndChangesNothing) {
  auto files = [&] {
    std::map<std::string, std::string> all;
    for (const auto& e : fs::recursive_directory_iterator(home_.path())) {
      const std::string rel = fs::relative(e.path(), home_.path()).string();
      if (e.is_regular_file() && !rel.starts_with("DBFS/VXMSGSVC.") && rel != "support.htm" && rel != "run.log")
        all[rel] = readAll(e.path().string());
    }
    return all;
  };
  const auto before = files();
  std::string log;
  EXPECT_NE(request("NO SUCH REQUEST", log), 0) << log;
  EXPECT_NE(log.find("Could not find Request NO SUCH REQUEST."), std::string::npos) << log;
  const auto after = files();
  for (const auto& [file, bytes] : before) {
    auto it = after.find(file);
    EXPECT_TRUE(it != after.end() && it->second == bytes) << file << " changed";
  }
  for (const auto& [file, bytes] : after) EXPECT_TRUE(before.count(file)) << file << " is new";
}

// A machine where no printer was ever set up: a private CUPS daemon without any queue. Report and label
// requests whose output is a file run as they do with a printer, laid out on the paper of the paper table;
// the same requests sent to the printer fail at their print step without a job, and sent to the screen a
// headless run says that a preview needs a screen and fails.
class SampleRequestsWithoutAPrinter : public SampleRequests {
 protected:
  static void SetUpTestSuite() { cups_ = new plat::testing::PrivateCups(plat::testing::PrivateCups::Queues::None); }

  // Runs the request as the one row of a command table of the caller's own, sent to `sendto`.
  int requestTo(const std::string& name, const std::string& sendto, std::string& log) {
    const std::string table = home_.path() + "/ONEROW.DBF";
    fs::remove(table);
    {
      std::shared_ptr<rt::Table> t = rt::Table::create(table, shell::batchFields());
      std::string row = t->blankRecord();
      for (auto [field, value] : {std::pair{"request", name}, {"action", "RUN"}, {"user_id", "ADMIN"}, {"sendto", sendto}})
        t->put(row, t->fieldIndex(field), rt::Value::text(value));
      t->append(row);
    }
    return runWith("--batch " + table + " REQUEST", log);
  }

  static size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
  }
};

TEST_F(SampleRequestsWithoutAPrinter, ReportAndLabelFilesAreWritten) {
  struct Case {
    const char* request;
    const char* file;
  } cases[] = {
      {"SALES BY MAKE", "SALESMAKE.PDF"},
      {"MODEL SUMMARY", "MODELSUMMARY.PDF"},
      {"BUYER LABELS", "BUYERLABELS.PDF"},
      {"BIG SALES 2025", "BIGSALES.HTM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    std::string log;
    ASSERT_EQ(request(c.request, log), 0) << log;
    EXPECT_EQ(log.find("There Are no printers"), std::string::npos) << log;
    ASSERT_TRUE(fs::exists(home_.path() + "/OUTPUT/" + c.file)) << log;
    EXPECT_EQ(check(c.request, c.file), "OK");
  }

  // The labels are laid out on the paper table's first paper, Letter: its 11 inches less the format's top
  // margin of half an inch take ten rows of labels one inch high, three across.
  std::shared_ptr<rt::Table> buyers = rt::Table::open(home_.path() + "/SAMPLE/BUYERS.DBF");
  const int region = buyers->fieldIndex("region");
  int labels = 0;
  for (uint32_t r = 1; r <= buyers->recordCount(); ++r)
    labels += buyers->get(buyers->record(r), region).asString().starts_with("Wales");
  const std::string info = kvtest::programOutput("pdfinfo", {home_.path() + "/OUTPUT/BUYERLABELS.PDF"});
  EXPECT_NE(info.find("612 x 792 pts"), std::string::npos) << info;
  const size_t pages = info.find("Pages:");
  ASSERT_NE(pages, std::string::npos) << info;
  EXPECT_EQ(std::stoi(info.substr(pages + 6)), (labels + 29) / 30) << labels << " labels";
}

// The report sent to each file destination besides PDF (the request's stored send-to): each file read back by
// a reader of its own, the grand total against SQLite's sum over the sample tables, the pictures' pages
// against the PDF's.
TEST_F(SampleRequestsWithoutAPrinter, EachFileDestinationWritesItsFile) {
  auto sendTo = [&](const std::string& kind, const std::string& file) {
    std::shared_ptr<rt::Table> t = rt::Table::open(home_.path() + "/DBFS/VXREQMAS.DBF");
    const int name = t->fieldIndex("rq_name"), to = t->fieldIndex("out_sendto"), named = t->fieldIndex("out_file");
    for (uint32_t r = 1; r <= t->recordCount(); ++r) {
      std::string row(t->record(r), static_cast<size_t>(t->recordLength()));
      if (rt::chars::trimRight(t->get(row.data(), name).asString()) != "SALES BY MAKE") continue;
      t->put(row, to, rt::Value::text(kind));
      t->put(row, named, rt::Value::text(file));
      t->writeRecord(r, row);
      return;
    }
    FAIL() << "no stored SALES BY MAKE";
  };
  std::string log;
  ASSERT_EQ(request("SALES BY MAKE", log), 0) << log;
  const std::string info = kvtest::programOutput("pdfinfo", {home_.path() + "/OUTPUT/SALESMAKE.PDF"});
  ASSERT_NE(info.find("Pages:"), std::string::npos) << info;
  const int pages = std::stoi(info.substr(info.find("Pages:") + 6));
  struct Case {
    const char* sendto;
    const char* stored;  // the request's output file
    const char* file;    // the file written: the stored name with the destination's extension
    bool columns;        // the report's columns read back (reportcolumns.py)
  } cases[] = {{"RTF", "SALESMAKE.PDF", "SALESMAKE.RTF", true},   {"ODT", "SALESMAKE.PDF", "SALESMAKE.ODT", true},
               {"ODS", "SALESMAKE.PDF", "SALESMAKE.ODS", true},   {"XLS", "SALESMAKE.XLSX", "SALESMAKE.XLSX", true},
               {"TIF", "SALESMAKE.PDF", "SALESMAKE.TIF", false},  {"JPG", "SALESMAKE.PDF", "SALESMAKE_1.JPG", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sendto);
    sendTo(c.sendto, c.stored);
    ASSERT_EQ(request("SALES BY MAKE", log), 0) << log;
    const std::string file = home_.path() + "/OUTPUT/" + c.file;
    ASSERT_TRUE(fs::exists(file)) << log;
    if (std::string(c.sendto) != "XLS") {
      EXPECT_EQ(kvtest::runPython(std::string(KV_TEST_DIR) + "/samples/destinations.py",
                                  {c.sendto, file, home_.path() + "/SAMPLE", std::to_string(pages)})
                    .output,
                "OK\n");
    }
    // Headings above their values, the grand total's caption on its row, amounts as numbers with their
    // picture, and in a text document each amount at the right tab stop of its column.
    if (c.columns) {
      EXPECT_EQ(kvtest::runPython(std::string(KV_TEST_DIR) + "/samples/reportcolumns.py",
                                  {c.sendto, file, home_.path() + "/SAMPLE"})
                    .output,
                "OK\n");
    }
  }
  // A spreadsheet program reads the OpenDocument spreadsheet.
  const kvtest::ProgramRun converted =
      kvtest::runProgram("ssconvert", {home_.path() + "/OUTPUT/SALESMAKE.ODS", home_.path() + "/OUTPUT/ods.csv"});
  EXPECT_TRUE(converted.ok()) << converted.output;
}

TEST_F(SampleRequestsWithoutAPrinter, ToThePrinterOrTheScreenTheRunFails) {
  struct Case {
    const char* request;
    const char* sendto;
    const char* message;  // the beginning of the one message that says why
  } cases[] = {
      {"SALES BY MAKE", "PRINTER", "There Are no printers installed."},
      {"BUYER LABELS", "PRINTER", "There Are no printers installed."},
      {"SALES BY MAKE", "SCREEN", "A preview needs a screen"},
      {"BUYER LABELS", "SCREEN", "A preview needs a screen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.request) + " to " + c.sendto);
    std::string log;
    EXPECT_EQ(requestTo(c.request, c.sendto, log), 1) << log;
    // Once in the log, and repeated on the error output of the failed run.
    EXPECT_EQ(count(log, "message " + std::string(c.message)), 2u) << log;
    EXPECT_EQ(count(log, "kelvane: message " + std::string(c.message)), 1u) << log;
    EXPECT_EQ(log.find("Class definition"), std::string::npos) << log;
  }
  EXPECT_EQ(cups_->log().find("[Job "), std::string::npos) << "no job reached the print system:\n" << cups_->log();
}

}  // namespace
}  // namespace app
