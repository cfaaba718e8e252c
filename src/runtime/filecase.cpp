#include "runtime/filecase.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "runtime/error.h"
#include "runtime/names/names.h"

namespace rt {

namespace fs = std::filesystem;

std::string resolveFileCase(const std::string& path) {
  std::error_code ec;
  if (path.empty() || fs::exists(path, ec)) return path;
  fs::path given(path);
  // The longest leading part that exists as written.
  std::vector<fs::path> parts(given.begin(), given.end());
  fs::path at;
  size_t i = 0;
  for (; i < parts.size(); ++i) {
    fs::path next = at / parts[i];
    if (!fs::exists(next, ec)) break;
    at = std::move(next);
  }
  // Each part after it, by its name in any case.
  for (; i < parts.size(); ++i) {
    if (fs::exists(at / parts[i], ec)) {  // spelled as written inside a folder found in another case
      at /= parts[i];
      continue;
    }
    std::string want = upperName(parts[i].string());
    std::vector<std::string> matches;
    fs::path folder = at.empty() ? fs::path(".") : at;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      std::string name = it->path().filename().string();
      if (upperName(name) == want) matches.push_back(name);
    }
    if (matches.empty()) return path;
    if (matches.size() > 1) {
      std::sort(matches.begin(), matches.end());
      std::string list;
      for (const std::string& m : matches) list += (list.empty() ? "" : ", ") + m;
      std::string message = errorMessage(err::AmbiguousFileName, given.string());
      message.back() = ':';
      throw Error::withMessage(err::AmbiguousFileName, message + " " + list + ".");
    }
    at /= matches[0];
  }
  return at.string();
}

std::string resolveFileCase(const std::string& path, const std::string& extension) {
  if (fs::path(path).has_extension()) return resolveFileCase(path);
  std::error_code ec;
  std::string lower = path + extension, upper = path + upperName(extension);
  if (fs::exists(lower, ec)) return lower;
  if (fs::exists(upper, ec)) return upper;
  return resolveFileCase(lower);
}

std::string resolveCompanionCase(const std::string& table, const std::string& companion) {
  std::error_code ec;
  if (fs::exists(companion, ec)) return companion;
  fs::path t(table);
  std::string want = upperName(t.filename().string());
  int tables = 0;
  fs::path folder = t.parent_path().empty() ? fs::path(".") : t.parent_path();
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    tables += upperName(it->path().filename().string()) == want;
  return tables > 1 ? companion : resolveFileCase(companion);
}

}  // namespace rt
