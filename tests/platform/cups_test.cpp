// The machine's printers against a real CUPS daemon that the test starts on a configuration folder and
// socket of its own, with the cups-pdf virtual printer as its default queue "KvPdf" and a second one named
// as the character device port "LPT1". What the printer makes is read back from its PDF files.
//
// cups-pdf runs only under a daemon started as root (its backend is root's alone), and writes its files
// into the job owner's ~/PDF, the place its system-wide configuration names; the test removes what it
// finds there. A test fails, saying why, when the daemon cannot be started.

#include <cups/cups.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "../runtime/table/tempdir.h"
#include "platform/printers.h"
#include "platform/printerservices.h"
#include "platformtesting.h"
#include "reports/document.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"

extern char** environ;

namespace plat {
namespace {

namespace fs = std::filesystem;

constexpr int kWaitMs = 60000;  // the most a daemon start or a job may take before the test gives up

// Waits for a file whose name contains `part` to be written and closed in `folder`; its path, or empty.
std::string waitForFile(const fs::path& folder, const std::string& part, int events) {
  int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return {};
  inotify_add_watch(fd, folder.c_str(), static_cast<uint32_t>(events));
  auto present = [&]() -> std::string {
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().filename().string().find(part) != std::string::npos) return e.path().string();
    return {};
  };
  std::string found;
  while ((found = present()).empty()) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, kWaitMs) <= 0) break;
    char buf[4096];
    while (read(fd, buf, sizeof buf) > 0) {
    }
  }
  close(fd);
  return found;
}

// The text of a PDF file, pages ended by form feeds.
std::string pdfText(const std::string& file) { return testing::output("pdftotext '" + file + "' -"); }

class PrivateCups {
 public:
  PrivateCups() {
    if (geteuid() != 0) {
      problem_ = "the test starts cupsd as root (the cups-pdf backend runs only so); run it as root";
      return;
    }
    const char* cupsd = "/usr/sbin/cupsd";
    if (access(cupsd, X_OK) != 0) {
      problem_ = "cupsd is not installed (scripts/install-deps installs cups-daemon and printer-driver-cups-pdf)";
      return;
    }
    const char* ppd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
    if (access(ppd, R_OK) != 0 || access("/usr/lib/cups/backend/cups-pdf", F_OK) != 0) {
      problem_ = "the cups-pdf printer is not installed (printer-driver-cups-pdf)";
      return;
    }
    const std::string d = dir_.path();
    chmod(d.c_str(), 0755);  // the filters run as the daemon's user
    for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log", "ppd"}) fs::create_directories(d + "/" + sub);
    fs::copy_file(ppd, d + "/ppd/KvPdf.ppd");
    fs::copy_file(ppd, d + "/ppd/LPT1.ppd");
    std::ofstream(d + "/cups-files.conf") << "ServerRoot " << d << "\nRequestRoot " << d << "/spool\nTempDir " << d
                                          << "/spool/tmp\nCacheDir " << d << "/cache\nStateDir " << d
                                          << "/state\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\nErrorLog " << d
                                          << "/log/error_log\nAccessLog " << d << "/log/access_log\nPageLog " << d
                                          << "/log/page_log\nPrintcap " << d << "/printcap\nSystemGroup root\n"
                                          << "Sandboxing Relaxed\n";
    std::ofstream(d + "/cupsd.conf") << "Listen " << socket() << "\nLogLevel info\nBrowsing No\nDefaultShared No\n"
                                     << "WebInterface No\nErrorPolicy abort-job\n"
                                     << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                     << "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    // Text is turned into PostScript by pdftocairo, which keeps it readable in the PDF cups-pdf makes.
    auto queue = [](const char* tag, const char* name) {
      return std::string("<") + tag + " " + name + ">\nInfo Kelvane test printer " + name +
             "\nDeviceURI cups-pdf:/\nState Idle\nAccepting Yes\nShared No\nOption pdftops-renderer pdftocairo\n</" +
             tag + ">\n";
    };
    std::ofstream(d + "/printers.conf") << queue("DefaultPrinter", "KvPdf") << queue("Printer", "LPT1");

    std::string c = d + "/cupsd.conf", s = d + "/cups-files.conf";
    std::vector<char*> argv = {const_cast<char*>(cupsd), const_cast<char*>("-f"), const_cast<char*>("-c"), c.data(),
                               const_cast<char*>("-s"), s.data(), nullptr};
    if (posix_spawn(&pid_, cupsd, nullptr, nullptr, argv.data(), environ) != 0) {
      pid_ = 0;
      problem_ = "cupsd could not be started";
      return;
    }
    if (waitForFile(d, "cups.sock", IN_CREATE).empty()) {
      problem_ = "cupsd did not open its socket: " + testing::readAll(d + "/log/error_log");
      return;
    }
    setenv("CUPS_SERVER", socket().c_str(), 1);
    cupsSetServer(socket().c_str());  // also where an earlier daemon of this process was
    // The folder cups-pdf writes into: ~/PDF of the job's owner.
    const passwd* pw = getpwuid(geteuid());
    output_ = fs::path(pw && pw->pw_dir ? pw->pw_dir : "/root") / "PDF";
    fs::create_directories(output_);
  }

  ~PrivateCups() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    unsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
  }

  const std::string& problem() const { return problem_; }
  std::string socket() const { return dir_.path() + "/cups.sock"; }
  std::string log() const { return testing::readAll(dir_.path() + "/log/error_log"); }

  // The text of the PDF file the printer made for the job of this title, which is then removed.
  std::string printed(const std::string& title) {
    std::string file = waitForFile(output_, title, IN_CLOSE_WRITE | IN_MOVED_TO);
    if (file.empty()) return "(no file came out; the daemon's log:)\n" + log();
    std::string text = pdfText(file);
    fs::remove(file);
    return text;
  }

 private:
  rt::testing::TempDir dir_;
  pid_t pid_ = 0;
  std::string problem_;
  fs::path output_;
};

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
  EXPECT_EQ(names, (std::vector<std::string>{"KvPdf", "LPT1"}));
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
