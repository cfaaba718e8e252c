#pragma once
// rt::Cursor: a table held in memory, with the layout and the whole interface of rt::Table (records,
// fields, locks that are always granted, pack and zap), which moves to a temporary DBF file once it holds
// more than its limit. Query results, CREATE CURSOR and imported data are cursors.

#include <memory>
#include <string>
#include <vector>

#include "runtime/table/dbf.h"

namespace rt {

struct Cursor {
  static constexpr uint64_t kDefaultSpillLimit = 64ull << 20;
  static std::shared_ptr<Table> create(std::string name, std::vector<FieldDef> fields,
                                       uint64_t spillLimit = kDefaultSpillLimit) {
    return Table::cursor(std::move(name), std::move(fields), {}, spillLimit);
  }
};

}  // namespace rt
