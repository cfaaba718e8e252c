#pragma once
// Small helpers the output routines share: the text of a value, and a record lock tried once and then
// for five rounds.

#include <string>
#include <vector>

#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/session/session.h"
#include "runtime/value/value.h"
#include "shell/netuse.h"
#include "shell/text.h"

namespace output {

inline std::string textOf(const rt::Value& v) { return v.isText() ? v.asString() : std::string(); }
inline std::string trimmed(const rt::Value& v) { return std::string(shell::text::trimAll(textOf(v))); }
inline int whole(const rt::Value& v) { return v.isNumeric() && !v.isNull() ? static_cast<int>(v.asNumber()) : 0; }

// A routine of a later part of the program, by its registered name; error "not available" without it.
inline rt::Value callRegistered(const std::string& name, std::vector<rt::Value> values) {
  const rt::FunctionInfo* f = rt::functions().find(name);
  if (!f) throw rt::Error::withMessage(rt::err::NotAvailable, "'" + name + "' is not available.");
  std::vector<rt::CallArg> args(values.size());
  for (size_t i = 0; i < values.size(); ++i) args[i].value = std::move(values[i]);
  return f->fn(args);
}

// The current record of the area, locked: tried once, then for five rounds of the lock wait.
inline bool lockRow(rt::WorkArea& a) {
  return a.rlock() || shell::vxnetrlk(5, std::to_string(a.recno()), a.alias());
}

}  // namespace output
