#pragma once
// The shell's dialogs as windows. The shell holds what a dialog decides (its logic, Qt-free, tested
// without a screen); the window that shows it lives in the ui library, which registers each window class
// in the class registry when it is loaded. The shell makes the window by class name through vxnewobj,
// handing it the logic object as its first argument, and shows it modally. Where no window can be made
// (no such class is registered, or the run has no screen), makeForm answers nullptr and the caller goes
// on without it, as its comment says.

#include <memory>
#include <string_view>

#include "runtime/value/value.h"
#include "shell/newobj.h"

namespace shell {

// A window made through the class registry for the shell.
class ShellForm : public rt::Object {
 public:
  // Shows the window and returns when it is closed.
  virtual void showModal() = 0;
  std::string className() const override { return "ShellForm"; }
  bool getProperty(std::string_view, rt::Value&) const override { return false; }
  bool setProperty(std::string_view, const rt::Value&) override { return false; }
};

// The window of a registered class made from `args` (the logic object first); nullptr when the class is
// not registered or refused to make it.
std::shared_ptr<ShellForm> makeForm(std::string_view className, std::string_view library, ObjectArgs& args);
// The same with the logic object as the only argument.
std::shared_ptr<ShellForm> makeForm(std::string_view className, std::string_view library, rt::ObjectRef logic);

// The logic object a window class is handed (nullptr when the first argument is not one of type T).
template <class T>
std::shared_ptr<T> formLogic(const ObjectArgs& args) {
  if (args.empty() || args.front().type() != rt::Type::Object) return nullptr;
  return std::dynamic_pointer_cast<T>(args.front().asObject());
}

// A logic object: no properties of its own for scripts.
class FormLogic : public rt::Object {
 public:
  bool getProperty(std::string_view, rt::Value&) const override { return false; }
  bool setProperty(std::string_view, const rt::Value&) override { return false; }
};

}  // namespace shell
