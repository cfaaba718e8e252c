#include "systables/install/csv.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace systables::install {

CsvTable CsvTable::parse(std::string_view text, const std::string& source) {
  CsvTable t;
  t.source_ = source;
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> rec;
  std::string field;
  bool quoted = false, fieldStarted = false;
  size_t line = 1, recordLine = 1;
  auto endField = [&] {
    rec.push_back(std::move(field));
    field.clear();
    fieldStarted = false;
  };
  auto endRecord = [&] {
    endField();
    if (!(rec.size() == 1 && rec[0].empty())) {  // blank lines hold no record
      if (!records.empty() && rec.size() != records[0].size())
        throw std::runtime_error(source + ":" + std::to_string(recordLine) + ": " +
                                 std::to_string(rec.size()) + " fields where the header has " +
                                 std::to_string(records[0].size()));
      records.push_back(std::move(rec));
    }
    rec.clear();
    recordLine = line;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"', ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        if (c == '\n') ++line;
        field += c;
      }
    } else if (c == '"' && !fieldStarted) {
      quoted = fieldStarted = true;
    } else if (c == ',') {
      endField();
    } else if (c == '\n') {
      ++line;
      endRecord();
    } else if (c != '\r') {
      field += c;
      fieldStarted = true;
    }
  }
  if (quoted) throw std::runtime_error(source + ":" + std::to_string(recordLine) + ": unclosed quote");
  if (fieldStarted || !rec.empty()) endRecord();
  if (records.empty()) throw std::runtime_error(source + ": no header line");
  t.columns_ = std::move(records[0]);
  t.rows_.assign(std::make_move_iterator(records.begin() + 1), std::make_move_iterator(records.end()));
  return t;
}

CsvTable CsvTable::read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream s;
  s << in.rdbuf();
  return parse(s.str(), file.string());
}

int CsvTable::column(std::string_view name) const {
  for (size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i] == name) return static_cast<int>(i);
  return -1;
}

const std::string& CsvTable::at(size_t row, std::string_view name) const {
  int c = column(name);
  if (c < 0) throw std::runtime_error(source_ + ": no column " + std::string(name));
  return rows_[row][static_cast<size_t>(c)];
}

}  // namespace systables::install
