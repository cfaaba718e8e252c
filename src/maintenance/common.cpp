#include "maintenance/common.h"

#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/script/scriptstate.h"
#include "runtime/session/session.h"
#include "shell/status.h"
#include "shell/text.h"

namespace maintenance {

KeepPlace::KeepPlace() : area_(rt::session().selected()), onEscape_(rt::scriptState().onEscape) {}

KeepPlace::~KeepPlace() {
  rt::scriptState().onEscape = onEscape_;
  rt::session().select(area_);
}

bool upgradeRun() {
  rt::WorkArea* batch = rt::session().find("VX_Batch");
  if (!batch || batch->eof()) return false;
  return shell::text::upper(shell::text::trimAll(batch->get("action").asString())).rfind("UPDATE", 0) == 0;
}

void finishPass() {
  rt::Host& host = rt::current().host();
  if (upgradeRun()) {
    host.clearWait();
  } else {
    rt::WaitRequest done;
    done.text = "DONE!";
    done.wait = false;
    host.waitWindow(done);
  }
  shell::vxmessag(rt::Value::text("#RESET"));
}

}  // namespace maintenance
