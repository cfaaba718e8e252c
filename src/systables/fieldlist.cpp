#include "systables/fieldlist.h"

#include <cctype>

namespace systables {

FieldList::FieldList(std::vector<FieldSpec> fields) : fields_(std::move(fields)) {
  for (FieldSpec& f : fields_) f.name = normalName(f.name);
}

FieldList FieldList::of(const TableDef& def) {
  std::vector<FieldSpec> out;
  for (const FieldDef& f : def.fields)
    out.push_back({std::string(f.name), f.type, f.width, f.decimals, f.binary});
  return FieldList(std::move(out));
}

std::string FieldList::normalName(std::string_view name) {
  std::string n(name.substr(0, 10));
  while (!n.empty() && n.back() == ' ') n.pop_back();
  for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return n;
}

std::vector<std::string> FieldList::names() const {
  std::vector<std::string> out;
  for (const FieldSpec& f : fields_) out.push_back(f.name);
  return out;
}

int FieldList::find(std::string_view name) const {
  std::string n = normalName(name);
  for (size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].name == n) return static_cast<int>(i);
  return -1;
}

bool FieldList::addField(std::string_view name, char type, int width, int decimals, std::string_view after) {
  if (find(name) >= 0) return modField(name, type, width, decimals);
  int pos = after.empty() ? -1 : find(after);
  FieldSpec f{normalName(name), type, width, decimals};
  fields_.insert(pos < 0 ? fields_.end() : fields_.begin() + pos + 1, std::move(f));
  return true;
}

bool FieldList::modField(std::string_view name, char type, int width, int decimals) {
  int i = find(name);
  if (i < 0) return false;
  FieldSpec& f = fields_[static_cast<size_t>(i)];
  if (f.type == type && f.width == width && f.decimals == decimals) return false;
  f.type = type, f.width = width, f.decimals = decimals;
  return true;
}

}  // namespace systables
