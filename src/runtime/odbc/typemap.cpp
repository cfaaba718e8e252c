#include "runtime/odbc/typemap.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cctype>

namespace rt {

namespace {

bool isMoneyType(std::string_view typeName) {
  std::string lower(typeName);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find("money") != std::string::npos;
}

ResultColumn make(std::string name, char type, int width, int decimals, bool nullable) {
  return ResultColumn{std::move(name), type, width, decimals, nullable};
}

}  // namespace

ResultColumn mapColumn(std::string name, int sqlType, long long size, int scale, bool nullable,
                       std::string_view typeName) {
  // Money is reported as an exact or an approximate number, by driver; either way it is currency.
  bool number = sqlType == SQL_DECIMAL || sqlType == SQL_NUMERIC || sqlType == SQL_FLOAT ||
                sqlType == SQL_DOUBLE || sqlType == SQL_REAL;
  if (number && isMoneyType(typeName)) return make(std::move(name), 'Y', 8, 4, nullable);
  switch (sqlType) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
      // A driver that knows no limit reports 0 or a huge size: such text is a memo.
      if (size > 0 && size <= kMaxCharWidth)
        return make(std::move(name), 'C', static_cast<int>(size), 0, nullable);
      return make(std::move(name), 'M', 4, 0, nullable);
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
      return make(std::move(name), 'M', 4, 0, nullable);
    case SQL_DECIMAL:
    case SQL_NUMERIC: {
      int digits = static_cast<int>(std::max<long long>(size, 1));
      int decimals = std::clamp(scale, 0, digits);
      // Room for the sign and, with decimals, the point.
      int width = digits + 1 + (decimals > 0 ? 1 : 0);
      if (width > kMaxNumericWidth) return make(std::move(name), 'B', 8, decimals, nullable);
      return make(std::move(name), 'N', width, decimals, nullable);
    }
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
      return make(std::move(name), 'I', 4, 0, nullable);
    case SQL_BIGINT:
      return make(std::move(name), 'N', 20, 0, nullable);
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
      return make(std::move(name), 'B', 8, std::max(scale, 0), nullable);
    case SQL_BIT:
      return make(std::move(name), 'L', 1, 0, nullable);
    case SQL_TYPE_DATE:
    case SQL_DATE:
      return make(std::move(name), 'D', 8, 0, nullable);
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
      return make(std::move(name), 'T', 8, 0, nullable);
    case SQL_TYPE_TIME:
    case SQL_TIME:
      return make(std::move(name), 'C', 8, 0, nullable);
    case SQL_GUID:
      return make(std::move(name), 'C', 36, 0, nullable);
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
      return make(std::move(name), 'G', 4, 0, nullable);
    default:
      return make(std::move(name), 'M', 4, 0, nullable);
  }
}

}  // namespace rt
