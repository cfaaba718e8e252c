#pragma once
// How a column of a remote result becomes a cursor field: the ODBC SQL type, size and scale decide the
// xBase type letter, width and decimals.

#include <string>
#include <string_view>

#include "runtime/resultset.h"

namespace rt {

// Text up to this many characters becomes a C field; longer text becomes a memo.
inline constexpr int kMaxCharWidth = 254;
// The widest N field; a wider exact number becomes a B (double) field.
inline constexpr int kMaxNumericWidth = 20;

// `sqlType` is the SQL_* code the driver reports for the column, `size` its column size (characters for
// text, precision for exact numbers), `scale` its decimal digits, `typeName` the data source's own type name.
ResultColumn mapColumn(std::string name, int sqlType, long long size, int scale, bool nullable,
                       std::string_view typeName = {});

}  // namespace rt
