#pragma once
// A CUPS daemon of a test's own, on a configuration folder and socket of its own, with the cups-pdf virtual
// printer as its default queue "KvPdf", a second one named as the character device port "LPT1" and a
// third, "Closed", that takes no jobs; or, asked for, a daemon without any queue, as on a machine where no
// printer was ever set up. The daemon is stopped when the object goes.
//
// Started by root, the queues print through cups-pdf, which writes its files into the job owner's ~/PDF,
// the place its system-wide configuration names (its backend runs only under a daemon started as root).
// Started by any other user, the daemon runs as that user, and a backend of the test's own under the same
// name turns each job into a PDF file with Ghostscript, as cups-pdf does, in a folder of the daemon's.
// printed() removes what it reads there. problem() says why the daemon could not be started.

#include <cups/cups.h>
#include <poll.h>
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../runtime/table/tempdir.h"
#include "../support/folderwait.h"
#include "../support/programs.h"
#include "platformtesting.h"

namespace plat::testing {

namespace fs = std::filesystem;

// Waits until `found` answers something, asking it again whenever a file in `folder` is made, written or
// moved there; its answer, or empty when nothing came in time.
inline std::string waitFor(const fs::path& folder, const std::function<std::string()>& found) {
  return kvtest::waitInFolder(folder, found);
}

// A PDF file of `folder` whose name contains `part` and that is written to its end.
inline std::string finishedPdf(const fs::path& folder, const std::string& part) {
  for (const auto& e : fs::directory_iterator(folder)) {
    if (e.path().filename().string().find(part) == std::string::npos) continue;
    std::string text = readAll(e.path().string());
    size_t end = text.find_last_not_of(" \r\n");
    if (end != std::string::npos && end >= 4 && text.compare(end - 4, 5, "%%EOF") == 0) return e.path().string();
  }
  return {};
}

// The text of a PDF file, pages ended by form feeds.
inline std::string pdfText(const std::string& file) { return kvtest::programOutput("pdftotext", {file, "-"}); }

class PrivateCups {
 public:
  enum class Queues { Three, None };

  explicit PrivateCups(Queues queues = Queues::Three) {
    const bool root = geteuid() == 0;
    if (kvtest::locateProgram("cupsd").empty()) {
      problem_ = kvtest::notInstalledMessage("cupsd");
      return;
    }
    const char* ppd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
    if (access(ppd, R_OK) != 0 || access("/usr/lib/cups/backend/cups-pdf", F_OK) != 0) {
      problem_ = "the cups-pdf printer is not installed (printer-driver-cups-pdf)";
      return;
    }
    const std::string gs = kvtest::locateProgram("gs");
    if (!root && gs.empty()) {
      problem_ = kvtest::notInstalledMessage("gs");
      return;
    }
    const std::string d = dir_.path();
    chmod(d.c_str(), 0755);  // the filters run as the daemon's user
    for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log", "ppd"}) fs::create_directories(d + "/" + sub);
    std::string serverBin = "/usr/lib/cups";
    if (!root) {
      // The daemon's programs, with the backend cups-pdf replaced by one this user may run.
      serverBin = d + "/bin";
      output_ = d + "/PDF";
      fs::create_directories(serverBin + "/backend");
      fs::create_directories(output_);
      for (const char* sub : {"filter", "cgi-bin", "daemon", "notifier", "monitor", "driver"})
        fs::create_directory_symlink("/usr/lib/cups/" + std::string(sub), serverBin + "/" + sub);
      const std::string backend = serverBin + "/backend/cups-pdf";
      std::ofstream(backend) << "#!/bin/sh\n"
                             << "# job-id user title copies options [file]: the job as a PDF file named after its title.\n"
                             << "[ $# -eq 0 ] && { echo 'file cups-pdf \"Kelvane test PDF\" \"Kelvane test PDF\"'; exit 0; }\n"
                             << "title=$(printf '%s' \"$3\" | tr -c 'A-Za-z0-9._-' '_')\n"
                             << "exec " << gs << " -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -sOutputFile=\""
                             << output_.string() << "/job$1-$title.pdf\" \"${6:--}\"\n";
      chmod(backend.c_str(), 0755);
    }
    fs::copy_file(ppd, d + "/ppd/KvPdf.ppd");
    fs::copy_file(ppd, d + "/ppd/LPT1.ppd");
    std::ofstream(d + "/cups-files.conf") << "ServerRoot " << d << "\nRequestRoot " << d << "/spool\nTempDir " << d
                                          << "/spool/tmp\nCacheDir " << d << "/cache\nStateDir " << d
                                          << "/state\nServerBin " << serverBin << "\nDataDir /usr/share/cups\nErrorLog " << d
                                          << "/log/error_log\nAccessLog " << d << "/log/access_log\nPageLog " << d
                                          << "/log/page_log\nPrintcap " << d << "/printcap\n"
                                          << (root ? "SystemGroup root\n" : "") << "Sandboxing Relaxed\n";
    std::ofstream(d + "/cupsd.conf") << "Listen " << socket() << "\nLogLevel info\nBrowsing No\nDefaultShared No\n"
                                     << "WebInterface No\nErrorPolicy abort-job\n"
                                     << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                     << "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    // Text is turned into PostScript by pdftocairo, which keeps it readable in the PDF cups-pdf makes.
    auto queue = [](const char* tag, const char* name, const char* accepting = "Yes") {
      return std::string("<") + tag + " " + name + ">\nInfo Kelvane test printer " + name +
             "\nDeviceURI cups-pdf:/\nState Idle\nAccepting " + accepting +
             "\nShared No\nOption pdftops-renderer pdftocairo\n</" + tag + ">\n";
    };
    std::ofstream conf(d + "/printers.conf");
    if (queues == Queues::Three)
      conf << queue("DefaultPrinter", "KvPdf") << queue("Printer", "LPT1") << queue("Printer", "Closed", "No");
    conf.close();

    kvtest::RunOptions quiet;
    quiet.log = d + "/log/cupsd.out";
    daemon_ = std::make_unique<kvtest::BackgroundProgram>(
        "cupsd", std::vector<std::string>{"-f", "-c", d + "/cupsd.conf", "-s", d + "/cups-files.conf"}, quiet);
    if (!daemon_->started()) {
      problem_ = daemon_->problem();
      return;
    }
    // Up once it says it takes connections (its socket file is there a moment before).
    auto listening = [this] {
      return log().find("Resuming new connection processing") != std::string::npos ? std::string("yes") : std::string();
    };
    if (waitFor(d + "/log", listening).empty()) {
      problem_ = "cupsd did not start listening: " + readAll(d + "/log/error_log");
      return;
    }
    setenv("CUPS_SERVER", socket().c_str(), 1);
    cupsSetServer(socket().c_str());  // also where an earlier daemon of this process was
    if (root) {
      // The folder cups-pdf writes into: ~/PDF of the job's owner.
      const passwd* pw = getpwuid(geteuid());
      output_ = fs::path(pw && pw->pw_dir ? pw->pw_dir : "/root") / "PDF";
      fs::create_directories(output_);
    }
  }

  ~PrivateCups() {
    daemon_.reset();
    unsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
  }

  const std::string& problem() const { return problem_; }
  std::string socket() const { return dir_.path() + "/cups.sock"; }
  std::string log() const { return readAll(dir_.path() + "/log/error_log"); }

  // The text of the PDF file the printer made for the job of this title, which is then removed.
  std::string printed(const std::string& title) {
    std::string file = waitFor(output_, [&] { return finishedPdf(output_, title); });
    if (file.empty()) return "(no file came out; the daemon's log:)\n" + log();
    std::string text = pdfText(file);
    fs::remove(file);
    return text;
  }

 private:
  rt::testing::TempDir dir_;
  std::unique_ptr<kvtest::BackgroundProgram> daemon_;
  std::string problem_;
  fs::path output_;
};

}  // namespace plat::testing
