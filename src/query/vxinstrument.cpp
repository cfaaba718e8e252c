/*
 * Times one query at a time and, when it ran longer than the threshold, appends a row about it to
 * the log table. A start stores a steady clock reading in the run's QueryTimer; the matching stop
 * takes the reading away, compares the difference and hands the time, the row count and the
 * statement to writeLogRow, which finds, opens or creates the table. A stop therefore needs a
 * start before it. Errors while writing end inside vxinstrument, and the work area selected before
 * is selected again. The viewer opens the same table under an alias of its own and closes it
 * afterwards.
 */
#include "query/vxinstrument.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "query/dialect.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/filecase.h"
#include "shell/netuse.h"
#include "shell/newobj.h"
#include "shell/values.h"

namespace query {
namespace {

namespace chars = rt::chars;

// The program's one query timer: the steady reading at the last start.
struct QueryTimer {
  // In milliseconds, and empty while no query is being timed, so that a stop without a start can
  // be told from a start at reading 0.
  std::optional<int64_t> started;
};

// A named value that exists and holds text.
std::optional<std::string> textValue(std::string_view name) {
  const rt::Variable* v = rt::current().names().find(name);
  if (!v || v->isArray() || !v->value.isText()) return std::nullopt;
  return v->value.asString();
}

// The file name of the log without folder and extension: the alias it is opened under.
std::string stemOf(std::string_view file) {
  std::string name(file);
  size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  // The cut is at the first dot, not the last: "logs/qry.old.dbf" gives "qry". A name that begins
  // with a dot gives an empty alias, and writeLogRow then writes nothing.
  size_t dot = name.find('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

// The largest number a numeric field holds: 999.99 for N 6,2.
double largestFitting(const rt::FieldDef& f) {
  // One place of the width goes to the decimal point. The nseconds field made here, N 10,2, leaves
  // 10 - 2 - 1 = 7 digits, so the limit is 10000000 - 0.01 = 9999999.99.
  int digits = f.decimals > 0 ? f.width - f.decimals - 1 : f.width;
  return std::pow(10.0, digits) - std::pow(10.0, -f.decimals);
}

// Creates the log when no file of its name exists. The file is claimed first, so that of two programs
// that find it missing at once only one creates it and neither truncates the other's rows.
void createWhenMissing(const std::string& path) {
  int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0666);
  if (fd < 0) {
    // Another program made the file between the search and this call. That is no failure: the
    // caller goes on to open the file that is there.
    if (errno == EEXIST) return;
    throw rt::Error(rt::err::AccessDenied);
  }
  ::close(fd);
  try {
    rt::Table::create(path, queryLogFields());
  } catch (...) {
    // The claim left an empty file. Left in place, it would be found as the log by the next query
    // and keep a proper table from being created. The error_code form keeps a failed removal from
    // replacing the error that is rethrown.
    std::error_code ec;
    std::filesystem::remove(path, ec);
    throw;
  }
}

// Appends the log row of one query.
void writeLogRow(double seconds, int64_t rows, const std::string& statement) {
  std::string file(chars::trim(shell::textSetting("pf_instdbf")));
  std::string alias = stemOf(file);
  if (file.empty() || alias.empty()) return;
  rt::Session& s = rt::session();
  rt::WorkArea* log = s.find(alias);
  // A log already open under its alias is used as it is and stays open; the area is closed below
  // only when this call opened it.
  const bool opened = log == nullptr;
  if (opened) {
    std::optional<std::string> path = shell::findFile(file);
    if (!path && std::filesystem::path(file).extension().empty()) path = shell::findFile(file + ".DBF");
    if (!path) {
      path = shell::targetPath(std::filesystem::path(file).extension().empty() ? file + ".DBF" : file);
      createWhenMissing(*path);
    }
    rt::UseOptions o;
    o.alias = alias;
    o.again = true;
    o.area = 0;
    log = &s.use(*path, o);
  }
  // Closes the area on the way out even when building or appending the row throws. Area numbers
  // start above 0 here, so 0 stands for "not opened by this call".
  struct CloseAfter {
    rt::Session& s;
    int area;
    ~CloseAfter() {
      if (area > 0) s.close(area);
    }
  } closeAfter{s, opened ? log->number() : 0};

  std::string name, description;
  if (rt::WorkArea* request = s.find("Rpt_Rqst"); request && !request->eof()) {
    name = std::string(chars::trimRight(request->get("rq_name").asString()));
    description = std::string(chars::trimRight(request->get("rq_desc").asString()));
  }
  rt::Table& t = log->table();
  // The row is put together in memory and appended in one step. A field the log lacks is skipped
  // by `put`, so a log with other fields still gets the values it has room for.
  std::string rec = t.blankRecord();
  auto put = [&](std::string_view fieldName, const rt::Value& v) {
    int i = t.fieldIndex(fieldName);
    if (i >= 0) t.put(rec, i, v);
  };
  put("rq_name", rt::Value::text(name));
  put("rq_desc", rt::Value::text(description));
  // A time too long for the field is logged as the largest value that fits: with N 6,2, a query of
  // 1500 seconds is logged as 999.99.
  if (int i = t.fieldIndex("nseconds"); i >= 0) {
    const rt::FieldDef& f = t.fields()[static_cast<size_t>(i)];
    t.put(rec, i, rt::Value::number(std::min(seconds, largestFitting(f)), f.width, f.decimals));
  }
  put("sql_string", rt::Value::memo(statement));
  put("sql_tally", rt::Value::integer(rows));
  put("drun", rt::Value::dateTime(rt::current().clock().now()));
  put("cusername", rt::Value::text(logUserName()));
  t.append(rec);
}

}  // namespace

const std::vector<rt::FieldDef>& queryLogFields() {
  static const std::vector<rt::FieldDef> list = {
      {.name = "RQ_NAME", .type = 'C', .width = 15},   {.name = "RQ_DESC", .type = 'C', .width = 75},
      {.name = "NSECONDS", .type = 'N', .width = 10, .decimals = 2},
      {.name = "SQL_STRING", .type = 'M', .width = 4}, {.name = "SQL_TALLY", .type = 'I', .width = 4},
      {.name = "DRUN", .type = 'T', .width = 8},       {.name = "CUSERNAME", .type = 'C', .width = 50},
  };
  return list;
}

std::string logUserName() {
  std::string user;
  std::vector<char> buffer(16384);
  passwd entry{}, *found = nullptr;
  // The account is that of the effective user id; USER is read only when the lookup gives no name.
  // If the host name cannot be read either, the result still has its "@", as in "user@".
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found) user = found->pw_name;
  if (user.empty())
    if (const char* env = std::getenv("USER")) user = env;
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0) host[0] = 0;
  return user + "@" + host;
}

void vxinstrument(bool start, const std::optional<std::string>& statement) {
  rt::Runtime& run = rt::current();
  if (!shell::flagSetting("pf_logqrys")) return;
  QueryTimer& timer = run.get<QueryTimer>();
  if (start) {
    timer.started = run.clock().steady();
    return;
  }
  if (!timer.started) return;
  const int64_t elapsedMs = run.clock().steady() - *timer.started;
  // Cleared before the threshold test, so a fast query leaves no old start behind for a later stop
  // to measure from.
  timer.started.reset();
  // The time must be above the threshold, not equal to it: with pf_thrshld 2, a query of 2000 ms
  // is not logged and one of 2001 ms is.
  if (static_cast<double>(elapsedMs) <= shell::numberSetting("pf_thrshld") * 1000) return;

  rt::Session& s = rt::session();
  const int former = s.selected();
  try {
    const double rows = shell::flagSetting("pf_rmon") ? shell::numberSetting("sql_tally") : shell::numberSetting("_TALLY");
    std::optional<std::string> text;
    // The first name that holds text wins, even an empty one: for remote data lcquery, then
    // sql_string, and last the argument. Arrays and values of other types count as missing.
    if (!nativeDialect()) text = textValue("lcquery");
    if (!text) text = textValue("sql_string");
    if (!text) text = statement;
    writeLogRow(static_cast<double>(elapsedMs) / 1000.0, static_cast<int64_t>(rows), text.value_or(std::string()));
  } catch (...) {
    // The log could not be written: the query goes on as if logging were off.
  }
  // Opening the log can change the selected area, and the query's caller relies on its own. The
  // select has its own try block, because a failure here must not reach the query either.
  try {
    s.select(former);
  } catch (...) {
  }
}

void vxshwlog() {
  rt::Session& s = rt::session();
  const std::string remembered = s.current().used() ? s.current().alias() : std::string();
  const std::string file(chars::trim(shell::textSetting("pf_instdbf")));
  if (!s.find("QLOG")) {
    bool open = false;
    if (!file.empty()) {
      s.select(0);
      shell::NetUseOptions o;
      o.alias = "QLOG";
      o.wait = shell::waitCount();
      open = shell::vxnetuse(file, o);
    }
    // The search for a free area may have changed the selection, so the former table is selected
    // again before the notice is shown.
    if (!open) {
      if (!remembered.empty()) s.select(remembered);
      rt::WaitRequest notice;
      notice.text = "Query Log not generated. At least one Request must be run that executed within the Log Threshold";
      notice.timeoutMs = static_cast<int64_t>(shell::waitCount()) * 1000;
      rt::current().host().waitWindow(notice);
      return;
    }
  }
  try {
    rt::Value window = shell::vxnewobj("vxshwlog_rdf", rt::Value::text("vxformsrdf"));
    rt::Value ignored;
    if (window.type() == rt::Type::Object && window.asObject())
      window.asObject()->callMethod("Show", {rt::Value::number(1)}, ignored);
  } catch (const rt::Error&) {
    // No query-log window in this program: nothing is shown.
  }
  // Searched for again rather than remembered, since the window may have closed the log itself;
  // closing comes before the former alias is selected.
  if (rt::WorkArea* log = s.find("QLOG")) s.close(log->number());
  if (!remembered.empty()) s.select(remembered);
}

}  // namespace query
