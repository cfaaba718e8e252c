#include "shell/vxtables.h"

#include <filesystem>

#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/host/host.h"
#include "runtime/names/names.h"
#include "runtime/odbc/diagnostics.h"
#include "runtime/odbc/odbc.h"
#include "runtime/resultset.h"
#include "runtime/runtime.h"
#include "shell/sqlconmgr.h"
#include "shell/values.h"

namespace shell {

namespace {

using rt::Value;

// The back-end type: the server type of the caller's chosen data-source row (laDSN, lnDSN), else the
// loaded preference set's.
std::string backEndType() {
  rt::Names& n = rt::current().names();
  if (n.exists("laDSN") && n.exists("lnDSN")) {
    const rt::Variable* list = n.find("laDSN");
    Value row = n.value("lnDSN");
    if (list && list->isArray() && row.isNumeric()) {
      const rt::Array& a = *list->array;
      size_t r = static_cast<size_t>(row.asNumber());
      if (a.cols() >= 3 && r >= 1 && r <= a.rows() && a.at(r, 3).isText()) return a.at(r, 3).asString();
    }
  }
  return textSetting("pf_rmdtype");
}

}  // namespace

bool renameTableList(rt::ResultSet& list) {
  auto named = [&](size_t i, const char* name) {
    return list.columns.size() > i && rt::chars::upper(list.columns[i].name) == name;
  };
  if (named(1, "TABLE_OWNER") && named(2, "TABLE_NAME")) return false;
  // The driver's own names (ODBC 3: TABLE_CAT, TABLE_SCHEM, ...) become the ones callers read.
  static const char* const names[] = {"table_qualifier", "table_owner", "table_name", "table_type", "remarks"};
  size_t keep = std::min<size_t>(5, list.columns.size());
  list.columns.resize(keep);
  for (size_t i = 0; i < keep; ++i) list.columns[i].name = names[i];
  for (auto& row : list.rows) row.resize(keep);
  return true;
}

bool VXTables(int handle, std::string_view cursorArg) {
  std::string cursor(rt::chars::trim(cursorArg));
  if (cursor.empty()) cursor = textSetting("vxcursor");
  if (handle <= 0) return false;
  const std::string types =
      rt::chars::upper(backEndType()).find("ORACLE") != std::string::npos ? "'TABLE'" : "'TABLE','VIEW'";
  rt::Runtime& run = rt::current();
  rt::Host& host = run.host();
  const int64_t start = run.clock().steady();
  const double limit = numberSetting("pf_rmqto");
  auto elapsed = [&] { return (run.clock().steady() - start) / 1000.0; };
  int rc = 0;
  try {
    rc = rt::odbc().tables(handle, types, cursor);
    while (rc == 0) {
      if (limit > 0 && elapsed() >= limit) {
        rt::odbc().cancel(handle);
        return false;
      }
      // One pause, ended early by a key.
      int pause = sqlPause(elapsed(), 0, false);
      for (int i = 0; i < pause && host.inkey() == 0; ++i) run.clock().sleep(1000);
      rc = rt::odbc().tables(handle, types, cursor);
    }
  } catch (const rt::Error&) {
    return false;
  }
  if (rc < 0) return false;
  const rt::ResultSet* list = rt::findCursor(cursor);
  if (!list) return false;
  rt::ResultSet renamed = *list;
  if (renameTableList(renamed)) rt::deliverCursor(cursor, std::move(renamed));
  return true;
}

std::string vxDBError(const Value& command, const Value& result) {
  const rt::LastErrorDetails& last = rt::current().get<rt::LastErrorDetails>();
  const std::string& message = last.message;
  if (command.isText() && command.asString().rfind("SQLConnect", 0) == 0)
    return "Error Connecting to Server: \r\n" + message;
  if (result.isNumeric() && result.asNumber() == -1) return "Connection Level Error: \r\n" + message;
  if (result.isNumeric() && result.asNumber() == -2) return "Environment Level Error: \r\n" + message;
  return "ODBC Error: " + message;
}

void VXConnError(const Value&, const Value&, const Value&) {}

bool RegisterOleServer(std::string_view file, bool, bool) {
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::path(std::string(file)), ec)) return false;
  // No file here exports the self-registration entry points, so none can report success.
  return false;
}

}  // namespace shell
