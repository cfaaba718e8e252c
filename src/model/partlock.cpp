/*
 * Decides whether a request's part is closed, reading the user and security level from the
 * runtime's variables on each call, so a changed value counts at the next check. The request
 * overload only gathers its flag, owner and adding state for the plain-value rule.
 */
#include "model/partlock.h"

#include "model/orequest.h"
#include "model/vxapplication.h"
#include "runtime/expr/chars.h"
#include "runtime/runtime.h"

namespace model {

namespace {

// A missing, array, non-text or null variable reads as empty, so callers need no checks of their
// own.
std::string textOfName(std::string_view name) {
  const rt::Variable* v = rt::current().names().find(name);
  if (!v || v->isArray() || !v->value.isText() || v->value.isNull()) return {};
  return v->value.asString();
}

std::string normal(std::string_view s) {
  return rt::chars::upper(rt::chars::trim(s));
}

}  // namespace

std::string loggedOnUser() {
  const rt::Variable* lo = rt::current().names().find("loVX");
  if (lo && !lo->isArray() && lo->value.type() == rt::Type::Object && !lo->value.isNull()) {
    rt::Value logon;
    // A blank UserLogon counts as absent and falls through to pf_user.
    if (lo->value.asObject()->getProperty("UserLogon", logon) && logon.isText() && !logon.isNull() &&
        !rt::chars::trim(logon.asString()).empty())
      return std::string(rt::chars::trim(logon.asString()));
  }
  return std::string(rt::chars::trim(textOfName("pf_user")));
}

bool partLocked(bool lockFlag, std::string_view owner, bool isNew) {
  if (!lockFlag || isNew) return false;
  if (normal(textOfName("vx_seclvl")) == "*") return false;
  // Owner " ann " and user "ANN" both become "ANN", giving false: not locked.
  return normal(owner) != normal(loggedOnUser());
}

bool partLocked(const orequest& request, std::string_view part) {
  return partLocked(request.flag(part), request.text("User"), request.lAdding());
}

}  // namespace model
