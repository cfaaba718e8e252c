#pragma once
// The editable structure of a table during an upgrade: its fields in table order, as the engine
// describes them. Names are kept upper case and at most 10 characters long, as the older table format
// stores them.

#include <string>
#include <string_view>
#include <vector>

#include "systables/tabledef.h"

namespace systables {

struct FieldSpec {
  std::string name;  // upper case
  char type = 'C';
  int width = 0;
  int decimals = 0;
  bool binary = false;
  bool operator==(const FieldSpec&) const = default;
};

class FieldList {
 public:
  FieldList() = default;
  explicit FieldList(std::vector<FieldSpec> fields);
  static FieldList of(const TableDef& def);

  // A name as the list stores it: upper case, cut to 10 characters, no trailing blanks.
  static std::string normalName(std::string_view name);

  const std::vector<FieldSpec>& fields() const { return fields_; }
  std::vector<std::string> names() const;
  // Position of the field, or -1.
  int find(std::string_view name) const;

  // Makes sure the field exists with this definition: a missing one is inserted right after `after`
  // (at the end when `after` is empty, missing or the field itself), an existing one of another
  // definition is changed. True when the list changed.
  bool addField(std::string_view name, char type, int width, int decimals = 0, std::string_view after = {});
  // Changes an existing field's definition; true when anything differed. A missing field changes nothing.
  bool modField(std::string_view name, char type, int width, int decimals = 0);

 private:
  std::vector<FieldSpec> fields_;
};

}  // namespace systables
