/*
 * Lets a request that is in use run under a temporary name, and puts the old values back
 * afterwards. choose asks for a name and reserves it with an empty file, and apply switches
 * rq_name, out_file and out_frx to temporary ones for the run. tellWrittenFile then reports where
 * the output went, and undo removes unused placeholders and restores the settings. tellWrittenFile
 * has to come before undo, which clears the paths it reads.
 */
#include "reqmgr/workname.h"

#include <filesystem>
#include <fstream>

#include "reqmgr/freename.h"
#include "reqmgr/outputsettings.h"
#include "runtime/error.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/filer.h"
#include "shell/msgsvc.h"
#include "shell/paths.h"
#include "shell/runlog.h"
#include "shell/text.h"
#include "shell/values.h"
#include "shell/vxbatch.h"

namespace reqmgr {

namespace {

namespace fs = std::filesystem;
using shell::text::trimAll;
using shell::text::upper;

// Keys of messages: msgsvcverify is called with the key and its full text before msgsvc or
// messageText uses the key.
constexpr std::string_view kInUseText = "Request in Use text";
constexpr std::string_view kNameTaken = "That output name is in use, tr";
constexpr std::string_view kFileInUse = "Output file is in use. Substit";
constexpr std::string_view kNoCopy = "Kelvane! was unable to copy th";
constexpr std::string_view kWrittenElsewhere = "Output written to another file";
constexpr int kTries = 20;  // names offered before the choice counts as cancelled

std::string val(std::string_view name) { return shell::textSetting(name); }
void putText(std::string_view name, std::string_view v) {
  shell::setSetting(name, rt::Value::text(std::string(v)), false);
}

// Digits that change with the clock, for names that must not clash.
std::string clockDigits(size_t n) {
  std::string digits = std::to_string(rt::current().clock().now());
  // Keeps the end of the text, the part that changes fastest: "1234567" with n = 3 gives "567". A
  // shorter text is returned whole.
  return digits.size() > n ? digits.substr(digits.size() - n) : digits;
}

// The name must already be in upper case, as only the table's side is converted. The scan moves
// the record pointer, so the caller has to put it back.
bool requestExists(rt::WorkArea& area, const std::string& name) {
  for (area.goTop(); !area.eof(); area.skip())
    if (upper(trimAll(area.get("rq_name").asString())) == name) return true;
  return false;
}

// Creates an empty file; false when it cannot be made.
bool touch(const std::string& file) {
  // The test is whether the file opens for writing. A file that already exists and opens is
  // emptied and counts as made.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  return static_cast<bool>(out);
}

std::string extensionOf(const std::string& file) {
  const size_t dot = file.rfind('.');
  return dot == std::string::npos ? std::string() : file.substr(dot + 1);
}

std::string leftChars(std::string_view s, size_t n) {
  return std::string(s.substr(0, shell::text::byteOffsetOf(s, n)));
}

bool crossTab() { return upper(trimAll(val("rq_reqtype"))) == "CROSS-TAB"; }

}  // namespace

// Returned by reference, so a caller can put its own dialog in place; while it is empty, vxreqofl
// uses showFreeName.
FreeNameDialog& freeNameDialog() {
  static FreeNameDialog dialog;
  return dialog;
}

bool vxreqofl(std::string& name, std::string_view given, size_t longest) {
  // Leaves room for one digit within the longest length. With longest = 8, "Invoices" becomes
  // "INVOICE", and the first proposal is "INVOICE1", or "INVOICE2" when that request exists.
  const std::string base(trimAll(leftChars(upper(trimAll(val("rq_name"))), longest > 0 ? longest - 1 : 0)));
  std::string proposal;
  if (rt::WorkArea* area = rt::session().find("Rpt_Rqst"); area && area->used()) {
    const uint32_t row = area->recno();
    for (char d = '1'; d <= '9' && proposal.empty(); ++d)
      if (!requestExists(*area, base + d)) proposal = base + d;
    // All nine are taken: a name of the clock's digits, never a blank one.
    for (int i = 0; proposal.empty() && i < kTries; ++i) {
      // Three characters make way for three digits: "INVOICE" with longest = 8 gives "INVOI" and
      // the clock's digits. Later tries count from 101 instead, since the clock may not have moved
      // on.
      std::string unique = leftChars(base, longest > 3 ? longest - 3 : 0) + clockDigits(3);
      if (i > 0) unique = leftChars(base, longest > 3 ? longest - 3 : 0) + std::to_string(100 + i);
      if (!requestExists(*area, unique)) proposal = unique;
    }
    area->goTo(row);
  } else {
    proposal = base + "1";
  }
  const std::string extension = trimAll(given).empty() ? std::string("   ") : std::string(given);
  shell::msgsvcverify(kInUseText, "TEXT", "This %C1% is in use by another user. Please give its output a temporary name.");
  std::string prompt = shell::messageText(kInUseText);
  const std::string word = shell::textSetting("lb_request", "Request");
  // The mark is replaced here because the prompt goes to the name dialog and not through msgsvc; 4
  // is the length of "%C1%".
  if (const size_t at = prompt.find("%C1%"); at != std::string::npos) prompt.replace(at, 4, word);
  const bool ok = freeNameDialog() ? freeNameDialog()(prompt, proposal, longest) : showFreeName(prompt, proposal);
  std::string chosen;
  // Blanks are dropped wherever they stand, so "my run 1" becomes "MYRUN1". A name of blanks alone
  // counts as a cancel, and the caller's name stays untouched.
  for (char c : upper(proposal))
    if (c != ' ') chosen += c;
  if (!ok || chosen.empty()) return false;
  name = chosen + "." + std::string(trimAll(extension));
  return true;
}

bool WorkingName::choose() {
  const std::string outFile(trimAll(val("out_file")));
  std::string extension;
  // Output that does not go to a file takes RPT or LAB from the report type; file output keeps its
  // own extension, so "sales.txt" gives "txt".
  if (outFile.empty() || !upper(val("out_sendto")).starts_with("FILE"))
    extension = upper(val("out_type")).starts_with("REPORT") ? "RPT" : "LAB";
  else
    extension = extensionOf(outFile);
  for (int i = 0; i < kTries; ++i) {
    std::string name;
    // A cross-tab request gets one character less for its name, 7 instead of 8.
    if (!vxreqofl(name, extension, crossTab() ? 7 : 8)) return false;
    const std::string file = (fs::path(outputFolder()) / name).string();
    if (touch(file)) {
      // The full path is kept for undo, while rq_file gets the bare file name.
      runFile_ = file;
      putText("rq_file", name);
      return true;
    }
    shell::msgsvcverify(kNameTaken, "OK", "That output name is in use, try another name.");
    shell::msgsvc(rt::Value::text(std::string(kNameTaken)));
  }
  return false;
}

bool WorkingName::apply(std::string_view verb) {
  if (!chosen()) return true;
  // The old values are taken before the first putText, and applied_ is set at once, so undo can
  // restore them even when apply stops early.
  wasName_ = val("rq_name");
  wasFile_ = val("out_file");
  wasLayout_ = val("out_frx");
  applied_ = true;
  rt::Names& n = rt::current().names();
  // An existing wasrqout is used again, not declared anew; it holds name, file and layout in
  // places 1 to 3.
  if (!n.exists("wasrqout")) n.declarePrivate("wasrqout");
  rt::Array& saved = n.dimension("wasrqout", 3);
  saved.at(1) = rt::Value::text(wasName_);
  saved.at(2) = rt::Value::text(wasFile_);
  saved.at(3) = rt::Value::text(wasLayout_);

  const std::string work = fs::path(val("rq_file")).stem().string();
  putText("rq_name", work);
  const bool sql = upper(verb).starts_with("SQL");
  const std::string outFile(trimAll(wasFile_));
  if (!outFile.empty() && upper(val("out_sendto")).starts_with("FILE") && !sql) {
    const fs::path old(outFile);
    // Keeps the folder and extension and changes only the stem: "out/sales.txt" with the work name
    // INVOICE1 becomes "out/INVOICE1.txt". Creating the file shows whether that name can be
    // written.
    std::string renamed = (old.parent_path() / (work + old.extension().string())).string();
    std::string placed = shell::AddOutPath(renamed);
    if (!touch(placed)) {
      renamed = (old.parent_path() / ("KELV" + clockDigits(4) + old.extension().string())).string();
      placed = shell::AddOutPath(renamed);
      touch(placed);
      shell::msgsvcverify(kFileInUse, "OK", "Output file is in use. Substituting %C1%");
      shell::msgsvc(rt::Value::text(std::string(kFileInUse)), rt::Value::text(renamed));
    }
    // outFile_ is the placeholder and heldFile_ the file first asked for, both with their output
    // folder; out_file gets the name as it was before AddOutPath.
    outFile_ = placed;
    heldFile_ = shell::AddOutPath(outFile);
    putText("out_file", renamed);
  }
  const std::string type = upper(val("out_type"));
  const std::string layout(trimAll(wasLayout_));
  if ((type.starts_with("REPORT") || type.starts_with("LABEL")) && !layout.empty() && !sql) {
    const fs::path from(shell::Addfrxpath(layout));
    // The copy stays beside the original with the same extension, so "sales.frx" becomes "_" with
    // seven clock digits and ".frx".
    const std::string copy = (from.parent_path() / ("_" + clockDigits(7) + from.extension().string())).string();
    bool copied = false;
    try {
      copied = shell::vxfiler("COPY", from.string(), copy);
    } catch (const rt::Error&) {
      // A copy that throws is treated like one that returns false: both lead to the question
      // below.
      copied = false;
    }
    if (copied) {
      layoutCopy_ = copy;
      putText("out_frx", copy);
    } else {
      shell::msgsvcverify(kNoCopy, "YN", "Kelvane! was unable to copy the custom layout. Run with a generated layout?");
      const rt::Value answer = shell::msgsvc(rt::Value::text(std::string(kNoCopy)));
      // Only a logical true is a yes; another kind of answer gives up the run.
      if (answer.type() == rt::Type::Logical && answer.asLogical()) {
        putText("out_frx", "");
      } else {
        // out_frx has not been changed on this path, so only the other two go back. The
        // placeholders stay until undo.
        putText("rq_name", wasName_);
        putText("out_file", wasFile_);
        return false;
      }
    }
  }
  return true;
}

void WorkingName::tellWrittenFile() const {
  if (heldFile_.empty()) return;
  // The file as the output step wrote it (its extension may follow the format), else the placeholder.
  std::string written(trimAll(val("vx_lastfile")));
  if (written.empty()) written = outFile_;
  std::error_code ec;
  // A size of 0 means that only the placeholder is there, so there is no output to report.
  if (!fs::is_regular_file(written, ec) || fs::file_size(written, ec) == 0) return;
  // Full paths without "." and ".." steps go into the message and the log, so they do not depend
  // on the current folder.
  written = fs::absolute(written, ec).lexically_normal().string();
  const std::string held = fs::absolute(heldFile_, ec).lexically_normal().string();
  shell::msgsvcverify(kWrittenElsewhere, "OK", "The output file %C1% is in use by another run. The output was written to %C2%.",
                      "info.bmp");
  // Both paths travel in one value joined by "~", one for each of the message's two marks.
  shell::msgsvc(rt::Value::text(std::string(kWrittenElsewhere)), rt::Value::text(held + "~" + written));
  const std::string note = "The output file " + held + " is in use by another run. The output was written to " + written + ".";
  shell::logProblem(note);
  shell::UpdBatch("error", rt::Value::memo(note));
}

void WorkingName::undo() {
  std::error_code ec;
  if (!layoutCopy_.empty() && fs::exists(layoutCopy_, ec)) shell::vxfiler("DELETE", layoutCopy_);
  layoutCopy_.clear();
  // Placeholders the run did not write into.
  for (std::string* file : {&runFile_, &outFile_}) {
    // Only files still empty are removed, so written output survives. Clearing the paths here and
    // applied_ below makes a second undo do nothing.
    if (!file->empty() && fs::exists(*file, ec) && fs::file_size(*file, ec) == 0) fs::remove(*file, ec);
    file->clear();
  }
  heldFile_.clear();
  if (applied_) {
    putText("rq_name", wasName_);
    putText("out_file", wasFile_);
    putText("out_frx", wasLayout_);
    rt::current().names().release("wasrqout");
    applied_ = false;
  }
}

}  // namespace reqmgr
