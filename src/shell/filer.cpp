#include "shell/filer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "runtime/besidefile.h"
#include "runtime/error.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/filecase.h"
#include "shell/text.h"

namespace fs = std::filesystem;

namespace shell {

namespace {

struct Pair {
  const char* ext;
  std::vector<const char*> companions;
};

const std::vector<Pair>& pairs() {
  static const std::vector<Pair> table = {
      {".DBF", {".FPT", ".CDX"}},
      {".FRX", {".FRT"}},
      {".LBX", {".LBT"}},
      {".DBC", {".DCT", ".DCX"}},
  };
  return table;
}

// The extension of a name, with its dot; empty when the last "." lies in a folder name.
std::string_view extensionOf(std::string_view name) {
  size_t dot = name.rfind('.');
  size_t sep = name.find_last_of("\\/");
  if (dot == std::string_view::npos || (sep != std::string_view::npos && sep > dot)) return {};
  return name.substr(dot);
}

bool allLower(std::string_view s) {
  bool any = false;
  for (char c : s) {
    if (c >= 'A' && c <= 'Z') return false;
    any = any || (c >= 'a' && c <= 'z');
  }
  return any;
}

[[noreturn]] void fail(const std::string& what, const std::string& file, const std::error_code& ec) {
  throw rt::Error::withMessage(rt::err::AccessDenied, what + " '" + file + "': " + ec.message());
}

void removeFile(const std::string& file) {
  std::error_code ec;
  if (!fs::remove(file, ec) && ec) fail("Cannot delete", file, ec);
}

void removeIfExists(std::string_view name) {
  if (auto found = findFile(name)) removeFile(*found);
}

// Copies through a temporary file beside the target, so a copy that fails leaves the old target intact.
void copyFile(const std::string& from, const std::string& to) {
  try {
    rt::copyFileBeside(from, to);
  } catch (const rt::Error& e) {
    throw rt::Error::withMessage(rt::err::AccessDenied, "Cannot copy '" + from + "': " + e.message());
  }
}

void renameFile(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) fail("Cannot rename", from, ec);
}

// Writes file1 (and its companions) to file2 by copying or renaming.
void transfer(const std::string& from, std::string_view file2, bool copy) {
  std::string to = targetPath(file2);
  auto existing = findFile(to);
  std::error_code ec;
  if (existing && fs::equivalent(*existing, from, ec)) return;  // a file onto itself
  // The target's own companions go first: the source's may be fewer, and none may be left behind.
  if (existing)
    for (const auto& c : companionFiles(*existing)) removeIfExists(c);
  std::vector<std::string> fromCompanions = companionFiles(from);
  std::vector<std::string> toCompanions = companionFiles(to);
  if (copy)
    copyFile(from, to);
  else
    renameFile(from, to);
  for (size_t i = 0; i < fromCompanions.size() && i < toCompanions.size(); ++i) {
    auto found = findFile(fromCompanions[i]);
    if (!found) continue;
    std::string target = targetPath(toCompanions[i]);
    if (copy)
      copyFile(*found, target);
    else
      renameFile(*found, target);
  }
}

}  // namespace

std::vector<std::string> companionFiles(std::string_view file) {
  std::string_view name = text::trimAll(file);
  std::string_view ext = extensionOf(name);
  std::string upperExt = text::upper(ext);
  std::vector<std::string> out;
  if (ext.empty()) return out;
  for (const auto& pair : pairs()) {
    if (upperExt != pair.ext) continue;
    std::string stem(name.substr(0, name.size() - ext.size()));
    for (const char* c : pair.companions) out.push_back(stem + (allLower(ext) ? rt::chars::lower(c) : std::string(c)));
  }
  return out;
}

bool vxfiler(std::string_view function, std::string_view file1, std::string_view file2) {
  std::string fn = text::upper(text::trimAll(function));
  auto from = findFile(file1);
  if (!from) return false;
  if (fn == "DELETE") {
    // A layout being generated is open as The_Form; it lets go of its file first.
    rt::Session& session = rt::session();
    if (text::upper(file1).find(".FRX") != std::string::npos)
      if (rt::WorkArea* form = session.find("The_Form")) session.close(form->number());
    std::vector<std::string> companions = companionFiles(*from);
    removeFile(*from);
    for (const auto& c : companions) removeIfExists(c);
    return true;
  }
  if (fn == "COPY" || fn == "RENAME") {
    if (text::trimAll(file2).empty()) return false;
    transfer(*from, file2, fn == "COPY");
    return true;
  }
  rt::Names& names = rt::current().names();
  if (names.exists("vx_debug") && names.value("vx_debug").asLogical()) {
    rt::MessageRequest notice;
    notice.text = "Unsupportted File Function type";
    notice.icon = rt::Icon::Stop;
    rt::current().host().messageBox(notice);
  }
  return false;
}

}  // namespace shell
