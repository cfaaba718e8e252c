/*
 * Stores the page name that belongs to a page number in ed_optbtn, sets rq_optbtn, and registers
 * this as a runtime function.
 */
#include "reqmgr/menubtn.h"

#include <string>

#include "runtime/functions.h"
#include "runtime/runtime.h"
#include "shell/text.h"
#include "shell/values.h"

namespace reqmgr {

namespace {

// The current request is a cross-tab: its type begins with the cross-tab word lb_xtab or with "Cross".
bool crossTab() {
  const std::string type = shell::text::upper(shell::text::trimAll(shell::textSetting("rq_reqtype")));
  const std::string word = shell::text::upper(shell::text::trimAll(shell::textSetting("lb_xtab", "Cross-Tab")));
  // The test for an empty word is needed because an empty prefix matches every type, which would
  // make each request a cross-tab.
  return (!word.empty() && type.rfind(word, 0) == 0) || type.rfind("CROSS", 0) == 0;
}

}  // namespace

bool rq_menubtn(int page) {
  static constexpr const char* kPages[] = {"REQMGR", "FIELD", "FILTER", "SORT", "OUTPUT"};
  rt::Names& names = rt::current().names();
  // The range test also guards the array: page 3 reads kPages[2], "FILTER".
  if (page >= 1 && page <= 5 && !(page == 4 && crossTab()))
    names.assign("ed_optbtn", rt::Value::text(kPages[page - 1]));
  names.assign("rq_optbtn", rt::Value::text("EDIT..."));
  return true;
}

namespace {
const rt::FunctionRegistrar registrar{
    {"rq_menubtn", 1, 1,
     [](std::vector<rt::CallArg>& a) {
       // An argument that is not a number becomes page 0, which leaves ed_optbtn alone; 2.9 is cut
       // to 2.
       return rt::Value::logical(rq_menubtn(a[0].value.isNumeric() ? static_cast<int>(a[0].value.asNumber()) : 0));
     }},
};
}  // namespace

}  // namespace reqmgr
