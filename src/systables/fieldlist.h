#pragma once
// The editable structure of a table during an upgrade: its fields in table order, as the engine
// describes them. Names are kept upper case and at most 10 characters long, as the older table format
// stores them.

#include <string>
#include <string_view>
#include <vector>

#include "runtime/table/dbf.h"
#include "runtime/value/array.h"
#include "systables/tabledef.h"

namespace systables {

struct FieldSpec {
  std::string name;  // upper case
  char type = 'C';
  int width = 0;
  int decimals = 0;
  bool binary = false;    // no code-page translation
  bool nullable = false;  // nulls allowed
  // The listing's columns after the first six (rules, default, long table name, triggers, comment,
  // autoincrement next value and step), carried unchanged for a field read from a table. Empty for a new
  // field: empty texts and no autoincrement.
  std::vector<rt::Value> further = {};
  // The same definition (the further columns are not compared).
  bool operator==(const FieldSpec& o) const {
    return name == o.name && type == o.type && width == o.width && decimals == o.decimals && binary == o.binary &&
           nullable == o.nullable;
  }
};

class FieldList {
 public:
  FieldList() = default;
  explicit FieldList(std::vector<FieldSpec> fields);
  static FieldList of(const TableDef& def);
  // From the run time's structure listing of a table (one row per field; at least the first four columns).
  static FieldList fromListing(const rt::Array& listing);
  // The fields as the run time creates them.
  std::vector<rt::FieldDef> fieldDefs() const;

  // A name as the list stores it: upper case, cut to 10 characters, no trailing blanks.
  static std::string normalName(std::string_view name);

  const std::vector<FieldSpec>& fields() const { return fields_; }
  std::vector<std::string> names() const;
  // Position of the field, or -1.
  int find(std::string_view name) const;
  // Position of the field whose stored name is exactly `name`, or -1.
  int findExact(std::string_view name) const;
  FieldSpec& at(int i) { return fields_.at(static_cast<size_t>(i)); }
  void erase(int i) { fields_.erase(fields_.begin() + i); }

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
