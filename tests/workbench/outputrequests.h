#pragma once
// The Output tab's tests change the output columns of the editor fixture's request row.

#include <filesystem>
#include <string>

#include "../model/fixtures.h"
#include "model/textrules.h"
#include "runtime/session/session.h"
#include "workbench/panelhost.h"

namespace workbench::testing {

// Sets a column of a row, or adds it.
inline void put(model::testing::Row& row, const char* field, const rt::Value& v) {
  for (auto& [name, value] : row)
    if (name == field) {
      value = v;
      return;
    }
  row.push_back({field, v});
}

// A window that counts its redraws.
class CountingHost : public PanelHost {
 public:
  void ShowChanges(bool, bool) override { ++redraws; }
  void Requery(int) override {}
  bool InFilter() const override { return false; }
  void setInFilter(bool) override {}
  int redraws = 0;
};

// The installation's request table copied into `folder` and opened as the request table, standing on the
// request `name`; 0 when it has no such request.
inline uint32_t useBundledRequests(const std::string& folder, const char* name) {
  namespace fs = std::filesystem;
  const fs::path dbfs = fs::path(KV_BINARY_DIR) / "install" / "DBFS";
  for (const char* ext : {".DBF", ".FPT", ".cdx"})
    fs::copy_file(dbfs / (std::string("VXREQMAS") + ext), fs::path(folder) / (std::string("VXREQMAS") + ext));
  if (rt::WorkArea* a = rt::session().find(model::kRequestAlias)) rt::session().close(a->number());
  rt::UseOptions o;
  o.alias = model::kRequestAlias;
  o.area = 0;
  rt::WorkArea& area = rt::session().use((fs::path(folder) / "VXREQMAS.DBF").string(), o);
  for (uint32_t n = 1; n <= area.table().recordCount(); ++n) {
    area.goTo(n);
    if (model::trimmedRight(area.get("rq_name").asString()) == name) return n;
  }
  return 0;
}

}  // namespace workbench::testing
