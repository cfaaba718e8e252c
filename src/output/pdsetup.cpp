/*
 * Keeps printer setups as rows of a DBF table and holds one of them in memory as the current
 * setup. pd::makeCurrent drives this: it loads a setup by name, can let the user edit and save it
 * in a dialog, and then copies its attributes into the public array g_vxattr. Opening goes through
 * openPdsetup, which leaves the new area selected, so callers create an Opened guard first to
 * close that area and reselect the former one on every way out. The values travel in the DATA memo
 * as a saved group of vxpd_ variables, so toMemo and fromMemo must agree on those names.
 */
#include "output/pdsetup.h"

#include <filesystem>

#include "output/common.h"
#include "runtime/error.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/filecase.h"
#include "shell/msgsvc.h"
#include "shell/netuse.h"
#include "shell/text.h"
#include "shell/values.h"

namespace output {

namespace {

namespace fs = std::filesystem;
using rt::Value;
using shell::setSetting;
using shell::textSetting;
using shell::text::trimAll;
using shell::text::upper;

constexpr const char* kEmptyName = "Please enter a Setup Name";


struct Current {
  std::string name;
  SetupData data;
};
// One setup for the whole process, created on first use.
Current& state() {
  static Current c;
  return c;
}

// The row of a setup name (trimmed, exact) among the "PDSETUP" rows of the selected table; 0 when none.
uint32_t findSetup(rt::WorkArea& a, std::string_view name) {
  // Leaves the pointer on the match, or at the end when there is none. Record numbers start at 1,
  // so 0 is free to mean none.
  for (a.goTop(); !a.eof(); a.skip())
    if (!a.deleted() && trimAll(textOf(a.get("id"))) == kSetupId && trimAll(textOf(a.get("name"))) == trimAll(name))
      return a.recno();
  return 0;
}

// Puts the selected area back and closes what was opened here.
struct Opened {
  rt::Session& s = rt::session();
  // Read when the guard is constructed, so the guard must exist before anything selects another
  // area. It uses s, which therefore has to be declared above it.
  int former = s.selected();
  // Stays 0 until an open has succeeded; the destructor then closes nothing but still reselects
  // the former area.
  int area = 0;
  ~Opened() {
    if (area) s.close(area);
    if (former > 0) s.select(former);
  }
};

// The setup row saved from the dialog: found by name or appended under a lock.
bool saveSetup(const PdSetupForm& f) {
  Opened keep;
  if (!openPdsetup("VXPDSAVE", true)) return false;
  rt::WorkArea& a = keep.s.current();
  keep.area = a.number();
  uint32_t row = findSetup(a, f.name);
  if (row) {
    a.goTo(row);
    // If neither attempt gets the lock, the save is given up with the row unchanged.
    if (!a.rlock() && !shell::vxnetrlk(5)) return false;
  } else {
    // A new row gets its id and name here, while an existing one keeps them and has just its data
    // and date replaced.
    row = shell::vxnetapn(false);
    if (!row) return false;
    a.replace("id", Value::text(kSetupId));
    a.replace("name", Value::text(std::string(trimAll(f.name))));
  }
  a.replace("data", Value::memo(f.data.toMemo()));
  // Milliseconds become whole days and the time of day is dropped: 90000000 gives day 1.
  a.replace("updated", Value::date(static_cast<int32_t>(rt::current().clock().now() / 86400000)));
  a.unlock(row);
  return true;
}

// The data of a saved setup; nullopt when there is none of that name.
std::optional<SetupData> loadSetup(std::string_view name) {
  Opened keep;
  if (!openPdsetup("VXPDLOAD", false)) return std::nullopt;
  rt::WorkArea& a = keep.s.current();
  keep.area = a.number();
  uint32_t row = findSetup(a, name);
  if (!row) return std::nullopt;
  a.goTo(row);
  // The result is built before keep is destroyed, so the memo is read while the table is still
  // open.
  return SetupData::fromMemo(textOf(a.get("data")));
}

}  // namespace

std::vector<std::string> deviceNames() {
  std::vector<std::string> out;
  const rt::Variable* v = rt::current().names().find("pg_prntdev");
  if (!v || !v->isArray()) return out;
  const rt::Array& a = *v->array;
  for (size_t r = 1; r <= a.rows(); ++r) {
    // In a two-dimensional array the name is in column 1. Entries that are not text are left out,
    // so a position in the result can differ from the array row.
    const Value& n = a.twoDimensional() ? a.at(r, 1) : a.at(r);
    if (n.isText()) out.emplace_back(trimAll(n.asString()));
  }
  return out;
}

// ---- setup data ----

std::string SetupData::toMemo() const {
  rt::Runtime& run = rt::current();
  // The variables are private to this frame, so a caller's variables of the same names are not
  // overwritten.
  auto frame = run.names().pushFrame();
  for (const char* n : {"vxpd_attr", "vxpd_docbeg", "vxpd_docend", "vxpd_cmpon", "vxpd_lndon"}) run.names().declarePrivate(n);
  rt::Array& a = run.names().dimension("vxpd_attr", attributes.size());
  // The runtime's arrays count from 1, the attributes from 0.
  for (size_t i = 0; i < attributes.size(); ++i) a.at(i + 1) = attributes[i];
  run.names().assign("vxpd_docbeg", Value::text(documentStart));
  run.names().assign("vxpd_docend", Value::text(documentEnd));
  run.names().assign("vxpd_cmpon", Value::text(compressed));
  run.names().assign("vxpd_lndon", Value::text(landscape));
  // The mask picks the variables by prefix, so a value added to the setup needs a vxpd_ name and a
  // place in the private lists of both methods.
  return run.names().saveGroup("vxpd_*");
}

SetupData SetupData::fromMemo(std::string_view memo) {
  SetupData d;
  if (trimAll(memo).empty()) return d;
  rt::Runtime& run = rt::current();
  auto frame = run.names().pushFrame();
  for (const char* n : {"vxpd_attr", "vxpd_docbeg", "vxpd_docend", "vxpd_cmpon", "vxpd_lndon"}) run.names().declarePrivate(n);
  try {
    run.names().restoreGroup(memo);
  } catch (const rt::Error&) {
    return d;  // a damaged setup reads as an empty one
  }
  const rt::Variable* a = run.names().find("vxpd_attr");
  // A shorter saved array is accepted: with 4 elements, attributes 4 to 6 keep their defaults.
  if (a && a->isArray())
    for (size_t i = 0; i < std::min<size_t>(7, a->array->size()); ++i) d.attributes[i] = a->array->at(i + 1);
  auto text = [&](const char* n) { return textOf(run.names().value(n)); };
  d.documentStart = text("vxpd_docbeg"), d.documentEnd = text("vxpd_docend");
  d.compressed = text("vxpd_cmpon"), d.landscape = text("vxpd_lndon");
  return d;
}

// ---- the resource table ----

std::string pdsetupFile(bool create) {
  std::string file(trimAll(textSetting("pg_prntres")));
  std::optional<std::string> found = file.empty() ? std::nullopt : shell::findFile(file);
  if (found) return *found;
  if (!create) return {};
  std::error_code ec;
  // Without a configured name, or when its folder does not exist, the table goes into the current
  // folder and the setting is changed to match, so later calls look there.
  if (file.empty() || !fs::exists(fs::path(shell::targetPath(file)).parent_path(), ec)) {
    file = (fs::current_path(ec) / "VXPDSETF.DBF").string();
    setSetting("pg_prntres", Value::text(file));
    // A table already in the current folder is used and not created again.
    if (auto there = shell::findFile(file)) return *there;
  }
  // Creating the table opens it in an area; the guard closes that on return, and openPdsetup then
  // opens the file itself.
  Opened keep;
  try {
    rt::WorkArea& a = keep.s.createTable(shell::targetPath(file), {{"TYPE", 'C', 12, 0},
                                                                  {"ID", 'C', 12, 0},
                                                                  {"NAME", 'C', 24, 0},
                                                                  {"READONLY", 'L', 1, 0},
                                                                  {"CKVAL", 'N', 6, 0},
                                                                  {"DATA", 'M', 4, 0},
                                                                  {"UPDATED", 'D', 8, 0}});
    keep.area = a.number();
  } catch (const rt::Error&) {
    return {};
  }
  return shell::targetPath(file);
}

bool openPdsetup(const std::string& alias, bool create) {
  std::string file = pdsetupFile(create);
  if (file.empty()) return false;
  // In xBase, selecting 0 means an unused area, so a table the caller has open is not replaced.
  // The selection has moved even when the open then fails.
  rt::session().select(0);
  shell::NetUseOptions o;
  o.alias = alias;
  o.wait = shell::waitCount();
  o.noretry = true;
  return shell::vxnetuse(file, o);
}

bool fngoodpdsetup(std::string& setup, bool& ok) {
  // Checking a name must not create the table, hence create is false here and in the open below.
  if (trimAll(textSetting("pg_prntres")).empty() || pdsetupFile(false).empty()) return false;
  Opened keep;
  if (!openPdsetup("VXPDGOOD", false)) return false;
  rt::WorkArea& a = keep.s.current();
  keep.area = a.number();
  const int at = a.table().fieldIndex("name");
  const size_t width = at >= 0 ? static_cast<size_t>(a.table().fields()[static_cast<size_t>(at)].width) : kSetupNameWidth;
  // The padding blanks take part in the comparison: with a 24-wide field Draft is padded to 23
  // characters and so does not match a row named Draft 2.
  const std::string wanted = shell::text::padRight(std::string(trimAll(setup)), width - 1);
  for (a.goTop(); !a.eof(); a.skip()) {
    if (a.deleted() || trimAll(textOf(a.get("id"))) != kSetupId) continue;
    if (textOf(a.get("name")).find(wanted) == std::string::npos) continue;
    setup = shell::text::padRight(std::string(trimAll(setup)), width);
    // Set on a match and otherwise left as the caller had it; setup likewise changes on a match
    // alone, to the full field width.
    ok = true;
    return true;
  }
  return false;
}

// Works on the current record of the alias, which the caller must have positioned. An xBase delete
// just marks the row, so the fields are blanked first or their contents would stay in the file.
void blankAndDelete(std::string_view alias) {
  rt::WorkArea& a = rt::session().byAlias(alias);
  std::vector<std::pair<int, Value>> blanks;
  const auto& fields = a.table().fields();
  for (size_t i = 0; i < fields.size(); ++i) {
    Value blank = Value::text("");
    switch (fields[i].type) {
      case 'N': case 'F': case 'I': case 'Y': case 'B': blank = Value::number(0); break;
      case 'L': blank = Value::logical(false); break;
      case 'D': blank = Value::date(0); break;
      case 'M': blank = Value::memo(""); break;
      default: break;
    }
    blanks.emplace_back(static_cast<int>(i), blank);
  }
  a.replace(blanks);
  a.deleteRecord();
}

// ---- the dialog ----

bool PdSetupForm::ok() {
  if (trimAll(name).empty()) {
    shell::msgsvcverify(kEmptyName, "OK", "Please enter a Setup Name.");
    shell::msgsvc(Value::text(kEmptyName));
    return false;
  }
  // This is the value makeCurrent tests after the dialog closes to tell acceptance from a cancel.
  okcan = "OK";
  return true;
}

// ---- the current setup ----

namespace pd {

std::string current() { return state().name; }
void clear() { state() = {}; }
SetupData currentData() { return state().data; }

bool makeCurrent(std::string_view nameArg, bool choose, bool) {
  const std::string name(trimAll(nameArg));
  // A "?" stands for no name: nothing is loaded, and the dialog starts with an empty one. Without
  // the dialog it ends in clear and false.
  std::optional<SetupData> stored = name == "?" ? std::nullopt : loadSetup(name);
  if (choose) {
    auto f = std::make_shared<PdSetupForm>();
    f->name = name == "?" ? std::string() : name;
    f->description = textSetting("gcprdef");
    f->devices = deviceNames();
    f->device = textSetting("gcprdev");
    f->isDefault = shell::flagSetting("glprcurdef");
    if (stored) f->data = *stored;
    if (auto window = shell::makeForm("frmvxpdsetup", "", f)) window->showModal();
    // saveSetup runs only after an OK. A cancel or a failed save clears the current setup instead
    // of leaving the previous one in force, and the settings below stay unchanged.
    if (f->okcan != "OK" || !saveSetup(*f)) {
      clear();
      return false;
    }
    setSetting("gcprdef", Value::text(f->description));
    setSetting("gcprdev", Value::text(f->device));
    setSetting("glprcurdef", Value::logical(f->isDefault));
    state() = {std::string(trimAll(f->name)), f->data};
  } else if (stored) {
    state() = {name, *stored};
  } else {
    clear();
    return false;
  }
  // The calling routine's attributes.
  rt::Array& attrs = printerAttributes();
  // Reached on success alone, so after a failure g_vxattr keeps its former contents.
  for (size_t i = 0; i < 7; ++i) attrs.at(i + 1) = state().data.attributes[i];
  return true;
}

}  // namespace pd

rt::Array& printerAttributes() {
  rt::Names& n = rt::current().names();
  const rt::Variable* v = n.find("g_vxattr");
  // Declared public so that the array outlives the routine that first asks for it.
  if (!v) n.declarePublic("g_vxattr");
  if (!v || !v->isArray()) return n.dimension("g_vxattr", 7);
  rt::Array& a = n.array("g_vxattr");
  // An array of 7 or more elements is used as it is; a shorter one is enlarged, because
  // makeCurrent writes elements 1 to 7.
  if (a.size() < 7) a.redimension(7, 0);
  return a;
}

}  // namespace output
