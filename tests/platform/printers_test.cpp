// The printer services over printers given by the test: the list and the default, printer tags written
// and read back, damaged and unknown tags, the device-mode queries and the printer dialog, jobs with their
// options, the character devices, and the paper table as page sizes.

#include <gtest/gtest.h>

#include <QPageSize>
#include <fstream>

#include "../runtime/table/tempdir.h"
#include "platform/paperpage.h"
#include "platform/papers.h"
#include "platform/printers.h"
#include "platform/printerservices.h"
#include "platform/printertag.h"
#include "reports/document.h"
#include "runtime/expr/expr.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"

namespace plat {
namespace {

class PrintersTest : public ::testing::Test {
 protected:
  PrintersTest() {
    t->setHost(host);
    PrinterInfo b = fakePrinter("B", {1, 9, 8});
    b.trays = {"tray-1", "tray-2"};
    b.duplex = true;
    fake = std::make_shared<FakePrinters>(std::vector<PrinterInfo>{b, fakePrinter("A", {9, 1}), fakePrinter("lpt1")}, "A");
    use = std::make_unique<UsePrinters>(fake);
  }

  std::vector<std::string> messages() const { return host->texts(rt::Shown::Kind::Message); }

  PrinterSetup bA4Landscape() const {
    PrinterSetup s;
    s.printer = "B";
    s.port = "fake:/B";
    s.paperName = "A4";
    s.paperCode = 9;
    s.paperWidth = 82677;
    s.paperHeight = 116929;
    s.orientation = 2;
    s.copies = 2;
    return s;
  }

  rt::TestRuntime t;
  std::shared_ptr<rt::ScriptedHost> host = std::make_shared<rt::ScriptedHost>();
  std::shared_ptr<FakePrinters> fake;
  std::unique_ptr<UsePrinters> use;
};

TEST_F(PrintersTest, ListsThePrintersWithTheDefaultAndFindsThemInAnyCase) {
  std::vector<std::string> names;
  for (const PrinterInfo& p : printers().list()) names.push_back(p.name + (p.isDefault ? "*" : ""));
  EXPECT_EQ(names, (std::vector<std::string>{"A*", "B", "lpt1"}));
  EXPECT_EQ(printers().defaultPrinter(), "A");
  auto b = printers().find("b");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->name, "B");
  EXPECT_EQ(b->defaultPaper.name, "Letter");
  EXPECT_FALSE(printers().find("C"));

  PrinterSetup d = defaultSetup();
  EXPECT_EQ(d.printer, "A");
  EXPECT_EQ(d.paperCode, 9);  // A's first paper
  EXPECT_EQ(d.orientation, 1);
}

TEST_F(PrintersTest, ATagPairWrittenForAPrinterReadsBackEqual) {
  PrinterSetup s = bA4Landscape();
  PrinterTags tags = printerTags(s);
  EXPECT_EQ(readPrinterTags(tags), s);
  EXPECT_EQ(resolveTags(tags), s);
  EXPECT_TRUE(messages().empty());

  // Every field survives, also values with line ends and backslashes and the other words.
  s.tray = "Manual \\ feed\nslot";
  s.duplex = PrinterSetup::Duplex::ShortEdge;
  s.color = PrinterSetup::Color::Monochrome;
  s.paperName = "Custom size";
  s.paperCode = kOtherPaper;
  s.paperWidth = 12345, s.paperHeight = 67890;
  EXPECT_EQ(readPrinterTags(printerTags(s)), s);

  // Lines may end in CR LF and come in any order; keys of a later version are skipped.
  std::string tag2 = "Kelvane printer settings 2\r\ncopies=3\r\nfuture-key=x\r\norientation=1\r\n";
  PrinterSetup read;
  readDeviceModeTag(tag2, read);
  EXPECT_EQ(read.copies, 3);
  EXPECT_EQ(read.orientation, 1);
}

TEST_F(PrintersTest, ADamagedTagGivesTheDefaultPrinterAndSaysSo) {
  const std::string good1 = destinationTag(bA4Landscape());
  const std::string good2 = deviceModeTag(bA4Landscape());
  struct Case {
    const char* what;
    std::string tag, tag2;
  };
  const Case cases[] = {
      {"foreign text", "\x01\x02 printer driver data", good2},
      {"no version", "Kelvane printer destination\nprinter=B\n", good2},
      {"no printer", "Kelvane printer destination 1\nport=x\n", good2},
      {"line without =", "Kelvane printer destination 1\nprinter B\n", good2},
      {"key twice", "Kelvane printer destination 1\nprinter=B\nprinter=A\n", good2},
      {"bad escape", "Kelvane printer destination 1\nprinter=B\\q\n", good2},
      {"settings as destination", good2, ""},
      {"copies 0", good1, "Kelvane printer settings 1\ncopies=0\n"},
      {"orientation 3", good1, "Kelvane printer settings 1\norientation=3\n"},
      {"paper code 42", good1, "Kelvane printer settings 1\npaper-code=42\n"},
      {"cut number", good1, "Kelvane printer settings 1\ncopies=2x\n"},
      {"one side only", good1, "Kelvane printer settings 1\npaper-width=85000\n"},
      {"unknown duplex", good1, "Kelvane printer settings 1\nduplex=both\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host->clearShown();
    EXPECT_THROW(readPrinterTags({c.tag, c.tag2}), PrinterTagError);
    PrinterSetup s = resolveTags({c.tag, c.tag2});
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find("cannot be read"), std::string::npos) << messages()[0];
    bool destinationDamaged = c.tag != good1;
    if (destinationDamaged) {
      // The default printer, with the settings the good device-mode tag keeps.
      EXPECT_EQ(s.printer, "A");
      if (!c.tag2.empty()) {
        EXPECT_EQ(s.copies, 2);
      }
    } else {
      // The printer named, with its own settings.
      EXPECT_EQ(s.printer, "B");
      EXPECT_EQ(s.copies, 1);
      EXPECT_EQ(s.paperCode, 1);
    }
  }
}

TEST_F(PrintersTest, ATagOfAPrinterNotInstalledGivesTheDefaultPrinter) {
  PrinterSetup gone = bA4Landscape();
  gone.printer = "Gone";
  PrinterSetup s = resolveTags(printerTags(gone));
  EXPECT_EQ(s.printer, "A");
  EXPECT_EQ(s.orientation, 2);  // its settings still stand
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("The printer Gone is not installed"), std::string::npos) << messages()[0];

  // An empty pair is the default printer with its own settings, silently.
  host->clearShown();
  EXPECT_EQ(resolveTags({}), defaultSetup());
  EXPECT_TRUE(messages().empty());
}

TEST_F(PrintersTest, TheDeviceModeQueriesAnswerFromTheTags) {
  std::string tag, tag2;
  ASSERT_TRUE(vxdefprint(tag, tag2));
  EXPECT_EQ(vxqdevname(tag, 2), "A");
  EXPECT_EQ(vxqdevname(tag, 3), "fake:/A");
  EXPECT_EQ(vxqdevmode(tag2, 7), 1);
  EXPECT_EQ(vxqdevmode(tag2, 8), 9);

  PrinterTags b = printerTags(bA4Landscape());
  EXPECT_EQ(vxqdevname(b.destination, 2), "B");
  EXPECT_EQ(vxqdevmode(b.deviceMode, 7), 2);
  EXPECT_EQ(vxqdevmode(b.deviceMode, 8), 9);
  EXPECT_EQ(vxqdevname(b.destination, 5), "");
  EXPECT_EQ(vxqdevmode(b.deviceMode, 1), 0);

  // A size the table has, kept without its code, is given the table's code; one it has not, 256.
  PrinterSetup legal;
  legal.paperWidth = 85000, legal.paperHeight = 140000;
  EXPECT_EQ(vxqdevmode(deviceModeTag(legal), 8), 5);
  legal.paperWidth = 12000;
  EXPECT_EQ(vxqdevmode(deviceModeTag(legal), 8), kOtherPaper);
  EXPECT_TRUE(messages().empty());

  // Without printers the pair stays empty.
  UsePrinters none(std::make_shared<FakePrinters>(std::vector<PrinterInfo>{}, ""));
  tag = "old", tag2 = "old";
  EXPECT_FALSE(vxdefprint(tag, tag2));
  EXPECT_EQ(tag, "");
  EXPECT_EQ(tag2, "");
}

TEST_F(PrintersTest, TheQueriesAreFunctionsOfTheLanguageThatFillTheirArguments) {
  t->names().declarePublic("t1");
  t->names().declarePublic("t2");
  EXPECT_TRUE(rt::Expr::compile("vxdefprint(@t1, @t2)").eval().asLogical());
  EXPECT_EQ(rt::Expr::compile("vxqdevname(t1, 2)").eval().asString(), "A");
  EXPECT_EQ(rt::Expr::compile("vxqdevmode(t2, 8)").eval().asNumber(), 9);
  host->queue(rt::Answer::printerChoice(bA4Landscape()));
  EXPECT_EQ(rt::Expr::compile("vxprintdlg(@t1, @t2)").eval().asNumber(), kDialogChosen);
  EXPECT_EQ(rt::Expr::compile("vxqdevname(t1, 2)").eval().asString(), "B");
}

TEST_F(PrintersTest, ThePrinterDialogStartsOnThePairAndAnswersTheChoice) {
  PrinterTags start = printerTags(defaultSetup());
  std::string tag = start.destination, tag2 = start.deviceMode;

  // Chosen: the pair holds the choice.
  host->queue(rt::Answer::printerChoice(bA4Landscape()));
  EXPECT_EQ(vxprintdlg(tag, tag2), kDialogChosen);
  EXPECT_EQ(readPrinterTags({tag, tag2}), bA4Landscape());
  ASSERT_EQ(host->shown().back().kind, rt::Shown::Kind::PrinterDialog);
  EXPECT_EQ(host->shown().back().text, "A");  // it started on the pair given

  // Cancelled, or a choice of no installed printer: the pair stays as it was.
  const std::string keep1 = tag, keep2 = tag2;
  host->queue(rt::Answer::cancel());
  EXPECT_EQ(vxprintdlg(tag, tag2), kDialogCancelled);
  PrinterSetup ghost = bA4Landscape();
  ghost.printer = "Ghost";
  host->queue(rt::Answer::printerChoice(ghost));
  EXPECT_EQ(vxprintdlg(tag, tag2), kDialogFailed);
  EXPECT_EQ(tag, keep1);
  EXPECT_EQ(tag2, keep2);

  // A pair that is empty, damaged or names a printer not installed: the dialog does not start on it.
  std::string empty1, empty2, bad1 = "junk", bad2 = tag2, gone1 = destinationTag(ghost), gone2 = tag2;
  size_t before = host->shown().size();
  EXPECT_EQ(vxprintdlg(empty1, empty2), kDialogNotOnPair);
  EXPECT_EQ(vxprintdlg(bad1, bad2), kDialogNotOnPair);
  EXPECT_EQ(vxprintdlg(gone1, gone2), kDialogNotOnPair);
  EXPECT_EQ(host->shown().size(), before);

  UsePrinters none(std::make_shared<FakePrinters>(std::vector<PrinterInfo>{}, ""));
  EXPECT_EQ(vxprintdlg(tag, tag2), kDialogFailed);
}

TEST_F(PrintersTest, JobsGoToThePrinterOfTheTagsWithTheirOptions) {
  rpt::Document doc;
  for (int i = 1; i <= 2; ++i) {
    rpt::Page page;
    page.number = i;
    rpt::Item item;
    item.text = "Page " + std::to_string(i);
    page.items.push_back(item);
    doc.pages.push_back(page);
  }
  PrinterSetup s = bA4Landscape();
  s.duplex = PrinterSetup::Duplex::LongEdge;
  s.tray = "tray-2";
  printDocument(doc, printerTags(s), "Sales");
  ASSERT_EQ(fake->jobs().size(), 1u);
  const FakePrinters::Job& job = fake->jobs()[0];
  EXPECT_EQ(job.printer, "B");
  EXPECT_EQ(job.pages, 2);
  EXPECT_EQ(job.data, "Page 1\nPage 2\n");
  EXPECT_EQ(job.options.title, "Sales");
  EXPECT_EQ(job.options.copies, 2);
  EXPECT_EQ(job.options.duplex, PrinterSetup::Duplex::LongEdge);
  EXPECT_EQ(job.options.tray, "tray-2");

  rt::testing::TempDir dir;
  std::ofstream(dir.file("out.txt")) << "line one\nline two\n";
  printTextFile(dir.file("out.txt"), "");
  ASSERT_EQ(fake->jobs().size(), 2u);
  EXPECT_EQ(fake->jobs()[1].kind, FakePrinters::Job::Kind::Text);
  EXPECT_EQ(fake->jobs()[1].printer, "A");
  EXPECT_EQ(fake->jobs()[1].data, "line one\nline two\n");

  // A printer that does not take jobs says so.
  UsePrinters off(std::make_shared<FakePrinters>(std::vector<PrinterInfo>{fakePrinter("Off", {1}, false)}, "Off"));
  EXPECT_THROW(printTextFile(dir.file("out.txt"), ""), PrinterError);
  UsePrinters none(std::make_shared<FakePrinters>(std::vector<PrinterInfo>{}, ""));
  EXPECT_THROW(printDocument(doc, {}), PrinterError);
}

TEST_F(PrintersTest, CharacterDevicesAreTheQueuesOfTheirPortNames) {
  EXPECT_EQ(deviceQueue("LPT 1"), "lpt1");
  EXPECT_EQ(deviceQueue("LPT1:"), "lpt1");
  EXPECT_FALSE(deviceQueue("COM 4"));

  const std::string codes = std::string("\x1b" "E\x1b(s16.66H", 10) + std::string(1, '\0') + "text\f";
  EXPECT_TRUE(printToDevice("LPT 1", codes));
  ASSERT_EQ(fake->jobs().size(), 1u);
  EXPECT_EQ(fake->jobs()[0].kind, FakePrinters::Job::Kind::Raw);
  EXPECT_EQ(fake->jobs()[0].data, codes);  // the bytes as they are

  EXPECT_FALSE(printToDevice("COM 4", codes));
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("The device COM 4 is not available on this platform."), std::string::npos);
  EXPECT_EQ(fake->jobs().size(), 1u);
}

TEST(PrinterAddresses, APortIsShownWithoutTheLoginItsAddressCarries) {
  const std::pair<const char*, const char*> cases[] = {
      {"ipp://printer:s3cret@print.example.test:631/printers/q", "ipp://print.example.test:631/printers/q"},
      {"smb://DOMAIN;anna:pw@server/queue", "smb://server/queue"},
      {"socket://10.0.0.5:9100", "socket://10.0.0.5:9100"},
      {"ipp://host/printers/q?contact=a@b", "ipp://host/printers/q?contact=a@b"},  // an @ past the host stays
      {"cups-pdf:/", "cups-pdf:/"},
  };
  for (const auto& [address, shown] : cases) EXPECT_EQ(withoutLogin(address), shown) << address;
}

TEST(PaperTable, EveryPaperIsAPageSizeOfItsDimensions) {
  ASSERT_EQ(paperTable().size(), 41u);
  // The papers that are Qt's own sizes, and those that keep the table's own dimensions under its name.
  const std::pair<int, QPageSize::PageSizeId> standard[] = {
      {1, QPageSize::Letter}, {3, QPageSize::Tabloid},   {4, QPageSize::Ledger}, {5, QPageSize::Legal},
      {7, QPageSize::ExecutiveStandard}, {8, QPageSize::A3},     {9, QPageSize::A4},     {11, QPageSize::A5},
      {27, QPageSize::EnvelopeDL}, {28, QPageSize::EnvelopeC5}, {37, QPageSize::EnvelopeMonarch}};
  for (const auto& [code, id] : standard) {
    SCOPED_TRACE(code);
    EXPECT_EQ(pageSizeOf(*paperByCode(code)).id(), id);
  }
  for (int code : {20, 22, 24, 25, 26}) {
    SCOPED_TRACE(code);
    QPageSize size = pageSizeOf(*paperByCode(code));
    EXPECT_EQ(size.name().toStdString(), paperByCode(code)->name);
  }
  for (const Paper& p : paperTable()) {
    SCOPED_TRACE(p.name);
    QPageSize size = pageSizeOf(p);
    EXPECT_NEAR(pageWidthUnits(size), p.width, 1);
    EXPECT_NEAR(pageHeightUnits(size), p.height, 1);
    EXPECT_EQ(paperByCode(p.code), &p);
  }
  EXPECT_EQ(paperByCode(0), nullptr);
  EXPECT_EQ(paperByCode(42), nullptr);
  // Sizes back to codes: the first paper of that shape, else turned; a millimetre off still matches.
  EXPECT_EQ(paperCodeForSize(82677, 116929), 9);
  EXPECT_EQ(paperCodeForSize(170000, 110000), 4);
  EXPECT_EQ(paperCodeForSize(116929, 82677), 9);
  EXPECT_EQ(paperCodeForSize(82700, 116900), 9);
  EXPECT_EQ(paperCodeForSize(80000, 100000), 0);
}

}  // namespace
}  // namespace plat
