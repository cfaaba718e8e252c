#pragma once
// The function registry of the expression language. Every family of functions registers itself when the
// run time is loaded (a static FunctionRegistrar in its own file); the system adds its own functions the
// same way, so user expressions can call them.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/value/array.h"
#include "runtime/value/value.h"

namespace rt {

// One argument of a call. A plain name that holds an array arrives as the array; `@name` arrives by
// reference, so the function can assign to the caller's name.
struct CallArg {
  Value value;
  std::shared_ptr<Array> array;  // the argument is an array
  std::string refName;           // passed by reference: the name to assign back to
  bool byRef() const noexcept { return !refName.empty(); }
  bool isArray() const noexcept { return array != nullptr; }
};

using NativeFunction = std::function<Value(std::vector<CallArg>& args)>;

struct FunctionInfo {
  std::string name;  // upper case
  int minArgs = 0;
  int maxArgs = 0;   // -1: any number
  NativeFunction fn;
  // Bit i set: argument i names an array that the function fills (ALINES, AFIELDS, ADIR); the caller
  // makes the name an array first when it is not one, so the function receives it as an array.
  uint32_t arrayArgs = 0;
  // Whether the function only computes its result: it writes no file, table or named value, moves no
  // record pointer, shows nothing and reaches no data source. Only such functions run in a pure
  // expression (see Expr::compilePure). A function that does not say so is taken to have effects.
  bool pure = false;
};

class FunctionRegistry {
 public:
  void add(FunctionInfo info);
  // By full name, case-insensitive; nullptr when unknown.
  const FunctionInfo* find(std::string_view name) const;
  std::vector<std::string> names() const;

 private:
  std::unordered_map<std::string, FunctionInfo> table_;
};

// The program's registry.
FunctionRegistry& functions();

// Add functions to the program's registry when the program is loaded: FunctionRegistrar those that may
// have effects, PureFunctionRegistrar those that only compute their result.
//   const PureFunctionRegistrar pureFns{{"LEFT", 2, 2, fnLeft}, ...};
//   const FunctionRegistrar registrar{{"MESSAGEBOX", 1, 4, fnMessagebox}};
struct FunctionRegistrar {
  FunctionRegistrar(std::initializer_list<FunctionInfo> infos);
};
struct PureFunctionRegistrar {
  PureFunctionRegistrar(std::initializer_list<FunctionInfo> infos);
};

}  // namespace rt
