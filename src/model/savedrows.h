#pragma once
// The saved rows of a request's line collection as the request object restores them into the current
// request values: parallel arrays, one element per row (flt_key, flt_not, ... or join_cond, join_a1, ...),
// and single values. A collection reads its rows from there when it is built and writes them back there
// when the request is saved. An array shorter than the first one has no element for the later rows.

#include <string>
#include <string_view>
#include <vector>

#include "runtime/runtime.h"

namespace model {

class SavedRows {
 public:
  // `first` is the array whose presence says there are saved rows and whose length is their number.
  explicit SavedRows(std::string first) : first_(std::move(first)) {}

  bool present() const { return names().find(first_) != nullptr; }
  size_t count() const { return size(first_); }
  // Element r (from 1) of an array, or nothing.
  bool has(std::string_view name, size_t r) const { return r >= 1 && r <= size(name); }
  rt::Value at(std::string_view name, size_t r) const {
    const rt::Variable* v = names().find(name);
    if (!v || r < 1 || r > size(name)) return {};
    return v->isArray() ? v->array->at(r) : v->value;
  }
  std::string text(std::string_view name, size_t r) const {
    rt::Value v = at(name, r);
    return v.isText() && !v.isNull() ? v.asString() : std::string();
  }
  rt::Value single(std::string_view name) const {
    const rt::Variable* v = names().find(name);
    if (!v) return {};
    return v->isArray() ? v->array->at(1) : v->value;
  }

  // Writing: an array of the values (in the caller's frame), and a single value (private when new).
  static void assignArray(std::string_view name, const std::vector<rt::Value>& values) {
    rt::Array& a = names().dimension(name, values.size());
    for (size_t i = 0; i < values.size(); ++i) a.at(i + 1) = values[i];
  }
  static void assignSingle(std::string_view name, rt::Value v) {
    if (!names().exists(name)) names().declarePrivate(name);
    names().assign(name, std::move(v));
  }

 private:
  static rt::Names& names() { return rt::current().names(); }
  static size_t size(std::string_view name) {
    const rt::Variable* v = names().find(name);
    if (!v) return 0;
    return v->isArray() ? v->array->size() : 1;
  }

  std::string first_;
};

}  // namespace model
