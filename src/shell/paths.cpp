#include "shell/paths.h"

#include <filesystem>
#include <fstream>

#include "runtime/runtime.h"
#include "runtime/functions.h"
#include "shell/filecase.h"
#include "shell/registry.h"
#include "shell/text.h"

namespace shell {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Position of the last folder separator, or npos.
size_t lastSeparator(std::string_view s) { return s.find_last_of("\\/"); }

bool holdsSeparator(std::string_view s) { return lastSeparator(s) != std::string_view::npos; }

// A folder followed by a file name, with a separator between them when the folder lacks one.
std::string joinFolder(std::string_view folder, std::string_view name) {
  std::string out(text::trimAll(folder));
  if (!out.empty() && !isSeparator(out.back())) out += out.find('\\') != std::string::npos ? '\\' : '/';
  out += name;
  return out;
}

}  // namespace

std::string Strippath(std::string_view name) {
  size_t pos = lastSeparator(name);
  if (pos == std::string_view::npos) pos = name.rfind(':');
  if (pos == std::string_view::npos) return std::string(name);
  return std::string(name.substr(pos + 1));
}

std::string fnJustName(std::string_view name) { return Strippath(name); }

std::string stripext(std::string_view name) {
  std::string_view s = text::trimAll(name);
  size_t dot = s.rfind('.');
  if (dot == std::string_view::npos) return std::string(s);
  size_t sep = lastSeparator(s);
  size_t colon = s.rfind(':');
  if (sep != std::string_view::npos && sep > dot) return std::string(s);
  if (colon != std::string_view::npos && colon > dot) return std::string(s);
  return std::string(s.substr(0, dot));
}

std::string stripdrive(std::string_view name) {
  // The second character is ':' only when the first is a single byte.
  if (name.size() >= 2 && name[1] == ':' && static_cast<unsigned char>(name[0]) < 0x80)
    return std::string(name.substr(2));
  return std::string(name);
}

std::string JUSTPATH(std::string_view name) {
  size_t pos = lastSeparator(name);
  if (pos == std::string_view::npos) return {};
  return std::string(name.substr(0, pos + 1));
}

std::string fnJustPath(std::string_view name) { return JUSTPATH(name); }

std::string CREATEDOSPATH(std::string_view name) {
  bool driveLetter = name.size() >= 2 && name[1] == ':' && static_cast<unsigned char>(name[0]) < 0x80;
  if (!driveLetter) return JUSTPATH(name);
  std::string out(name.substr(0, 2));
  // Each folder name lies between two separators; the text after the last one is the file name.
  size_t start = name.find_first_of("\\/");
  while (start != std::string_view::npos) {
    size_t next = name.find_first_of("\\/", start + 1);
    if (next == std::string_view::npos) break;
    std::string_view folder = name.substr(start + 1, next - start - 1);
    if (!folder.empty()) {
      out += '\\';
      if (text::charCount(folder) > 8)
        out.append(folder.substr(0, text::byteOffsetOf(folder, 6))).append("~1");
      else
        out.append(folder);
    }
    start = next;
  }
  out += '\\';
  return out;
}

std::string fnCheckExt(std::string_view name, std::string_view ext) {
  std::string_view trimmed = text::trimAll(name);
  if (trimmed.empty()) return std::string(name);
  if (text::lastChars(trimmed, 4).find('.') != std::string_view::npos) return std::string(name);
  // The extension is never cut away again: a name shorter than the result grows to hold it.
  return text::padRight(std::string(trimmed) + std::string(ext), text::charCount(name));
}

std::string Addfrxpath(std::string_view name) {
  std::string_view trimmed = text::trimAll(name);
  if (holdsSeparator(trimmed)) return std::string(trimmed);
  const rt::Value& folder = rt::current().names().value("pf_frxdir");
  return joinFolder(folder.asString(), trimmed);
}

std::string AddOutPath(std::string_view name) {
  std::string_view trimmed = text::trimAll(name);
  if (holdsSeparator(trimmed)) return std::string(trimmed);
  rt::Names& names = rt::current().names();
  bool own = names.exists("lg_ovrpath") && names.value("lg_ovrpath").asLogical();
  const rt::Value& folder = names.value(own ? "lg_outdir" : "pf_outdir");
  return joinFolder(folder.asString(), trimmed);
}

bool isPlainFileName(std::string_view name) {
  const std::string_view n = text::trimAll(name);
  return !n.empty() && n != "." && n != ".." && n.find_first_of("/\\:") == std::string_view::npos &&
         n.find('\0') == std::string_view::npos;
}

std::string fileComponent(std::string_view name, std::string_view fallback) {
  std::string out;
  for (char c : text::trimAll(name)) {
    unsigned char u = static_cast<unsigned char>(c);
    out += (u < 32 || u == 127 || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) ? '_' : c;
  }
  // No "..", no hidden names, nothing a file system would trim.
  while (!out.empty() && (out.front() == '.' || out.front() == ' ')) out.erase(0, 1);
  while (!out.empty() && (out.back() == '.' || out.back() == ' ')) out.pop_back();
  if (text::charCount(out) > 100) out.resize(text::byteOffsetOf(out, 100));
  return out.empty() ? std::string(fallback) : out;
}

std::string requestChartFile(std::string_view requestName) {
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::current_path(ec);
  return (folder / (fileComponent(requestName, "_") + ".JPG")).string();
}

std::string fnPrefName(std::string_view file) {
  auto found = findFile(file);
  if (!found) return {};
  std::ifstream in(*found, std::ios::binary);
  if (!in) return {};
  std::string line;
  std::getline(in, line);
  line.resize(line.find_first_of("\r\n") == std::string::npos ? line.size() : line.find_first_of("\r\n"));
  if (text::charCount(line) > 254) line.resize(text::byteOffsetOf(line, 254));
  return line;
}

}  // namespace shell

namespace shell {
namespace {
rt::Value textResult(std::string s) { return rt::Value::text(std::move(s)); }
// Path texts only: no file is touched.
const rt::PureFunctionRegistrar registrar{
    {"Strippath", 1, 1, [](std::vector<rt::CallArg>& a) { return textResult(Strippath(textArg(a, 0))); }},
    {"fnJustName", 1, 1, [](std::vector<rt::CallArg>& a) { return textResult(fnJustName(textArg(a, 0))); }},
    {"stripext", 1, 1, [](std::vector<rt::CallArg>& a) { return textResult(stripext(textArg(a, 0))); }},
    {"stripdrive", 1, 1, [](std::vector<rt::CallArg>& a) { return textResult(stripdrive(textArg(a, 0))); }},
    {"fnJustPath", 1, 1, [](std::vector<rt::CallArg>& a) { return textResult(fnJustPath(textArg(a, 0))); }},
    {"fnCheckExt", 2, 2,
     [](std::vector<rt::CallArg>& a) { return textResult(fnCheckExt(textArg(a, 0), textArg(a, 1))); }},
    {"Addfrxpath", 1, 1, [](std::vector<rt::CallArg>& a) { return textResult(Addfrxpath(textArg(a, 0))); }},
    {"AddOutPath", 1, 1, [](std::vector<rt::CallArg>& a) { return textResult(AddOutPath(textArg(a, 0))); }},
};
}  // namespace
}  // namespace shell
