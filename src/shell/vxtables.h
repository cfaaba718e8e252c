#pragma once
// Global procedures of the remote-data side: the table list of a connection, the text of the last ODBC
// error by its level, the connection-error handler stub and component self-registration.

#include <string_view>

#include "runtime/resultset.h"
#include "runtime/value/value.h"

namespace shell {

// The tables and views of the connection (tables alone on an Oracle back end) into the cursor (else the
// one named by vxcursor), with the first five columns named table_qualifier, table_owner, table_name,
// table_type and remarks. False without a connection, when the catalogue call failed, or when it was
// still running after the set's query time-out (pf_rmqto, when above 0): it is then cancelled.
bool VXTables(int handle, std::string_view cursor = {});
// Gives a catalogue table list the first five column names callers read (table_qualifier, table_owner,
// table_name, table_type, remarks) and only those five columns, unless its second and third columns are
// already TABLE_OWNER and TABLE_NAME. True when it was rebuilt.
bool renameTableList(rt::ResultSet& list);
// The last error's message with its level: "Error Connecting to Server: " (a command beginning
// "SQLConnect"), "Connection Level Error: " (-1), "Environment Level Error: " (-2), else "ODBC Error: ".
std::string vxDBError(const rt::Value& command = {}, const rt::Value& result = {});
// A connection-error handler that does nothing.
void VXConnError(const rt::Value& handle = {}, const rt::Value& command = {}, const rt::Value& cursor = {});
// Component files register themselves only on the platform this program was first written for; here no
// file has such entry points, so the answer is false (also for a missing file) and nothing is shown.
bool RegisterOleServer(std::string_view file, bool unregister = false, bool silent = false);

}  // namespace shell
