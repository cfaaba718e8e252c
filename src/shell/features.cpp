#include "shell/features.h"

#include <algorithm>
#include <fstream>

#include "runtime/runtime.h"
#include "shell/filecase.h"

namespace shell {

namespace {

struct ConfigFileName {
  std::string path = "KELVANE.CFG";
};

std::string upper(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
  return out;
}

std::string trimmed(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(b, e - b + 1));
}

}  // namespace

void vxcfgchk() {
  rt::Names& names = rt::current().names();
  for (std::string_view name : kFeatureSwitches) names.assign(name, rt::Value::logical(true));
}

bool resetsFeatures(std::string_view event) {
  static constexpr std::string_view events[] = {"PREFERENCE FILE SETUP", "GLOBAL SETUP", "CLEANUP",
                                                "REQUEST SETUP", "AFTER OUTPUT", "BEFORE FRX GENERATION",
                                                "AFTER FRX GENERATION"};
  std::string e = upper(trimmed(event));
  for (std::string_view x : events)
    if (e == x) return true;
  return false;
}

std::string runtimeConfigFile() { return rt::current().get<ConfigFileName>().path; }
void setRuntimeConfigFile(std::string path) { rt::current().get<ConfigFileName>().path = std::move(path); }

std::string vxfpsrch(std::string_view option, const rt::Value& defaultValue, int occurrence) {
  std::string fallback = upper(trimmed(defaultValue.isText() ? defaultValue.asString() : std::string()));
  auto found = findFile(runtimeConfigFile());
  if (!found) return fallback;
  std::ifstream in(*found, std::ios::binary);
  if (!in) return fallback;
  std::string text(5000, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  in.close();

  const std::string name = upper(option);
  const std::string haystack = upper(text);
  if (name.empty()) return fallback;
  // The occurrence-th appearance of the name, then each later one, up to the 255th.
  size_t pos = std::string::npos;
  int n = 0;
  for (size_t from = 0; n < std::max(occurrence, 1); ++n) {
    pos = haystack.find(name, from);
    if (pos == std::string::npos) return fallback;
    from = pos + 1;
  }
  for (; n <= 255; ++n) {
    if (pos > 0) {
      char before = haystack[pos - 1];
      // A name inside another word ends the search.
      if (before != '\n' && before != '\r' && before != ' ' && before != '\t') return fallback;
    }
    std::string rest = haystack.substr(pos);
    std::replace(rest.begin(), rest.end(), '\t', ' ');
    std::erase_if(rest, [](char c) { return c == '"' || c == '\'' || c == '[' || c == ']'; });
    rest = trimmed(rest.substr(0, rest.find('\r')));
    rest = rest.substr(0, rest.find('\n'));
    size_t eq = rest.find('=');
    if (eq == name.size()) return trimmed(rest.substr(eq + 1));
    pos = haystack.find(name, pos + 1);
    if (pos == std::string::npos) break;
  }
  return fallback;
}

}  // namespace shell
