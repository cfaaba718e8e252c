/*
 * Keeps properties in a vector, in order of addition, with a map from the upper-case name to the
 * position, so a lookup ignores letter case while the first spelling is kept. Entries are appended
 * and not removed here, so stored positions stay valid. addProperty creates or overwrites, whereas
 * setProperty writes only what exists and answers false otherwise.
 */
#include "model/object.h"

#include "runtime/expr/chars.h"

namespace model {

void DynamicObject::addProperty(std::string_view name, rt::Value value) {
  if (rt::Value* v = findAdded(name)) {
    *v = std::move(value);
    return;
  }
  // The position is taken before the append, so it is the index the new entry gets: 0 for the
  // first property.
  index_.emplace(rt::chars::upper(name), added_.size());
  added_.emplace_back(std::string(name), std::move(value));
}

const rt::Value* DynamicObject::findAdded(std::string_view name) const {
  auto it = index_.find(rt::chars::upper(name));
  return it == index_.end() ? nullptr : &added_[it->second].second;
}

rt::Value* DynamicObject::findAdded(std::string_view name) {
  auto it = index_.find(rt::chars::upper(name));
  return it == index_.end() ? nullptr : &added_[it->second].second;
}

bool DynamicObject::getProperty(std::string_view name, rt::Value& out) const {
  const rt::Value* v = findAdded(name);
  if (!v) return false;
  out = *v;
  return true;
}

bool DynamicObject::setProperty(std::string_view name, const rt::Value& v) {
  rt::Value* p = findAdded(name);
  if (!p) return false;
  *p = v;
  return true;
}

std::string textArg(const std::vector<rt::Value>& args, size_t i) {
  const rt::Value& v = argAt(args, i);
  return v.isText() && !v.isNull() ? v.asString() : std::string();
}

double numberArg(const std::vector<rt::Value>& args, size_t i, double fallback) {
  const rt::Value& v = argAt(args, i);
  return v.isNumeric() && !v.isNull() ? v.asNumber() : fallback;
}

bool isName(std::string_view name, std::string_view member) {
  if (name.size() != member.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char a = name[i], b = member[i];
    // Only ASCII letters are folded, 32 being the distance between the cases; other bytes must
    // match exactly.
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
    if (a != b) return false;
  }
  return true;
}

}  // namespace model
