/*
 * Turns the rows waiting in the work area RQSTOUT into one export file. The main path is
 * exportRequests: it reads the rows, declares the private names the dialog may change, proposes a
 * file name not yet used among the saved exports, and passes the chosen path and switches to the
 * exporter as properties before RunExport. Subject and note are worked out before the dialog
 * opens, the switches are read after it closes. The work area's record pointer is shared:
 * pendingRows moves it and does not put it back.
 */
#include "reqmgr/exportlist.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <system_error>

#include "reqmgr/actionarea.h"
#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "runtime/runtime.h"
#include "runtime/script/script.h"
#include "runtime/session/session.h"
#include "runtime/value/date.h"
#include "shell/text.h"
#include "shell/values.h"

namespace reqmgr {

namespace fs = std::filesystem;

namespace {

using shell::text::trimAll;
using shell::text::trimRight;
using shell::text::upper;

constexpr const char* kPending = "RQSTOUT";

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// A value that is not text reads as empty, so a setting's expression that yields a number counts
// as no answer and the caller's fallback applies.
std::string textOf(const rt::Value& v) { return v.isText() ? v.asString() : std::string(); }

std::string two(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", n);
  return b;
}

// A setting evaluated as the site wrote it: an expression of the run time's language.
std::string evaluated(const std::string& setting) {
  const std::string text(trimAll(shell::textSetting(setting)));
  if (text.empty()) return {};
  return textOf(rt::evaluate(text));
}

rt::WorkArea* pending() { return rt::session().find(kPending); }

// Blanks around a name and letter case do not count, so a padded "SALES  " matches "sales".
bool sameName(std::string_view a, std::string_view b) { return upper(trimAll(a)) == upper(trimAll(b)); }

rt::Value property(const rt::ObjectRef& o, std::string_view name) {
  rt::Value v;
  if (o) o->getProperty(name, v);
  return v;
}

// Unlike property(), which answers a default value, this throws when the object is null or does
// not take the call; the error carries the method name in capitals.
rt::Value call(const rt::ObjectRef& o, std::string_view method, const std::vector<rt::Value>& args = {}) {
  rt::Value result;
  if (!o || !o->callMethod(method, args, result))
    throw rt::Error(rt::err::UnknownMember, upper(method));
  return result;
}

}  // namespace

std::string loginName() {
  if (const char* env = std::getenv("USER"); env && !trimAll(env).empty()) return std::string(trimAll(env));
  std::vector<char> buffer(16384);
  passwd entry{}, *found = nullptr;
  // A zero return with a null `found` means the account has no entry. pw_name points into
  // `buffer`, so it must be copied into the result before the buffer goes.
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found) return found->pw_name;
  return {};
}

std::string exportFileName() {
  if (std::string name = evaluated("pg_exportname"); !trimAll(name).empty()) return std::string(trimAll(name));
  // The clock is read once, so date and time belong together even around midnight. At 09:05
  // `minutes` is 545, which gives "09" and "05".
  const int64_t now = rt::current().clock().now();
  const rt::Ymd d = rt::ymdFromJulian(rt::julianOf(now));
  const int64_t minutes = rt::msOfDay(now) / 60000;
  char date[16];
  std::snprintf(date, sizeof date, "%04d%02d%02d", d.year, d.month, d.day);
  const std::string user = loginName();
  return lower("KelvaneExport" + std::string(date) + two(static_cast<int>(minutes / 60)) +
               two(static_cast<int>(minutes % 60)) + (user.empty() ? "" : "-" + user) + ".VXX");
}

std::string exportLetters(int n) {
  std::string out;
  while (n > 0) {
    // Taking one off first maps 1..26 to A..Z, as there is no zero digit. For 28: 27 % 26 is 1,
    // "B", and n becomes 1; the next round gives 0, "A", so the result is "AB". Zero or less gives
    // an empty text.
    --n;
    out.insert(out.begin(), static_cast<char>('A' + n % 26));
    n /= 26;
  }
  return out;
}

std::string freeExportName(const std::string& fileName, const std::string& exported) {
  // The saved exports by upper-case name and by upper-case base name.
  std::set<std::string> names;
  // A multiset, because files that differ only in extension share a base name and each must be
  // counted.
  std::multiset<std::string> bases;
  std::error_code ec;
  // A folder that is missing or cannot be opened ends the loop at once, and the wanted name then
  // counts as free.
  for (fs::directory_iterator it(exported, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const fs::path p = it->path().filename();
    names.insert(upper(p.string()));
    bases.insert(upper(p.stem().string()));
  }
  if (!names.count(upper(fileName))) return fileName;
  const std::string base = fileName.size() > 4 ? fileName.substr(0, fileName.size() - 4) : std::string();
  // With sales.vxx and sales.txt saved, n is 2 for sales.vxx, so the first candidate is
  // "sales-C.VXX"; if that is taken too, "sales-D.VXX" follows.
  const int n = static_cast<int>(bases.count(upper(fs::path(fileName).stem().string())));
  for (int letter = n + 1;; ++letter) {
    std::string candidate = base + "-" + exportLetters(letter) + ".VXX";
    if (!names.count(upper(candidate))) return candidate;
  }
}

std::string exportSubject() {
  std::string subject(trimAll(shell::textSetting("pg_exportsubject")));
  return subject.empty() ? "Exported Kelvane! Requests" : subject;
}

std::string exportNote(const std::vector<ExportRow>& rows) {
  std::string note;
  // A script that is set but returns nothing does not lead on to pg_exporteval; the note then
  // comes from pg_exportnote directly.
  if (const std::string script(trimAll(shell::textSetting("pg_exportnotescript"))); !script.empty())
    note = textOf(rt::Script::compile(script, "EXPORTNOTE").run());
  else
    note = evaluated("pg_exporteval");
  if (note.empty()) note = shell::textSetting("pg_exportnote");
  if (shell::flagSetting("pg_exportshowreqs", true)) {
    note += "\r\nName - Title\r\n";
    for (const ExportRow& r : rows)
      note += std::string(trimAll(r.name)) + "-" + std::string(trimRight(r.title)) + "\r\n";
  }
  return note;
}

bool pendingListOpen() { return pending() != nullptr; }

std::vector<ExportRow> pendingRows() {
  std::vector<ExportRow> rows;
  rt::WorkArea* list = pending();
  if (!list) return rows;
  const uint32_t count = list->table().recordCount();
  for (uint32_t r = 1; r <= count; ++r) {
    // Record numbers start at 1. The deletion mark and both fields are read from the current
    // record, so the move must come first.
    list->goTo(r);
    if (list->deleted()) continue;
    rows.push_back({textOf(list->get("rq_name")), textOf(list->get("rq_desc"))});
  }
  return rows;
}

void clearPending() {
  if (rt::WorkArea* list = pending()) list->zap();
}

void addToExport(const rt::ObjectRef& exporter, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    bool listed = false;
    // The list is read again for each name, so a name given twice is caught once the exporter has
    // entered it in RQSTOUT. An error thrown for one name ends the loop and leaves the earlier
    // ones added.
    for (const ExportRow& row : pendingRows()) listed = listed || sameName(row.name, name);
    if (!listed) call(exporter, "AddRequest", {rt::Value::text(name), rt::Value::text("NEW")});
  }
}

std::string exportRequests(const rt::ObjectRef& exporter, const ExportServices& services) {
  // 1. Only with a pending row.
  const std::vector<ExportRow> rows = pendingRows();
  if (rows.empty() || !exporter) return {};
  // 2. What the dialog fills.
  rt::Names& names = rt::current().names();
  // The frame is held until the function returns, because the private names declared in it are
  // read again after the dialog has closed.
  auto frame = names.pushFrame();
  for (auto [n, on] : {std::pair{"plEmail", false}, std::pair{"plDefs", services.definitions},
                       std::pair{"plFolder", services.folders}}) {
    names.declarePrivate(n);
    names.assign(n, rt::Value::logical(on));
  }
  names.declarePrivate("pcMailTo");
  names.assign("pcMailTo", rt::Value::text(""));
  // 3. The target's name.
  std::string target(trimAll(textOf(property(exporter, "cExpFile"))));
  if (target.empty()) target = exportFileName();
  // 4. Subject and note.
  const std::string subject = exportSubject();
  const std::string note = exportNote(rows);
  // 5. The folders.
  const std::string exports = action::exportsFolder();
  const std::string exported = action::savedExportsFolder();
  std::error_code ec;
  fs::create_directories(exported, ec);
  // 6. Free of the saved exports.
  const std::string fileName = freeExportName(fs::path(target).filename().string(), exported);
  // 7. The dialog.
  const std::string path(trimAll(services.dialog ? services.dialog(action::joinPath(exports, fileName)) : std::string()));
  // Cancelling, or having no dialog function, ends here, before any property of the exporter has
  // been changed.
  if (path.empty()) return {};
  // 8. The exporter writes; the mail; the saved copy.
  exporter->setProperty("cExpFile", rt::Value::text(path));
  // This reads the private value as the dialog left it, not services.definitions. Data items and
  // joins follow it; with it off, layouts are still included unless layoutsFollowDefinitions is
  // set.
  const bool defs = shell::flagSetting("plDefs");
  exporter->setProperty("IncludeDataitems", rt::Value::logical(defs));
  exporter->setProperty("IncludeJoins", rt::Value::logical(defs));
  exporter->setProperty("IncludeLayouts", rt::Value::logical(services.layoutsFollowDefinitions ? defs : true));
  exporter->setProperty("IncludeFolder", rt::Value::logical(shell::flagSetting("plFolder")));
  // A file that was not written is neither mailed nor copied; the export list stays for another try.
  const rt::Value written = call(exporter, "RunExport");
  // Only a logical true counts as written; a result of any other type is treated like false.
  if (written.type() != rt::Type::Logical || !written.asLogical()) return {};
  if (shell::flagSetting("plEmail") && services.mail)
    services.mail(path, std::string(trimAll(shell::textSetting("pcMailTo"))), note, subject);
  fs::create_directories(exported, ec);
  // The answer depends on the file being there, not on the copy: a copy that fails still leaves
  // the path as the result.
  if (fs::is_regular_file(path, ec)) {
    fs::copy_file(path, action::joinPath(exported, fs::path(path).filename().string()), fs::copy_options::overwrite_existing, ec);
    return path;
  }
  return {};
}

}  // namespace reqmgr
