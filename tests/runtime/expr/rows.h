#pragma once
// A field scope over rows held in memory, for tests: named columns of one or more aliases, a current row,
// and a count of the bindings asked for.

#include <string>
#include <vector>

#include "runtime/expr/chars.h"
#include "runtime/fields.h"

namespace rt {

class MemoryRows : public FieldScope {
 public:
  struct Column {
    std::string alias, name;  // upper case
    std::vector<Value> values;
  };
  std::string selected = "PEOPLE";
  std::vector<Column> columns;
  size_t row = 0;
  int binds = 0;
  uint64_t gen = 1;

  void add(std::string alias, std::string name, std::vector<Value> values) {
    columns.push_back({chars::upper(alias), chars::upper(name), std::move(values)});
  }
  int bind(std::string_view alias, std::string_view field) override {
    ++binds;
    std::string a = alias.empty() ? selected : chars::upper(alias);
    std::string f = chars::upper(field);
    for (size_t i = 0; i < columns.size(); ++i)
      if (columns[i].alias == a && columns[i].name == f) return static_cast<int>(i);
    return -1;
  }
  Value read(int handle) override { return columns[static_cast<size_t>(handle)].values[row]; }
  uint64_t generation() const override { return gen; }
};

}  // namespace rt
