#pragma once
// The undo of a merge into the report set. A merge appends its rows before it marks the rows they
// replace deleted and writes each file beside its target before renaming it over the target; the journal
// remembers every step, so that a merge that fails half-way puts everything back: the rows it deleted
// are recalled, the rows it appended are deleted, the folders it added are removed and the files it
// replaced come back as they were. Until commit the replaced files are kept in a folder of the journal.

#include <optional>
#include <string>
#include <vector>

#include "runtime/session/session.h"

namespace exchange {

class MergeJournal {
 public:
  // `keepFolder`: where replaced files are kept until commit or undo (a private folder).
  explicit MergeJournal(std::string keepFolder);

  // Appends a blank row to the table of `alias`, remembered; the row is current.
  void append(rt::WorkArea& area);
  // Marks the current row deleted, remembered.
  void remove(rt::WorkArea& area);
  // A folder row this merge added to the folder table, by its key.
  void addedFolder(std::string key);
  // Writes `from` and its companion files over `target` and its companions (a companion the source lacks
  // is removed), each through the beside-and-rename writer; what they replace is kept.
  void replaceFile(const std::string& from, const std::string& target);

  // Drops the kept files: the merge stands.
  void commit();
  // Puts everything back, the last step first; each step is tried whatever the others do. Returns false
  // when a step could not be undone.
  bool undo();

 private:
  struct Row {
    std::string alias;
    uint32_t recno = 0;
    bool appended = false;  // else deleted
  };
  struct File {
    std::string target;
    std::optional<std::string> kept;  // the file it replaced, none when there was none
  };
  std::string keepFolder_;
  std::vector<Row> rows_;
  std::vector<std::string> folders_;
  std::vector<File> files_;
  int kept_ = 0;
};

}  // namespace exchange
