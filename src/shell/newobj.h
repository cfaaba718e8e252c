#pragma once
// vxnewobj: creates an object of a named class from a named class library. Classes are compiled into the
// program (or a plug-in) and registered here under their class library's name; a class library is "loaded"
// only for the moment of the creation when it was not loaded already, so the set of loaded libraries is
// left as it was found. A class that no loaded or named library holds is an error: nothing outside the
// registry is ever loaded as code.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"

namespace shell {

// The further arguments of a creation, handed to the class by reference: it may write back into them.
using ObjectArgs = std::vector<rt::Value>;
// Makes an object from its arguments; nullptr when it cannot be made.
using ClassFactory = std::function<rt::ObjectRef(ObjectArgs& args)>;

class ClassRegistry {
 public:
  struct Entry {
    std::string className;  // as registered
    std::string library;    // upper-case file stem of the class library; empty for built-in classes
    ClassFactory factory;
  };
  // A class may be registered in several libraries. A later registration of a class in the same library
  // replaces the earlier one: a plug-in's class replaces the program's own (a site's replacement subclass).
  void add(std::string_view className, std::string_view library, ClassFactory factory);
  // The class as a creation by name alone takes it: from the first library of `openOrder` (upper-case
  // stems, in the order they were opened) that holds it, else the program's own class outside any
  // library, else the first library registered for it that is not open.
  const Entry* find(std::string_view className, const std::vector<std::string>& openOrder) const;
  // The same in the open order of the current run's libraries.
  const Entry* find(std::string_view className) const;
  // The class as one library holds it; nullptr when that library holds no such class.
  const Entry* findIn(std::string_view className, std::string_view library) const;
  // Takes a class out again, from every library (a plug-in that is unloaded).
  void remove(std::string_view className);
  bool holdsLibrary(std::string_view library) const;

 private:
  std::vector<Entry> entries_;
};

// The program's class registry.
ClassRegistry& classes();

// Registers a class when the library that defines it is loaded (a static object in the class's file).
struct ClassRegistrar {
  ClassRegistrar(std::string_view className, std::string_view library, ClassFactory factory);
};

// The class libraries and procedure files in use in this run (a component of the runtime).
class LoadedLibraries {
 public:
  bool isLoaded(std::string_view library) const;
  void load(std::string_view library);     // adds to what is loaded
  void release(std::string_view library);  // removes one library
  const std::vector<std::string>& list() const noexcept { return loaded_; }

 private:
  std::vector<std::string> loaded_;  // upper-case file stems, in load order
};

// The upper-case file stem by which a library is known ("forms\VxForms.vcx" -> "VXFORMS").
std::string libraryKey(std::string_view file);

// The new object, or logical false when none was created. `library` is a library file name, optionally
// followed by "|" and the application file that holds it; a value that is not text names no library.
// A class comes from the named library when that library holds it, else from the first open library that
// holds it (see ClassRegistry::find).
// Up to seventeen further arguments: with none the class gets none, with one to eight exactly those, and
// when the first is a text holding "askfilters" or "fltval" all seventeen; more than eight otherwise
// creates nothing. Error 1733 when the class is not found.
rt::Value vxnewobj(std::string_view className, const rt::Value& library, ObjectArgs& args);
rt::Value vxnewobj(std::string_view className, const rt::Value& library);

}  // namespace shell
