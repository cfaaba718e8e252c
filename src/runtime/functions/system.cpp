// SYS(), GETENV() and SET(): what the run knows about its environment.

#include <cstdlib>
#include <filesystem>

#include "runtime/expr/callhelpers.h"
#include "runtime/expr/chars.h"
#include "runtime/runtime.h"
#include "runtime/setcommand.h"

namespace rt {

namespace {

using Args = std::vector<CallArg>;

// Unique names come from the clock, and never repeat within a run even when the clock stands still.
struct UniqueNames {
  int64_t last = 0;
  int64_t next() {
    int64_t now = current().clock().now();
    last = now > last ? now : last + 1;
    return last;
  }
};

std::string base36(uint64_t v, size_t width) {
  static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string out(width, '0');
  for (size_t i = width; i > 0; --i) {
    out[i - 1] = digits[v % 36];
    v /= 36;
  }
  return out;
}

Value fnSys(Args& a) {
  int64_t code = args::integer(a, 0);
  switch (code) {
    case 3: {  // a unique name that is a legal file name
      uint64_t v = static_cast<uint64_t>(current().get<UniqueNames>().next());
      return Value::text(base36(v, 8));
    }
    case 2015: {  // a unique procedure name: "_" and nine characters
      uint64_t v = static_cast<uint64_t>(current().get<UniqueNames>().next());
      return Value::text("_" + base36(v, 9));
    }
    case 2014: {  // the path of a file relative to a folder (the current one by default)
      namespace fs = std::filesystem;
      std::string file(chars::trim(args::text(a, 1)));
      std::error_code ec;
      fs::path base =
          a.size() > 2 ? fs::path(std::string(chars::trim(args::text(a, 2)))) : fs::current_path(ec);
      fs::path target = fs::absolute(fs::path(file), ec).lexically_normal();
      fs::path from = fs::absolute(base, ec).lexically_normal();
      fs::path rel = target.lexically_relative(from);
      return Value::text(rel.empty() ? target.string() : rel.string());
    }
    default:
      args::invalid();
  }
}

Value fnGetenv(Args& a) {
  if (args::anyNull(a)) return Value::null(Type::Text);
  const char* v = std::getenv(std::string(chars::trim(args::text(a, 0))).c_str());
  return Value::text(v ? v : "");
}

Value fnSet(Args& a) {
  return setValue(current().sets(), args::text(a, 0));
}

Value fnCpcurrent(Args&) {
  return Value::number(current().sets().codePage, -1, 0);
}

const PureFunctionRegistrar registrar{
    {"SYS", 1, -1, fnSys},
    {"GETENV", 1, 1, fnGetenv},
    {"SET", 1, 2, fnSet},
    {"CPCURRENT", 0, 1, fnCpcurrent},
};

}  // namespace

}  // namespace rt
