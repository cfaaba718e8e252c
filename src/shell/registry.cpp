#include "shell/registry.h"

#include "runtime/error.h"

namespace shell {

const std::string& textArg(const std::vector<rt::CallArg>& args, size_t i) {
  if (i >= args.size() || args[i].isArray() || !args[i].value.isText()) throw rt::Error(rt::err::InvalidArgument);
  return args[i].value.asString();
}

std::string optionalText(const std::vector<rt::CallArg>& args, size_t i) {
  if (i >= args.size() || args[i].isArray() || !args[i].value.isText()) return {};
  return args[i].value.asString();
}

bool optionalFlag(const std::vector<rt::CallArg>& args, size_t i) {
  return i < args.size() && !args[i].isArray() && args[i].value.type() == rt::Type::Logical && args[i].value.asLogical();
}

}  // namespace shell
