#pragma once
// Structure editing of the system tables during an upgrade: the four edits of a field list, the
// conversion text that collects the value conversions a table needs, and the rebuild that turns an open
// table into the edited structure.
//
// A rebuild never touches the old files until the new table is complete: it is written beside the old
// one under a temporary name, filled from the old rows that are not deleted, converted and counted, and
// only then renamed over the old files. Any failure before that leaves the old table whole and open as it
// was.

#include <functional>
#include <string>
#include <string_view>

#include "systables/fieldlist.h"
#include "systables/upgrade.h"

namespace rt {
class WorkArea;
}

namespace maintenance {

using systables::FieldList;

// Adds a field (name normalised: upper case, cut to 10, no trailing blanks) after `after`, or at the end
// when `after` is missing or the field itself; an existing field is changed as mod_field changes it. True
// when the list changed.
bool add_field(FieldList& fields, std::string_view name, char type, int width, int decimals = 0,
               std::string_view after = {});
// Removes a field; true when it existed. No message for a missing one.
bool drop_field(FieldList& fields, std::string_view name);
// Changes a field's type, width and decimals; true when anything differed. A missing field shows
// "Can't find field  %C1% " and gives false. For the remote types ORACLE, SYBASE ASE and SQL SERVER
// (pf_rmdtype) the name is used as the caller writes it.
bool mod_field(FieldList& fields, std::string_view name, char type, int width, int decimals = 0);
// Renames a field; true when the old name existed (no message otherwise). Values do not follow the new
// name by themselves: the caller adds the matching conversion. For the remote types above both names keep
// their case (the new one cut to 10 characters).
bool chg_name(FieldList& fields, std::string_view oldName, std::string_view newName);

// The conversion text with the call of a conversion routine appended: "=call" first, " AND call" after.
std::string add_cvt(std::string_view conversions, std::string_view call);

// The record of the tables upgraded in the current upgrade run (see systables::ConvertedFiles).
systables::ConvertedFiles& convertedFiles();
bool converted(std::string_view file);

// What a value conversion sees: the rebuilt table (selected) and the old table under its alias.
class ConversionRows {
 public:
  ConversionRows(rt::WorkArea& rebuilt, rt::WorkArea& old, std::vector<uint32_t> oldRecords)
      : rebuilt_(rebuilt), old_(old), oldRecords_(std::move(oldRecords)) {}
  rt::WorkArea& rebuilt() { return rebuilt_; }
  rt::WorkArea& old() { return old_; }
  // Calls `fn` on every row of the rebuilt table with the old table on the row it came from.
  void each(const std::function<void()>& fn);

 private:
  rt::WorkArea& rebuilt_;
  rt::WorkArea& old_;
  std::vector<uint32_t> oldRecords_;
};

// The conversion routines a conversion text may name. The text is never evaluated: each name is looked up
// here and called in the order the calls were added.
using Conversion = std::function<void(ConversionRows&)>;
void registerConversion(std::string_view name, Conversion routine);
// The routines a conversion text names, in order; false (and `unknown` set) when one is not registered.
bool conversionCalls(std::string_view conversions, std::vector<Conversion>& calls, std::string& unknown);

struct RebuildOptions {
  // The progress texts: the message key ("Updating %C1% file structure...", "Now using new %C1% file")
  // and the display name that fills it.
  std::function<void(std::string_view key, std::string_view value)> progress;
  // Called when the new table is complete, before it replaces the old one (a test's point of failure).
  std::function<void()> beforeReplace;
};

// Turns the table open under the alias into the structure of `fields`, carrying the rows that are not
// deleted (fields matched by name) and running the conversions. Afterwards the table is open exclusively
// under the alias, in its former work area, selected, without index tags. False when the table could not
// be had exclusively, the list is invalid, a conversion is unknown or anything failed before the new
// table replaced the old: then the old table is unchanged and open as it was.
bool rebuild(std::string_view alias, const FieldList& fields, std::string_view conversions,
             std::string_view displayName, const RebuildOptions& options = {});

// The upgrade's table operations over the run time's tables.
class RuntimeUpgradeTables : public systables::UpgradeTables {
 public:
  explicit RuntimeUpgradeTables(RebuildOptions options = {}) : options_(std::move(options)) {}
  bool openExclusive(std::string_view alias, const std::string& file, std::string_view locatePrompt) override;
  FieldList structure(std::string_view alias) override;
  bool rebuild(std::string_view alias, const FieldList& fields, std::string_view displayName) override;
  // Packs the table open under its alias and builds its tags anew (vxindex, quiet, no questions); a
  // table it had to skip is kept in `problems`.
  void reindex(std::string_view tableName) override;
  void message(std::string_view key) override;
  const std::vector<std::string>& problems() const { return problems_; }

 private:
  RebuildOptions options_;
  std::vector<std::string> problems_;
};

}  // namespace maintenance
