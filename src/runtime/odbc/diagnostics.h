#pragma once
// The details of the last error of the SQL pass-through, as AERROR() reports them: for an ODBC error
// (1526) one row per message the driver returned, each with its SQL state, the data source's native error
// number and the connection handle it arose on.

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/value/array.h"

namespace rt {

struct OdbcDiagnostic {
  std::string message;   // the driver's message text
  std::string sqlState;  // five characters
  int64_t nativeError = 0;
  int handle = 0;  // the connection handle, 0 for the environment
};

// A run-time component: the last error's number, message and ODBC details.
struct LastErrorDetails {
  int number = 0;
  std::string message;
  std::vector<OdbcDiagnostic> odbc;

  void clear() { *this = LastErrorDetails{}; }
  // The rows of AERROR(): seven columns (number, message, ODBC message, SQL state, native error, handle,
  // .NULL.), one row per driver message for an ODBC error, one row otherwise; a single row of zero when
  // no error is recorded.
  Array toArray() const;
};

}  // namespace rt
