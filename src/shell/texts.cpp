#include "shell/texts.h"

#include <algorithm>
#include <vector>

#include "runtime/error.h"
#include "runtime/expr/format.h"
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
  if (!number.isNumeric()) throw rt::Error(rt::err::InvalidArgument);
  if (width < 0) width = 10;
  if (decimals < 0) decimals = 0;
  if (width > 255 || decimals > 18) throw rt::Error(rt::err::InvalidArgument);
  return rt::strNumber(number.asNumber(), width, decimals, ".");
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
const rt::PureFunctionRegistrar registrar{
    {"Stripquotes", 1, 1, [](std::vector<rt::CallArg>& a) { return rt::Value::text(Stripquotes(textArg(a, 0))); }},
    {"stripalias", 1, 1, [](std::vector<rt::CallArg>& a) { return rt::Value::text(stripalias(textArg(a, 0))); }},
    {"fnMDY", 1, 1, [](std::vector<rt::CallArg>& a) { return rt::Value::text(fnMDY(a[0].value)); }},
    {"AddPictFn", 2, 2,
     [](std::vector<rt::CallArg>& a) { return rt::Value::text(AddPictFn(textArg(a, 0), textArg(a, 1))); }},
};
}  // namespace

}  // namespace shell
