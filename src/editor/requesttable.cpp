/*
 * Gives access to the open request table, its current row and lock, and looks requests up by name.
 * requestRow builds on requestTable, so one null check covers both a closed table and one standing
 * past its last row.
 */
#include "editor/requesttable.h"

#include "runtime/expr/chars.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"

namespace editor {

rt::WorkArea* requestTable() {
  rt::WorkArea* a = rt::session().find("Rpt_Rqst");
  return a && a->used() ? a : nullptr;
}

rt::WorkArea* requestRow() {
  rt::WorkArea* a = requestTable();
  return a && !a->eof() ? a : nullptr;
}

void selectRequestTable() {
  if (rt::WorkArea* a = requestTable()) rt::session().select(a->number());
}

void releaseRequestLock() {
  if (rt::WorkArea* a = requestRow(); a && a->isRLocked(a->recno())) a->unlock(a->recno());
}

StoredRequest findStoredRequest(std::string_view name) {
  StoredRequest found;
  rt::WorkArea* table = requestTable();
  if (!table) return found;
  auto text = [&](const char* field) {
    const rt::Value v = table->get(field);
    return v.isText() && !v.isNull() ? std::string(rt::chars::trim(v.asString())) : std::string();
  };
  const std::string wanted = rt::chars::upper(rt::chars::trim(name));
  // The scan moves the table and lifts its filter, so position and filter are noted first and put
  // back whether or not a match was found.
  const uint32_t at = table->recno();
  const bool atEnd = table->eof();
  const rt::Condition filter = table->filter();
  table->setFilter({});
  for (table->goTop(); !table->eof(); table->skip())
    if (rt::chars::upper(text("rq_name")) == wanted) {
      found = {table->recno(), text("rq_desc"), text("rq_user")};
      break;
    }
  table->setFilter(filter);
  // goTo is used only for a row number from 1 to the record count; a table that stood at its end
  // goes to place() instead.
  if (!atEnd && at >= 1 && at <= table->table().recordCount())
    table->goTo(at);
  else
    table->place(0, false);
  return found;
}

}  // namespace editor
