#pragma once
// What the table upgrade asks of the table engine and the shell, and the record of the tables already
// upgraded in one run. The engine side implements UpgradeTables; tests give one of their own.

#include <set>
#include <string>
#include <string_view>

#include "systables/fieldlist.h"

namespace systables {

class UpgradeTables {
 public:
  virtual ~UpgradeTables() = default;
  // Closes the alias when it is open, then opens the file exclusively under it. A missing file is asked
  // for with the prompt. False when no file could be opened.
  virtual bool openExclusive(std::string_view alias, const std::string& file,
                             std::string_view locatePrompt) = 0;
  // The structure of the table open under the alias.
  virtual FieldList structure(std::string_view alias) = 0;
  // Turns the open table into the given structure, keeping its rows (fields matched by name). The display
  // name only fills the progress texts. False when the table keeps its old structure.
  virtual bool rebuild(std::string_view alias, const FieldList& fields, std::string_view displayName) = 0;
  // Packs the table and rebuilds its tags from its tag list, keeping the tags a site added.
  virtual void reindex(std::string_view tableName) = 0;
  // Shows the message of the key.
  virtual void message(std::string_view key) = 0;
};

// The full paths of the tables upgraded so far in the current run, so that a table that several report
// sets share is upgraded once.
class ConvertedFiles {
 public:
  // True when the file was already upgraded in this run; otherwise records it and answers false.
  bool converted(std::string_view file);
  void clear() { done_.clear(); }

 private:
  std::set<std::string> done_;
};

// Brings a report set's style table to the current fields and rebuilds its tags. False when the table
// cannot be opened, which fails the set's upgrade.
bool upgradeStyleTable(UpgradeTables& tables, const std::string& styleFile, ConvertedFiles& done);

// Gives a report set's folder table the fields that older ones lack (the visibility mark grp_avail),
// keeping its rows. A set without a folder file, or whose file does not exist yet, has nothing to do: the
// upgrade makes it later from the stored structure. False when the table cannot be opened or rebuilt.
bool upgradeFolderTable(UpgradeTables& tables, const std::string& folderFile, ConvertedFiles& done);
// The run queue (VXQUEUE): an older one gets the batch column CGROUP (C 30), its rows kept. Nothing to do
// for a file that is not there.
bool upgradeQueueTable(UpgradeTables& tables, const std::string& queueFile, ConvertedFiles& done);

}  // namespace systables
