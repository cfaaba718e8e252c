#pragma once
// vxsaveset: keeps one run-time setting for a scope. Made with a setting's name and a new value, it
// remembers the setting (`csetting`) and the value in force (`cvalue`) and sets the new one; when it goes
// out of scope, by a return or an exception, the remembered value is in force again:
//   ui::vxsaveset exact("EXACT", rt::Value::text("ON"));

#include <string>
#include <string_view>

#include "runtime/value/value.h"

namespace ui {

class vxsaveset {
 public:
  // Error 10 for a setting or value the SET command does not know; nothing is changed then.
  vxsaveset(std::string_view setting, const rt::Value& value);
  ~vxsaveset();
  vxsaveset(const vxsaveset&) = delete;
  vxsaveset& operator=(const vxsaveset&) = delete;

  std::string csetting;
  rt::Value cvalue;
};

// The words after SET that put a setting back to a value SET() gave for it: "EXACT OFF",
// "DECIMALS TO 2", "MARK TO '.'".
std::string setCommandFor(std::string_view setting, const rt::Value& value);

}  // namespace ui
