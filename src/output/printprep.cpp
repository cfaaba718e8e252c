/*
 * Settles the printer and page format before a print or preview, and stores the user's changes in
 * the request row. vxprprep fills one PrintPreparation, chooses a printer entry and has
 * fngetprinterinfo load its attributes, which fnsetprinterinfo then lays over the settings that
 * came in. The dialog works on that same object, so choosing another printer repeats those steps.
 * The printer table stays open throughout, since vxprprep holds it and nested openings find it in
 * use. Values supplied by the printer are flagged apart from the user's choices, so that the
 * write-back can tell them apart.
 */
#include "output/printprep.h"

#include <algorithm>

#include "model/prefprocs.h"
#include "output/charprint.h"
#include "output/common.h"
#include "output/pdsetup.h"
#include "output/printers.h"
#include "runtime/error.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/msgsvc.h"
#include "shell/netuse.h"
#include "shell/text.h"
#include "shell/values.h"

namespace output {

namespace {

using rt::Value;
using shell::flagSetting;
using shell::numberSetting;
using shell::setSetting;
using shell::textSetting;
using shell::text::trimAll;
using shell::text::upper;

constexpr const char* kInvalidSetup = "Your Printer Setup is Invalid,";
constexpr const char* kCannotLocate = "Cannot locate printer setup...";
constexpr const char* kDropped = "The printer  %C1%  is no longer";

// `values` can carry several parts divided by "~": "Laser~this request" puts the printer into %C1%
// and the rest into %C2% of the kDropped message.
void tell(const char* key, const std::string& values = {}) {
  shell::msgsvcverify(kInvalidSetup, "OK", "Your Printer Setup is Invalid, please choose a new one.");
  shell::msgsvcverify(kCannotLocate, "OK", "Cannot locate printer setup...", "stop.bmp");
  shell::msgsvcverify(kDropped, "OK", "The printer %C1% is no longer installed; it was taken out of %C2%.");
  shell::msgsvc(Value::text(key), values.empty() ? Value() : Value::text(values));
}

// Null and non-numeric values count as 0. Since 0 passes the capability test "greater than -1",
// callers test isNumeric as well where a missing attribute must mean "cannot".
double num(const Value& v) { return v.isNumeric() && !v.isNull() ? v.asNumber() : 0; }
// Case-sensitive, so callers pass upper-case text. A text shorter than the prefix simply does not
// match.
bool beginsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Positions count from 1. Reading past the end gives 0 and setEntry drops a write there, so a
// short settings array does no harm.
int entry(const rt::Array& a, size_t i) { return i <= a.size() ? whole(a.at(i)) : 0; }
void setEntry(rt::Array& a, size_t i, Value v) {
  if (i <= a.size()) a.at(i) = std::move(v);
}
// A code that may be given as true/false: true is 1 (on), false 2 (off); 0 or empty counts as 3 (auto).
int code(const Value& v) {
  if (v.type() == rt::Type::Logical) return v.asLogical() ? 1 : 2;
  int c = whole(v);
  return c == 0 ? 3 : c;
}

// A column of the pg_maxlpp row of a page size and orientation; 0 when there is none.
double maxlpp(int size, bool landscape, size_t column) {
  // A missing table, too few columns or no matching row all give 0. fnsetprinterinfo compares
  // widths with the result, so any positive width then counts as too wide.
  const rt::Variable* t = rt::current().names().find("pg_maxlpp");
  if (!t || !t->isArray() || !t->array->twoDimensional() || t->array->cols() < column) return 0;
  for (size_t r = 1; r <= t->array->rows(); ++r)
    if (whole(t->array->at(r, 1)) == size && upper(trimmed(t->array->at(r, 2))) == (landscape ? "L" : "P"))
      return num(t->array->at(r, column));
  return 0;
}

// 0 stands for no value given and goes to vxpgline as an empty optional.
std::optional<int> lpiCode(const PrintPreparation& p) { return p.lpi == 0 ? std::nullopt : std::optional<int>(p.lpi); }
double pageLines(const PrintPreparation& p, double lines) {
  // A named local lives until vxpgline has returned; an unnamed temporary would be gone before the
  // call.
  PreparingPrinter named(p.driver);
  return vxpgline(lines, p.pageSize == 0 ? 1 : p.pageSize, p.landscape, lpiCode(p));
}

// Accepts the entry with or without one leading backslash, and treats an empty entry as no printer
// too.
bool isNoPrinter(std::string_view entry) {
  std::string e(trimAll(entry));
  if (!e.empty() && e.front() == '\\') e.erase(0, 1);
  return e.empty() || e == noPrinterEntry();
}

void capabilitiesOff(PrintPreparation& p) {
  p.canSize = p.canLandscape = p.canCompress = false;
  p.sizes = "NNNNN";
}

// Closes VXPRINTF when this routine opened it.
struct PrintersOpen {
  // When nested inside vxprprep, `opened` stays false, so the inner object leaves the table open
  // for the outer one.
  bool opened = false, ok = false;
  PrintersOpen() { ok = openPrinters(opened); }
  ~PrintersOpen() {
    if (opened)
      if (rt::WorkArea* a = rt::session().find("VXPRINTF")) rt::session().close(a->number());
  }
};


// The attributes of the current VXPRINTF row, completed with their defaults and saved back.
void completeAttributes(rt::WorkArea& a) {
  restoreAttributes();
  rt::Array& g = printerAttributes();
  // Entries still logical after restoreAttributes were not in the memo and get a default. Entry 5
  // is the exception, where true is a real answer: true becomes 0 (can print landscape) and false
  // -1 (cannot). The default "YYYNN" offers the first three page sizes.
  if (!g.at(2).isNumeric()) g.at(2) = Value::number(1);
  if (g.at(3).type() == rt::Type::Logical) g.at(3) = Value::number(1);
  if (g.at(4).type() == rt::Type::Logical) g.at(4) = Value::text("YYYNN");
  if (g.at(5).type() == rt::Type::Logical) g.at(5) = Value::number(g.at(5).asLogical() ? 0 : -1);
  if (g.at(7).type() == rt::Type::Logical) g.at(7) = Value::number(1);
  // Without the lock the completed values still serve this print from g_vxattr; the row just keeps
  // its old memo.
  if (lockRow(a)) {
    storeAttributes();
    a.unlock(a.recno());
  }
}

// Whether a printer entry's row and setup are definitely gone (a table that opened, without the row or
// with a setup the resource table does not hold); a failure to read keeps it.
bool definitelyGone(const std::string& description) {
  // The table must be open. A setup whose check comes back Unknown does not count as gone, so an
  // unreadable setup table does not cost the user a printer.
  const uint32_t row = findPrinter(description);
  if (!row) return true;
  rt::WorkArea& a = rt::session().byAlias("VXPRINTF");
  a.goTo(row);
  return checkSetup(trimmed(a.get("setupname"))) == SetupCheck::Missing;
}

std::string sendTo() { return upper(trimAll(textSetting("out_sendto"))); }
bool printerAsked() { return upper(trimAll(textSetting("gcsendto"))) == "PRINTER"; }
bool preview() { return upper(trimAll(textSetting("run_opt"))) == "PREVIEW"; }

// Whether the "Print Settings" dialog is shown, by the first rule that matches.
bool dialogShown() {
  // An explicit request for the printer comes before every other rule, even a batch row that asks
  // for no prompt.
  if (printerAsked()) return true;
  std::string action;
  bool noPrompt = false;
  // The batch fields are optional, so each is looked up before it is read. An action RUN without
  // the no-prompt flag shows the dialog for printed output whatever the switches below say; with
  // the flag it is suppressed.
  if (rt::WorkArea* batch = rt::session().find("VX_Batch"); batch && batch->used() && !batch->eof()) {
    if (batch->table().fieldIndex("action") >= 0) action = upper(trimmed(batch->get("action")));
    if (batch->table().fieldIndex("noprtprmpt") >= 0) noPrompt = batch->get("noprtprmpt").asLogical();
  }
  if (action == "RUN" && !noPrompt && beginsWith(sendTo(), "PRINT") && !preview()) return true;
  if (action == "RUN" && noPrompt) return false;
  if (numberSetting("gnrptpform") == 1 && !flagSetting("pg_cprndlg")) return false;
  // Outside those batch cases, both dialog switches must be on and the output must go to the
  // printer without a preview.
  if (!flagSetting("pg_wprndlg") || !flagSetting("out_prndlg") || !beginsWith(sendTo(), "PRINT") || preview()) return false;
  return true;
}

// Writes a field of the request row and its variable.
void writeBack(rt::WorkArea& row, const char* field, const Value& v, bool variableToo = true) {
  // A field the table does not have is skipped, while the setting of the same name is still
  // updated. The caller makes sure the row may be written.
  if (row.table().fieldIndex(field) >= 0) row.replace(field, v);
  if (variableToo) setSetting(field, v);
}

}  // namespace

SetupCheck checkSetup(std::string_view setup) {
  // Unknown means the question could not be answered, which callers treat differently from
  // Missing.
  if (trimAll(textSetting("pg_prntres")).empty() || pdsetupFile(false).empty()) return SetupCheck::Unknown;
  rt::Session& s = rt::session();
  const int former = s.selected();
  // A trial opening: fngoodpdsetup's plain false would not show whether the setup is absent or the
  // table unreadable. The area is closed again before the real check.
  const bool open = openPdsetup("VXPDCHECK", false);
  if (former > 0) s.select(former);
  if (!open) return SetupCheck::Unknown;
  if (rt::WorkArea* a = s.find("VXPDCHECK")) s.close(a->number());
  if (former > 0) s.select(former);
  // fngoodpdsetup takes a changeable string, so it gets a copy.
  std::string name(setup);
  bool ok = false;
  return fngoodpdsetup(name, ok) ? SetupCheck::Good : SetupCheck::Missing;
}

// ---- the state ----

bool PrintPreparation::postscript() const { return upper(driver).find("POSTSCRIPT") != std::string::npos; }
bool PrintPreparation::noPrinter() const { return isNoPrinter(printer); }

// The lookup may replace `printer` with another entry, for example the no-printer entry when no
// valid setup results. The line count is worked out afterwards because it depends on the page
// size, orientation and driver just loaded.
void PrintPreparation::choosePrinter(const std::string& e) {
  printer = e;
  fngetprinterinfo(*this, printer);
  if (!minimal && !driverless) lines = pageLines(*this, lines);
}
void PrintPreparation::setPageSize(int size) {
  // Kept within the five sizes that have a flag: 0 becomes 1 and 9 becomes 5.
  pageSize = std::clamp(size, 1, 5);
  if (!minimal) lines = pageLines(*this, lines);
}
void PrintPreparation::setLandscape(bool on) {
  landscape = on;
  if (!minimal) lines = pageLines(*this, lines);
}
bool PrintPreparation::options() {
  bool done = vxpropts(settings, crossTab, lines);
  // Stays set once the options were accepted, even if they are opened again and cancelled. The
  // write-back of offset, margins and eject depends on it.
  if (done) optionsRan = true;
  return done;
}

PrintPreparation::Enabled PrintPreparation::enabled() const {
  Enabled e;
  // The rules run from the strictest down. No printer allows nothing here, driverless labels allow
  // OK and copies, and the remaining controls follow the printer's capabilities.
  if (noPrinter() && !driverless) return e;  // only the list and Cancel
  e.ok = true, e.copies = true;
  if (driverless) return e;
  e.options = !(minimal && !crossTab);
  e.lines = true;
  // A minimal preparation on a PostScript printer leaves compression, landscape and page size off
  // even though the printer supports them.
  const bool plainOnly = minimal && postscript();
  e.compressed = canCompress && !plainOnly;
  e.landscape = canLandscape && !plainOnly;
  e.size = canSize && !plainOnly;
  if (e.size)
    for (size_t i = 0; i < 5; ++i) e.sizes[i] = i < sizes.size() && sizes[i] == 'Y';
  return e;
}

// ---- D: the printer's attributes on the settings that came in ----

void fnsetprinterinfo(PrintPreparation& p) {
  // Starts again from the settings that came in, so adjustments for a printer tried earlier do not
  // pile up. `attributes` counts from 0, so a[4] is entry 5 of g_vxattr.
  p.settings = p.saved;
  const auto& a = p.attributes;
  std::string sizes = textOf(a[3]);
  // Padded to five flags: "YY" becomes "YYNNN".
  p.sizes = (sizes + "NNNNN").substr(0, 5);
  p.canSize = sizes.find('Y') != std::string::npos;
  p.canLandscape = a[4].isNumeric() && num(a[4]) > -1;
  p.driver = trimmed(a[0]);
  p.canCompress = p.postscript() || (a[1].isNumeric() && num(a[1]) > -1);
  p.lpi = whole(a[6]);
  const double width = entry(p.settings, 2);
  p.pitchFromPrinter = p.sizeFromPrinter = p.orientationFromPrinter = p.topFromPrinter = p.topRaised = false;
  bool adjust = false;

  int size = entry(p.settings, 5);
  // The larger code wins: setting 0 with attribute 3 gives 3 and marks it as the printer's,
  // setting 5 with attribute 3 stays 5. If both are 0 the size becomes 1.
  if (size < whole(a[2])) {
    size = whole(a[2]);
    p.sizeFromPrinter = adjust = true;
  }
  if (size == 0) size = 1;
  setEntry(p.settings, 5, Value::number(size));
  p.pageSize = size;

  // The printer's own preference counts only when the request leaves orientation on auto (3).
  // Attribute 2 then turns landscape on; an explicit on (1) or off (2) in the request stands.
  int land = code(p.settings.at(4));
  if (land == 3 && whole(a[4]) == 2) {
    land = 1;
    p.orientationFromPrinter = adjust = true;
  }
  setEntry(p.settings, 4, Value::number(land));
  p.landscape = p.canLandscape && land == 1;
  // Still on auto, a report too wide for portrait is turned: width 120 against a limit of 96 sets
  // landscape. The stored code stays 3; just the working flag changes.
  if (p.canLandscape && !p.landscape && land == 3 && width > maxlpp(size, false, 5)) p.landscape = adjust = true;

  int comp = code(p.settings.at(3));
  if (comp == 3 && whole(a[1]) == 3) {
    comp = 1;
    p.pitchFromPrinter = true;
  }
  setEntry(p.settings, 3, Value::number(comp));
  p.compressed = p.canCompress && comp == 1;
  // Comes after the orientation because the limit differs between portrait and landscape. A report
  // that fits once it is turned is not compressed as well.
  if (p.canCompress && !p.compressed && comp == 3 && width > maxlpp(size, p.landscape, 4)) p.compressed = adjust = true;

  // The printer's value is a minimum for the top margin: setting 2 with attribute 5 becomes 5. The
  // minimum is kept so that the write-back can recognise an unchanged raised margin.
  if (entry(p.settings, 7) < whole(a[5])) {
    setEntry(p.settings, 7, Value::number(whole(a[5])));
    p.topFromPrinter = p.topRaised = adjust = true;
    p.topMinimum = whole(a[5]);
  }
  p.lines = entry(p.settings, 1);
  // A cross-tab keeps its line count despite adjustments, unless the count is 0 and has to be
  // worked out.
  if ((adjust && !p.crossTab) || p.lines == 0) p.lines = pageLines(p, p.lines);
  // Remembers what was ticked before the dialog, so that a box the user unticks can be told from
  // one that was never ticked.
  p.compressedByPrinter = p.compressed, p.landscapeByPrinter = p.landscape;
}

// ---- B: the printer of an entry ----

bool fngetprinterinfo(PrintPreparation& p, std::string& e) {
  // Having no printer is a valid state, so this succeeds with the capabilities off; a table that
  // will not open is a failure.
  if (isNoPrinter(e)) {
    capabilitiesOff(p);
    return true;
  }
  bool wasDefault = false;
  std::string name = reduceEntry(e, &wasDefault);
  PrintersOpen open;
  if (!open.ok) {
    capabilitiesOff(p);
    return false;
  }
  rt::WorkArea& a = rt::session().byAlias("VXPRINTF");
  // Shared by the failures below: the caller's entry becomes the no-printer entry, so no unusable
  // name stays selected.
  auto fail = [&] {
    e = noPrinterEntry();
    capabilitiesOff(p);
    return false;
  };
  uint32_t row = findPrinter(name);
  bool good = false;
  if (row) {
    a.goTo(row);
    // A setup that could not be checked passes; a definite Missing sends the user to choose a new
    // one.
    good = checkSetup(trimmed(a.get("setupname"))) != SetupCheck::Missing;
  }
  if (row && good) {
    if (trimAll(textOf(a.get("attributes"))).empty()) {
      // A row without attributes gets them from its setup, which fills g_vxattr. If the row cannot
      // be locked the memo stays empty, and completeAttributes then works from its defaults.
      printerAttributes().fill(Value::logical(false));
      pd::makeCurrent(trimmed(a.get("setupname")), false);
      pd::clear();
      a.goTo(row);
      if (lockRow(a)) {
        storeAttributes();
        a.unlock(row);
      }
    }
  } else {
    tell(kInvalidSetup);
    std::string description = name, device;
    if (!fngetnewprnsetup(description, device, true)) return fail();
    bool madeDefault = false;
    // The new printer may come back as a default entry, which has to be reduced to its description
    // before the row can be found. The list is reloaded so that it includes the new printer.
    name = reduceEntry(description, &madeDefault);
    wasDefault = wasDefault || madeDefault;
    model::fnLoadPrnArray();
    row = findPrinter(name);
    if (!row) return fail();
  }
  a.goTo(row);
  completeAttributes(a);
  if (wasDefault) e = defaultEntry(trimmed(a.get("descr")));
  const rt::Array& g = printerAttributes();
  // Copied because g_vxattr is shared and is overwritten when another printer is loaded.
  for (size_t i = 0; i < 7; ++i) p.attributes[i] = g.at(i + 1);
  if (p.driverless) {
    for (rt::Array* s : {&p.settings, &p.saved}) setEntry(*s, 3, Value::logical(false)), setEntry(*s, 4, Value::logical(false));
    p.compressed = p.landscape = false;
  }
  // Minimal and driverless preparations keep the settings as they came, without the printer's
  // adjustments.
  if (!p.minimal && !p.driverless) fnsetprinterinfo(p);
  return true;
}

// ---- C: a new printer with a setup ----

bool fngetnewprnsetup(std::string& description, std::string& device, bool modify) {
  // `description` may come in as a default entry. It is reduced to the plain name, and the default
  // tick is preset for the dialog.
  const std::string user(trimAll(textSetting("pf_userprn")));
  std::string wanted(trimAll(description));
  bool makeDefault = false;
  if (!user.empty() && wanted == defaultEntry(user)) makeDefault = true, wanted = user;
  prepareSetupDialog(wanted, "", makeDefault);
  if (pdsetupFile(true).empty()) return false;
  startFromDefaultSetup(false);
  const std::string chosen = pd::current();
  // Accepting takes a setup other than the default one and a last key that is not Esc, since
  // starting from the default already leaves a setup current.
  const bool accepted = !chosen.empty() && chosen != kDefaultSetup && rt::current().host().lastKey() != rt::key::Esc;
  if (accepted) {
    PrintersOpen open;
    if (!open.ok) return false;
    rt::Session& s = rt::session();
    const int former = s.selected();
    rt::WorkArea& a = s.byAlias("VXPRINTF");
    // With `modify`, an existing row of that description is reused. Otherwise, or when there is
    // none, a row is appended, which needs the table's area selected.
    uint32_t row = modify && !wanted.empty() ? findPrinter(wanted) : 0;
    bool locked = false;
    if (row) {
      a.goTo(row);
      locked = lockRow(a);
    } else {
      s.select(a.number());
      row = shell::vxnetapn(false);
      locked = row != 0;
    }
    // Restored before the lock is tested, so success and failure leave the same selection.
    if (former > 0) s.select(former);
    if (!locked) {
      shell::msgsvcverify("Could not add a row to  %C1% ", "OK", "Could not add a row to %C1%: the table is in use. Nothing was added.", "stop.bmp");
      shell::msgsvc(Value::text("Could not add a row to  %C1% "), Value::text(a.table().path()));
      pd::clear();
      return false;
    }
    std::string stored(trimAll(textSetting("gcprdef")));
    // Without a description the printer is listed under attribute entry 1, the driver name.
    if (stored.empty()) stored = trimmed(printerAttributes().at(1));
    a.replace("setupname", Value::text(chosen));
    a.replace("descr", Value::text(stored));
    a.replace("devaddr", Value::text(textSetting("gcprdev")));
    storeAttributes();
    a.unlock(row);
    const bool isDefault = flagSetting("glprcurdef");
    // A default printer is returned in its default form. reduceEntry recognises that form by
    // comparing it with pf_userprn, so the setting is changed below before the caller sees the
    // entry.
    description = isDefault ? defaultEntry(stored) : stored;
    device = textSetting("gcprdev");
    if (isDefault) setSetting("pf_userprn", Value::text(stored));
    pd::clear();
    return true;
  }
  // Not accepted: back to the default entry when it is listed, else to the no-printer entry.
  const rt::Variable* list = rt::current().names().find("rq_ptrarry");
  bool listed = false;
  if (list && list->isArray() && !user.empty())
    for (const Value& v : list->array->items()) listed = listed || trimmed(v) == defaultEntry(user);
  description = listed ? defaultEntry(user) : noPrinterEntry();
  device.clear();
  return false;
}

// ---- A: the preparation ----

bool vxprprep(std::string& printer, std::string& setup, std::string& driver, std::string& device, int& copies,
              int& firstPage, int& lastPage, rt::Array& settings, bool minimal, bool crossTab) {
  auto p = std::make_shared<PrintPreparation>();
  // Nine entries are used below, so a shorter array is extended first.
  if (settings.size() < 9) settings.redimension(9, 0);
  // Turned into codes here, true to 1 and false to 2, so that an explicit "off" is not taken for
  // auto.
  for (size_t i : {3u, 4u})
    if (settings.at(i).type() == rt::Type::Logical) settings.at(i) = Value::number(settings.at(i).asLogical() ? 1 : 2);
  p->saved = p->settings = settings;
  // A request without a line count takes pg_paglin, or 66 when that is not set.
  p->lines = entry(settings, 1) ? entry(settings, 1) : numberSetting("pg_paglin", 66);
  p->copies = copies, p->firstPage = firstPage, p->lastPage = lastPage;
  p->minimal = minimal, p->crossTab = crossTab;
  // Label output counts as driverless unless pg_lbxpdrv is on; it then skips the page-format logic
  // and the write-back.
  p->driverless = beginsWith(upper(trimAll(textSetting("out_type"))), "LABEL") && !flagSetting("pg_lbxpdrv");

  // A preview never fails here: whatever stops the print lets the preview go on.
  PrintersOpen open;
  if (!open.ok) return preview();

  // A default printer or request printer that is definitely gone is dropped, and the user told.
  const std::string user(trimAll(textSetting("pf_userprn")));
  if (!user.empty() && definitelyGone(user)) {
    // Both dropped printers are cleared before the list is loaded, so the entry chosen below
    // follows what is left.
    model::upd_pref("PF_USERPRN", Value::text(""));
    tell(kDropped, user + "~your default printer");
  }
  const std::string current = textSetting("lb_curprn", "<Default Printer>");
  std::string own(trimAll(textSetting("out_printr")));
  if (!own.empty() && own != current && definitelyGone(own)) {
    setSetting("out_printr", Value::text(""));
    tell(kDropped, own + "~this request");
    own.clear();
  }

  model::fnLoadPrnArray();
  const rt::Variable* list = rt::current().names().find("rq_ptrarry");
  // A list with a single entry counts as having no printers, and the user is led to set one up.
  const bool none = !list || !list->isArray() || list->array->size() <= 1;
  std::string e;
  if (none) {
    // The blanks trim to an empty description, so the setup dialog starts unnamed and a row is
    // appended.
    std::string description(30, ' '), dev;
    if (!fngetnewprnsetup(description, dev, false)) return preview();
    model::fnLoadPrnArray();
    e = description;
  } else if (!own.empty() && own != current) {
    // A printer named by the request comes before the user's default; the text in `current` means
    // the request follows the default.
    e = own;
  } else {
    const std::string now(trimAll(textSetting("pf_userprn")));
    e = now.empty() ? noPrinterEntry() : defaultEntry(now);
  }
  p->printer = e;
  fngetprinterinfo(*p, p->printer);
  // Taken after the printer's adjustments, so that a later difference in the line count comes from
  // the dialog.
  const double remembered = p->lines;

  if (dialogShown()) {
    // Preset, so that a window that cannot be made, or one closed without OK, counts as cancelled.
    p->okcan = "Cancel";
    if (auto window = shell::makeForm("frmvxprprep", "", p)) window->showModal();
  }
  const bool print = beginsWith(sendTo(), "PRINT") || printerAsked();
  // Ends here when nothing is to be printed. A preview or another destination still returns true,
  // with the caller's arguments unchanged; a cancelled print returns false.
  if (!(print && p->okcan == "OK" && !p->noPrinter())) return preview() || !print;

  bool wasDefault = false;
  // The row is looked up again because the dialog may have changed the printer.
  const std::string name = reduceEntry(p->printer, &wasDefault);
  const uint32_t row = findPrinter(name);
  if (!row) {
    tell(kCannotLocate);
    return preview();
  }
  rt::WorkArea& a = rt::session().byAlias("VXPRINTF");
  a.goTo(row);
  printer = trimmed(a.get("descr")), setup = trimmed(a.get("setupname")), device = trimmed(a.get("devaddr"));
  driver = p->driver;
  copies = p->copies, firstPage = 1, lastPage = 32767;

  if (!p->driverless) {
    settings = p->settings;
    // Compression and orientation go back as true or false, although they were worked on as codes.
    // Outside a cross-tab the width goes back as 0.
    setEntry(settings, 1, Value::number(p->lines));
    if (!crossTab) setEntry(settings, 2, Value::number(0));
    setEntry(settings, 3, Value::logical(p->compressed));
    setEntry(settings, 4, Value::logical(p->landscape));
    setEntry(settings, 5, Value::number(p->pageSize));
  } else {
    settings = p->settings;
  }

  // The choices go into the request row for a user who may change it and whose row is locked.
  const bool mayChange = shell::fullAccessLevel() ||
                         (!flagSetting("rq_lockout") && trimAll(textSetting("rq_user")) == trimAll(textSetting("pf_user")));
  rt::WorkArea* request = rt::session().find("Rpt_Rqst");
  // The print goes ahead in all these cases; the choices are just not stored in the request.
  if (p->driverless || !mayChange || !flagSetting("rq_locked") || !request || !request->used() || request->eof()) return true;
  rt::WorkArea& r = *request;
  // A request printed on the default printer stores the marker text, not the printer's name, so it
  // follows the default if that changes later.
  writeBack(r, "out_printr", Value::text(wasDefault ? current : printer));
  // The printer's own preferences, used to leave values alone that came from it. With pitch 3
  // supplied by the printer and the box still ticked, nothing is written and the request stays on
  // auto; unticking it writes 2.
  const int pitch = whole(p->attributes[1]), orientation = whole(p->attributes[4]);
  // Ticked: on. Unticked after preparation had ticked it: off. Untouched: the stored value stays.
  if (p->compressed && (!p->pitchFromPrinter || pitch != 3)) writeBack(r, "out_cmpres", Value::number(1));
  else if (!p->compressed && p->compressedByPrinter && (!p->pitchFromPrinter || pitch != 1)) writeBack(r, "out_cmpres", Value::number(2));
  // Follows the same rule for landscape, where the printer's preference is 2 instead of 3.
  if (p->landscape && (!p->orientationFromPrinter || orientation != 2)) writeBack(r, "out_lndscp", Value::number(1));
  else if (!p->landscape && p->landscapeByPrinter && (!p->orientationFromPrinter || orientation != 1)) writeBack(r, "out_lndscp", Value::number(2));
  // A page size that came from the printer and was not changed is left out, so the request does
  // not take on this printer's size.
  if (!p->sizeFromPrinter || p->pageSize != whole(p->attributes[2])) writeBack(r, "out_pgsize", Value::number(p->pageSize));
  if (p->lines != remembered) writeBack(r, "out_height", Value::number(p->lines));
  if (p->optionsRan) {
    writeBack(r, "out_offset", Value::number(entry(settings, 6)));
    writeBack(r, "out_bmargn", Value::number(entry(settings, 8)));
    writeBack(r, "out_eject", Value::number(entry(settings, 9)));
    // A margin that merely met the printer's minimum is not stored. When it is stored, the field
    // is written without the setting of that name.
    if (!(p->topRaised && entry(settings, 7) == p->topMinimum)) writeBack(r, "out_tmargn", Value::number(entry(settings, 7)), false);
    // A request width of 0 stays 0 while the width in use equals pf_width, so the request keeps
    // following the preference. A different width is stored.
    if (crossTab && !(numberSetting("out_width") == 0 && entry(settings, 2) == numberSetting("pf_width")))
      writeBack(r, "out_width", Value::number(entry(settings, 2)));
  }
  return true;
}

}  // namespace output
