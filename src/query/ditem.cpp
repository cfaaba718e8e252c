#include "query/ditem.h"

#include <string>

#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/index/indexes.h"
#include "runtime/session/session.h"
#include "shell/msgsvc.h"
#include "shell/values.h"

namespace query {
namespace {

constexpr std::string_view kMissingKey = "Can't find Data Item  %C1%  in";

void showMissing(const std::string& name) {
  shell::msgsvcverify(kMissingKey, "OK", "Can't find the data item %C1% in the data dictionary.");
  shell::msgsvc(rt::Value::text(std::string(kMissingKey)), rt::Value::text(name));
}

std::string upperTrim(std::string_view s) { return rt::chars::upper(rt::chars::trim(s)); }

}  // namespace

bool find_rpt_ditem(std::string_view name) {
  const std::string wanted = upperTrim(name);
  if (wanted.empty()) return false;
  const std::string count = upperTrim(shell::textSetting("lb_count", "records in group"));
  if (!count.empty() && wanted.starts_with(count)) return true;

  rt::Session& s = rt::session();
  rt::WorkArea* items = s.find("Rpt_Ditem");
  if (!items) {
    showMissing(std::string(rt::chars::trim(name)));
    return false;
  }
  const int former = s.selected();
  bool found = false;
  try {
    // The name order, whose key is the upper-cased name; a seek finds a name that begins with the key,
    // so the row found must be the whole name.
    found = rt::seek(*items, rt::Value::text(wanted), "rdi_name") && !items->eof() &&
            upperTrim(items->get("rdi_name").asString()) == wanted;
    if (!found) items->place(0, false);
  } catch (const rt::Error&) {
    found = false;
  }
  s.select(former);
  if (!found) showMissing(std::string(rt::chars::trim(name)));
  return found;
}

}  // namespace query
