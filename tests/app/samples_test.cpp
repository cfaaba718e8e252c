// The sample requests of the bundled installation, each run headless as a user starts it (logged on as
// ADMIN with the installation build's password), its output file read back by a reader of its format and
// compared with what SQLite computes over the same sample tables (samples/samples.py).

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "../platform/privatecups.h"
#include "kelvanerun.h"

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
  int request(const std::string& name, std::string& log) {
    const std::string logFile = home_.path() + "/run.log";
    fs::remove(logFile);
    std::string out;
    int status = runKelvane("--headless --home " + home_.path() + " --log " + logFile + " --user ADMIN REQUEST '" +
                                name + "'",
                            out);
    log = out + home_.read("run.log");
    return status;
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

}  // namespace
}  // namespace app
