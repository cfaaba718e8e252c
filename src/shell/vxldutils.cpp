#include "shell/vxldutils.h"

#include <fstream>
#include <vector>

#include "runtime/expr/chars.h"
#include "runtime/names/names.h"
#include "runtime/runtime.h"
#include "shell/filecase.h"
#include "shell/status.h"

namespace shell {

namespace {

std::string rtrimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

// The lines of one site file added to one list.
void loadList(const char* file, const char* list, const char* status) {
  std::optional<std::string> path = findFile(file);
  if (!path) return;
  vxmessag(rt::Value::text(status));
  std::vector<std::array<std::string, 5>> rows;
  std::ifstream in(*path, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (auto row = utilityRow(line)) rows.push_back(std::move(*row));
  }
  rt::Names& n = rt::current().names();
  if (!rows.empty()) {
    const rt::Variable* v = n.find(list);
    rt::Array& a = v && v->isArray() ? n.array(list) : n.dimension(list, 1);
    // The list's rows so far: none while its first cell is still the empty one it was declared with.
    size_t have = a.at(1).isEmptyValue() ? 0 : a.rows();
    a.redimension(have + rows.size(), 5);
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t c = 0; c < 5; ++c) a.at(have + r + 1, c + 1) = rt::Value::text(rows[r][c]);
  }
  vxmessag(rt::Value());
}

}  // namespace

std::optional<std::array<std::string, 5>> utilityRow(std::string_view line) {
  std::vector<std::string> fields;
  size_t from = 0;
  for (size_t at; (at = line.find('~', from)) != std::string_view::npos; from = at + 1)
    fields.emplace_back(line.substr(from, at - from));
  fields.emplace_back(line.substr(from));
  if (fields.size() < 3) return std::nullopt;
  std::array<std::string, 5> row;
  row[0] = fields[0];
  row[2] = rtrimmed(fields[2]);
  if (rt::chars::trim(row[0]).empty() || rt::chars::trim(row[2]).empty()) return std::nullopt;
  row[1] = fields[1].empty() ? row[0] : fields[1];
  row[3] = fields.size() > 3 ? fields[3] : std::string();
  row[4] = fields.size() > 4 ? fields[4] : std::string();
  return row;
}

void vxldutils() {
  loadList("VXUTILS.INI", "vx_autils", "Loading additional utilities...");
  loadList("VXOUTPUT.INI", "vx_aoutput", "Loading additional output options...");
}

}  // namespace shell
