#pragma once
// The SQL dialect of the loaded preference set, as the query builders test it: `pf_rmdtype` upper-cased and
// searched for a contained word ("ACCESS", "SQL SERVER", "ORACLE", "SYBASE ASE"), with the value kNative
// naming the program's own table engine. And the server version text of the SQL connection manager.

#include <string>
#include <string_view>

namespace query {

// The value of `pf_rmdtype` that names the program's own table engine.
inline constexpr std::string_view kNativeDialect = "Native";

// The back end that filter literals and conditions are written for. Every difference between the
// dialects of a filter is decided on this one value.
enum class Dialect {
  Native,     // the program's own table engine
  SqlServer,  // "SQL SERVER"
  Access,     // "ACCESS"
  SybaseAse,  // "SYBASE ASE"
  Oracle,     // "ORACLE"
  OtherOdbc,  // any other back end reached through ODBC (SQLite, PostgreSQL, ...)
};

// The dialect a `pf_rmdtype` text names: trimmed, upper-cased and compared by leading text.
Dialect dialectOf(std::string_view rmdtype);
// The dialect of the loaded preference set.
Dialect currentDialect();

// `pf_rmdtype` trimmed and upper-cased; empty when it is not set.
std::string dialectName();
// Whether the dialect's name contains `word` (given in upper case).
bool dialectHas(std::string_view word);
// Whether the statements are for the program's own table engine.
bool nativeDialect();

// `cSqlVersion` of the SQL connection manager `pg_osqlmgr`; empty when there is no manager or no text.
std::string sqlVersion();

// The text upper-cased except inside its text constants ('...', "..." and [...] where a bracket opens a
// constant rather than a subscript), which keep their case.
std::string upperOutsideConstants(std::string_view text);

}  // namespace query
