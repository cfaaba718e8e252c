/*
 * Turns the callbacks of a re-index run into lines of text that a window or a test can read. begin
 * appends a line, update rewrites the last one as its table advances, and both end in notify,
 * which calls `changed` when it is set. Init, Destroy and reindex each take effect once, guarded
 * by flags.
 */
#include "maintenance/reindexstatus.h"

#include <fstream>

#include "runtime/expr/chars.h"
#include "shell/values.h"

namespace maintenance {

namespace {

// Pads on the left, so counts line up in a fixed-width font; a longer text is returned whole.
std::string rightIn(std::string text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// The alias the window names a table by: upper case, the label-format table without its underscore.
std::string shownAlias(std::string_view alias) {
  std::string a = rt::chars::upper(alias);
  return a == "VX_LABELS" ? "VXLABELS" : a;
}

}  // namespace

ReindexStatus::ReindexStatus(std::string cFile, bool lCurFile, bool noStop)
    : cFile_(cFile.empty() ? "ALL" : std::move(cFile)), lCurFile_(lCurFile), noStop_(noStop) {}

void ReindexStatus::log(std::string_view line) {
  std::ofstream out("INDEX.LOG", std::ios::app | std::ios::binary);
  out << line << "\r\n";
}

void ReindexStatus::Init() {
  if (initialised_) return;
  initialised_ = true;
  log("Calling Index");
}

void ReindexStatus::Destroy() {
  if (!initialised_ || destroyed_) return;
  destroyed_ = true;
  log("Removing Index");
}

void ReindexStatus::notify() {
  if (changed) changed();
}

void ReindexStatus::reindex() {
  if (ran_) return;
  // Set before the loop runs, so a call made from within a callback returns at once.
  ran_ = true;
  if (loop) loop(*this);
  finished_ = true;
  notify();
}

void ReindexStatus::begin(std::string_view alias) {
  rows_.push_back({shownAlias(alias), {}, {}, {}});
  notify();
}

void ReindexStatus::update(const ReindexRow& row) {
  // An update without a begin before it still gets a line to write to.
  if (rows_.empty()) rows_.push_back({shownAlias(row.alias), {}, {}, {}});
  Line& line = rows_.back();
  if (!row.reason.empty()) {
    line.file = row.reason;
  } else {
    // The end of the path is kept, since it holds the file name.
    line.file = row.file.size() > 35 ? row.file.substr(row.file.size() - 35) : row.file;
    line.records = rightIn(std::to_string(row.records), 8);
    // The mark replaces the packed count: 12 packed records show as "12" right-aligned, then as
    // "X" once indexed.
    if (row.indexed) line.indexed = "  X  ";
    else if (row.packedRecords >= 0) line.indexed = rightIn(std::to_string(row.packedRecords), 8);
  }
  notify();
}

void ReindexStatus::setStarted(std::string_view set) {
  caption_ = "Reindex Status - " + shell::textSetting("lb_prefset", "Report Set") + " " +
             std::string(rt::chars::trimRight(set));
  notify();
}

}  // namespace maintenance
