#include "shell/memvars.h"

#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/text.h"

namespace shell {

void Adj_FltVars() {
  rt::Names& names = rt::current().names();
  rt::Variable* keys = names.find("flt_key");
  if (!keys || !keys->isArray()) return;
  size_t count = keys->array->size();
  if (count == 0) return;
  rt::Variable* values = names.find("flt_dval");
  bool filled = values && values->isArray() && values->array->size() >= count &&
                values->array->at(1).type() != rt::Type::Logical;
  if (filled) return;
  rt::Array& dval = names.dimension("flt_dval", count);
  for (auto& v : dval.items())
    if (v.isEmptyValue()) v = rt::Value::text("");
}

void vx_savmvar(rt::Array& values) {
  rt::Names& names = rt::current().names();
  const auto& fields = rt::session().current().table().fields();
  for (size_t i = 0; i < fields.size(); ++i) values.at(i + 1) = names.value(fields[i].name);
}

void vx_rstmvar(const rt::Array& values) {
  rt::Names& names = rt::current().names();
  const auto& fields = rt::session().current().table().fields();
  for (size_t i = 0; i < fields.size(); ++i) names.assign(fields[i].name, values.at(i + 1));
}

std::string GetDescription(std::string_view alias) {
  rt::WorkArea* joins = rt::session().find("Rpt_Join");
  if (!joins || !joins->used()) return std::string(alias);
  std::string key = text::upper(text::trimAll(alias));
  int alias1 = joins->field("alias1"), desc = joins->field("alias1desc");
  bool atEnd = joins->eof();
  uint32_t recno = joins->recno();
  std::string found(alias);
  joins->forEach(rt::RecordScope::all(), {}, {}, [&] {
    if (text::upper(text::trimAll(joins->get(alias1).asString())) != key) return true;
    found = std::string(text::trimAll(joins->get(desc).asString()));
    return false;
  });
  if (!atEnd) {
    joins->goTo(recno);
  } else if (joins->goBottom(), !joins->eof()) {
    joins->skip(1);
  }
  return found;
}

}  // namespace shell
