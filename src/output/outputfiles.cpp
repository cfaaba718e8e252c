// Output files named from outside values.

#include "output/outputfiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "shell/text.h"

namespace output {

namespace fs = std::filesystem;

std::string insideFolder(std::string_view folder, std::string_view name) {
  if (name.empty()) return "";
  std::error_code ec;
  // Links are resolved before the paths are compared; weakly_canonical also accepts a file that
  // does not exist yet.
  const fs::path base = fs::weakly_canonical(fs::absolute(fs::path(std::string(folder)), ec), ec);
  if (ec) return "";
  const fs::path rel(std::string{name});
  if (rel.is_absolute()) return "";
  const fs::path full = fs::weakly_canonical(base / rel, ec);
  if (ec) return "";
  // Compared by component, not by prefix: against /out, /out/a.pdf gives a.pdf, but /outer/a.pdf
  // gives ../outer/a.pdf and is refused.
  const fs::path inside = full.lexically_relative(base);
  if (inside.empty() || *inside.begin() == ".." || inside == ".") return "";
  return full.string();
}

std::string namePart(std::string_view part) {
  std::string out;
  for (char c : shell::text::trimAll(part)) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass, so UTF-8 characters stay whole.
    if (u < 0x20 || u == 0x7f || c == '/' || c == '\\') continue;
    out += c;
  }
  while (out.find("..") != std::string::npos) out.erase(out.find(".."), 2);
  // Cut by characters, so none is split; the final trim removes a blank left at the cut.
  if (shell::text::charCount(out) > 120) out = out.substr(0, shell::text::byteOffsetOf(out, 120));
  return std::string(shell::text::trimAll(out));
}

}  // namespace output
