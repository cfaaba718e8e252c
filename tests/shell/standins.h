#pragma once
// Stand-ins for the windows the shell makes through the class registry: each notes that it was shown and
// does to its logic object what the test tells it to, as a person at the window would.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "shell/forms.h"

namespace shell::testing {

template <class L>
struct StandIn {
  static inline std::function<void(L&)> act;
  static inline int shown = 0;

  class Form : public ShellForm {
   public:
    explicit Form(std::shared_ptr<L> logic) : logic_(std::move(logic)) {}
    void showModal() override {
      ++shown;
      if (act) act(*logic_);
    }

   private:
    std::shared_ptr<L> logic_;
  };

  // Registers the stand-in under a class name and forgets what earlier tests told it.
  static void install(std::string_view className, std::string_view library = {}) {
    act = nullptr;
    shown = 0;
    classes().add(className, library, [](ObjectArgs& args) -> rt::ObjectRef {
      auto logic = formLogic<L>(args);
      return logic ? std::make_shared<Form>(logic) : nullptr;
    });
  }
};

// Keeps the class a library holds under a name and puts it back when it goes, so that a stand-in
// installed meanwhile does not outlive the test.
class KeepClass {
 public:
  KeepClass(std::string_view className, std::string_view library) : name_(className), library_(library) {
    if (const ClassRegistry::Entry* e = classes().findIn(className, library)) factory_ = e->factory;
  }
  ~KeepClass() {
    if (factory_) classes().add(name_, library_, factory_);
  }
  KeepClass(const KeepClass&) = delete;
  KeepClass& operator=(const KeepClass&) = delete;

 private:
  std::string name_, library_;
  ClassFactory factory_;
};

}  // namespace shell::testing
