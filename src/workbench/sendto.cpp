/*
 * Holds the choice of where a request's output goes, together with the file name, printer and mail
 * recipients that depend on it. An entry's position in destinations() is the number used
 * throughout. Requery loads the state from the request and finds the entry; a user's choice then
 * runs through apply, which adjusts the dependent controls, and UpdateRequest, which stores the
 * result. apply itself also writes the file name and may clear the recipients. The printer methods
 * exchange values with the printer code through the out_ settings, so these must be filled before
 * the call and read after it.
 */
#include "workbench/sendto.h"

#include <filesystem>

#include "layout/printertags.h"
#include "model/orequest.h"
#include "model/partlock.h"
#include "model/textrules.h"
#include "model/vxapplication.h"
#include "output/vxrpgprt.h"
#include "platform/printers.h"
#include "platform/printerservices.h"
#include "reqmgr/outputsettings.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "shell/msgsvc.h"
#include "shell/paths.h"
#include "shell/recipients.h"
#include "shell/values.h"

namespace workbench {

namespace {

namespace fs = std::filesystem;
using model::beginsWith;
using rt::Value;

std::string trimmed(std::string_view s) { return std::string(rt::chars::trim(s)); }
std::string upper(std::string_view s) { return rt::chars::upper(s); }

constexpr const char* kReservedKey = "Possible Reserved File Name";
constexpr const char* kReservedText =
    "The name used may be a reserved name and may cause problems in running this report. It is recommended that "
    "you change this name.";

// The words of the application object's reserved list.
std::vector<std::string> reservedWords(const model::orequest& request) {
  std::vector<std::string> words;
  auto app = std::dynamic_pointer_cast<model::vxapplication>(request.oKelvane());
  if (!app) return words;
  // aReserved counts from 1. The words are raised to capitals because reservedFileName compares
  // them with a stem in capitals.
  for (size_t i = 1; i <= app->aReserved.size(); ++i)
    if (app->aReserved.at(i).isText()) words.push_back(upper(trimmed(app->aReserved.at(i).asString())));
  return words;
}

bool anyBegins(std::string_view text, std::initializer_list<const char*> starts) {
  for (const char* s : starts)
    if (beginsWith(text, s)) return true;
  return false;
}

}  // namespace

// The order is fixed: destinationOf returns these positions as plain numbers, and apply treats
// Screen, Printer and File separately by position. Those three have no extension of their own.
// Moving or inserting an entry means changing the rule table too.
const std::array<Destination, kDestinations>& destinations() {
  // The TIFF entry stores "TIF", the code the request keeps when it is saved, and names its file so.
  static constexpr std::array<Destination, kDestinations> list = {{
      {"Screen", "Screen", "preview.bmp", ""},
      {"Printer", "Printer", "print.bmp", ""},
      {"File", "File", "outfile.bmp", ""},
      {"PDF", "PDF", "outpdf.bmp", "PDF"},
      {"Excel Formatted", "XLS", "outxl.bmp", "xlsx"},
      {"Word Document", "DOC", "outdoc.bmp", "DOC"},
      {"RTF Document", "RTF", "outfile.bmp", "RTF"},
      {"OpenOffice Calc", "ODS", "outxl.bmp", "ODS"},
      {"OpenOffice Writer", "ODT", "outdoc.bmp", "ODT"},
      {"TIFF Picture", "TIF", "outfile.bmp", "TIF"},
      {"HTML Document (Web)", "HTM", "outhtml.bmp", "HTM"},
      {"XML Formatted Document (with XSD)", "XML", "outxml.bmp", "XML"},
  }};
  return list;
}

int destinationOf(std::string_view sendTo) {
  // The rules compare beginnings, so a stored "XLSX" finds "XLS" and gives 4. "JPG" has no entry
  // of its own and shares 9 with TIFF.
  static constexpr std::array<std::pair<const char*, int>, 13> kRules = {{{"XLS", 4},
                                                                          {"DOC", 5},
                                                                          {"RTF", 6},
                                                                          {"ODS", 7},
                                                                          {"ODT", 8},
                                                                          {"TIF", 9},
                                                                          {"HTM", 10},
                                                                          {"XML", 11},
                                                                          {"JPG", 9},
                                                                          {"Printer", 1},
                                                                          {"File", 2},
                                                                          {"PDF", 3},
                                                                          {"Screen", 0}}};
  const std::string code = model::trimmedRight(sendTo);
  for (const auto& [start, entry] : kRules)
    if (beginsWith(code, start)) return entry;
  // No rule matched, which includes an empty destination; Requery then falls back on the output
  // type.
  return -1;
}

int destinationOfType(std::string_view outputType) {
  // Output types that produce data or a chart go to a file, and whatever is not listed goes to the
  // screen. "ASCII" is compared in capitals, so its spelling may vary.
  const bool file = anyBegins(outputType, {"Graph", "Spreadsheet", "Data File", "DBF", "XML", "Chart"}) ||
                    beginsWith(upper(outputType), "ASCII");
  return file ? kFile : kScreen;
}

bool reservedFileName(std::string_view file, const std::vector<std::string>& reserved) {
  // Folder and extension do not count: "out/con.txt" is tested as "CON".
  const std::string stem = upper(trimmed(shell::stripext(shell::Strippath(trimmed(file)))));
  // An empty stem would match the beginning of every reserved word.
  if (stem.empty()) return false;
  for (const std::string& word : reserved)
    if (beginsWith(word, stem)) return true;
  return false;
}

std::string withExtension(std::string_view file, std::string_view ext) {
  // An old extension is replaced, not added to: "sales.txt" with "PDF" becomes "sales.PDF".
  return shell::stripext(trimmed(file)) + "." + std::string(ext);
}

// The order matters. The file box and the selected entry must be set before apply runs, because
// apply reads both and derives the file name from them.
void SendToLogic::Requery(std::shared_ptr<model::orequest> request) {
  request_ = std::move(request);
  if (!request_) return;
  model::orequest& r = *request_;
  locked_ = model::partLocked(r, "LockOutput");
  const std::string type = r.text("OutputType"), sendTo = model::trimmedRight(r.text("SendTo"));
  // 1, 2
  state_.fileBox = trimmed(r.text("OutputFile"));
  state_.selected = -1;
  // False for one combination only, a cross-tab request whose output type is a report.
  state_.extended = !(beginsWith(r.text("RequestType"), "Cross") && beginsWith(type, "Report"));
  // 3, 4; a cross-tab report stored with another destination shows Screen and keeps what it stored.
  int entry = destinationOf(sendTo);
  bool shortListOnly = false;
  // The output type decides only when the stored destination is not recognised.
  if (entry < 0) entry = destinationOfType(type);
  if (entry >= static_cast<int>(entryCount())) {
    entry = kScreen;
    shortListOnly = true;
  }
  // 5
  state_.recipients = trimmed(r.text("MsgSendTo"));
  state_.emailTicked = !state_.recipients.empty();
  // 6
  const bool prints = anyBegins(type, {"Report", "Labels"});
  // Types outside both groups keep the printer state the panel had before this load.
  if (prints) {
    state_.printer = model::trimmedRight(r.text("PrinterName"));
    state_.printerEnabled = true;
  } else if (anyBegins(type, {"Browse", "Data File", "DBF", "XML", "Chart"}) || beginsWith(upper(type), "ASCII")) {
    state_.printerEnabled = false;
  }
  state_.destinationsEnabled = prints;
  // 7
  state_.emailEnabled = !anyBegins(sendTo, {"Screen", "Printer"});
  // 8
  state_.selected = entry;
  // When Screen merely stands in for a destination the list does not offer, apply is skipped,
  // since it would clear the stored recipients and rewrite the file name. Otherwise it overrides
  // the mail and printer switches set above.
  if (!shortListOnly) apply();
  // 9
  state_.burst = beginsWith(r.text("MsgSendTo"), "BURST");
}

std::string SendToLogic::extension() const {
  // optionExt is an optional callback; without one, or when it answers blanks, files get the
  // extension "TXT".
  const std::string ext = optionExt ? trimmed(optionExt()) : std::string();
  return ext.empty() ? "TXT" : ext;
}

void SendToLogic::apply() {
  // apply works on the selected entry, so callers set `selected` first; at -1 there is nothing to
  // do.
  if (!request_ || state_.selected < 0) return;
  model::orequest& r = *request_;
  const int entry = state_.selected;
  // 1 to 5
  state_.nameVisible = true;
  const std::string name = trimmed(r.text("RequestName"));
  if (entry == kScreen) {
    state_.printerEnabled = false;
    state_.fileVisible = state_.nameVisible = false;
  } else if (entry == kPrinter) {
    state_.printerVisible = state_.printerEnabled = true;
    state_.fileVisible = false;
  } else if (entry == kFile) {
    state_.printerVisible = false;
    state_.fileVisible = true;
    // A plain file keeps the name it has, whatever its extension. Only an empty box is filled, for
    // example with "SALES.TXT" for the request SALES.
    if (state_.fileBox.empty()) state_.fileBox = name + "." + extension();
  } else {
    state_.printerVisible = false;
    state_.fileVisible = true;
    // A fixed format imposes its extension on the name present, so going from PDF to Word turns
    // "SALES.PDF" into "SALES.DOC". The request's name serves when the box is empty.
    state_.fileBox = withExtension(state_.fileBox.empty() ? name : state_.fileBox, destinations()[static_cast<size_t>(entry)].ext);
  }
  // 6
  if (entry == kScreen || entry == kPrinter) {
    // Mail needs a file to send. For Screen and Printer the recipients are therefore cleared in
    // the panel, in the rq_email setting and in the request together, so that no copy survives.
    state_.emailTicked = false;
    state_.recipients.clear();
    shell::setSetting("rq_email", Value::text(""), false);
    r.set("MsgSendTo", Value::text(""));
    state_.emailEnabled = false;
  } else {
    state_.emailEnabled = true;
  }
  state_.burst = beginsWith(r.text("MsgSendTo"), "BURST");
  // 7
  r.set("OutputFile", Value::text(trimmed(state_.fileBox)));
}

void SendToLogic::UpdateRequest() {
  if (!request_ || state_.selected < 0) return;
  const int entry = state_.selected;
  // The request stores the code, not the caption: "Excel Formatted" is kept as "XLS".
  request_->set("SendTo", Value::text(destinations()[static_cast<size_t>(entry)].code));
  // For Screen and Printer this replaces the name apply has just written with an empty one. The
  // file box keeps its text, so a later change back to a file format starts from the same name.
  request_->set("OutputFile", Value::text(entry == kScreen || entry == kPrinter ? "" : trimmed(state_.fileBox)));
  redraw();
}

void SendToLogic::redraw(bool titleOnly) {
  if (showChanges) showChanges(titleOnly);
}

void SendToLogic::choose(int entry) {
  if (!request_ || locked_ || entry < 0 || entry >= static_cast<int>(entryCount())) return;
  // The selection comes first because apply reads it, and UpdateRequest comes last because it
  // stores the file name apply has worked out.
  state_.selected = entry;
  apply();
  UpdateRequest();
}

bool SendToLogic::fileLeft(const std::string& text) {
  if (!request_ || locked_) return false;
  const std::string name = trimmed(text), stored = trimmed(request_->text("OutputFile"));
  // A name that was not changed is neither checked nor announced again.
  if (name == stored) {
    state_.fileBox = name;
    return true;
  }
  // A name the run would refuse is refused here, before it is stored.
  std::string why;
  if (!name.empty()) {
    // A relative folder is looked up below the output folder, an absolute one as it stands. A bare
    // file name has no folder and goes straight to checkedOutputFile, whose own reason, if it
    // gives one, takes precedence over the general text.
    const fs::path folder = fs::path(name).parent_path();
    if (!folder.empty() && !fs::is_directory(folder.is_relative() ? fs::path(reqmgr::outputFolder()) / folder : folder))
      why = "The folder " + folder.string() + " of the output file does not exist";
    else if (reqmgr::checkedOutputFile(name, why).empty() && why.empty())
      why = "The output file " + name + " cannot be written";
  }
  if (!why.empty()) {
    shell::msgsvc(Value::text(why));
    // A refused name leaves the request as it was, and the box returns to the stored name.
    state_.fileBox = stored;
    return false;
  }
  // A reserved name only brings a warning; it is still stored below.
  if (reservedFileName(name, reservedWords(*request_))) {
    shell::msgsvcverify(kReservedKey, "OK", kReservedText);
    shell::msgsvc(Value::text(kReservedKey));
  }
  state_.fileBox = name;
  request_->set("OutputFile", Value::text(name));
  redraw();
  return true;
}

void SendToLogic::browse() {
  if (!request_ || locked_) return;
  rt::FileRequest ask;
  ask.title = "Save As";
  const std::string ext = extension();
  // The dialog proposes the name in the box or, failing that, one made from the request's name.
  ask.fileName = state_.fileBox.empty() ? trimmed(request_->text("RequestName")) + "." + ext : state_.fileBox;
  ask.extensions = {ext};
  std::optional<std::string> chosen = rt::current().host().putFile(ask);
  // A cancelled dialog or a blank answer changes nothing. A chosen file goes through fileLeft and
  // meets the same checks as a typed one.
  if (chosen && !trimmed(*chosen).empty()) fileLeft(*chosen);
}

bool SendToLogic::recipientsLeft(const std::string& text) {
  if (!request_ || locked_) return false;
  const std::string list = trimmed(text);
  // An empty list skips the check because it is the way to remove the recipients. A rejected list
  // returns the box to what the request holds and leaves the tick alone.
  if (!list.empty() && !shell::recipientsAccepted(list)) {
    state_.recipients = trimmed(request_->text("MsgSendTo"));
    return false;
  }
  state_.recipients = list;
  state_.emailTicked = !list.empty();
  request_->set("MsgSendTo", Value::text(list));
  state_.burst = beginsWith(list, "BURST");
  if (!list.empty()) redraw(true);
  return true;
}

void SendToLogic::setEmail(bool ticked) {
  if (!request_ || locked_) return;
  if (!ticked) {
    state_.emailTicked = false;
    // Unticking uses the path of an emptied box, which also clears the request's recipients and
    // the burst mark.
    recipientsLeft("");
    return;
  }
  state_.emailTicked = true;
  // Mail goes out with a file: a printed request moves to File, stored at once.
  if (state_.selected == kPrinter) {
    // The entry must change before apply runs: with Printer still selected, apply would untick
    // mail again and clear the recipients.
    state_.selected = kFile;
    apply();
    state_.emailTicked = true;
    UpdateRequest();
  }
}

std::vector<std::string> SendToLogic::printerEntries() {
  std::vector<std::string> entries;
  // The form "name on port" is also the one printerChosen builds from the printer codes, so both
  // give the same kind of text.
  for (const plat::PrinterInfo& p : plat::printers().list()) entries.push_back(trimmed(p.name + " on " + p.port));
  return entries;
}

void SendToLogic::printerChosen(const std::string& entry) {
  if (!request_ || locked_) return;
  model::orequest& r = *request_;
  // 1, 2
  r.set("PrinterName", Value::text(trimmed(entry)));
  // Picking a particular printer ends the use of the default one.
  r.set("DefaultPrinter", Value::logical(false));
  // The codes are remembered because vxwinprn receives them in variables it can change; comparing
  // before and after shows whether it did.
  const std::string before1 = r.text("WInternalCode1"), before2 = r.text("WInternalCode2");
  Value tag = Value::text(before1), tag2 = Value::text(before2);
  shell::setSetting("out_wtag", tag, false);
  shell::setSetting("out_wtag2", tag2, false);
  layout::vxwinprn(6, tag, tag2);
  // A result that is not text is ignored, and the former code counts as unchanged.
  const std::string after1 = tag.isText() ? tag.asString() : before1, after2 = tag2.isText() ? tag2.asString() : before2;
  // 3
  if (after1 != before1 || after2 != before2) {
    // New codes take precedence over the entry the user picked: name, orientation and paper are
    // all read from them, so that the request does not mix two printers' values.
    const std::string name = plat::vxqdevname(after1, 2) + " on " + plat::vxqdevname(after1, 3);
    const int orientation = plat::vxqdevmode(after2, 7), paper = plat::vxqdevmode(after2, 8);
    r.set("PrinterName", Value::text(name));
    r.set("WInternalCode1", Value::text(after1));
    r.set("WInternalCode2", Value::text(after2));
    r.set("Orientation", Value::number(orientation));
    r.set("PaperSize", Value::number(paper));
    // The settings repeat what the request now holds, so code that reads them sees the same
    // printer.
    shell::setSetting("out_wtag", Value::text(after1), false);
    shell::setSetting("out_wtag2", Value::text(after2), false);
    shell::setSetting("out_wprnam", Value::text(name), false);
    shell::setSetting("out_worien", Value::number(orientation), false);
    shell::setSetting("out_wpaper", Value::number(paper), false);
  }
  // 4
  state_.printer = model::trimmedRight(r.text("PrinterName"));
  redraw();
}

void SendToLogic::setup() {
  if (!request_ || locked_) return;
  model::orequest& r = *request_;
  // 1: what a cancelled dialog puts back; the dialog works on the current request values.
  const Value tag = r.value("WInternalCode1"), tag2 = r.value("WInternalCode2"), name = r.value("PrinterName"),
              orientation = r.value("Orientation"), paper = r.value("PaperSize");
  const bool services = shell::flagSetting("pg_loadlibs");
  // Without a default printer the method leaves before a setting is written, so both the request
  // and the settings stay as they were.
  if (services && plat::printers().defaultPrinter().empty()) {
    layout::tellNoPrinters();
    return;
  }
  // vxrpgprt is given only the `changed` flag, so the request's values reach it through these
  // settings.
  shell::setSetting("out_wtag", tag, false);
  shell::setSetting("out_wtag2", tag2, false);
  shell::setSetting("out_wprnam", name, false);
  shell::setSetting("out_worien", orientation, false);
  shell::setSetting("out_wpaper", paper, false);
  shell::setSetting("out_wdftpr", r.value("DefaultPrinter"), false);
  shell::setSetting("out_prndlg", r.value("PrinterDialog"), false);
  // 2, 3
  bool changed = false;
  output::vxrpgprt(changed);
  const auto current = [](const char* n) { return rt::current().names().value(n); };
  // The settings are read back after the dialog in any case; whether the values may stay is
  // decided further down.
  r.set("WInternalCode1", current("out_wtag"));
  r.set("WInternalCode2", current("out_wtag2"));
  r.set("PrinterName", current("out_wprnam"));
  r.set("PrinterDialog", current("out_prndlg"));
  // Orientation and paper are taken over only when printer services are on; otherwise the request
  // keeps its own.
  if (services) {
    r.set("Orientation", current("out_worien"));
    r.set("PaperSize", current("out_wpaper"));
  }
  // 5
  if (services && !changed) {
    // An unchanged dialog puts back the five values saved at the start. Without services there is
    // no such return, and the values read above stand.
    r.set("WInternalCode1", tag);
    r.set("WInternalCode2", tag2);
    r.set("PrinterName", name);
    r.set("Orientation", orientation);
    r.set("PaperSize", paper);
  } else if (services) {
    // The default-printer mark follows the dialog only when something was changed there.
    r.set("DefaultPrinter", current("out_wdftpr"));
  }
  // 6
  if (requeryAll) requeryAll();
}

}  // namespace workbench
