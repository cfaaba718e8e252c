#include "shell/datetran.h"

#include <string>
#include <vector>

#include "runtime/expr/format.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "shell/registry.h"
#include "shell/text.h"

namespace shell {

namespace {

// True for a text of nothing but blanks, or blanks and one kind of date mark ("/" or ".").
bool blankDate(std::string_view s) {
  std::string_view t = text::trimAll(s);
  if (t.empty()) return true;
  return t.find_first_not_of("/ ") == std::string_view::npos || t.find_first_not_of(". ") == std::string_view::npos;
}

// Tells the user what a valid value looks like: the current date and time as text.
void reportUnrecognisedValue() {
  rt::Runtime& run = rt::current();
  rt::WaitRequest notice;
  notice.text = "The filter contains an unrecognized data value. A valid value would appear as " +
                rt::ttoc(run.clock().now(), run.sets());
  run.host().waitWindow(notice);
}

}  // namespace

rt::Value DateTran(std::string_view text) {
  if (blankDate(text)) return rt::Value::date(0);
  return rt::Value::date(rt::ctod(text::trimAll(text), rt::current().sets()));
}

rt::Value DateTimeTran(std::string_view text) {
  if (blankDate(text)) return rt::Value::dateTime(0);
  int64_t millis = rt::ctot(text::trimAll(text), rt::current().sets());
  if (millis == 0) reportUnrecognisedValue();
  return rt::Value::dateTime(millis);
}

namespace {
const rt::PureFunctionRegistrar pureRegistrar{
    {"DateTran", 1, 1, [](std::vector<rt::CallArg>& args) { return DateTran(textArg(args, 0)); }},
};
// An unrecognised value shows a notice.
const rt::FunctionRegistrar registrar{
    {"DateTimeTran", 1, 1, [](std::vector<rt::CallArg>& args) { return DateTimeTran(textArg(args, 0)); }},
};
}  // namespace

}  // namespace shell
