#include "runtime/table/cdx/key.h"

#include <cstdint>
#include <cstring>

#include "runtime/error.h"
#include "runtime/value/date.h"

namespace rt {

char keyFill(KeyType type) noexcept {
  return type == KeyType::Character || type == KeyType::Unknown || type == KeyType::Logical ? ' ' : '\0';
}

int fixedKeyLength(KeyType type) noexcept {
  switch (type) {
    case KeyType::Numeric:
    case KeyType::Date:
    case KeyType::DateTime:
    case KeyType::Currency:
      return 8;
    case KeyType::Logical:
      return 1;
    default:
      return 0;
  }
}

std::string encodeNumberKey(double d) {
  if (d == 0) d = 0;  // -0 sorts with +0
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  bits = (bits >> 63) ? ~bits : bits | (uint64_t{1} << 63);
  std::string out(8, '\0');
  for (int i = 0; i < 8; ++i) out[i] = static_cast<char>(bits >> (56 - 8 * i));
  return out;
}

namespace {

std::string fitted(std::string key, int keyLength, char fill) {
  key.resize(static_cast<size_t>(keyLength), fill);
  return key;
}

}  // namespace

std::string encodeKey(const Value& v, KeyType type, int keyLength) {
  if (keyLength <= 0) throw Error(err::InvalidArgument);
  const bool null = v.isNull();
  switch (type) {
    case KeyType::Character:
    case KeyType::Unknown:
      if (!v.isText()) throw Error(err::DataTypeMismatch);
      return fitted(null ? std::string() : v.asString(), keyLength, ' ');
    case KeyType::Numeric:
    case KeyType::Currency:
      if (!v.isNumeric()) throw Error(err::DataTypeMismatch);
      return fitted(encodeNumberKey(null ? 0.0 : v.asNumber()), keyLength, '\0');
    case KeyType::Date:
      if (v.type() != Type::Date) throw Error(err::DataTypeMismatch);
      return fitted(encodeNumberKey(null ? 0.0 : v.julianDay()), keyLength, '\0');
    case KeyType::DateTime: {
      if (!v.isDateLike()) throw Error(err::DataTypeMismatch);
      double days = 0;
      if (!null && v.type() == Type::Date) days = v.julianDay();
      if (!null && v.type() == Type::DateTime)
        days = julianOf(v.millis()) + static_cast<double>(msOfDay(v.millis())) / kMillisPerDay;
      return fitted(encodeNumberKey(days), keyLength, '\0');
    }
    case KeyType::Logical:
      if (v.type() != Type::Logical) throw Error(err::DataTypeMismatch);
      return fitted(std::string(1, !null && v.asLogical() ? 'T' : 'F'), keyLength, ' ');
  }
  throw Error(err::DataTypeMismatch);
}

}  // namespace rt
