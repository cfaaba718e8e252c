// The upgrades that add one column to a table: a report set's folder table, the run queue.
#include <filesystem>

#include "systables/upgrade.h"

namespace systables {

namespace {

struct AddedColumn {
  const char *alias, *prompt, *failure, *title, *name;
  char type;
  int width;
};

bool addColumn(UpgradeTables& tables, const std::string& fileArg, ConvertedFiles& done, const AddedColumn& c) {
  std::string file = fileArg;
  while (!file.empty() && file.back() == ' ') file.pop_back();
  while (!file.empty() && file.front() == ' ') file.erase(file.begin());
  std::error_code ec;
  if (file.empty() || !std::filesystem::exists(file, ec)) return true;
  if (done.converted(file)) return true;
  if (!tables.openExclusive(c.alias, file, c.prompt)) {
    tables.message(c.failure);
    return false;
  }
  FieldList fields = tables.structure(c.alias);
  // Rows kept from before get the new column empty.
  if (fields.addField(c.name, c.type, c.width)) {
    if (!tables.rebuild(c.alias, fields, c.title)) return false;
    tables.reindex(c.alias);
  }
  return true;
}

}  // namespace

bool upgradeFolderTable(UpgradeTables& tables, const std::string& folderFile, ConvertedFiles& done) {
  // An empty mark reads as "All".
  return addColumn(tables, folderFile, done,
                   {"REQ_TREE", "Find the Request Groups file:", "Could not open Request Groups file - UP",
                    "Request Groups", "GRP_AVAIL", 'C', 15});
}

bool upgradeQueueTable(UpgradeTables& tables, const std::string& queueFile, ConvertedFiles& done) {
  return addColumn(tables, queueFile, done,
                   {"VXQUEUE", "Find the run queue file:", "Could not open the run queue - UP", "Run Queue", "CGROUP",
                    'C', 30});
}

}  // namespace systables
