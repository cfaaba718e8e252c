#include "runtime/value/decimal.h"

#include <cctype>

namespace rt {

int64_t parseCurrencyText(std::string_view s) {
  auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  size_t i = 0;
  bool neg = false;
  for (; i < s.size() && !digit(s[i]) && s[i] != '.'; ++i)
    if (s[i] == '-' || s[i] == '(') neg = true;
  int64_t whole = 0, frac = 0;
  int fracDigits = 0;
  bool roundUp = false;
  for (; i < s.size() && (digit(s[i]) || s[i] == ','); ++i)
    if (s[i] != ',') whole = whole * 10 + (s[i] - '0');
  if (i < s.size() && s[i] == '.') {
    for (++i; i < s.size() && digit(s[i]); ++i) {
      if (fracDigits < 4)
        frac = frac * 10 + (s[i] - '0'), ++fracDigits;
      else if (fracDigits++ == 4)
        roundUp = s[i] >= '5';
    }
  }
  while (fracDigits < 4) frac *= 10, ++fracDigits;
  int64_t v = whole * 10000 + frac + (roundUp ? 1 : 0);
  return neg ? -v : v;
}

std::string currencyText(int64_t scaled) {
  bool neg = scaled < 0;
  uint64_t u = neg ? static_cast<uint64_t>(-(scaled + 1)) + 1 : static_cast<uint64_t>(scaled);
  std::string frac = std::to_string(u % 10000);
  return (neg ? "-" : "") + std::to_string(u / 10000) + "." + std::string(4 - frac.size(), '0') + frac;
}

}  // namespace rt
