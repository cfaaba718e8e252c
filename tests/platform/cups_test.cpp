// The machine's printers against a real CUPS daemon that the test starts itself (privatecups.h): the list,
// and what a report, a text file and raw bytes come out as, read back from the virtual printer's PDF files.
// A test fails, saying why, when the daemon cannot be started.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "platform/printers.h"
#include "platform/printerservices.h"
#include "privatecups.h"
#include "reports/document.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"

namespace plat {
namespace {

using testing::PrivateCups;

class CupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t->setHost(host);
    ASSERT_EQ(cups.problem(), "") << "CUPS could not be started for the test";
  }

  // A title no other test run uses, so that its file is found among those of parallel runs.
  std::string title(const std::string& what) const { return "kv" + std::to_string(getpid()) + what; }
  JobOptions titled(const std::string& what) const {
    JobOptions o;
    o.title = title(what);
    return o;
  }

  rt::TestRuntime t;
  std::shared_ptr<rt::ScriptedHost> host = std::make_shared<rt::ScriptedHost>();
  PrivateCups cups;
  UsePrinters use{systemPrinters()};
};

TEST_F(CupsTest, TheVirtualPrinterIsListedAsTheDefaultWithItsPapers) {
  std::vector<std::string> names;
  for (const PrinterInfo& p : printers().list()) names.push_back(p.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Closed", "KvPdf", "LPT1"}));
  EXPECT_EQ(printers().defaultPrinter(), "KvPdf");
  auto pdf = printers().find("kvpdf");
  ASSERT_TRUE(pdf);
  EXPECT_TRUE(pdf->isDefault);
  EXPECT_TRUE(pdf->reachable);
  EXPECT_EQ(pdf->port, "cups-pdf:/");
  EXPECT_EQ(pdf->defaultPaper.name, "A4");
  EXPECT_EQ(pdf->defaultPaper.code, 9);
  bool letter = false;
  for (const PrinterPaper& p : pdf->papers) letter = letter || (p.code == 1 && p.width == 85000 && p.height == 110000);
  EXPECT_TRUE(letter);

  std::string tag, tag2;
  ASSERT_TRUE(vxdefprint(tag, tag2));
  EXPECT_EQ(vxqdevname(tag, 2), "KvPdf");
  EXPECT_EQ(vxqdevname(tag, 3), "cups-pdf:/");
  EXPECT_EQ(vxqdevmode(tag2, 8), 9);
  EXPECT_EQ(deviceQueue("LPT 1"), "LPT1");
  EXPECT_FALSE(deviceQueue("COM 1"));

  // A queue that takes no jobs is not reachable, and a job for it says so.
  auto closed = printers().find("Closed");
  ASSERT_TRUE(closed);
  EXPECT_FALSE(closed->reachable);
  EXPECT_THROW(printers().printRaw("Closed", "x", {}), PrinterError);
}

TEST_F(CupsTest, AReportATextFileAndRawBytesComeOutOfTheVirtualPrinter) {
  // A rendered report of two pages, through the report engine's printer job.
  rpt::Document doc;
  for (const char* text : {"First page of the sales report", "Second page of the sales report"}) {
    rpt::Page page;
    page.number = static_cast<int>(doc.pages.size()) + 1;
    rpt::Item item;
    item.x = 10000, item.y = 10000, item.w = 60000, item.h = 2500;
    item.text = text;
    item.font.size = 14;
    page.items.push_back(item);
    doc.pages.push_back(page);
  }
  printers().printDocument("KvPdf", doc, titled("report"));
  std::string report = cups.printed(title("report"));
  size_t first = report.find("First page of the sales report");
  size_t second = report.find("Second page of the sales report");
  ASSERT_NE(first, std::string::npos) << report;
  ASSERT_NE(second, std::string::npos) << report;
  EXPECT_NE(report.find('\f', first), std::string::npos);  // each on a page of its own
  EXPECT_LT(report.find('\f', first), second);

  // A text file, as a job of plain text.
  rt::testing::TempDir dir;
  std::ofstream(dir.file("listing.txt")) << "Region   Sales\nNorth    1200\nSouth     850\n";
  printTextFile(dir.file("listing.txt"), "KvPdf", titled("text"));
  std::string text = cups.printed(title("text"));
  for (const char* line : {"Region", "North", "1200", "South", "850"}) EXPECT_NE(text.find(line), std::string::npos) << text;

  // Bytes sent to the device "LPT 1" as they are: here a PostScript program, which the printer runs.
  std::string program = "%!PS\n%%Title: " + title("raw") +
                        "\n/Courier findfont 12 scalefont setfont 72 700 moveto (Raw bytes reached LPT1) show showpage\n";
  EXPECT_TRUE(printToDevice("LPT 1", program, titled("raw")));
  EXPECT_NE(cups.printed(title("raw")).find("Raw bytes reached LPT1"), std::string::npos);
  EXPECT_TRUE(host->texts(rt::Shown::Kind::Message).empty());
}

}  // namespace
}  // namespace plat
