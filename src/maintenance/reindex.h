#pragma once
// Pack and re-index of the system tables: every table's tags are built anew from its fixed tag list,
// while the tags a site added survive with their whole definition (key, FOR condition, direction, unique
// or candidate). A listed tag always gets the list's key, so a key an upgrade changed takes effect; a site
// key found under a listed name is reported as replaced.
//
// Two entries with the same six parameters: vxindex for quiet runs (the upgrader, the set-up recovery),
// vxreindx for interactive ones, which show the Reindex Status window (reindexstatus.h) running the same
// loop. The application object's repair of a missing index file re-indexes without packing.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "systables/tabledef.h"

namespace maintenance {

// The fixed tags of a table by its alias; empty when the table has none.
std::vector<systables::TagDef> tagList(std::string_view alias);

// What happened to one table.
struct ReindexRow {
  std::string alias;
  std::string file;
  std::string reason;  // empty when done; "Can't find file", "Can't open file", "File in use", "Already processed"
  uint32_t records = 0;       // before packing
  int64_t packedRecords = -1;  // after packing; -1 when the table was not packed (yet)
  bool indexed = false;
};

struct ReindexOutcome {
  bool accepted = true;
  std::vector<ReindexRow> rows;      // every table visited, in order
  std::vector<std::string> skipped;  // "alias (file): reason" of every table left unprocessed
  std::vector<std::string> replaced;  // "alias.tag" of site keys under listed names, replaced by the list's
};

// One run of the per-set loop and its one-table step; the window runs the same code with its row sink.
class ReindexRun {
 public:
  struct Options {
    bool pack = false;
    bool currentFile = false;
    bool allSets = false;
    bool withServer = true;  // the server table (runs without the window)
    // A table's row starts (before its step), then changes as the table advances.
    std::function<void(std::string_view alias)> begin;
    std::function<void(const ReindexRow&)> row;
    // A report set's steps start (its name), and its steps are done.
    std::function<void(std::string_view set)> setStarted;
    std::function<void()> setDone;
  };
  explicit ReindexRun(Options options);
  ~ReindexRun();

  // The per-set loop (UpdIndex) for the requested name.
  void UpdIndex(std::string_view name);
  // One table (xre_index): false when it is missing, cannot be opened or is in use.
  bool xre_index(std::string_view alias, std::string file, std::string_view description);

  ReindexOutcome& outcome() { return outcome_; }

 private:
  void saveTags(std::string_view cursor);
  void addUserTags(std::string_view alias);
  void record(ReindexRow row);

  Options o_;
  std::vector<std::string> done_;  // files processed in this run (grows as needed)
  ReindexOutcome outcome_;
  int callerArea_ = 0;
};

// Whether a name is one the re-index accepts (containment in the list of its table names).
bool acceptedName(std::string_view name);

// The quiet entry, with the six positional parameters. Skipped tables are shown at the end in one message
// naming them and returned to the caller.
ReindexOutcome vxindex(std::string_view lcpackals = {}, bool llnostop = false, bool llkeepwind = false,
                       bool llquiet = true, bool llcurfile = false, bool llallprefs = false);

// The interactive entry: a run that is not quiet shows the Reindex Status window (headless runs go
// through its logic without a window).
ReindexOutcome vxreindx(std::string_view lcpackals = {}, bool llnostop = false, bool llkeepwind = false,
                        bool llquiet = false, bool llcurfile = false, bool llallprefs = false);

// The application object's repair: every table of every report set, no questions, the window closing
// itself, and nothing packed (deleted rows are removed only when somebody asked for it).
ReindexOutcome repairReindex();

// The upgrader's re-index of one table it upgraded (vxindex with no stop, quiet): the skipped tables are
// returned for its problem text instead of being shown.
ReindexOutcome upgradeReindex(std::string_view table);

}  // namespace maintenance
