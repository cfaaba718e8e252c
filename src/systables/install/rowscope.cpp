#include "systables/install/rowscope.h"

namespace systables::install {

void FirstRowScope::select(std::string_view alias) {
  selected_ = std::string(alias);
  bound_.clear();
  ++generation_;
}

int FirstRowScope::bind(std::string_view alias, std::string_view field) {
  const TableData* t = inst_.find(alias.empty() ? std::string_view(selected_) : alias);
  if (!t || t->rows.empty()) return -1;
  int f = t->field(field);
  if (f < 0) return -1;
  bound_.push_back(&t->rows.front()[static_cast<size_t>(f)]);
  return static_cast<int>(bound_.size()) - 1;
}

rt::Value FirstRowScope::read(int handle) {
  return *bound_.at(static_cast<size_t>(handle));
}

}  // namespace systables::install
