#include "shell/types.h"

#include <utility>

#include "runtime/functions.h"
#include "shell/registry.h"
#include "shell/text.h"

namespace shell {

namespace {

const std::pair<const char*, const char*> kTypes[] = {
    {"C", "Character"}, {"N", "Numeric"}, {"T", "DateTime"}, {"D", "Date"},
    {"L", "Logical"},   {"M", "Memo"},    {"G", "General"},
};

}  // namespace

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
const rt::FunctionRegistrar registrar{
    {"ExpandType", 1, 1, [](std::vector<rt::CallArg>& a) { return rt::Value::text(ExpandType(textArg(a, 0))); }},
};
}  // namespace

}  // namespace shell
