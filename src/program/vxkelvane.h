#pragma once
// The entry call of the program: what to do, for whom, with which configuration program and on which
// requests. The kelvane executable maps its command line onto these seven parameters.

#include <functional>
#include <memory>
#include <string>

#include "runtime/value/array.h"
#include "runtime/value/value.h"

namespace program {

// The seven parameters of the entry call, in their order. A parameter the caller leaves out is false.
struct EntryParameters {
  rt::Value function = rt::Value::logical(false);  // vx_func: "IMPORT", "REQUEST", "DATA ITEM", ...
  rt::Value userId = rt::Value::logical(false);    // vx_parm1
  rt::Value department = rt::Value::logical(false);  // vx_parm2
  rt::Value config = rt::Value::logical(false);    // pg_config: the site's configuration program
  // vx_parm3: one request name as text, or several in a one-column array (then `requests` is set).
  rt::Value request = rt::Value::logical(false);
  std::shared_ptr<rt::Array> requests;
  rt::Value timeout = rt::Value::logical(false);   // vx_timeout: seconds; 0 for never
  rt::Value macroOk = rt::Value::logical(false);   // vx_macrook: keep the caller's keyboard macros
};

// A diagnostic of the command line: called with the command table's rows (dumpBatch) once it is built.
struct EntryDiagnostics {
  std::function<void(const std::string&)> afterBatch;
};

// Runs the program for one entry call; true after a normal run.
bool vxkelvane(const EntryParameters& parameters);

}  // namespace program
