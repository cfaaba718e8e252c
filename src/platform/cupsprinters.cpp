// The machine's printers: the CUPS queues as Qt print support lists them, with what Qt does not say (the
// device address, whether a queue takes jobs, its trays) from the CUPS library. Raw and text jobs go
// through the CUPS library; reports through the report engine's printer job. No outside command is run.

#include <cups/cups.h>

#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/paperpage.h"
#include "platform/papers.h"
#include "platform/printers.h"
#include "platform/qtprintsetup.h"
#include "reports/command.h"
#include "reports/document.h"
#include "reports/painter.h"
#include "runtime/error.h"

namespace plat {

namespace {

// What the CUPS library says of one queue.
struct QueueState {
  // Stays empty when CUPS reports no address; withoutLogin is applied before it is stored.
  std::string deviceUri;
  bool accepting = true;
  bool stopped = false;
  bool offline = false;
  std::vector<std::string> trays;
};

// Asks CUPS about its queues and keys the answers by queue name, the key list() uses to join them
// with Qt's printers. Everything is copied into strings, so nothing in the map points into CUPS
// memory after the frees.
std::map<std::string, QueueState> queueStates() {
  std::map<std::string, QueueState> states;
  cups_dest_t* dests = nullptr;
  int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  for (int i = 0; i < count; ++i) {
    cups_dest_t* d = &dests[i];
    // An instance is a saved set of options for a queue that is also listed by itself, so counting
    // it would repeat the queue.
    if (d->instance) continue;
    QueueState s;
    // An option the queue lacks reads as empty text. The tests below then lean towards a working
    // printer: a missing accepting flag counts as accepting, and a missing state as not stopped.
    auto option = [d](const char* name) {
      const char* v = cupsGetOption(name, d->num_options, d->options);
      return std::string(v ? v : "");
    };
    s.deviceUri = withoutLogin(option("device-uri"));
    s.accepting = option("printer-is-accepting-jobs") != "false";
    s.stopped = option("printer-state") == "5";
    // The reasons come as one list in a single text, so the word is searched for anywhere within
    // it.
    s.offline = option("printer-state-reasons").find("offline") != std::string::npos;
    // Without this information the queue merely has no trays. The attribute found belongs to the
    // info, so its texts are copied before that is freed.
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, d)) {
      if (ipp_attribute_t* sources = cupsFindDestSupported(CUPS_HTTP_DEFAULT, d, info, "media-source"))
        for (int v = 0; v < ippGetCount(sources); ++v)
          if (const char* tray = ippGetString(sources, v, nullptr)) s.trays.emplace_back(tray);
      cupsFreeDestInfo(info);
    }
    states.emplace(d->name, std::move(s));
  }
  cupsFreeDests(count, dests);
  return states;
}

PrinterPaper paperOf(const QPageSize& size) {
  PrinterPaper p;
  p.name = size.key().toStdString();
  p.width = pageWidthUnits(size);
  p.height = pageHeightUnits(size);
  // A size without a known code gives 0 here and is recorded as kOtherPaper, keeping its real
  // width and height.
  int code = paperCodeForSize(p.width, p.height);
  p.code = code ? code : kOtherPaper;
  return p;
}

// The result is the keyword CUPS expects for its sides option.
const char* sides(PrinterSetup::Duplex d) {
  switch (d) {
    case PrinterSetup::Duplex::LongEdge: return "two-sided-long-edge";
    case PrinterSetup::Duplex::ShortEdge: return "two-sided-short-edge";
    case PrinterSetup::Duplex::None: break;
  }
  return "one-sided";
}

// Printers as CUPS and Qt see them, asked anew on each call since the class holds no fields. All
// three print methods pass through taking() before a job is made; raw and text jobs then share
// submit(), while documents are painted through Qt.
class SystemPrinters : public Printers {
 public:
  // Qt decides which printers appear, and CUPS only adds to them. A printer that CUPS does not
  // name keeps an empty port and no trays, and its reachability rests on Qt's state alone.
  std::vector<PrinterInfo> list() override {
    rpt::ensureGui();
    std::map<std::string, QueueState> states = queueStates();
    std::vector<PrinterInfo> out;
    for (const QPrinterInfo& qi : QPrinterInfo::availablePrinters()) {
      PrinterInfo p;
      p.name = qi.printerName().toStdString();
      p.description = qi.description().toStdString();
      p.location = qi.location().toStdString();
      p.isDefault = qi.isDefault();
      for (const QPageSize& size : qi.supportedPageSizes()) p.papers.push_back(paperOf(size));
      p.defaultPaper = paperOf(qi.defaultPageSize());
      // True as soon as one supported mode is long-edge duplex; the next loop finds colour in the
      // same way.
      for (QPrinter::DuplexMode m : qi.supportedDuplexModes()) p.duplex = p.duplex || m == QPrinter::DuplexLongSide;
      for (QPrinter::ColorMode m : qi.supportedColorModes()) p.color = p.color || m == QPrinter::Color;
      bool working = qi.state() != QPrinter::Aborted && qi.state() != QPrinter::Error;
      auto state = states.find(p.name);
      if (state != states.end()) {
        p.port = state->second.deviceUri;
        p.trays = state->second.trays;
        // Every condition must hold: a queue that Qt finds healthy is still unreachable when it
        // rejects jobs, is stopped or is offline.
        working = working && state->second.accepting && !state->second.stopped && !state->second.offline;
      }
      p.reachable = working;
      out.push_back(std::move(p));
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return out;
  }

  // Asks the CUPS library alone: no application object is needed for it.
  bool any() override {
    cups_dest_t* dests = nullptr;
    int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    bool found = false;
    for (int i = 0; i < count && !found; ++i) found = dests[i].instance == nullptr;
    cupsFreeDests(count, dests);
    return found;
  }

  std::string defaultPrinter() override {
    rpt::ensureGui();
    return QPrinterInfo::defaultPrinterName().toStdString();
  }

  void printRaw(const std::string& printer, const std::string& bytes, const JobOptions& options) override {
    submit(printer, bytes, CUPS_FORMAT_RAW, options);
  }

  // Reads the whole file in binary mode, so its bytes go out unaltered. The file is opened before
  // the printer is checked, so with both missing the error is FileNotFound.
  void printText(const std::string& printer, const std::string& file, const JobOptions& options) override {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw rt::Error(rt::err::FileNotFound, file);
    submit(printer, std::string(std::istreambuf_iterator<char>(in), {}), CUPS_FORMAT_TEXT, options);
  }

  void printDocument(const std::string& printer, const rpt::Document& document, const JobOptions& options) override {
    std::string name = taking(printer);
    rpt::ensureGui();
    // A printer made for the queue prints through Qt's CUPS engine; without one Qt would hand the job to an
    // outside command, which is never done here.
    QPrinter qp(QPrinterInfo::printerInfo(QString::fromStdString(name)), QPrinter::HighResolution);
    // Qt can quietly fall back to another output format or printer, so both are compared before
    // anything is painted.
    if (qp.outputFormat() != QPrinter::NativeFormat || qp.printerName().toStdString() != name)
      throw PrinterError("Qt print support cannot reach the printer " + name + ".");
    qp.setDocName(QString::fromStdString(options.title));
    PrinterSetup setup;
    setup.printer = name;
    setup.copies = options.copies;
    setup.duplex = options.duplex;
    setup.color = options.color;
    setup.tray = options.tray;
    applySetup(qp, setup);
    rpt::ReportCommand command;
    command.target = rpt::ReportCommand::Target::Printer;
    command.printer = name;
    command.copies = options.copies;
    rpt::PrintJob job;
    // The job works on a printer it is only pointed to; qp is declared first and so outlives it.
    job.usePrinter(&qp);
    try {
      job.print(document, command);
      // Closing stays inside the try, so that a report error raised on finishing also reaches the
      // caller as a PrinterError.
      job.close();
    } catch (const rt::Error& e) {
      throw PrinterError(e.message());
    }
  }

 private:
  // The queue's name as CUPS spells it, when it takes jobs.
  std::string taking(const std::string& printer) {
    // Tells a missing printer from one that is installed but not ready. The name returned, not the
    // caller's, is what the jobs use.
    auto info = find(printer);
    if (!info) throw PrinterError("The printer " + printer + " is not installed.");
    if (!info->reachable) throw PrinterError("The printer " + info->name + " is not ready.");
    return info->name;
  }

  // Sends one document as one job, in the order CUPS needs: create the job, start the document,
  // write the data, finish. PrinterError reports the step that failed.
  void submit(const std::string& printer, const std::string& data, const char* format, const JobOptions& o) {
    std::string name = taking(printer);
    cups_option_t* opts = nullptr;
    int n = 0;
    // Each call returns the new option count and may move the array, so both are passed along.
    // Copies of 0 or less are sent as 1.
    n = cupsAddIntegerOption("copies", std::max(1, o.copies), n, &opts);
    n = cupsAddOption("sides", sides(o.duplex), n, &opts);
    // With Default nothing is sent, which leaves the choice to the queue; an empty tray name below
    // works alike.
    if (o.color != PrinterSetup::Color::Default)
      n = cupsAddOption("print-color-mode", o.color == PrinterSetup::Color::Monochrome ? "monochrome" : "color", n, &opts);
    if (!o.tray.empty()) n = cupsAddOption("media-source", o.tray.c_str(), n, &opts);
    int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.c_str(), o.title.c_str(), n, opts);
    // The options are freed before the first check, so none of the throws below can leak them.
    cupsFreeOptions(n, opts);
    auto failed = [&](const std::string& what) {
      return PrinterError("The printer " + name + " did not take the job (" + what + "): " + cupsLastErrorString());
    };
    if (job == 0) throw failed("creating it");
    // The final 1 marks this as the job's last document. CONTINUE means that the server is ready
    // for data.
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.c_str(), job, o.title.c_str(), format, 1) != HTTP_STATUS_CONTINUE) {
      // The job already exists at this point, so it is cancelled rather than left in the queue
      // without a document.
      cupsCancelJob2(CUPS_HTTP_DEFAULT, name.c_str(), job, 0);
      throw failed("starting it");
    }
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, data.data(), data.size()) != HTTP_STATUS_CONTINUE) {
      // The open document request is ended first, which frees the connection for the cancel
      // request.
      cupsFinishDocument(CUPS_HTTP_DEFAULT, name.c_str());
      cupsCancelJob2(CUPS_HTTP_DEFAULT, name.c_str(), job, 0);
      throw failed("sending it");
    }
    // The server answers for the document as a whole only here, so successful writes alone do not
    // mean that the job was taken.
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, name.c_str()) != IPP_STATUS_OK) throw failed("ending it");
  }
};

}  // namespace

std::unique_ptr<Printers> systemPrinters() { return std::make_unique<SystemPrinters>(); }

}  // namespace plat
