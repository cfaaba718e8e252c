/*
 * Keeps the table of installed printers in step with the setup table and the default-printer
 * preference. A list entry is reduced to a plain description, findPrinter turns that into a row
 * number, and the row's memo is exchanged with the shared array g_vxattr. The manager opens the
 * table through PrintersOpen, runs the setup dialog and locks or appends the printer row after the
 * dialog has ended. Dialog input and answers travel in named settings, which prepareSetupDialog
 * fills before a setup is made current. Work areas belong to the session, so code here that
 * changes the selection puts the former one back.
 */
#include "output/printers.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "model/prefprocs.h"
#include "output/common.h"
#include "output/pdsetup.h"
#include "runtime/error.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/filecase.h"
#include "shell/msgsvc.h"
#include "shell/netuse.h"
#include "shell/outerror.h"
#include "shell/text.h"
#include "shell/values.h"

namespace output {

namespace {

namespace fs = std::filesystem;
using rt::Value;
using shell::flagSetting;
using shell::setSetting;
using shell::textSetting;
using shell::text::trimAll;
using shell::text::upper;

// These constants are lookup keys, not the texts shown. The same constant goes to msgsvcverify and
// to msgsvc, so shortened words and doubled spaces have to stay exactly as they are for the two
// calls to mean one message.
constexpr const char* kOpenFailed = "Error opening Installed Printe";
constexpr const char* kNoRight = "ALERT: You do not have the aut";
constexpr const char* kNotFound = "Not Found in Printer Table!";
constexpr const char* kDeleteAsk = "Delete  %C1%  from printer tab";
constexpr const char* kDefaultAsk = " %C1%  is the default printer.";
constexpr const char* kNoAttributes = "No print attributes stored in ";
constexpr const char* kCannotFindOwn = "ERROR:Kelvane! cannot find you";
constexpr const char* kNoDefault = "Kelvane! could not find a defa";
constexpr const char* kAppendFailed = "Could not add a row to  %C1% ";

// Runs before each message from tell and ask, so that a key has its buttons and text by the time
// it is looked up.
void verifyMessages() {
  shell::msgsvcverify(kOpenFailed, "OK", "Error opening Installed Printers table.", "stop.bmp");
  shell::msgsvcverify(kNoRight, "OK", "ALERT: You do not have the authority to change installed printers.", "stop.bmp");
  shell::msgsvcverify(kNotFound, "OK", "Not Found in Printer Table!");
  shell::msgsvcverify(kDeleteAsk, "YN", "Delete %C1% from printer table?");
  shell::msgsvcverify(kDefaultAsk, "YN", " %C1% is the default printer. Delete it anyway?");
  shell::msgsvcverify(kNoAttributes, "OK", "No print attributes stored in %C1%");
  shell::msgsvcverify(kCannotFindOwn, "OK", "ERROR: Kelvane! cannot find your printer setup %C1%; starting from the default setup.");
  shell::msgsvcverify(kNoDefault, "OK", "Kelvane! could not find a default printer setup.");
  shell::msgsvcverify(kAppendFailed, "OK", "Could not add a row to %C1%: the table is in use. Nothing was added.", "stop.bmp");
}

// An empty `values` is passed on as an empty Value, not as an empty text; otherwise it fills %C1%
// of the message.
void tell(const char* key, const std::string& values = {}) {
  verifyMessages();
  shell::msgsvc(Value::text(key), values.empty() ? Value() : Value::text(values));
}
// Anything but a logical true counts as no, so an unexpected answer leaves the printer undeleted.
bool ask(const char* key, const std::string& values) {
  verifyMessages();
  Value v = shell::msgsvc(Value::text(key), Value::text(values));
  return v.type() == rt::Type::Logical && v.asLogical();
}

bool admin() { return shell::fullAccessLevel(); }

// Closes VXPRINTF again when this routine opened it, and puts the selection back.
struct PrintersOpen {
  // Member order matters: the selection is noted here before the constructor body opens the table.
  // The destructor closes first and selects last, so the caller's area ends up current.
  rt::Session& s = rt::session();
  int former = s.selected();
  bool opened = false;
  bool ok = false;
  explicit PrintersOpen(bool readOnly = false) { ok = openPrinters(opened, readOnly); }
  ~PrintersOpen() {
    if (opened)
      if (rt::WorkArea* a = s.find("VXPRINTF")) s.close(a->number());
    if (former > 0) s.select(former);
  }
  // Needs `ok`: without an open table there is no area with this alias.
  rt::WorkArea& area() { return s.byAlias("VXPRINTF"); }
};


}  // namespace

// The text around the description comes from settings, so entries have to be built and compared
// through this function. With the fallbacks, " Laser " gives "Default (Laser)".
std::string defaultEntry(std::string_view d) {
  return textSetting("lb_sdefprn", "Default (") + std::string(trimAll(d)) + textSetting("lb_edefprn", ")");
}
// Has the same form as a real default entry, but reduceEntry does not unwrap it unless pf_userprn
// holds that same text. It therefore normally comes back whole and matches no row.
std::string noPrinterEntry() { return defaultEntry(textSetting("lb_noprn", "Not Defined")); }

// With pf_userprn "Laser", the entry "\Default (Laser)" loses its one leading backslash, equals
// the default entry and gives "Laser" with `wasDefault` true. A plain "Laser" gives the same text
// with `wasDefault` false, so callers need the flag to tell the two apart.
std::string reduceEntry(std::string_view entry, bool* wasDefault) {
  std::string e(trimAll(entry));
  if (!e.empty() && e.front() == '\\') e.erase(0, 1);
  const std::string user(trimAll(textSetting("pf_userprn")));
  // An empty preference is ruled out first, or "Default ()" would count as a default printer with
  // no name.
  const bool isDefault = !user.empty() && e == defaultEntry(user);
  if (wasDefault) *wasDefault = isDefault;
  return isDefault ? user : e;
}

// A table that is already open stays as it was opened, whatever `readOnly` says, and `opened`
// stays false so that the caller does not close somebody else's area.
bool openPrinters(bool& opened, bool readOnly) {
  opened = false;
  rt::Session& s = rt::session();
  if (rt::WorkArea* a = s.find("VXPRINTF"); a && a->used()) return true;
  const int former = s.selected();
  s.select(0);
  shell::NetUseOptions o;
  o.alias = "VXPRINTF";
  o.wait = shell::waitCount();
  o.update = !readOnly;
  o.noretry = true;
  const std::string file(trimAll(textSetting("pg_prntfl", "VXPRINTF.DBF")));
  // A file that is not found is still tried under its plain name, so a missing table ends in the
  // same message as one that will not open.
  const bool ok = shell::vxnetuse(shell::findFile(file).value_or(file), o);
  if (former > 0) s.select(former);
  if (!ok) {
    tell(kOpenFailed);
    return false;
  }
  opened = true;
  return true;
}

// The comparison is case-sensitive, skips deleted rows and takes the first match. The search moves
// the record pointer, to the match or to the end of the table, so callers go to their row again
// before reading or writing. An empty description returns 0 without moving it.
uint32_t findPrinter(std::string_view description) {
  rt::WorkArea& a = rt::session().byAlias("VXPRINTF");
  const std::string want(trimAll(description));
  if (want.empty()) return 0;
  for (a.goTop(); !a.eof(); a.skip())
    if (!a.deleted() && trimmed(a.get("descr")) == want) return a.recno();
  return 0;
}

void restoreAttributes() {
  rt::WorkArea& a = rt::session().byAlias("VXPRINTF");
  rt::Array& attrs = printerAttributes();
  // Cleared first, so that entries the memo does not hold read as false and do not keep the
  // previous printer's values. completeAttributes relies on false as the mark of a missing entry.
  attrs.fill(Value::logical(false));
  const std::string memo = textOf(a.get("attributes"));
  if (!trimAll(memo).empty()) {
    try {
      rt::current().names().restoreGroup(memo);
    } catch (const rt::Error&) {
      // A damaged memo reads as no attributes.
    }
  }
  printerAttributes();  // back to seven entries
}

// The caller positions the table on the row and holds its lock. The array is brought to seven
// entries before it is saved under its own name, which is the name restoreAttributes expects back.
void storeAttributes() {
  rt::WorkArea& a = rt::session().byAlias("VXPRINTF");
  printerAttributes();
  a.replace("attributes", Value::memo(rt::current().names().saveGroup("g_vxattr")));
}

// The flags are in and out: they keep the caller's values when the table cannot be opened or the
// printer has no row, and become false for an empty name or a row without attributes.
void vxlndcmp(std::string_view printer, bool& canLandscape, bool& canCompress) {
  const std::string name = reduceEntry(printer);
  if (name.empty()) {
    canLandscape = canCompress = false;
    return;
  }
  PrintersOpen p(true);
  if (!p.ok) return;
  const uint32_t row = findPrinter(name);
  if (!row) return;  // the no-printer entry, for one: the caller's flags stand
  rt::WorkArea& a = p.area();
  a.goTo(row);
  if (trimAll(textOf(a.get("attributes"))).empty()) {
    tell(kNoAttributes, a.table().path());
    canLandscape = canCompress = false;
    return;
  }
  restoreAttributes();
  rt::Array& g = printerAttributes();
  // Entry 5 true becomes 0, which passes the test "greater than -1"; false becomes -1 and fails
  // it. These conversions change g_vxattr in memory and are not stored in the row.
  if (g.at(5).type() == rt::Type::Logical) g.at(5) = Value::number(g.at(5).asLogical() ? 0 : -1);
  canLandscape = g.at(5).isNumeric() && g.at(5).asNumber() > -1;
  // A missing entry 2 counts as 1, so compression is allowed unless the entry is an explicit -1. A
  // PostScript printer can compress whatever entry 2 says.
  if (!g.at(2).isNumeric()) g.at(2) = Value::number(1);
  canCompress = upper(textOf(g.at(1))).find("POSTSCRIPT") != std::string::npos || g.at(2).asNumber() > -1;
}

// ---- the setup dialog for the manager ----

namespace {

// A "PDSETUP" row appended from the values of `fields` (field order), or a copy of the current row;
// blank rows are never left: a failed lock deletes the row and tells.
bool appendSetupRow(rt::WorkArea& a, const std::vector<Value>& values) {
  // The append works on the selected area, so `a` has to be the current one, as it is after
  // startFromDefaultSetup has opened the table.
  const uint32_t row = shell::vxnetapn(false);
  if (!row) {
    tell(kAppendFailed, a.table().path());
    return false;
  }
  const auto& fields = a.table().fields();
  // Stops at the shorter of the two lists, so a seed from a table with fewer or more fields still
  // fits.
  for (size_t i = 0; i < fields.size() && i < values.size(); ++i) {
    try {
      a.replace(static_cast<int>(i), values[i]);
    } catch (const rt::Error&) {
      // A seed value of another type leaves that field blank.
    }
  }
  // Written after the copied values, so a row copied from another setup ends up under the default
  // name. The id is filled in when the values brought none.
  a.replace("name", Value::text(kDefaultSetup));
  if (trimmed(a.get("id")).empty()) a.replace("id", Value::text(kSetupId));
  a.unlock(row);
  return true;
}

// The seed row of VXPDSETF.MEM in the current folder: its array vxpdsetup.
std::optional<std::vector<Value>> seedRow() {
  std::optional<std::string> file = shell::findFile("VXPDSETF.MEM");
  if (!file) return std::nullopt;
  std::ifstream in(*file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  rt::Runtime& run = rt::current();
  // The array is restored into a private variable of a new frame, which keeps a caller's variable
  // of the same name from being overwritten.
  auto frame = run.names().pushFrame();
  run.names().declarePrivate("vxpdsetup");
  try {
    run.names().restoreGroup(ss.str());
  } catch (const rt::Error&) {
    return std::nullopt;
  }
  const rt::Variable* v = run.names().find("vxpdsetup");
  if (!v || !v->isArray()) return std::nullopt;
  // The items are copied into the result before the locals, the frame among them, are destroyed.
  return v->array->items();
}

}  // namespace

// How a new setup starts from "<DEFAULT SETUP>": made current as it is, copied from another setup, or
// seeded from VXPDSETF.MEM. `manager` picks the manager's flags and messages.
void startFromDefaultSetup(bool manager) {
  rt::Session& s = rt::session();
  const int former = s.selected();
  // Missing is the starting value, so it also covers a table that did not open and an append that
  // failed.
  enum { Found, Copied, Seeded, Missing } how = Missing;
  if (openPdsetup("VXPDSEED", true)) {
    rt::WorkArea& a = s.current();
    const int number = a.number();
    uint32_t other = 0;
    for (a.goTop(); !a.eof(); a.skip()) {
      if (a.deleted() || trimmed(a.get("id")) != kSetupId) continue;
      if (trimmed(a.get("name")) == kDefaultSetup) {
        how = Found;
        break;
      }
      // Remembers the first usable setup while the search for the default goes on. With rows "A",
      // "B" and then the default, `other` is row 1, but the search ends as Found and nothing is
      // copied.
      if (!other) other = a.recno();
    }
    if (how != Found && other) {
      a.goTo(other);
      std::vector<Value> values;
      // The values are read out before the append, which moves the table to the new row.
      for (size_t i = 0; i < a.table().fields().size(); ++i) values.push_back(a.get(static_cast<int>(i)));
      if (appendSetupRow(a, values)) how = Copied;
    } else if (how != Found) {
      if (auto seed = seedRow(); seed && appendSetupRow(a, *seed)) how = Seeded;
    }
    // The working area is closed and the former selection restored before a setup is made current
    // below.
    s.close(number);
  }
  if (former > 0) s.select(former);
  switch (how) {
    case Found:
    case Seeded: pd::makeCurrent(kDefaultSetup, true, true); break;
    case Copied: pd::makeCurrent(kDefaultSetup, true, manager); break;
    case Missing:
      if (manager) {
        tell(kNoDefault);
        pd::clear();
      } else {
        shell::msgsvcverify("Unable to locate VXPDSETF.MEM", "OK", "Unable to locate VXPDSETF.MEM", "stop.bmp");
        shell::msgsvc(Value::text("Unable to locate VXPDSETF.MEM"));
      }
      pd::makeCurrent("?", true);
      break;
  }
}

// The values the setup dialog sees.
void prepareSetupDialog(const std::string& description, const std::string& device, bool isDefault) {
  // The array gets at least one entry, so with no devices it holds a single empty text. The vector
  // counts from 0 and the array from 1.
  const std::vector<std::string> devices = deviceNames();
  rt::Names& n = rt::current().names();
  if (!n.exists("gaprdev")) n.declarePublic("gaprdev");
  rt::Array& a = n.dimension("gaprdev", std::max<size_t>(devices.size(), 1));
  a.fill(Value::text(""));
  for (size_t i = 0; i < devices.size(); ++i) a.at(i + 1) = Value::text(devices[i]);
  // A device that is not in the list gives way to the first one: with LPT1 and LPT2 listed, an
  // empty device becomes LPT1. With no devices it is empty.
  const bool listed = std::find(devices.begin(), devices.end(), device) != devices.end();
  setSetting("gcprdev", Value::text(listed ? device : devices.empty() ? std::string() : devices.front()));
  setSetting("gcprdef", Value::text(description));
  setSetting("glprcurdef", Value::logical(isDefault));
  setSetting("gcdefsetup", Value::text(kDefaultSetup));
}

// The arguments carry the current values in and the choices out; they are left alone when no setup
// results.
bool fnLoadSetup(std::string& setup, std::string& description, std::string& device, bool& isDefault) {
  prepareSetupDialog(description, device, isDefault);
  // Cleared beforehand, so that an empty pd::current() after the dialog can be read as "nothing
  // chosen".
  pd::clear();
  pdsetupFile(true);
  std::string own(trimAll(setup));
  bool ok = false;
  if (!own.empty() && fngoodpdsetup(own, ok)) {
    pd::makeCurrent(own, true, true);
  } else {
    if (!own.empty()) tell(kCannotFindOwn, own);
    startFromDefaultSetup(true);
  }
  if (pd::current().empty()) return false;
  setup = pd::current();
  description = std::string(trimAll(textSetting("gcprdef")));
  device = std::string(trimAll(textSetting("gcprdev")));
  isDefault = flagSetting("glprcurdef");
  return true;
}

// An unknown option returns before the rights are checked. `printer` comes in as a list entry;
// after a deletion it goes out as the default or no-printer entry, after the other options as a
// plain description.
bool vxprnmgr(std::string_view optionArg, std::string& printer, bool& isDefault) {
  const std::string option = upper(trimAll(optionArg));
  const bool isNew = option.rfind("NEW", 0) == 0, isModify = option.rfind("MODIFY", 0) == 0,
             isDelete = option.rfind("DELETE", 0) == 0;
  if (!isNew && !isModify && !isDelete) return false;
  // Only the administrator and users whose preference set lets them change printers may.
  if (!admin() && !flagSetting("pf_prtrdef")) {
    tell(kNoRight);
    return false;
  }
  bool wasDefault = false;
  if (isNew) {
    std::string e(trimAll(printer));
    // Adding a printer while the no-printer entry is chosen proposes the new one as the default.
    isDefault = e == noPrinterEntry() || e == "\\" + noPrinterEntry();
    printer.clear();
  } else {
    printer = reduceEntry(printer, &wasDefault);
    if (wasDefault) isDefault = true;
  }
  PrintersOpen p;
  if (!p.ok) return false;
  rt::WorkArea& a = p.area();

  if (isDelete) {
    // Deleting the default printer takes full access, not just the right to change printers, and a
    // second confirmation.
    if (wasDefault && !admin()) {
      tell(kNoRight);
      return false;
    }
    if (!ask(kDeleteAsk, printer)) return false;
    if (wasDefault && !ask(kDefaultAsk, printer)) return false;
    if (const uint32_t row = findPrinter(printer)) {
      a.goTo(row);
      const std::string setupName = upper(trimmed(a.get("setupname")));
      // A setup another printer still names stays.
      bool shared = false;
      // This search leaves the table at its end, which is why the printer's row is gone to again
      // before it is blanked.
      for (a.goTop(); !a.eof(); a.skip())
        if (!a.deleted() && a.recno() != row && upper(trimmed(a.get("setupname"))) == setupName) shared = true;
      if (!shared && !setupName.empty() && !pdsetupFile(false).empty()) {
        const int former = p.s.selected();
        if (openPdsetup("VXPDDEL", false)) {
          rt::WorkArea& d = p.s.current();
          for (d.goTop(); !d.eof(); d.skip()) {
            if (d.deleted() || trimmed(d.get("id")) != kSetupId || upper(trimmed(d.get("name"))) != setupName) continue;
            if (lockRow(d)) {
              // The row number is noted before blanking, so the unlock names the row that was
              // locked wherever the pointer is afterwards.
              const uint32_t at = d.recno();
              blankAndDelete("VXPDDEL");
              d.unlock(at);
            }
            break;
          }
          p.s.close(d.number());
        }
        p.s.select(former);
      }
      a.goTo(row);
      if (lockRow(a)) {
        blankAndDelete("VXPRINTF");
        a.unlock(row);
      }
    }
    if (wasDefault) {
      model::upd_pref("pf_userprn", Value::text(""));
      isDefault = false;
    }
    // Read after the preference was cleared, so deleting the default returns the no-printer entry,
    // while deleting another printer returns the default that remains.
    const std::string user(trimAll(textSetting("pf_userprn")));
    printer = user.empty() ? noPrinterEntry() : defaultEntry(user);
    return true;
  }

  // These stay empty for a new printer, which makes fnLoadSetup begin with the default setup.
  std::string setup, description, device;
  uint32_t row = 0;
  if (isModify) {
    row = findPrinter(printer);
    if (!row) {
      tell(kNotFound);
      return false;
    }
    a.goTo(row);
    setup = trimmed(a.get("setupname")), description = trimmed(a.get("descr")), device = trimmed(a.get("devaddr"));
  }
  if (!fnLoadSetup(setup, description, device, isDefault)) return false;

  // The chosen setup fills the attributes.
  pd::clear();
  // Entries the setup does not fill would otherwise keep the values of the last printer used.
  printerAttributes().fill(Value::logical(false));
  pd::makeCurrent(setup, false);
  pd::clear();
  if (isNew) {
    // The row is appended after the dialog, so cancelling leaves no blank row, and the area is
    // selected because the append works on the current one. A changed row is likewise locked only
    // now, not while the user is choosing.
    p.s.select(a.number());
    row = shell::vxnetapn(false);
    if (!row) {
      tell(kAppendFailed, a.table().path());
      return false;
    }
  } else {
    a.goTo(row);
    if (!lockRow(a)) return false;
  }
  rt::Array& g = printerAttributes();
  // For PostScript, entry 6 is divided by 12 and rounded to the nearest whole number, halves
  // upwards: 30 gives 2.5 and is stored as 3, 28 gives 2.33 and is stored as 2.
  if (upper(textOf(g.at(1))).rfind("POSTSCRIPT", 0) == 0 && g.at(6).isNumeric())
    g.at(6) = Value::number(std::floor(g.at(6).asNumber() / 12 + 0.5));
  if (description.empty()) description = std::string(trimAll(textOf(g.at(1))));
  a.replace("setupname", Value::text(std::string(trimAll(setup))));
  a.replace("descr", Value::text(description));
  a.replace("devaddr", Value::text(device));
  storeAttributes();
  a.unlock(row);
  if (isDefault && (isNew || !wasDefault)) model::upd_pref("pf_userprn", Value::text(description));
  if (!isDefault && wasDefault) model::upd_pref("pf_userprn", Value::text(""));
  printer = description;
  return true;
}

// The form shares `pick`, so its result can be read once the modal window has closed. It stays
// empty when no window could be made.
std::string vxprdevs() {
  auto pick = std::make_shared<DevicePick>();
  pick->devices = deviceNames();
  if (auto window = shell::makeForm("frmvxprdevs", "", pick)) window->showModal();
  return pick->result;
}

void vxprnerr(int error, std::string_view message, const std::function<void(int)>& retry) {
  if (error != 125) {
    shell::rq_error(message, "was encountered during the report.", "Report Cancelled!");
    return;
  }
  auto dialog = std::make_shared<PrinterNotReady>();
  dialog->message = std::string(message);
  if (auto window = shell::makeForm("frmvxprnerr", "", dialog)) window->showModal();
  // A page below 1 is raised to 1. `retry` may be an empty function, and without a window the
  // dialog's flag stays false.
  if (dialog->retry && retry) retry(std::max(1, dialog->fromPage));
}

}  // namespace output
