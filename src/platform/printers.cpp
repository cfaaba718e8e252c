#include "platform/printers.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <mutex>
#include <utility>

#include "platform/papers.h"
#include "reports/document.h"
#include "runtime/error.h"

namespace plat {

namespace {

bool sameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

struct Installed {
  std::mutex lock;
  std::shared_ptr<Printers> printers;
};

Installed& installed() {
  static Installed i;
  return i;
}

}  // namespace

JobOptions jobOptions(const PrinterSetup& setup, std::string title) {
  JobOptions o;
  o.title = std::move(title);
  o.copies = setup.copies;
  o.duplex = setup.duplex;
  o.color = setup.color;
  o.tray = setup.tray;
  return o;
}

Printers::~Printers() = default;

std::optional<PrinterInfo> Printers::find(const std::string& name) {
  if (name.empty()) return std::nullopt;
  for (PrinterInfo& p : list())
    if (sameName(p.name, name)) return std::move(p);
  return std::nullopt;
}

Printers& printers() {
  Installed& i = installed();
  std::lock_guard guard(i.lock);
  if (!i.printers) i.printers = systemPrinters();
  return *i.printers;
}

UsePrinters::UsePrinters(std::shared_ptr<Printers> replacement) {
  Installed& i = installed();
  std::lock_guard guard(i.lock);
  previous_ = std::exchange(i.printers, std::move(replacement));
}

UsePrinters::~UsePrinters() {
  Installed& i = installed();
  std::lock_guard guard(i.lock);
  i.printers = std::move(previous_);
}

std::string withoutLogin(const std::string& address) {
  size_t scheme = address.find("://");
  if (scheme == std::string::npos) return address;
  size_t hostStart = scheme + 3;
  size_t hostEnd = address.find_first_of("/?#", hostStart);
  size_t at = address.rfind('@', hostEnd == std::string::npos ? std::string::npos : hostEnd);
  if (at == std::string::npos || at < hostStart) return address;
  return address.substr(0, hostStart) + address.substr(at + 1);
}

// ---- printers given by a test ----

FakePrinters::FakePrinters(std::vector<PrinterInfo> printers, std::string defaultPrinter)
    : printers_(std::move(printers)), default_(std::move(defaultPrinter)) {
  std::sort(printers_.begin(), printers_.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  for (PrinterInfo& p : printers_) p.isDefault = sameName(p.name, default_);
}

std::vector<PrinterInfo> FakePrinters::list() { return printers_; }

std::string FakePrinters::defaultPrinter() {
  for (const PrinterInfo& p : printers_)
    if (p.isDefault) return p.name;
  return {};
}

const PrinterInfo& FakePrinters::taking(const std::string& printer) const {
  for (const PrinterInfo& p : printers_)
    if (sameName(p.name, printer)) {
      if (!p.reachable) throw PrinterError("The printer " + p.name + " is not ready.");
      return p;
    }
  throw PrinterError("The printer " + printer + " is not installed.");
}

void FakePrinters::printRaw(const std::string& printer, const std::string& bytes, const JobOptions& options) {
  jobs_.push_back({Job::Kind::Raw, taking(printer).name, bytes, 0, options});
}

void FakePrinters::printText(const std::string& printer, const std::string& file, const JobOptions& options) {
  const std::string& name = taking(printer).name;
  std::ifstream in(file, std::ios::binary);
  if (!in) throw rt::Error(rt::err::FileNotFound, file);
  jobs_.push_back({Job::Kind::Text, name, std::string(std::istreambuf_iterator<char>(in), {}), 0, options});
}

void FakePrinters::printDocument(const std::string& printer, const rpt::Document& document, const JobOptions& options) {
  Job job{Job::Kind::Document, taking(printer).name, {}, static_cast<int>(document.pages.size()), options};
  for (const rpt::Page& page : document.pages)
    for (const rpt::Item& item : page.items)
      if (item.kind == rpt::Item::Kind::Text) job.data += item.text + "\n";
  jobs_.push_back(std::move(job));
}

PrinterInfo fakePrinter(std::string name, std::vector<int> paperCodes, bool reachable) {
  PrinterInfo p;
  p.name = std::move(name);
  p.description = p.name;
  p.port = "fake:/" + p.name;
  p.reachable = reachable;
  for (int code : paperCodes) {
    const Paper* paper = paperByCode(code);
    if (!paper) continue;
    // The paper's short name: its table name up to the first colon or comma ("A4", "Envelope #10").
    std::string shortName(paper->name.substr(0, paper->name.find_first_of(":,")));
    p.papers.push_back({shortName, paper->width, paper->height, code});
  }
  if (!p.papers.empty()) p.defaultPaper = p.papers.front();
  return p;
}

}  // namespace plat
