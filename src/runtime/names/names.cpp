/*
 * Keeps program variables by upper-cased name, each name with a stack of entries whose newest
 * usable one is in force. Entering a call pushes a frame, and the Frame object's end pops it along
 * with the private and local entries made there, so hidden outer variables show again. Lookups go
 * through findEntry, which lets privates be seen from deeper frames but locals only from their
 * own. An entry can exist undefined: find treats it as absent, yet it still hides older ones of
 * its name.
 */
#include "runtime/names/names.h"

#include <algorithm>

#include "runtime/error.h"

namespace rt {

// Changes ASCII letters only, so other bytes stay as they are whatever the locale.
std::string upperName(std::string_view name) {
  std::string s(name);
  for (auto& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Pops the top frame, whichever that is, so Frame objects must end in the reverse order of their
// making.
Names::Frame::~Frame() {
  if (names_) names_->popFrame();
}

// Frame 0 is the base that popFrame refuses to remove, so frames_.size() - 1 is always a valid
// index.
Names::Names() { frames_.emplace_back(); }

Names::Frame Names::pushFrame() {
  frames_.emplace_back();
  return Frame(this);
}

void Names::popFrame() {
  if (frames_.size() <= 1) return;
  size_t frame = frames_.size() - 1;
  for (const auto& key : frames_.back()) {
    auto it = table_.find(key);
    // The name may be gone already, through release or because the frame lists it twice.
    if (it == table_.end()) continue;
    auto& stack = it->second;
    stack.erase(std::remove_if(stack.begin(), stack.end(),
                               [&](const Entry& e) { return e.scope != Scope::Public && e.frame == frame; }),
                stack.end());
    if (stack.empty()) table_.erase(it);
  }
  frames_.pop_back();
}

Names::Entry* Names::findEntry(std::string_view name) {
  auto it = table_.find(upperName(name));
  if (it == table_.end()) return nullptr;
  size_t current = frames_.size() - 1;
  for (auto e = it->second.rbegin(); e != it->second.rend(); ++e) {
    if (e->scope == Scope::Local && e->frame != current) continue;
    return &*e;
  }
  return nullptr;
}

const Names::Entry* Names::findEntry(std::string_view name) const {
  return const_cast<Names*>(this)->findEntry(name);
}

Variable* Names::find(std::string_view name) {
  Entry* e = findEntry(name);
  return e && e->defined ? &e->var : nullptr;
}

const Variable* Names::find(std::string_view name) const { return const_cast<Names*>(this)->find(name); }

Scope Names::scopeOf(std::string_view name) const {
  const Entry* e = findEntry(name);
  return e ? e->scope : Scope::Private;
}

const Value& Names::value(std::string_view name) const {
  const Variable* v = find(name);
  if (!v) throw Error(err::VariableNotFound, upperName(name));
  if (v->isArray()) return v->array->at(1);
  return v->value;
}

// The returned reference points into the name's vector, so it holds only until that stack next
// changes. A private starts undefined, the other scopes start as false.
Names::Entry& Names::create(std::string_view name, Scope scope) {
  std::string key = upperName(name);
  auto& stack = table_[key];
  size_t frame = scope == Scope::Public ? 0 : frames_.size() - 1;
  Entry entry{scope, frame, scope != Scope::Private, Variable{Value::logical(false), nullptr}};
  if (scope == Scope::Public) {
    // A public goes to the bottom, so existing privates and locals keep hiding it, and it is not
    // listed in frames_ because no pop may remove it.
    stack.insert(stack.begin(), std::move(entry));
    return stack.front();
  }
  frames_.back().push_back(key);
  stack.push_back(std::move(entry));
  return stack.back();
}

void Names::assign(std::string_view name, Value v) {
  Entry* e = findEntry(name);
  if (!e) e = &create(name, Scope::Private);
  // Assigning to an array fills its elements and leaves it an array.
  if (e->defined && e->var.isArray()) {
    e->var.array->fill(v);
    return;
  }
  e->defined = true;
  e->var.value = std::move(v);
}

void Names::declarePublic(std::string_view name) {
  auto it = table_.find(upperName(name));
  if (it != table_.end())
    for (auto& e : it->second)
      if (e.scope == Scope::Public) return;  // already public: keeps its value
  create(name, Scope::Public);
}

void Names::declarePrivate(std::string_view name) {
  Entry* e = findEntry(name);
  if (e && e->scope == Scope::Private && e->frame == frames_.size() - 1) return;
  create(name, Scope::Private);
}

void Names::declareLocal(std::string_view name) {
  Entry* e = findEntry(name);
  // No frame check is needed, since findEntry skips other frames' locals. Unlike a repeated
  // private, a repeated local is reset.
  if (e && e->scope == Scope::Local) {
    e->var = Variable{Value::logical(false), nullptr};
    return;
  }
  create(name, Scope::Local);
}

Array& Names::dimension(std::string_view name, size_t rows, size_t cols) {
  Entry* e = findEntry(name);
  if (!e) e = &create(name, Scope::Private);
  e->defined = true;
  if (e->var.isArray()) {
    e->var.array->redimension(rows, cols);
  } else {
    e->var.array = std::make_shared<Array>(rows, cols);
    e->var.value = Value();
  }
  return *e->var.array;
}

Array& Names::array(std::string_view name) {
  Variable* v = find(name);
  if (!v) throw Error(err::VariableNotFound, upperName(name));
  if (!v->isArray()) throw Error(err::NotAnArray, upperName(name));
  return *v->array;
}

void Names::release(std::string_view name) {
  auto it = table_.find(upperName(name));
  if (it == table_.end()) return;
  Entry* e = findEntry(name);
  if (!e) return;
  auto& stack = it->second;
  // Only the entry in force goes, so the next older one becomes visible. The subtraction relies on
  // findEntry having searched this same vector.
  stack.erase(stack.begin() + (e - stack.data()));
  if (stack.empty()) table_.erase(it);
}

void Names::releaseLike(std::string_view pattern, bool except) {
  // Works on a copied list because release changes table_. With `except` and pattern "A*", AB
  // stays and C is released.
  for (const auto& name : visible("*"))
    if (like(pattern, name) != except) release(name);
}

void Names::emptyLike(std::string_view pattern) {
  for (const auto& name : visible(pattern)) {
    Entry* e = findEntry(name);
    if (e && e->scope == Scope::Private && e->frame > 0) {
      // The emptied private stays in its frame, still hides outer variables of its name, and is
      // reused by a later assign.
      e->defined = false;
      e->var = Variable{Value::logical(false), nullptr};
    } else {
      release(name);
    }
  }
}

std::vector<std::string> Names::visible(std::string_view pattern) const {
  std::vector<std::string> out;
  for (const auto& [key, stack] : table_) {
    (void)stack;
    if (like(pattern, key) && find(key)) out.push_back(key);
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool Names::like(std::string_view pattern, std::string_view name) {
  // Iterative wildcard match with backtracking on the last '*'.
  auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || up(pattern[p]) == up(name[n]))) {
      ++p, ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      // Lets the last '*' take one more character and retries. For "A*C" and "ABCC", the C at
      // index 2 uses up the pattern too early, so mark moves to 3 and the final C matches.
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace rt
