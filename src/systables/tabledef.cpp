#include "systables/tabledef.h"

#include <algorithm>
#include <cctype>

namespace systables {

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

const FieldDef* TableDef::field(std::string_view fieldName) const {
  int i = fieldIndex(fieldName);
  return i < 0 ? nullptr : &fields[static_cast<size_t>(i)];
}

int TableDef::fieldIndex(std::string_view fieldName) const {
  for (size_t i = 0; i < fields.size(); ++i)
    if (sameName(fields[i].name, fieldName)) return static_cast<int>(i);
  return -1;
}

const TagDef* TableDef::tag(std::string_view tagName) const {
  for (const TagDef& t : tags)
    if (sameName(t.name, tagName)) return &t;
  return nullptr;
}

int TableDef::recordLength() const {
  int n = 1;
  for (const FieldDef& f : fields) n += f.width;
  return n;
}

OpenCheck checkOpen(const TableDef& def, std::span<const std::string> fieldNames, bool upgradeRun) {
  if (!def.identityField.empty() && (fieldNames.empty() || !sameName(fieldNames.front(), def.identityField)))
    return OpenCheck::WrongTable;
  if (!def.newestField.empty() && !upgradeRun &&
      std::none_of(fieldNames.begin(), fieldNames.end(),
                   [&](const std::string& n) { return sameName(n, def.newestField); }))
    return OpenCheck::OlderVersion;
  return OpenCheck::Ok;
}

std::span<const TableDef* const> allTables() {
  static const TableDef* const all[] = {
      &requestTable(),      &dataItemTable(), &relationshipTable(), &preferenceTable(), &printerTable(),
      &systemObjectTable(), &folderTable(),   &styleTable(),        &userTable(),       &messageTable(),
      &helpTable(),         &labelTable(),    &queueTable(),        &batchTable(),      &paperTable(),
  };
  return all;
}

const TableDef* findTable(std::string_view nameAliasOrFile) {
  std::string_view n = nameAliasOrFile;
  if (n.size() > 4 && sameName(n.substr(n.size() - 4), ".dbf")) n.remove_suffix(4);
  for (const TableDef* t : allTables()) {
    std::string_view stem = t->defaultFile.substr(0, t->defaultFile.rfind('.'));
    if (sameName(n, t->name) || sameName(n, t->alias) || sameName(n, stem)) return t;
  }
  return nullptr;
}

}  // namespace systables
