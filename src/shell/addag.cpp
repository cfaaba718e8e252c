#include "shell/addag.h"

#include "runtime/functions.h"
#include "shell/registry.h"
#include "shell/text.h"
#include "shell/values.h"
#include "shell/vocabulary.h"

namespace shell {

namespace {
bool beginsWithNoCase(std::string_view text, std::string_view start) {
  return text::upper(text).rfind(text::upper(start), 0) == 0;
}
}  // namespace

std::string Add_ag(std::string_view key, std::string_view aggregateArg) {
  std::string_view aggregate = text::trimAll(aggregateArg);
  std::string shown;
  if (aggregate.empty() || beginsWithNoCase(aggregate, "*Dict"))
    shown = std::string(key);
  else if (text::upper(aggregate) == "COUNT")
    shown = vxmemloc("Count") + " of " + std::string(text::trimAll(textSetting("lb_count", "records in group")));
  else
    shown = vxmemloc(aggregate) + " of " + std::string(text::trimRight(key));
  const double width = numberSetting("rq_keylen", 28);
  return text::padRight(std::move(shown), width > 0 ? static_cast<size_t>(width) : 0);
}

namespace {
// It only computes a caption.
const rt::PureFunctionRegistrar registrar{
    {"Add_ag", 2, 2,
     [](std::vector<rt::CallArg>& a) { return rt::Value::text(Add_ag(textArg(a, 0), optionalText(a, 1))); }},
};
}  // namespace

}  // namespace shell
