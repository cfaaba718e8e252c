#pragma once
// What the request's line classes ask of the objects around them: the request's columns and the
// dictionary are reached by name, as the `DataItems` collection of the request or of the application
// object, which finds an item by its name (Find) and then answers it as its SelectedItem.

#include <string>
#include <string_view>

#include "runtime/value/value.h"

namespace model {

// The item the owner's DataItems collection finds under `name`, or nullptr.
rt::ObjectRef findItemIn(const rt::ObjectRef& owner, std::string_view name);
// A text property of an object of the request or the dictionary ("" when it has none).
std::string textProperty(const rt::ObjectRef& o, std::string_view name);
// A property that holds an object (nullptr for anything else).
rt::ObjectRef objectProperty(const rt::ObjectRef& o, std::string_view name);
// A number property (`fallback` when the object has none or it holds no number).
double numberProperty(const rt::ObjectRef& o, std::string_view name, double fallback = 0);

// A value as text ("" for anything that is not text) and as a flag (true only for logical true).
inline std::string textValue(const rt::Value& v) {
  return v.isText() && !v.isNull() ? v.asString() : std::string();
}
inline bool isTrue(const rt::Value& v) {
  return v.type() == rt::Type::Logical && v.asLogical();
}
inline rt::ObjectRef objectOf(const rt::Value& v) {
  return v.type() == rt::Type::Object ? v.asObject() : nullptr;
}

}  // namespace model
