#pragma once
// Index keys: the bytes an index tag stores for a value, ordered so that comparing two keys byte by byte
// (the collation MACHINE) orders the values.

#include <string>
#include <string_view>

#include "runtime/value/value.h"

namespace rt {

// The type of the values a tag's key expression gives. Unknown: the owner of the index has not said yet;
// such a tag is read with blank-filled keys.
enum class KeyType : char {
  Unknown = '?',
  Character = 'C',
  Numeric = 'N',
  Date = 'D',
  DateTime = 'T',
  Logical = 'L',
  Currency = 'Y',
};

// The byte that pads a key to its length and that the file leaves out at the end of stored keys:
// a blank for text keys, a zero byte for the others.
char keyFill(KeyType type) noexcept;

// The key length a type always has (8 for numbers, dates, date-times and currency, 1 for logicals);
// 0 for text, whose length comes from the expression.
int fixedKeyLength(KeyType type) noexcept;

// The sortable bytes of `v` in a tag of `type` and `keyLength`:
//   C  the text's bytes as the table stores them, cut or blank-padded to the key length
//   N  the number as a big-endian double, sign bit set for positive numbers and every bit inverted for
//      negative ones, so that the bytes sort as the numbers do
//   D  the Julian day number encoded as N; the empty date is day 0
//   T  the Julian day plus the fraction of the day, encoded as N
//   Y  the amount encoded as N
//   L  "T" or "F"
// A null value gives the key of its type's empty value. A value of another type gives error 9.
std::string encodeKey(const Value& v, KeyType type, int keyLength);

// The key of a double as N keys store it (8 bytes).
std::string encodeNumberKey(double d);

}  // namespace rt
