#pragma once
// objectcollection: one member object per class, made on first request and released with the collection.
// A member's key is the prefix, the class name and the prefix again, in upper case (_OBJ_ORDER_OBJ_), so
// that a search by key prefix matches that class only.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"

namespace shell {

class objectcollection : public rt::Object {
 public:
  objectcollection();  // Init
  ~objectcollection() override;

  std::string className() const override { return "objectcollection"; }
  bool getProperty(std::string_view name, rt::Value& out) const override;
  bool setProperty(std::string_view name, const rt::Value& v) override;
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override;

  // The member of the class, made through vxnewobj (from `library` when given) the first time; whatever
  // the creation gave when it made no object, and then no key is added.
  rt::Value get(std::string_view className, const rt::Value& library = {});
  // Visits the members in the order they were made: with `onCollection`, calls this collection's
  // operation with the member, else the member's own operation without arguments.
  void scanandexecute(std::string_view operation, bool onCollection);
  // Takes the member under the current key out and calls its Release.
  void releasemember(const rt::Value& member);
  void Destroy();

  std::string key(std::string_view className) const;
  const std::vector<std::string>& aObjects() const noexcept { return keys_; }

 private:
  std::string prefix_ = "_OBJ_";
  std::string current_;
  std::map<std::string, rt::ObjectRef> objects_;  // oObjects
  std::vector<std::string> keys_;                 // aObjects, in the order of creation
  bool destroyed_ = false;
};

}  // namespace shell
