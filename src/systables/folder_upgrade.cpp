// The upgrade of a report set's folder table.
#include <filesystem>

#include "systables/upgrade.h"

namespace systables {

bool upgradeFolderTable(UpgradeTables& tables, const std::string& folderFileArg, ConvertedFiles& done) {
  std::string folderFile = folderFileArg;
  while (!folderFile.empty() && folderFile.back() == ' ') folderFile.pop_back();
  while (!folderFile.empty() && folderFile.front() == ' ') folderFile.erase(folderFile.begin());
  std::error_code ec;
  if (folderFile.empty() || !std::filesystem::exists(folderFile, ec)) return true;
  if (done.converted(folderFile)) return true;
  if (!tables.openExclusive("REQ_TREE", folderFile, "Find the Request Groups file:")) {
    tables.message("Could not open Request Groups file - UP");
    return false;
  }
  FieldList fields = tables.structure("REQ_TREE");
  // Rows kept from before get an empty mark, which the tree reads as "All".
  if (fields.addField("GRP_AVAIL", 'C', 15)) {
    if (!tables.rebuild("REQ_TREE", fields, "Request Groups")) return false;
    tables.reindex("REQ_TREE");
  }
  return true;
}

}  // namespace systables
