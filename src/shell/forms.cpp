#include "shell/forms.h"

#include <string>

#include "runtime/error.h"

namespace shell {

std::shared_ptr<ShellForm> makeForm(std::string_view className, std::string_view library, ObjectArgs& args) {
  const ClassRegistry::Entry* entry = classes().find(className);
  if (!entry) return nullptr;
  // A class made by name alone comes from the library that holds it.
  std::string from = library.empty() ? entry->library : std::string(library);
  try {
    rt::Value made = vxnewobj(className, from.empty() ? rt::Value() : rt::Value::text(from), args);
    if (made.type() != rt::Type::Object) return nullptr;
    return std::dynamic_pointer_cast<ShellForm>(made.asObject());
  } catch (const rt::Error&) {
    return nullptr;  // the class's library is not at hand
  }
}

std::shared_ptr<ShellForm> makeForm(std::string_view className, std::string_view library, rt::ObjectRef logic) {
  ObjectArgs args{rt::Value::object(std::move(logic))};
  return makeForm(className, library, args);
}

}  // namespace shell
