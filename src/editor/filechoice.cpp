// The file pick and file name logic of users who may not change folders.

#include "editor/filechoice.h"

#include <algorithm>
#include <filesystem>

#include "runtime/runtime.h"
#include "shell/msgsvc.h"
#include "shell/paths.h"
#include "shell/text.h"
#include "shell/values.h"

namespace editor {

namespace fs = std::filesystem;
using rt::Value;
using shell::text::trimAll;
using shell::text::upper;

namespace {

constexpr const char* kNoFiles = "There are no  %C1%  available.";

// An empty folder stays empty, because adding the separator would turn a bare file name into one
// at the root.
std::string withSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

std::vector<std::string> filesWithExtension(const std::string& folder, std::string_view extArg) {
  const std::string ending = "." + upper(trimAll(extArg));
  std::vector<std::string> files;
  std::error_code ec;
  // With the error code a folder that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    if (!e.is_regular_file(ec)) continue;
    const std::string name = e.path().filename().string();
    // The strict comparison leaves out a file named just ".TXT", which has no name before the
    // extension.
    if (name.size() > ending.size() && upper(name).ends_with(ending)) files.push_back(name);
  }
  std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) { return upper(a) < upper(b); });
  return files;
}

// ---- the file pick ----

FilePickForm::FilePickForm(std::string prompt, std::vector<std::string> files, std::string folder)
    : prompt_(std::move(prompt)), files_(std::move(files)), folder_(withSeparator(std::move(folder))) {}

std::string FilePickForm::caption() const { return shell::textSetting("vx_title", "Kelvane!"); }

void FilePickForm::select(size_t row) {
  if (row < files_.size()) chosen_ = folder_ + files_[row];
}

void FilePickForm::focused(int helpNumber) { shell::setSetting("help_textno", Value::number(helpNumber)); }

std::string vxgetfil(std::string_view ext, std::string_view prompt, std::string_view wordsArg) {
  std::error_code ec;
  const std::string folder = fs::current_path(ec).string();
  std::vector<std::string> files = filesWithExtension(folder, ext);
  if (files.empty()) {
    std::string words(trimAll(wordsArg));
    if (words.empty()) words = "files";
    shell::msgsvcverify(kNoFiles, "vxgetfil", kNoFiles);
    shell::msgsvc(Value::text(kNoFiles), Value::text(words));
    return {};
  }
  // The window and this function share the one object, so the choice can be read from it after the
  // modal window has closed.
  auto logic = std::make_shared<FilePickForm>(std::string(prompt), std::move(files), folder);
  auto form = shell::makeForm("vxgetfil_rdf", "vxformsrdf", logic);
  if (!form) return {};
  form->showModal();
  return logic->result();
}

// ---- the file name ----

std::string normaliseFileName(std::string_view typed, std::string_view defaultExtArg) {
  std::string text(trimAll(typed));
  for (char& c : text)
    if (c == ' ') c = '_';
  // Only a name in the current folder: whatever names a folder goes.
  text = shell::Strippath(text);
  // With default extension "rpt", "my file.txt" becomes "MY_FILE.RPT" and "longreportname" becomes
  // "LONGREPO.RPT". The cut to 8 characters applies only without a dot, and not when the extension
  // is "*".
  const size_t dot = text.find('.');
  const std::string namePart = dot == std::string::npos ? text.substr(0, 8) : text.substr(0, dot);
  // Text such as ".txt" has nothing before the dot; the blanks returned make save refuse it as
  // empty.
  if (namePart.empty()) return std::string(FileNameForm::kNameLength, ' ');
  const std::string defaultExt(trimAll(defaultExtArg));
  if (defaultExt != "*") text = namePart + "." + defaultExt;
  return upper(text);
}

FileNameForm::FileNameForm()
    : prompt_(shell::textSetting("put_label")), ext_(trimAll(shell::textSetting("put_ext", "*"))), name_(shell::textSetting("put_name")) {
  if (ext_.empty()) ext_ = "*";
  rt::Names& names = rt::current().names();
  // A negative count is raised to 0 first, since converting a negative double to size_t is
  // undefined.
  const size_t count = static_cast<size_t>(std::max(0.0, shell::numberSetting("put_filecnt")));
  if (names.exists("put_files") && names.find("put_files")->isArray()) {
    const rt::Array& list = names.array("put_files");
    // Stops at the shorter of the count and the array and skips elements that are not text, so
    // files_ can be shorter than either.
    for (size_t i = 1; i <= count && i <= list.size(); ++i)
      if (list.at(i).isText()) files_.emplace_back(trimAll(list.at(i).asString()));
  }
  const double at = shell::numberSetting("put_fileno", 1);
  // put_fileno counts from 1: 3 selects row 2. Anything out of range gives row 0, also when the
  // list is empty, so row() is no proof that a file exists.
  row_ = at >= 1 && static_cast<size_t>(at) <= files_.size() ? static_cast<size_t>(at) - 1 : 0;
  edit(name_);
}

std::string FileNameForm::caption() const { return shell::textSetting("vx_title", "Kelvane!"); }

void FileNameForm::edit(std::string_view text) { name_ = upper(text).substr(0, kNameLength); }

void FileNameForm::chooseRow(size_t row) {
  if (row >= files_.size()) return;
  row_ = row;
  // Goes through edit, so a listed name longer than 12 characters is cut in the box like a typed
  // one.
  edit(files_[row]);
}

void FileNameForm::leaveName() { name_ = normaliseFileName(name_, ext_); }

bool FileNameForm::save() {
  // Normalises again, so the name is right even if the box was never left before saving; a name
  // already normalised passes through unchanged when the extension is the same.
  leaveName();
  if (trimAll(name_).empty()) {
    shell::msgsvcverify(kEmptyName, "vxputfil", kEmptyName);
    shell::msgsvc(Value::text(kEmptyName));
    return false;
  }
  shell::setSetting("put_name", Value::text(std::string(trimAll(name_))));
  return true;
}

// The caller sees only put_name, so the empty text is what tells it that nothing is to be written.
void FileNameForm::cancel() { shell::setSetting("put_name", Value::text("")); }

}  // namespace editor
