/*
 * Finds a request's form file, tells whether it lies in one of the form folders and derives the
 * path its picture is cached under; nothing is rendered or written here. formPicturePath resolves
 * the form, asks formAllowed, which compares it with the folders from formFolders, and then puts a
 * digest into the name. formFileOf does not look at the folder, so its result still has to pass
 * formAllowed.
 */
#include "workbench/formpicture.h"

#include <cstdint>
#include <cstdio>

#include "model/orequest.h"
#include "runtime/expr/chars.h"
#include "runtime/runtime.h"
#include "shell/filecase.h"
#include "shell/values.h"

namespace workbench {

namespace fs = std::filesystem;

namespace {

// 64-bit FNV-1a: a short, stable digest for a file name.
std::uint64_t digest(const std::string& text) {
  // The same text gives the same digest in each run, which std::hash does not promise; cached
  // names depend on that.
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// fs::canonical fails for a path that does not exist, so a missing file or folder ends as nothing
// rather than an exception.
std::optional<fs::path> canonicalOf(const fs::path& p) {
  std::error_code ec;
  fs::path c = fs::canonical(p, ec);
  if (ec) return std::nullopt;
  return c;
}

}  // namespace

std::optional<fs::path> formFileOf(model::orequest& request) {
  const std::string name(rt::chars::trim(request.getcustomcontent("FileName")));
  if (name.empty()) return std::nullopt;
  std::error_code ec;
  if (std::optional<std::string> found = shell::findFile(name); found && fs::is_regular_file(*found, ec))
    return fs::path(*found);
  const std::string folder(rt::chars::trim(shell::textSetting("vx_pdfdir")));
  if (folder.empty()) return std::nullopt;
  if (std::optional<std::string> found = shell::findFile(folder + "\\" + name); found && fs::is_regular_file(*found, ec))
    return fs::path(*found);
  return std::nullopt;
}

std::vector<fs::path> formFolders() {
  std::vector<fs::path> out;
  for (const char* setting : {"vx_pdfdir", "pf_frxdir"}) {
    const std::string folder(rt::chars::trim(shell::textSetting(setting)));
    if (folder.empty()) continue;
    if (std::optional<std::string> found = shell::findFile(folder)) out.emplace_back(*found);
  }
  for (const std::string& folder : rt::current().get<shell::SearchPath>().folders)
    if (std::optional<std::string> found = shell::findFile(folder)) out.emplace_back(*found);
  return out;
}

bool formAllowed(const fs::path& form) {
  const std::optional<fs::path> file = canonicalOf(form);
  if (!file) return false;
  for (const fs::path& folder : formFolders()) {
    const std::optional<fs::path> inside = canonicalOf(folder);
    if (!inside) continue;
    // The file's folder is the folder or one below it.
    const fs::path rel = file->parent_path().lexically_relative(*inside);
    // For the folder /forms, a file in /forms gives ".", one in /forms/tax gives "tax", and one in
    // /formsold gives "../formsold", which is refused. Comparing whole path components is what
    // tells the last two apart. Paths without a common root give an empty result.
    if (!rel.empty() && *rel.begin() != "..") return true;
  }
  return false;
}

std::optional<fs::path> formPicturePath(const fs::path& form, const fs::path& cache) {
  const std::optional<fs::path> file = canonicalOf(form);
  if (!file || !formAllowed(*file)) return std::nullopt;
  std::error_code ec;
  const auto stamp = fs::last_write_time(*file, ec);
  if (ec) return std::nullopt;
  // The modification time is part of the key, so saving the form again leads to another picture
  // name.
  const std::string key = file->string() + "\n" + std::to_string(stamp.time_since_epoch().count());
  // Sixteen hexadecimal digits and the closing null.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(digest(key)));
  return cache / (file->stem().string() + "-" + hex + ".png");
}

}  // namespace workbench
