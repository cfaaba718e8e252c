#pragma once
// The data item and relationship tables' upgrades, the second and third tables of a report set's upgrade
// (updatefls): their structure edits, the rebuild, the defaults of every row for what the edits added,
// and the re-index; and the split of an older join condition into its two keys and the extra condition.

#include <functional>
#include <string>
#include <string_view>

#include "systables/fieldlist.h"

namespace maintenance {

// Splits a join condition at its first "=" outside quotes and brackets into the first alias's key, the
// second alias's key and the extra condition that follows the first " AND " (or " .AND. ") of whichever
// key holds one. Without such a separator the extra condition keeps what the caller passed.
void vxspltjn(std::string_view condition, std::string_view alias1, std::string_view alias2, std::string& key1,
              std::string& key2, std::string& extra);

// A text as a literal of the expression language: in double quotes, or single quotes or brackets when
// the text holds a double quote; empty when no delimiter fits.
std::string textLiteral(std::string_view text);

// The twelfth argument of a value pick-list call: a validation holding exactly ten commas gains the file
// as a text literal before its last ")". Anything else is returned as it is.
std::string withPickListFile(std::string_view valid, std::string_view file);

// What the data item edits added in this pass.
struct DataItemMarks {
  bool inform = false, fltval = false, noagg = false, ovrsub = false, frxexp = false, memoTrim1 = false,
       memoTrim2 = false, crossTab = false, hdjust = false, xtsamp = false, group = false;
};
bool editDataItemFields(systables::FieldList& fields, DataItemMarks& marks);

struct JoinMarks {
  bool memoTrim = false, levels = false, weight = false, outerJoin = false, split = false;
};
bool editRelationshipFields(systables::FieldList& fields, JoinMarks& marks);

// The question whether rdi_misc values move to rdi_group (the window "frmupdatemisc"): the values, one
// a line, and the report set's name; No while no window answers.
using MiscQuestion = std::function<bool(const std::string& values, const std::string& setName)>;
MiscQuestion& miscQuestion();

// The sections of updatefls for the loaded report set (pf_ditemfl, pf_joinfl): false when the table
// cannot be opened.
bool upgradeDataItemTable();
bool upgradeRelationshipTable();

}  // namespace maintenance
