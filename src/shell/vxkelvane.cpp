#include "shell/vxkelvane.h"

#include <cstdlib>

#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/environment.h"
#include "shell/handlers.h"
#include "shell/mainloop.h"
#include "shell/status.h"
#include "shell/msgsvc.h"
#include "shell/vxbatch.h"

namespace shell {

namespace {

void setPublic(rt::Names& names, std::string_view name, rt::Value v) {
  names.declarePublic(name);
  names.assign(name, std::move(v));
}

}  // namespace

// The entry call: the call's parameters are recorded, the command table is built or checked, the
// configuration program is chosen and told "STARTUP", the caller's environment is saved and the program's
// own set, and the main loop runs to the shut-down.
bool vxkelvane(const EntryParameters& p) {
  rt::Runtime& run = rt::current();
  rt::Names& names = run.names();
  setPublic(names, "vx_func", p.function);
  setPublic(names, "vx_parm1", p.userId);
  setPublic(names, "vx_parm2", p.department);
  setPublic(names, "pg_config", p.config);
  if (p.requests) {
    names.declarePublic("vx_parm3");
    rt::Array& a = names.dimension("vx_parm3", p.requests->rows(), p.requests->cols());
    a = *p.requests;
  } else {
    setPublic(names, "vx_parm3", p.request);
  }
  setPublic(names, "vx_timeout", p.timeout);
  setPublic(names, "vx_macrook", p.macroOk);
  if (!names.exists("vx_tempdir")) {
    const char* tmp = std::getenv("TMPDIR");
    setPublic(names, "vx_tempdir", rt::Value::text(tmp && *tmp ? tmp : "/tmp"));
  }
  const bool passed = rt::session().find("VX_Batch") != nullptr;
  setPublic(names, "vx_batch", rt::Value::logical(passed));
  if (!names.exists("vx_origbat")) setPublic(names, "vx_origbat", rt::Value::logical(passed));

  if (!vxlbatch()) return false;
  if (auto& diag = run.get<EntryDiagnostics>(); diag.afterBatch) diag.afterBatch(dumpBatch());
  try {
    names.declarePublic("pg_config");
    names.assign("pg_config", rt::Value::text(LoadConfig()));
    hook("STARTUP");
    if (!vxdtsess("START")) return false;
    vxsavenv();
    vxsetenv(false);
    installEscapeHandler();
  } catch (const RunInterrupted&) {
    return false;
  }
  vxmessag(rt::Value::text("#RESET"));
  setPublic(names, "vx_done", rt::Value::logical(false));
  return mainloop();
}

}  // namespace shell
