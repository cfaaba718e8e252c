#pragma once
// The Output tab's tests change the output columns of the editor fixture's request row.

#include "../model/fixtures.h"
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

}  // namespace workbench::testing
