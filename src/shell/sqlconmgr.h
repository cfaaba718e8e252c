#pragma once
// vxsqlconmgr: the program's one connection to a remote database and the statements run on it, over the
// run time's ODBC pass-through. Every part of the program that queries the remote database takes the open
// handle from nConnection of the instance in pg_osqlmgr. The class is registered under the class library
// "vxutilmgrs".
//
// The password given to a connect stays in this object's memory (cPWD) to open a fresh handle later; it is
// never shown, logged or written anywhere: every text the manager shows or writes passes maskSecrets().

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/array.h"
#include "runtime/value/value.h"
#include "shell/frmstatusbar.h"

namespace shell {

// The seconds a wait on a running statement pauses, after `elapsed` seconds, for a statement of `length`
// characters: 1 (or, in exec, 5 for a statement over 500 characters) during the first 8 seconds, then one
// second for each started 20 seconds, at most 30.
int sqlPause(double elapsed, size_t length, bool exec);

// `text` with every PWD= and PASSWORD= value of a connection string and every occurrence of `password`
// replaced by asterisks.
std::string maskSecrets(std::string_view text, std::string_view password);

class vxsqlconmgr : public rt::Object {
 public:
  vxsqlconmgr();  // Init
  ~vxsqlconmgr() override;  // Destroy

  std::string className() const override { return "vxsqlconmgr"; }
  bool getProperty(std::string_view name, rt::Value& out) const override;
  bool setProperty(std::string_view name, const rt::Value& v) override;
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override;

  bool connect(const rt::Value& dsn = {}, const rt::Value& uid = {}, const rt::Value& pwd = {},
               const rt::Value& connStr = {});
  void disconnect();
  void cancel();
  void escape();
  bool exec(const std::string& statement, bool halt = false);
  // `maxRecords` caps the rows fetched (-1: all). `quiet`: Esc cancels the statement without asking and an
  // error is left in the last error instead of being shown; cancelledByEsc() then tells a stop from a failure.
  bool getrs(const std::string& statement, const std::string& cursor = {}, bool async = false,
             int maxRecords = -1, bool quiet = false);
  bool cancelledByEsc() const noexcept { return escCancelled_; }
  int loadodbcerrors();
  bool checkodbcerrors(std::string_view operation, const std::string& statement = {});
  rt::Value getodbcerror(int row, int column) const;
  bool logopen(const std::string& file = {}, bool dryRun = false);
  void logwrite(const std::string& text);
  bool logclose();
  void getnewhandle();
  void cleanupoldconnections();
  void Error(int number, std::string_view operation, int line, const std::string& message = {});
  void Destroy();

  // Scripts, server tables and data sources.
  // Runs a script file batch by batch (batches separated by lines that are exactly "GO" outside comments;
  // a "HALT" line is not sent). Stops at the first batch that fails; false when nothing was sent.
  bool execfile(const std::string& path);
  // Table names take the forms db.owner.table, owner.table, db..table and table; each part must be a
  // plain identifier, else nothing is sent and the result is false.
  bool istable(const std::string& name);
  bool droptable(const std::string& name);
  std::string getdbname();
  // A native table's fields as a column list for CREATE TABLE ("(...)"), or as a select list.
  // `columns`: positions and names separated by commas; empty takes every field.
  std::string tablestructure(const std::string& table = {}, bool selectList = false, const std::string& columns = {});
  // The driver manager's data sources: display text, name, server type, 32-bit. -1 when the list cannot
  // be read (the caller's array is then left alone), else 1.
  int getconnectionlist(rt::Array& out);
  bool getconnectiontype(rt::Array& out);
  bool getconnectionoptions(rt::Array& out);

  int nConnection() const;
  const rt::Value& prop(std::string_view name) const;
  void set(std::string_view name, rt::Value v);
  bool flag(std::string_view name) const;
  double num(std::string_view name) const;
  std::string text(std::string_view name) const;
  const rt::Array& aODBCErrors() const noexcept { return errors_; }
  const std::vector<int>& aOldConnections() const noexcept { return old_; }

 private:
  // Runs `work`; a platform error inside it goes to Error() and makes the result false.
  template <class F>
  bool guarded(std::string_view operation, F&& work);
  void pauseExec(size_t length, int64_t start);
  bool timedOut(int64_t start) const;
  double elapsedSeconds(int64_t start) const;
  void fault(const std::string& text);

  std::map<std::string, rt::Value, std::less<>> props_;  // by upper-case name
  rt::Array errors_{1, 4};  // aODBCErrors
  std::vector<int> old_;    // aOldConnections
  std::shared_ptr<frmstatusbar> bar_;  // oBar
  bool destroyed_ = false;
  bool escCancelled_ = false;
  int logFd_ = -1;
};

// The server type of a data source by its driver text: "SQL SERVER", "ACCESS", "SYBASE ASE", "SQL ANYWHERE",
// "ORACLE" by the first that the text names, else the driver text itself in upper case.
std::string serverTypeOf(std::string_view driver);
// Whether the driver is one of the known server kinds.
bool knownDriver(std::string_view driver);
// A name in the identifier quotes of `serverType`: brackets for the SQL Server, Sybase and Access kinds
// (and an empty type), else double quotes; a closing quote inside the name is doubled.
std::string quotedIdentifier(std::string_view name, std::string_view serverType);
// The statements that istable and droptable send for `name`, in the identifier quotes of `serverType`
// (brackets for the SQL Server, Sybase and Access kinds, else double quotes); empty when the name is
// refused. `currentDb`: the database droptable switches back to (none when empty).
std::string istableStatement(std::string_view name, std::string_view serverType);
std::vector<std::string> droptableStatements(std::string_view name, std::string_view serverType,
                                             std::string_view currentDb);

// The server-version probe after a connection to a SQL Server back end: cSQLVersion of `mgr` becomes the
// version text when it contains "6.5", else the fixed 7.00 text; "Unknown" when the statement failed.
// `textOnly`: only a text result is taken (the preference-set loader's form).
void sqlServerProbe(vxsqlconmgr& mgr, bool textOnly = false);
// The manager in pg_osqlmgr, or nullptr.
vxsqlconmgr* sqlManager();

}  // namespace shell
