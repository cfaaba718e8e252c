/*
 * Prepares a report or label layout for editing, hands it to an installed designer callback and
 * answers whether the files on disk changed. The layout is opened as a table before the designer
 * runs, to switch off its data environment, and again afterwards to put that back; in between it
 * is closed. The first snapshot is taken after the preparation and compared before the restoring,
 * so neither counts as the user's change. Sample variables, the pg_firepop setting and the
 * selected work area are put back by a Surroundings object, on early returns and exceptions too.
 */
#include "output/vxmodrpt.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

#include "layout/layoutfiles.h"
#include "layout/printertags.h"
#include "layout/templates.h"
#include "reports/layout.h"
#include "output/common.h"
#include "runtime/error.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/clocktext.h"
#include "shell/filecase.h"
#include "shell/graphical.h"
#include "shell/help.h"
#include "shell/msgsvc.h"
#include "shell/netuse.h"
#include "shell/status.h"
#include "shell/text.h"
#include "shell/values.h"

namespace output {

namespace {

namespace fs = std::filesystem;
using rt::Value;
using shell::flagSetting;
using shell::numberSetting;
using shell::setSetting;
using shell::textSetting;
using shell::text::trimAll;
using shell::text::upper;

constexpr const char* kOlderFormat = "Edit older-format layout %C1%";
constexpr const char* kCannotOpen = "Could not open layout: ";
// Only a layout table with exactly this many fields has its data environment changed.
constexpr size_t kNewerFieldCount = 75;
constexpr int kModifyingHelp = 336;

// Built on first use, so a designer can be set at any time. It may be empty, and an edit then goes
// through all its steps without opening one.
LayoutDesigner& designer() {
  static LayoutDesigner d;
  return d;
}

bool beginsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// A missing file gives the default snapshot, so a file that is absent both times counts as
// unchanged.
FileSnapshot fileSnapshot(const std::string& name) {
  FileSnapshot s;
  std::optional<std::string> found = shell::findFile(name);
  std::error_code ec;
  if (!found || !fs::is_regular_file(*found, ec)) return s;
  s.exists = true;
  s.size = fs::file_size(*found, ec);
  s.modifiedNs = static_cast<int64_t>(fs::last_write_time(*found, ec).time_since_epoch().count());
  std::ifstream in(*found, std::ios::binary);
  crypto_generichash_state st;
  crypto_generichash_init(&st, nullptr, 0, s.hash.size());
  char buf[65536];
  // The last block is usually short: read() then fails but gcount() still tells how many bytes
  // arrived. A file of 100000 bytes is hashed as 65536 and 34464.
  while (in.read(buf, sizeof buf) || in.gcount() > 0)
    crypto_generichash_update(&st, reinterpret_cast<const unsigned char*>(buf), static_cast<unsigned long long>(in.gcount()));
  crypto_generichash_final(&st, s.hash.data(), s.hash.size());
  return s;
}

// Only white space starts a new word: "cross-tab REPORT" becomes "Cross-tab Report". The unsigned
// cast is needed because toupper() and tolower() are undefined for negative values.
std::string proper(std::string s) {
  bool start = true;
  for (char& c : s) {
    unsigned char u = static_cast<unsigned char>(c);
    c = static_cast<char>(start ? std::toupper(u) : std::tolower(u));
    start = std::isspace(u) != 0;
  }
  return s;
}

size_t countOf(std::string_view s, char c) { return static_cast<size_t>(std::count(s.begin(), s.end(), c)); }

// The layout opened exclusively under "The_form" in a free area; false when it cannot be.
bool openLayout(const std::string& file) {
  rt::session().select(0);
  shell::NetUseOptions o;
  o.exclusive = true;
  o.alias = "The_form";
  o.wait = shell::waitCount();
  return shell::vxnetuse(file, o);
}

// What the preparation changed in the layout, to put back afterwards.
struct Remembered {
  uint32_t header = 0;  // the first WINDOWS record, when its environ flag was set
  // Record number of the data environment, or 0 when it was not changed; properties then holds its
  // original text.
  uint32_t dataEnvironment = 0;
  std::string properties;
  bool any() const { return header || dataEnvironment; }
};

bool isWindows(rt::WorkArea& a) { return upper(trimmed(a.get("platform"))) == "WINDOWS"; }

// Works in two passes over the undeleted WINDOWS records and notes what it overwrites. A table
// without a platform field is left untouched.
Remembered prepareLayout(rt::WorkArea& a) {
  Remembered r;
  if (a.table().fieldIndex("platform") < 0) return r;
  for (a.goTop(); !a.eof(); a.skip()) {
    if (a.deleted() || !isWindows(a)) continue;
    if (a.get("environ").asLogical()) {
      r.header = a.recno();
      a.replace("environ", Value::logical(false));
    }
    // Only the first such record is looked at, whether or not its flag was set.
    break;
  }
  if (a.table().fields().size() != kNewerFieldCount) return r;
  for (a.goTop(); !a.eof(); a.skip()) {
    if (a.deleted() || !isWindows(a) || a.get("objtype").asNumber() != rpt::obj::DataEnvironment) continue;
    r.dataEnvironment = a.recno();
    // The original text must be read before the replace below, as it is the only copy
    // restoreLayout() can use.
    r.properties = textOf(a.get("expr"));
    a.replace("expr", Value::memo(designerDataEnvironment(r.properties)));
    break;
  }
  return r;
}

void restoreLayout(rt::WorkArea& a, const Remembered& r) {
  // Records are found again by number. The designer may have left fewer records than before, so a
  // number beyond the count is skipped.
  if (r.dataEnvironment && r.dataEnvironment <= a.table().recordCount()) {
    a.goTo(r.dataEnvironment);
    a.replace("expr", Value::memo(r.properties));
  }
  if (r.header && r.header <= a.table().recordCount()) {
    a.goTo(r.header);
    a.replace("environ", Value::logical(true));
  }
}

// The shared values the layout's expressions find in the designer's preview.
void setPreviewValues() {
  const std::string word = proper(textSetting("lb_request", "Request"));
  // An existing rq_name means a request is being worked on; otherwise the headings get template
  // texts.
  const bool request = rt::current().names().exists("rq_name");
  const bool crossTab = request && upper(trimAll(textSetting("rq_reqtype"))) == upper(trimAll(textSetting("lb_xtab", "Cross-Tab")));
  const int64_t now = rt::current().clock().now();
  // The clock counts milliseconds and a date counts days of 86400000 of them, so 172800000 gives
  // day 2.
  const int32_t today = static_cast<int32_t>(now / 86400000);
  if (request) {
    setSetting("rpt_name", Value::text(word + ": " + std::string(trimAll(textSetting("rq_name")))));
    setSetting("rpt_desc", Value::text(textSetting("rq_desc")));
    setSetting("rpt_time", Value::text(shell::rq_ampm(false)));
  } else {
    setSetting("rpt_name", Value::text(word + ": (template)"));
    setSetting("rpt_desc", Value::text("(report template)"));
    // The remainder is the time of day: 45296000 ms is 45296 seconds, shown as 12:34:56.
    const int64_t secs = now % 86400000 / 1000;
    char hms[16];
    std::snprintf(hms, sizeof hms, "%02d:%02d:%02d", static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60),
                  static_cast<int>(secs % 60));
    setSetting("rpt_time", Value::text(hms));
  }
  setSetting("rpt_date", Value::date(today));
  setSetting("rpt_head", Value::text("(Preview)"));
  setSetting("flt_display", Value::text(""));
  setSetting("flt_label", Value::text(textSetting("pg_fltlbl")));
  setSetting("sql_tallytxt", Value::text("1 dummy record reported"));
  setSetting("glxtab", Value::logical(crossTab));
  if (crossTab) {
    setSetting("lnstrip", Value::number(1));
    setSetting("lnstripcnt", Value::number(1));
  }
}

// Items count from 1. An unknown name, a plain variable or an index outside the array gives null,
// which callers must test.
const Value* arrayItem(std::string_view name, size_t i) {
  const rt::Variable* v = rt::current().names().find(name);
  if (!v || !v->isArray() || i < 1 || i > v->array->size()) return nullptr;
  return &v->array->at(i);
}

std::string nines(size_t n) { return std::string(n, '9'); }
// Widths up to 3 are used in full; wider ones give up three places but keep at least 3 digits. So
// 2 gives 2, 5 gives 3 and 10 gives 7.
size_t digitsFor(int w) { return static_cast<size_t>(w <= 3 ? std::max(w, 0) : std::max(w - 3, 3)); }

// The sample value of a data item's row of Rpt_Ditem, or none for a type that gets none.
std::optional<Value> sampleValue(rt::WorkArea& item) {
  const std::string type = upper(trimmed(item.get("rdi_fldtyp")));
  const std::string sample = trimmed(item.get("rdi_sample"));
  const int64_t now = rt::current().clock().now();
  // Dates, times and logicals ignore the sample text kept in the row.
  if (type == "D") return Value::date(static_cast<int32_t>(now / 86400000));
  if (type == "T") return Value::dateTime(now);
  if (type == "L") return Value::logical(true);
  if (!sample.empty()) {
    if (type == "C" || type == "M") return Value::text(sample);
    // Any remaining type with a sample is read as a number without its commas: "1,234.50" gives
    // 1234.5. Text that stod() cannot read gives 0.
    std::string digits = sample;
    digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
    try {
      return Value::number(std::stod(digits));
    } catch (const std::exception&) {
      return Value::number(0);
    }
  }
  const int rptwid = static_cast<int>(item.get("rdi_rptwid").asNumber());
  const int datwid = static_cast<int>(item.get("rdi_datwid").asNumber());
  // The text is as long as the larger width, so 12 and 20 give 20 letters. The 0 keeps a negative
  // width from turning into a huge length.
  if (type == "C" || type == "M") return Value::text(std::string(static_cast<size_t>(std::max({rptwid, datwid, 0})), 'A'));
  if (type != "N") return std::nullopt;
  const int dec = static_cast<int>(item.get("rdi_dec").asNumber());
  // The leading zero keeps the text readable as a number when there are no digits: width 0 gives
  // "0", width 6 gives "0999".
  if (dec <= 0) return Value::number(std::stod("0" + nines(digitsFor(rptwid))));
  // The decimals and their point are taken off the width first: width 10 with 2 decimals leaves 7,
  // which gives 4 digits and so 9999.99.
  std::string n = "0" + nines(digitsFor(rptwid - (1 + dec))) + "." + nines(static_cast<size_t>(dec));
  return Value::number(std::stod(n), rptwid, dec);
}

// The sample values of the request's selected data items, declared public; answers their names.
std::vector<std::string> setSampleValues() {
  std::vector<std::string> made;
  rt::WorkArea* items = rt::session().find("Rpt_Ditem");
  const Value* count = nullptr;
  if (const rt::Variable* c = rt::current().names().find("fld_cnt"); c && !c->isArray()) count = &c->value;
  // Without an open Rpt_Ditem or a numeric fld_cnt there is nothing to sample, and the selected
  // area stays as it was.
  if (!items || !items->used() || !count || !count->isNumeric()) return made;
  rt::session().select(items->number());
  const uint32_t at = items->eof() ? 0 : items->recno();
  // A negative count is raised to 0 before the cast, so the loop does not run.
  for (size_t i = 1; i <= static_cast<size_t>(std::max(0.0, count->asNumber())); ++i) {
    // The three arrays run in parallel: item i of each describes the same selected field.
    const Value* key = arrayItem("fld_key", i);
    const Value* name = arrayItem("fld_name", i);
    const Value* agop = arrayItem("fld_agop", i);
    const std::string k = key ? trimmed(*key) : std::string(), n = name ? trimmed(*name) : std::string();
    if (agop && upper(trimmed(*agop)) == "COUNT") continue;
    // Keys that begin with a quotation mark, and items without a key or a name, get no variable.
    if (k.empty() || k.front() == '"' || n.empty()) continue;
    std::optional<Value> v;
    // Takes the first undeleted row whose name matches, ignoring case and padding. No match leaves
    // v empty and the item is passed over.
    for (items->goTop(); !items->eof(); items->skip())
      if (!items->deleted() && upper(trimmed(items->get("rdi_name"))) == upper(k)) {
        v = sampleValue(*items);
        break;
      }
    if (!v) continue;
    // A public variable outlives this function, so the layout's expressions can find it. Its name
    // is recorded so that Surroundings can release it.
    rt::current().names().declarePublic(n);
    rt::current().names().assign(n, *v);
    made.push_back(n);
  }
  if (at) items->goTo(at);
  return made;
}

// Puts the run's state back when the edit ends, however it ends.
struct Surroundings {
  rt::Session& s = rt::session();
  // Read when the object is built, so that must happen before openLayout() selects another area.
  // It also depends on s being declared first.
  int selected = s.selected();
  // Stays empty until the setting has been saved, so an earlier return does not touch pg_firepop.
  std::optional<Value> firepop;
  std::vector<std::string> samples;
  ~Surroundings() {
    for (const std::string& n : samples) rt::current().names().release(n);
    if (firepop) setSetting("pg_firepop", *firepop);
    if (selected > 0) s.select(selected);
  }
};

}  // namespace

// Hands back the designer that was set before, so a caller can reinstate it later.
LayoutDesigner setLayoutDesigner(LayoutDesigner d) {
  LayoutDesigner old = std::move(designer());
  designer() = std::move(d);
  return old;
}

// The memo file is included because long texts are stored there, and an edit may change it alone.
LayoutSnapshot snapshot(const std::string& file) {
  return {file, fileSnapshot(file), fileSnapshot(layout::memoFileOf(file))};
}

bool changed(const LayoutSnapshot& first) { return !(snapshot(first.file) == first); }

// "orders" becomes "ORDERS.Frx", while "tags.lbx" keeps its extension and becomes "TAGS.LBX".
std::string designerFileName(std::string_view file) {
  std::string name = upper(trimAll(file));
  if (name.find('.') == std::string::npos) name += ".Frx";
  return name;
}

std::string designerDataEnvironment(std::string_view properties) {
  std::string p(properties);
  if (shell::text::charCount(p) == 25) p = "Name = \"Dataenvironment\"";
  p = layout::vxsetprp(p, "AutoOpenTables", ".F.");
  p = layout::vxsetprp(p, "AutoCloseTables", ".F.");
  // A DataSource already present, in upper or lower case, is kept.
  if (upper(p).find("DATASOURCE") == std::string::npos) p += "\r\nDataSource=.NULL.";
  // Line ends that are all CR LF have equal counts and pass unchanged. When the counts differ,
  // each line feed gets a carriage return before it.
  if (countOf(p, '\n') != countOf(p, '\r')) {
    std::string out;
    for (char c : p) {
      if (c == '\n') out += '\r';
      out += c;
    }
    p = std::move(out);
  }
  return p;
}

// True means that the layout or its memo file differs after the edit. A refused question or a
// layout that cannot be opened answers false, just like an edit without changes.
bool vxmodrpt(std::string_view given, bool character, bool noTags) {
  // 1. The name, and a request whose style and layout are not graphical.
  const std::string file = designerFileName(given);
  if (rt::current().names().exists("out_style") &&
      !shell::fngui(textSetting("out_style"), textSetting("out_frx")))
    character = noTags = true;

  // 2. An older-format layout is saved in the newer format by the designer: ask first.
  if (!layout::vxnrtdbf(file) && !character) {
    shell::msgsvcverify(kOlderFormat, "YN",
                        "The layout %C1% is in an older format. The designer saves it in the newer format. Edit it?");
    Value yes = shell::msgsvc(Value::text(kOlderFormat), Value::text(file));
    // Only a logical true goes on; any other kind of answer counts as no.
    if (yes.type() != rt::Type::Logical || !yes.asLogical()) return false;
  }
  // 3. Character layouts have no designer here.
  if (character) {
    layout::raiseRunError(kInvalidDosShell, "Invalid Call to DOS Shell", "VXMODRPT");
    return false;
  }
  // 4. The request's printer into the layout's header.
  if (!noTags && !layout::vxwinprn(layout::k_stufftags, Value::text(file)).asLogical()) return false;

  // Built before the layout is opened, while the caller's work area is still the selected one.
  Surroundings keep;
  // 5-8. A data environment that opens and closes nothing while the designer has the layout.
  if (!openLayout(file)) {
    shell::msgsvcverify(kCannotOpen, "OK", "Could not open layout: %C1%", "stop.bmp");
    shell::msgsvc(Value::text(kCannotOpen), Value::text(file));
    return false;
  }
  Remembered remembered;
  {
    // openLayout() leaves the layout's area selected. Its number is kept so that exactly this area
    // is closed, even after an exception.
    rt::WorkArea& a = keep.s.current();
    const int number = a.number();
    try {
      remembered = prepareLayout(a);
    } catch (...) {
      keep.s.close(number);
      throw;
    }
    // The table is open exclusively, so it has to be closed before the snapshot and the designer
    // read the file.
    keep.s.close(number);
  }
  // The name was put in upper case above, which need not match the file where case counts. The
  // designer and the snapshots therefore use the path found on disk.
  const std::string onDisk = shell::findFile(file).value_or(shell::targetPath(file));

  // 9-11. The designer window and its surroundings.
  Value status = shell::vxmsghlp(Value::number(kModifyingHelp));
  shell::vxmessag(status.isText() && !trimAll(status.asString()).empty() ? status : Value::text("Modifying the Report Form"));
  // If the setting did not exist, an empty text is what gets put back at the end.
  keep.firepop = rt::current().names().exists("pg_firepop") ? rt::current().names().value("pg_firepop") : Value::text("");
  setSetting("pg_firepop", Value::text("NONE"));

  // Put in upper case again because an added extension is ".Frx" in mixed case and would not match
  // the tests below.
  const std::string kind = upper(file);
  const bool label = kind.find(".LBX") != std::string::npos;
  // 12. Preview values for a report.
  if (kind.find(".FRX") != std::string::npos) setPreviewValues();
  // 13. The first snapshot.
  const LayoutSnapshot first = snapshot(onDisk);

  DesignRequest req;
  req.file = onDisk;
  req.label = label;
  req.protectedMode = !label;
  // The snapshots watch only this one path, so a copy saved under another name would not show in
  // the result.
  req.disabled = {"Save As..."};
  // The layout on disk is often a working copy with a made-up name: the title names the request instead.
  if (rt::current().names().exists("rq_name") && !trimAll(textSetting("rq_name")).empty())
    req.caption = proper(textSetting("lb_request", "Request")) + ": " + std::string(trimAll(textSetting("rq_name")));
  // 14. While a request is edited, sample values and a one-record cursor stand in for the result.
  const std::string verb = upper(trimAll(textSetting("rq_optbtn")));
  if (beginsWith(verb, "EDIT") || beginsWith(verb, "NEW")) {
    // Stored in keep at once, so the variables are released even if the designer throws.
    keep.samples = setSampleValues();
    rt::WorkArea& temp = keep.s.createCursor("VXTEMP01", {{"VXTEMP02", 'C', 1, 0}});
    temp.appendBlank();
    temp.goTop();
    const int tempArea = temp.number();
    try {
      if (designer()) designer()(req);
    } catch (...) {
      // Surroundings does not know this cursor, so it is closed here before the exception goes on.
      keep.s.close(tempArea);
      throw;
    }
    keep.s.close(tempArea);
    if (keep.selected > 0) keep.s.select(keep.selected);
  } else {
    // No cursor is made here: the designer runs with the caller's own work area selected.
    if (keep.selected > 0) keep.s.select(keep.selected);
    if (designer()) designer()(req);
  }
  // 15. Whether the user changed the file.
  const bool result = changed(first);

  // 16. The data environment and the environment flag as they were.
  if (remembered.any() && openLayout(file)) {
    // The result is already fixed, so writing the old values back does not make the layout count
    // as changed.
    rt::WorkArea& a = keep.s.current();
    const int number = a.number();
    try {
      restoreLayout(a, remembered);
    } catch (...) {
      keep.s.close(number);
      throw;
    }
    keep.s.close(number);
  }
  // 17. The rest goes back as the surroundings end.
  return result;
}

}  // namespace output
