#pragma once
// The installed printers and print jobs. On this system the printers are the CUPS queues of the machine:
// their names, the default printer, each printer's paper sizes and trays and whether it takes jobs now.
// Jobs go to a printer by name: a rendered report (drawn by the report engine's printer renderer), a text
// file as a job of plain text, or bytes sent as they are (the control codes of a character printer). No
// job starts an outside command. Qt-free; FakePrinters stands in for the machine's printers in tests.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/printertag.h"

namespace rpt {
struct Document;
}

namespace plat {

// A printer that cannot take a job (not installed, not reachable, the print system refused it).
class PrinterError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PrinterPaper {
  std::string name;    // the printer's own name for it ("A4", "Letter", "Env10")
  int width = 0;       // 1/10000 inch, portrait
  int height = 0;
  int code = 0;        // the paper table's code for this size; kOtherPaper when the table has none
};

struct PrinterInfo {
  std::string name;         // the queue name: what jobs and printer tags name
  std::string description;  // what the printer says of itself
  std::string location;
  std::string port;         // where it prints (its device address, without a login)
  bool isDefault = false;
  bool reachable = false;   // takes jobs now: accepting, not stopped, not reported off line
  std::vector<PrinterPaper> papers;
  PrinterPaper defaultPaper;
  std::vector<std::string> trays;
  bool duplex = false;      // can print on both sides
  bool color = false;       // can print in colour
};

// What a job is sent with.
struct JobOptions {
  std::string title = "Kelvane!";  // the job's name in the printer's queue
  int copies = 1;
  PrinterSetup::Duplex duplex = PrinterSetup::Duplex::None;
  PrinterSetup::Color color = PrinterSetup::Color::Default;
  std::string tray;
};

// The options of a job printed with a setup (copies, duplex, colour and tray).
JobOptions jobOptions(const PrinterSetup& setup, std::string title = "Kelvane!");

class Printers {
 public:
  virtual ~Printers();

  // The installed printers, in name order.
  virtual std::vector<PrinterInfo> list() = 0;
  // The printer of this name (printer names are matched without regard to case); nothing when there is none.
  virtual std::optional<PrinterInfo> find(const std::string& name);
  // The default printer's name; empty when there is none.
  virtual std::string defaultPrinter() = 0;
  // Whether any printer is installed; false also when the print system cannot be reached.
  virtual bool any() { return !list().empty(); }

  // Sends bytes to a printer as they are. Throws PrinterError.
  virtual void printRaw(const std::string& printer, const std::string& bytes, const JobOptions& options) = 0;
  // Prints a text file as a job of plain text. Throws PrinterError, or rt::Error when the file cannot be read.
  virtual void printText(const std::string& printer, const std::string& file, const JobOptions& options) = 0;
  // Prints a rendered report, page for page, on its own paper. Throws PrinterError.
  virtual void printDocument(const std::string& printer, const rpt::Document& document, const JobOptions& options) = 0;
};

// The machine's printers through Qt print support and the CUPS library.
std::unique_ptr<Printers> systemPrinters();

// The printers the program uses: the machine's unless a test put others in place.
Printers& printers();

// Puts printers in place of the program's for the life of the object (tests).
class UsePrinters {
 public:
  explicit UsePrinters(std::shared_ptr<Printers> replacement);
  ~UsePrinters();
  UsePrinters(const UsePrinters&) = delete;
  UsePrinters& operator=(const UsePrinters&) = delete;

 private:
  std::shared_ptr<Printers> previous_;
};

// Printers given by a test. Jobs are kept, not printed; a printer that is not reachable refuses them.
class FakePrinters : public Printers {
 public:
  struct Job {
    enum class Kind { Raw, Text, Document } kind;
    std::string printer;
    std::string data;   // Raw: the bytes; Text: the file's text; Document: the text of each item, one a line
    int pages = 0;      // Document
    JobOptions options;
  };

  FakePrinters(std::vector<PrinterInfo> printers, std::string defaultPrinter);

  std::vector<PrinterInfo> list() override;
  std::string defaultPrinter() override;
  void printRaw(const std::string& printer, const std::string& bytes, const JobOptions& options) override;
  void printText(const std::string& printer, const std::string& file, const JobOptions& options) override;
  void printDocument(const std::string& printer, const rpt::Document& document, const JobOptions& options) override;

  const std::vector<Job>& jobs() const { return jobs_; }

 private:
  const PrinterInfo& taking(const std::string& printer) const;

  std::vector<PrinterInfo> printers_;
  std::string default_;
  std::vector<Job> jobs_;
};

// A printer with the papers given by their table codes (the first is its default), for tests.
PrinterInfo fakePrinter(std::string name, std::vector<int> paperCodes = {1, 9}, bool reachable = true);

// A device address without the login it may carry ("ipp://user:secret@host/q" gives "ipp://host/q").
std::string withoutLogin(const std::string& address);

}  // namespace plat
