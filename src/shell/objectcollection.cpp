#include "shell/objectcollection.h"

#include <algorithm>

#include "runtime/expr/chars.h"
#include "shell/newobj.h"

namespace shell {

using rt::Value;
using rt::chars::upper;

objectcollection::objectcollection() = default;

objectcollection::~objectcollection() {
  try {
    Destroy();
  } catch (...) {
    // A member's Release that fails at the end of a run is not reported.
  }
}

std::string objectcollection::key(std::string_view className) const {
  return upper(prefix_ + std::string(className) + prefix_);
}

Value objectcollection::get(std::string_view className, const Value& library) {
  current_ = key(className);
  if (std::find(keys_.begin(), keys_.end(), current_) != keys_.end()) return Value::object(objects_[current_]);
  bool named = library.isText() && !rt::chars::trim(library.asString()).empty();
  Value made = vxnewobj(className, named ? library : Value());
  if (made.type() == rt::Type::Object && !made.isNull() && made.asObject()) {
    objects_[current_] = made.asObject();
    keys_.push_back(current_);
  }
  return made;
}

void objectcollection::scanandexecute(std::string_view operation, bool onCollection) {
  for (size_t i = 0; i < keys_.size();) {
    const std::string visiting = keys_[i];
    current_ = visiting;
    auto it = objects_.find(visiting);
    if (it != objects_.end() && it->second) {
      Value result;
      rt::ObjectRef member = it->second;
      if (onCollection)
        callMethod(operation, {Value::object(member)}, result);
      else
        member->callMethod(operation, {}, result);
    }
    // A member taken out moves the later keys up: the key now in this place is the next to visit.
    if (i < keys_.size() && keys_[i] == visiting) ++i;
  }
  current_.clear();
}

void objectcollection::releasemember(const Value& member) {
  objects_.erase(current_);
  if (member.type() == rt::Type::Object && !member.isNull() && member.asObject()) {
    Value result;
    member.asObject()->callMethod("Release", {}, result);
  }
  keys_.erase(std::remove(keys_.begin(), keys_.end(), current_), keys_.end());
}

void objectcollection::Destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  scanandexecute("releasemember", true);
  keys_.clear();
  objects_.clear();
}

bool objectcollection::getProperty(std::string_view name, Value& out) const {
  std::string n = upper(name);
  if (n == "COBJECTPREFIX") out = Value::text(prefix_);
  else if (n == "CCURRENTOBJECTPROPERTY") out = Value::text(current_);
  else if (n == "AOBJECTS") out = keys_.empty() ? Value::logical(false) : Value::text(keys_.front());
  else return false;
  return true;
}

bool objectcollection::setProperty(std::string_view name, const Value& v) {
  std::string n = upper(name);
  if (n == "COBJECTPREFIX" && v.isText()) prefix_ = v.asString();
  else if (n == "CCURRENTOBJECTPROPERTY" && v.isText()) current_ = v.asString();
  else return false;
  return true;
}

bool objectcollection::callMethod(std::string_view name, const std::vector<Value>& args, Value& result) {
  auto arg = [&](size_t i) { return i < args.size() ? args[i] : Value(); };
  std::string m = upper(name);
  result = Value::logical(true);
  if (m == "GET") {
    result = get(arg(0).isText() ? arg(0).asString() : std::string(), arg(1));
  } else if (m == "SCANANDEXECUTE") {
    Value flag = arg(1);
    scanandexecute(arg(0).isText() ? arg(0).asString() : std::string(),
                   flag.type() == rt::Type::Logical && flag.asLogical());
  } else if (m == "RELEASEMEMBER") {
    releasemember(arg(0));
  } else if (m == "DESTROY") {
    Destroy();
  } else {
    return false;
  }
  return true;
}

namespace {
const ClassRegistrar registrar("objectcollection", "",
                               [](ObjectArgs&) -> rt::ObjectRef { return std::make_shared<objectcollection>(); });
}  // namespace

}  // namespace shell
