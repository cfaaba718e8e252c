#include "shell/dataitem.h"

#include "runtime/session/session.h"
#include "shell/text.h"

namespace shell {

rt::Value dataItemField(std::string_view field) {
  rt::WorkArea* item = rt::session().find("Rpt_Ditem");
  if (!item || item->eof() || item->table().fieldIndex(field) < 0) return {};
  return item->get(field);
}

std::string dataItemText(std::string_view field) {
  rt::Value v = dataItemField(field);
  return v.isText() ? std::string(text::trimAll(v.asString())) : std::string();
}

int dataItemNumber(std::string_view field, int fallback) {
  rt::Value v = dataItemField(field);
  return v.isNumeric() && !v.isNull() ? static_cast<int>(v.asNumber()) : fallback;
}

bool dataItemTakesValue() {
  const rt::Value v = dataItemField("rdi_fltval");
  return v.type() != rt::Type::Logical || v.isNull() || v.asLogical();
}

}  // namespace shell
