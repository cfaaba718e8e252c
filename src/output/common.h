#pragma once
// Small helpers the output routines share: the text of a value, and a record lock tried once and then
// for five rounds.

#include <string>

#include "runtime/session/session.h"
#include "runtime/value/value.h"
#include "shell/netuse.h"
#include "shell/text.h"

namespace output {

inline std::string textOf(const rt::Value& v) { return v.isText() ? v.asString() : std::string(); }
inline std::string trimmed(const rt::Value& v) { return std::string(shell::text::trimAll(textOf(v))); }
inline int whole(const rt::Value& v) { return v.isNumeric() && !v.isNull() ? static_cast<int>(v.asNumber()) : 0; }

// The current record of the area, locked: tried once, then for five rounds of the lock wait.
inline bool lockRow(rt::WorkArea& a) {
  return a.rlock() || shell::vxnetrlk(5, std::to_string(a.recno()), a.alias());
}

}  // namespace output
