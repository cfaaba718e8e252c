#include "shell/filecase.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "runtime/runtime.h"
#include "shell/text.h"

namespace fs = std::filesystem;

namespace shell {

namespace {

std::string normalise(std::string_view name) {
  std::string s(text::trimAll(name));
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

bool pathExists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

// The entry of `folder` named `part` in any letter case: the exact name when it exists, else the first
// of the matching names in sorted order, so the choice does not depend on the directory's order.
std::optional<fs::path> matchPart(const fs::path& folder, const std::string& part) {
  fs::path exact = folder / part;
  if (pathExists(exact)) return exact;
  std::string wanted = text::upper(part);
  std::vector<std::string> matches;
  std::error_code ec;
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (text::upper(entry) == wanted) matches.push_back(entry);
  }
  if (matches.empty()) return std::nullopt;
  std::sort(matches.begin(), matches.end());
  return folder / matches.front();
}

// Resolves every part of a path but the last `keep` ones; nothing when a part is missing.
std::optional<fs::path> resolve(const fs::path& path, size_t keep) {
  std::vector<fs::path> parts(path.begin(), path.end());
  fs::path out;
  size_t i = 0;
  if (path.has_root_path()) {
    out = path.root_path();
    i = std::distance(path.root_path().begin(), path.root_path().end());
  }
  for (; i < parts.size(); ++i) {
    std::string part = parts[i].string();
    if (part.empty() || part == "." || part == ".." || i + keep >= parts.size()) {
      out /= parts[i];
      continue;
    }
    auto next = matchPart(out, part);
    if (!next) return std::nullopt;
    out = *next;
  }
  return out;
}

}  // namespace

std::optional<std::string> findFile(std::string_view name) {
  std::string s = normalise(name);
  if (s.empty()) return std::nullopt;
  if (pathExists(s)) return s;
  auto found = resolve(fs::path(s), 0);
  if (!found || !pathExists(*found)) return std::nullopt;
  return found->string();
}

bool fileExists(std::string_view name) {
  return findFile(name).has_value();
}

std::string targetPath(std::string_view name) {
  if (auto found = findFile(name)) return *found;
  std::string s = normalise(name);
  fs::path p(s);
  if (auto folder = resolve(p, 1)) return folder->string();
  return s;
}

std::optional<std::string> findAsNamed(std::string_view name) {
  if (auto found = findFile(name)) return found;
  fs::path p(normalise(name));
  if (p.empty() || p.is_absolute()) return std::nullopt;
  for (const std::string& folder : rt::current().get<SearchPath>().folders)
    if (auto found = findFile((fs::path(normalise(folder)) / p).string())) return found;
  return std::nullopt;
}

std::optional<std::string> findSystemFile(std::string_view name, std::string_view location) {
  std::string n(text::trimAll(name));
  if (n.empty()) return std::nullopt;
  if (auto found = findAsNamed(n)) return found;
  if (auto found = findAsNamed("DBFS\\" + n)) return found;
  std::string folder(text::trimAll(location));
  if (folder.empty()) return std::nullopt;
  if (folder.back() != '\\' && folder.back() != '/') folder += '/';
  return findFile(folder + n);
}

std::string ownFilesFolder(const std::string& folder) {
  const std::string here = folder.empty() ? "." : folder;
  if (::access(here.c_str(), W_OK | X_OK) == 0) return folder;
  const char* tmp = std::getenv("TMPDIR");
  std::error_code ec;
  fs::path base = tmp && *tmp ? fs::path(tmp) : fs::temp_directory_path(ec);
  if (base.empty()) return {};
  const std::string own = (base / ("kelvane-" + std::to_string(::getuid()))).string();
  ::mkdir(own.c_str(), 0700);
  // A folder someone else made under that name, or a link, is not used.
  struct stat st {};
  if (::lstat(own.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0)
    return {};
  return own;
}

}  // namespace shell
