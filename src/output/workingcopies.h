#pragma once
// The output dialogs' access to the working copies (the ot_ family) and the request values they read:
// by name, as the dialogs' windows see them too.

#include <string>
#include <string_view>

#include "output/common.h"
#include "runtime/runtime.h"
#include "shell/values.h"

namespace output::working {

inline rt::Names& names() { return rt::current().names(); }
// A plain value by name; undefined when there is none or it is an array.
inline rt::Value value(std::string_view name) {
  const rt::Variable* v = names().find(name);
  return v && !v->isArray() ? v->value : rt::Value();
}
inline std::string text(std::string_view name) { return trimmed(value(name)); }
inline bool flag(std::string_view name) { return shell::flagSetting(name); }
// Sets a value, as a private of the caller when no such name is visible.
inline void set(std::string_view name, rt::Value v) { shell::setSetting(name, std::move(v), false); }
inline bool administrator() { return text("vx_seclvl") == "*"; }
inline bool crossTabRequest() { return text("rq_reqtype") == shell::textSetting("lb_xtab", "Cross-Tab"); }

}  // namespace output::working
