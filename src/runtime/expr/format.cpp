#include "runtime/expr/format.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/value/date.h"

namespace rt {

// ---- numbers ----------------------------------------------------------------------------------------

std::string fixedText(double v, int decimals, std::string_view point) {
  if (decimals < 0) decimals = 0;
  if (decimals > 18) decimals = 18;
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-Inf" : "Inf";
  bool neg = v < 0;
  double a = std::fabs(v);
  std::string digits;  // integer and fraction digits, no point
  int intLen;
  if (a >= 1e15) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, a);
    std::string t = buf;
    auto p = t.find('.');
    intLen = static_cast<int>(p == std::string::npos ? t.size() : p);
    digits = t;
    if (p != std::string::npos) digits.erase(p, 1);
  } else {
    // Sixteen significant digits hold what the double means in decimal; round on those digits.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15e", a);
    std::string mant;
    const char* e = std::strchr(buf, 'e');
    for (const char* c = buf; c < e; ++c)
      if (*c != '.') mant += *c;
    int exp10 = std::atoi(e + 1);  // a = 0.mant * 10^(exp10+1)
    intLen = exp10 + 1;
    int keep = intLen + decimals;  // digits to keep from the start of mant
    if (keep < 0) {
      digits = std::string(static_cast<size_t>(decimals), '0');
      intLen = 0;
    } else {
      while (static_cast<int>(mant.size()) < keep + 1) mant += '0';
      bool up = mant[static_cast<size_t>(keep)] >= '5';
      digits = mant.substr(0, static_cast<size_t>(keep));
      if (up) {
        int i = keep - 1;
        while (i >= 0 && digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i--)] = '0';
        if (i >= 0)
          ++digits[static_cast<size_t>(i)];
        else
          digits.insert(digits.begin(), '1'), ++intLen;
      }
      if (intLen < 0) {
        digits.insert(0, static_cast<size_t>(-intLen), '0');
        intLen = 0;
      }
    }
  }
  std::string intPart = intLen > 0 ? digits.substr(0, static_cast<size_t>(intLen)) : "0";
  size_t nz = intPart.find_first_not_of('0');
  intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
  std::string frac = digits.substr(static_cast<size_t>(std::max(intLen, 0)));
  frac.resize(static_cast<size_t>(decimals), '0');
  bool zero = intPart == "0" && frac.find_first_not_of('0') == std::string::npos;
  std::string out = neg && !zero ? "-" : "";
  out += intPart;
  if (decimals > 0) {
    out += point;
    out += frac;
  }
  return out;
}

std::string strNumber(double v, int width, int decimals, std::string_view point) {
  if (width <= 0) return {};
  if (width > 255) width = 255;
  if (decimals < 0) decimals = 0;
  for (int d = std::min(decimals, width); d >= 0; --d) {
    // A decimal part needs the point and at least one digit before it.
    if (d > 0 && d + 2 > width) continue;
    std::string t = fixedText(v, d, point);
    if (static_cast<int>(t.size()) <= width)
      return std::string(static_cast<size_t>(width) - t.size(), ' ') + t;
  }
  return std::string(static_cast<size_t>(width), '*');
}

int shownDecimals(const Value& v, const Settings& s) {
  if (v.type() == Type::Integer) return 0;
  if (v.type() == Type::Currency) return 4;
  if (s.fixed) return s.decimals;
  if (v.decimals() >= 0) return v.decimals();
  double d = v.asNumber();
  return d == std::floor(d) ? 0 : s.decimals;
}

std::string numberText(const Value& v, const Settings& s) {
  if (v.type() == Type::Integer) return std::to_string(v.asInteger());
  return fixedText(v.asNumber(), shownDecimals(v, s), s.point);
}

// ---- dates ------------------------------------------------------------------------------------------

namespace {

enum class Order { Mdy, Dmy, Ymd };

Order orderOf(DateFormat f) {
  switch (f) {
    case DateFormat::American:
    case DateFormat::Usa:
    case DateFormat::Mdy:
      return Order::Mdy;
    case DateFormat::Ansi:
    case DateFormat::Japan:
    case DateFormat::Taiwan:
    case DateFormat::Ymd:
      return Order::Ymd;
    default:
      return Order::Dmy;
  }
}

std::string markOf(const Settings& s) {
  if (!s.mark.empty()) return s.mark;
  switch (s.date) {
    case DateFormat::Ansi:
    case DateFormat::German:
      return ".";
    case DateFormat::Italian:
    case DateFormat::Usa:
      return "-";
    default:
      return "/";
  }
}

std::string two(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", n % 100);
  return b;
}

std::string four(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%04d", n);
  return b;
}

int expandYear(int y, int digits, const Settings& s) {
  if (digits > 2) return y;
  return y < s.rollover ? (s.centuryBase + 1) * 100 + y : s.centuryBase * 100 + y;
}

// Up to three runs of digits and the count of digits of each.
int numbersOf(std::string_view t, int out[3], int len[3], size_t& end) {
  int n = 0;
  size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  while (i < t.size() && n < 3) {
    if (t[i] >= '0' && t[i] <= '9') {
      int v = 0, l = 0;
      while (i < t.size() && t[i] >= '0' && t[i] <= '9' && l < 9) v = v * 10 + (t[i++] - '0'), ++l;
      out[n] = v, len[n] = l, ++n;
    } else if (t[i] == '/' || t[i] == '-' || t[i] == '.' || t[i] == ',') {
      ++i;
    } else {
      break;
    }
  }
  end = i;
  return n;
}

bool parseTime(std::string_view t, int64_t& ms) {
  size_t i = 0;
  auto skip = [&] {
    while (i < t.size() && (t[i] == ' ' || t[i] == 'T' || t[i] == 't')) ++i;
  };
  skip();
  if (i >= t.size()) {
    ms = 0;
    return true;
  }
  int part[3] = {0, 0, 0};
  int n = 0;
  while (i < t.size() && n < 3) {
    if (t[i] < '0' || t[i] > '9') return false;
    int v = 0, l = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9' && l < 4) v = v * 10 + (t[i++] - '0'), ++l;
    part[n++] = v;
    if (i < t.size() && t[i] == ':') {
      ++i;
      continue;
    }
    break;
  }
  int msPart = 0;
  if (i < t.size() && t[i] == '.') {  // fractions of a second
    ++i;
    int scale = 100;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
      msPart += (t[i++] - '0') * scale;
      scale /= 10;
    }
  }
  while (i < t.size() && t[i] == ' ') ++i;
  int h = part[0];
  if (i < t.size()) {
    std::string rest = chars::upper(chars::trimRight(t.substr(i)));
    if (rest == "AM" || rest == "A") {
      if (h < 1 || h > 12) return false;
      if (h == 12) h = 0;
    } else if (rest == "PM" || rest == "P") {
      if (h < 1 || h > 12) return false;
      if (h != 12) h += 12;
    } else {
      return false;
    }
  }
  if (h > 23 || part[1] > 59 || part[2] > 59) return false;
  ms = ((h * 60LL + part[1]) * 60 + part[2]) * 1000 + msPart;
  return true;
}

}  // namespace

std::string dtoc(int32_t jd, const Settings& s) {
  std::string mark = markOf(s);
  Order o = orderOf(s.date);
  if (jd <= 0) {
    std::string yb(s.century ? 4 : 2, ' ');
    return o == Order::Ymd ? yb + mark + "  " + mark + "  " : "  " + mark + "  " + mark + yb;
  }
  Ymd d = ymdFromJulian(jd);
  std::string y = s.century ? four(d.year) : two(d.year);
  switch (o) {
    case Order::Mdy:
      return two(d.month) + mark + two(d.day) + mark + y;
    case Order::Dmy:
      return two(d.day) + mark + two(d.month) + mark + y;
    case Order::Ymd:
      return y + mark + two(d.month) + mark + two(d.day);
  }
  return {};
}

std::string dtos(int32_t jd) {
  if (jd <= 0) return std::string(8, ' ');
  Ymd d = ymdFromJulian(jd);
  return four(d.year) + two(d.month) + two(d.day);
}

std::string timeText(int64_t ms, const Settings& s) {
  int64_t secs = ms / 1000;
  int h = static_cast<int>(secs / 3600), m = static_cast<int>(secs / 60 % 60),
      sec = static_cast<int>(secs % 60);
  std::string suffix;
  if (s.hours == 12) {
    suffix = h < 12 ? " AM" : " PM";
    h = h % 12 == 0 ? 12 : h % 12;
  }
  std::string t = two(h) + ":" + two(m);
  if (s.seconds) t += ":" + two(sec);
  return t + suffix;
}

std::string ttoc(int64_t millis, const Settings& s, int mode) {
  if (millis <= 0) {
    if (mode == 1) return std::string(14, ' ');
    if (mode == 3) return std::string(19, ' ');
    std::string t = std::string(s.seconds ? 8 : 5, ' ');
    t[2] = ':';
    if (s.seconds) t[5] = ':';
    if (s.hours == 12) t += "   ";
    return mode == 2 ? t : dtoc(0, s) + " " + t;
  }
  int32_t jd = julianOf(millis);
  int64_t ms = msOfDay(millis);
  Ymd d = ymdFromJulian(jd);
  int64_t secs = ms / 1000;
  int h = static_cast<int>(secs / 3600), m = static_cast<int>(secs / 60 % 60),
      sec = static_cast<int>(secs % 60);
  switch (mode) {
    case 1:
      return four(d.year) + two(d.month) + two(d.day) + two(h) + two(m) + two(sec);
    case 2:
      return timeText(ms, s);
    case 3:
      return four(d.year) + "-" + two(d.month) + "-" + two(d.day) + "T" + two(h) + ":" + two(m) + ":" +
             two(sec);
    default:
      return dtoc(jd, s) + " " + timeText(ms, s);
  }
}

bool parseStrictDateTime(std::string_view text, int64_t& millis, bool& hasTime) {
  std::string_view t = chars::trim(text);
  int num[3], len[3];
  size_t end = 0;
  if (numbersOf(t, num, len, end) != 3 || len[0] < 1) return false;
  int32_t jd = julianFromYmd(num[0], num[1], num[2]);
  if (jd == 0) return false;
  std::string_view rest = chars::trim(t.substr(end));
  if (!rest.empty() && (rest[0] == ',')) rest = chars::trim(rest.substr(1));
  hasTime = !rest.empty();
  int64_t ms = 0;
  if (hasTime && !parseTime(rest, ms)) return false;
  millis = dateTimeFrom(jd, ms);
  return true;
}

namespace {

// The date at the start of a text and where it ends; 0 when there is none.
int32_t parseDatePart(std::string_view text, const Settings& s, size_t& end) {
  std::string_view t = text;
  size_t lead = 0;
  while (lead < t.size() && t[lead] == ' ') ++lead;
  if (lead < t.size() && t[lead] == '^') {
    int num[3], len[3];
    size_t e = 0;
    if (numbersOf(t.substr(lead + 1), num, len, e) != 3) return 0;
    end = lead + 1 + e;
    return julianFromYmd(num[0], num[1], num[2]);
  }
  int num[3], len[3];
  size_t e = 0;
  if (numbersOf(t, num, len, e) != 3) return 0;
  end = e;
  int y, m, d;
  switch (orderOf(s.date)) {
    case Order::Mdy:
      m = num[0], d = num[1], y = expandYear(num[2], len[2], s);
      break;
    case Order::Dmy:
      d = num[0], m = num[1], y = expandYear(num[2], len[2], s);
      break;
    default:
      y = expandYear(num[0], len[0], s), m = num[1], d = num[2];
      break;
  }
  return julianFromYmd(y, m, d);
}

}  // namespace

int32_t ctod(std::string_view text, const Settings& s) {
  size_t end = 0;
  int32_t jd = parseDatePart(text, s, end);
  if (jd == 0) return 0;
  // A time after the date is allowed and ignored; anything else makes the text no date.
  int64_t ms;
  std::string_view rest = text.substr(end);
  if (!rest.empty() && rest[0] == ',') rest.remove_prefix(1);
  return parseTime(rest, ms) ? jd : 0;
}

int64_t ctot(std::string_view text, const Settings& s) {
  size_t end = 0;
  int32_t jd = parseDatePart(text, s, end);
  if (jd == 0) return 0;
  int64_t ms = 0;
  std::string_view rest = text.substr(end);
  if (!rest.empty() && rest[0] == ',') rest.remove_prefix(1);
  if (!parseTime(rest, ms)) return 0;
  return dateTimeFrom(jd, ms);
}

// ---- VAL ----------------------------------------------------------------------------------------------

Value valOf(std::string_view text, const Settings& s) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  std::string num;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) num += text[i++];
  int fracDigits = 0;
  bool digits = false, point = false;
  while (i < text.size()) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      num += c, digits = true;
      if (point) ++fracDigits;
    } else if (!point && (c == '.' || (!s.point.empty() && c == s.point[0]))) {
      num += '.', point = true;
    } else {
      break;
    }
    ++i;
  }
  if (digits && i + 1 < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    std::string ex = "e";
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) ex += text[j++];
    size_t k = j;
    while (k < text.size() && text[k] >= '0' && text[k] <= '9' && k - j < 4) ex += text[k++];
    if (k > j) num += ex;
  }
  double v = digits ? std::strtod(num.c_str(), nullptr) : 0.0;
  if (!std::isfinite(v)) throw Error(err::NumericOverflow);
  return Value::number(v, -1, std::max(fracDigits, s.decimals));
}

// ---- TRANSFORM ------------------------------------------------------------------------------------------

namespace {

struct Picture {
  std::string functions;  // upper-case function letters after "@"
  std::string tmpl;       // the template after the blank
  bool has(char f) const { return functions.find(f) != std::string::npos; }
};

Picture splitPicture(std::string_view pic) {
  Picture p;
  if (!pic.empty() && pic[0] == '@') {
    size_t sp = pic.find(' ');
    std::string_view f = pic.substr(1, sp == std::string_view::npos ? std::string_view::npos : sp - 1);
    p.functions = chars::upper(f);
    // After @M the rest is the list of choices, not a template.
    if (sp != std::string_view::npos && !p.has('M')) p.tmpl = std::string(pic.substr(sp + 1));
  } else {
    p.tmpl = std::string(pic);
  }
  return p;
}

bool isTextSlot(char c) {
  switch (c) {
    case 'X':
    case 'x':
    case '9':
    case '#':
    case 'A':
    case 'a':
    case 'N':
    case 'n':
    case '!':
    case 'L':
    case 'l':
    case 'Y':
    case 'y':
      return true;
    default:
      return false;
  }
}

std::string transformText(std::string_view value, const Picture& p) {
  std::string v(value);
  if (p.has('T')) v = std::string(chars::trim(v));
  if (p.has('!')) chars::toUpper(v);
  std::string out;
  if (!p.tmpl.empty()) {
    // Each template slot takes the next character of the value; a literal either stands in the value's
    // place (the plain form) or is inserted between its characters (@R).
    std::vector<std::string_view> cs;
    chars::forEach(v, [&](std::string_view c) { cs.push_back(c); });
    size_t next = 0;
    bool insert = p.has('R');
    for (char t : p.tmpl) {
      if (isTextSlot(t)) {
        std::string c = next < cs.size() ? std::string(cs[next]) : std::string(" ");
        ++next;
        if (t == '!') chars::toUpper(c);
        out += c;
      } else {
        out += t;
        if (!insert) ++next;
      }
    }
  } else {
    out = v;
  }
  size_t width = chars::count(out);
  if (p.has('J')) {
    std::string t(chars::trim(out));
    out = std::string(width - chars::count(t), ' ') + t;
  } else if (p.has('I')) {
    std::string t(chars::trim(out));
    size_t pad = width - chars::count(t);
    out = std::string(pad / 2, ' ') + t + std::string(pad - pad / 2, ' ');
  }
  return out;
}

bool isDigitSlot(char c) {
  return c == '9' || c == '#' || c == '*' || c == '$';
}

std::string transformNumber(const Value& val, const Picture& p, const Settings& s) {
  double v = val.asNumber();
  bool euro = p.has('E');
  std::string point = euro ? "," : s.point;
  std::string sep = euro ? "." : s.separator;
  if (p.has('Z') && v == 0) {
    size_t w = p.tmpl.empty() ? numberText(val, s).size() : chars::count(p.tmpl);
    return std::string(w, ' ');
  }
  bool neg = v < 0;
  bool paren = p.has('(') && neg;
  bool dbMark = p.has('X') && neg;
  std::string out;
  if (p.has('^')) {
    char buf[64];
    int dec = 0;
    size_t dp = p.tmpl.find('.');
    if (dp != std::string::npos)
      for (size_t i = dp + 1; i < p.tmpl.size() && isDigitSlot(p.tmpl[i]); ++i) ++dec;
    std::snprintf(buf, sizeof buf, "%.*E", dec, std::fabs(v));
    out = (neg && !paren && !dbMark ? "-" : "") + std::string(buf);
  } else if (p.tmpl.empty()) {
    std::string t = fixedText(std::fabs(v), shownDecimals(val, s), point);
    if (neg && !paren && !dbMark && t.find_first_not_of("0.,") != std::string::npos) t = "-" + t;
    out = t;
  } else {
    const std::string& tp = p.tmpl;
    size_t dp = tp.find('.');
    size_t intEnd = dp == std::string::npos ? tp.size() : dp;
    int dec = 0, intSlots = 0;
    for (size_t i = 0; i < intEnd; ++i) intSlots += isDigitSlot(tp[i]);
    if (dp != std::string::npos)
      for (size_t i = dp + 1; i < tp.size(); ++i) dec += isDigitSlot(tp[i]);
    std::string t = fixedText(std::fabs(v), dec, ".");
    std::string ip = t.substr(0, t.find('.'));
    std::string fp = dec > 0 ? t.substr(t.find('.') + 1) : "";
    bool sign = neg && !paren && !dbMark && t.find_first_not_of("0.") != std::string::npos;
    if (static_cast<int>(ip.size()) + (sign ? 1 : 0) > intSlots && !(ip == "0" && intSlots == 0)) {
      std::string stars;
      for (char c : tp) stars += c == '.' ? point : std::string(1, '*');
      return stars;
    }
    if (intSlots == 0) ip.clear();
    // Integer part, filled from the right (built reversed, then turned round).
    std::string rev;
    auto put = [&](std::string_view piece) { rev.append(piece.rbegin(), piece.rend()); };
    int di = static_cast<int>(ip.size()) - 1;
    bool signDone = !sign;
    for (int i = static_cast<int>(intEnd) - 1; i >= 0; --i) {
      char c = tp[static_cast<size_t>(i)];
      if (isDigitSlot(c)) {
        if (di >= 0) {
          rev += ip[static_cast<size_t>(di--)];
        } else if (p.has('L')) {
          rev += '0';
        } else if (!signDone) {
          rev += '-', signDone = true;
        } else {
          put(c == '*' ? "*" : c == '$' ? std::string_view(s.currencySymbol) : " ");
        }
      } else if (c == ',') {
        put(di >= 0 || p.has('L') ? std::string_view(sep) : " ");
      } else {
        rev += c;
      }
    }
    std::string left(rev.rbegin(), rev.rend());
    if (!signDone) left = "-" + left;
    out = left;
    if (dp != std::string::npos) {
      out += point;
      size_t fi = 0;
      for (size_t i = dp + 1; i < tp.size(); ++i) {
        char c = tp[i];
        if (isDigitSlot(c))
          out += fi < fp.size() ? fp[fi++] : '0';
        else if (c == ',')
          out += sep;
        else
          out += c;
      }
    }
  }
  if (p.has('$'))
    out = s.currencyLeft ? s.currencySymbol + std::string(chars::trimLeft(out)) : out + s.currencySymbol;
  if (p.has('B')) {
    size_t w = out.size();
    std::string t(chars::trimLeft(out));
    out = t + std::string(w - t.size(), ' ');
  }
  if (paren) out = "(" + std::string(chars::trimLeft(out)) + ")";
  if (p.has('C') && v > 0) out += " CR";
  if (dbMark) out = std::string(chars::trimLeft(out)) + " DB";
  return out;
}

}  // namespace

std::string transform(const Value& v, std::string_view picture, const Settings& s) {
  if (v.isNull()) return s.nullDisplay;
  Picture p = splitPicture(picture);
  switch (v.type()) {
    case Type::Text:
    case Type::Memo:
    case Type::Blob:
      return transformText(v.asString(), p);
    case Type::Number:
    case Type::Float:
    case Type::Integer:
    case Type::Currency:
    case Type::Double:
      return transformNumber(v, p, s);
    case Type::Date:
    case Type::DateTime: {
      Settings ds = s;
      if (p.has('E')) ds.date = DateFormat::British, ds.mark.clear();
      std::string t = v.type() == Type::Date ? dtoc(v.julianDay(), ds) : ttoc(v.millis(), ds);
      return p.tmpl.empty() || p.has('E') || p.has('D') ? t : transformText(t, Picture{"", p.tmpl});
    }
    case Type::Logical: {
      char t = p.tmpl.empty() ? 0 : p.tmpl[0];
      if (t == 'Y' || t == 'y') return v.asLogical() ? "Y" : "N";
      if (t == 'L' || t == 'l') return v.asLogical() ? "T" : "F";
      return v.asLogical() ? ".T." : ".F.";
    }
    case Type::Object:
      return "(Object)";
    case Type::Undefined:
      return "";
  }
  return "";
}

std::string displayText(const Value& v, const Settings& s) {
  return transform(v, "", s);
}

std::string plainText(const Value& v) {
  if (v.isNull()) return ".NULL.";
  Settings plain;  // the defaults: "." as the point, no FIXED
  switch (v.type()) {
    case Type::Text:
    case Type::Memo:
    case Type::Blob:
      return v.asString();
    case Type::Number:
    case Type::Float:
    case Type::Integer:
    case Type::Currency:
    case Type::Double:
      return numberText(v, plain);
    case Type::Date: {
      if (v.julianDay() <= 0) return "";
      std::string d = dtos(v.julianDay());
      return d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2);
    }
    case Type::DateTime: {
      if (v.millis() <= 0) return "";
      std::string t = ttoc(v.millis(), plain, 3);
      t[10] = ' ';
      return t;
    }
    case Type::Logical:
      return v.asLogical() ? ".T." : ".F.";
    case Type::Object:
      return "(Object)";
    case Type::Undefined:
      return "";
  }
  return "";
}

}  // namespace rt
