/*
 * Tests whether an expression can be evaluated over up to two tables and answers with an empty
 * text or a message. valexpr sets the caller's error handling aside, opens the native tables or
 * fetches one row of each over the connection, and evaluates the expression from the caller's work
 * area. The first failure ends the preparation and becomes the answer. Whatever was opened on the
 * way is closed again and the caller's area selected, also after an rt::Error.
 */
#include "maintenance/valexpr.h"

#include <cctype>
#include <string>
#include <vector>

#include "query/dialect.h"
#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "runtime/odbc/diagnostics.h"
#include "runtime/odbc/odbc.h"
#include "runtime/runtime.h"
#include "runtime/script/scriptstate.h"
#include "runtime/session/session.h"
#include "shell/netuse.h"
#include "shell/text.h"

namespace maintenance {

namespace {

using shell::text::trimAll;

// One part of a table name: a letter or "_" first, then letters, digits, "_", "$" and "#".
bool identifierPart(std::string_view part) {
  // The cast matters because isalpha and isalnum are undefined for negative char values. Quotes
  // and brackets do not pass this check, so oneRowStatement can put its own around a part without
  // escaping.
  if (part.empty() || !(std::isalpha(static_cast<unsigned char>(part[0])) || part[0] == '_')) return false;
  for (char c : part)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#')) return false;
  return true;
}

std::string trimmedLines(const std::string& text) {
  size_t end = text.find_last_not_of(" \t\r\n");
  size_t start = text.find_first_not_of(" \t\r\n");
  // A text of nothing but blanks has no last character to keep, so it gives an empty result before
  // start is used.
  return end == std::string::npos ? std::string() : text.substr(start, end - start + 1);
}

// The error handling in force at the call, put back on every path.
struct KeepErrorHandling {
  rt::ScriptState& st = rt::scriptState();
  std::string onError = st.onError;
  std::function<void(const rt::ErrorInfo&)> trap = st.nativeTrap;
  rt::ErrorInfo last = st.lastError;
  ~KeepErrorHandling() {
    st.onError = onError;
    st.nativeTrap = trap;
  }
};

}  // namespace

// Splits the name at its dots and quotes the parts one by one: dbo.Orders becomes SELECT TOP 1 *
// FROM [dbo].[Orders] for SQL Server and SELECT * FROM "dbo"."Orders" LIMIT 1 in the last case. An
// empty part, as in "dbo..Orders" or "dbo.", makes the whole name invalid.
std::string oneRowStatement(std::string_view tableArg) {
  const std::string table(trimAll(tableArg));
  const query::Dialect dialect = query::currentDialect();
  const bool brackets = dialect == query::Dialect::SqlServer || dialect == query::Dialect::Access ||
                        dialect == query::Dialect::SybaseAse;
  std::string quoted;
  size_t start = 0;
  while (true) {
    size_t dot = table.find('.', start);
    std::string_view part =
        std::string_view(table).substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (!identifierPart(part)) return {};
    if (!quoted.empty()) quoted += ".";
    quoted += brackets ? "[" + std::string(part) + "]" : "\"" + std::string(part) + "\"";
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  if (brackets) return "SELECT TOP 1 * FROM " + quoted;
  if (dialect == query::Dialect::Oracle) return "SELECT * FROM " + quoted + " WHERE ROWNUM <= 1";
  return "SELECT * FROM " + quoted + " LIMIT 1";
}

std::string valexpr(std::string_view expression, std::string_view alias1, std::string_view alias2,
                    std::string_view file1, std::string_view file2, int handle) {
  if (trimAll(expression).empty()) return "Invalid Expression - cannot be empty";
  KeepErrorHandling keep;
  rt::ScriptState& st = keep.st;
  // The caller's handlers must not react to a trial that may well fail. Emptying lastError ensures
  // that a message found there later comes from this call.
  st.onError.clear();
  st.nativeTrap = nullptr;
  st.lastError = {};

  rt::Session& s = rt::session();
  const int remembered = s.selected();
  std::vector<std::string> openedHere;
  std::string result;
  try {
    const std::pair<std::string, std::string> tables[] = {
        {std::string(trimAll(alias1)), std::string(trimAll(file1))},
        {std::string(trimAll(alias2)), std::string(trimAll(file2))}};
    if (handle <= 0) {
      for (const auto& [alias, file] : tables) {
        if (alias.empty() || !result.empty()) continue;
        bool wasOpen = true;
        std::string messages;
        bool ok = shell::vxuserfl(file, alias, wasOpen, true, messages);
        // Noted before the outcome is looked at, so a table that was opened but then reported a
        // problem is closed as well.
        if (!wasOpen) openedHere.push_back(alias);
        if (!ok) result = messages.empty() ? "Could not open the " + alias + " file" : trimmedLines(messages);
      }
    } else {
      for (const auto& [alias, file] : tables) {
        if (file.empty() || !result.empty()) continue;
        std::string statement = oneRowStatement(file);
        if (statement.empty()) {
          result = "The file name " + file + " is not a valid table name.";
          break;
        }
        // A result without an alias goes to SQLRESULT, the usual cursor name of SQL pass-through
        // in Visual FoxPro.
        const std::string cursor = alias.empty() ? std::string("SQLRESULT") : alias;
        // A cursor that existed before the call belongs to the caller, so it is left out of the
        // closing below.
        const bool hadCursor = s.find(cursor) != nullptr;
        int answer = rt::odbc().exec(handle, statement, cursor);
        if (!hadCursor && s.find(cursor)) openedHere.push_back(cursor);
        if (answer < 0) result = rt::current().get<rt::LastErrorDetails>().message;
      }
    }
    if (result.empty()) {
      // Opening tables may have moved the selection; unqualified field names have to resolve in
      // the caller's area.
      s.select(remembered);
      rt::Value v = rt::evaluatePure(trimAll(expression));
      // Evaluation can fail without throwing; an undefined value is then the sign, and lastError
      // may hold the reason.
      if (v.isUndefined())
        result = st.lastError.message.empty() ? "The expression has no type." : st.lastError.message;
    }
  } catch (const rt::Error& e) {
    result = e.message();
  }
  if (!result.empty())
    if (size_t bracket = result.rfind(']'); bracket != std::string::npos) result = result.substr(bracket + 1);

  for (const std::string& alias : openedHere)
    if (rt::WorkArea* a = s.find(alias)) s.close(a->number());
  // Comes after the closing, which can change the selected area too.
  s.select(remembered);
  return result;
}

}  // namespace maintenance
