#include "program/ddeservice.h"

#include <memory>

#include "exchange/ddeservice.h"
#include "platform/ddebus.h"
#include "shell/values.h"

namespace program {

namespace {

// The service's bus: the session bus, whose calls go to the service one after another.
const bool busRegistered = [] {
  exchange::ddeTransportFactory() = [] { return std::make_unique<plat::DdeBus>(exchange::ddeArrive); };
  return true;
}();

}  // namespace

DdeServiceScope::DdeServiceScope() {
  (void)busRegistered;
  if (shell::flagSetting("pg_ddesrv")) installed_ = exchange::fnDDEInstall();
}

DdeServiceScope::~DdeServiceScope() {
  if (installed_) exchange::fnDDEUnInstall();
}

}  // namespace program
