// The stored form of a chosen layout or output path, and its entry in the function registry.

#include "editor/layoutpath.h"

#include <filesystem>
#include <vector>

#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "shell/hooks.h"
#include "shell/text.h"
#include "shell/values.h"

namespace editor {

namespace fs = std::filesystem;
using shell::text::trimAll;

namespace {

// A stored path in this platform's form: "\" read as a separator, made absolute against `base`.
fs::path fullPath(std::string_view text, const std::string& base) {
  // With base "/srv/app", "layouts\a.frx" becomes "/srv/app/layouts/a.frx", and "../b.frx" becomes
  // "/srv/b.frx". The work is on the text alone: the file need not exist and links are not
  // followed.
  std::string p(trimAll(text));
  for (char& c : p)
    if (c == '\\') c = '/';
  fs::path path(p);
  if (path.is_relative()) path = fs::path(base) / path;
  return path.lexically_normal();
}

// Drops a trailing separator, so "/srv/app/" and "/srv/app" compare equal. An empty folder comes
// out as the root.
fs::path folderOf(const std::string& folder) {
  fs::path p = fullPath(folder, "/");
  return p.has_filename() ? p : p.parent_path();
}

// Compares whole path parts, so a folder whose name merely begins with two dots does not count as
// climbing.
bool climbs(const fs::path& relative) {
  for (const fs::path& part : relative)
    if (part == "..") return true;
  return false;
}

}  // namespace

PathDecision decideLayoutPath(const PathPlace& place) {
  if (trimAll(place.path).empty()) return {PathDecision::Kind::Store, place.path};
  const fs::path current = folderOf(place.currentFolder);
  const fs::path file = fullPath(place.path, current.string());
  // No relative path leads there: the two share no folder below the root.
  auto top = [](const fs::path& p) {
    auto it = p.relative_path().begin();
    return it == p.relative_path().end() ? fs::path() : *it;
  };
  if (file.root_path() != current.root_path() || top(file).empty() || top(file) != top(current))
    return {PathDecision::Kind::Store, file.string()};
  // Only a file directly in the folder is cut to its name. With "/srv/app/layouts" as default,
  // "a.frx" in it is stored bare, but "old/a.frx" below it is asked about. A blank default folder
  // matches nothing.
  if (!trimAll(place.defaultFolder).empty() && file.parent_path() == folderOf(std::string(place.defaultFolder)))
    return {PathDecision::Kind::Store, file.filename().string()};
  return {PathDecision::Kind::Ask, file.string()};
}

std::string relativeLayoutPath(const PathPlace& place) {
  const fs::path current = folderOf(place.currentFolder);
  const fs::path file = fullPath(place.path, current.string());
  const fs::path relative = file.lexically_relative(current);
  // From "/srv/app", "/srv/lib/a.frx" would be "../lib/a.frx". A user who may not change folders
  // gets the full path instead.
  if (relative.empty() || (!place.mayChangeFolders && climbs(relative))) return file.string();
  std::string text = relative.string();
  // "a.frx" becomes "./a.frx", while "old/a.frx" already names a folder and stays.
  if (text.find('/') == std::string::npos) text = "./" + text;
  return text;
}

LayoutPathForm::LayoutPathForm(PathPlace place, std::string prompt) : place_(std::move(place)), prompt_(std::move(prompt)) {
  // The path is made full once here, so the full-path option can show it as it stands.
  place_.path = fullPath(place_.path, folderOf(place_.currentFolder).string()).string();
}

// Worked out anew on each call, so switching the option or choosing another file shows at once.
std::string LayoutPathForm::shownPath() const {
  return shell::vxcvtpth(relative_ ? relativeLayoutPath(place_) : place_.path, "NATIVE");
}

// Stores the path the window shows, but asks the helper for its "DOS" form instead of the "NATIVE"
// one on display.
void LayoutPathForm::ok() {
  answer_ = "OK";
  result_ = shell::vxcvtpth(trimAll(shownPath()), "DOS");
}

void LayoutPathForm::cancel() {
  answer_ = "Cancel";
  result_.clear();
}

bool LayoutPathForm::choose() {
  if (!chooser) return false;
  const std::string chosen(trimAll(chooser(prompt_, place_.path)));
  if (chosen.empty()) return false;
  // The new path is tried on a copy, so the folders and the permission of the first question still
  // apply.
  PathPlace next = place_;
  next.path = chosen;
  const PathDecision d = decideLayoutPath(next);
  if (d.kind == PathDecision::Kind::Store) {
    answer_ = "OK";
    result_ = d.text;
    return true;
  }
  // Still a question: the window stays open with the new path, and the return value tells it not
  // to close.
  place_.path = d.text;
  return false;
}

// Settles what it can without a window and asks only for the rest. The logic object is shared with
// the form, so its result can be read after the window has closed.
std::string vxfrmpth(const std::string& path, const std::string& kind) {
  if (trimAll(path).empty()) return path;
  const bool output = shell::text::upper(trimAll(kind)).starts_with("OUTPUT");
  PathPlace place;
  place.path = path;
  // With the error code a failure does not throw. It leaves the folder empty, which is then read
  // as the root.
  std::error_code ec;
  place.currentFolder = fs::current_path(ec).string();
  if (output)
    place.defaultFolder = shell::flagSetting("lg_ovrpath") ? shell::textSetting("lg_outdir") : shell::textSetting("pf_outdir");
  else
    place.defaultFolder = shell::textSetting("pf_frxdir");
  place.mayChangeFolders = shell::flagSetting("pf_chgdir") || shell::fullAccessLevel();
  const PathDecision d = decideLayoutPath(place);
  if (d.kind == PathDecision::Kind::Store) return d.text;

  auto logic = std::make_shared<LayoutPathForm>(place, output ? "Save Output to:" : "Save Layout with:");
  // The full path is split into the folder and name the file dialog starts with. A dismissed
  // dialog gives an empty text, which choose() takes as no change.
  logic->chooser = [](const std::string& prompt, const std::string& current) {
    rt::FileRequest request;
    request.title = prompt;
    request.folder = fs::path(current).parent_path().string();
    request.fileName = fs::path(current).filename().string();
    return rt::current().host().putFile(request).value_or(std::string());
  };
  auto form = shell::makeForm("vxfrmpth_rdf", "vxformsrdf", logic);
  if (!form) return relativeLayoutPath(place);
  form->showModal();
  // Empty unless OK or a deciding choice was made, so closing the window in another way also
  // counts as cancelling.
  return logic->result();
}

namespace {

// A missing argument, or one that is not text, reads as empty. For the kind, an empty text then
// means "Reports".
std::string argText(const std::vector<rt::CallArg>& a, size_t i) {
  return i < a.size() && a[i].value.isText() ? a[i].value.asString() : std::string();
}

const rt::FunctionRegistrar registerFunctions{{"VXFRMPTH", 1, 2, [](std::vector<rt::CallArg>& a) {
                                                 std::string kind = argText(a, 1);
                                                 if (trimAll(kind).empty()) kind = "Reports";
                                                 return rt::Value::text(vxfrmpth(argText(a, 0), kind));
                                               }}};

}  // namespace

}  // namespace editor
