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

inline const char* const kPostgresDriver = "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so";

// `sources`: data source name and database file, each served by the SQLite driver. `postgres`: data
// source name and loopback port of a PostgreSQL server (its database "postgres"), for a test that starts
// the server on that port.
inline void useSqliteSources(const std::string& folder,
                             const std::vector<std::pair<std::string, std::string>>& sources,
                             const std::vector<std::pair<std::string, int>>& postgres = {}) {
  std::ofstream(folder + "/odbcinst.ini") << "[KvSQLite]\nDescription=SQLite for tests\nDriver=" << kSqliteDriver
                                          << "\n[KvPostgreSQL]\nDescription=PostgreSQL Unicode for tests\nDriver="
                                          << kPostgresDriver << "\n";
  std::ofstream ini(folder + "/odbc.ini");
  for (const auto& [name, database] : sources)
    ini << "[" << name << "]\nDescription=test database\nDriver=KvSQLite\nDatabase=" << database << "\n";
  for (const auto& [name, port] : postgres)
    ini << "[" << name << "]\nDescription=test server\nDriver=KvPostgreSQL\nServername=127.0.0.1\nPort=" << port
        << "\nDatabase=postgres\nBoolsAsChar=0\n";
  ini.close();
  setenv("ODBCSYSINI", folder.c_str(), 1);
  setenv("ODBCINI", (folder + "/odbc.ini").c_str(), 1);
}

}  // namespace kvtest::odbc
