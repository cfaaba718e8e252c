#include "runtime/odbc/odbc.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "runtime/error.h"
#include "runtime/host/host.h"
#include "runtime/names/names.h"
#include "runtime/odbc/typemap.h"
#include "runtime/runtime.h"
#include "runtime/value/date.h"
#include "runtime/value/decimal.h"

namespace rt {

namespace {

constexpr const char* kDefaultCursor = "SQLRESULT";
constexpr const char* kMask = "********";

enum WorkKind { kExec, kMore, kTables, kColumns };

bool ok(SQLRETURN r) {
  return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO;
}

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

// Every message the driver returned for a handle.
std::vector<OdbcDiagnostic> diagnosticsOf(SQLSMALLINT type, SQLHANDLE h, int connHandle) {
  std::vector<OdbcDiagnostic> out;
  if (h == SQL_NULL_HANDLE) return out;
  for (SQLSMALLINT rec = 1;; ++rec) {
    SQLCHAR state[6] = {0};
    SQLINTEGER native = 0;
    std::vector<SQLCHAR> text(1024);
    SQLSMALLINT len = 0;
    SQLRETURN r =
        SQLGetDiagRec(type, h, rec, state, &native, text.data(), static_cast<SQLSMALLINT>(text.size()), &len);
    if (r == SQL_SUCCESS_WITH_INFO && len >= static_cast<SQLSMALLINT>(text.size())) {
      text.resize(static_cast<size_t>(len) + 1);
      r = SQLGetDiagRec(type, h, rec, state, &native, text.data(), static_cast<SQLSMALLINT>(text.size()),
                        &len);
    }
    if (!ok(r)) break;
    OdbcDiagnostic d;
    d.message.assign(reinterpret_cast<char*>(text.data()),
                     std::min<size_t>(static_cast<size_t>(std::max<SQLSMALLINT>(len, 0)), text.size() - 1));
    d.sqlState = reinterpret_cast<char*>(state);
    d.nativeError = native;
    d.handle = connHandle;
    out.push_back(std::move(d));
  }
  return out;
}

void redact(std::string& text, const std::vector<std::string>& secrets) {
  for (const std::string& s : secrets) {
    if (s.empty()) continue;
    for (size_t pos = text.find(s); pos != std::string::npos;
         pos = text.find(s, pos + std::char_traits<char>::length(kMask)))
      text.replace(pos, s.size(), kMask);
  }
}

// The parts of a connection string: KEY=value pairs separated by ";", a value possibly in braces.
struct ConnPart {
  std::string key, value;
  bool braced = false;
};

std::vector<ConnPart> splitConnectionString(const std::string& s) {
  std::vector<ConnPart> parts;
  size_t i = 0;
  while (i < s.size()) {
    size_t eq = s.find('=', i);
    size_t semi = s.find(';', i);
    if (eq == std::string::npos || (semi != std::string::npos && semi < eq)) {
      // A piece without "=": keep it as a key alone.
      size_t end = semi == std::string::npos ? s.size() : semi;
      if (end > i) parts.push_back({s.substr(i, end - i), {}, false});
      i = end + 1;
      continue;
    }
    ConnPart p;
    p.key = s.substr(i, eq - i);
    size_t v = eq + 1;
    if (v < s.size() && s[v] == '{') {
      size_t close = s.find('}', v + 1);
      if (close == std::string::npos) close = s.size();
      p.value = s.substr(v + 1, close - v - 1);
      p.braced = true;
      size_t next = s.find(';', close);
      i = next == std::string::npos ? s.size() : next + 1;
    } else {
      size_t end = semi == std::string::npos ? s.size() : semi;
      p.value = s.substr(v, end - v);
      i = end + 1;
    }
    parts.push_back(std::move(p));
  }
  return parts;
}

bool isPasswordKey(const std::string& key) {
  std::string k = upper(key);
  k.erase(std::remove_if(k.begin(), k.end(), [](unsigned char c) { return std::isspace(c); }), k.end());
  return k == "PWD" || k == "PASSWORD";
}

// The connection string as it may be shown: every password replaced by the mask.
std::string maskedConnectionString(const std::string& s, std::vector<std::string>* secrets) {
  std::string out;
  for (const ConnPart& p : splitConnectionString(s)) {
    if (!out.empty()) out += ';';
    out += p.key;
    if (p.value.empty() && !p.braced && s.find(p.key + "=") == std::string::npos) continue;
    out += '=';
    if (isPasswordKey(p.key)) {
      if (secrets) secrets->push_back(p.value);
      out += kMask;
    } else {
      out += p.braced ? "{" + p.value + "}" : p.value;
    }
  }
  return out;
}

std::string connValue(const std::string& s, const char* key) {
  for (const ConnPart& p : splitConnectionString(s))
    if (upper(p.key) == key) return p.value;
  return {};
}

// Reads one column of the current row as bytes: text (terminated by the driver) or binary.
// Returns false for a null.
bool readBytes(SQLHSTMT stmt, SQLUSMALLINT col, SQLSMALLINT ctype, std::string& out) {
  out.clear();
  char buf[8192];
  const size_t term = ctype == SQL_C_CHAR ? 1 : 0;
  for (;;) {
    SQLLEN ind = 0;
    SQLRETURN r = SQLGetData(stmt, col, ctype, buf, sizeof buf, &ind);
    if (r == SQL_NO_DATA) return true;
    if (!ok(r)) return !out.empty();
    if (ind == SQL_NULL_DATA) return false;
    size_t room = sizeof buf - term;
    size_t got = (ind == SQL_NO_TOTAL || static_cast<size_t>(ind) > room) ? room : static_cast<size_t>(ind);
    out.append(buf, got);
    if (r == SQL_SUCCESS) return true;
  }
}

double parseDouble(const std::string& s) {
  double v = 0;
  const char* b = s.data();
  const char* e = b + s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(*b))) ++b;
  if (b < e && *b == '+') ++b;
  std::from_chars(b, e, v);
  return v;
}

Value readValue(SQLHSTMT stmt, SQLUSMALLINT col, const ResultColumn& c) {
  const Type t = static_cast<Type>(c.type);
  SQLLEN ind = 0;
  switch (c.type) {
    case 'I': {
      SQLBIGINT v = 0;
      if (!ok(SQLGetData(stmt, col, SQL_C_SBIGINT, &v, 0, &ind)) || ind == SQL_NULL_DATA)
        return Value::null(t);
      return Value::integer(v);
    }
    case 'B': {
      double v = 0;
      if (!ok(SQLGetData(stmt, col, SQL_C_DOUBLE, &v, 0, &ind)) || ind == SQL_NULL_DATA)
        return Value::null(t);
      return Value::doubleNumber(v, c.decimals);
    }
    case 'D': {
      SQL_DATE_STRUCT d{};
      if (!ok(SQLGetData(stmt, col, SQL_C_TYPE_DATE, &d, sizeof d, &ind)) || ind == SQL_NULL_DATA)
        return Value::null(t);
      return Value::date(julianFromYmd(d.year, d.month, d.day));
    }
    case 'T': {
      SQL_TIMESTAMP_STRUCT ts{};
      if (!ok(SQLGetData(stmt, col, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind)) || ind == SQL_NULL_DATA)
        return Value::null(t);
      int64_t ms = ((ts.hour * 60 + ts.minute) * 60 + ts.second) * 1000LL + ts.fraction / 1'000'000;
      return Value::dateTime(dateTimeFrom(julianFromYmd(ts.year, ts.month, ts.day), ms));
    }
    default:
      break;
  }
  std::string bytes;
  if (!readBytes(stmt, col, c.type == 'G' ? SQL_C_BINARY : SQL_C_CHAR, bytes)) return Value::null(t);
  switch (c.type) {
    case 'G':
      return Value::blob(std::move(bytes));
    case 'M':
      return Value::memo(std::move(bytes));
    case 'N':
      return Value::number(parseDouble(bytes), c.width, c.decimals);
    case 'Y':
      return Value::currency(parseCurrencyText(bytes));
    case 'L': {
      std::string u = upper(bytes);
      return Value::logical(u == "1" || u == "T" || u == "TRUE" || u == "Y" || u == "YES" || u == "-1");
    }
    default:
      return Value::text(std::move(bytes));
  }
}

// A column's name as a field name: letters, digits and underscores, beginning with a letter or an
// underscore ("exp_N" for an expression the server left unnamed or named otherwise), and unique in the
// result (a repeated name gets "_N", N the column's number).
std::string fieldName(std::string_view given, int number, const ResultSet& rs) {
  std::string name;
  for (unsigned char c : given) name += std::isalnum(c) || c == '_' || c >= 0x80 ? static_cast<char>(c) : '_';
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])))
    name = "exp_" + std::to_string(number);
  if (rs.columnIndex(name) >= 0) name += "_" + std::to_string(number);
  return name;
}

}  // namespace

// The work of one call on a connection: run on the caller's thread, or on a worker for an asynchronous
// connection. It touches only its statement handle and its own fields, never the run time.
struct Work {
  int kind = kExec;
  std::string statement, arg;
  std::string cursor;  // the cursor name of the first result set
  int firstIndex = 0;  // the number appended to the cursor name of the first set (0: none)
  bool batchMode = true;
  int maxRecords = -1;
  int connHandle = 0;

  std::thread thread;
  std::mutex m;
  std::condition_variable cv;
  bool done = false;

  int rc = 1;
  std::vector<ResultSet> sets;
  std::vector<OdbcDiagnostic> diags;
  bool morePending = false;  // a result set is left for moreResults()
  bool keepWarnings = false;
  // On a worker: after this many rows the worker hands over what it has and waits for the next poll.
  int64_t batchRows = 0;
  bool batchReady = false;   // `partial` waits for a poll
  bool resume = false;       // the poll took it: fetch on
  bool stop = false;         // cancelled while waiting
  const ResultSet* partial = nullptr;  // the rows so far, read by the poller while the worker waits
  size_t partialSet = 0;     // the index in `sets` the partial rows will have
  size_t taken = 0;          // the rows fetchPage has handed on
  // Set once a batched statement fetches its rows: it then stops at its next batch when asked to, and a
  // cancel does not call into the driver while it fetches.
  std::atomic<bool> fetching{false};
  // Set by a cancel: the worker stops before its next row, whether or not the driver stopped the call.
  std::atomic<bool> stopRequested{false};

  // Hands the rows fetched so far to the poller and waits until it took them; false when cancelled.
  bool handOver(const ResultSet& rs) {
    std::unique_lock lock(m);
    partial = &rs;
    partialSet = sets.size();
    batchReady = true;
    resume = false;
    cv.notify_all();
    cv.wait(lock, [&] { return resume || stop; });
    return !stop;
  }
  std::vector<OdbcDiagnostic> warnings;  // what the driver said with SQL_SUCCESS_WITH_INFO

  // Keeps the driver's warnings when the connection shows them.
  void note(SQLRETURN r, SQLHSTMT stmt) {
    if (r != SQL_SUCCESS_WITH_INFO || !keepWarnings) return;
    auto d = diagnosticsOf(SQL_HANDLE_STMT, stmt, connHandle);
    warnings.insert(warnings.end(), d.begin(), d.end());
  }

  void run(SQLHSTMT stmt);
  bool fetch(SQLHSTMT stmt);
  void fail(SQLHSTMT stmt) {
    auto d = diagnosticsOf(SQL_HANDLE_STMT, stmt, connHandle);
    diags.insert(diags.end(), d.begin(), d.end());
    rc = -1;
  }
  void finish() {
    std::lock_guard lock(m);
    done = true;
    cv.notify_all();
  }
};

struct Odbc::Connection {
  int handle = 0;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  ConnectionProps props;
  std::string dsn, uid, connectString;  // the connection string with its password masked
  std::string dbms;                     // the back end's product name, as the driver reports it
  std::vector<std::string> secrets;     // texts to blank out of messages
  std::unique_ptr<Work> work;           // the call in progress, or the last one not yet collected
  int64_t lastUsed = 0;                 // clock time of the last call on it
  bool morePending = false;             // a statement run with BatchMode off has result sets left
  // The driver's SQLCancel also closes the statement (SQLite's does): called from another thread while the
  // worker uses the statement, it frees what the worker reads. Such a statement is never cancelled in the
  // driver while a call runs; the worker stops before its next row instead.
  bool cancelClosesStatement = false;
  std::string moreCursor;
  int moreIndex = 0;

  ~Connection() {
    if (stmt != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    if (dbc != SQL_NULL_HDBC) {
      SQLDisconnect(dbc);
      SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    }
  }
};

// Fetches the current result set of the statement into a new entry of `sets`.
bool Work::fetch(SQLHSTMT stmt) {
  SQLSMALLINT ncols = 0;
  if (!ok(SQLNumResultCols(stmt, &ncols))) {
    fail(stmt);
    return false;
  }
  ResultSet rs;
  for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(ncols); ++i) {
    SQLCHAR name[256] = {0};
    SQLSMALLINT nameLen = 0, sqlType = 0, scale = 0, nullable = SQL_NULLABLE_UNKNOWN;
    SQLULEN size = 0;
    if (!ok(SQLDescribeCol(stmt, i, name, sizeof name, &nameLen, &sqlType, &size, &scale, &nullable))) {
      fail(stmt);
      return false;
    }
    SQLCHAR typeName[128] = {0};
    SQLSMALLINT tnLen = 0;
    SQLColAttribute(stmt, i, SQL_DESC_TYPE_NAME, typeName, sizeof typeName, &tnLen, nullptr);
    std::string colName = fieldName(reinterpret_cast<char*>(name), i, rs);
    rs.columns.push_back(mapColumn(colName, sqlType, static_cast<long long>(size), scale,
                                   nullable != SQL_NO_NULLS, reinterpret_cast<char*>(typeName)));
  }
  if (batchRows > 0) fetching = true;
  for (;;) {
    if (maxRecords >= 0 && static_cast<int64_t>(rs.rows.size()) >= maxRecords) break;
    if (stopRequested) {
      sets.push_back(std::move(rs));
      return false;
    }
    SQLRETURN r = SQLFetch(stmt);
    if (r == SQL_NO_DATA) break;
    note(r, stmt);
    if (!ok(r)) {
      fail(stmt);
      sets.push_back(std::move(rs));
      return false;
    }
    std::vector<Value> row;
    row.reserve(rs.columns.size());
    for (size_t i = 0; i < rs.columns.size(); ++i)
      row.push_back(readValue(stmt, static_cast<SQLUSMALLINT>(i + 1), rs.columns[i]));
    rs.rows.push_back(std::move(row));
    if (batchRows > 0 && static_cast<int64_t>(rs.rows.size()) % batchRows == 0 && !handOver(rs)) {
      sets.push_back(std::move(rs));
      return false;
    }
  }
  sets.push_back(std::move(rs));
  return true;
}

void Work::run(SQLHSTMT stmt) {
  SQLRETURN r = SQL_SUCCESS;
  switch (kind) {
    case kExec:
      r = SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(statement.data()),
                        static_cast<SQLINTEGER>(statement.size()));
      break;
    case kMore:
      break;  // the statement already stands on its next result (see below)
    case kTables:
      r = SQLTables(stmt, nullptr, 0, nullptr, 0, nullptr, 0,
                    arg.empty() ? nullptr : reinterpret_cast<SQLCHAR*>(arg.data()),
                    arg.empty() ? 0 : static_cast<SQLSMALLINT>(arg.size()));
      break;
    case kColumns:
      r = SQLColumns(stmt, nullptr, 0, nullptr, 0, reinterpret_cast<SQLCHAR*>(arg.data()),
                     static_cast<SQLSMALLINT>(arg.size()), nullptr, 0);
      break;
  }
  if (r == SQL_ERROR || r == SQL_INVALID_HANDLE) {
    fail(stmt);
    SQLFreeStmt(stmt, SQL_CLOSE);
    return;
  }
  note(r, stmt);
  if (stopRequested) {
    SQLFreeStmt(stmt, SQL_CLOSE);
    return;
  }
  // Walk the results of the batch: statements without a result set (an INSERT) are passed over.
  for (;;) {
    SQLSMALLINT ncols = 0;
    SQLNumResultCols(stmt, &ncols);
    if (ncols > 0) {
      if (!fetch(stmt)) break;
      if (!batchMode || kind == kTables || kind == kColumns) {
        if (kind == kExec || kind == kMore) {
          r = SQLMoreResults(stmt);
          if (r == SQL_NO_DATA) break;
          if (!ok(r)) {
            fail(stmt);
            break;
          }
          morePending = true;
          return;  // the statement stays open, on its next result, for moreResults()
        }
        break;
      }
    }
    r = SQLMoreResults(stmt);
    if (r == SQL_NO_DATA) break;
    if (!ok(r)) {
      fail(stmt);
      break;
    }
    note(r, stmt);
  }
  if (kind == kMore && sets.empty() && rc > 0) rc = 2;
  SQLFreeStmt(stmt, SQL_CLOSE);
}

Odbc::Odbc() = default;

Odbc::~Odbc() {
  // The run is ending: what the driver says while the connections close has nobody left to read it.
  closing_ = true;
  if (!conns_.empty()) disconnect(0);
  if (env_) SQLFreeHandle(SQL_HANDLE_ENV, static_cast<SQLHENV>(env_));
}

Odbc& odbc() {
  return current().get<Odbc>();
}

bool Odbc::ensureEnvironment() {
  if (env_) return true;
  SQLHENV env = SQL_NULL_HENV;
  if (!ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return false;
  if (!ok(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0))) {
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return false;
  }
  env_ = env;
  return true;
}

void Odbc::recordDiagnostics(std::vector<OdbcDiagnostic> diags, const std::vector<std::string>& secrets) {
  if (closing_) return;
  auto& last = current().get<LastErrorDetails>();
  last.clear();
  last.number = err::OdbcError;
  for (auto& d : diags) redact(d.message, secrets);
  if (diags.empty()) diags.push_back({"The driver reported an error without a message.", "HY000", 0, 0});
  last.message = errorMessage(err::OdbcError, diags.front().message);
  last.odbc = std::move(diags);
}

void Odbc::closeIdle() {
  if (closing_) return;  // the run is ending: its clock may be gone
  const auto& now = current().clock().now;
  if (!now) return;
  int64_t t = now();
  std::vector<int> idle;
  for (auto& [h, c] : conns_)
    if (c->props.idleTimeout > 0 && !c->work && t - c->lastUsed > int64_t{c->props.idleTimeout} * 1000)
      idle.push_back(h);
  for (int h : idle) close(h);
}

Odbc::Connection& Odbc::conn(int handle) {
  closeIdle();
  auto it = conns_.find(handle);
  if (it == conns_.end()) throw Error(err::InvalidConnection);
  if (closing_) return *it->second;
  if (const auto& now = current().clock().now) it->second->lastUsed = now();
  return *it->second;
}

void Odbc::showWarnings(const Connection& c, std::vector<OdbcDiagnostic> warnings) {
  if (!c.props.dispWarnings || warnings.empty() || closing_) return;
  MessageRequest box;
  box.title = "ODBC warning";
  box.icon = Icon::Warning;
  for (auto& d : warnings) {
    redact(d.message, c.secrets);
    if (!box.text.empty()) box.text += "\n";
    box.text += d.sqlState.empty() ? d.message : "[" + d.sqlState + "] " + d.message;
  }
  current().host().messageBox(box);
}

bool Odbc::isOpen(int handle) const {
  return conns_.count(handle) != 0;
}

std::string Odbc::dbmsName(int handle) const {
  auto it = conns_.find(handle);
  return it == conns_.end() ? std::string() : it->second->dbms;
}

bool Odbc::busy(int handle) const {
  auto it = conns_.find(handle);
  return it != conns_.end() && it->second->work != nullptr;
}

int Odbc::finishConnect(std::unique_ptr<Connection> c, bool connected) {
  if (!connected) {
    recordDiagnostics(diagnosticsOf(SQL_HANDLE_DBC, c->dbc, 0), c->secrets);
    SQLFreeHandle(SQL_HANDLE_DBC, c->dbc);
    c->dbc = SQL_NULL_HDBC;
    return -1;
  }
  if (const auto& now = current().clock().now) c->lastUsed = now();
  if (c->props.connectTimeout > 0)
    SQLSetConnectAttr(c->dbc, SQL_ATTR_CONNECTION_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(c->props.connectTimeout)), 0);
  SQLCHAR driver[256] = {0};
  SQLSMALLINT driverLen = 0;
  if (ok(SQLGetInfo(c->dbc, SQL_DRIVER_NAME, driver, sizeof driver, &driverLen)))
    c->cancelClosesStatement = upper(reinterpret_cast<const char*>(driver)).find("SQLITE") != std::string::npos;
  SQLCHAR dbms[256] = {0};
  SQLSMALLINT dbmsLen = 0;
  if (ok(SQLGetInfo(c->dbc, SQL_DBMS_NAME, dbms, sizeof dbms, &dbmsLen))) c->dbms = reinterpret_cast<const char*>(dbms);
  c->handle = nextHandle_++;
  int h = c->handle;
  conns_.emplace(h, std::move(c));
  return h;
}

namespace {
SQLHDBC newDbc(void* env, const ConnectionProps& props) {
  SQLHDBC dbc = SQL_NULL_HDBC;
  if (!ok(SQLAllocHandle(SQL_HANDLE_DBC, static_cast<SQLHENV>(env), &dbc))) return SQL_NULL_HDBC;
  if (props.connectTimeout > 0)
    SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(props.connectTimeout)), 0);
  return dbc;
}
}  // namespace

int Odbc::connect(const std::string& dsn, const std::string& uid, const std::string& password) {
  closeIdle();
  if (!ensureEnvironment()) return -2;
  auto c = std::make_unique<Connection>();
  c->props = defaults_;
  c->dbc = newDbc(env_, c->props);
  if (c->dbc == SQL_NULL_HDBC) return -2;
  c->dsn = dsn;
  c->uid = uid;
  c->secrets.push_back(password);
  c->connectString = "DSN=" + dsn + (uid.empty() ? "" : ";UID=" + uid) +
                     (password.empty() ? "" : std::string(";PWD=") + kMask);
  auto text = [](const std::string& s) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s.c_str())); };
  SQLRETURN r;
  if (uid.empty() && password.empty())
    r = SQLConnect(c->dbc, text(dsn), SQL_NTS, nullptr, 0, nullptr, 0);
  else
    r = SQLConnect(c->dbc, text(dsn), SQL_NTS, text(uid), SQL_NTS, text(password), SQL_NTS);
  return finishConnect(std::move(c), ok(r));
}

int Odbc::connectString(const std::string& connectionString) {
  closeIdle();
  if (!ensureEnvironment()) return -2;
  auto c = std::make_unique<Connection>();
  c->props = defaults_;
  c->dbc = newDbc(env_, c->props);
  if (c->dbc == SQL_NULL_HDBC) return -2;
  c->connectString = maskedConnectionString(connectionString, &c->secrets);
  c->dsn = connValue(connectionString, "DSN");
  c->uid = connValue(connectionString, "UID");
  std::string in = connectionString;
  std::vector<SQLCHAR> outBuf(2048);
  SQLSMALLINT outLen = 0;
  SQLRETURN r =
      SQLDriverConnect(c->dbc, nullptr, reinterpret_cast<SQLCHAR*>(in.data()), SQL_NTS, outBuf.data(),
                       static_cast<SQLSMALLINT>(outBuf.size()), &outLen, SQL_DRIVER_NOPROMPT);
  // Burn the copy that held the password.
  std::fill(in.begin(), in.end(), '\0');
  if (ok(r)) {
    std::string completed(reinterpret_cast<char*>(outBuf.data()));
    if (!completed.empty()) c->connectString = maskedConnectionString(completed, &c->secrets);
    std::fill(outBuf.begin(), outBuf.end(), 0);
  }
  return finishConnect(std::move(c), ok(r));
}

int Odbc::disconnect(int handle) {
  closeIdle();
  if (handle == 0) {
    std::vector<int> all;
    for (auto& [h, c] : conns_) all.push_back(h);
    for (int h : all)
      if (conns_.count(h)) close(h);
    return 1;
  }
  conn(handle);
  return close(handle);
}

int Odbc::close(int handle) {
  Connection& c = *conns_.at(handle);
  if (c.work && cancel(handle) < 0) {
    // The driver would not stop the statement: let it finish before its handles go.
    Work& w = *c.work;
    std::unique_lock lock(w.m);
    w.cv.wait(lock, [&] { return w.done; });
    lock.unlock();
    if (w.thread.joinable()) w.thread.join();
    c.work.reset();
  }
  if (c.stmt != SQL_NULL_HSTMT) {
    SQLFreeHandle(SQL_HANDLE_STMT, c.stmt);
    c.stmt = SQL_NULL_HSTMT;
  }
  SQLRETURN r = SQLDisconnect(c.dbc);
  int rc = 1;
  if (!ok(r)) {
    recordDiagnostics(diagnosticsOf(SQL_HANDLE_DBC, c.dbc, handle), c.secrets);
    rc = -1;
  }
  SQLFreeHandle(SQL_HANDLE_DBC, c.dbc);
  c.dbc = SQL_NULL_HDBC;
  conns_.erase(handle);
  return rc;
}

int Odbc::start(Connection& c, int kind, std::string statement, std::string arg, const std::string& cursor) {
  if (c.work) return collect(c);  // a call is in progress: this call polls it
  if (c.stmt == SQL_NULL_HSTMT && !ok(SQLAllocHandle(SQL_HANDLE_STMT, c.dbc, &c.stmt))) {
    recordDiagnostics(diagnosticsOf(SQL_HANDLE_DBC, c.dbc, c.handle), c.secrets);
    return -1;
  }
  if (kind != kMore) {
    // A new statement abandons the result sets an earlier one left.
    if (c.morePending) SQLFreeStmt(c.stmt, SQL_CLOSE);
    c.morePending = false;
    SQLSetStmtAttr(c.stmt, SQL_ATTR_QUERY_TIMEOUT,
                   reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(std::max(c.props.queryTimeout, 0))), 0);
  }
  auto w = std::make_unique<Work>();
  w->kind = kind;
  w->statement = std::move(statement);
  w->arg = std::move(arg);
  w->batchMode = c.props.batchMode;
  w->maxRecords = c.props.maxRecords;
  w->keepWarnings = c.props.dispWarnings;
  w->connHandle = c.handle;
  if (kind == kMore) {
    w->cursor = c.moreCursor;
    w->firstIndex = c.moreIndex;
  } else {
    w->cursor = cursor.empty() ? kDefaultCursor : cursor;
  }
  c.work = std::move(w);
  Work* work = c.work.get();
  SQLHSTMT stmt = c.stmt;
  if (c.props.asynchronous) {
    if (kind == kExec || kind == kMore) work->batchRows = std::max(c.props.fetchSize, 0);
    work->thread = std::thread([work, stmt] {
      work->run(stmt);
      work->finish();
    });
    return 0;
  }
  work->run(stmt);
  work->finish();
  return collect(c);
}

// Hands over the outcome of the connection's call once it is done; 0 while it runs.
int Odbc::collect(Connection& c) {
  Work& w = *c.work;
  {
    std::unique_lock lock(w.m);
    if (!w.done) {
      if (!w.batchReady) return 0;
      // A batch of rows: it fills the cursor so far, and the worker fetches the next.
      ResultSet rs = *w.partial;
      int n = w.firstIndex + static_cast<int>(w.partialSet);
      std::string name = n == 0 ? w.cursor : w.cursor + std::to_string(n);
      w.batchReady = false;
      w.resume = true;
      w.cv.notify_all();
      lock.unlock();
      deliverCursor(name, std::move(rs));
      return 0;
    }
  }
  if (w.thread.joinable()) w.thread.join();
  std::unique_ptr<Work> done = std::move(c.work);
  // The connection's state and the error come first: making a cursor can fail, and the connection must
  // still know where its statement stands.
  if (done->rc < 0) recordDiagnostics(done->diags, c.secrets);
  showWarnings(c, std::move(done->warnings));
  if (done->kind == kExec || done->kind == kMore) {
    c.morePending = done->morePending;
    c.moreCursor = done->cursor;
    c.moreIndex = done->firstIndex + static_cast<int>(done->sets.size());
  }
  for (size_t i = 0; i < done->sets.size(); ++i) {
    int n = done->firstIndex + static_cast<int>(i);
    std::string name = n == 0 ? done->cursor : done->cursor + std::to_string(n);
    ResultSet& rs = done->sets[i];
    if (done->kind == kColumns && done->statement != "NATIVE") {
      // The platform's own column list: name, type letter, width and decimals of each field.
      ResultSet listing;
      listing.columns = {{"field_name", 'C', 128, 0, false},
                     {"field_type", 'C', 1, 0, false},
                     {"field_len", 'N', 3, 0, false},
                     {"field_dec", 'N', 3, 0, false}};
      auto num = [&](const std::vector<Value>& row, size_t col) {
        return col < row.size() && !row[col].isNull() ? static_cast<long long>(row[col].asNumber()) : 0LL;
      };
      for (const auto& row : rs.rows) {
        if (row.size() < 11) continue;
        ResultColumn m =
            mapColumn(row[3].asString(), static_cast<int>(num(row, 4)), num(row, 6),
                      static_cast<int>(num(row, 8)), num(row, 10) != SQL_NO_NULLS, row[5].asString());
        listing.rows.push_back({Value::text(m.name), Value::text(std::string(1, m.type)),
                            Value::number(m.width, 3, 0), Value::number(m.decimals, 3, 0)});
      }
      rs = std::move(listing);
    }
    deliverCursor(name, std::move(rs));
  }
  if (done->rc < 0) return -1;
  if (done->kind == kMore) return done->rc == 2 ? 2 : 1;
  if (done->kind == kExec && done->batchMode) return std::max<int>(1, static_cast<int>(done->sets.size()));
  return 1;
}

int Odbc::exec(int handle, const std::optional<std::string>& statement, const std::string& cursor) {
  Connection& c = conn(handle);
  if (c.work) return collect(c);
  if (!statement || statement->empty()) throw Error(err::InvalidArgument);
  return start(c, kExec, *statement, {}, cursor);
}

int Odbc::moreResults(int handle, const std::string& cursor) {
  Connection& c = conn(handle);
  if (c.work) return collect(c);
  if (!c.morePending) return 2;
  if (!cursor.empty()) c.moreCursor = cursor, c.moreIndex = 0;
  return start(c, kMore, {}, {}, {});
}

int Odbc::fetchPage(int handle, ResultSet& page) {
  Connection& c = conn(handle);
  page = ResultSet{};
  if (!c.work) return 1;
  Work& w = *c.work;
  auto rowsAfter = [&](const ResultSet& rs, size_t from) {
    page.columns = rs.columns;
    if (from < rs.rows.size()) page.rows.assign(rs.rows.begin() + static_cast<std::ptrdiff_t>(from), rs.rows.end());
  };
  {
    std::unique_lock lock(w.m);
    w.cv.wait(lock, [&] { return w.done || w.batchReady; });
    if (!w.done) {
      rowsAfter(*w.partial, w.taken);
      w.taken = w.partial->rows.size();
      w.batchReady = false;
      w.resume = true;
      w.cv.notify_all();
      return 0;
    }
  }
  if (w.thread.joinable()) w.thread.join();
  std::unique_ptr<Work> done = std::move(c.work);
  if (done->rc < 0) recordDiagnostics(done->diags, c.secrets);
  showWarnings(c, std::move(done->warnings));
  if (!done->sets.empty()) rowsAfter(done->sets.front(), done->taken);
  if (done->morePending) SQLFreeStmt(c.stmt, SQL_CLOSE);
  c.morePending = false;
  return done->rc < 0 ? -1 : 1;
}

int Odbc::cancel(int handle) {
  Connection& c = conn(handle);
  if (!c.work) {
    if (c.morePending && c.stmt != SQL_NULL_HSTMT) SQLFreeStmt(c.stmt, SQL_CLOSE);
    c.morePending = false;
    return 1;
  }
  Work& w = *c.work;
  // The driver may not have begun the statement when the first request arrives: ask again until it stops.
  std::unique_lock lock(w.m);
  // A worker waiting for its batch to be taken is between driver calls: it ends without being cancelled.
  w.stop = true;
  w.stopRequested = true;
  w.cv.notify_all();
  if (c.cancelClosesStatement) w.cv.wait(lock, [&] { return w.done; });
  // A worker between batches stops at its next one (it sees the stop when it hands that over); one that
  // fetches its rows does too, within a batch, rather than having the driver cancel a fetch under way.
  if (w.batchReady || w.fetching) w.cv.wait(lock, [&] { return w.done; });
  while (!w.done) {
    lock.unlock();
    SQLRETURN r = SQLCancel(c.stmt);
    lock.lock();
    if (!ok(r) && !w.done) {
      lock.unlock();
      recordDiagnostics(diagnosticsOf(SQL_HANDLE_STMT, c.stmt, handle), c.secrets);
      return -1;
    }
    w.cv.wait_for(lock, std::chrono::milliseconds(50), [&] { return w.done; });
  }
  lock.unlock();
  if (w.thread.joinable()) w.thread.join();
  // What the statement left is dropped; its error (the driver's note of the cancel) stays for AERROR.
  std::unique_ptr<Work> done = std::move(c.work);
  if (done->rc < 0) recordDiagnostics(std::move(done->diags), c.secrets);
  if (done->morePending) SQLFreeStmt(c.stmt, SQL_CLOSE);
  c.morePending = false;
  return 1;
}

int Odbc::tables(int handle, const std::string& tableTypes, const std::string& cursor) {
  Connection& c = conn(handle);
  if (c.work) return collect(c);
  return start(c, kTables, {}, tableTypes, cursor);
}

int Odbc::columns(int handle, const std::string& table, const std::string& format,
                  const std::string& cursor) {
  Connection& c = conn(handle);
  if (c.work) return collect(c);
  std::string f = upper(format.empty() ? "XBASE" : format);
  if (f != "XBASE" && f != "NATIVE") throw Error(err::InvalidArgument);
  if (table.empty()) throw Error(err::InvalidArgument);
  return start(c, kColumns, f, table, cursor);
}

namespace {

enum class Prop {
  Asynchronous,
  BatchMode,
  DispWarnings,
  QueryTimeout,
  ConnectTimeout,
  IdleTimeout,
  MaxRecords,
  FetchSize,
  ConnectBusy,
  ConnectString,
  DataSource,
  UserId,
  Password
};

std::optional<Prop> propByName(std::string_view name) {
  static const std::map<std::string, Prop> names = {{"ASYNCHRONOUS", Prop::Asynchronous},
                                                    {"BATCHMODE", Prop::BatchMode},
                                                    {"DISPWARNINGS", Prop::DispWarnings},
                                                    {"QUERYTIMEOUT", Prop::QueryTimeout},
                                                    {"CONNECTTIMEOUT", Prop::ConnectTimeout},
                                                    {"IDLETIMEOUT", Prop::IdleTimeout},
                                                    {"MAXRECORDS", Prop::MaxRecords},
                                                    {"FETCHSIZE", Prop::FetchSize},
                                                    {"CONNECTBUSY", Prop::ConnectBusy},
                                                    {"CONNECTSTRING", Prop::ConnectString},
                                                    {"DATASOURCE", Prop::DataSource},
                                                    {"USERID", Prop::UserId},
                                                    {"PASSWORD", Prop::Password}};
  auto it = names.find(upperName(name));
  if (it == names.end()) return std::nullopt;
  return it->second;
}

}  // namespace

Value Odbc::getProp(int handle, std::string_view name) {
  auto p = propByName(name);
  if (!p) throw Error(err::InvalidArgument);
  if (handle == 0) closeIdle();
  const Connection* c = handle == 0 ? nullptr : &conn(handle);
  const ConnectionProps& props = c ? c->props : defaults_;
  auto num = [](int v) { return Value::number(v, 10, 0); };
  switch (*p) {
    case Prop::Asynchronous:
      return Value::logical(props.asynchronous);
    case Prop::BatchMode:
      return Value::logical(props.batchMode);
    case Prop::DispWarnings:
      return Value::logical(props.dispWarnings);
    case Prop::QueryTimeout:
      return num(props.queryTimeout);
    case Prop::ConnectTimeout:
      return num(props.connectTimeout);
    case Prop::IdleTimeout:
      return num(props.idleTimeout);
    case Prop::MaxRecords:
      return num(props.maxRecords);
    case Prop::FetchSize:
      return num(props.fetchSize);
    case Prop::ConnectBusy:
      return Value::logical(c && c->work != nullptr);
    case Prop::ConnectString:
      return Value::text(c ? c->connectString : "");
    case Prop::DataSource:
      return Value::text(c ? c->dsn : "");
    case Prop::UserId:
      return Value::text(c ? c->uid : "");
    case Prop::Password:
      return Value::text("");  // never handed back
  }
  return Value();
}

int Odbc::setProp(int handle, std::string_view name, const Value& value) {
  auto p = propByName(name);
  if (!p) throw Error(err::InvalidArgument);
  if (handle == 0) closeIdle();
  Connection* c = handle == 0 ? nullptr : &conn(handle);
  ConnectionProps& props = c ? c->props : defaults_;
  auto flag = [&](bool& field) {
    if (value.type() != Type::Logical || value.isNull()) throw Error(err::InvalidArgument);
    field = value.asLogical();
  };
  auto count = [&](int& field, int least) {
    if (!value.isNumeric() || value.isNull() || value.asNumber() < least) throw Error(err::InvalidArgument);
    field = static_cast<int>(value.asNumber());
  };
  switch (*p) {
    case Prop::Asynchronous:
      flag(props.asynchronous);
      break;
    case Prop::BatchMode:
      flag(props.batchMode);
      break;
    case Prop::DispWarnings:
      flag(props.dispWarnings);
      break;
    case Prop::QueryTimeout:
      count(props.queryTimeout, 0);
      break;
    case Prop::ConnectTimeout:
      count(props.connectTimeout, 0);
      if (c)
        SQLSetConnectAttr(c->dbc, SQL_ATTR_CONNECTION_TIMEOUT,
                          reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(props.connectTimeout)), 0);
      break;
    case Prop::IdleTimeout:
      count(props.idleTimeout, 0);
      break;
    case Prop::MaxRecords:
      count(props.maxRecords, -1);
      break;
    case Prop::FetchSize:
      count(props.fetchSize, -1);
      break;
    default:
      throw Error(err::InvalidArgument);  // read-only
  }
  return 1;
}

std::vector<DataSourceInfo> Odbc::dataSources() {
  std::vector<DataSourceInfo> out;
  if (!ensureEnvironment()) return out;
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  for (;;) {
    SQLCHAR name[SQL_MAX_DSN_LENGTH + 1] = {0};
    SQLCHAR desc[512] = {0};
    SQLSMALLINT nameLen = 0, descLen = 0;
    SQLRETURN r = SQLDataSources(static_cast<SQLHENV>(env_), direction, name, sizeof name, &nameLen, desc,
                                 sizeof desc, &descLen);
    if (!ok(r)) break;
    out.push_back({reinterpret_cast<char*>(name), reinterpret_cast<char*>(desc)});
    direction = SQL_FETCH_NEXT;
  }
  return out;
}

}  // namespace rt
