#pragma once
// ODBC files of a test program's own: one driver and its data sources, written into a folder and named in
// the environment, so the driver manager reads them instead of the machine's. It reads them once per
// process, so a test program calls this before its first connection.

#include <stdlib.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace kvtest::odbc {

inline const char* const kSqliteDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

// `sources`: data source name and database file, each served by the SQLite driver.
inline void useSqliteSources(const std::string& folder,
                             const std::vector<std::pair<std::string, std::string>>& sources) {
  std::ofstream(folder + "/odbcinst.ini") << "[KvSQLite]\nDescription=SQLite for tests\nDriver=" << kSqliteDriver
                                          << "\n";
  std::ofstream ini(folder + "/odbc.ini");
  for (const auto& [name, database] : sources)
    ini << "[" << name << "]\nDescription=test database\nDriver=KvSQLite\nDatabase=" << database << "\n";
  ini.close();
  setenv("ODBCSYSINI", folder.c_str(), 1);
  setenv("ODBCINI", (folder + "/odbc.ini").c_str(), 1);
}

}  // namespace kvtest::odbc
