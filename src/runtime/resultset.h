#pragma once
// rt::ResultSet: a table of rows held in memory with the structure a cursor is made from. Remote results
// (ODBC) and XML documents arrive in this form and leave through one sink, which the table layer points at
// its cursor creation; until it does, the run keeps the last result of each alias so it can be read back.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"

namespace rt {

struct ResultColumn {
  std::string name;
  char type = 'C';  // xBase type letter: C M N F I Y B D T L G
  int width = 0;
  int decimals = 0;
  bool nullable = true;
  bool operator==(const ResultColumn&) const = default;
};

struct ResultSet {
  std::vector<ResultColumn> columns;
  std::vector<std::vector<Value>> rows;  // each row holds one value per column, in column order

  // Column number (0-based) by name, case-insensitive; -1 when there is none.
  int columnIndex(std::string_view name) const;
};

// Where a finished result goes: the table layer makes the cursor `alias` from it (replacing one of that
// name). Passing an empty function restores the default, which keeps the results in ResultCursors.
using CursorSink = std::function<void(const std::string& alias, ResultSet&& result)>;
void setCursorSink(CursorSink sink);
void deliverCursor(const std::string& alias, ResultSet&& result);

// Where a result is read from by alias (to write it as XML, say); nullptr when no such cursor is open.
// The default reads ResultCursors.
using CursorSource = std::function<const ResultSet*(const std::string& alias)>;
void setCursorSource(CursorSource source);
const ResultSet* findCursor(const std::string& alias);

// The default sink's store: the last result delivered under each alias (aliases compared case-insensitively).
struct ResultCursors {
  std::map<std::string, ResultSet> byAlias;  // key: upper-case alias
  const ResultSet* find(std::string_view alias) const;
};

}  // namespace rt
