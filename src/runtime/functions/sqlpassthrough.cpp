// The SQL pass-through functions of the expression language, over rt::Odbc. Each answers the code the
// connection layer gives: above 0 success (a handle for the connects), 0 still running, -1 an error the
// driver reported (AERROR() holds its details), -2 an error of the ODBC environment.

#include <string>
#include <vector>

#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/odbc/odbc.h"

namespace rt {

namespace {

using Args = std::vector<CallArg>;

Value code(int rc) {
  return Value::number(rc, 10, 0);
}

bool given(const Args& a, size_t i) {
  return i < a.size() && !a[i].value.isUndefined();
}

std::string textArg(const Args& a, size_t i, bool required = false) {
  if (!given(a, i)) {
    if (required) throw Error(err::InvalidArgument);
    return {};
  }
  const Value& v = a[i].value;
  if (!v.isText() || v.isNull()) throw Error(err::InvalidArgument);
  return v.asString();
}

int handleArg(const Args& a) {
  if (a.empty() || !a[0].value.isNumeric() || a[0].value.isNull()) throw Error(err::InvalidArgument);
  return static_cast<int>(a[0].value.asNumber());
}

// Statements may arrive with surrounding blanks; a cursor name never keeps them.
std::string trimmed(std::string s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

Value sqlConnect(Args& a) {
  return code(odbc().connect(trimmed(textArg(a, 0, true)), textArg(a, 1), textArg(a, 2)));
}

Value sqlStringConnect(Args& a) {
  return code(odbc().connectString(textArg(a, 0, true)));
}

Value sqlExec(Args& a) {
  int h = handleArg(a);
  std::optional<std::string> statement;
  if (given(a, 1)) statement = textArg(a, 1);
  return code(odbc().exec(h, statement, trimmed(textArg(a, 2))));
}

Value sqlMoreResults(Args& a) {
  int h = handleArg(a);
  return code(odbc().moreResults(h, trimmed(textArg(a, 1))));
}

Value sqlCancel(Args& a) {
  return code(odbc().cancel(handleArg(a)));
}

Value sqlDisconnect(Args& a) {
  return code(odbc().disconnect(handleArg(a)));
}

Value sqlTables(Args& a) {
  int h = handleArg(a);
  return code(odbc().tables(h, trimmed(textArg(a, 1)), trimmed(textArg(a, 2))));
}

Value sqlColumns(Args& a) {
  int h = handleArg(a);
  return code(
      odbc().columns(h, trimmed(textArg(a, 1, true)), trimmed(textArg(a, 2)), trimmed(textArg(a, 3))));
}

Value sqlGetProp(Args& a) {
  return odbc().getProp(handleArg(a), trimmed(textArg(a, 1, true)));
}

Value sqlSetProp(Args& a) {
  int h = handleArg(a);
  std::string name = trimmed(textArg(a, 1, true));
  // Without a value a setting returns to its default.
  Value v = given(a, 2) ? a[2].value : odbc().getProp(0, name);
  return code(odbc().setProp(h, name, v));
}

const FunctionRegistrar registrar{
    {"SQLCONNECT", 1, 4, sqlConnect}, {"SQLSTRINGCONNECT", 1, 2, sqlStringConnect},
    {"SQLEXEC", 1, 3, sqlExec},       {"SQLMORERESULTS", 1, 2, sqlMoreResults},
    {"SQLCANCEL", 1, 1, sqlCancel},   {"SQLDISCONNECT", 1, 1, sqlDisconnect},
    {"SQLTABLES", 1, 3, sqlTables},   {"SQLCOLUMNS", 2, 4, sqlColumns},
    {"SQLGETPROP", 2, 2, sqlGetProp}, {"SQLSETPROP", 2, 3, sqlSetProp},
};

}  // namespace

}  // namespace rt
