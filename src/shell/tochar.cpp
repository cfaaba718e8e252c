#include "shell/tochar.h"

#include <cctype>
#include <vector>

#include "runtime/error.h"
#include "runtime/expr/callhelpers.h"
#include "runtime/expr/expr.h"
#include "runtime/expr/format.h"
#include "runtime/functions.h"
#include "runtime/runtime.h"
#include "shell/dataitem.h"
#include "shell/registry.h"
#include "shell/text.h"
#include "shell/types.h"

namespace shell {

namespace {

using text::trimAll;
using text::upper;

std::string numberText(const rt::Value& value, std::string_view conversion, std::string_view picture) {
  const rt::Settings& sets = rt::current().sets();
  if (conversion == "PICT") {
    std::string pict(trimAll(picture));
    if (pict.empty()) {
      // The dictionary's input picture may be an "&" expression: evaluated, but never with an effect.
      try {
        rt::PureScope pure;
        pict = trimAll(evalmacro(dataItemText("rdi_inpict")));
      } catch (const rt::Error&) {
        pict.clear();
      }
      if (!pict.empty() && pict.front() == '&') pict.clear();  // an expression that gave no picture
    }
    if (!pict.empty()) return rt::transform(value, pict, sets);
  } else if (conversion == "NONE") {
    return rt::strNumber(value.asNumber(), 10, 2, sets.point);
  }
  // The report width and decimals of the data item; without one, the number's own.
  int width = dataItemNumber("rdi_rptwid", value.width() > 0 ? value.width() : 10);
  int decimals = dataItemNumber("rdi_dec", value.decimals() > 0 ? value.decimals() : 0);
  return rt::strNumber(value.asNumber(), width, decimals, sets.point);
}

rt::Value valueText(const rt::Value& value, std::string_view conversionArg) {
  const std::string conversion = upper(trimAll(conversionArg));
  if (value.isNull()) return value;
  const rt::Settings& sets = rt::current().sets();
  switch (value.type()) {
    case rt::Type::Logical:
      if (conversion == "NONE") return rt::Value::text(value.asLogical() ? ".T." : ".F.");
      return rt::Value::text(value.asLogical() ? "Yes" : "No ");
    case rt::Type::Date:
      return rt::Value::text(value.isEmptyValue() ? std::string() : rt::dtoc(value.julianDay(), sets));
    case rt::Type::DateTime:
      return rt::Value::text(value.isEmptyValue() ? std::string() : rt::ttoc(value.millis(), sets));
    default:
      return value;
  }
}

std::string expressionText(const std::string& expression) {
  const std::string type = upper(dataItemText("rdi_fldtyp"));
  if (type == "N")
    return "STR(" + expression + "," + std::to_string(dataItemNumber("rdi_rptwid", 10)) + "," +
           std::to_string(dataItemNumber("rdi_dec", 0)) + ")";
  if (type == "D") return trimAll(expression).empty() ? std::string() : "DTOC(" + expression + ")";
  if (type == "T") return "TTOC(" + expression + ")";
  if (type == "L") return "IIF(" + expression + ",\"Yes\",\"No\")";
  return expression;  // C and M are text already; other types are left alone
}

bool sameLetters(std::string_view text, size_t at, std::string_view delimiter) {
  if (text.size() - at < delimiter.size()) return false;
  for (size_t i = 0; i < delimiter.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != std::tolower(static_cast<unsigned char>(delimiter[i])))
      return false;
  return true;
}

char closingOf(char c) {
  switch (c) {
    case '"': return '"';
    case '\'': return '\'';
    case '[': return ']';
    default: return 0;
  }
}

}  // namespace

rt::Value vxtochar(const rt::Value& value, std::string_view conversion, std::string_view picture, bool expressionMode) {
  if (expressionMode) return rt::Value::text(expressionText(value.isText() ? value.asString() : std::string()));
  if (value.isNumeric() && !value.isNull())
    return rt::Value::text(numberText(value, upper(trimAll(conversion)), picture));
  return valueText(value, conversion);
}

std::string vxparser(std::string& text, std::string_view delimiterArg) {
  const std::string_view delimiter = delimiterArg.empty() ? std::string_view(",") : delimiterArg;
  for (size_t i = 0; i < text.size();) {
    if (sameLetters(text, i, delimiter)) {
      std::string token = text.substr(0, i);
      text.erase(0, i + delimiter.size());
      return token;
    }
    // A quoted or bracketed part protects what it holds; an opening character without its closing one
    // protects nothing.
    if (char close = closingOf(text[i])) {
      size_t end = text.find(close, i + 1);
      if (end != std::string::npos) {
        i = end + 1;
        continue;
      }
    }
    ++i;
  }
  std::string token = std::move(text);
  text.clear();
  return token;
}

std::vector<std::string> splitFilterList(std::string_view value) {
  std::vector<std::string> pieces;
  std::string rest(value);
  do {
    pieces.push_back(vxparser(rest, ","));
  } while (!rest.empty());
  // A value that ends in a comma has an empty last piece.
  if (!value.empty() && value.back() == ',' && !pieces.back().empty()) pieces.emplace_back();
  return pieces;
}

std::string filterPieceText(std::string_view piece) {
  const std::string_view inner = text::trimAll(piece);
  if (inner.size() >= 2 && closingOf(inner.front()) == inner.back()) return std::string(inner.substr(1, inner.size() - 2));
  return std::string(piece);
}

std::optional<std::string> writtenFilterPiece(std::string_view t) {
  if (t.find_first_of(",\"'[]") == std::string_view::npos) return std::string(t);
  const std::string piece(t);
  if (piece.find('"') == std::string::npos) return "\"" + piece + "\"";
  if (piece.find('\'') == std::string::npos) return "'" + piece + "'";
  if (piece.find(']') == std::string::npos) return "[" + piece + "]";
  return std::nullopt;
}

std::optional<std::string> joinFilterList(const std::vector<std::string>& texts) {
  std::string out;
  for (size_t i = 0; i < texts.size(); ++i) {
    std::optional<std::string> piece = writtenFilterPiece(texts[i]);
    if (!piece) return std::nullopt;
    out += (i ? "," : "") + *piece;
  }
  return out;
}

void Reset_hotkeys() {}

namespace {

rt::Value callToChar(std::vector<rt::CallArg>& a) {
  return vxtochar(rt::args::value(a, 0), optionalText(a, 1), optionalText(a, 2), optionalFlag(a, 3));
}

rt::Value callParser(std::vector<rt::CallArg>& a) {
  std::string text = rt::args::text(a, 0);
  std::string delimiter = rt::args::has(a, 1) ? rt::args::text(a, 1) : std::string();
  std::string token = vxparser(text, delimiter);
  a[0].value = rt::Value::text(std::move(text));  // handed back when passed by reference
  return rt::Value::text(std::move(token));
}

rt::FunctionRegistrar registrar({
    {"VXTOCHAR", 1, 4, callToChar, 0, /*pure=*/true},
    // The shortened text goes back only through a reference, which pure mode refuses.
    {"VXPARSER", 1, 2, callParser, 0, /*pure=*/true},
    {"RESET_HOTKEYS", 0, 0, [](std::vector<rt::CallArg>&) { return rt::Value::logical(true); }},
});

}  // namespace

}  // namespace shell
