#pragma once
// What an expression sees of the installation's tables: the fields of each table's first row, by alias.
// Used to evaluate data item expressions before any table file exists.

#include <string>
#include <vector>

#include "runtime/fields.h"
#include "systables/install/installation.h"

namespace systables::install {

class FirstRowScope : public rt::FieldScope {
 public:
  explicit FirstRowScope(const Installation& inst) : inst_(inst) {}
  // The table whose fields unqualified names read.
  void select(std::string_view alias);

  int bind(std::string_view alias, std::string_view field) override;
  rt::Value read(int handle) override;
  uint64_t generation() const override { return generation_; }

 private:
  const Installation& inst_;
  std::string selected_;
  std::vector<const rt::Value*> bound_;
  uint64_t generation_ = 1;
};

}  // namespace systables::install
