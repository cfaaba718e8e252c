#include "shell/confighook.h"

#include "runtime/runtime.h"

namespace shell {

void callConfigProgram(std::string_view event) {
  auto& hook = rt::current().get<ConfigHook>();
  if (hook.program) hook.program(event);
}

}  // namespace shell
