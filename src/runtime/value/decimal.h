#pragma once
// Exact decimal text for currency values (fixed point, 4 decimals), as remote results and XML carry them.

#include <cstdint>
#include <string>
#include <string_view>

namespace rt {

// A decimal text as currency scaled by 10000, rounded half away from zero at the fifth decimal. Leading
// currency signs, a minus or an opening parenthesis (negative), and thousands separators are passed over.
int64_t parseCurrencyText(std::string_view s);
// "-12.3400": the value with its four decimals.
std::string currencyText(int64_t scaled);

}  // namespace rt
