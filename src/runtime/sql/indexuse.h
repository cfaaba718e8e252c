#pragma once
// How the planner asks an index for the records of one table whose field lies in a range, so that it
// reads those records only. The index layer installs a finder; without one (or when the finder has no
// tag on the field) the table is read whole. The planner still checks every condition on the records it
// reads, so a finder may answer more records than match, never fewer.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/value/value.h"

namespace rt {

class Table;

// What a range bounds: the field itself, or the field in upper or lower case (a condition on UPPER(field)
// or LOWER(field), which a tag with that key serves).
enum class KeyCase { AsStored, Upper, Lower };

struct KeyRange {
  Value low, high;  // undefined: no bound on that side; an equality has both the same
  bool lowInclusive = true, highInclusive = true;
  bool textPrefix = false;  // text equality under SET ANSI OFF: every key that begins with `low`
  KeyCase keyCase = KeyCase::AsStored;
};

// The records (any order) of `table` whose field `field` (in the range's letter case) lies in `range`, or
// nothing when no tag fits.
using IndexFinder =
    std::function<std::optional<std::vector<uint32_t>>(Table& table, const std::string& field, const KeyRange& range)>;

void setIndexFinder(IndexFinder finder);
const IndexFinder& indexFinder();

}  // namespace rt
