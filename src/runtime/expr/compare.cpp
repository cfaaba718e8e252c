#include "runtime/expr/compare.h"

#include <cstring>

#include "runtime/error.h"
#include "runtime/runtime.h"
#include "runtime/value/date.h"

namespace rt {

int compareText(std::string_view a, std::string_view b, TextMatch match) {
  switch (match) {
    case TextMatch::Exact: {
      int c = a.compare(b);
      return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    case TextMatch::Prefix: {
      // The left text as far as the right one reaches; a shorter left text never equals the right one
      // (the right one's trailing blanks count).
      if (a.size() >= b.size()) {
        int c = a.substr(0, b.size()).compare(b);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
      }
      int c = a.compare(b.substr(0, a.size()));
      return c < 0 ? -1 : c > 0 ? 1 : -1;
    }
    case TextMatch::Shorter:
      if (a.size() > b.size()) a = a.substr(0, b.size());
      if (b.size() > a.size()) b = b.substr(0, a.size());
      break;
    case TextMatch::Padded:
      break;
  }
  size_t n = std::min(a.size(), b.size());
  int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  if (c != 0) return c < 0 ? -1 : 1;
  // The rest of the longer text against blanks.
  std::string_view rest = a.size() > n ? a.substr(n) : b.substr(n);
  int sign = a.size() > n ? 1 : -1;
  for (unsigned char ch : rest)
    if (ch != ' ') return ch < ' ' ? -sign : sign;
  return 0;
}

namespace {

int cmp3(auto x, auto y) {
  return x < y ? -1 : x > y ? 1 : 0;
}

int64_t asMillis(const Value& v) {
  return v.type() == Type::Date ? dateTimeFrom(v.julianDay(), 0) : v.millis();
}

}  // namespace

int compareValues(const Value& a, const Value& b, TextMatch match) {
  if (a.isText() && b.isText()) return compareText(a.asString(), b.asString(), match);
  if (a.isNumeric() && b.isNumeric()) {
    if (a.type() == Type::Currency && b.type() == Type::Currency)
      return cmp3(a.currencyScaled(), b.currencyScaled());
    return cmp3(a.asNumber(), b.asNumber());
  }
  if (a.type() == Type::Date && b.type() == Type::Date) return cmp3(a.julianDay(), b.julianDay());
  if (a.isDateLike() && b.isDateLike()) return cmp3(asMillis(a), asMillis(b));
  if (a.type() == Type::Logical && b.type() == Type::Logical) return cmp3(a.asLogical(), b.asLogical());
  if (a.type() == Type::Blob && b.type() == Type::Blob) return compareText(a.asString(), b.asString(), match);
  // Objects are equal when they are the same object; they have no order.
  if (a.type() == Type::Object && b.type() == Type::Object) return a.asObject() == b.asObject() ? 0 : 1;
  throw Error(err::OperatorMismatch);
}

TextMatch exactMatch() {
  return current().sets().exact ? TextMatch::Padded : TextMatch::Prefix;
}
TextMatch ansiMatch() {
  return current().sets().ansi ? TextMatch::Padded : TextMatch::Shorter;
}

}  // namespace rt
