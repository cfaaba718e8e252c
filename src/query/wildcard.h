#pragma once
// The filter's wildcards. A filter value may hold the program's one-character and many-character
// wildcards (`pg_sqlwc_one`, "_", and `pg_sqlwc_many`, "%"); written after the escape character
// `pg_sqlwc_lit` ("~") a wildcard character stands for itself.

#include <string_view>

#include "runtime/value/value.h"

namespace query {

// `mode`:
//  "TEST": true when `op` begins with "Like" or "Exactly Like" and `value` is text that holds a wildcard
//          that is not escaped; false for a value that is not text.
//  "TRANSLATE": the value with the escape character removed in front of each wildcard character; a value
//          that is not text comes back unchanged.
//  "WARN": as "TEST", and for a Like operator it tells the user which search it is: "SQL WildCard Search",
//          or "SQL Literal Search on: %C1% " with the translated value.
rt::Value vxsql_wc(std::string_view op, const rt::Value& value, std::string_view mode);

// The two most used modes on a text.
bool hasWildcard(std::string_view op, std::string_view value);  // "TEST"
std::string dropWildcardEscapes(std::string_view value);        // "TRANSLATE"

}  // namespace query
