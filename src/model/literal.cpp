/*
 * Writes values as literals of the expression language, so that they can be placed in expression
 * text. The overload for values picks the form by type and hands text to the string overload,
 * which chooses delimiters that the text itself does not contain.
 */
#include "model/literal.h"

#include <cmath>
#include <cstdio>

#include "runtime/value/date.h"

namespace model {

namespace {

// Text in the first pair of delimiters that does not occur in it; empty when every kind occurs.
std::string delimited(const std::string& s) {
  if (s.find('"') == std::string::npos) return '"' + s + '"';
  if (s.find('\'') == std::string::npos) return '\'' + s + '\'';
  if (s.find('[') == std::string::npos && s.find(']') == std::string::npos) return '[' + s + ']';
  return {};
}

std::string numberText(double d) {
  if (!std::isfinite(d)) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", d);
  if (std::string(buf).find('e') != std::string::npos) std::snprintf(buf, sizeof buf, "%.0f", d);
  return buf;
}

std::string dateText(int32_t jd) {
  if (jd == 0) return {};
  rt::Ymd d = rt::ymdFromJulian(jd);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

}  // namespace

std::string quoted(const std::string& text) {
  std::string whole = delimited(text);
  if (!whole.empty()) return whole;
  // Every kind of quote occurs: the text goes in as pieces that each leave one kind out.
  std::string out, piece;
  bool dq = false, sq = false, br = false;
  for (char c : text) {
    bool ndq = dq || c == '"', nsq = sq || c == '\'', nbr = br || c == '[' || c == ']';
    // This character would bring the last missing kind into the piece, so the piece is closed
    // before it and the flags restart from this character alone. For a"b'c[d the cut falls before
    // the bracket and gives [a"b'c]+"[d".
    if (ndq && nsq && nbr) {
      out += (out.empty() ? "" : "+") + delimited(piece);
      piece.clear();
      ndq = c == '"', nsq = c == '\'', nbr = c == '[' || c == ']';
    }
    piece += c;
    dq = ndq, sq = nsq, br = nbr;
  }
  // The loop has cut at least once, because all three kinds occur in the text, so out is not empty
  // and the plus always joins two pieces.
  return out + "+" + delimited(piece);
}

std::string quoted(const rt::Value& v) {
  if (v.isNull()) return ".NULL.";
  switch (v.type()) {
    case rt::Type::Text:
    case rt::Type::Memo:
      return quoted(v.asString());
    case rt::Type::Logical:
      return v.asLogical() ? ".T." : ".F.";
    case rt::Type::Date:
      return v.julianDay() == 0 ? "{}" : "{^" + dateText(v.julianDay()) + "}";
    case rt::Type::DateTime: {
      if (v.millis() == 0) return "{}";
      // Whole seconds of the day, the fraction dropped: 3723456 ms becomes 3723, written 01:02:03.
      int64_t ms = rt::msOfDay(v.millis()) / 1000;
      char buf[32];
      std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", static_cast<int>(ms / 3600),
                    static_cast<int>(ms / 60 % 60), static_cast<int>(ms % 60));
      return "{^" + dateText(rt::julianOf(v.millis())) + buf + "}";
    }
    default:
      if (v.isNumeric()) return numberText(v.asNumber());
      return ".NULL.";
  }
}

}  // namespace model
