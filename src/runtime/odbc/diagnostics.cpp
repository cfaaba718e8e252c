#include "runtime/odbc/diagnostics.h"

namespace rt {

Array LastErrorDetails::toArray() const {
  size_t rows = odbc.empty() ? 1 : odbc.size();
  Array out(rows, 7);
  for (size_t r = 1; r <= rows; ++r) {
    out.at(r, 1) = Value::number(number, 10, 0);
    out.at(r, 2) = Value::text(message);
    if (odbc.empty()) {
      for (size_t c = 3; c <= 7; ++c) out.at(r, c) = Value::null(Type::Logical);
      continue;
    }
    const OdbcDiagnostic& d = odbc[r - 1];
    out.at(r, 3) = Value::text(d.message);
    out.at(r, 4) = Value::text(d.sqlState);
    out.at(r, 5) = Value::number(static_cast<double>(d.nativeError), 10, 0);
    out.at(r, 6) = Value::number(d.handle, 10, 0);
    out.at(r, 7) = Value::null(Type::Logical);
  }
  return out;
}

}  // namespace rt
