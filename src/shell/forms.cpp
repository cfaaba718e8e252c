#include "shell/forms.h"

#include "runtime/error.h"

namespace shell {

std::shared_ptr<ShellForm> makeForm(std::string_view className, std::string_view library, ObjectArgs& args) {
  if (!classes().find(className)) return nullptr;
  try {
    rt::Value made = vxnewobj(className, library.empty() ? rt::Value() : rt::Value::text(std::string(library)), args);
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
