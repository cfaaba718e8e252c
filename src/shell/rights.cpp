#include "shell/rights.h"

#include <array>

namespace shell {

namespace {

constexpr std::array<std::string_view, 26> kRights = {
    "chgdir",  "editrpt", "editfrx", "execute", "union",   "expbldr", "helpwrt", "comment", "pickfrx",
    "unselct", "exclude", "prtrdef", "ditemok", "parens",  "grpopt",  "pkpref",  "startup", "topten",
    "batchb",  "sql",     "brkopt",  "advaar",  "modjoin", "chgsty",  "import",  "export",
};

}  // namespace

std::span<const std::string_view> overridableRights() {
  return kRights;
}

std::vector<RightOverride> userRightOverrides(const UserValue& user) {
  std::vector<RightOverride> out;
  std::optional<rt::Value> overrides = user("lg_ovrpriv");
  if (!overrides || overrides->type() != rt::Type::Logical || !overrides->asLogical()) return out;
  for (std::string_view right : kRights) {
    std::optional<rt::Value> v = user("lg_" + std::string(right));
    if (v) out.push_back({"pf_" + std::string(right), *v});
  }
  return out;
}

}  // namespace shell
