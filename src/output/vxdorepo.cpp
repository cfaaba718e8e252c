/*
 * Takes a report command through hooks, burst mailing, export, preview or printing, and answers
 * whether it went well. vxdorepo drives the stages, and the variable llreporun, private to the
 * call, tells each later stage whether there is still something to run. A burst narrows the
 * current work area to one address at a time, exports a file and mails it, then puts the area
 * back. The stages exchange their settings through named run-time variables such as out_sendto and
 * lctmpoutfile. Export, preview, engine run and mail go through the replaceable functions of
 * reportServices().
 */
#include "output/vxdorepo.h"

#include <stdlib.h>

#include <filesystem>
#include <set>
#include <system_error>

#include "output/common.h"
#include "output/vxoutopt.h"
#include "output/vxreppreview.h"
#include "output/vxsavfrm.h"
#include "output/vxxrep.h"
#include "query/mailsender.h"
#include "runtime/error.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/msgsvc.h"
#include "shell/text.h"
#include "shell/values.h"

namespace output {

namespace fs = std::filesystem;
using shell::text::upper;

bool CommandListObject::getProperty(std::string_view name, rt::Value& out) const {
  if (upper(name) != "COUNT") return false;
  out = rt::Value::integer(static_cast<int64_t>(list_->size()));
  return true;
}

// A value that is no object, a null object and an object of another class all give nullptr; the
// list itself is shared with the caller, not copied.
std::shared_ptr<CommandList> CommandListObject::of(const rt::Value& v) {
  if (v.type() != rt::Type::Object || !v.asObject()) return nullptr;
  auto* o = dynamic_cast<CommandListObject*>(v.asObject().get());
  return o ? o->list() : nullptr;
}

namespace {

ReportServices defaults() {
  ReportServices s;
  s.runCommand = [](const rpt::ReportCommand& c, rpt::PrintJob* job) { return rpt::run(c, job); };
  s.exportReport = [] { return vxxrep(); };
  s.showPreview = [](const rpt::ReportCommand& c) { vxreppreview(c); };
  // Burst mail goes by the mail server: one message a recipient, never a compose window each.
  s.sendMail = [](const std::string& file, const std::string& to, bool burst) {
    return query::vxsendemail(file, to, {}, {}, burst);
  };
  return s;
}

bool defined(std::string_view name) { return rt::current().names().exists(name); }

void setIfVisible(std::string_view name, rt::Value v) {
  // A name that does not exist is left alone, so a caller without such a variable does not get
  // one.
  if (defined(name)) rt::current().names().assign(name, std::move(v));
}

// Changes back to the folder that was current when it was made.
class FolderGuard {
 public:
  FolderGuard() {
    // The error_code forms keep both ends from throwing. If the folder could not be read, former_
    // stays empty and nothing is changed back.
    std::error_code ec;
    former_ = fs::current_path(ec);
  }
  ~FolderGuard() {
    std::error_code ec;
    if (!former_.empty() && fs::current_path(ec) != former_) fs::current_path(former_, ec);
  }
  FolderGuard(const FolderGuard&) = delete;
  FolderGuard& operator=(const FolderGuard&) = delete;

 private:
  fs::path former_;
};

// A folder of its own for the files of one burst, removed with everything in it when the burst ends.
class BurstFolder {
 public:
  BurstFolder() {
    std::string pattern = (fs::temp_directory_path() / "kv-burst-XXXXXX").string();
    // mkdtemp writes the final name over the X characters in place, so it needs the string's own
    // buffer, and path_ is taken from it afterwards.
    if (!mkdtemp(pattern.data())) throw rt::Error::withMessage(rt::err::AccessDenied, "No folder for the burst files.");
    path_ = pattern;
  }
  ~BurstFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  BurstFolder(const BurstFolder&) = delete;
  BurstFolder& operator=(const BurstFolder&) = delete;
  // A file name that no earlier recipient had.
  std::string fresh(const std::string& stem, int n) const {
    // The number makes the name unique: stem "sales" gives "sales-1.pdf", then "sales-2.pdf".
    return (path_ / (stem + "-" + std::to_string(n) + ".pdf")).string();
  }

 private:
  fs::path path_;
};

// Keeps a refused value on one line in the list of problems, by turning its line breaks into
// blanks.
std::string printable(const std::string& s) {
  std::string out;
  for (char c : s) out += (c == '\r' || c == '\n') ? ' ' : c;
  return out;
}

// One burst: a PDF per distinct non-empty address of the column, each mailed to its address.
bool burst(const std::string& column) {
  rt::Names& names = rt::current().names();
  rt::WorkArea& area = rt::session().current();
  // With no table open the index is -1 as well, so both cases end in the same error, before any
  // hook has run or any setting has changed.
  int field = area.used() ? area.table().fieldIndex(column) : -1;
  if (field < 0)
    throw rt::Error::withMessage(rt::err::InvalidArgument,
                                 "The burst column '" + column + "' is not a column of the result.");
  shell::hook("PRE BURST");

  // The distinct values in the order met, over every record the result shows.
  std::vector<std::string> values;
  std::set<std::string> seen;
  // The scan below and the filters of the rounds move the record pointer, so its place is noted
  // first.
  const uint32_t formerRec = area.recno();
  for (area.goTop(); !area.eof(); area.skip()) {
    std::string v = std::string(shell::text::trimAll(textOf(area.get(field))));
    // The set decides whether a value is new and the vector keeps the order: b, a, b gives b, a.
    // Blank values are passed over without being counted as a problem.
    if (!v.empty() && seen.insert(v).second) values.push_back(v);
  }

  const rt::Condition formerFilter = area.filter();
  const rt::Value formerSendto = names.exists("out_sendto") ? names.value("out_sendto") : rt::Value();
  bool ok = true;
  std::vector<std::string> problems;
  {
    // The block ends the folder's life, so the files are gone before the "POST BURST" hook runs.
    BurstFolder folder;
    const std::string stem = fileComponent(shell::textSetting("rq_name"), "output");
    int n = 0;
    for (const std::string& value : values) {
      // Tested before the value goes into the filter text and the mail. A refused value uses up no
      // file number, and the burst goes on with the next one.
      if (!validBurstAddress(value)) {
        ok = false;
        problems.push_back(printable(value) + " (not a mail address)");
        continue;
      }
      rt::Session* session = &rt::session();
      int number = area.number();
      rt::Condition only;
      only.text = column + " == \"" + value + "\"";
      // Compares the trimmed text just as the values were gathered, so a padded column still
      // matches. The area is looked up by its number at each test.
      only.test = [session, number, field, value] {
        return shell::text::trimAll(textOf(session->area(number).get(field))) == value;
      };
      area.setFilter(only);
      area.goTop();
      // Set again in each round, so a change made by the hook of the round before does not carry
      // over to this recipient.
      shell::setSetting("out_sendto", rt::Value::text("PDF"));
      if (!defined("opm_frx")) shell::setSetting("opm_frx", names.value("ed_frxname"), false);
      const std::string file = folder.fresh(stem, ++n);
      shell::setSetting("lctmpoutfile", rt::Value::text(file));
      shell::hook("IN BURST");
      bool exported = reportServices().exportReport();
      // Read back after the export, since the hook or the export may have put another file name
      // there.
      std::string written = shell::textSetting("lctmpoutfile");
      std::error_code ec;
      // Only a file written in this round goes out: the fresh name, or a name the hook chose that exists.
      if (!exported || written.empty() || !fs::exists(written, ec)) {
        ok = false;
        problems.push_back(value + " (no report was written)");
        continue;
      }
      if (!reportServices().sendMail(written, value, true)) {
        ok = false;
        problems.push_back(value + " (the mail was not sent)");
      }
    }
  }
  // The filter goes back before the record pointer, so that goTop lands on a record the former
  // filter shows. A former position outside the table, such as 11 in a table of 10 records, leads
  // to the top.
  area.setFilter(formerFilter);
  if (formerRec >= 1 && formerRec <= area.table().recordCount()) area.goTo(formerRec);
  else area.goTop();
  // An undefined former value stands for a variable that did not exist, so it is removed again
  // instead of being left empty.
  if (formerSendto.isUndefined()) names.release("out_sendto");
  else names.assign("out_sendto", formerSendto);

  shell::hook("POST BURST");
  // Comes after the hook, so the hook cannot make the whole report run on top of the burst.
  names.assign("llreporun", rt::Value::logical(false));
  setIfVisible("opb_done", rt::Value::text("Close"));
  if (!problems.empty()) {
    std::string list;
    for (const std::string& p : problems) list += (list.empty() ? "" : "|") + p;
    // Both calls must use the same key, as it ties the text to the message shown.
    shell::msgsvcverify("These burst recipients got nothin", "OK", "These burst recipients got nothing:|%C1%");
    shell::msgsvc(rt::Value::text("These burst recipients got nothin"), rt::Value::text(list));
  }
  return ok;
}

}  // namespace

ReportServices& reportServices() {
  // Made on first use and kept; callers get a reference and can replace single functions in it.
  static ReportServices services = defaults();
  return services;
}

void resetReportServices() { reportServices() = defaults(); }

bool validBurstAddress(const std::string& a) {
  if (a.empty() || a.size() > 254) return false;
  size_t at = a.find('@');
  if (at == 0 || at == std::string::npos || a.find('@', at + 1) != std::string::npos) return false;
  // Refusing the double quote and the backslash also keeps an address from ending the quoted value
  // in the filter text of burst.
  for (unsigned char c : a)
    if (c <= 32 || c == 127 || std::string_view("<>()[],;:\\\"").find(static_cast<char>(c)) != std::string_view::npos)
      return false;
  std::string domain = a.substr(at + 1);
  size_t dot = domain.find('.');
  return dot != std::string::npos && dot > 0 && domain.back() != '.' && domain.find("..") == std::string::npos;
}

bool exportAs(const std::string& sendto, const std::string& file) {
  rt::Names& names = rt::current().names();
  const rt::Value former = names.exists("out_sendto") ? names.value("out_sendto") : rt::Value();
  shell::setSetting("out_sendto", rt::Value::text(sendto));
  shell::setSetting("lctmpoutfile", rt::Value::text(file));
  if (!defined("opm_frx")) shell::setSetting("opm_frx", names.value("ed_frxname"), false);
  bool ok = false;
  try {
    std::error_code ec;
    // A file left from earlier would otherwise pass the existence test at the end.
    fs::remove(file, ec);  // what the call leaves there is what it wrote
    ok = reportServices().exportReport();
  } catch (...) {
    // The same restoring as after a normal return, done here so that an error does not leave the
    // changed out_sendto behind.
    if (former.isUndefined()) names.release("out_sendto");
    else names.assign("out_sendto", former);
    throw;
  }
  if (former.isUndefined()) names.release("out_sendto");
  else names.assign("out_sendto", former);
  std::string written = shell::textSetting("lctmpoutfile");
  std::error_code ec;
  return ok && !written.empty() && fs::exists(written, ec);
}

bool vxdorepo(const rpt::ReportCommand& command, rpt::PrintJob* job) {
  // A text file printed as it is goes to the printer as one raw job; it is not a report.
  if (command.kind == rpt::ReportCommand::Kind::TextPrint && rpt::printsToPrinter(command)) return printTextFile(command);
  FolderGuard folder;
  rt::Names& names = rt::current().names();
  auto frame = names.pushFrame();
  names.declarePrivate("llreporun");
  names.assign("llreporun", rt::Value::logical(true));
  // Reads the variable anew at each stage, so a hook or the burst can stop the rest by setting it
  // to false.
  auto stillToRun = [&] { return shell::flagSetting("llreporun"); };

  shell::hook("BEFORE REPORT");
  // Filled in after the hook, so a value the hook chose is kept.
  if (!defined("out_vsre")) shell::setSetting("out_vsre", rt::Value::logical(true));

  bool ok = true;
  const std::string email = shell::textSetting("rq_email");
  if (upper(email).starts_with("BURST")) {
    // "BURST-email" leaves "-email", then "email"; the dash may be missing.
    std::string column = email.substr(5);
    if (column.starts_with("-")) column.erase(0, 1);
    ok = burst(std::string(shell::text::trimAll(column)));
  }

  const std::string engine = std::string(shell::text::trimAll(shell::textSetting("pf_output")));
  // The export engine takes over when pf_output names something other than "R", out_vsre is on,
  // and neither out_sendto nor the command itself aims at the printer. Otherwise the command falls
  // through to the preview or the report engine.
  if (stillToRun() && !engine.empty() && upper(engine) != "R" && shell::flagSetting("out_vsre") &&
      upper(shell::text::trimAll(shell::textSetting("out_sendto"))) != "PRINTER") {
    if (!rpt::printsToPrinter(command)) {
      if (!defined("opm_frx")) shell::setSetting("opm_frx", names.value("ed_frxname"), false);
      // The call stands before `&& ok`, so it is made even after an earlier failure.
      ok = reportServices().exportReport() && ok;
      names.assign("llreporun", rt::Value::logical(false));
    }
  }
  // Also reached when a hook stopped the run, so opb_done then reads "Close" too.
  if (!stillToRun()) setIfVisible("opb_done", rt::Value::text("Close"));

  if (stillToRun()) {
    if (rpt::isPreview(command)) {
      // Works on a copy because the command is const and may belong to a list that is played
      // again. Showing a preview leaves `ok` as it was.
      rpt::ReportCommand inHost = command;
      inHost.previewWindow = kPreviewHostName;
      inHost.modal = false;
      reportServices().showPreview(inHost);
    } else {
      ok = reportServices().runCommand(command, job) && ok;
    }
  }
  return ok;
}

bool playCommands(const CommandList& list, rpt::PrintJob* job) {
  bool ok = true;
  // A command that answers false does not stop the ones after it; an exception does.
  for (const rpt::ReportCommand& c : list) ok = vxdorepo(c, job) && ok;
  return ok;
}

}  // namespace output
