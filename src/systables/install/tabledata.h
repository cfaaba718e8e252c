#pragma once
// A table of the installation held in memory: its file, structure, tags and rows, ready for the table
// engine to write.

#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"
#include "systables/fieldlist.h"

namespace systables::install {

struct TagSpec {
  std::string name, key, forExpr;
  unsigned flags = TagPlain;
};

using Row = std::vector<rt::Value>;

struct TableData {
  std::string file;  // relative to the installation folder, with "/" between folders
  std::string alias;
  std::vector<FieldSpec> fields;
  std::vector<TagSpec> tags;
  std::vector<Row> rows;

  static TableData of(const TableDef& def, std::string file);

  // Position of a field, or -1.
  int field(std::string_view name) const;
  // A new last row with every field empty of its type.
  Row& addRow();
  // Sets a field of a row; throws std::runtime_error naming the table when it has no such field.
  void set(Row& row, std::string_view name, rt::Value v) const;
  const rt::Value& get(const Row& row, std::string_view name) const;
};

// The value that a source text stands for in a field: text as it is, numbers in plain decimal notation,
// dates as yyyy-mm-dd (empty for none), logicals as T or F. Throws std::runtime_error for other text.
rt::Value valueFromText(const FieldSpec& f, std::string_view text);

class CsvTable;
// Appends one row per record of the CSV table, whose columns name fields of the table; fields without a
// column stay empty. Throws std::runtime_error for a column that names no field or a value that cannot
// be read.
void appendCsvRows(TableData& t, const CsvTable& csv);

// A value that fits nowhere: text longer than its field, a number wider than its field, a value of
// another type. One line per problem, naming table, row and field.
std::vector<std::string> checkRows(const TableData& t);

}  // namespace systables::install
