/*
 * Holds a connection to a remote database and runs statements on it, adding a log, a time limit,
 * cancelling and error display around the run time's ODBC calls. Script-visible state lives in a
 * property table, and connect() must have stored a positive nConnection there before exec() or
 * getrs() sends anything. Both log the statement, clear the last error, send, and then poll while
 * the result is 0; escape() merely sets lCancel, which those loops read. Platform errors pass
 * through guarded() to Error(), while driver errors are copied from the run time's last error by
 * loadodbcerrors(). A handle given up by a cancelled getrs() is closed at a later getrs() or at
 * Destroy().
 */
#include "shell/sqlconmgr.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/host/host.h"
#include "runtime/odbc/diagnostics.h"
#include "runtime/odbc/odbc.h"
#include "runtime/runtime.h"
#include "runtime/script/scriptstate.h"
#include "runtime/session/session.h"
#include "shell/forms.h"
#include "shell/newobj.h"
#include "shell/sqlerror.h"
#include "shell/valuesource.h"
#include "shell/values.h"
#include "shell/vxbatch.h"

namespace shell {

namespace {

using rt::Value;
using rt::chars::upper;

constexpr const char* kDriverPrefix = "[INTERSOLV][ODBC SQL Server driver][SQL Server]";
constexpr const char* kDefaultLog = "VAVAdazoz.txt";
constexpr const char* kFixedVersion = "Microsoft SQL Server 7.00 - 7.00.842 (Intel X86)";

// Anything that is not text counts as empty, so arguments left out of connect() become empty
// properties and steer its choice between the three ways to connect.
std::string trimmedText(const Value& v) {
  if (!v.isText()) return {};
  return std::string(rt::chars::trim(v.asString()));
}

std::string seconds(double s) {
  char buf[32];
  snprintf(buf, sizeof buf, "%.3f", s);
  return buf;
}

// The statement without carriage returns, line feeds and tabs at either end; each removal also drops the
// blanks at the end.
std::string stripControls(std::string s) {
  auto rtrim = [&] {
    while (!s.empty() && s.back() == ' ') s.pop_back();
  };
  // Blanks are dropped only after a control character was removed, which may uncover the next one:
  // "\r\nSELECT 1 \r\n" becomes "SELECT 1", but "SELECT 1 " keeps its blank. A leading blank ends
  // the first loop, so a line feed behind it stays.
  auto ctl = [](char c) { return c == '\r' || c == '\n' || c == '\t'; };
  while (!s.empty() && ctl(s.front())) {
    s.erase(0, 1);
    rtrim();
  }
  while (!s.empty() && ctl(s.back())) {
    s.pop_back();
    rtrim();
  }
  return s;
}

// This record belongs to the run time, not to the manager. The operations clear it before their
// ODBC call so that loadodbcerrors() cannot pick up rows left by an earlier one.
rt::LastErrorDetails& lastError() {
  return rt::current().get<rt::LastErrorDetails>();
}

// Both texts must arrive already masked, as checkodbcerrors() passes them; nothing is masked here.
void showSqlError(const std::string& message, const std::string& statement) {
  auto logic = std::make_shared<SqlErrorLogic>();
  logic->message = message;
  logic->statement = statement;
  // vx_timeout is in seconds. A missing variable, a value that is not a number, zero and a
  // negative number all give 0.
  Value t = rt::current().names().exists("vx_timeout") ? rt::current().names().value("vx_timeout") : Value();
  logic->timeoutSeconds = t.isNumeric() && t.asNumber() > 0 ? static_cast<int>(t.asNumber()) : 0;
  if (auto form = makeForm("sqlerror", "vxutilmgrs", logic)) {
    form->showModal();
    return;
  }
  // Without a registered form the same texts go into a plain message box, whose timeout is in
  // milliseconds: 30 seconds become 30000.
  rt::MessageRequest r;
  r.title = SqlErrorLogic::kTitle;
  r.text = message + "\n" + SqlErrorLogic::kStatementLabel + "\n" + statement;
  r.captions = {SqlErrorLogic::kClose};
  r.buttons = rt::Buttons::Custom;
  r.timeoutMs = int64_t{logic->timeoutSeconds} * 1000;
  rt::current().host().messageBox(r);
}

}  // namespace

int sqlPause(double elapsed, size_t length, bool exec) {
  // The long-statement rule no longer applies here: a 600-character exec pauses 5 seconds at 3
  // seconds elapsed but 1 second at 9. Later, 45 seconds elapsed give 3, and 700 would give 35 and
  // is cut to 30.
  if (elapsed > 8) return std::min(30, static_cast<int>(std::ceil(elapsed / 20)));
  return exec && length > 500 ? 5 : 1;
}

std::string maskSecrets(std::string_view text, std::string_view password) {
  std::string s(text);
  // An empty password would match at every position and the loop would not end. The search resumes
  // three characters on, behind the inserted asterisks, so a password that itself contains
  // asterisks is not found again in its own replacement.
  if (!password.empty()) {
    for (size_t at = s.find(password); at != std::string::npos; at = s.find(password, at + 3))
      s.replace(at, password.size(), "***");
  }
  // PWD= and PASSWORD= values, braced ({...}, "}}" inside) or up to the next ';'.
  std::string up = upper(s);
  for (const char* key : {"PASSWORD=", "PWD="}) {
    size_t from = 0;
    while ((from = up.find(key, from)) != std::string::npos) {
      size_t v = from + strlen(key), end = v;
      // A doubled closing brace belongs to the value and is stepped over as a pair. In
      // "PWD={a}}b};DSN=x" the scan passes "}}", stops at the brace before the semicolon and takes
      // it in, which leaves "PWD=***;DSN=x".
      if (end < s.size() && s[end] == '{') {
        ++end;
        while (end < s.size() && !(s[end] == '}' && (end + 1 >= s.size() || s[end + 1] != '}')))
          end += s[end] == '}' ? 2 : 1;
        if (end < s.size()) ++end;
      } else {
        while (end < s.size() && s[end] != ';' && s[end] != ' ' && s[end] != '\'' && s[end] != '"') ++end;
      }
      s.replace(v, end - v, "***");
      // Positions found in the upper-case copy are used in the text itself, so the copy must be
      // rebuilt once a replacement has changed the length.
      up = upper(s);
      from = v + 3;
    }
  }
  return s;
}

vxsqlconmgr::vxsqlconmgr() {
  // Keys are in upper case because every lookup converts the name first. This list also decides
  // what scripts may assign: setProperty() refuses a name that is not in the table, whereas set()
  // adds it.
  props_ = {
      {"NCONNECTION", Value::number(0)},     {"CDSN", Value::text("")},
      {"CUID", Value::text("")},             {"CPWD", Value::text("")},
      {"CCONNSTR", Value::text("")},         {"NQUERYTIMEOUT", Value::number(0)},
      {"NCONNECTTIMEOUT", Value::number(0)}, {"NIDLETIMEOUT", Value::number(0)},
      {"LDISPWARNINGS", Value::logical(true)}, {"LNOTIFY", Value::logical(false)},
      {"LNOERROR", Value::logical(false)},   {"LCANCEL", Value::logical(false)},
      {"LNOEXEC", Value::logical(false)},    {"LLOG", Value::logical(false)},
      {"CLOGFILE", Value::text("")},         {"NFHLOG", Value::number(0)},
      {"NERRORS", Value::number(0)},         {"NODBCERRORCOUNT", Value::number(0)},
      {"NOLDCONNECTCNT", Value::number(0)},  {"CSQLVERSION", Value::text("")},
      {"NEWDSN", Value::logical(true)},      {"LEXTERNALCONNECTION", Value::logical(false)},
      {"COLDESCAPE", Value::text("")},       {"COLDKEYLABELESC", Value::text("")},
      {"OBAR", Value::null(rt::Type::Object)},
  };
  // Init: the escape handler in force now comes back at release. The run time binds no keys, so the
  // Esc binding saved is empty.
  set("cOldEscape", Value::text(rt::current().get<rt::ScriptState>().onEscape));
  set("lNotify", Value::logical(true));
  // The status bar is held twice, here and in the oBar property; Destroy() lets go of both.
  bar_ = std::make_shared<frmstatusbar>();
  set("oBar", Value::object(bar_));
}

vxsqlconmgr::~vxsqlconmgr() {
  Destroy();
}

// An unknown name gives a shared empty value instead of failing. For a known name the reference
// points into the table, so a later set() of that name changes what the caller sees.
const Value& vxsqlconmgr::prop(std::string_view name) const {
  static const Value none;
  auto it = props_.find(upper(name));
  return it == props_.end() ? none : it->second;
}
void vxsqlconmgr::set(std::string_view name, Value v) {
  props_[upper(name)] = std::move(v);
}
// The typed readers tolerate a script having stored another type: flag() then gives false, num() 0
// and text() an empty string.
bool vxsqlconmgr::flag(std::string_view name) const {
  const Value& v = prop(name);
  return v.type() == rt::Type::Logical && v.asLogical();
}
double vxsqlconmgr::num(std::string_view name) const {
  const Value& v = prop(name);
  return v.isNumeric() ? v.asNumber() : 0;
}
std::string vxsqlconmgr::text(std::string_view name) const {
  const Value& v = prop(name);
  return v.isText() ? v.asString() : std::string();
}
int vxsqlconmgr::nConnection() const {
  return static_cast<int>(num("nConnection"));
}

bool vxsqlconmgr::getProperty(std::string_view name, Value& out) const {
  // An array property answers its first element, as an array name does in an expression.
  if (upper(name) == "AODBCERRORS") {
    out = errors_.at(1, 1);
    return true;
  }
  if (upper(name) == "AOLDCONNECTIONS") {
    out = old_.empty() ? Value::logical(false) : Value::number(old_.front());
    return true;
  }
  auto it = props_.find(upper(name));
  if (it == props_.end()) return false;
  out = it->second;
  return true;
}
// The two array properties are not in the table, so they can be read through getProperty() but not
// assigned here.
bool vxsqlconmgr::setProperty(std::string_view name, const Value& v) {
  auto it = props_.find(upper(name));
  if (it == props_.end()) return false;
  it->second = v;
  return true;
}

void vxsqlconmgr::fault(const std::string& message) {
  set("nErrors", Value::number(num("nErrors") + 1));
  (void)message;
}

void vxsqlconmgr::Error(int number, std::string_view operation, int line, const std::string& message) {
  set("nErrors", Value::number(num("nErrors") + 1));
  if (flag("lNoError") || !flag("lNotify")) return;
  rt::MessageRequest r;
  r.title = "VAVAdazoz Error";
  r.text = maskSecrets("Error: " + std::to_string(number) + "; " + message + "\n" + std::string(operation) +
                           " Line " + std::to_string(line),
                       text("cPWD"));
  rt::current().host().messageBox(r);
}

// A platform error inside an operation is counted and shown by Error(); the operation then reports failure
// instead of going on as if it had worked.
template <class F>
bool vxsqlconmgr::guarded(std::string_view operation, F&& work) {
  // Only rt::Error is turned into a false result. Any other exception leaves the operation, and
  // the code after the guarded() call does not run.
  try {
    return work();
  } catch (const rt::Error& e) {
    Error(e.number(), operation, 0, e.what());
    return false;
  }
}

double vxsqlconmgr::elapsedSeconds(int64_t start) const {
  // The clock counts milliseconds, so the difference is divided by 1000 to match the limits and
  // pauses, which are in seconds.
  return (rt::current().clock().steady() - start) / 1000.0;
}

bool vxsqlconmgr::timedOut(int64_t start) const {
  double limit = num("nQueryTimeout");
  // A limit of 0, the initial value, means no time limit at all.
  return limit > 0 && elapsedSeconds(start) >= limit;
}

// A connection string wins over the other arguments; a data source name goes alone when user and
// password are both empty, and otherwise all three are passed. The trimmed values are stored first
// because getnewhandle() connects again from them. A failed attempt leaves nConnection as it was.
bool vxsqlconmgr::connect(const Value& dsn, const Value& uid, const Value& pwd, const Value& connStr) {
  set("cDSN", Value::text(trimmedText(dsn)));
  set("cUID", Value::text(trimmedText(uid)));
  set("cPWD", Value::text(trimmedText(pwd)));
  set("cConnStr", Value::text(trimmedText(connStr)));
  lastError().clear();
  set("lNoError", Value::logical(true));
  int handle = -1;
  bool ok = guarded("connect", [&] {
    rt::Odbc& odbc = rt::odbc();
    // The connect timeout has to be in place before there is a handle to set it on, hence handle
    // 0; the new handle gets its own settings below.
    odbc.setProp(0, "ConnectTimeOut", Value::number(num("nConnectTimeout")));
    if (!text("cConnStr").empty())
      handle = odbc.connectString(text("cConnStr"));
    else if (text("cUID").empty() && text("cPWD").empty())
      handle = odbc.connect(text("cDSN"));
    else
      handle = odbc.connect(text("cDSN"), text("cUID"), text("cPWD"));
    if (handle > 0) {
      odbc.setProp(handle, "Asynchronous", Value::logical(false));
      odbc.setProp(handle, "QueryTimeOut", Value::number(num("nQueryTimeout")));
      odbc.setProp(handle, "ConnectTimeOut", Value::number(num("nConnectTimeout")));
      odbc.setProp(handle, "IdleTimeout", Value::number(num("nIdleTimeout")));
    }
    return handle > 0;
  });
  set("lNoError", Value::logical(false));
  if (ok) {
    set("nConnection", Value::number(handle));
    set("NewDSN", Value::logical(false));
  } else if (flag("lNotify")) {
    // lNoError kept Error() silent during the attempt, so this box is the manager's own notice. It
    // names the source and the user but not the password.
    rt::MessageRequest r;
    r.title = "Connection Error";
    r.text = "Unable to connect to: \nDSN: " + text("cDSN") + "\nUID: " + text("cUID");
    rt::current().host().messageBox(r);
  }
  if (!ok) checkodbcerrors("Connect");
  return ok;
}

// nConnection goes back to 0 even when the driver reports a failure, so later operations find no
// connection rather than a doubtful handle.
void vxsqlconmgr::disconnect() {
  int h = nConnection();
  if (h <= 0) return;
  lastError().clear();
  bool ok = guarded("disconnect", [&] { return rt::odbc().disconnect(h) > 0; });
  if (!ok) checkodbcerrors("Disconnect");
  set("nConnection", Value::number(0));
}

// Stops the statement but keeps the connection. It also resets lCancel, so a caller that needs to
// know about the cancellation must remember it itself, as getrs() does.
void vxsqlconmgr::cancel() {
  int h = nConnection();
  if (h <= 0) return;
  lastError().clear();
  bool ok = guarded("cancel", [&] { return rt::odbc().cancel(h) > 0; });
  if (!ok) checkodbcerrors("Cancel");
  set("lCancel", Value::logical(false));
}

void vxsqlconmgr::escape() {
  if (nConnection() <= 0) return;
  rt::MessageRequest r;
  r.title = "Cancel SQL?";
  r.text = "Do you wish to cancel the current SQL instruction?";
  r.buttons = rt::Buttons::YesNo;
  r.icon = rt::Icon::Question;
  // Button 1 is Yes; any other answer leaves the statement running. Yes does not cancel here: it
  // sets lCancel, and the waiting loop in exec() or getrs() makes the call.
  if (rt::current().host().messageBox(r).button != 1) return;
  rt::current().get<rt::ScriptState>().onEscape.clear();
  set("lCancel", Value::logical(true));
}

// One pause of exec's wait: ended early by a key; pending events run first.
void vxsqlconmgr::pauseExec(size_t length, int64_t start) {
  rt::Host& host = rt::current().host();
  host.processEvents();
  if (flag("lCancel")) return;
  // The pause is split into one-second slices so that lCancel is noticed soon. At 100 seconds
  // elapsed that is 5 slices, with events handled after each.
  int pause = sqlPause(elapsedSeconds(start), length, true);
  for (int i = 0; i < pause; ++i) {
    if (host.inkey() != 0) return;
    rt::current().clock().sleep(1000);
    host.processEvents();
    if (flag("lCancel")) return;
  }
}

bool vxsqlconmgr::exec(const std::string& statement, bool halt) {
  (void)halt;  // the run time has no debugger to stop in
  // Logging comes before the lNoExec test, so a dry run records the statement and reports success
  // without needing a connection.
  logwrite(statement);
  if (flag("lNoExec")) return true;
  int h = nConnection();
  if (h <= 0) return false;
  settleValueSources(h);  // an open pick list's statement ends before this one runs
  set("lCancel", Value::logical(false));
  const int64_t start = rt::current().clock().steady();
  std::string sql = stripControls(statement);
  lastError().clear();
  bool ok = guarded("exec", [&] {
    rt::Odbc& odbc = rt::odbc();
    int rc = odbc.exec(h, sql);
    // A result of 0 means the statement is still running, and a call without a statement text asks
    // for its progress. The flag is tested again after the pause because events handled there may
    // have set it.
    while (rc == 0) {
      if (flag("lCancel") || timedOut(start)) {
        cancel();
        return false;
      }
      pauseExec(sql.size(), start);
      if (flag("lCancel")) {
        cancel();
        return false;
      }
      rc = odbc.exec(h, std::nullopt);
    }
    return rc > 0;
  });
  // The log gets "GO" after the statement, the batch separator execfile() splits on, and the
  // timing is written as an SQL comment.
  logwrite("GO");
  logwrite("/* Execution Time: " + seconds(elapsedSeconds(start)) + " */");
  checkodbcerrors("Exec", statement);
  return ok;
}

bool vxsqlconmgr::getrs(const std::string& statement, const std::string& cursor, bool async, int maxRecords,
                        bool quiet) {
  escCancelled_ = false;
  logwrite("/* SELECT INTO local */");
  logwrite(statement);
  // Handles set aside by earlier cancelled queries are closed now, before the new statement
  // starts.
  cleanupoldconnections();
  if (flag("lNoExec")) return true;
  int h = nConnection();
  if (h <= 0) return false;
  settleValueSources(h);
  set("lCancel", Value::logical(false));
  const int64_t start = rt::current().clock().steady();
  lastError().clear();
  bool cancelled = false;
  bool ok = guarded("getrs", [&] {
    rt::Odbc& odbc = rt::odbc();
    // Every row of the result is fetched unless the caller caps them; no fetch-size limit.
    odbc.setProp(h, "MaxRecords", Value::number(maxRecords));
    odbc.setProp(h, "FetchSize", Value::number(-1));
    // A quiet statement runs in the background so that Esc can stop it; the connection is synchronous again
    // afterwards.
    struct Background {
      // The destructor puts the connection back to synchronous on every way out of the block,
      // including an exception. It swallows errors because throwing from a destructor during
      // unwinding would end the program.
      rt::Odbc& odbc;
      int h;
      bool on;
      ~Background() {
        try {
          if (on) odbc.setProp(h, "Asynchronous", Value::logical(false));
        } catch (...) {
          // a cancelled statement's connection was replaced: nothing to put back
        }
      }
    } background{odbc, h, async && quiet};
    if (background.on) odbc.setProp(h, "Asynchronous", Value::logical(true));
    int rc = odbc.exec(h, statement, cursor);
    while (rc == 0) {
      if (async && quiet && rt::current().host().escapePressed()) escCancelled_ = true;
      // Esc and lCancel count only for an asynchronous call, while the time limit applies to any
      // call.
      if ((async && (flag("lCancel") || escCancelled_)) || timedOut(start)) {
        cancel();
        // cancel() has just reset lCancel, so this local carries the outcome past the block. It
        // keeps the error dialog away and makes the result false. The old handle is then set aside
        // and a fresh one opened.
        cancelled = true;
        getnewhandle();
        return false;
      }
      // The wait is one unbroken sleep, unlike the slices in exec(). At 100 seconds elapsed it
      // lasts 5000 milliseconds, and Esc is looked at again after the next poll.
      rt::current().clock().sleep(int64_t{sqlPause(elapsedSeconds(start), statement.size(), false)} * 1000);
      rc = odbc.exec(h, std::nullopt);
    }
    // A cancel request that arrived as the statement finished still counts, so the result is false
    // even if rows were fetched.
    if (flag("lCancel")) cancelled = true;
    return rc > 0;
  });
  logwrite("/* SELECT Time: " + seconds(elapsedSeconds(start)) + " */");
  if (!ok && !cancelled && !quiet) checkodbcerrors("GetRS", statement);
  return ok && !cancelled;
}

int vxsqlconmgr::loadodbcerrors() {
  const rt::LastErrorDetails& last = lastError();
  // Without usable rows the table shrinks to a single empty row rather than to nothing, because
  // getProperty() reads element (1, 1) regardless of the count.
  if (last.odbc.empty() || last.number != 1526) {
    errors_ = rt::Array(1, 4);
    set("nODBCErrorCount", Value::number(0));
    return 0;
  }
  rt::Array rows(last.odbc.size(), 4);
  const std::string prefix = kDriverPrefix;
  for (size_t i = 0; i < last.odbc.size(); ++i) {
    std::string m = last.odbc[i].message;
    for (size_t at; (at = m.find(prefix)) != std::string::npos;) m.erase(at, prefix.size());
    rows.at(i + 1, 1) = Value::text(maskSecrets(m, text("cPWD")));
    // Rows and columns count from 1: message, SQL state, native error number and connection
    // handle. The first driver entry, index 0, lands in row 1.
    rows.at(i + 1, 2) = Value::text(last.odbc[i].sqlState);
    rows.at(i + 1, 3) = Value::number(static_cast<double>(last.odbc[i].nativeError));
    rows.at(i + 1, 4) = Value::number(last.odbc[i].handle);
  }
  errors_ = std::move(rows);
  set("nODBCErrorCount", Value::number(static_cast<double>(last.odbc.size())));
  return static_cast<int>(last.odbc.size());
}

bool vxsqlconmgr::checkodbcerrors(std::string_view operation, const std::string& statement) {
  // The "Exec" call from exec() ends here, before the rows are loaded. Its failure shows in
  // exec()'s result, and the details stay in the run time's last error.
  if (upper(operation).rfind("EXEC", 0) == 0) return false;
  if (!flag("lDispWarnings") || loadodbcerrors() < 1) return false;
  if (flag("lNotify")) {
    const std::string pwd = text("cPWD");
    // Just the first row is shown, though all are loaded. The statement is masked as well, since
    // the same two texts go to the dialog and, when VX_Batch is open, into the batch record.
    std::string message = maskSecrets(
        "Error: " + getodbcerror(1, 1).asString() + " was encountered during the SQL query.", pwd);
    std::string sql = maskSecrets(statement, pwd);
    showSqlError(message, sql);
    if (rt::session().find("VX_Batch")) {
      UpdBatch("VX_SQL", Value::text(sql));
      UpdBatch("ERROR", Value::text(message));
    }
  }
  return true;
}

Value vxsqlconmgr::getodbcerror(int row, int column) const {
  // Out-of-range positions give logical false instead of an error, so a caller should check the
  // type before using the value as text.
  if (row < 1 || row > num("nODBCErrorCount") || column < 1 || column > 4) return Value::logical(false);
  return errors_.at(row, column);
}

bool vxsqlconmgr::logopen(const std::string& file, bool dryRun) {
  logclose();
  // The name comes from the argument, then cLogFile, then the default, and is stored so that a
  // later open without a name uses the same file.
  std::string name = !file.empty() ? file : !text("cLogFile").empty() ? text("cLogFile") : kDefaultLog;
  set("lNoExec", Value::logical(dryRun));
  set("cLogFile", Value::text(name));
  // An existing log is emptied on opening. Mode 0600 lets only the owner read a newly created
  // file, and O_CLOEXEC keeps the descriptor from programs this one starts.
  logFd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (logFd_ < 0) return false;
  set("nFHLog", Value::number(logFd_));
  set("lLog", Value::logical(true));
  return true;
}

void vxsqlconmgr::logwrite(const std::string& line) {
  // Setting lLog is enough to start logging: the file is opened at the first line written.
  if (flag("lLog") && logFd_ < 0) logopen();
  if (logFd_ < 0) return;
  std::string out = maskSecrets(line, text("cPWD")) + "\r\n";
  // A failed write is counted in nErrors and otherwise ignored, so logging trouble does not stop
  // the statement.
  if (::write(logFd_, out.data(), out.size()) < 0) fault("log write");
}

bool vxsqlconmgr::logclose() {
  if (logFd_ >= 0) ::close(logFd_);
  logFd_ = -1;
  set("nFHLog", Value::number(0));
  return true;
}

// The handle just set aside is closed later (cleanupoldconnections); the fresh one logs on as the last
// connect did, and 0 stays when it is refused.
void vxsqlconmgr::getnewhandle() {
  old_.push_back(nConnection());
  set("nOldConnectCnt", Value::number(static_cast<double>(old_.size())));
  set("nConnection", Value::number(0));
  // The arguments refer to the very properties connect() overwrites. This works because it reads
  // each one before storing the trimmed text back under the same name.
  connect(prop("cDSN"), prop("cUID"), prop("cPWD"), prop("cConnStr"));
}

void vxsqlconmgr::cleanupoldconnections() {
  for (int& h : old_) {
    if (h <= 0) continue;
    try {
      // A closed handle becomes 0 instead of being removed, so the list keeps its length and
      // nOldConnectCnt still matches; zeros are skipped next time.
      if (!rt::odbc().isOpen(h) || rt::odbc().disconnect(h) == 1) h = 0;
    } catch (const rt::Error&) {
      // A handle that refuses to close stays listed and is tried again.
    }
  }
  // Trouble with an old handle must not be mistaken for an error of the statement that follows.
  lastError().clear();
}

void vxsqlconmgr::Destroy() {
  // Scripts can call Destroy, and the destructor calls it again; the flag makes the second call do
  // nothing.
  if (destroyed_) return;
  destroyed_ = true;
  try {
    // A connection marked as external is left open for whoever owns it.
    if (!flag("lExternalConnection")) disconnect();
    logclose();
    cleanupoldconnections();
    rt::current().get<rt::ScriptState>().onEscape = text("cOldEscape");
  } catch (...) {
    // Release at shut-down never throws.
  }
  if (bar_) bar_->release();
  bar_.reset();
  set("oBar", Value::null(rt::Type::Object));
}

bool vxsqlconmgr::callMethod(std::string_view name, const std::vector<Value>& args, Value& result) {
  auto arg = [&](size_t i) -> Value { return i < args.size() ? args[i] : Value(); };
  auto str = [&](size_t i) { return arg(i).isText() ? arg(i).asString() : std::string(); };
  auto yes = [&](size_t i) { return arg(i).type() == rt::Type::Logical && arg(i).asLogical(); };
  auto n = [&](size_t i) { return arg(i).isNumeric() ? static_cast<int>(arg(i).asNumber()) : 0; };
  std::string m = upper(name);
  // True is the answer of methods that return nothing. The function's own result says something
  // else: whether the method name is known. Missing arguments, or ones of the wrong type, become
  // empty text, false or 0.
  result = Value::logical(true);
  if (m == "CONNECT") result = Value::logical(connect(arg(0), arg(1), arg(2), arg(3)));
  else if (m == "DISCONNECT") disconnect();
  else if (m == "CANCEL") cancel();
  else if (m == "ESCAPE") escape();
  else if (m == "EXEC") result = Value::logical(exec(str(0), yes(1)));
  else if (m == "GETRS") result = Value::logical(getrs(str(0), str(1), yes(3)));
  else if (m == "LOADODBCERRORS") result = Value::number(loadodbcerrors());
  else if (m == "CHECKODBCERRORS") result = Value::logical(checkodbcerrors(str(0), str(1)));
  else if (m == "GETODBCERROR") result = getodbcerror(n(0), n(1));
  else if (m == "LOGOPEN") result = Value::logical(logopen(str(0), yes(1)));
  else if (m == "LOGWRITE") logwrite(str(0));
  else if (m == "LOGCLOSE") result = Value::logical(logclose());
  else if (m == "GETNEWHANDLE") getnewhandle();
  else if (m == "CLEANUPOLDCONNECTIONS") cleanupoldconnections();
  else if (m == "ERROR") Error(n(0), str(1), n(2));
  else if (m == "DESTROY") Destroy();
  else if (m == "EXECFILE") result = Value::logical(execfile(str(0)));
  else if (m == "ISTABLE") result = Value::logical(istable(str(0)));
  else if (m == "DROPTABLE") result = Value::logical(droptable(str(0)));
  else if (m == "GETDBNAME") result = Value::text(getdbname());
  else if (m == "TABLESTRUCTURE") result = Value::text(tablestructure(str(0), yes(1), str(2)));
  else return false;
  return true;
}

void sqlServerProbe(vxsqlconmgr& mgr, bool textOnly) {
  rt::Session& s = rt::session();
  int area = s.selected();
  // The query's SQLRESULT cursor is made with another work area selected, and the caller's area is
  // selected again at the end.
  s.select(0);
  if (mgr.exec("SELECT @@VERSION")) {
    const rt::ResultSet* rs = rt::findCursor("SQLRESULT");
    Value v = rs && !rs->rows.empty() && !rs->rows.front().empty() ? rs->rows.front().front() : Value();
    // With textOnly a result that is not text leaves the earlier cSQLVersion in place, and the
    // test below then judges that. A text containing "6.50" is kept; one with "8.00" is replaced
    // by the fixed 7.00 text.
    if (!textOnly || v.isText()) mgr.set("cSQLVersion", Value::text(v.isText() ? v.asString() : ""));
    if (mgr.text("cSQLVersion").find("6.5") == std::string::npos) mgr.set("cSQLVersion", Value::text(kFixedVersion));
  } else {
    mgr.set("cSQLVersion", Value::text("Unknown"));
  }
  s.select(area);
}

vxsqlconmgr* sqlManager() {
  if (!rt::current().names().exists("pg_osqlmgr")) return nullptr;
  Value v = rt::current().names().value("pg_osqlmgr");
  if (v.type() != rt::Type::Object || v.isNull()) return nullptr;
  // An object of another class gives nullptr. The pointer is borrowed: it is good only while
  // something, normally pg_osqlmgr, still holds the object.
  return dynamic_cast<vxsqlconmgr*>(v.asObject().get());
}

namespace {
// Constructed during static initialisation, this makes the class available by name without other
// code having to refer to it.
const ClassRegistrar registrar("vxsqlconmgr", "vxutilmgrs",
                               [](ObjectArgs&) -> rt::ObjectRef { return std::make_shared<vxsqlconmgr>(); });
}  // namespace

}  // namespace shell
