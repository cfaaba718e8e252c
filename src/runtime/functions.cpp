#include "runtime/functions.h"

#include <algorithm>
#include <utility>

#include "runtime/names/names.h"

namespace rt {

void FunctionRegistry::add(FunctionInfo info) {
  info.name = upperName(info.name);
  std::string key = info.name;
  table_[key] = std::move(info);
}

const FunctionInfo* FunctionRegistry::find(std::string_view name) const {
  auto it = table_.find(upperName(name));
  return it == table_.end() ? nullptr : &it->second;
}

std::vector<std::string> FunctionRegistry::names() const {
  std::vector<std::string> out;
  for (const auto& [k, v] : table_) out.push_back(k);
  std::sort(out.begin(), out.end());
  return out;
}

FunctionRegistry& functions() {
  static FunctionRegistry registry;
  return registry;
}

FunctionRegistrar::FunctionRegistrar(std::initializer_list<FunctionInfo> infos) {
  for (const auto& info : infos) functions().add(info);
}

PureFunctionRegistrar::PureFunctionRegistrar(std::initializer_list<FunctionInfo> infos) {
  for (FunctionInfo info : infos) {
    info.pure = true;
    functions().add(std::move(info));
  }
}

}  // namespace rt
