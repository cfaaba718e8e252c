#include "shell/hooks.h"

#include "runtime/functions.h"

namespace shell {

int vxwinver() { return 0; }

std::string vxcvtpth(std::string_view path, std::string_view target) {
  (void)target;
  return std::string(path);
}

bool vxserver(std::string_view function, const std::vector<rt::Value>& values) {
  (void)function, (void)values;
  return false;
}

bool vxclient(std::string_view function) {
  (void)function;
  return false;
}

void vxjobque() {}

namespace {
rt::Value no(std::vector<rt::CallArg>&) { return rt::Value::logical(false); }
rt::FunctionRegistrar registrar({
    {"VXWINVER", 0, 0, [](std::vector<rt::CallArg>&) { return rt::Value::number(vxwinver()); }, 0, true},
    {"VXCVTPTH", 1, 2,
     [](std::vector<rt::CallArg>& a) { return a[0].value.isText() ? rt::Value::text(vxcvtpth(a[0].value.asString())) : a[0].value; },
     0, true},
    {"VXSERVER", 0, 6, no, 0, true},
    {"VXCLIENT", 0, 1, no, 0, true},
    {"VXJOBQUE", 0, 0, [](std::vector<rt::CallArg>&) { return rt::Value::logical(true); }, 0, true},
});
}  // namespace

}  // namespace shell
