/*
 * Looks up one text field of a data item by scanning the Rpt_Ditem work area for its name,
 * ignoring case and outer blanks. Counts are answered from a setting before any work area is
 * touched. The scan moves the record pointer, so the position and the selected work area are noted
 * first and put back at the end.
 */
#include "layout/vxotpict.h"

#include "layout/genvalues.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/netuse.h"
#include "shell/text.h"
#include "shell/values.h"

namespace layout {

using namespace gen;
using shell::text::trimAll;
using shell::text::upper;

std::string vxotpict(std::string_view aggregate, std::string_view itemName, std::string_view fieldArg) {
  std::string field = upper(trimAll(fieldArg));
  if (field.empty()) field = "RDI_OTPICT";
  if (same(aggregate, "Count")) return field == "RDI_OTPICT" ? shell::textSetting("pg_cntoutpict", "999,999") : "";
  rt::Session& s = rt::session();
  rt::WorkArea* items = s.find("Rpt_Ditem");
  if (!items) return "";
  const int former = s.selected();
  // At end of file the position is noted as one past the last record, for example 13 for a table
  // of 12.
  const int64_t record = items->eof() ? static_cast<int64_t>(items->table().recordCount()) + 1
                                      : static_cast<int64_t>(items->recno());
  std::string result;
  bool found = false;
  const std::string wanted = upper(trimAll(itemName));
  for (items->goTop(); !items->eof() && !found; ) {
    // A match does not skip, so the work area still stands on the found record when its fields are
    // read below.
    if (upper(trimAll(items->get("rdi_name").asString())) == wanted) found = true;
    else items->skip();
  }
  if (found) {
    const bool numeric = upper(textOf(items->get("rdi_fldtyp"))) == "N";
    // Applies only when the picture itself is asked for; with "," as separator the result is
    // "999,999,999".
    if (field == "RDI_OTPICT" && numeric && trimAll(textOf(items->get("rdi_otpict"))).empty()) {
      const std::string sep = rt::current().sets().separator;
      result = "999" + sep + "999" + sep + "999";
    } else if (items->table().fieldIndex(field) >= 0) {
      rt::Value v = items->get(field);
      result = v.isText() ? std::string(trimAll(v.asString())) : "";
    }
  }
  // vxgorecn is given only a record number, so Rpt_Ditem has to be selected before the call and
  // the former area after it.
  s.select(items->number());
  shell::vxgorecn(record);
  if (former > 0) s.select(former);
  return result;
}

}  // namespace layout
