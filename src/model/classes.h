#pragma once
// Registering the object model's classes in the program's class registry, so that they are created by
// name (a collection's record class `cObject`, a script's CREATEOBJECT, a window that looks a class up).
// Each class registers itself in its own file with one of these, when the library is loaded.

#include <memory>
#include <string_view>

#include "model/object.h"
#include "shell/newobj.h"

namespace model {

inline rt::ObjectRef objectArg(const shell::ObjectArgs& args, size_t i) {
  const rt::Value& v = argAt(args, i);
  return v.type() == rt::Type::Object ? v.asObject() : nullptr;
}
inline bool flagArg(const shell::ObjectArgs& args, size_t i) {
  const rt::Value& v = argAt(args, i);
  return v.type() == rt::Type::Logical && v.asLogical();
}

// A record class: created with (adding flag, application object), which its Init receives.
template <class T>
struct RecordClass {
  explicit RecordClass(std::string_view name)
      : registrar(name, "", [](shell::ObjectArgs& args) -> rt::ObjectRef {
          auto o = std::make_shared<T>();
          o->Init(flagArg(args, 0), objectArg(args, 1));
          return o;
        }) {}
  shell::ClassRegistrar registrar;
};

// A collection class: created with (alias, application object); an empty alias keeps the class's own.
template <class T>
struct CollectionClass {
  explicit CollectionClass(std::string_view name)
      : registrar(name, "", [](shell::ObjectArgs& args) -> rt::ObjectRef {
          auto o = std::make_shared<T>();
          const rt::Value& alias = argAt(args, 0);
          o->Init(alias.isText() && !alias.asString().empty() ? alias.asString() : o->cAlias(),
                  objectArg(args, 1));
          return o;
        }) {}
  shell::ClassRegistrar registrar;
};

// A request's line collection: created with (application object, request), which its Init receives.
template <class T>
struct LineCollectionClass {
  explicit LineCollectionClass(std::string_view name)
      : registrar(name, "", [](shell::ObjectArgs& args) -> rt::ObjectRef {
          auto o = std::make_shared<T>();
          o->Init(objectArg(args, 0), objectArg(args, 1));
          return o;
        }) {}
  shell::ClassRegistrar registrar;
};

// A plain class: created without arguments.
template <class T>
struct PlainClass {
  explicit PlainClass(std::string_view name)
      : registrar(name, "", [](shell::ObjectArgs&) -> rt::ObjectRef { return std::make_shared<T>(); }) {}
  shell::ClassRegistrar registrar;
};

}  // namespace model
