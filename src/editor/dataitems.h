#pragma once
// The data dictionary as the request checks read it: the data-item table Rpt_Ditem, open as the program
// opens it (its order on the upper-case name, its tag on the field name), and the relationship table
// Rpt_Join with its order Join (alias1 followed by alias2). A lookup moves the table to the row found; the
// rows and the selected work area the tables had are put back when the reader ends.

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/value/value.h"

namespace rt {
class WorkArea;
}

namespace editor {

class DataItems {
 public:
  DataItems();
  ~DataItems();
  DataItems(const DataItems&) = delete;
  DataItems& operator=(const DataItems&) = delete;

  bool open() const noexcept { return items_ != nullptr; }
  // Moves to the item of this name (trimmed, any letter case). A key that is no text, is empty or is
  // longer than a name can be is found nowhere.
  bool findName(const rt::Value& key);
  bool findName(std::string_view name) { return findName(rt::Value::text(std::string(name))); }
  // Moves to the item whose field name (rdi_fldnam) is this one.
  bool findField(std::string_view fieldName);

  // Fields of the row the table stands on: trimmed text, a logical (false when none), a number (0).
  std::string text(std::string_view field) const;
  bool flag(std::string_view field) const;
  double number(std::string_view field) const;

  uint32_t row() const;
  void goTo(uint32_t row);

 private:
  bool findBy(std::string_view tag, std::string_view field, std::string_view wanted, bool upperKey);

  rt::WorkArea* items_ = nullptr;
  uint32_t startRow_ = 0;
  int selected_ = 0;
};

// The relationship of two aliases in the order given (alias1 then alias2), any letter case: true with
// the join condition and the two descriptions of the row found. Rpt_Join's row and the selected work
// area are put back.
struct Relationship {
  std::string condition, alias1desc, alias2desc;
};
bool findRelationship(std::string_view alias1, std::string_view alias2, Relationship& found);

}  // namespace editor
