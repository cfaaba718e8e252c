#pragma once
// The batch file: a table with the command table's columns (norder before out_b4gen), one row per run
// step ("RUN", numbered by norder) and at most one information row ("INFO", number 0) whose system and
// cxmlfile memos hold the batch information text. The working set TMP_BATCH that the request manager
// and the batch dialogs share has the same layout. Every reader matches columns by name, never by
// position, so files written with the command table's order read the same.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/session/session.h"
#include "runtime/table/dbf.h"

namespace shell {

// The alias of the working set of the batch being built.
inline constexpr std::string_view kWorkingBatch = "TMP_BATCH";

// The batch file's 35 columns in their order.
std::vector<rt::FieldDef> batchFileFields();

// The text between <tag> and the next </tag>; empty when either is missing.
std::string batchElement(std::string_view text, std::string_view tag);

// The batch information text: notes and send-to address with trailing blanks removed, the type
// ("Multiple", "Combo" or "Dashboard") and an empty schedule period.
std::string batchInfoText(std::string_view notes, std::string_view sendTo, std::string_view type);
struct BatchInfo {
  std::string notes, sendTo, type;
};
BatchInfo readBatchInfo(std::string_view text);

// Run-conditions block of a step's before-generation text.
inline constexpr std::string_view kScheduleBlock = "TEXT TO VXSCHEDULE NOSHOW";
// Whether the text holds a run-conditions block (its first line, in any case).
bool hasRunConditions(std::string_view b4gen);
// The text with its run-conditions block holding `conditions`: the block's inside replaced when there is
// one, else a block added at the end after a carriage return. Conditions holding a line that reads
// ENDTEXT would end the block early, so that the rest ran as code: they are refused with a message and
// the text comes back unchanged.
std::string withRunConditions(std::string_view b4gen, std::string_view conditions);
// Whether a text holds a line that reads ENDTEXT (blanks around it and letter case aside).
bool holdsEndText(std::string_view text);

// The combined form's call line ("=StartVXPDF()", "=ContinueVXPDF()" or "=CloseVXPDF()") first in a
// step's text in place of any earlier call line; the step's blocks stay after it.
std::string withPdfCall(std::string_view b4gen, std::string_view call);

// Options of a USE in a free work area (the same file may be open in another area too).
inline rt::UseOptions inFreeArea(std::string alias = {}, bool exclusive = false) {
  rt::UseOptions o;
  o.alias = std::move(alias);
  o.exclusive = exclusive;
  o.again = !exclusive;
  o.area = 0;
  return o;
}

// Puts an area back on the row it was on (or past the end) when the scope ends.
class KeepPosition {
 public:
  explicit KeepPosition(rt::WorkArea& area) : area_(area), record_(area.recno()), eof_(area.eof()) {}
  ~KeepPosition();
  KeepPosition(const KeepPosition&) = delete;
  KeepPosition& operator=(const KeepPosition&) = delete;

 private:
  rt::WorkArea& area_;
  uint32_t record_;
  bool eof_;
};

// The records of the area's undeleted rows ordered by step number (rows of one number keep their order).
std::vector<uint32_t> stepOrder(rt::WorkArea& area);
// Appends a row to `to` from the current row of `from`, field by field of the same name. The selected
// area stays selected.
void copyRowByName(rt::WorkArea& from, rt::WorkArea& to);
// Writes the area's rows, sorted by step number, as a new batch file at `path` (replacing one there).
// The selected area and the area's position stay as they were.
void writeBatchFile(rt::WorkArea& area, const std::string& path);

}  // namespace shell
