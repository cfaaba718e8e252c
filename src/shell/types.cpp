#include "shell/types.h"

#include <utility>

#include "runtime/expr/expr.h"
#include "runtime/functions.h"
#include "shell/netuse.h"
#include "shell/registry.h"
#include "shell/text.h"

namespace shell {

namespace {

const std::pair<const char*, const char*> kTypes[] = {
    {"C", "Character"}, {"N", "Numeric"}, {"T", "DateTime"}, {"D", "Date"},
    {"L", "Logical"},   {"M", "Memo"},    {"G", "General"},
};

}  // namespace

std::string macro_type(std::string_view expression) {
  if (expression.find('(') == std::string_view::npos) return rt::typeOf(expression);
  try {
    return std::string(1, rt::evaluate(expression).typeLetter());
  } catch (const std::exception&) {
    return "U";
  }
}

std::string evalmacro(std::string_view text) {
  if (text.empty() || text.front() != '&') return std::string(text);
  std::string_view expression = text::trimAll(text.substr(1));
  if (macro_type(expression) != "C") return std::string(text);
  return rt::evaluate(expression).asString();
}

std::string ExpandType(std::string_view letter) {
  std::string_view l = text::trimAll(letter);
  for (const auto& [code, name] : kTypes)
    if (l == code) return name;
  return {};
}

void CvtDType(std::string_view name, std::string& result) {
  std::string_view n = text::trimAll(name);
  for (const auto& [code, typeName] : kTypes)
    if (n == typeName) {
      result = typeName;
      return;
    }
  result = "*UNKNOWN*";
}

namespace {
// An expression in the text is evaluated in whatever mode the caller is in.
const rt::PureFunctionRegistrar registrar{
    {"macro_type", 1, 1, [](std::vector<rt::CallArg>& a) { return rt::Value::text(macro_type(textArg(a, 0))); }},
    {"evalmacro", 1, 1, [](std::vector<rt::CallArg>& a) { return rt::Value::text(evalmacro(textArg(a, 0))); }},
    {"evalparens", 1, 1, [](std::vector<rt::CallArg>& a) { return rt::Value::text(evalparens(textArg(a, 0))); }},
    {"ExpandType", 1, 1, [](std::vector<rt::CallArg>& a) { return rt::Value::text(ExpandType(textArg(a, 0))); }},
};
}  // namespace

}  // namespace shell
