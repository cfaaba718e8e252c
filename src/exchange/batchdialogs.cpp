/*
 * Holds the decisions of the batch dialogs apart from their widgets. The logic classes read the
 * steps of the working batch, a table open in the session, into plain fields; the forms change
 * those fields, and ok() or store() writes them back. A second group of functions saves the batch
 * as a file and makes a desktop shortcut that starts the program on it, and scheduling reuses that
 * shortcut's command. Results also go out through the program variables pcBatch and pb_BatchEmail
 * when these exist. Much of the code moves the working table's current record, so the order of
 * goTo and the reads after it matters.
 */
#include "exchange/batchdialogs.h"

#include <algorithm>
#include <filesystem>

#include "model/askanswers.h"
#include "model/object.h"
#include "platform/shortcut.h"
#include "reqmgr/batchlist.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/value/date.h"
#include "shell/batchfile.h"
#include "shell/msgsvc.h"
#include "shell/values.h"

namespace exchange {

namespace fs = std::filesystem;

namespace {

constexpr int kUserError = 1098;  // an error the program raises with its own message

using rt::chars::trim;
using rt::chars::trimRight;

std::string upper(std::string_view s) { return rt::chars::upper(s); }

// A null object gives a default value. Together with objectOf, which gives nullptr for anything
// but an object, this lets lookups be chained without a check at each link.
rt::Value property(const rt::ObjectRef& o, std::string_view name) {
  rt::Value v;
  if (o) o->getProperty(name, v);
  return v;
}

rt::ObjectRef objectOf(const rt::Value& v) { return v.type() == rt::Type::Object ? v.asObject() : nullptr; }

// The request object of a name from the application object's collection; nullptr when there is none.
rt::ObjectRef requestObject(std::string_view name) {
  const rt::Variable* app = rt::current().names().find("loVX");
  if (!app) return nullptr;
  rt::ObjectRef requests = objectOf(property(objectOf(app->value), "Requests"));
  rt::Value found;
  // A missing collection, a failed call and a null item all end as nullptr. Trailing blanks are
  // cut from the name before the lookup.
  if (!requests || !requests->callMethod("Items", {rt::Value::text(std::string(trimRight(name)))}, found)) return nullptr;
  return found.isNull() ? nullptr : objectOf(found);
}

// Compares without regard to case or trailing blanks, so a field holding "Sales   " matches
// "SALES".
bool sameRequest(const rt::Value& field, std::string_view name) {
  return upper(trimRight(field.asString())) == upper(trimRight(name));
}

// Looked up anew at each call; nullptr means that no working batch is open.
rt::WorkArea* workingSet() { return rt::session().find(shell::kWorkingBatch); }

// A file whatever the letter case of its name; empty when there is none.
std::string existingFile(const fs::path& path) {
  std::error_code ec;
  // The exact name wins; the folder is searched only when that fails. A folder that cannot be read
  // gives an empty iteration and so an empty result.
  if (fs::exists(path, ec)) return path.string();
  // A bare file name has no parent path, and an empty path cannot be listed, so the current folder
  // stands in.
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (upper(entry.path().filename().string()) == upper(path.filename().string())) return entry.path().string();
  return {};
}

// Opens a saved batch file in a free area; nullptr when it cannot be opened.
rt::WorkArea* openSaved(const std::string& path) {
  if (path.empty()) return nullptr;
  try {
    // The file gets an alias and a free area of its own, so the working batch stays open beside
    // it. The caller has to close the area.
    return &rt::session().use(path, shell::inFreeArea("_VXBATCHSAVED"));
  } catch (const rt::Error&) {
    return nullptr;
  }
}

void message(std::string_view key, std::string_view function, std::string_view text, const std::string& values = {}) {
  // The text and buttons are handed over under the key here, and the next call refers to them by
  // that key alone, so the order matters.
  shell::msgsvcverify(key, function, text);
  shell::msgsvc(rt::Value::text(std::string(key)), values.empty() ? rt::Value() : rt::Value::text(values));
}

// A shortcut or batch name that is one plain file name; anything else is refused with a message.
bool plainName(std::string_view name) { return reqmgr::plainBatchName(trim(name)); }

// Accepts a logical true or the number 1; any other answer, null included, counts as no.
bool yes(const rt::Value& answer) {
  return (answer.type() == rt::Type::Logical && answer.asLogical()) || (answer.isNumeric() && answer.asNumber() == 1);
}

}  // namespace

// Drops a .DBF ending in any letter case and capitalises the first letter and each letter after a
// space: "DAILY SALES.DBF" becomes "Daily Sales", while "MY_BATCH" becomes "My_batch".
std::string batchDisplayName(std::string_view file) {
  std::string name(trim(file));
  if (name.size() >= 4 && upper(name.substr(name.size() - 4)) == ".DBF") name.resize(name.size() - 4);
  bool start = true;
  for (char& c : name) {
    // The character functions need a non-negative value, and char may be signed.
    const auto u = static_cast<unsigned char>(c);
    c = static_cast<char>(start ? std::toupper(u) : std::tolower(u));
    start = c == ' ';
  }
  return name;
}

// One path shared by the whole process, returned by reference so that it can be set. While it is
// empty, batchShortcut uses the running executable.
std::string& shortcutProgram() {
  static std::string program;
  return program;
}

// One word for the shell: in single quotes unless it needs none.
std::string shellWord(const std::string& word) {
  // An empty word fails this test on purpose: it must appear as '' or the shell would drop the
  // argument.
  if (!word.empty() && word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-./=:,+@%") ==
                           std::string::npos)
    return word;
  std::string out = "'";
  // A single quote cannot stand inside single quotes, so each one closes the quoting, adds an
  // escaped quote and opens it again: it's becomes 'it'\''s'.
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

plat::Shortcut batchShortcut(std::string_view shortcutName, std::string_view batchName) {
  std::error_code ec;
  plat::Shortcut s;
  s.name = std::string(trim(shortcutName));
  std::string program = shortcutProgram();
  if (program.empty()) program = fs::read_symlink("/proc/self/exe", ec).string();
  s.target = program;
  // The installation is the working folder the program runs in (its --home).
  const fs::path installation = fs::current_path(ec);
  s.workingFolder = installation;
  // The arguments are kept as separate, unquoted words; scheduleCommand quotes them when it builds
  // a shell line.
  s.arguments = {"--home", installation.string(), "--batch", reqmgr::savedBatchFile(batchName)};
  return s;
}

// Joins the program and its arguments with spaces, each quoted as needed: --home stays bare, while
// a folder named my data becomes 'my data'.
std::string scheduleCommand(const plat::Shortcut& shortcut) {
  std::string command = shellWord(shortcut.target);
  for (const std::string& a : shortcut.arguments) command += " " + shellWord(a);
  return command;
}

bool createBatchShortcut(std::string_view shortcutName, std::string_view batchName,
                         const plat::ShortcutFolders& folders) {
  if (!plainName(shortcutName)) return false;
  try {
    // A ShortcutError becomes a message and false; other exceptions pass to the caller.
    plat::writeShortcut(batchShortcut(shortcutName, batchName), folders);
    return true;
  } catch (const plat::ShortcutError& e) {
    message("Shortcut not created", "OK", "The desktop shortcut could not be created: %C1%", e.what());
    return false;
  }
}

// True means that a saved file is there for the shortcut to run. It may be an older file that was
// left as it was, not necessarily one written now.
bool saveBatchForShortcut(std::string_view batchName, bool askBeforeRewriting) {
  const std::string name(trim(batchName));
  // The word is refused anywhere in the name and in any letter case, so "My untitled batch" is
  // turned away too.
  if (name.empty() || upper(name).find("UNTITLED") != std::string::npos) {
    message("Can't call it Untitled", "OK", "Can't call it Untitled");
    return false;
  }
  if (!plainName(name)) return false;
  const fs::path file = reqmgr::savedBatchFile(name);
  const bool there = !existingFile(file).empty();
  // Without the question an existing file is kept and not rewritten, so changes in the working
  // batch do not reach it here.
  if (there && !askBeforeRewriting) return true;
  if (there) {
    shell::msgsvcverify("Overwrite Batch File", "YN", "The batch file %C1% exists already. Do you want to overwrite it?");
    if (!yes(shell::msgsvc(rt::Value::text("Overwrite Batch File"), rt::Value::text(file.string())))) return false;
  }
  // With no working batch there is nothing to write, so success depends on the file being there
  // already.
  if (!workingSet()) return there;
  std::error_code ec;
  // An error here is not reported at once; the write below then fails and brings up the message.
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  try {
    reqmgr::writebatch(file.string());
  } catch (const std::exception& e) {
    message("Batch not saved", "OK", "The batch could not be saved: %C1%", e.what());
    return false;
  }
  return true;
}

bool makeBatchShortcut(std::string_view shortcutName, std::string_view batchName, const plat::ShortcutFolders& folders,
                       bool askBeforeRewriting) {
  // The shortcut's name is checked before the batch is saved, so a refused name leaves no file
  // behind.
  if (!plainName(shortcutName)) return false;
  return saveBatchForShortcut(batchName, askBeforeRewriting) && createBatchShortcut(shortcutName, batchName, folders);
}

// ---- Batch Run Options ----

RunBatchLogic::RunBatchLogic(std::string_view batchFile, bool isDashboard, plat::ShortcutFolders folders)
    : BatchName(batchDisplayName(batchFile)), shortcutName(BatchName), dashboard(isDashboard),
      folders_(std::move(folders)) {}

// A blank text keeps the former name. The shortcut name follows only while it begins with
// "Untitled" in any letter case: "Untitled1" is replaced, "Month End" stays.
void RunBatchLogic::batchNameLeft(std::string_view text) {
  if (trim(text).empty()) return;
  BatchName = std::string(text);
  if (upper(shortcutName).rfind("UNTITLED", 0) == 0) shortcutName = BatchName;
}

void RunBatchLogic::handBack() const {
  rt::Names& n = rt::current().names();
  // Assigned only when the variable exists already; none is created.
  if (n.exists("pcBatch")) n.assign("pcBatch", rt::Value::text(BatchName));
}

std::optional<std::string> RunBatchLogic::runNow() {
  // An existing batch file is used as it is, without a question. A failed shortcut stops here,
  // before the name is handed back.
  if (createShortcut && !makeBatchShortcut(shortcutName, BatchName, folders_, false)) return std::nullopt;
  handBack();
  return "Now";
}

std::optional<std::string> RunBatchLogic::ok() {
  if (createShortcut && !makeBatchShortcut(shortcutName, BatchName, folders_, false)) return std::nullopt;
  handBack();
  // Empty but present: the options are accepted and the batch is not to run now.
  return std::string();
}

std::optional<std::string> RunBatchLogic::schedule() {
  const std::string name(trim(BatchName));
  // Scheduling needs the saved file, so the shortcut is made whatever createShortcut says, and the
  // user is asked before an existing file is rewritten.
  if (!makeBatchShortcut(shortcutName, name, folders_, true)) return std::nullopt;
  // The desktop's own scheduler runs the command the shortcut runs: the steps for a crontab line or a
  // systemd user timer, with that command quoted for the shell.
  const std::string command = scheduleCommand(batchShortcut(shortcutName, name));
  shell::msgsvcverify("Schedule Batch?", "YN", kScheduleSteps);
  // The shortcut's name and the command travel as one text, joined by "~". Declining keeps the
  // dialog open, though the shortcut has been made by then.
  if (!yes(shell::msgsvc(rt::Value::text("Schedule Batch?"), rt::Value::text(std::string(trim(shortcutName)) + "~" + command))))
    return std::nullopt;
  // If the clipboard takes no text, the command is shown in a message, so the user can still copy
  // it by hand.
  if (!rt::current().host().setClipboardText(command)) {
    shell::msgsvcverify("No Clipboard", "OK", "There is no clipboard here; the command is:|%C1%");
    shell::msgsvc(rt::Value::text("No Clipboard"), rt::Value::text(command));
  }
  handBack();
  shell::msgsvcverify("Run Batch Now?", "YN", "Do you want to run the batch now?");
  return yes(shell::msgsvc(rt::Value::text("Run Batch Now?"))) ? "Now" : "";
}

// ---- Batch Options ----

BatchOptionsLogic::BatchOptionsLogic(std::string_view batchFile, int64_t now) : BatchName(batchDisplayName(batchFile)) {
  // Minutes since midnight, split into a twelve-hour time: 13:05 is 785 minutes and gives 1, 5 and
  // pm; 0:30 gives 12, 30 and am.
  const int64_t minutes = rt::msOfDay(now) / 60000;
  const int h = static_cast<int>(minutes / 60);
  minute = static_cast<int>(minutes % 60);
  pm = h >= 12;
  hour = h % 12 == 0 ? 12 : h % 12;
  if (const rt::Variable* mail = rt::current().names().find("pb_BatchEmail"); mail && mail->value.isText())
    sendTo = mail->value.asString();

  rt::WorkArea* set = workingSet();
  if (!set) return;
  shell::KeepPosition keep(*set);
  bool info = false, anyDashboard = false;
  std::string infoText, firstRunFile;
  const std::vector<uint32_t> order = shell::stepOrder(*set);
  for (uint32_t r : order) {
    set->goTo(r);
    const std::string action = upper(trim(set->get("action").asString()));
    // The first INFO step supplies the settings; later ones are ignored.
    if (!info && action == "INFO") info = true, infoText = set->get("cxmlfile").asString();
    // Takes the first output file that is not empty, so a RUN step without one is passed over.
    if (firstRunFile.empty() && action == "RUN") firstRunFile = set->get("outputfile").asString();
    if (upper(trim(set->get("sendto").asString())) == "DASHBOARD") anyDashboard = true;
  }
  // The INFO step overrides the mail address from pb_BatchEmail. Without such a step, one step
  // sent to the dashboard is enough to make the type Dashboard.
  if (info) {
    const shell::BatchInfo bi = shell::readBatchInfo(infoText);
    notes = bi.notes;
    sendTo = bi.sendTo;
    if (bi.type == "Combo") {
      type = Combined;
      combinedFile = firstRunFile;
    } else {
      type = bi.type == "Dashboard" ? Dashboard : Multiple;
    }
  } else {
    type = anyDashboard ? Dashboard : Multiple;
  }
}

void BatchOptionsLogic::batchNameLeft(std::string_view text) {
  if (!trim(text).empty()) BatchName = std::string(text);
}

void BatchOptionsLogic::ok() {
  rt::WorkArea* set = workingSet();
  if (!set) return;
  rt::Session& s = rt::session();
  // Opening the saved file further down can change the selected area, so the former one is
  // remembered and selected again at the end.
  const int former = s.selected();
  static const char* const kTypes[] = {"Multiple", "Combo", "Dashboard"};
  const std::string infoText = shell::batchInfoText(notes, sendTo, kTypes[type]);
  if (rt::Variable* mail = rt::current().names().find("pb_BatchEmail")) mail->value = rt::Value::text(sendTo);
  {
    shell::KeepPosition keep(*set);
    uint32_t infoRow = 0;
    // Looks in record order for the first INFO row that is not deleted, and appends one if there
    // is none.
    for (uint32_t r = 1; r <= set->table().recordCount() && !infoRow; ++r) {
      set->goTo(r);
      if (!set->deleted() && upper(trim(set->get("action").asString())) == "INFO") infoRow = r;
    }
    if (!infoRow) {
      set->appendBlank();
      set->replace("action", rt::Value::text("INFO"));
      infoRow = set->recno();
    }
    set->goTo(infoRow);
    // Both fields get the same text; the constructor reads it back from cxmlfile.
    set->replace({{set->field("system"), rt::Value::memo(infoText)}, {set->field("cxmlfile"), rt::Value::memo(infoText)}});

    if (type == Combined) {
      // The RUN steps are collected before any is changed, because the call each one gets depends
      // on which is the last.
      std::vector<uint32_t> runs;
      for (uint32_t r : shell::stepOrder(*set)) {
        set->goTo(r);
        if (upper(trim(set->get("action").asString())) == "RUN") runs.push_back(r);
      }
      const std::string file(trimRight(combinedFile));
      for (size_t i = 0; i < runs.size(); ++i) {
        set->goTo(runs[i]);
        // Three runs get Start, Continue and Close; two get Start and Close. The test for the last
        // run comes first, so a single run gets Close.
        const char* call = i + 1 == runs.size() ? "=CloseVXPDF()" : i == 0 ? "=StartVXPDF()" : "=ContinueVXPDF()";
        const std::string code = set->get("out_b4gen").asString();
        set->replace({{set->field("sendto"), rt::Value::text("PDF")},
                      {set->field("outputfile"), rt::Value::memo(file)},
                      {set->field("out_b4gen"), rt::Value::memo(shell::withPdfCall(code, call))}});
      }
    } else if (type == Dashboard) {
      // Goes through every record, the INFO row included, not just the RUN steps.
      for (uint32_t r = 1; r <= set->table().recordCount(); ++r) {
        set->goTo(r);
        set->replace("sendto", rt::Value::text("Dashboard"));
      }
    }
  }
  if (type == Dashboard && set->table().recordCount()) set->goTop();

  // The saved file of the batch, when there is one, gets the same outputs.
  if (type != Multiple)
    if (rt::WorkArea* saved = openSaved(existingFile(reqmgr::savedBatchFile(BatchName)))) {
      try {
        // For a dashboard each record gets the new target; for a combined report just the RUN
        // steps get the output file.
        for (uint32_t r = 1; r <= saved->table().recordCount(); ++r) {
          saved->goTo(r);
          if (type == Dashboard)
            saved->replace("sendto", rt::Value::text("Dashboard"));
          else if (upper(trim(saved->get("action").asString())) == "RUN")
            saved->replace("outputfile", rt::Value::memo(std::string(trimRight(combinedFile))));
        }
      } catch (const rt::Error&) {
        // a file that is read-only or in use keeps its outputs until the batch is saved next
      }
      // Placed after the handler so that the area is closed even when a replace has failed.
      s.close(saved->number());
    }
  s.select(former);
}

// ---- Request Runtime Options ----

bool ReqBatchOptionsLogic::open(std::string_view request, uint32_t stepRecord) {
  rt::ObjectRef rq = requestObject(request);
  if (!rq) return false;
  cRequest = std::string(request);
  rt::WorkArea* set = workingSet();
  // 0 means that no step was found, since records count from 1.
  step_ = 0;
  if (set) {
    const uint32_t count = set->table().recordCount();
    // The given record is preferred when it still holds this request, as a request can occur in
    // several steps. Otherwise the first matching record that is not deleted is taken.
    if (stepRecord >= 1 && stepRecord <= count) {
      set->goTo(stepRecord);
      if (!set->deleted() && sameRequest(set->get("request"), request)) step_ = stepRecord;
    }
    for (uint32_t r = 1; r <= count && !step_; ++r) {
      set->goTo(r);
      if (!set->deleted() && sameRequest(set->get("request"), request)) step_ = r;
    }
    if (step_) set->goTo(step_);
  }
  nameText = std::string(trimRight(request)) + " - " + std::string(trimRight(property(rq, "Description").asString()));
  std::string stepSendTo, ask;
  if (step_) {
    // These reads use the current record, which the search has left on the step.
    timeout = set->get("timeout").asNumber();
    stepSendTo = std::string(trimRight(set->get("sendto").asString()));
    ask = set->get("askatrun").asString();
  }
  sendToEntries = {"Screen", "File...", "HTM", "PDF", "XLS", "DOC", "TXT"};
  // A target outside the standard list is added, so the combo box can show it and OK does not lose
  // it.
  if (!stepSendTo.empty() && std::find(sendToEntries.begin(), sendToEntries.end(), stepSendTo) == sendToEntries.end())
    sendToEntries.push_back(stepSendTo);
  sendTo = stepSendTo.empty() ? std::string(trimRight(property(rq, "SendTo").asString())) : stepSendTo;

  const model::AskAnswers stored = model::readAskGroup(ask);
  promptForValues = stored.defaults;
  asked_ = model::askedLinesOf(rq);
  const std::vector<std::optional<std::string>> answers = model::answersFor(stored, asked_);
  lines.clear();
  rt::ObjectRef filters = objectOf(property(rq, "Filters"));
  const int count = static_cast<int>(property(filters, "Count").asNumber());
  size_t asked = 0;
  for (int i = 1; i <= count; ++i) {
    rt::Value item;
    if (!filters->callMethod("Items", {rt::Value::number(i)}, item)) continue;
    rt::ObjectRef line = objectOf(item);
    FilterLine l;
    l.caption = std::string(trimRight(property(line, "Caption").asString()));
    const rt::Value runtime = property(line, "Runtime");
    l.runtime = runtime.type() == rt::Type::Logical && runtime.asLogical();
    l.shown = l.caption;
    if (l.runtime && asked < answers.size() && answers[asked]) {
      l.answer = *answers[asked];
      l.shown = l.caption + " - " + l.answer;
    }
    // Counted even when no answer is stored, or the later answers would slip to the wrong lines.
    if (l.runtime) ++asked;
    lines.push_back(std::move(l));
  }
  return true;
}

void ReqBatchOptionsLogic::answer(size_t line, std::string text) {
  // An index past the end or a line that is not asked is ignored.
  if (line < lines.size() && lines[line].runtime) lines[line].answer = std::move(text);
}

void ReqBatchOptionsLogic::store() {
  // Holds one value for each asked line in list order, empty ones included, to pair up with
  // asked_.
  std::vector<std::string> values;
  for (const FilterLine& l : lines)
    if (l.runtime) values.push_back(l.answer);
  rt::WorkArea* set = workingSet();
  bool there = false;
  // The step is checked again because the table may have changed since open(): the record must
  // still exist, not be deleted and hold the same request.
  if (set && step_ >= 1 && step_ <= set->table().recordCount()) {
    set->goTo(step_);
    there = !set->deleted() && sameRequest(set->get("request"), cRequest);
  }
  // Thrown before anything is written, so a lost step leaves the table unchanged.
  if (!there) throw rt::Error::withMessage(kUserError, "Could not find batch request " + cRequest);
  set->replace({{set->field("sendto"), rt::Value::text(sendTo)},
                {set->field("timeout"), rt::Value::number(timeout, 4, 0)},
                {set->field("askatrun"), rt::Value::memo(model::askGroupText(asked_, values, promptForValues))}});
}

}  // namespace exchange
