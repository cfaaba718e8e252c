#pragma once
// Connection properties and column lists of remote tables, over the run time's SQL pass-through.

#include <string_view>

#include "runtime/value/array.h"
#include "runtime/value/value.h"

namespace shell {

// Sets a property of a connection (handle 0: the defaults of new connections); the pass-through's result.
int VXSetOpt(int handle, std::string_view property, const rt::Value& value);
// The value of a connection property.
rt::Value VXGetOpt(int handle, std::string_view property);
// The column list of a remote table in the given format, one row per column with its first element
// trimmed, into `columns`; the result code of the column request (above 0 success). While the data source
// is still working it is asked again: after a second at first, and once more than eight seconds have
// passed, after a twentieth of the time so far (at most thirty seconds). A failure shows
// "problem executing sqlcolumns".
int VXCols(int handle, std::string_view table, std::string_view format, rt::Array& columns);

}  // namespace shell
