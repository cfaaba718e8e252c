/*
 * Looks up objects and their properties by name, answering nullptr, empty text or the given
 * fallback when the object or property is absent or of another type.
 */
#include "model/lineitems.h"

namespace model {

rt::ObjectRef findItemIn(const rt::ObjectRef& owner, std::string_view name) {
  rt::ObjectRef items = objectProperty(owner, "DataItems");
  rt::Value found;
  // SelectedItem is read only after Find answers logical true; otherwise an item selected earlier
  // could come back as the match.
  if (!items || !items->callMethod("Find", {rt::Value::text(std::string(name))}, found) || !isTrue(found))
    return nullptr;
  return objectProperty(items, "SelectedItem");
}

std::string textProperty(const rt::ObjectRef& o, std::string_view name) {
  rt::Value v;
  if (!o || !o->getProperty(name, v)) return {};
  return textValue(v);
}

rt::ObjectRef objectProperty(const rt::ObjectRef& o, std::string_view name) {
  rt::Value v;
  if (!o || !o->getProperty(name, v)) return nullptr;
  return objectOf(v);
}

double numberProperty(const rt::ObjectRef& o, std::string_view name, double fallback) {
  rt::Value v;
  if (!o || !o->getProperty(name, v) || !v.isNumeric() || v.isNull()) return fallback;
  return v.asNumber();
}

}  // namespace model
