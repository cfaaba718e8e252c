/*
 * Cuts the clause held in gcusritmfilter out of the filter text of Rpt_Ditem, and registers the
 * routine as a function of the runtime.
 */
#include "reqmgr/itemfilter.h"

#include <string>

#include "runtime/functions.h"
#include "runtime/session/session.h"
#include "shell/text.h"
#include "shell/values.h"

namespace reqmgr {

void ResetDIFlt() {
  const std::string clause = shell::textSetting("gcusritmfilter", ".T.");
  rt::Session& s = rt::session();
  rt::WorkArea* items = s.find("Rpt_Ditem");
  if (shell::text::trimAll(clause) != ".T." && items) {
    const std::string part = ".AND.((" + clause + "))";
    std::string filter = items->filter().text;
    bool changed = false;
    // The search is for the exact text: with the clause "DEPT=1", "A=2.AND.((DEPT=1))" becomes
    // "A=2". It resumes at the cut, so a repeated clause goes too.
    for (size_t at = filter.find(part); at != std::string::npos; at = filter.find(part, at)) {
      filter.erase(at, part.size());
      changed = true;
    }
    if (changed) {
      const int former = s.selected();
      s.select(items->number());  // a filter is set in its own work area
      try {
        // An empty remainder sets an empty condition. If setFilter throws, the former work area is
        // selected again and gcusritmfilter keeps its clause.
        items->setFilter(shell::text::trimAll(filter).empty() ? rt::Condition{} : rt::Condition::fromText(filter));
      } catch (...) {
        s.select(former);
        throw;
      }
      s.select(former);
    }
  }
  shell::setSetting("gcusritmfilter", rt::Value::text(".T."));
}

namespace {
const rt::FunctionRegistrar registrar{
    {"ResetDIFlt", 0, 0,
     [](std::vector<rt::CallArg>&) {
       ResetDIFlt();
       return rt::Value::logical(true);
     }},
};
}  // namespace

}  // namespace reqmgr
