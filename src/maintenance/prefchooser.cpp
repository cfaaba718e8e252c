/*
 * Decides what the report set window may show and carries out its buttons against the settings,
 * the VXPREFER work area and KELVANE.INI. Rows are numbered from 1 towards the caller, with 0 for
 * none, and are turned into vector indexes here. rows_ is the window's own list, taken from the
 * chooser at the start and loaded again once a new start-up set has been stored.
 */
#include "maintenance/prefchooser.h"

#include <filesystem>
#include <fstream>

#include "platform/adminprogram.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/msgsvc.h"
#include "shell/text.h"
#include "shell/values.h"

namespace maintenance {

namespace {

using rt::Value;
using shell::text::trimAll;
using shell::text::upper;

constexpr const char* kPrefs = "VXPREFER";
constexpr const char* kAskStartup = "%C1% is the current startup p";
constexpr const char* kNotEstablished = "Could NOT establish this pref";
constexpr const char* kEstablished = "Preference set:  %C1% ";

bool allRights() { return std::string(trimAll(shell::textSetting("vx_seclvl"))) == "*"; }

// Characters from the 1-based position `from`, at most `count` of them, as SUBSTR counts them.
std::string substr(const std::string& s, size_t from, size_t count = std::string::npos) {
  size_t n = shell::text::charCount(s);
  // Positions count characters while std::string cuts by bytes, so both ends are converted and a
  // multi-byte character is not split. A start of 0 or past the last character gives an empty
  // string.
  if (from < 1 || from > n) return {};
  size_t b = shell::text::byteOffsetOf(s, from - 1);
  size_t e = count == std::string::npos ? s.size() : shell::text::byteOffsetOf(s, from - 1 + count);
  return s.substr(b, e - b);
}

// The width of the user id in the command table, 15 when it is not open.
size_t userIdWidth() {
  if (rt::WorkArea* batch = rt::session().find("VX_Batch"))
    for (const rt::FieldDef& f : batch->table().fields())
      if (upper(f.name) == "USER_ID") return f.width;
  // Also reached when the table is open but has no USER_ID field.
  return 15;
}

bool yes(const Value& answer) {
  if (answer.type() == rt::Type::Logical) return !answer.isNull() && answer.asLogical();
  return answer.isText() && upper(trimAll(answer.asString())) == "YES";
}

// The start-up file, beside the report-set table.
std::filesystem::path startupFile() {
  std::string home(trimAll(shell::textSetting("vx_homedir")));
  return (home.empty() ? std::filesystem::current_path() : std::filesystem::path(home)) / "KELVANE.INI";
}

// Replaces the start-up file with its one line; false when it cannot be written.
bool writeStartupFile(const std::string& line) {
  std::ofstream out(startupFile(), std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << line << "\r\n";
  // Closing flushes the buffer, so a write that fails only then still shows in the stream state
  // returned below.
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

PrefChooserWindow::PrefChooserWindow(std::shared_ptr<model::PrefChooser> chooser)
    : chooser_(std::move(chooser)), rows_(chooser_->rows()) {}

std::string PrefChooserWindow::heading() const { return shell::textSetting("pg_prfhdr1"); }

std::vector<std::string> PrefChooserWindow::columnHeadings() const {
  const std::string h = shell::textSetting("pg_prfhdr2");
  const size_t width = userIdWidth();
  // With a user id width of 15 the cuts are characters 1 to 26, 26 to 40, and 42 to the end.
  std::vector<std::string> out = {substr(h, 1, 26), substr(h, 26, width), substr(h, 27 + width)};
  for (std::string& s : out) s = std::string(trimAll(s));
  return out;
}

int PrefChooserWindow::firstRow() const {
  if (rows_.empty()) return 0;
  return chooser_->current() > 0 ? chooser_->current() : 1;
}

bool PrefChooserWindow::startupRight() const { return allRights() || shell::flagSetting("pf_startup"); }

bool PrefChooserWindow::editShown() const {
  return plat::adminProgramAvailable() && chooser_->fromManager() &&
         (allRights() || shell::flagSetting("pf_utility"));
}

bool PrefChooserWindow::startupShown() const {
  return chooser_->fromManager() && startupRight() && rows_.size() > 1;
}

bool PrefChooserWindow::startupEnabled(int row) const {
  // Row 0, meaning nothing selected, is turned away here before it could become an index. The
  // fourth column is empty unless the row is the start-up set.
  if (row < 1 || static_cast<size_t>(row) > rows_.size()) return false;
  return rows_[static_cast<size_t>(row - 1)][3].empty();
}

void PrefChooserWindow::select(int row) { chooser_->highlight(row); }

void PrefChooserWindow::ok(int row) { chooser_->accept(row); }

bool PrefChooserWindow::edit() {
  if (!editShown()) return false;
  chooser_->editSets();
  return true;
}

bool PrefChooserWindow::useAtStartup(int row) {
  if (!startupShown() || !startupEnabled(row)) return false;
  // Moves VXPREFER to the row first, because pf_name is read from its current record below.
  chooser_->highlight(row);
  rt::WorkArea* prefs = rt::session().find(kPrefs);
  if (!prefs || prefs->eof()) return false;
  const std::string chosen = rows_[static_cast<size_t>(row - 1)][0];
  // 1. The question.
  shell::msgsvcverify(kAskStartup, "YN", "%C1% is the current startup Report Set.|Make %C2% the startup Report Set?");
  const std::string current(trimAll(shell::textSetting("vx_startup")));
  // The two names travel in one text, split by "~": "Sales~Stock" puts Sales in %C1% and Stock in
  // %C2%.
  if (!yes(shell::msgsvc(Value::text(kAskStartup), Value::text(current + "~" + chosen)))) return false;
  // 2. The file: the name as stored, padded to the field's width.
  size_t width = chosen.size();
  for (const rt::FieldDef& f : prefs->table().fields())
    if (upper(f.name) == "PF_NAME") width = f.width;
  Value stored = prefs->get("pf_name");
  std::string line = shell::text::padRight(stored.isText() ? stored.asString() : chosen, width);
  // The file comes before the settings: when it cannot be written, vx_startup and the list keep
  // their old state.
  if (!writeStartupFile(line)) {
    shell::msgsvcverify(kNotEstablished, "OK", "Could NOT establish this Report Set as the startup set.");
    shell::msgsvc(Value::text(kNotEstablished));
    return false;
  }
  // 3. The set is the start-up set from now on.
  const std::string name(shell::text::trimRight(line));
  shell::msgsvcverify(kEstablished, "OK", "Report Set %C1% will be used at startup.");
  shell::msgsvc(Value::text(kEstablished), Value::text(name));
  shell::setSetting("vx_startup", Value::text(name));
  shell::setSetting("vx_startnew", Value::logical(true));
  // startupEnabled reads the start-up mark from rows_, so the list is loaded again after the
  // settings have changed.
  rows_ = model::load_pfpop();
  return true;
}

}  // namespace maintenance
