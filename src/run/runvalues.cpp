/*
 * Reads and sets the run's named values through the shell settings and the runtime's name table,
 * and keeps the working folder for this process. The lookups answer a missing name with an
 * undefined value, a null pointer or empty text, so callers can chain them without testing first.
 * The folder's path is worked out afresh from vx_tempdir on each call, so creation and removal
 * meet at the same folder only while that setting stays the same.
 */
#include "run/runvalues.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/runtime.h"
#include "shell/msgsvc.h"
#include "shell/values.h"

namespace run {

namespace fs = std::filesystem;
using rt::Value;

std::string trim(std::string_view s) { return std::string(rt::chars::trim(s)); }
std::string upper(std::string_view s) { return rt::chars::upper(s); }
std::string lower(std::string_view s) { return rt::chars::lower(s); }
bool begins(std::string_view text, std::string_view prefix) { return upper(text).starts_with(upper(prefix)); }
bool containsWord(std::string_view text, std::string_view word) {
  return upper(text).find(upper(word)) != std::string::npos;
}

std::string text(std::string_view name) { return shell::textSetting(name); }
bool flag(std::string_view name) { return shell::flagSetting(name); }
double number(std::string_view name) { return shell::numberSetting(name); }

Value valueOf(std::string_view name) {
  const rt::Variable* v = rt::current().names().find(name);
  return v && !v->isArray() ? v->value : Value();
}
std::shared_ptr<rt::Array> arrayOf(std::string_view name) {
  const rt::Variable* v = rt::current().names().find(name);
  return v && v->isArray() ? v->array : nullptr;
}
std::string element(std::string_view name, size_t i) {
  auto a = arrayOf(name);
  if (a && i >= 1 && i <= a->size() && a->at(i).isText()) return a->at(i).asString();
  if (!a && i == 1) return text(name);
  return {};
}
// A null number is ruled out before its value is read; other numbers, such as 2 or -1, count as
// off.
bool isOn(const Value& v) {
  if (v.type() == rt::Type::Logical) return v.asLogical();
  return v.isNumeric() && !v.isNull() && v.asNumber() == 1;
}

void assignValue(std::string_view name, Value v) { shell::setSetting(name, std::move(v), false); }
void priv(std::string_view name, Value v) {
  rt::current().names().declarePrivate(name);
  rt::current().names().assign(name, std::move(v));
}

namespace {
fs::path tempFolderPath() {
  std::error_code ec;
  std::string base = trim(shell::textSetting("vx_tempdir"));
  if (base.empty()) base = fs::temp_directory_path(ec).string();
  return fs::path(base) / ("kv-run-" + std::to_string(::getpid()));
}
}  // namespace

std::string runTempFolder() {
  const fs::path p = tempFolderPath();
  std::error_code ec;
  // A failure here is not looked at, because the mkdir below then fails with something other than
  // EEXIST and raises the error.
  fs::create_directories(p.parent_path(), ec);
  // Made for this user alone; one that is there already is taken only when it is this user's own folder.
  struct stat st{};
  const bool made = ::mkdir(p.c_str(), 0700) == 0;
  // errno is tested before lstat can overwrite it. lstat does not follow a symbolic link, so a
  // link standing at this path fails the directory test.
  if (!made && (errno != EEXIST || ::lstat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()))
    throw rt::Error::withMessage(rt::err::AccessDenied, "The temporary folder " + p.string() + " cannot be made.");
  if (!made) ::chmod(p.c_str(), 0700);
  return p.string();
}

void removeRunTempFolder() {
  std::error_code ec;
  const fs::path p = tempFolderPath();
  // Files still in the folder keep it in place.
  if (fs::is_directory(p, ec) && fs::is_empty(p, ec)) fs::remove(p, ec);
}

void showMessage(std::string_view key, std::string_view text, std::string_view values, std::string_view buttons) {
  shell::msgsvcverify(key, buttons, text);
  shell::msgsvc(Value::text(std::string(key)), Value::text(std::string(values)));
}

}  // namespace run
