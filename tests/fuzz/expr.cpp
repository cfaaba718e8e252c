// Fuzzing the expression language: any text compiles and evaluates to a value or an rt::Error, never a
// crash, a hang or another exception. The first byte picks a few SET switches.

#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "runtime/runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  rt::TestRuntime t;
  uint8_t flags = data[0];
  t->sets().exact = flags & 1;
  t->sets().century = flags & 2;
  t->sets().date = (flags & 4) ? rt::DateFormat::British : rt::DateFormat::American;
  t->sets().hours = (flags & 8) ? 24 : 12;
  t->names().assign("x", rt::Value::text("1+2"));
  t->names().assign("n", rt::Value::number(5, 10, 2));
  t->names().assign("d", rt::Value::date(2460325));
  t->names().assign("nul", rt::Value::null(rt::Type::Number));
  rt::Array& arr = t->names().dimension("arr", 2, 2);
  arr.at(1) = rt::Value::text("b");
  arr.at(2) = rt::Value::number(1);
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    rt::Expr e = rt::Expr::compile(text);
    e.eval();
    e.eval();  // a second evaluation reuses the tree's caches
  } catch (const rt::Error&) {
  }
  (void)rt::typeOf(text);
  return 0;
}
