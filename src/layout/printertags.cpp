/*
 * Answers printer and paper questions by function code and writes a printer's tag pair into a
 * layout file. vxwinprn is the entry point and passes each code to one helper. The helpers share
 * the setting pg_loadlibs: they read it anew on each call, and a printer service call that throws
 * clears it, so later calls take the branch without services. stuffTags first settles on a pair,
 * then opens the layout, scans its records for protecting marks and changes the first WINDOWS
 * record.
 */
#include "layout/printertags.h"

#include <cmath>
#include <exception>
#include <string>

#include "platform/papers.h"
#include "platform/printerservices.h"
#include "runtime/functions.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/msgsvc.h"
#include "shell/netuse.h"
#include "shell/text.h"
#include "shell/values.h"

namespace layout {

namespace {

using rt::Value;
using shell::text::trimAll;
using shell::text::trimRight;
using shell::text::upper;

// This is the key of the message, not its shown text, and it ends early. verifyMessages and tell
// must use the identical string, so change it in this one place.
constexpr const char* kNoPrinters = "There Are no printers installe";
constexpr const char* kPrinterProblem = "Windows Printer Problem";
constexpr const char* kNoWindowsRecords = "Could not find WINDOWS records";
// A layout's comment that protects its printer set-up (in any WINDOWS record, any case).
constexpr const char* kKeepDestinationMark = "#DO NOT REPLACE PRINTER DESTINATION INFORMATION";
constexpr const char* kKeepAttributesMark = "#DO NOT REPLACE PRINTER ATTRIBUTES INFORMATION";
constexpr size_t kLinePiece = 254;

bool loaded() { return shell::flagSetting("pg_loadlibs"); }
// A failing call of the printer services: they stay off for the rest of the run.
void switchOff() { shell::setSetting("pg_loadlibs", Value::logical(false)); }

void tell(const char* key, const std::string& values = {}) {
  shell::msgsvc(Value::text(key), values.empty() ? Value() : Value::text(values));
}

// Runs ahead of each tell in this code. A new message key needs an entry here too.
void verifyMessages() {
  shell::msgsvcverify(kNoPrinters, "OK", "There Are no printers installed.", "stop.bmp");
  shell::msgsvcverify(kPrinterProblem, "OK", "Windows Printer Problem", "stop.bmp");
  shell::msgsvcverify(kNoWindowsRecords, "OK", "Could not find WINDOWS records in %C1%", "stop.bmp");
}

// Null and non-numeric values become 0 and fractions are cut off, so a missing code lands in the
// default branches below.
int whole(const Value& v) { return v.isNumeric() && !v.isNull() ? static_cast<int>(v.asNumber()) : 0; }
std::string textOf(const Value& v) { return v.isText() ? v.asString() : std::string(); }

// The paper table's current row, when the shell opened it.
rt::WorkArea* paperRow() {
  rt::WorkArea* a = rt::session().find("VXPAPER");
  return a && a->used() ? a : nullptr;
}
double paperNumber(rt::WorkArea& a, const char* field) {
  Value v = a.get(field);
  return v.isNumeric() && !v.isNull() ? v.asNumber() : 0;
}

// Without the printer services the paper row stands as it is, unless a caller asks for landscape (code
// 2): then it is turned, so that a switch to landscape gives the long side as the width.
bool turned(const Value& orientation) { return std::abs(whole(orientation)) == 2; }

Value orientationName(const Value& orientation) {
  if (!loaded()) {
    rt::WorkArea* p = paperRow();
    if (!p) return Value::text(turned(orientation) ? "Landscape" : "Portrait");
    const bool upright = paperNumber(*p, "height") > paperNumber(*p, "width");
    // A row 85000 wide and 110000 high is upright: code 1 gives Portrait, code 2 Landscape. For a
    // row stored wider than high the answers swap, since turning it makes it upright. Equal sides
    // count as not upright.
    return Value::text(upright != turned(orientation) ? "Portrait" : "Landscape");
  }
  switch (whole(orientation)) {
    case 1: return Value::text("Portrait");
    case 2: return Value::text("Landscape");
    default: return Value::text("n/a");
  }
}

Value paperName(const Value& code) {
  if (!loaded()) {
    // Without the services the paper code is ignored; the current row of the paper table names the
    // paper.
    rt::WorkArea* p = paperRow();
    return Value::text(p ? std::string(trimRight(textOf(p->get("papername")))) : "Default");
  }
  const plat::Paper* paper = plat::paperByCode(whole(code));
  return Value::text(paper ? std::string(paper->name) : "Unknown");
}

Value paperWidth(const Value& code, const Value& orientation) {
  if (!loaded()) {
    rt::WorkArea* p = paperRow();
    if (!p) return Value::number(180000 - kUnprintable);
    // For a row of 85000 by 110000 this gives 80000, or 105000 when landscape is asked for. The
    // sign of the orientation code does not matter.
    return Value::number(paperNumber(*p, turned(orientation) ? "height" : "width") - kUnprintable);
  }
  int c = whole(code);
  if (c > 41) return Value::number(-1);
  // Codes below 1, which include a missing code, are taken as paper 1; those above 41 have already
  // been answered with -1.
  const plat::Paper* paper = plat::paperByCode(c < 1 ? 1 : c);
  // Here just 1 and -1 choose the width. Any other orientation, 0 included, gives the height,
  // unlike the branch without services, where only 2 and -2 turn the paper.
  int side = std::abs(whole(orientation)) == 1 ? paper->width : paper->height;
  return Value::number(side - kUnprintable);
}

// Code 5: the default printer's pair. With the printer services off both tags are empty and that counts
// as found. A failing call switches them off; its tags stay empty, so no made-up printer is ever written
// into a layout.
bool defaultPrinter(std::string& destination, std::string& deviceMode) {
  destination.clear(), deviceMode.clear();
  if (!loaded()) return true;
  try {
    plat::vxdefprint(destination, deviceMode);
  } catch (const std::exception&) {
    switchOff();
    // The call may have filled one tag before it threw, so both are emptied again. This call then
    // reports that no printer was found and answers false, while later calls answer true with
    // empty tags because the services are off.
    destination.clear(), deviceMode.clear();
  }
  if (destination.empty() && deviceMode.empty()) {
    tellNoPrinters();
    return false;
  }
  return true;
}

// Code 6: the printer dialog on the pair; the pair given is put back when it fails.
bool printerDialog(std::string& destination, std::string& deviceMode) {
  const std::string givenDestination = destination, givenDeviceMode = deviceMode;
  // Checks loaded() on each run, because the default printer query between two runs may have
  // switched the services off. In that case the pair is emptied and 0 counts as success.
  auto dialog = [&]() -> int {
    if (!loaded()) {
      destination.clear(), deviceMode.clear();
      return 0;
    }
    try {
      return plat::vxprintdlg(destination, deviceMode);
    } catch (const std::exception&) {
      switchOff();
      return plat::kDialogFailed;
    }
  };
  int answer = dialog();
  // The dialog could not work on the given pair, so it is tried once more on the default
  // printer's. When there is no default printer the first answer stands.
  if (answer == plat::kDialogNotOnPair) {
    std::string d, m;
    if (defaultPrinter(d, m)) {
      destination = d, deviceMode = m;
      answer = dialog();
    }
  }
  // Only negative answers are failures. Any other, 0 included, keeps whatever pair the dialog left
  // behind.
  if (answer < 0) {
    verifyMessages();
    tell(kPrinterProblem);
    destination = givenDestination, deviceMode = givenDeviceMode;
    return false;
  }
  return true;
}

bool beginsWith(std::string_view line, std::string_view word) { return line.substr(0, word.size()) == word; }

// Code 4: the request's, the preference's or the default printer into the layout's header record.
bool stuffTags(const std::string& file) {
  std::string destination, deviceMode;
  // The request's own printer goes first, unless out_wdftpr is set; then the preference's, then
  // the default. With out_wpaper 1, out_wdftpr on and pf_wpaper 0 the default printer is used.
  // With the services off the empty pair is still written below, which clears the tags that no
  // mark protects.
  if (!loaded()) {
    // No printer services: both tags empty.
  } else if (shell::numberSetting("out_wpaper") != 0 && !shell::flagSetting("out_wdftpr")) {
    destination = shell::textSetting("out_wtag"), deviceMode = shell::textSetting("out_wtag2");
  } else if (shell::numberSetting("pf_wpaper") != 0) {
    destination = shell::textSetting("pf_wtag"), deviceMode = shell::textSetting("pf_wtag2");
  } else if (!defaultPrinter(destination, deviceMode)) {
    return false;
  }

  rt::Session& s = rt::session();
  // The work area selected before is put back after a failed open, at the normal end and when the
  // record work throws. Keep this for any new way out.
  const int former = s.selected();
  s.select(0);
  shell::NetUseOptions o;
  o.exclusive = true;
  o.wait = shell::waitCount();
  if (!shell::vxnetuse(file, o)) {
    s.select(former);
    return false;
  }
  rt::WorkArea& layout = s.current();
  bool written = true;
  try {
    // 0 means that no WINDOWS record has been seen yet.
    uint32_t header = 0;
    bool keepDestination = false, keepAttributes = false;
    // The loop does not stop at the first WINDOWS record, because a mark in a later one protects
    // the set-up as well. Deleted records count neither as header nor for marks.
    for (layout.goTop(); !layout.eof(); layout.skip()) {
      if (layout.deleted() || upper(trimAll(textOf(layout.get("platform")))) != "WINDOWS") continue;
      if (header == 0) header = layout.recno();
      // The comment is turned to upper case before the search, so the mark constants must stay in
      // capitals.
      std::string comment = upper(textOf(layout.get("comment")));
      keepDestination = keepDestination || comment.find(kKeepDestinationMark) != std::string::npos;
      keepAttributes = keepAttributes || comment.find(kKeepAttributesMark) != std::string::npos;
    }
    if (header == 0) {
      verifyMessages();
      tell(kNoWindowsRecords, file);
      written = false;
    } else if (!(keepDestination && keepAttributes)) {
      // The scan has run to the end of the file, so the header must be made current again before
      // anything is replaced. When both marks are present nothing is written and the answer is
      // still true.
      layout.goTo(header);
      std::string expr = textOf(layout.get("expr"));
      if (!keepDestination) layout.replace("tag", Value::memo(destination));
      if (!keepAttributes) layout.replace("tag2", Value::memo(deviceMode));
      // With the destination mark alone, tag stays, tag2 is replaced and expr is cut down to its
      // destination lines; the attributes mark does the reverse. At most one of these two lines
      // runs, so expr as read above is still current.
      if (keepDestination) layout.replace("expr", Value::memo(fnDestination(expr, true)));
      if (keepAttributes) layout.replace("expr", Value::memo(fnDestination(expr, false)));
    }
  } catch (...) {
    // Without this an exception would leave the layout open for exclusive use and the wrong work
    // area selected.
    s.close(layout.number());
    s.select(former);
    throw;
  }
  s.close(layout.number());
  s.select(former);
  return written;
}

}  // namespace

void tellNoPrinters() {
  verifyMessages();
  tell(kNoPrinters);
}

// Splits the text at CR, LF or CR LF and sorts the lines. DRIVER=x and COPIES=1 on two lines give
// "DRIVER=x" with keep true and "COPIES=1" with keep false, each ended by CR LF even if the input
// was not.
std::string fnDestination(std::string_view properties, bool keep) {
  std::string out;
  size_t at = 0;
  while (at < properties.size()) {
    size_t end = properties.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = properties.size();
    std::string_view line = properties.substr(at, end - at);
    // Long lines come in pieces, each judged by its own beginning.
    do {
      // A DRIVER line of 300 characters gives a piece of 254 that counts as destination and a rest
      // of 46 that is judged afresh, normally as an attribute. An empty line still passes once and
      // is kept among the attributes.
      std::string_view piece = line.substr(0, kLinePiece);
      line.remove_prefix(piece.size());
      bool destination = beginsWith(piece, "DRIVER") || beginsWith(piece, "DEVICE") || beginsWith(piece, "OUTPUT");
      if (destination == keep) out.append(piece).append("\r\n");
    } while (!line.empty());
    at = end;
    // CR and LF are each skipped at most once, in this order, so CR LF ends one line and does not
    // produce an empty one.
    if (at < properties.size() && properties[at] == '\r') ++at;
    if (at < properties.size() && properties[at] == '\n') ++at;
  }
  return out;
}

rt::Value vxwinprn(int code, rt::Value& arg1, rt::Value& arg2) {
  switch (code) {
    case k_orien: return orientationName(arg1);
    case k_papername: return paperName(arg1);
    case k_paperwidth: return paperWidth(arg1, arg2);
    case k_stufftags:
    case k_stufftags2: return Value::logical(stuffTags(textOf(arg1)));
    case k_dftprinter:
    case k_modprinter: {
      std::string destination = textOf(arg1), deviceMode = textOf(arg2);
      bool ok = code == k_dftprinter ? defaultPrinter(destination, deviceMode) : printerDialog(destination, deviceMode);
      // The pair is written back whatever the answer, so after false the caller holds empty tags
      // from code 5 and its own pair from code 6. An argument that was not text comes back as
      // text.
      arg1 = Value::text(destination), arg2 = Value::text(deviceMode);
      return Value::logical(ok);
    }
    default: return Value::logical(false);
  }
}

rt::Value vxwinprn(int code, const rt::Value& arg1, const rt::Value& arg2) {
  Value a = arg1, b = arg2;
  return vxwinprn(code, a, b);
}

namespace {

// VXWINPRN(code, @argument1, @argument2) for the configuration program and user expressions.
const rt::FunctionRegistrar registrar{
    {"VXWINPRN", 1, 3,
     [](std::vector<rt::CallArg>& a) {
       // Arguments left out of the call are replaced by local empty values. Those present are used
       // by reference, so what codes 5 and 6 write lands in the call's own arguments.
       Value none1, none2;
       Value& first = a.size() > 1 ? a[1].value : none1;
       Value& second = a.size() > 2 ? a[2].value : none2;
       return vxwinprn(whole(a[0].value), first, second);
     }},
};

}  // namespace

}  // namespace layout
