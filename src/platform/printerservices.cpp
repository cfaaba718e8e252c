#include "platform/printerservices.h"

#include <algorithm>
#include <cctype>

#include "platform/papers.h"
#include "reports/engine.h"
#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"

namespace plat {

namespace {

constexpr const char* kDamagedKey = "The printer settings cannot be read";
constexpr const char* kDamagedText = "The printer settings kept here cannot be read (%C%). The default printer is used.";
constexpr const char* kMissingKey = "The printer is not installed";
constexpr const char* kMissingText = "The printer %C% is not installed. The default printer is used.";
constexpr const char* kDeviceKey = "The device is not available";
constexpr const char* kDeviceText = "The device %C% is not available on this platform.";
constexpr const char* kJobKey = "The printer did not take the job";
constexpr const char* kJobText = "The printer did not take the job: %C%";

rt::Value call(const rt::FunctionInfo& fn, std::initializer_list<std::string> texts) {
  std::vector<rt::CallArg> args;
  for (const std::string& t : texts) args.push_back({rt::Value::text(t), nullptr, {}});
  return fn.fn(args);
}

// Tells the user through the message service when the program has one, else in a box.
void tell(const char* key, const char* text, std::string value) {
  std::replace(value.begin(), value.end(), '~', '-');  // "~" would split the message's values
  if (const rt::FunctionInfo* msgsvc = rt::functions().find("MSGSVC")) {
    if (const rt::FunctionInfo* verify = rt::functions().find("MSGSVCVERIFY")) call(*verify, {key, "OK", text, "stop.bmp"});
    call(*msgsvc, {key, value});
    return;
  }
  rt::MessageRequest box;
  box.title = "Kelvane!";
  box.text = text;
  if (auto at = box.text.find("%C%"); at != std::string::npos) box.text.replace(at, 3, value);
  box.icon = rt::Icon::Stop;
  rt::current().host().messageBox(box);
}

// A printer's own settings: its default paper, portrait, one copy.
PrinterSetup setupOf(const PrinterInfo& p) {
  PrinterSetup s;
  s.printer = p.name;
  s.port = p.port;
  s.paperName = p.defaultPaper.name;
  s.paperCode = p.defaultPaper.code;
  s.paperWidth = p.defaultPaper.width;
  s.paperHeight = p.defaultPaper.height;
  s.orientation = 1;
  return s;
}

// The paper code of a setup whose size is known but whose code is not, and the other way round.
void completePaper(PrinterSetup& s) {
  if (s.paperCode == 0 && s.paperWidth > 0 && s.paperHeight > 0) {
    int code = paperCodeForSize(s.paperWidth, s.paperHeight);
    s.paperCode = code ? code : kOtherPaper;
  } else if (const Paper* paper = paperByCode(s.paperCode); paper && s.paperWidth == 0) {
    s.paperWidth = paper->width, s.paperHeight = paper->height;
  }
}

std::string upperNoBlanks(const std::string& s) {
  std::string out;
  for (unsigned char c : s)
    if (!std::isspace(c)) out += static_cast<char>(std::toupper(c));
  while (!out.empty() && out.back() == ':') out.pop_back();
  return out;
}

}  // namespace

PrinterSetup defaultSetup() {
  Printers& all = printers();
  std::string name = all.defaultPrinter();
  if (name.empty()) return {};
  auto info = all.find(name);
  if (!info) return {};
  return setupOf(*info);
}

PrinterSetup resolveTags(const PrinterTags& tags) {
  Printers& all = printers();
  PrinterSetup setup = defaultSetup();
  // The printer: the destination tag's when it reads and is installed.
  if (!tags.destination.empty()) {
    PrinterSetup named;
    try {
      readDestinationTag(tags.destination, named);
      if (auto info = all.find(named.printer)) setup = setupOf(*info);
      else tell(kMissingKey, kMissingText, named.printer);
    } catch (const PrinterTagError& e) {
      tell(kDamagedKey, kDamagedText, e.what());
    }
  }
  // Its settings: the device-mode tag's when it reads, else the printer's own.
  if (!tags.deviceMode.empty()) {
    PrinterSetup settings = setup;
    try {
      readDeviceModeTag(tags.deviceMode, settings);
      completePaper(settings);
      setup = settings;
    } catch (const PrinterTagError& e) {
      tell(kDamagedKey, kDamagedText, e.what());
    }
  }
  return setup;
}

bool vxdefprint(std::string& destination, std::string& deviceMode) {
  PrinterSetup s = defaultSetup();
  if (s.printer.empty()) {
    destination.clear(), deviceMode.clear();
    return false;
  }
  destination = destinationTag(s);
  deviceMode = deviceModeTag(s);
  return true;
}

int vxprintdlg(std::string& destination, std::string& deviceMode) {
  Printers& all = printers();
  if (all.list().empty()) return kDialogFailed;
  PrinterSetup start;
  try {
    readDestinationTag(destination, start);
    readDeviceModeTag(deviceMode, start);
  } catch (const PrinterTagError&) {
    return kDialogNotOnPair;
  }
  auto info = all.find(start.printer);
  if (!info) return kDialogNotOnPair;
  start.printer = info->name, start.port = info->port;
  completePaper(start);
  std::optional<PrinterSetup> chosen = rt::current().host().printerDialog({"Print Setup", start});
  if (!chosen) return kDialogCancelled;
  auto picked = all.find(chosen->printer);
  if (!picked) return kDialogFailed;
  chosen->printer = picked->name, chosen->port = picked->port;
  chosen->copies = std::clamp(chosen->copies, 1, 9999);
  completePaper(*chosen);
  destination = destinationTag(*chosen);
  deviceMode = deviceModeTag(*chosen);
  return kDialogChosen;
}

std::string vxqdevname(const std::string& destination, int what) {
  if (what != 2 && what != 3) return {};
  PrinterSetup s = resolveTags({destination, {}});
  return what == 2 ? s.printer : s.port;
}

int vxqdevmode(const std::string& deviceMode, int what) {
  if (what != 7 && what != 8) return 0;
  PrinterSetup s = resolveTags({{}, deviceMode});
  return what == 7 ? s.orientation : s.paperCode;
}

void printDocument(const rpt::Document& document, const PrinterTags& tags, const std::string& title) {
  PrinterSetup s = resolveTags(tags);
  if (s.printer.empty()) throw PrinterError("No printer is installed.");
  printers().printDocument(s.printer, document, jobOptions(s, title));
}

void printTextFile(const std::string& file, const std::string& printer, const JobOptions& options) {
  std::string name = printer.empty() ? printers().defaultPrinter() : printer;
  if (name.empty()) throw PrinterError("No printer is installed.");
  printers().printText(name, file, options);
}

std::optional<std::string> deviceQueue(const std::string& device) {
  std::string wanted = upperNoBlanks(device);
  if (wanted.empty()) return std::nullopt;
  for (const PrinterInfo& p : printers().list())
    if (upperNoBlanks(p.name) == wanted) return p.name;
  return std::nullopt;
}

bool printToDevice(const std::string& device, const std::string& bytes, const JobOptions& options) {
  auto queue = deviceQueue(device);
  if (!queue) {
    tell(kDeviceKey, kDeviceText, device);
    return false;
  }
  try {
    printers().printRaw(*queue, bytes, options);
  } catch (const PrinterError& e) {
    tell(kJobKey, kJobText, e.what());
    return false;
  }
  return true;
}

namespace {

std::string textArg(const std::vector<rt::CallArg>& a, size_t i) {
  return i < a.size() && a[i].value.isText() ? a[i].value.asString() : std::string();
}

int wholeArg(const std::vector<rt::CallArg>& a, size_t i) {
  if (i >= a.size() || !a[i].value.isNumeric()) throw rt::Error(rt::err::InvalidArgument);
  return static_cast<int>(a[i].value.asNumber());
}

// The pair functions fill their two arguments when they are passed by reference.
template <typename F>
rt::Value onPair(std::vector<rt::CallArg>& a, F f) {
  std::string destination = textArg(a, 0), deviceMode = textArg(a, 1);
  auto result = f(destination, deviceMode);
  a[0].value = rt::Value::text(destination);
  a[1].value = rt::Value::text(deviceMode);
  return result;
}

const rt::FunctionRegistrar registrar{
    {"VXDEFPRINT", 2, 2,
     [](std::vector<rt::CallArg>& a) {
       return onPair(a, [](std::string& d, std::string& m) { return rt::Value::logical(vxdefprint(d, m)); });
     }},
    {"VXPRINTDLG", 2, 2,
     [](std::vector<rt::CallArg>& a) {
       return onPair(a, [](std::string& d, std::string& m) { return rt::Value::number(vxprintdlg(d, m)); });
     }},
    {"VXQDEVNAME", 2, 2, [](std::vector<rt::CallArg>& a) { return rt::Value::text(vxqdevname(textArg(a, 0), wholeArg(a, 1))); }},
    {"VXQDEVMODE", 2, 2, [](std::vector<rt::CallArg>& a) { return rt::Value::number(vxqdevmode(textArg(a, 0), wholeArg(a, 1))); }},
};

// The report engine takes a layout's paper and orientation from the device-mode tag written into it; a tag
// that does not read leaves them to the layout's properties.
const bool tagPageInstalled = [] {
  rpt::setTagPageReader([](const std::string&, const std::string& deviceMode) {
    rpt::TaggedPage page;
    PrinterSetup s;
    try {
      if (deviceMode.empty()) return page;
      readDeviceModeTag(deviceMode, s);
    } catch (const PrinterTagError&) {
      return page;
    }
    completePaper(s);
    if (s.paperWidth > 0 && s.paperHeight > 0) page.width = s.paperWidth, page.height = s.paperHeight;
    page.orientation = s.orientation;
    return page;
  });
  return true;
}();

}  // namespace

}  // namespace plat
