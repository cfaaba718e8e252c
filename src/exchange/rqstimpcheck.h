#pragma once
// What an exchange file brings is checked as a user's own input would be, before any of it is kept: a
// file from another installation is data, never code. The load's working tables (the import list RQSTOUT,
// rqstoutitems and VXJNTEMP) are read row by row:
//   - request names pass the request-name rules; data-item names are not empty and hold no control
//     characters; aliases pass the alias rule and field names the field-name rule; file names hold no
//     control character and no "[" or "]";
//   - every expression compiles as a pure expression (nothing with an effect): the data items' expression
//     columns, the relationship rows' conditions and keys, the requests' join conditions, keys and where
//     texts, and the <%...%> pieces of filter values;
//   - stored SQL is one SELECT that may be stored (the stored-SQL window's own rule);
//   - the four hook columns pass the restricted-program check (nothing the compiler cannot understand, no
//     RUN or !, no DO of a name that is neither a procedure of the text nor a registered function). They
//     are never run here.

#include <string>
#include <string_view>
#include <vector>

#include "runtime/names/names.h"

namespace exchange {

// The hook columns of a request row: program text that the request's run would run.
inline constexpr std::string_view kHookColumns[] = {"out_b4gen", "out_b4sql", "out_aftsql", "out_aftout"};

// The text entries of a list of a saved group (one entry for a single value); entries of other types
// are empty.
std::vector<std::string> textEntries(rt::Names& group, const char* name);

// Empty when the loaded rows pass; otherwise the reason, a phrase in lower case naming the record and
// the column ("request record 2 (CARS SOLD), column out_sql: ...").
std::string checkLoaded();

}  // namespace exchange
