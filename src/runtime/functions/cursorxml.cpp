// CURSORTOXML() and XMLTOCURSOR(): cursors as element-centric XML and back (see xml/cursorxml.h).
//   CURSORTOXML(alias, output [, format [, flags [, records [, schema]]]]): format 1 (element-centric);
//     flags 512: output names a file, else a variable that receives the text; records 0: all;
//     schema "1": inline, empty: none. Returns the number of rows written.
//   XMLTOCURSOR(xml [, cursor [, flags]]): flags 512: xml names a file. The cursor (default XMLRESULT)
//     replaces one of that name. Returns the number of rows read.

#include <fstream>
#include <sstream>

#include "runtime/error.h"
#include "runtime/filecase.h"
#include "runtime/functions.h"
#include "runtime/runtime.h"
#include "runtime/xml/cursorxml.h"

namespace rt {

namespace {

using Args = std::vector<CallArg>;
constexpr int kToFile = 512;

bool given(const Args& a, size_t i) {
  return i < a.size() && !a[i].value.isUndefined();
}

std::string textArg(const Args& a, size_t i) {
  if (!given(a, i)) return {};
  if (!a[i].value.isText() || a[i].value.isNull()) throw Error(err::InvalidArgument);
  return a[i].value.asString();
}

long long numberArg(const Args& a, size_t i, long long dflt) {
  if (!given(a, i)) return dflt;
  if (!a[i].value.isNumeric() || a[i].value.isNull()) throw Error(err::InvalidArgument);
  return static_cast<long long>(a[i].value.asNumber());
}

Value cursorToXmlFn(Args& a) {
  std::string alias = textArg(a, 0);
  std::string output = textArg(a, 1);
  if (alias.empty() || output.empty()) throw Error(err::InvalidArgument);
  if (numberArg(a, 2, 1) != 1) throw Error(err::InvalidArgument);  // element-centric only
  long long flags = numberArg(a, 3, 0);
  long long records = numberArg(a, 4, 0);
  std::string schema = textArg(a, 5);
  if (!schema.empty() && schema != "1") throw Error(err::InvalidArgument);  // inline or none
  const ResultSet* rs = findCursor(alias);
  if (!rs) throw Error(err::AliasNotFound, alias);
  XmlWriteOptions opt;
  opt.schema = schema == "1";
  opt.maxRows = records > 0 ? records : -1;
  std::string xml = cursorToXml(*rs, alias, opt);
  if (flags & kToFile) {
    std::ofstream f(resolveFileCase(output), std::ios::binary | std::ios::trunc);
    if (!f || !(f << xml)) throw Error(err::AccessDenied);
  } else {
    current().names().assign(output, Value::text(std::move(xml)));
  }
  long long rows = static_cast<long long>(rs->rows.size());
  return Value::number(static_cast<double>(opt.maxRows >= 0 ? std::min(rows, opt.maxRows) : rows), 10, 0);
}

Value xmlToCursorFn(Args& a) {
  std::string source = textArg(a, 0);
  std::string cursor = given(a, 1) ? textArg(a, 1) : std::string();
  if (cursor.empty()) cursor = "XMLRESULT";
  long long flags = numberArg(a, 2, 0);
  std::string xml = source;
  if (flags & kToFile) {
    std::ifstream f(resolveFileCase(source), std::ios::binary);
    if (!f) throw Error(err::FileNotFound, source);
    std::ostringstream ss;
    ss << f.rdbuf();
    xml = ss.str();
  }
  ResultSet rs = xmlToCursor(xml);
  double n = static_cast<double>(rs.rows.size());
  deliverCursor(cursor, std::move(rs));
  return Value::number(n, 10, 0);
}

const FunctionRegistrar registrar{
    {"CURSORTOXML", 2, 8, cursorToXmlFn},
    {"XMLTOCURSOR", 1, 3, xmlToCursorFn},
};

}  // namespace

}  // namespace rt
