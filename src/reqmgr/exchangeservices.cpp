/*
 * Holds the one table of exchange hooks and reaches the screen's objects and message box through
 * the current run's host.
 */
#include "reqmgr/exchangeservices.h"

#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "shell/values.h"

namespace reqmgr {

ExchangeServices& exchangeServices() {
  static ExchangeServices table;
  return table;
}

rt::ObjectRef exchangeObject(std::string_view property) {
  rt::Value held;
  // No host, no such property, a value of another type and a null object all end as null.
  if (!rt::current().hasHost() || !rt::current().host().screen().getProperty(property, held) ||
      held.type() != rt::Type::Object || held.isNull())
    return nullptr;
  return held.asObject();
}

void exchangeProblem(const std::string& text) {
  rt::MessageRequest m;
  m.title = shell::textSetting("vx_title", "Kelvane!");
  m.text = text;
  m.icon = rt::Icon::Stop;
  rt::current().host().messageBox(m);
}

}  // namespace reqmgr
