// SCATTER and GATHER: the current record to named values or an array, and back.

#include "runtime/error.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"

namespace rt {

namespace {

// The fields a SCATTER or GATHER takes: the named ones, or every field; memo fields only with MEMO.
std::vector<int> chosenFields(WorkArea& a, const std::vector<std::string>& names, bool memo) {
  std::vector<int> out;
  Table& t = a.table();
  if (!names.empty()) {
    for (const auto& n : names) out.push_back(a.field(n));
    return out;
  }
  for (int i = 0; i < t.fieldCount(); ++i) {
    char type = t.fields()[static_cast<size_t>(i)].type;
    if (!memo && (type == 'M' || type == 'G')) continue;
    out.push_back(i);
  }
  return out;
}

Value fieldOrBlank(WorkArea& a, int f, bool blank) {
  if (!blank && !a.eof()) return a.get(f);
  const FieldDef& d = a.table().fields()[static_cast<size_t>(f)];
  Value v = a.table().get(a.table().blankRecord().data(), f);
  if (v.isNull()) v = Value::emptyOf(v.type());
  if (d.type == 'C') v = Value::text(std::string(static_cast<size_t>(d.width), ' '));
  return v;
}

}  // namespace

void WorkArea::scatterToNames(const std::vector<std::string>& fields, bool memo, bool blank) {
  Names& names = session_.runtime().names();
  for (int f : chosenFields(*this, fields, memo)) names.assign(table_->fields()[static_cast<size_t>(f)].name, fieldOrBlank(*this, f, blank));
}

void WorkArea::gatherFromNames(const std::vector<std::string>& fields, bool memo) {
  Names& names = session_.runtime().names();
  std::vector<std::pair<int, Value>> values;
  for (int f : chosenFields(*this, fields, memo)) {
    const std::string& n = table_->fields()[static_cast<size_t>(f)].name;
    // A field with no value of its name keeps what it holds.
    if (names.exists(n)) values.emplace_back(f, names.value(n));
  }
  replace(values);
}

Array WorkArea::scatterToArray(const std::vector<std::string>& fields, bool memo, bool blank) {
  auto chosen = chosenFields(*this, fields, memo);
  Array a(chosen.size(), 0);
  for (size_t i = 0; i < chosen.size(); ++i) a.at(i + 1) = fieldOrBlank(*this, chosen[i], blank);
  return a;
}

void WorkArea::gatherFromArray(const Array& a, const std::vector<std::string>& fields, bool memo) {
  auto chosen = chosenFields(*this, fields, memo);
  std::vector<std::pair<int, Value>> values;
  // Elements fill the fields in order; extra elements are left out, missing ones leave fields as they are.
  for (size_t i = 0; i < chosen.size() && i < a.size(); ++i) values.emplace_back(chosen[i], a.items()[i]);
  replace(values);
}

}  // namespace rt
