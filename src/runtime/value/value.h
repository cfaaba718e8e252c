#pragma once
// rt::Value: one value of the xBase type system.
//
//   C text, M memo    UTF-8 text (characters are counted, not bytes, by the text functions)
//   N number, F float  a double, with the width and decimals it is shown with
//   I integer          a 32-bit integer (held as int64)
//   Y currency         fixed point, 4 decimals (held as int64 scaled by 10000)
//   B double           a double with its decimals for display
//   D date             a Julian day number; 0 is the empty date
//   T date-time        milliseconds since the start of Julian day 0; 0 is the empty date-time
//   L logical
//   G general/blob     bytes
//   O object           a reference to an rt::Object
//   U undefined        what a name that holds nothing answers
// Any type may also be null: the value keeps its type and has no content.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

enum class Type : char {
  Undefined = 'U',
  Text = 'C',
  Memo = 'M',
  Number = 'N',
  Float = 'F',
  Integer = 'I',
  Currency = 'Y',
  Double = 'B',
  Date = 'D',
  DateTime = 'T',
  Logical = 'L',
  Blob = 'G',
  Object = 'O',
};

// Objects (forms, collections, record objects) as the expression language sees them: named properties and
// methods. Subsystems derive from it.
class Value;
class Object;
using ObjectRef = std::shared_ptr<Object>;

class Value {
 public:
  Value() = default;  // undefined

  static Value text(std::string s);
  static Value memo(std::string s);
  static Value number(double v, int width = -1, int decimals = -1);
  static Value floatNumber(double v, int width = 20, int decimals = 0);
  static Value integer(int64_t v);
  static Value currency(int64_t scaled);  // value * 10000
  static Value currencyFrom(double v);
  static Value doubleNumber(double v, int decimals = 0);
  static Value date(int32_t julianDay);  // 0: empty date
  static Value dateTime(int64_t millis);  // 0: empty date-time
  static Value logical(bool b);
  static Value blob(std::string bytes);
  static Value object(ObjectRef o);
  static Value null(Type t);

  Type type() const noexcept { return type_; }
  char typeLetter() const noexcept { return static_cast<char>(type_); }
  bool isNull() const noexcept { return null_; }
  bool isUndefined() const noexcept { return type_ == Type::Undefined; }

  bool isText() const noexcept { return type_ == Type::Text || type_ == Type::Memo; }
  bool isNumeric() const noexcept {
    return type_ == Type::Number || type_ == Type::Float || type_ == Type::Integer || type_ == Type::Currency ||
           type_ == Type::Double;
  }
  bool isDateLike() const noexcept { return type_ == Type::Date || type_ == Type::DateTime; }

  // Content. Each asks for the matching type; a number of any numeric type answers asNumber().
  const std::string& asString() const noexcept { return str_; }  // C, M, G
  std::string& mutableString() noexcept { return str_; }
  double asNumber() const noexcept;
  int64_t asInteger() const noexcept { return i_; }   // I
  int64_t currencyScaled() const noexcept { return i_; }  // Y
  int32_t julianDay() const noexcept { return static_cast<int32_t>(i_); }  // D
  int64_t millis() const noexcept { return i_; }  // T
  bool asLogical() const noexcept { return b_; }
  const ObjectRef& asObject() const noexcept { return obj_; }

  // Display width and decimals of a number (-1: not set, use the defaults).
  int width() const noexcept { return width_; }
  int decimals() const noexcept { return decimals_; }
  void setWidth(int w, int d) noexcept { width_ = static_cast<int16_t>(w), decimals_ = static_cast<int16_t>(d); }

  // The empty value of a type: blank text, zero, empty date, .F.
  static Value emptyOf(Type t);
  bool isEmptyValue() const;  // EMPTY()

  // Exact equality of type, nullness and content (not the language's `=`, which follows SET EXACT).
  bool identical(const Value& other) const;

 private:
  Type type_ = Type::Undefined;
  bool null_ = false;
  bool b_ = false;
  int16_t width_ = -1;
  int16_t decimals_ = -1;
  int64_t i_ = 0;
  double d_ = 0;
  std::string str_;
  ObjectRef obj_;
};

class Object {
 public:
  virtual ~Object() = default;
  virtual std::string className() const = 0;
  // Properties: false when the object has no such property.
  virtual bool getProperty(std::string_view name, Value& out) const = 0;
  virtual bool setProperty(std::string_view name, const Value& v) = 0;
  // Methods: false when the object has no such method.
  virtual bool callMethod(std::string_view name, const std::vector<Value>& args, Value& result) {
    (void)name, (void)args, (void)result;
    return false;
  }
  // Whether a method only computes its result (changes nothing), so that pure expressions may call it.
  virtual bool pureMethod(std::string_view name) const {
    (void)name;
    return false;
  }
};

}  // namespace rt
