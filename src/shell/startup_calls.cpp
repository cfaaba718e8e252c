#include "shell/startup_calls.h"

#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "shell/handlers.h"

namespace shell {

__attribute__((weak)) bool vxdtsess(std::string_view) { return true; }
__attribute__((weak)) bool vxsavenv() { return true; }
__attribute__((weak)) bool vxsetenv(bool) { return true; }
__attribute__((weak)) void vxgetout() {}
// Until the main loop is linked in, the run ends after the start-up with the error handler in place.
__attribute__((weak)) bool mainloop() {
  installErrorHandler();
  rt::current().host().setStatus("Ready");
  return true;
}

}  // namespace shell
