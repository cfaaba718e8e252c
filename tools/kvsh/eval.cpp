// kvsh eval 'EXPR' [--set 'NAME VALUE']...: prints the type letter, a TAB and the value in plain form.
#include <cstdio>

#include "commands.h"
#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "runtime/expr/format.h"

namespace {

int evalCommand(std::vector<std::string>& args) {
  if (!kvsh::applySetOptions(args)) return kvsh::kFailed;
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: kvsh eval 'EXPR' [--set 'NAME VALUE']...\n");
    return kvsh::kUsage;
  }
  try {
    rt::Value v = rt::Expr::compile(args[0]).eval();
    std::string out(1, v.typeLetter());
    out += '\t';
    out += rt::plainText(v);
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
  } catch (const rt::Error& e) {
    std::fprintf(stderr, "Error %d: %s\n", e.number(), e.message().c_str());
    return kvsh::kFailed;
  }
}

const kvsh::Command command{"eval", "'EXPR' [--set 'NAME VALUE']...", evalCommand};

}  // namespace
