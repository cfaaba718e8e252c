#include "shell/startaids.h"

#include "runtime/host/host.h"
#include "runtime/runtime.h"

namespace shell {

bool ChkPlatfrm() { return true; }

void AbortLoad() {
  rt::Names& names = rt::current().names();
  if (names.exists("vxsplash")) names.release("vxsplash");
}

bool fnRecycle() {
  rt::Names& names = rt::current().names();
  bool flag = names.exists("glrecycle") && names.value("glrecycle").asLogical();
  names.assign("glrecycle", rt::Value::logical(!flag));
  rt::current().host().pushKey(rt::key::Esc);
  return true;
}

void pad_memo() {}
void trim_memo() {}

}  // namespace shell
