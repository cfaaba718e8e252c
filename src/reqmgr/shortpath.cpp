#include "reqmgr/shortpath.h"

#include <filesystem>

#include "runtime/functions.h"
#include "shell/hooks.h"
#include "shell/registry.h"
#include "shell/text.h"

namespace reqmgr {

namespace {

constexpr std::string_view kSeparators = "\\/";

bool driveLetterPath(std::string_view p) {
  return p.size() >= 3 && p[1] == ':' && (p[2] == '\\' || p[2] == '/') && static_cast<unsigned char>(p[0]) < 0x80;
}

// A stored drive-letter path is already full; a path of this platform is made absolute from the working
// folder, "\" in it read as the separator it stands for.
std::string fullPath(std::string name) {
  if (name.empty() || driveLetterPath(name)) return name;
  for (char& c : name)
    if (c == '\\') c = '/';
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(name), ec);
  return ec ? name : p.lexically_normal().string();
}

}  // namespace

std::string fnshortpath(std::string_view file, int longest) {
  const std::string full = shell::vxcvtpth(fullPath(std::string(shell::text::trimAll(file))), "NATIVE");
  if (static_cast<int>(shell::text::charCount(full)) <= longest) return full;
  const size_t first = full.find_first_of(kSeparators);
  if (first == std::string::npos) return full;  // no folder to leave out
  const std::string prefix = full.substr(0, first + 1) + "...";
  const int room = longest - static_cast<int>(shell::text::charCount(prefix)) - 3;
  std::string_view rest = full;
  while (static_cast<int>(shell::text::charCount(rest)) > room) {
    const size_t a = rest.find_first_of(kSeparators);
    const size_t b = a == std::string_view::npos ? a : rest.find_first_of(kSeparators, a + 1);
    if (b == std::string_view::npos) break;  // only the file name is left
    rest = rest.substr(b);
  }
  return prefix + std::string(rest);
}

namespace {
const rt::PureFunctionRegistrar registrar{
    {"fnshortpath", 2, 2,
     [](std::vector<rt::CallArg>& a) {
       const int longest = a[1].value.isNumeric() ? static_cast<int>(a[1].value.asNumber()) : 0;
       return rt::Value::text(fnshortpath(shell::textArg(a, 0), longest));
     }},
};
}  // namespace

}  // namespace reqmgr
