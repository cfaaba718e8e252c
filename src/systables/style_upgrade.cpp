// The upgrade of the layout style table, the last table step of every report set.
#include <filesystem>

#include "systables/upgrade.h"

namespace systables {

bool ConvertedFiles::converted(std::string_view file) {
  std::string name(file);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  while (!name.empty() && name.front() == ' ') name.erase(name.begin());
  std::error_code ec;
  std::filesystem::path full = std::filesystem::weakly_canonical(std::filesystem::absolute(name, ec), ec);
  return !done_.insert(full.lexically_normal().string()).second;
}

bool upgradeStyleTable(UpgradeTables& tables, const std::string& styleFile, ConvertedFiles& done) {
  if (!done.converted(styleFile)) {
    if (!tables.openExclusive("RPT_STYLE", styleFile, "Find the Template file:")) {
      tables.message("Could not open Template file - UP");
      return false;
    }
    // Fields that older style tables lack, each added at the end.
    FieldList fields = tables.structure("RPT_STYLE");
    bool changed = false;
    changed |= fields.addField("BOX", 'L', 1);
    changed |= fields.addField("DESC_ULINE", 'L', 1);
    changed |= fields.addField("DESC_FACE", 'C', 20);
    changed |= fields.addField("DESC_SIZE", 'N', 2);
    changed |= fields.addField("DESC_STYLE", 'C', 3);
    changed |= fields.addField("CDESC", 'M', 10);
    // A table that could not be rebuilt still lacks fields: that is a failed upgrade, not a success.
    if (changed && !tables.rebuild("RPT_STYLE", fields, "Style")) return false;
  }
  tables.reindex("Rpt_Style");
  return true;
}

}  // namespace systables
