#pragma once
// Comma-separated text as the installation's sources are written: a header line naming the columns, one
// record per line, fields in double quotes when they hold commas, quotes or line breaks ("" is a quote).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace systables::install {

class CsvTable {
 public:
  // Parses the text; throws std::runtime_error naming the source and line for an unclosed quote or a
  // record whose field count differs from the header's.
  static CsvTable parse(std::string_view text, const std::string& source);
  static CsvTable read(const std::filesystem::path& file);

  const std::vector<std::string>& columns() const { return columns_; }
  size_t size() const { return rows_.size(); }
  // Position of a column, or -1.
  int column(std::string_view name) const;
  // The value of a named column in a record; throws when the table has no such column.
  const std::string& at(size_t row, std::string_view name) const;
  const std::vector<std::string>& row(size_t i) const { return rows_[i]; }
  const std::string& source() const { return source_; }

 private:
  std::string source_;
  std::vector<std::string> columns_;
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace systables::install
