/*
 * Keeps a request's lines in one vector and serves them by line number and by name. Reads go
 * through item(), which turns an odd number into a line that exists, while moveLine refuses such
 * numbers. removeAt and insertAt do the position arithmetic for moveLine and for derived
 * collections. Property and method names not handled here are passed on to vkelinfo.
 */
#include "model/crqstcollections.h"

#include "model/classes.h"
#include "shell/newobj.h"

namespace model {

namespace {

// A line number from a value: 0 for anything that is not a positive number.
size_t lineNumber(const rt::Value& n) {
  if (!n.isNumeric() || n.isNull() || n.asNumber() < 1) return 0;
  return static_cast<size_t>(n.asNumber());
}

}  // namespace

void crqstcollections::Init(const rt::ObjectRef& app, const rt::ObjectRef& request) {
  vkelinfo::Init("", app);
  request_ = request;
}

rt::Value crqstcollections::item(const rt::Value& nValue) const {
  // Leaving here while empty means that both entry 1 and pastEnd() name an existing line below.
  if (lines_.empty()) return rt::Value::logical(false);
  size_t n = lineNumber(nValue);
  if (n == 0)
    n = 1;
  else if (n > lines_.size())
    n = pastEnd();
  return objectValue(line(n));
}

rt::ObjectRef crqstcollections::Items(const rt::Value& n) {
  rt::Value v = item(n);
  return v.type() == rt::Type::Object ? v.asObject() : nullptr;
}

bool crqstcollections::removeAt(size_t n) {
  if (n < 1 || n > lines_.size()) return false;
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(n - 1));
  return true;
}

void crqstcollections::insertAt(size_t n, rt::ObjectRef l) {
  // Out-of-range positions are pulled in: with four lines, 9 becomes 5, which appends.
  if (n < 1) n = 1;
  if (n > lines_.size() + 1) n = lines_.size() + 1;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(n - 1), std::move(l));
}

rt::ObjectRef crqstcollections::newLine() const {
  rt::Value made = shell::vxnewobj(cObject(), rt::Value::text(""));
  return made.type() == rt::Type::Object ? made.asObject() : nullptr;
}

bool crqstcollections::moveLine(const rt::Value& from, const rt::Value& to,
                                const std::vector<std::string_view>& names,
                                const std::function<void(const rt::ObjectRef&)>& prepare) {
  // Unlike item(), a number outside the lines gives 0 here, so a move never falls back to another
  // line.
  auto position = [&](const rt::Value& v) -> size_t {
    if (!v.isNumeric() || v.isNull() || v.asNumber() < 1 || v.asNumber() > static_cast<double>(Count())) return 0;
    return static_cast<size_t>(v.asNumber());
  };
  size_t f = position(from), t = position(to);
  if (f == 0 || t == 0) return false;
  rt::ObjectRef old = line(f);
  std::vector<std::pair<std::string_view, rt::Value>> values;
  for (std::string_view p : names) {
    rt::Value v;
    if (old->getProperty(p, v)) values.emplace_back(p, v);
  }
  // The new line is made before the old one is taken out, so a failure leaves the collection
  // unchanged.
  rt::ObjectRef fresh = newLine();
  if (!fresh) return false;
  removeAt(f);
  if (prepare) prepare(fresh);
  for (const auto& [p, v] : values) fresh->setProperty(p, v);
  // `t` counts positions after the removal: moving 1 to 3 in 1, 2, 3, 4 gives 2, 3, 1, 4.
  insertAt(t, fresh);
  return true;
}

bool crqstcollections::getProperty(std::string_view name, rt::Value& out) const {
  if (isName(name, "Request")) {
    out = objectValue(request_.lock());
    return true;
  }
  return vkelinfo::getProperty(name, out);
}

bool crqstcollections::setProperty(std::string_view name, const rt::Value& v) {
  if (isName(name, "Request")) {
    // A value that is not an object clears the link to the request.
    request_ = v.type() == rt::Type::Object ? v.asObject() : nullptr;
    return true;
  }
  return vkelinfo::setProperty(name, v);
}

bool crqstcollections::callMethod(std::string_view name, const std::vector<rt::Value>& args,
                                  rt::Value& result) {
  if (isName(name, "Items") || isName(name, "GetItem")) {
    result = item(argAt(args, 0));  // a second argument has no effect
    return true;
  }
  if (isName(name, "Init")) {
    Init(objectArg(args, 0), objectArg(args, 1));
    result = rt::Value::logical(true);
    return true;
  }
  return vkelinfo::callMethod(name, args, result);
}

}  // namespace model
