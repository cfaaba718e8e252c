/*
 * Keeps a batch as rows of one working table and carries it through editing, numbering, checking,
 * saving, loading and queueing. The operations find that table by its alias in the session, so
 * they share its record pointer, and several of them note the pointer and the selected area first
 * and put them back afterwards. List rows refer to steps by record number, which holds only until
 * rows are packed or replaced. Saving runs in a fixed order: numbers from the list, the output
 * check, the choice of a target, then a write beside the target that is renamed into place.
 */
#include "reqmgr/batchlist.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "model/orequest.h"
#include "model/syscollections.h"
#include "model/vxapplication.h"
#include "reqmgr/actionarea.h"
#include "reqmgr/runbatch.h"
#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/table/dbf.h"
#include "shell/batchfile.h"
#include "shell/filecase.h"
#include "shell/msgsvc.h"
#include "shell/text.h"
#include "shell/values.h"

namespace reqmgr {

namespace fs = std::filesystem;

namespace {

using shell::text::trimAll;
using shell::text::upper;

// A value that is not text reads as empty, so callers can compare and trim without testing the
// type first.
std::string textOf(const rt::Value& v) { return v.isText() ? v.asString() : std::string(); }
std::string trimmed(const rt::Value& v) { return std::string(trimAll(textOf(v))); }
// Character fields come padded with blanks to their width, so both sides are trimmed as well as
// folded to upper case.
bool sameName(std::string_view a, std::string_view b) { return upper(trimAll(a)) == upper(trimAll(b)); }
// Ignores case but trims neither side, so a caller with a padded field must trim it first.
bool beginsWith(std::string_view text, std::string_view start) {
  return upper(text).rfind(upper(start), 0) == 0;
}

// The answer may arrive as a logical, a text or a number; a value of any other type counts as no.
bool yes(const rt::Value& answer) {
  if (answer.type() == rt::Type::Logical) return answer.asLogical();
  if (answer.isText()) return upper(trimAll(answer.asString())) == "YES";
  return answer.isNumeric() && answer.asNumber() == 6;
}

// The text is handed over under its key before the message is shown by that key, so the two calls
// must stay in this order.
void message(const char* key, const char* text, const std::string& values = {}) {
  shell::msgsvcverify(key, "OK", text);
  shell::msgsvc(rt::Value::text(key), values.empty() ? rt::Value() : rt::Value::text(values));
}

bool ask(const char* key, const char* text, const std::string& values) {
  shell::msgsvcverify(key, "YN", text);
  return yes(shell::msgsvc(rt::Value::text(key), rt::Value::text(values)));
}

// The records of the working batch that are not deleted, in row order.
std::vector<uint32_t> liveRows(rt::WorkArea& batch) {
  // The scan moves the record pointer and leaves it on the last record, so a caller that needs its
  // position must note it before calling.
  std::vector<uint32_t> rows;
  const uint32_t count = batch.table().recordCount();
  for (uint32_t r = 1; r <= count; ++r) {
    batch.goTo(r);
    if (!batch.deleted()) rows.push_back(r);
  }
  return rows;
}

// Other rows, such as the "INFO" row, are passed over by the list and by the output check.
bool isStep(rt::WorkArea& batch) { return sameName(textOf(batch.get("action")), "RUN"); }

// The request table's row of a name (Rpt_Rqst), or nullptr with the pointer where it was.
rt::WorkArea* requestRow(const std::string& name) {
  // Scans from the first record, so the first live row wins when a name occurs twice. On a hit the
  // pointer stays on that row for the caller to read, which is why lookupRequest has to restore
  // it.
  rt::WorkArea* requests = rt::session().find("Rpt_Rqst");
  if (!requests || trimAll(name).empty()) return nullptr;
  const uint32_t before = requests->recno();
  const uint32_t count = requests->table().recordCount();
  for (uint32_t r = 1; r <= count; ++r) {
    requests->goTo(r);
    if (!requests->deleted() && sameName(textOf(requests->get("rq_name")), name)) return requests;
  }
  if (before >= 1 && before <= count) requests->goTo(before);
  return nullptr;
}

// Copies the record `from` of `source` into a new record of `target`, field by field by name.
void appendByName(rt::Table& source, uint32_t from, rt::Table& target) {
  std::string rec = target.blankRecord();
  const char* src = source.record(from);
  std::string copy(src, static_cast<size_t>(source.recordLength()));  // the next read may move the buffer
  for (int f = 0; f < target.fieldCount(); ++f) {
    const int s = source.fieldIndex(target.fields()[static_cast<size_t>(f)].name);
    // A target field the source lacks keeps its blank value, and a source field the target lacks
    // is dropped. Batch files with older or different columns can therefore still be copied.
    if (s < 0) continue;
    target.put(rec, f, source.get(copy.data(), s));
  }
  target.append(rec);
}

}  // namespace

StepRequest lookupRequest(const std::string& name) {
  StepRequest out;
  rt::Session& s = rt::session();
  const int former = s.selected();
  // The request table stays on the request the window's list has selected.
  rt::WorkArea* requests = s.find("Rpt_Rqst");
  // Zero means there is no position to go back to: the table is missing, not in use, or at its
  // end.
  const uint32_t here = requests && requests->used() && !requests->eof() ? requests->recno() : 0;
  if (rt::WorkArea* row = requestRow(name)) {
    out.found = true;
    out.title = textOf(row->get("rq_desc"));
    out.sendto = trimmed(row->get("out_sendto"));
  }
  // The title and send-to were copied out above, before the pointer leaves the found row. A
  // nonzero position also implies that the table pointer is not null.
  if (here) requests->goTo(here);
  s.select(former);
  if (!out.found) return out;
  rt::Value app;
  // Without a host or an application object the answer still holds what the table gave, and
  // asksAtRun stays false.
  if (rt::current().hasHost() && rt::current().host().screen().getProperty("oVX", app) &&
      app.type() == rt::Type::Object && !app.isNull())
    if (auto vx = std::dynamic_pointer_cast<model::vxapplication>(app.asObject())) {
      // By name only: the collection's own search also matches titles and types.
      rt::Value held = vx->getrequests();
      auto list = held.type() == rt::Type::Object ? std::dynamic_pointer_cast<model::vorequest>(held.asObject())
                                                  : nullptr;
      const std::vector<model::KeyRow>& rows = list ? list->Info() : std::vector<model::KeyRow>{};
      for (size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].empty() || !sameName(textOf(rows[r][0]), name)) continue;
        // The loop counts rows from 0 while SetIndex is given positions from 1, so row 0 is asked
        // for as 1. A result of 0 is taken as success.
        if (list->SetIndex(r + 1) == 0)
          if (auto request = std::dynamic_pointer_cast<model::orequest>(list->SelectedItem()))
            out.asksAtRun = request->hasruntimeprompts();
        // The first row with the name ends the search, even when its request could not be
        // selected.
        break;
      }
    }
  return out;
}

rt::WorkArea* workingBatch() { return rt::session().find(kWorkingBatch); }

BatchList populatebatchlist(const RequestLookup& lookup) {
  BatchList list;
  rt::WorkArea* batch = workingBatch();
  if (!batch) return list;
  const uint32_t current = batch->eof() ? 0 : batch->recno();
  int counter = 1;
  for (uint32_t r : liveRows(*batch)) {
    batch->goTo(r);
    if (!isStep(*batch)) continue;
    const rt::Value n = batch->get("norder");
    // Filling the list also writes to the batch. The counter advances only for rows it numbers, so
    // steps with norder 0, 5, 0 end up as 1, 5, 2.
    if (n.isNull() || !n.isNumeric() || n.asNumber() == 0) batch->replace("norder", rt::Value::number(counter++));
    BatchRow row;
    row.step = r;
    row.request = textOf(batch->get("request"));
    // With an empty lookup each step is shown as not found.
    const StepRequest req = lookup ? lookup(row.request) : StepRequest{};
    row.title = req.found ? req.title : "Not found - cannot run";
    const std::string own = trimmed(batch->get("sendto"));
    row.sendto = own.empty() ? req.sendto : own;
    row.ask = !trimmed(batch->get("askatrun")).empty() || req.asksAtRun ? "ask at runtime" : "";
    const std::string schedule = model::vxapplication::readvxschedule(textOf(batch->get("out_b4gen")));
    row.schedule = trimAll(schedule).empty() ? "(none)" : schedule;
    // Taken before the push, the size is the index this row is about to get: with two rows already
    // listed, the current step becomes row 2. If the current record is not a listed step, the
    // selection stays on row 0.
    if (r == current) list.selected = static_cast<int>(list.rows.size());
    list.rows.push_back(std::move(row));
  }
  if (current) gotoStep(current);
  return list;
}

// A deleted record returns false, but the pointer has already moved to it. Step 0, used by callers
// for "no position", is refused before any move.
bool gotoStep(uint32_t step) {
  rt::WorkArea* batch = workingBatch();
  if (!batch || step == 0 || step > batch->table().recordCount()) return false;
  batch->goTo(step);
  return !batch->deleted();
}

int addtobatch(const rt::ObjectRef& builder, const std::vector<std::string>& names) {
  if (!builder) return 0;
  int added = 0;
  for (const std::string& name : names) {
    rt::Value result;
    // A false return from callMethod is treated as a missing method and thrown as an error; steps
    // added for earlier names stay in the batch.
    if (!builder->callMethod("AddRequest", {rt::Value::text(name)}, result))
      throw rt::Error(rt::err::UnknownMember, "ADDREQUEST");
    // Only a logical false counts as a refusal; a result of any other type counts as an added
    // step.
    if (result.type() != rt::Type::Logical || result.asLogical()) ++added;
  }
  return added;
}

void removeSteps(const std::vector<uint32_t>& steps) {
  rt::WorkArea* batch = workingBatch();
  if (!batch || steps.empty()) return;
  bool removed = false;
  for (uint32_t step : steps)
    if (gotoStep(step)) {
      // Deleting only marks the record, so the remaining record numbers stay valid until the
      // single pack after the loop. Removing steps 2 and 4 of five packs old record 5 into place
      // 3, so record numbers held by the caller must be read anew. A step listed twice is skipped
      // the second time, being deleted already.
      batch->deleteRecord();
      removed = true;
    }
  // The rows go at once, so that no later reader (the numbering, the save, the run) meets them.
  if (removed) batch->pack();
}

void clearBatch() {
  if (rt::WorkArea* batch = workingBatch()) batch->zap();
}

void reorderbatch(const std::vector<uint32_t>& listOrder) {
  rt::WorkArea* batch = workingBatch();
  if (!batch) return;
  const uint32_t keep = batch->eof() ? 0 : batch->recno();
  int position = 0;
  // The position advances only for a live step, so stale entries leave no gap: with four records,
  // the order 3, 9, 1 gives step 3 number 1 and step 1 number 2. Steps absent from the list keep
  // the number they had.
  for (uint32_t step : listOrder)
    if (gotoStep(step)) batch->replace("norder", rt::Value::number(++position));
  if (keep) gotoStep(keep);
}

bool checkbatchoutput(const std::string& alias, const RequestLookup& lookup) {
  rt::WorkArea* batch = rt::session().find(alias);
  if (!batch) return true;
  const uint32_t keep = batch->eof() ? 0 : batch->recno();
  std::set<std::string> outputs;  // upper case
  for (uint32_t r : liveRows(*batch)) {
    batch->goTo(r);
    if (!isStep(*batch)) continue;
    const StepRequest req = lookup ? lookup(textOf(batch->get("request"))) : StepRequest{};
    // A step whose request is not found has no known output and takes no part in the comparison.
    if (!req.found) continue;
    const std::string own = trimmed(batch->get("sendto"));
    const std::string output = own.empty() ? req.sendto : own;
    // The set holds each output once in upper case, so "Screen" and "SCREEN" are one format and
    // raise no warning about differing files.
    outputs.insert(upper(trimAll(output)));
  }
  // The alias may name a table other than the working batch, so gotoStep, which acts on the
  // working batch, cannot be used here.
  if (keep && keep <= batch->table().recordCount()) batch->goTo(keep);
  if (outputs.empty()) return true;
  std::string text;
  if (outputs.size() > 1)
    text += "\nThe requests in this batch have different output formats and will create different types of files.";
  if (outputs.count("SCREEN"))
    text += "\nOne or more of the requests send their output to the screen, which isn't recommended for batches "
            "that may be run un-attended.";
  if (text.empty()) return true;
  text += "\nYou may change the output destination of a request by right-clicking and choosing Request Options.";
  text += "\nDo you want to keep the current output selections?";
  // The wording depends on what was found, so the message itself is a bare placeholder and the
  // whole text travels as its value.
  return ask("Batch request problem", "%C1%", text);
}

void writeRunConditions(const std::vector<uint32_t>& steps, const std::string& conditions) {
  rt::WorkArea* batch = workingBatch();
  if (!batch) return;
  // Tested before the loop, so refused conditions cannot leave some steps changed and others not.
  if (shell::holdsEndText(conditions)) {
    shell::withRunConditions("", conditions);  // says why
    return;
  }
  const uint32_t keep = batch->eof() ? 0 : batch->recno();
  for (uint32_t r : steps) {
    if (r < 1 || r > batch->table().recordCount()) continue;
    batch->goTo(r);
    if (batch->deleted()) continue;
    batch->replace("out_b4gen", rt::Value::memo(shell::withRunConditions(batch->get("out_b4gen").asString(), conditions)));
  }
  if (keep) batch->goTo(keep);
}

int queueupdate(const std::string& batchFile, const std::string& folder) {
  rt::WorkArea* batch = workingBatch();
  if (!batch) return 0;
  rt::Session& s = rt::session();
  const int former = s.selected();
  const std::optional<std::string> path = shell::findFile(action::joinPath(folder, "VXQUEUE.DBF"));
  rt::WorkArea* queue = nullptr;
  try {
    // An open that throws ends in the same branch as a missing file: a message is shown and no
    // rows are added.
    if (path) queue = &s.use(*path, shell::inFreeArea("_VXQUEUEADD"));
  } catch (const rt::Error&) {
    queue = nullptr;
  }
  if (!queue || queue->table().fieldIndex("cgroup") < 0) {
    if (queue) s.close(queue->number());
    s.select(former);
    message("Run queue not available", "The run queue cannot take the batch: %C1%",
            path ? "it has no batch column yet (upgrade the system tables)" : "there is no VXQUEUE.DBF");
    return 0;
  }
  const uint32_t keep = batch->eof() ? 0 : batch->recno();
  // Only the file name is kept: a batch in any folder called SALES.DBF is queued under the group
  // "SALES.DBF".
  const std::string group = fs::path(batchFile).filename().string();
  int added = 0;
  for (uint32_t r : stepOrder(*batch)) {
    batch->goTo(r);
    // Whatever is not the information row is queued, a wider test than isStep, which accepts only
    // "RUN".
    if (sameName(textOf(batch->get("action")), "INFO")) continue;
    shell::copyRowByName(*batch, *queue);
    // These values go in after the copy, so they replace anything the batch row brought under the
    // same names. The replace relies on the copy having left the new queue row current.
    queue->replace({{queue->field("cgroup"), rt::Value::text(group)},
                    {queue->field("reqid"), rt::Value::text(model::newRunId())},
                    {queue->field("cstatus"), rt::Value::text("PENDING")},
                    {queue->field("tposted"), rt::Value::dateTime(rt::current().clock().now())}});
    ++added;
  }
  s.close(queue->number());
  if (keep) batch->goTo(keep);
  s.select(former);
  return added;
}

std::string saveFolder(bool dashboard) { return dashboard ? action::dashboardFolder() : action::batchFolder(); }

namespace {
// Held by the current runtime instead of a static variable, so the setting belongs to that
// runtime; it starts as false.
struct ShownMode {
  bool dashboards = false;
};
}  // namespace

void setDashboardsShown(bool on) { rt::current().get<ShownMode>().dashboards = on; }
bool dashboardsShown() { return rt::current().get<ShownMode>().dashboards; }

std::string savedBatchFile(std::string_view batchName) {
  const std::string path = batchFilePath(saveFolder(dashboardsShown()), batchName);
  // A file saved under the name in other letters ("SALES.DBF" for the batch shown as "Sales") is the one.
  return shell::findFile(path).value_or(path);
}

bool loadbatch(const std::string& path) {
  rt::WorkArea* batch = workingBatch();
  if (!batch) return false;
  const std::string found = shell::findFile(path).value_or(path);
  rt::OpenOptions o;
  o.readOnly = true;
  // The file is opened before the zap, so one that cannot be opened throws while the working batch
  // still has its rows.
  std::shared_ptr<rt::Table> file = rt::Table::open(found, o);
  batch->zap();
  bool dashboard = false;
  const uint32_t count = file->recordCount();
  for (uint32_t r = 1; r <= count; ++r) {
    if (rt::Table::deleted(file->record(r))) continue;
    appendByName(*file, r, batch->table());
    const int sendto = file->fieldIndex("sendto");
    // One such step is enough to make the whole batch a dashboard. Only the start of the text is
    // compared, so "Dashboard: Sales" counts too.
    if (sendto >= 0 && beginsWith(trimAll(textOf(file->get(file->record(r), sendto))), "Dashboard")) dashboard = true;
  }
  // The rows were appended through the table, not the work area, so the area is now placed on the
  // first of them.
  batch->goTop();
  return dashboard;
}

namespace {
constexpr const char* kNotPlain = "Not a plain file name";
constexpr const char* kNotPlainText =
    "%C1% cannot be the name of a file: it may not hold quotes, path separators, \"..\" or control characters.";

bool isPlain(std::string_view name) {
  if (trimAll(name).empty() || name.find("..") != std::string_view::npos) return false;
  for (char c : name) {
    // Where char is signed, a byte such as 0xE9 is negative and would be refused as a control
    // character; the cast lets accented letters and UTF-8 names through.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f || c == '"' || c == '\'' || c == '`' || c == '/' || c == '\\') return false;
  }
  return true;
}
}  // namespace

// Shows a message on refusal; writebatch tests with isPlain instead, because it reports through an
// exception.
bool plainBatchName(std::string_view name) {
  if (isPlain(name)) return true;
  message(kNotPlain, kNotPlainText, std::string(name));
  return false;
}

std::string batchWriteName(const std::string& target) {
  // The file lies in the target's own folder, so the later rename stays within one file system.
  // For "Sales.DBF" the name is "~Sales_new.DBF".
  const fs::path p(target);
  return (p.parent_path() / ("~" + p.stem().string() + "_new.DBF")).string();
}

void writebatch(const std::string& target) {
  const std::string file = fs::path(target).filename().string();
  if (!isPlain(file)) {
    std::string text = kNotPlainText;
    text.replace(text.find("%C1%"), 4, file);
    throw rt::Error::withMessage(1098, text);
  }
  rt::WorkArea* batch = workingBatch();
  if (!batch) throw rt::Error(rt::err::AliasNotFound, kWorkingBatch);
  rt::Session& s = rt::session();
  const int former = s.selected();
  const uint32_t keep = batch->eof() ? 0 : batch->recno();
  // A new installation has no batch folder until its first batch is saved.
  std::error_code ec;
  // A failure here is not looked at: creating the table below then fails and reports it to the
  // caller.
  if (fs::path(target).has_parent_path()) fs::create_directories(fs::path(target).parent_path(), ec);
  // An area that has the old file open lets it go.
  for (const auto& [number, area] : s.areas()) {
    if (!area->used() || area->table().isCursor()) continue;
    // When the target does not exist yet, equivalent sets ec and yields false, and the alias
    // comparison decides alone.
    if (fs::equivalent(area->table().path(), target, ec) ||
        sameName(area->alias(), fs::path(target).stem().string()) ) {
      s.close(number);
      // Closing an area can change the collection being walked, so the loop must not go on after
      // it.
      break;
    }
  }
  const std::string beside = batchWriteName(target);
  std::vector<rt::FieldDef> fields = batch->table().fields();
  // Offsets and null bits describe the working table's record layout and are cleared for the new
  // file's own.
  for (rt::FieldDef& f : fields) f.offset = 0, f.nullBit = -1;
  std::string memo;
  // The lambda refers to memo by reference, so it sees the path once the table is created. Until
  // then memo is empty and only the table file is removed; removing a file that is not there does
  // no harm.
  auto dropBeside = [&] {
    std::error_code ignored;
    if (!memo.empty()) fs::remove(memo, ignored);
    fs::remove(beside, ignored);
  };
  try {
    // The table object lives only inside the try block, so this reference to it is gone before the
    // files are renamed or, after an error, removed.
    std::shared_ptr<rt::Table> file = rt::Table::create(beside, fields);
    memo = file->memoPath();
    for (uint32_t r : stepOrder(*batch)) appendByName(batch->table(), r, *file);
  } catch (...) {
    dropBeside();
    if (keep) gotoStep(keep);
    s.select(former);
    throw;
  }
  // The memo file first: the table file's rename is the moment the new batch takes the old one's place.
  const fs::path finalMemo = fs::path(target).replace_extension(fs::path(memo).extension());
  if (!memo.empty()) fs::rename(memo, finalMemo);
  fs::rename(beside, target);
  if (keep) gotoStep(keep);
  s.select(former);
}

SaveResult savebatch(const std::string& batchName, bool dashboard, const std::vector<uint32_t>& listOrder,
                     const RequestLookup& lookup) {
  SaveResult out;
  rt::WorkArea* batch = workingBatch();
  // 1. Something besides the information row.
  bool steps = false;
  if (batch)
    for (uint32_t r : liveRows(*batch)) {
      batch->goTo(r);
      steps = steps || !sameName(textOf(batch->get("action")), "INFO");
    }
  if (!steps) {
    message("Nothing to save", "Nothing to save");
    return out;
  }
  // 2, 3, 4. Numbered, the target, the output check.
  reorderbatch(listOrder);
  const std::string folder = saveFolder(dashboard);
  std::string name(trimAll(batchName));
  // Names beginning with "Untitled", in any letter case, skip the test because the dialog supplies
  // their real name.
  if (!beginsWith(name, "Untitled") && !plainBatchName(name)) return out;
  // A named batch is the file the run's write-first and the batch dialogs name: its name with ".DBF" (a
  // name the run dialog handed back comes without it).
  std::string target = batchFilePath(folder, name);
  if (!checkbatchoutput(kWorkingBatch, lookup)) return out;
  // 5. An unnamed batch gets its name from the save dialog.
  const bool unnamed = beginsWith(name, "Untitled");
  if (unnamed) {
    const rt::FileRequest request = batchSaveRequest(folder);
    std::optional<std::string> chosen = rt::current().host().putFile(request);
    if (!chosen || trimAll(*chosen).empty()) return out;
    fs::path p(rt::withExtension(std::string(trimAll(*chosen)), {"DBF"}));
    // A bare name from the dialog is placed in the batch folder, not in the process's current
    // directory.
    if (p.is_relative()) p = fs::path(folder) / p;
    // A name from the dialog is stored in upper case, so "sales.dbf" is saved as "SALES.DBF"; the
    // folder part keeps its letters.
    name = upper(p.filename().string());
    target = (p.parent_path() / name).string();
  }
  // 6. No "Untitled" file, and one plain file name.
  if (upper(target).find("UNTITLED") != std::string::npos) {
    message("Can't call it Untitled", "Can't call it Untitled");
    return out;
  }
  // A name chosen in the dialog has not been tested yet; only named batches were tested above.
  if (!plainBatchName(fs::path(target).filename().string())) return out;
  // 7. Another batch's file is replaced only when the user says so; a loaded batch saves over its own.
  if (const std::optional<std::string> there = shell::findFile(target)) {
    out.existed = true;
    if (unnamed && !ask("Replace batch file", "The batch file %C1% exists already. Do you want to replace it?",
                        name))
      return out;
    // Using the spelling found on disk makes the rename replace that file, instead of leaving a
    // second one beside it where letter case matters.
    target = *there;
  }
  // 8. The write.
  try {
    fs::create_directories(fs::path(target).parent_path());
    writebatch(target);
  } catch (const std::exception& e) {
    message("Batch not saved", "The batch could not be saved: %C1%", e.what());
    // The caller must look at saved, because existed may be true although nothing was written.
    return out;
  }
  out.saved = true;
  out.path = target;
  out.fileName = fs::path(target).filename().string();
  return out;
}

rt::FileRequest batchSaveRequest(const std::string& folder) {
  std::error_code made;
  // An error is ignored here, so the dialog request is returned even when the folder could not be
  // made.
  fs::create_directories(folder, made);
  rt::FileRequest request;
  request.title = "Save Batch to:";
  request.folder = folder;
  request.extensions = {"DBF"};
  return request;
}

std::optional<std::string> duplicatebatch(bool dashboard, const std::vector<uint32_t>& listOrder) {
  const rt::FileRequest request = batchSaveRequest(saveFolder(dashboard));
  std::optional<std::string> chosen = rt::current().host().putFile(request);
  if (!chosen || trimAll(*chosen).empty()) return std::nullopt;
  fs::path p(rt::withExtension(std::string(trimAll(*chosen)), {"DBF"}));
  if (p.is_relative()) p = fs::path(request.folder) / p;
  std::string target = p.string();
  if (upper(target).find("UNTITLED") != std::string::npos) {
    message("Can't call it Untitled", "Can't call it Untitled");
    return std::nullopt;
  }
  if (const std::optional<std::string> there = shell::findFile(target)) {
    if (!ask("Replace batch file", "The batch file %C1% exists already. Do you want to replace it?",
             p.filename().string()))
      return std::nullopt;
    target = *there;
  }
  // The steps are numbered only once the name is settled, so cancelling the dialog changes nothing
  // in the batch, unlike in savebatch.
  reorderbatch(listOrder);
  try {
    // A name that is not plain is refused inside writebatch, and its error text reaches the user
    // through the message below.
    writebatch(target);
  } catch (const std::exception& e) {
    message("Batch not saved", "The batch could not be saved: %C1%", e.what());
    return std::nullopt;
  }
  return target;
}

}  // namespace reqmgr
