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
  const fs::path base = fs::weakly_canonical(fs::absolute(fs::path(std::string(folder)), ec), ec);
  if (ec) return "";
  const fs::path rel(std::string{name});
  if (rel.is_absolute()) return "";
  const fs::path full = fs::weakly_canonical(base / rel, ec);
  if (ec) return "";
  const fs::path inside = full.lexically_relative(base);
  if (inside.empty() || *inside.begin() == ".." || inside == ".") return "";
  return full.string();
}

std::string namePart(std::string_view part) {
  std::string out;
  for (char c : shell::text::trimAll(part)) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f || c == '/' || c == '\\') continue;
    out += c;
  }
  while (out.find("..") != std::string::npos) out.erase(out.find(".."), 2);
  if (shell::text::charCount(out) > 120) out = out.substr(0, shell::text::byteOffsetOf(out, 120));
  return std::string(shell::text::trimAll(out));
}

void writeFileBeside(const std::string& target, const std::string& text) {
  const fs::path path(target);
  std::error_code ec;
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  if (!fs::is_directory(dir, ec)) throw std::runtime_error("the folder of " + target + " does not exist");
  std::string temp = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(temp.data());
  if (fd < 0) throw std::runtime_error(target + " cannot be written: " + std::strerror(errno));
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const std::string why = std::strerror(errno);
      close(fd);
      fs::remove(temp, ec);
      throw std::runtime_error(target + " cannot be written: " + why);
    }
    done += static_cast<size_t>(n);
  }
  fchmod(fd, 0644);
  if (close(fd) != 0) {
    fs::remove(temp, ec);
    throw std::runtime_error(target + " cannot be written");
  }
  fs::rename(temp, path, ec);
  if (ec) {
    fs::remove(temp, ec);
    throw std::runtime_error(target + " cannot be replaced");
  }
}

}  // namespace output
