#pragma once
// How two values compare. The expression language's `=`, `<`, `>` follow SET EXACT; `==` is always exact;
// SQL follows SET ANSI. Other parts (SQL, index keys, LOCATE, ASCAN, sorting) call compareValues so that
// all of them order and match values alike.

#include <string_view>

#include "runtime/value/value.h"

namespace rt {

enum class TextMatch {
  Prefix,   // SET EXACT OFF: the left text is compared only as far as the right one is long, and a
            // shorter left text is never equal to the right one
  Shorter,  // SET ANSI OFF: both texts compared as far as the shorter one is long
  Padded,   // SET EXACT ON / ANSI ON: the shorter text is padded with blanks
  Exact,    // `==`: the same characters and the same length
};

// -1, 0 or 1. Numbers of any numeric type compare by value; a date compares with a date-time as the
// start of its day; .F. comes before .T.; text compares by bytes. Other mixes raise error 107.
// Null values are the caller's business: check isNull() first.
int compareValues(const Value& a, const Value& b, TextMatch match);
int compareText(std::string_view a, std::string_view b, TextMatch match);

// The rule the `=` operator follows now (SET EXACT), and the one SQL follows (SET ANSI).
TextMatch exactMatch();
TextMatch ansiMatch();

}  // namespace rt
