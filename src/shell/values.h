#pragma once
// Reading and setting the program's named values by name, the way the shell's routines use them: a value
// that is missing or of another type answers the fallback.

#include <string>
#include <string_view>

#include "runtime/runtime.h"

namespace shell {

inline std::string textSetting(std::string_view name, std::string fallback = {}) {
  const rt::Variable* v = rt::current().names().find(name);
  return v && !v->isArray() && v->value.isText() ? v->value.asString() : fallback;
}

inline bool flagSetting(std::string_view name, bool fallback = false) {
  const rt::Variable* v = rt::current().names().find(name);
  return v && !v->isArray() && v->value.type() == rt::Type::Logical ? v->value.asLogical() : fallback;
}

inline double numberSetting(std::string_view name, double fallback = 0) {
  const rt::Variable* v = rt::current().names().find(name);
  return v && !v->isArray() && v->value.isNumeric() && !v->value.isNull() ? v->value.asNumber() : fallback;
}

// The logged-on user's level is the full one ("*", blanks around it ignored): every right, every lock lifted.
inline bool fullAccessLevel() {
  const std::string level = textSetting("vx_seclvl");
  const size_t first = level.find_first_not_of(' ');
  return first != std::string::npos && level.compare(first, level.find_last_not_of(' ') - first + 1, "*") == 0;
}

// The wait count of the shared-table routines: attempts and countdown steps (vx_wait).
inline int waitCount() { return static_cast<int>(numberSetting("vx_wait")); }

// Assigns a value, declaring it first (public or private) when no such name is visible.
inline void setSetting(std::string_view name, rt::Value value, bool makePublic = true) {
  rt::Names& n = rt::current().names();
  if (!n.exists(name)) makePublic ? n.declarePublic(name) : n.declarePrivate(name);
  n.assign(name, std::move(value));
}

}  // namespace shell
