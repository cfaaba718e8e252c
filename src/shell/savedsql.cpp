#include "shell/savedsql.h"

#include <filesystem>
#include <optional>

#include "runtime/functions.h"
#include "runtime/runtime.h"
#include "shell/filecase.h"
#include "shell/paths.h"
#include "shell/registry.h"
#include "shell/text.h"
#include "shell/windows.h"

namespace shell {

std::string savedSqlFileName(std::string_view requestName) {
  std::string name = text::upper(text::trimAll(requestName));
  for (char& c : name)
    if (c == '/' || c == '\\' || c == ':') c = '_';
  const unsigned char first = name.empty() ? 0 : static_cast<unsigned char>(name.front());
  const bool leadingX = (first >= '0' && first <= '9') || first == '_';
  return (leadingX ? "X" + name : name + "X") + ".SQL";
}

std::string savedSqlPath(std::string_view requestName) { return AddOutPath(savedSqlFileName(requestName)); }

bool rq_killsql(std::string_view requestName) {
  if (text::trimAll(requestName).empty()) return false;
  const std::string file = savedSqlFileName(requestName);
  rt::current().get<OpenWindows>().close(file);
  std::optional<std::string> found = findFile(AddOutPath(file));
  if (!found) return false;
  std::error_code ec;
  return std::filesystem::remove(*found, ec);
}

namespace {
const rt::FunctionRegistrar registrar{
    {"rq_killsql", 1, 1, [](std::vector<rt::CallArg>& a) { return rt::Value::logical(rq_killsql(optionalText(a, 0))); }},
};
}  // namespace

}  // namespace shell
