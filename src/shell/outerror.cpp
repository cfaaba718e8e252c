#include "shell/outerror.h"

#include <string>

#include "runtime/functions.h"
#include "runtime/runtime.h"
#include "shell/msgsvc.h"
#include "shell/registry.h"

namespace shell {

void rq_error(std::string_view message, std::string_view line2, std::string_view line3, std::string_view line4) {
  msgsvcverify("Error:  %C1% ", "OK", "Error: %C1%|%C2%|%C3%|%C4%", "STOP.BMP");
  std::string values = std::string(message) + "~" + std::string(line2) + "~" + std::string(line3) + "~" +
                       std::string(line4);
  msgsvc(rt::Value::text("Error:  %C1% "), rt::Value::text(values));
  rt::current().names().assign("ret_val", rt::Value::logical(false));
}

namespace {
const rt::FunctionRegistrar registrar{
    {"rq_error", 1, 4,
     [](std::vector<rt::CallArg>& a) {
       rq_error(optionalText(a, 0), optionalText(a, 1), optionalText(a, 2), optionalText(a, 3));
       return rt::Value::logical(true);
     }},
};
}  // namespace

}  // namespace shell
