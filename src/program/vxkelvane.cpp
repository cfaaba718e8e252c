#include "program/vxkelvane.h"

#include "program/ddeservice.h"
#include "program/mainloop.h"
#include "program/startup.h"
#include "runtime/runtime.h"
#include "shell/handlers.h"
#include "shell/status.h"

namespace program {

using namespace shell;  // the shared services the top of the program is built on

// The entry call: the start-up, then the main loop to the shut-down. The program's values are private to
// this call, so the caller's own values of the same names come back when it returns.
bool vxkelvane(const EntryParameters& p) {
  rt::Names& names = rt::current().names();
  auto frame = names.pushFrame();
  try {
    StartupOptions options;
    options.build = KV_VERSION;
    Startup startup(options, StartupServices::defaults());
    if (!startup.run(p)) return false;
    vxmessag(rt::Value::text("#RESET"));  // the load banner gives way to the ready message
    bool ok = false;
    {
      const DdeServiceScope service;
      ok = mainloop();
    }
    // An error the error handler reported (a configuration program's, say) fails the call, also where
    // the run went on after it.
    return ok && rt::current().get<ErrorsReported>().count == 0;
  } catch (const RunInterrupted&) {
    return false;
  } catch (const rt::Error& e) {
    // An error no routine handled reaches the error handler here rather than ending the process.
    try {
      vxerroru(e.number(), e.message(), "VXKELVANE", 0);
    } catch (const rt::Error&) {
    }
    return false;
  }
}

}  // namespace program
