#pragma once
// rt::Odbc: the SQL pass-through over the unixODBC driver manager. It owns the run's ODBC environment and
// its connections, numbered from 1 as the pass-through functions hand them out. A statement runs on its
// connection either before the call returns or, with the connection's Asynchronous property set, on a
// worker thread, so that each later call answers 0 ("still running") until the work is done and SQLCancel
// can stop it. An asynchronous statement fetches FetchSize rows at a time and waits for the next poll,
// which fills the cursor with the rows so far. Results leave through deliverCursor() (resultset.h) under the cursor name the caller gave.
//
// Return codes follow the pass-through functions: above 0 success, 0 still running, -1 an error reported
// by the driver (details in LastErrorDetails, error 1526), -2 an error of the ODBC environment. A handle
// that names no open connection raises error 1466.
//
// A password given to a connect is passed to the driver and nowhere else: it is not kept in a property,
// and it is blanked out of every message before the message is recorded.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/odbc/diagnostics.h"
#include "runtime/resultset.h"
#include "runtime/value/value.h"

namespace rt {

// The settings of one connection (and, on handle 0, the defaults new connections start with).
struct ConnectionProps {
  bool asynchronous = false;  // Asynchronous: statements return at once and are polled
  bool batchMode = true;      // BatchMode: every result set of a batch is fetched by the one call
  bool dispWarnings = false;  // DispWarnings: the driver's warnings of a statement are shown in a message box
  int queryTimeout = 0;       // QueryTimeOut, seconds; 0: wait for ever
  int connectTimeout = 15;    // ConnectTimeOut, seconds; 0: wait for ever
  int idleTimeout = 0;        // IdleTimeout, seconds a connection may stay unused before it is closed; 0: never
  int maxRecords = -1;        // MaxRecords: rows fetched at most per result set; -1: all, 0: none
  int fetchSize = 100;        // FetchSize: rows an asynchronous statement fetches between polls; 0, -1: all
};

struct DataSourceInfo {
  std::string name;
  std::string description;  // the driver's description
};

class Odbc {
 public:
  Odbc();
  ~Odbc();
  Odbc(const Odbc&) = delete;
  Odbc& operator=(const Odbc&) = delete;

  // Connects to a data source, with a user id and password when either is given (else the data source's
  // own login settings decide). Returns the new handle, or -1 / -2.
  int connect(const std::string& dsn, const std::string& uid = {}, const std::string& password = {});
  // Connects with a connection string ("DSN=...;UID=...;PWD=..." or "DRIVER=...;..."). Returns the handle,
  // or -1 / -2.
  int connectString(const std::string& connectionString);
  // Closes one connection, cancelling a statement that still runs; handle 0 closes them all. 1 or -1.
  int disconnect(int handle);

  // Runs a statement. Its result sets go to `cursor` (default SQLRESULT), then `cursor`1, `cursor`2, ...
  // With BatchMode on, every result set is fetched and the result is their number (at least 1); with it
  // off, the first only, and moreResults() fetches the next. While an asynchronous statement runs, a call
  // on the same connection (with or without a statement) polls it and returns 0 until it is done.
  int exec(int handle, const std::optional<std::string>& statement, const std::string& cursor = {});
  // The next result set of a statement run with BatchMode off, into `cursor` when one is given (else the
  // next name of the series): 1 when one was fetched, 2 when none is left, 0 while it runs, -1 on an error.
  int moreResults(int handle, const std::string& cursor = {});
  // The rows of an asynchronous statement page by page, without making its cursor: waits until the
  // statement has fetched its next FetchSize rows, or has ended, and puts the rows fetched since the last
  // call into `page` (with the result's columns). 0: more rows may follow; 1: the statement has ended and
  // `page` holds its last rows (none when nothing runs); -1: an error reported by the driver. A statement
  // read this way is read only this way; cancel() closes it before its end.
  int fetchPage(int handle, ResultSet& page);
  // Asks the driver to stop the statement that runs on the connection and waits until it has stopped.
  // 1, or -1 when the driver refused.
  int cancel(int handle);

  // The catalogue. `tableTypes` as the driver takes it ("'TABLE','VIEW'"); empty: every type.
  int tables(int handle, const std::string& tableTypes, const std::string& cursor = {});
  // The columns of one table. `format` "XBASE" (the default: field_name, field_type, field_len,
  // field_dec as this system maps them) or "NATIVE" (the driver's own column list).
  int columns(int handle, const std::string& table, const std::string& format = {},
              const std::string& cursor = {});

  // Connection properties by name (case-insensitive): Asynchronous, BatchMode, DispWarnings, QueryTimeOut,
  // ConnectTimeOut, IdleTimeout, MaxRecords, FetchSize; read-only ConnectBusy, ConnectString (with the
  // password blanked), DataSource, UserId. Handle 0 reads and sets the defaults of new connections.
  // An unknown name or a value of the wrong type raises error 11.
  Value getProp(int handle, std::string_view name);
  int setProp(int handle, std::string_view name, const Value& value);

  // The data sources the driver manager knows (user and system).
  std::vector<DataSourceInfo> dataSources();

  bool isOpen(int handle) const;
  // The back end's product name as its driver reports it ("PostgreSQL", "MySQL", "SQLite"); empty for
  // an unknown handle or a driver that does not say.
  std::string dbmsName(int handle) const;
  // True while an asynchronous statement of the connection has not been collected.
  bool busy(int handle) const;

  struct Connection;

 private:
  // The connection after closing every idle one; raises 1466 for an unknown handle. Marks it used.
  Connection& conn(int handle);
  void closeIdle();
  int close(int handle);  // disconnect() of one open connection
  void showWarnings(const Connection& c, std::vector<OdbcDiagnostic> warnings);
  bool ensureEnvironment();
  int finishConnect(std::unique_ptr<Connection> c, bool ok);
  int start(Connection& c, int kind, std::string statement, std::string arg, const std::string& cursor);
  int collect(Connection& c);
  void recordDiagnostics(std::vector<OdbcDiagnostic> diags, const std::vector<std::string>& secrets);

  void* env_ = nullptr;  // SQLHENV
  bool closing_ = false;
  ConnectionProps defaults_;
  int nextHandle_ = 1;
  std::map<int, std::unique_ptr<Connection>> conns_;
};

// The run's pass-through (a run-time component).
Odbc& odbc();

}  // namespace rt
