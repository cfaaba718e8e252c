#include "runtime/value/value.h"

#include <cmath>

namespace rt {

Value Value::text(std::string s) {
  Value v;
  v.type_ = Type::Text;
  v.str_ = std::move(s);
  return v;
}

Value Value::memo(std::string s) {
  Value v;
  v.type_ = Type::Memo;
  v.str_ = std::move(s);
  return v;
}

Value Value::number(double d, int width, int decimals) {
  Value v;
  v.type_ = Type::Number;
  v.d_ = d;
  v.width_ = static_cast<int16_t>(width);
  v.decimals_ = static_cast<int16_t>(decimals);
  return v;
}

Value Value::floatNumber(double d, int width, int decimals) {
  Value v = number(d, width, decimals);
  v.type_ = Type::Float;
  return v;
}

Value Value::integer(int64_t i) {
  Value v;
  v.type_ = Type::Integer;
  v.i_ = i;
  v.d_ = static_cast<double>(i);
  return v;
}

Value Value::currency(int64_t scaled) {
  Value v;
  v.type_ = Type::Currency;
  v.i_ = scaled;
  v.d_ = static_cast<double>(scaled) / 10000.0;
  v.decimals_ = 4;
  return v;
}

Value Value::currencyFrom(double d) { return currency(static_cast<int64_t>(std::llround(d * 10000.0))); }

Value Value::doubleNumber(double d, int decimals) {
  Value v = number(d, 20, decimals);
  v.type_ = Type::Double;
  return v;
}

Value Value::date(int32_t jd) {
  Value v;
  v.type_ = Type::Date;
  v.i_ = jd;
  return v;
}

Value Value::dateTime(int64_t ms) {
  Value v;
  v.type_ = Type::DateTime;
  v.i_ = ms;
  return v;
}

Value Value::logical(bool b) {
  Value v;
  v.type_ = Type::Logical;
  v.b_ = b;
  return v;
}

Value Value::blob(std::string bytes) {
  Value v;
  v.type_ = Type::Blob;
  v.str_ = std::move(bytes);
  return v;
}

Value Value::object(ObjectRef o) {
  Value v;
  v.type_ = Type::Object;
  v.obj_ = std::move(o);
  v.null_ = !v.obj_;
  return v;
}

Value Value::null(Type t) {
  Value v;
  v.type_ = t;
  v.null_ = true;
  return v;
}

double Value::asNumber() const noexcept { return d_; }

Value Value::emptyOf(Type t) {
  switch (t) {
    case Type::Text: return text("");
    case Type::Memo: return memo("");
    case Type::Number: return number(0);
    case Type::Float: return floatNumber(0);
    case Type::Integer: return integer(0);
    case Type::Currency: return currency(0);
    case Type::Double: return doubleNumber(0);
    case Type::Date: return date(0);
    case Type::DateTime: return dateTime(0);
    case Type::Logical: return logical(false);
    case Type::Blob: return blob("");
    case Type::Object: return null(Type::Object);
    case Type::Undefined: return Value();
  }
  return Value();
}

bool Value::isEmptyValue() const {
  if (null_) return false;  // EMPTY(.NULL.) is .F.
  switch (type_) {
    case Type::Text:
    case Type::Memo:
      for (char c : str_)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
      return true;
    case Type::Blob: return str_.empty();
    case Type::Number:
    case Type::Float:
    case Type::Double:
    case Type::Integer:
    case Type::Currency: return d_ == 0;
    case Type::Date:
    case Type::DateTime: return i_ == 0;
    case Type::Logical: return !b_;
    case Type::Object: return !obj_;
    case Type::Undefined: return true;
  }
  return true;
}

bool Value::identical(const Value& o) const {
  if (type_ != o.type_ || null_ != o.null_) return false;
  if (null_) return true;
  switch (type_) {
    case Type::Text:
    case Type::Memo:
    case Type::Blob: return str_ == o.str_;
    case Type::Number:
    case Type::Float:
    case Type::Double:
      return (d_ == o.d_ || (std::isnan(d_) && std::isnan(o.d_))) && width_ == o.width_ && decimals_ == o.decimals_;
    case Type::Integer:
    case Type::Currency:
    case Type::Date:
    case Type::DateTime: return i_ == o.i_;
    case Type::Logical: return b_ == o.b_;
    case Type::Object: return obj_ == o.obj_;
    case Type::Undefined: return true;
  }
  return false;
}

}  // namespace rt
