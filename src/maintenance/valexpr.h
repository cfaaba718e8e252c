#pragma once
// Expression validation: whether a data item expression can be evaluated over the item's tables, taken
// from the native tables or as one-row results fetched over an SQL connection. The expression is
// evaluated without effects.

#include <string>
#include <string_view>

namespace maintenance {

// Empty text when the expression evaluates, otherwise the message (a back-end message without its
// bracketed source prefixes). Aliases, files and the handle may be empty; without a handle (0) the native
// tables are used. Tables opened here are closed again, and the error handling in force is restored.
std::string valexpr(std::string_view expression, std::string_view alias1 = {}, std::string_view alias2 = {},
                    std::string_view file1 = {}, std::string_view file2 = {}, int handle = 0);

// The statement that fetches one row of `table` over a connection: the table checked as an identifier
// (parts separated by ".") and quoted as the back end quotes identifiers, with the dialect's row limit.
// Empty when the name is no identifier.
std::string oneRowStatement(std::string_view table);

}  // namespace maintenance
