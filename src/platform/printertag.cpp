#include "platform/printertag.h"

#include <charconv>
#include <map>
#include <vector>

#include "platform/papers.h"

namespace plat {

namespace {

constexpr std::string_view kDestinationHeader = "Kelvane printer destination";
constexpr std::string_view kSettingsHeader = "Kelvane printer settings";
constexpr int kVersion = 1;

using Setup = PrinterSetup;

std::string escaped(std::string_view value) {
  std::string out;
  for (char c : value) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

[[noreturn]] void damaged(const std::string& why) { throw PrinterTagError("The printer tag is damaged: " + why + "."); }

std::string unescaped(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\') {
      out += value[i];
      continue;
    }
    if (++i == value.size()) damaged("a value ends in a backslash");
    if (value[i] == '\\') out += '\\';
    else if (value[i] == 'n') out += '\n';
    else if (value[i] == 'r') out += '\r';
    else damaged("a value holds an unknown escape");
  }
  return out;
}

// The key=value lines of a tag whose first line is `header` followed by a version; throws when the text
// is not such a tag.
std::map<std::string, std::string, std::less<>> keyValues(std::string_view tag, std::string_view header) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < tag.size()) {
    size_t end = tag.find('\n', start);
    std::string_view line = tag.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (lines.empty() || !lines[0].starts_with(header) || lines[0].size() < header.size() + 2 ||
      lines[0][header.size()] != ' ')
    damaged("it is not a tag of this program");
  std::string_view version = lines[0].substr(header.size() + 1);
  int v = 0;
  auto [p, ec] = std::from_chars(version.data(), version.data() + version.size(), v);
  if (ec != std::errc() || p != version.data() + version.size() || v < 1) damaged("its version is not one");
  std::map<std::string, std::string, std::less<>> values;
  for (size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    size_t eq = lines[i].find('=');
    if (eq == std::string_view::npos || eq == 0) damaged("a line is not key=value");
    std::string key(lines[i].substr(0, eq));
    if (!values.emplace(key, unescaped(lines[i].substr(eq + 1))).second) damaged("the key " + key + " is given twice");
  }
  return values;
}

int whole(const std::map<std::string, std::string, std::less<>>& values, std::string_view key, int low, int high,
          int otherwise) {
  auto it = values.find(key);
  if (it == values.end()) return otherwise;
  int n = 0;
  const std::string& text = it->second;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || p != text.data() + text.size() || n < low || n > high)
    damaged("the " + std::string(key) + " is not a number from " + std::to_string(low) + " to " + std::to_string(high));
  return n;
}

template <typename E, size_t N>
E word(const std::map<std::string, std::string, std::less<>>& values, std::string_view key,
       const std::pair<std::string_view, E> (&words)[N], E otherwise) {
  auto it = values.find(key);
  if (it == values.end()) return otherwise;
  for (const auto& [w, e] : words)
    if (it->second == w) return e;
  damaged("the " + std::string(key) + " is not one of its words");
}

constexpr std::pair<std::string_view, Setup::Duplex> kDuplex[] = {
    {"none", Setup::Duplex::None}, {"long-edge", Setup::Duplex::LongEdge}, {"short-edge", Setup::Duplex::ShortEdge}};
constexpr std::pair<std::string_view, Setup::Color> kColor[] = {
    {"default", Setup::Color::Default}, {"monochrome", Setup::Color::Monochrome}, {"color", Setup::Color::Color}};

template <typename E, size_t N>
std::string_view wordOf(E e, const std::pair<std::string_view, E> (&words)[N]) {
  for (const auto& [w, v] : words)
    if (v == e) return w;
  return words[0].first;
}

constexpr int kMaxUnits = 10'000'000;  // a thousand inches

}  // namespace

std::string destinationTag(const PrinterSetup& s) {
  std::string t = std::string(kDestinationHeader) + " " + std::to_string(kVersion) + "\n";
  t += "printer=" + escaped(s.printer) + "\n";
  t += "port=" + escaped(s.port) + "\n";
  return t;
}

std::string deviceModeTag(const PrinterSetup& s) {
  std::string t = std::string(kSettingsHeader) + " " + std::to_string(kVersion) + "\n";
  t += "paper=" + escaped(s.paperName) + "\n";
  t += "paper-code=" + std::to_string(s.paperCode) + "\n";
  t += "paper-width=" + std::to_string(s.paperWidth) + "\n";
  t += "paper-height=" + std::to_string(s.paperHeight) + "\n";
  t += "orientation=" + std::to_string(s.orientation) + "\n";
  t += "copies=" + std::to_string(s.copies) + "\n";
  t += "duplex=" + std::string(wordOf(s.duplex, kDuplex)) + "\n";
  t += "tray=" + escaped(s.tray) + "\n";
  t += "color=" + std::string(wordOf(s.color, kColor)) + "\n";
  return t;
}

PrinterTags printerTags(const PrinterSetup& setup) { return {destinationTag(setup), deviceModeTag(setup)}; }

void readDestinationTag(std::string_view tag, PrinterSetup& setup) {
  auto values = keyValues(tag, kDestinationHeader);
  auto printer = values.find("printer");
  if (printer == values.end() || printer->second.empty()) damaged("it names no printer");
  setup.printer = printer->second;
  auto port = values.find("port");
  setup.port = port == values.end() ? std::string() : port->second;
}

void readDeviceModeTag(std::string_view tag, PrinterSetup& setup) {
  auto values = keyValues(tag, kSettingsHeader);
  Setup s = setup;
  auto paper = values.find("paper");
  s.paperName = paper == values.end() ? std::string() : paper->second;
  s.paperCode = whole(values, "paper-code", 0, kOtherPaper, 0);
  if (s.paperCode > static_cast<int>(paperTable().size()) && s.paperCode != kOtherPaper) damaged("the paper-code is not one");
  s.paperWidth = whole(values, "paper-width", 0, kMaxUnits, 0);
  s.paperHeight = whole(values, "paper-height", 0, kMaxUnits, 0);
  if ((s.paperWidth == 0) != (s.paperHeight == 0)) damaged("the paper has only one of its sides");
  s.orientation = whole(values, "orientation", 0, 2, 0);
  s.copies = whole(values, "copies", 1, 9999, 1);
  s.duplex = word(values, "duplex", kDuplex, Setup::Duplex::None);
  auto tray = values.find("tray");
  s.tray = tray == values.end() ? std::string() : tray->second;
  s.color = word(values, "color", kColor, Setup::Color::Default);
  setup = std::move(s);
}

PrinterSetup readPrinterTags(const PrinterTags& tags) {
  PrinterSetup setup;
  readDestinationTag(tags.destination, setup);
  readDeviceModeTag(tags.deviceMode, setup);
  return setup;
}

}  // namespace plat
