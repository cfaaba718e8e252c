#include "shell/vxkelvane.h"

#include "runtime/host/host.h"
#include "runtime/runtime.h"

namespace shell {

// Until the start-up and the main loop are in place, the entry call only tells the screen it is ready.
bool vxkelvane(const EntryParameters& parameters) {
  (void)parameters;
  rt::current().host().setStatus("Ready");
  return true;
}

}  // namespace shell
