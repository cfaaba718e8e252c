#pragma once
// The six saved value groups of a request (fld_ columns, flt_ filter lines, srt_ sorts, cal_ calculations
// and group formatting, join_ join lines, grp_ group options), each kept in a memo of the request table.
// One table describes every name they may hold: its family, the types its value (or each element) may
// have, whether it is a per-line array, and the value a reader takes when the name is missing. Readers
// take their defaults from here only; names are matched in any letter case.
//
// The separator of the filter lines is kGroupFilterBar (crqstfilter.h), the grand-total key kGrandTotals
// (crqstcalcs.h); the group formatting option texts are the sort lines' own (crqstsorts.cpp), each padded
// to kGroupOptionWidth when stored.

#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"

namespace model {

// The memo field of each family.
struct RequestGroup {
  const char* family;  // "fld_"
  const char* field;   // "rq_fldvars"
};
const std::vector<RequestGroup>& requestGroups();

struct GroupName {
  const char* name;
  // The type letters the value or every element may have: C text (also memo), N number, L logical.
  const char* types;
  bool array;
  rt::Value fallback;  // what a reader takes when the name is missing
};

// The description of every name of the six families.
const std::vector<GroupName>& groupNames();
// The description of a name (any letter case), or nullptr.
const GroupName* describedName(std::string_view name);
// The value of a name of the current request values, or its described default when it is missing.
rt::Value groupValue(std::string_view name);

// What is wrong with a written group: one line per name that is not described, or whose value (or one of
// whose elements) has a type the description does not allow; empty when the group is sound. A damaged
// text gives error 1920.
std::vector<std::string> checkGroup(std::string_view memo);

// Adds a group's values to the current request values (names of the group replaced, other names of the
// family kept). A damaged memo gives error 1920 and changes nothing; an empty memo changes nothing.
void readGroup(std::string_view memo);

// Stored group formatting option texts are padded to this width.
inline constexpr size_t kGroupOptionWidth = 28;
// A count cross-tab keeps three column slots (row, column, value) with the value slot empty, and
// counts two columns.
inline constexpr size_t kCrossTabSlots = 3;
inline constexpr size_t kCountCrossTabColumns = 2;

}  // namespace model
