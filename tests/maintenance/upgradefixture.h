#pragma once
// What the table upgrade's tests share: a run with a scripted host in its own working folder (the
// upgrade's logs go there), the command table of an "UPDATE" run, older tables made by the test, and
// every row of a table read back.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../shell/shellfixture.h"
#include "maintenance/structedit.h"
#include "runtime/expr/chars.h"
#include "runtime/session/session.h"

namespace maintenance::testing {

class UpgradeFixture : public shell::testing::ShellFixture {
 protected:
  UpgradeFixture() : former_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir.path());
    rt::WorkArea& batch = rt::session().createCursor("VX_Batch", {shell::testing::fieldDef("ACTION", 'C', 40)});
    batch.appendBlank();
    batch.replace("action", rt::Value::text("UPDATE"));
    convertedFiles().clear();
  }
  ~UpgradeFixture() override {
    convertedFiles().clear();
    std::error_code ec;
    std::filesystem::current_path(former_, ec);
  }

  // A table of these fields (in the older format) with rows (field -> value), closed again.
  std::string table(const std::string& file, const std::vector<rt::FieldDef>& fields,
                    const std::vector<std::map<std::string, rt::Value>>& rows) {
    rt::Session& s = rt::session();
    s.select(0);
    rt::CreateOptions older;
    older.version = rt::DbfVersion::Older;
    rt::WorkArea& a = s.createTable(dir.file(file), fields, older);
    for (const auto& row : rows) {
      a.appendBlank();
      for (const auto& [k, v] : row) a.replace(k, v);
    }
    s.close(a.number());
    return dir.file(file);
  }
  // Every row's fields by lower-case name, the upgrade's aliases closed first.
  std::vector<std::map<std::string, rt::Value>> rows(const std::string& path) {
    rt::Session& s = rt::session();
    for (const char* alias : {"Rpt_Rqst", "Rpt_Ditem", "Rpt_Join"})
      if (rt::WorkArea* open = s.find(alias)) s.close(open->number());
    s.select(0);
    rt::WorkArea& a = s.use(path, {.alias = "LOOK", .again = true});
    std::vector<std::map<std::string, rt::Value>> out;
    for (uint32_t r = 1; r <= a.table().recordCount(); ++r) {
      a.goTo(r);
      std::map<std::string, rt::Value> row;
      for (const rt::FieldDef& f : a.table().fields()) row[rt::chars::lower(f.name)] = a.get(f.name);
      out.push_back(row);
    }
    s.close(a.number());
    return out;
  }
  static std::string trimmed(const rt::Value& v) { return std::string(rt::chars::trim(v.asString())); }

 private:
  std::filesystem::path former_;
};

}  // namespace maintenance::testing
