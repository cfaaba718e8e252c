#pragma once
// Opening a system table by name: found (asking the user when it is missing), opened through vxnetuse,
// checked to be the expected table of the current layout, filtered, narrowed to the rows meant for this
// platform, and an older request table brought up to date with its mail columns.

#include <string_view>

namespace shell {

struct OpenFlOptions {
  std::string_view filter;      // over the table's fields; empty: none
  std::string_view order;       // tag set at the open
  int area = 0;                 // 0: the next free work area
  std::string_view firstField;  // the name the first field must have; empty skips both field checks
  std::string_view newField;    // a field that only the current layout has
  bool exclusive = false;
};

// True when the table is open under `alias`, its identity confirmed and its filter set; false after the
// user has been told why (except for the message table, whose failure cannot be shown).
bool vxopenfl(std::string_view name, std::string_view alias, std::string_view path, const OpenFlOptions& options = {});

}  // namespace shell
