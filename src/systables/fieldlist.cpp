#include "systables/fieldlist.h"

#include <cctype>

namespace systables {

FieldList::FieldList(std::vector<FieldSpec> fields) : fields_(std::move(fields)) {
  for (FieldSpec& f : fields_) f.name = normalName(f.name);
}

FieldList FieldList::of(const TableDef& def) {
  std::vector<FieldSpec> out;
  for (const FieldDef& f : def.fields)
    out.push_back({std::string(f.name), f.type, f.width, f.decimals, f.binary, f.nullable});
  return FieldList(std::move(out));
}

FieldList FieldList::fromListing(const rt::Array& listing) {
  std::vector<FieldSpec> out;
  const size_t cols = listing.cols();
  for (size_t r = 1; r <= listing.rows(); ++r) {
    FieldSpec f;
    f.name = listing.at(r, 1).asString();
    std::string type = listing.at(r, 2).asString();
    f.type = type.empty() ? 'C' : type[0];
    f.width = static_cast<int>(listing.at(r, 3).asNumber());
    f.decimals = static_cast<int>(listing.at(r, 4).asNumber());
    if (cols >= 5) f.nullable = listing.at(r, 5).asLogical();
    if (cols >= 6) f.binary = listing.at(r, 6).asLogical();
    for (size_t c = 7; c <= cols; ++c) f.further.push_back(listing.at(r, c));
    out.push_back(std::move(f));
  }
  FieldList list;
  list.fields_ = std::move(out);  // names as the table stores them
  return list;
}

std::vector<rt::FieldDef> FieldList::fieldDefs() const {
  std::vector<rt::FieldDef> out;
  for (const FieldSpec& f : fields_) {
    rt::FieldDef d;
    d.name = f.name;
    d.type = f.type;
    d.width = f.width;
    d.decimals = f.decimals;
    d.nullable = f.nullable;
    d.binary = f.binary;
    // The last two columns of the full listing: the autoincrement's next value and step.
    if (f.further.size() >= 12) {
      d.autoNext = static_cast<int32_t>(f.further[10].asNumber());
      d.autoStep = static_cast<int>(f.further[11].asNumber());
    }
    out.push_back(std::move(d));
  }
  return out;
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

int FieldList::findExact(std::string_view name) const {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].name == name) return static_cast<int>(i);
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
