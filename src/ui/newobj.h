#pragma once
// Making windows, dialogs, panels and controls by class name. Every class of the window layer is entered in
// the program's class registry (shell::classes()) under its class library; ui::newobj makes one by name
// the way vxnewobj does: from the named library when it holds the class, else from the first open library
// (in the order the start-up opened them) that does. A missing class is error 1733. Classes come only from
// the program itself and from plug-ins in the program's own plugins folder.
//
// The registry holds run-time objects; a Qt object travels in it as a UiObject, which owns the object until
// it is taken or given a parent.

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/value/value.h"
#include "shell/newobj.h"

namespace ui {

class UiObject : public rt::Object {
 public:
  UiObject(std::string className, QObject* object);
  ~UiObject() override;  // deletes the object unless it was taken or has a parent
  UiObject(const UiObject&) = delete;
  UiObject& operator=(const UiObject&) = delete;

  std::string className() const override { return className_; }
  void setClassName(std::string name) { className_ = std::move(name); }
  QObject* object() const { return object_; }
  // The object for the caller to own; the UiObject then refers to it no more.
  std::unique_ptr<QObject> take();

  // The object's Qt properties by name (text, logical and number properties).
  bool getProperty(std::string_view name, rt::Value& out) const override;
  bool setProperty(std::string_view name, const rt::Value& v) override;

 private:
  std::string className_;
  QPointer<QObject> object_;
};

// Makes the Qt object of a class from the creation's arguments; nullptr refuses the creation.
using QtFactory = std::function<QObject*(shell::ObjectArgs& args)>;

// The Qt factory of a widget class that takes no creation arguments.
template <class T>
QtFactory widgetFactory() {
  return [](shell::ObjectArgs&) -> QObject* { return new T; };
}

// A registry factory over a Qt factory. Without a Qt application there is nothing to make windows with,
// and the creation is refused.
shell::ClassFactory qtClass(std::string className, QtFactory factory);

// Registers a Qt class when the library that defines it is loaded (a static object in the class's file).
struct QtClassRegistrar {
  QtClassRegistrar(std::string_view className, std::string_view library, QtFactory factory);
};

// The object of a class, made by name as described above; nullptr when the class refused its creation or
// made no Qt object. `library` may be empty (the class by name alone).
std::unique_ptr<QObject> newobj(std::string_view className, std::string_view library, shell::ObjectArgs& args);
std::unique_ptr<QObject> newobj(std::string_view className, std::string_view library = {});

// The same, when the object is a T (nullptr otherwise).
template <class T>
std::unique_ptr<T> newobjAs(std::string_view className, std::string_view library, shell::ObjectArgs& args) {
  std::unique_ptr<QObject> made = newobj(className, library, args);
  if (T* t = qobject_cast<T*>(made.get())) {
    made.release();
    return std::unique_ptr<T>(t);
  }
  return nullptr;
}
template <class T>
std::unique_ptr<T> newobjAs(std::string_view className, std::string_view library = {}) {
  shell::ObjectArgs none;
  return newobjAs<T>(className, library, none);
}

}  // namespace ui
