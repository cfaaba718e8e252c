#pragma once
// model::DynamicObject: the base of the object model's objects. Besides the properties a class declares
// itself, it holds properties added while the program runs (one per field of a record object, or what a
// script adds), looked up in any letter case and kept in the order they were added.

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "runtime/value/value.h"

namespace model {

class DynamicObject : public rt::Object {
 public:
  // Adds a property holding `value`; an existing property of that name keeps its place and takes the value.
  void addProperty(std::string_view name, rt::Value value = rt::Value::logical(false));
  bool hasAddedProperty(std::string_view name) const { return findAdded(name) != nullptr; }
  // The added properties in the order they were added.
  const std::vector<std::pair<std::string, rt::Value>>& addedProperties() const noexcept { return added_; }

  // The added properties; a subclass answers its own properties first and then calls these.
  bool getProperty(std::string_view name, rt::Value& out) const override;
  bool setProperty(std::string_view name, const rt::Value& v) override;

 protected:
  const rt::Value* findAdded(std::string_view name) const;
  rt::Value* findAdded(std::string_view name);

 private:
  std::vector<std::pair<std::string, rt::Value>> added_;
  std::unordered_map<std::string, size_t> index_;  // upper-case name -> position in added_
};

// Helpers for callMethod: the argument at `i`, or undefined when the call passed fewer.
inline const rt::Value& argAt(const std::vector<rt::Value>& args, size_t i) {
  static const rt::Value none;
  return i < args.size() ? args[i] : none;
}
// A text argument, or empty text for anything else.
std::string textArg(const std::vector<rt::Value>& args, size_t i);
// A number argument, or `fallback` for anything else.
double numberArg(const std::vector<rt::Value>& args, size_t i, double fallback = 0);
// Case-insensitive comparison of a member name.
bool isName(std::string_view name, std::string_view member);
// The number a method answers (a code or a count).
inline rt::Value numberValue(double v) {
  return rt::Value::number(v, 10, 0);
}
// The null object reference that a failed lookup answers.
inline rt::Value nullObject() {
  return rt::Value::null(rt::Type::Object);
}
// An object reference, or the null object for none.
inline rt::Value objectValue(const rt::ObjectRef& o) {
  return o ? rt::Value::object(o) : nullObject();
}

}  // namespace model
