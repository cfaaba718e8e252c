#include "shell/texts.h"

#include <algorithm>
#include <vector>

#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/value/date.h"
#include "shell/registry.h"
#include "shell/text.h"

namespace shell {

namespace {

// Calls a function of the expression language's library.
rt::Value callFunction(std::string_view name, std::vector<rt::CallArg> args) {
  const rt::FunctionInfo* fn = rt::functions().find(name);
  if (!fn) throw rt::Error(rt::err::NotAvailable);
  return fn->fn(args);
}

rt::CallArg arg(rt::Value v) { return rt::CallArg{std::move(v), nullptr, {}}; }

// Sets one SET switch for as long as it lives, and back again afterwards.
template <class T>
class TemporarySet {
 public:
  TemporarySet(T& field, T value) : field_(field), saved_(field) { field_ = std::move(value); }
  ~TemporarySet() { field_ = std::move(saved_); }
  TemporarySet(const TemporarySet&) = delete;
  TemporarySet& operator=(const TemporarySet&) = delete;

 private:
  T& field_;
  T saved_;
};

}  // namespace

std::string Stripquotes(std::string_view text) {
  std::string_view t = text::trimAll(text);
  if (t.size() < 2) return std::string(t);
  char first = t.front(), last = t.back();
  bool quoted = (first == '"' || first == '\'' || first == '[' || first == ']') && (last == first || (first == '[' && last == ']'));
  return std::string(quoted ? t.substr(1, t.size() - 2) : t);
}

std::string stripalias(std::string_view expression) {
  size_t dot = expression.find('.');
  if (dot != std::string_view::npos) return std::string(expression.substr(dot + 1));
  size_t arrow = expression.find("->");
  if (arrow != std::string_view::npos) return std::string(expression.substr(arrow + 2));
  return std::string(expression);
}

std::string AddPictFn(std::string_view picture, std::string_view code) {
  if (!picture.empty() && picture.front() == '@') return "@" + std::string(code) + std::string(picture.substr(1));
  return "@" + std::string(code) + " " + std::string(picture);
}

std::string TRUNCATE(std::string_view text, std::string_view face, double size, std::string_view style,
                     double width) {
  rt::Font font{std::string(face), size, std::string(style)};
  rt::Host& host = rt::current().host();
  double average = std::max(1, host.averageCharWidth(font));
  std::string out(text);
  while (!out.empty() && host.textWidth(out, font) / average > width)
    out.resize(text::byteOffsetOf(out, text::charCount(out) - 1));
  return out;
}

std::string STRPOINT(const rt::Value& number, int width, int decimals) {
  TemporarySet<std::string> point(rt::current().sets().point, ".");
  std::vector<rt::CallArg> args{arg(number)};
  if (width >= 0) args.push_back(arg(rt::Value::number(width)));
  if (width >= 0 && decimals >= 0) args.push_back(arg(rt::Value::number(decimals)));
  return callFunction("STR", std::move(args)).asString();
}

std::string fnMDY(const rt::Value& date) {
  if (date.type() != rt::Type::Date && date.type() != rt::Type::DateTime) throw rt::Error(rt::err::InvalidArgument);
  int32_t jd = date.type() == rt::Type::Date ? date.julianDay() : rt::julianOf(date.millis());
  if (date.isNull() || jd == 0) return {};
  rt::Ymd d = rt::ymdFromJulian(jd);
  std::string day = std::to_string(d.day);
  if (day.size() < 2) day.insert(0, "0");
  std::string month = callFunction("CMONTH", {arg(rt::Value::date(jd))}).asString();
  return month + " " + day + ", " + std::to_string(d.year);
}

namespace {
const rt::FunctionRegistrar registrar{
    {"Stripquotes", 1, 1, [](std::vector<rt::CallArg>& a) { return rt::Value::text(Stripquotes(textArg(a, 0))); }},
    {"stripalias", 1, 1, [](std::vector<rt::CallArg>& a) { return rt::Value::text(stripalias(textArg(a, 0))); }},
    {"AddPictFn", 2, 2,
     [](std::vector<rt::CallArg>& a) { return rt::Value::text(AddPictFn(textArg(a, 0), textArg(a, 1))); }},
};
}  // namespace

}  // namespace shell
