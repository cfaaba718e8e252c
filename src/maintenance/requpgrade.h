#pragma once
// The request table's upgrade, the first table of a report set's upgrade (updatefls): the structure
// edits of older request tables, the rebuild with the column conversions, and the conversion of every
// request row's saved value groups and output settings to their current forms, then the re-index.
//
// A row is converted in memory, inside a private frame of its own, and written once at its end: a row
// whose conversion fails keeps every stored column and group exactly as it was, and is logged to
// VXREQPROB.TXT.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "systables/fieldlist.h"
#include "systables/tabledef.h"

namespace maintenance {

// Which columns the edits added in this pass (their rows get fresh values).
struct RequestMarks {
  bool calvars = false, joins = false, grpvars = false, outFace = false, advsql = false, jnstyle = false,
       percent = false, prndlg = false;
};

// The structure edits of the request table, in order; `conversions` gathers the column conversions the
// rebuild runs. True when the list changed.
bool editRequestFields(systables::FieldList& fields, std::string& conversions, RequestMarks& marks);

// Converts the current row of the selected request table (steps of the row conversion). Nothing is
// written when it throws.
void convertRequestRow(const RequestMarks& marks);

// Where the upgrade's progress lines go: the File Verification window while it is up, else the status
// line. `upgradeProgress` shows the text of a message key with its values in place of %C1%, %C2%, ...
using UpgradeProgress = std::function<void(const std::string& text)>;
UpgradeProgress& upgradeProgressLine();
void upgradeProgress(std::string_view key, const std::vector<std::string>& values = {});

// The request section of updatefls for the loaded report set (pf_rqstfl): false when the request table
// (or the data item table a calculation needs) cannot be opened. Requests that fail to convert are
// logged, and the upgrade goes on.
bool upgradeRequestTable();

// What every table step of the upgrade shares: a file missing under a stem of more than eight
// characters that exists cut to eight is used under that name; a field added or modified takes the
// type and width of the table's description when it describes the field; the exclusive open that asks
// for a missing file and shows the failure's message.
std::string eightCharacterFallback(const std::string& file);
bool addDescribed(const systables::TableDef& table, systables::FieldList& fields, std::string_view name, char type,
                  int width, int decimals = 0, std::string_view after = {});
bool modDescribed(const systables::TableDef& table, systables::FieldList& fields, std::string_view name, char type,
                  int width, int decimals = 0);
bool openForUpgrade(std::string file, std::string_view alias, std::string_view prompt, std::string_view failureKey);
// The edits of one field list, each in the type and width of the table's description: `mark` notes
// an edit that changed the list, `added` adds a field and answers whether it was missing before (a new
// field, whose rows get their defaults).
class FieldEdits {
 public:
  FieldEdits(const systables::TableDef& table, systables::FieldList& fields) : table_(table), fields_(fields) {}
  bool mark(bool edited) {
    changed_ |= edited;
    return edited;
  }
  bool added(std::string_view name, char type, int width, std::string_view after = {}, int decimals = 0) {
    const bool had = fields_.find(name) >= 0;
    return mark(addDescribed(table_, fields_, name, type, width, decimals, after)) && !had;
  }
  bool changed() const { return changed_; }

 private:
  const systables::TableDef& table_;
  systables::FieldList& fields_;
  bool changed_ = false;
};

// Before a table's re-index: the table open under its alias (a file upgraded earlier in the run is opened
// from the set's value, which the report-set row does not hold yet), and selected.
void openToReindex(std::string_view alias, const std::string& file);

// One report set's tables: the request, data item, relationship and style tables, each re-indexed, and
// the folder table given its newer fields.
bool updatefls();

}  // namespace maintenance
