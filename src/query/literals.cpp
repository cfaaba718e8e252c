#include "query/literals.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "query/ditem.h"
#include "query/wildcard.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/expr.h"
#include "runtime/expr/lexer.h"
#include "runtime/index/indexes.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/value/date.h"
#include "shell/dataitem.h"
#include "shell/datetran.h"
#include "shell/msgsvc.h"
#include "shell/tochar.h"
#include "shell/values.h"

namespace query {

namespace chars = rt::chars;

LiteralRefused::LiteralRefused(std::string key, std::string text, std::string value)
    : std::runtime_error(key + ": " + value), key_(std::move(key)), text_(std::move(text)), value_(std::move(value)) {}

void showRefusal(const LiteralRefused& refused) {
  shell::msgsvcverify(refused.key(), "OK", refused.text());
  shell::msgsvc(rt::Value::text(refused.key()), rt::Value::text(refused.value()));
}

namespace {

// The refusals, each a message of the message table.
[[noreturn]] void refuse(std::string_view key, std::string_view text, std::string_view value) {
  throw LiteralRefused(std::string(key), std::string(text), std::string(value));
}
[[noreturn]] void notNumber(std::string_view v) {
  refuse("Filter value not a number", "The filter value %C1% is not a number.", v);
}
[[noreturn]] void notDate(std::string_view v) {
  refuse("Filter value not a date", "The filter value %C1% is not a date (month/day/year).", v);
}
[[noreturn]] void notDateTime(std::string_view v) {
  refuse("Filter value not a date-time",
         "The filter value %C1% is not a date and time (month/day/year hours:minutes:seconds).", v);
}
[[noreturn]] void cannotEvaluate(std::string_view v) {
  refuse("Filter value cannot be evaluat", "The filter text %C1% cannot be evaluated.", v);
}
[[noreturn]] void badExpression(std::string_view v, std::string_view why) {
  refuse("Filter expression refused", "The filter expression %C1% cannot be used.",
         std::string(v) + " (" + std::string(why) + ")");
}

std::string trimmed(std::string_view s) { return std::string(chars::trim(s)); }

bool kindIs(std::string_view kind, std::string_view name) {
  return chars::upper(chars::trim(kind)) == chars::upper(name);
}

std::string replaceAll(std::string s, std::string_view from, std::string_view to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

const rt::Settings& sets() { return rt::current().sets(); }

// The current data item's type letter, upper-cased; blank when there is none.
char itemType() {
  const std::string t = chars::upper(shell::dataItemText("rdi_fldtyp"));
  return t.empty() ? ' ' : t[0];
}

bool numericType(char t) { return t == 'N' || t == 'F' || t == 'I' || t == 'Y' || t == 'B'; }

// ---- evaluation in pure mode ----

rt::Value evaluate(std::string_view text) {
  try {
    return rt::evaluatePure(text);
  } catch (const rt::Error& e) {
    cannotEvaluate(std::string(chars::trim(text)) + " (" + e.message() + ")");
  }
}

// The text of an evaluated value; a number in the item's report width and decimals, trimmed.
std::string textOf(const rt::Value& v, std::string_view source) {
  if (v.isNull()) cannotEvaluate(source);
  rt::Value t = shell::vxtochar(v);
  if (!t.isText()) cannotEvaluate(source);
  return v.isText() ? t.asString() : trimmed(t.asString());
}

// The delimiter that closes the native constant open at the end of `sofar` (0 outside a constant): '...',
// "..." and [...], where a bracket after a name, ")" or "]" is a subscript.
char openNativeConstant(std::string_view sofar) {
  char previous = 0;
  for (size_t i = 0; i < sofar.size(); ++i) {
    const char c = sofar[i];
    char close = 0;
    if (c == '\'' || c == '"') close = c;
    const bool nameChar = isDigit(previous) || (previous >= 'A' && previous <= 'Z') ||
                          (previous >= 'a' && previous <= 'z') || previous == '_';
    if (c == '[' && !nameChar && previous != ')' && previous != ']') close = ']';
    if (!close) {
      if (c != ' ' && c != '\t') previous = c;
      continue;
    }
    const size_t end = sofar.find(close, i + 1);
    if (end == std::string_view::npos) return close;
    i = end;
    previous = close;
  }
  return 0;
}

}  // namespace

std::string replaceEmbedded(std::string_view text, Dialect dialect) {
  std::string out;
  size_t from = 0;
  for (size_t open = text.find("<%"); open != std::string_view::npos; open = text.find("<%", from)) {
    const size_t close = text.find("%>", open + 2);
    if (close == std::string_view::npos)
      refuse("Filter <% without %>", "The filter text %C1% has a <% without its %>.", trimmed(text));
    out.append(text.substr(from, open - from));
    const std::string_view expression = text.substr(open + 2, close - open - 2);
    std::string piece = textOf(evaluate(expression), expression);
    if (dialect == Dialect::Native) {
      if (const char delimiter = openNativeConstant(out); delimiter && piece.find(delimiter) != std::string::npos)
        refuse("Filter text ends its constant", "The value of %C1% would end the text constant it stands in.",
               trimmed(expression));
    } else {
      piece = replaceAll(std::move(piece), "'", "''");
    }
    out += piece;
    from = close + 2;
  }
  out.append(text.substr(from));
  return out;
}

namespace {

// ---- expression values ----

// The aliases (upper-cased) of the request's tables: those of the data items of its columns and filter
// lines, and of the current data item. The data-item table keeps its position.
std::set<std::string> requestAliases() {
  std::set<std::string> aliases;
  const std::string own = chars::upper(shell::dataItemText("rdi_alias1"));
  if (!own.empty()) aliases.insert(own);
  rt::WorkArea* items = rt::session().find("Rpt_Ditem");
  if (!items) return aliases;
  const uint32_t recno = items->recno();
  const bool eof = items->eof();
  for (const char* list : {"fld_key", "flt_key"}) {
    const rt::Variable* v = rt::current().names().find(list);
    if (!v) continue;
    std::vector<rt::Value> names = v->isArray() ? v->array->items() : std::vector<rt::Value>{v->value};
    for (const rt::Value& n : names) {
      if (!n.isText()) continue;
      const std::string name = chars::upper(chars::trim(n.asString()));
      if (name.empty()) continue;
      try {
        if (rt::seek(*items, rt::Value::text(name), "rdi_name") &&
            chars::upper(chars::trim(items->get("rdi_name").asString())) == name)
          aliases.insert(chars::upper(chars::trim(items->get("rdi_alias1").asString())));
      } catch (const rt::Error&) {
      }
    }
  }
  if (eof)
    items->place(0, false);
  else
    items->goTo(recno);
  return aliases;
}

}  // namespace

void checkNativeExpression(const std::string& text, std::string_view table) {
  std::vector<rt::expr::Token> tokens;
  try {
    rt::Expr::compilePure(text);
    tokens = rt::expr::tokenize(text);
  } catch (const rt::Error& e) {
    badExpression(text, e.message());
  }
  std::set<std::string> aliases;
  bool aliasesRead = false;
  const rt::WorkArea* own = table.empty() ? nullptr : rt::session().find(table);
  auto ownField = [&](const std::string& name) { return own && own->used() && own->table().fieldIndex(name) >= 0; };
  using rt::expr::Tok;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind != Tok::Ident) continue;
    const Tok next = i + 1 < tokens.size() ? tokens[i + 1].kind : Tok::End;
    if (next == Tok::LParen) continue;  // a function; the pure compile has checked it
    if ((next == Tok::Dot || next == Tok::Arrow) && i + 2 < tokens.size() && tokens[i + 2].kind == Tok::Ident &&
        (i + 3 >= tokens.size() || tokens[i + 3].kind != Tok::LParen)) {
      if (!aliasesRead) aliases = requestAliases(), aliasesRead = true;
      const bool ownAlias = own && chars::upper(tokens[i].text) == chars::upper(table);
      if (ownAlias && !ownField(tokens[i + 2].text))
        badExpression(text, tokens[i + 2].text + " is not a field of " + std::string(table));
      if (!ownAlias && !aliases.count(chars::upper(tokens[i].text)))
        badExpression(text, tokens[i].text + " is not a table of the request");
      i += 2;
      continue;
    }
    if (ownField(tokens[i].text)) continue;
    badExpression(text, tokens[i].text + " is not a field of a table of the request");
  }
}

void checkOdbcExpression(const std::string& text) {
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'' || c == '"') {
      // A quoted constant or name; a doubled quote stands for itself.
      size_t end = i + 1;
      for (;; ++end) {
        end = text.find(c, end);
        if (end == std::string::npos) badExpression(text, "a quote is not closed");
        if (end + 1 < text.size() && text[end + 1] == c) {
          ++end;
          continue;
        }
        break;
      }
      i = end;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth < 0) badExpression(text, "a parenthesis is not opened");
    } else if (c == ';') {
      badExpression(text, "it holds a \";\"");
    } else if ((c == '-' && i + 1 < text.size() && text[i + 1] == '-') ||
               (c == '/' && i + 1 < text.size() && text[i + 1] == '*') ||
               (c == '*' && i + 1 < text.size() && text[i + 1] == '/')) {
      badExpression(text, "it holds a comment");
    }
  }
  if (depth != 0) badExpression(text, "a parenthesis is not closed");
}

namespace {

// An expression value changed at the run-time prompt is an expression only for a user with the right to
// build expressions.
void checkPromptRight(bool expression, const FilterLine& line, std::string_view value) {
  if (expression && line.fromPrompt && !shell::flagSetting("pf_expbldr"))
    refuse("Filter expression not allowed",
           "Only a user with the right to build expressions may give the filter expression %C1%.", trimmed(value));
}

// ---- numbers ----

}  // namespace

std::string numberLiteral(std::string_view typed) {
  const rt::Settings& s = sets();
  std::string t(typed);
  t = replaceAll(std::move(t), "$", "");
  if (!s.separator.empty() && s.separator != s.point) t = replaceAll(std::move(t), s.separator, "");
  if (!s.point.empty() && s.point != ".") t = replaceAll(std::move(t), s.point, ".");
  t = trimmed(t);
  if (t.empty()) return "0";
  size_t i = 0;
  bool negative = false;
  if (t[0] == '+' || t[0] == '-') negative = t[i++] == '-';
  std::string whole, fraction;
  bool point = false;
  for (; i < t.size(); ++i) {
    if (isDigit(t[i]))
      (point ? fraction : whole) += t[i];
    else if (t[i] == '.' && !point)
      point = true;
    else
      notNumber(typed);
  }
  if (whole.empty() && fraction.empty()) notNumber(typed);
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  if (whole.empty()) whole = "0";
  std::string out = whole;
  if (!fraction.empty()) out += "." + fraction;
  if (negative && out.find_first_not_of("0.") != std::string::npos) out = "-" + out;
  return out;
}

namespace {

// ---- dates and date-times ----

struct Stamp {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

bool twoDigits(std::string_view s, size_t at, int& out) {
  if (at + 2 > s.size() || !isDigit(s[at]) || !isDigit(s[at + 1])) return false;
  out = (s[at] - '0') * 10 + (s[at + 1] - '0');
  return true;
}

// Month in characters 1-2, day in 4-5, then a four-digit year (10 characters) or a two-digit one (8), which
// belongs to the configured century at or above the rollover year and to the next one below it.
bool readDate(std::string_view s, Stamp& d) {
  if (s.size() != 10 && s.size() != 8) return false;
  if (!twoDigits(s, 0, d.month) || !twoDigits(s, 3, d.day) || isDigit(s[2]) || isDigit(s[5])) return false;
  int high = 0, low = 0;
  if (s.size() == 10) {
    if (!twoDigits(s, 6, high) || !twoDigits(s, 8, low)) return false;
    d.year = high * 100 + low;
  } else {
    if (!twoDigits(s, 6, low)) return false;
    const int base = sets().centuryBase;
    d.year = (low >= sets().rollover ? base : base + 1) * 100 + low;
  }
  return d.year >= 1 && rt::validYmd(d.year, d.month, d.day);
}

// A date and a time after a blank: on the 12-hour clock (22 characters, or a two-digit year under SET
// HOURS 12) hours, minutes and seconds end 11, 8 and 5 characters from the end, followed by a blank and AM
// or PM; on the 24-hour clock (19 characters, or a two-digit year under SET HOURS 24) they end 8, 5 and 2
// characters from the end.
bool readDateTime(std::string_view s, Stamp& d) {
  const bool twelve = s.size() == 22 || (s.size() != 19 && sets().hours == 12);
  const size_t timeLength = twelve ? 11 : 8;
  if (s.size() < timeLength + 9) return false;
  const size_t t = s.size() - timeLength;  // where the hours start
  if (s[t - 1] != ' ' || !readDate(s.substr(0, t - 1), d)) return false;
  if (!twoDigits(s, t, d.hour) || s[t + 2] != ':' || !twoDigits(s, t + 3, d.minute) || s[t + 5] != ':' ||
      !twoDigits(s, t + 6, d.second))
    return false;
  if (d.minute > 59 || d.second > 59) return false;
  if (twelve) {
    const std::string mark = chars::upper(s.substr(s.size() - 2));
    if (s[t + 8] != ' ' || (mark != "AM" && mark != "PM") || d.hour < 1 || d.hour > 12) return false;
    d.hour = d.hour % 12 + (mark == "PM" ? 12 : 0);
  } else if (d.hour > 23) {
    return false;
  }
  return true;
}

// A text of nothing but blanks and date marks ("/" when no mark is set).
bool blankDate(std::string_view s) {
  const std::string mark = sets().mark.empty() ? "/" : sets().mark;
  for (char c : s)
    if (c != ' ' && mark.find(c) == std::string::npos && c != ':') return false;
  return true;
}

// The native strict literal {^yyyy-mm-dd} of a text already in that form ({} for the empty date), as an
// evaluated expression may give it.
bool readStrict(std::string_view s, Stamp& d, bool withTime) {
  if (s.size() < 2 || s.front() != '{' || s.back() != '}') return false;
  const std::string_view in = chars::trim(s.substr(1, s.size() - 2));
  if (in.size() < 11 || in[0] != '^') return false;
  int c = 0, y = 0;
  if (!twoDigits(in, 1, c) || !twoDigits(in, 3, y) || in[5] != '-' || !twoDigits(in, 6, d.month) ||
      in[8] != '-' || !twoDigits(in, 9, d.day))
    return false;
  d.year = c * 100 + y;
  if (!rt::validYmd(d.year, d.month, d.day)) return false;
  if (!withTime) return in.size() == 11;
  if (in.size() != 20 || in[11] != ' ') return false;
  return twoDigits(in, 12, d.hour) && in[14] == ':' && twoDigits(in, 15, d.minute) && in[17] == ':' &&
         twoDigits(in, 18, d.second) && d.hour < 24 && d.minute < 60 && d.second < 60;
}

std::string format(const char* pattern, const Stamp& d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, pattern, d.year, d.month, d.day, d.hour, d.minute, d.second);
  return buf;
}

std::string isoDate(const Stamp& d) { return format("%04d-%02d-%02d", d); }
std::string isoDateTime(const Stamp& d) { return format("%04d-%02d-%02d %02d:%02d:%02d", d); }
// Month, day, four-digit year, as the named back ends read them.
std::string mdyDate(const Stamp& d) { return format("%2$02d/%3$02d/%1$04d", d); }
std::string mdyDateTime(const Stamp& d) { return format("%2$02d/%3$02d/%1$04d %4$02d:%5$02d:%6$02d", d); }

Stamp stampOf(const rt::Value& v) {
  Stamp d;
  const int64_t ms = v.type() == rt::Type::DateTime ? v.millis() : 0;
  const rt::Ymd ymd = rt::ymdFromJulian(v.type() == rt::Type::DateTime ? rt::julianOf(ms) : v.julianDay());
  d.year = ymd.year, d.month = ymd.month, d.day = ymd.day;
  const int64_t secs = rt::msOfDay(ms) / 1000;
  d.hour = static_cast<int>(secs / 3600), d.minute = static_cast<int>(secs / 60 % 60),
  d.second = static_cast<int>(secs % 60);
  return d;
}

// How a list or pair part differs: Sybase ASE's double-quoted dates are single-quoted there.
enum class Place { Alone, Part };

// The literal of a date (or, `withTime`, a date-time) read from its text. Natively an empty text is the
// empty literal; a server has no empty date to compare with, so there it is refused.
std::string dateLiteral(std::string_view typed, Dialect dialect, Place place, bool expressionLine, bool withTime) {
  const std::string_view t = chars::trim(typed);
  Stamp d;
  const bool strict = expressionLine && readStrict(t, d, withTime);
  const bool read = strict || (withTime ? readDateTime(t, d) : readDate(t, d));
  if (!read && dialect == Dialect::Native && (t.empty() || blankDate(t))) return withTime ? "{/:}" : "{}";
  if (!read) withTime ? notDateTime(typed) : notDate(typed);
  const std::string iso = withTime ? isoDateTime(d) : isoDate(d);
  const std::string mdy = withTime ? mdyDateTime(d) : mdyDate(d);
  switch (dialect) {
    case Dialect::Native: return "{^" + iso + "}";
    case Dialect::Access:
      if (!withTime) return "#" + mdy + "#";
      [[fallthrough]];
    case Dialect::SqlServer:
    case Dialect::Oracle: return "'" + mdy + "'";
    case Dialect::SybaseAse: return place == Place::Part ? "'" + mdy + "'" : "\"" + mdy + "\"";
    case Dialect::OtherOdbc: return "'" + iso + "'";
  }
  return {};
}

// ---- text ----

// Natively: in double quotes when the value holds none, else in square brackets when it holds no "]", else
// in single quotes when it holds none; a value holding all three is cut into pieces, each in a delimiter it
// does not hold, joined by "+".
std::string nativeText(std::string_view v) {
  auto enclose = [](std::string_view piece) {
    if (piece.find('"') == std::string_view::npos) return "\"" + std::string(piece) + "\"";
    if (piece.find(']') == std::string_view::npos) return "[" + std::string(piece) + "]";
    return "'" + std::string(piece) + "'";
  };
  std::string out;
  size_t start = 0;
  bool dq = false, br = false, sq = false;
  for (size_t i = 0; i < v.size(); ++i) {
    const char c = v[i];
    const bool ndq = dq || c == '"', nbr = br || c == ']', nsq = sq || c == '\'';
    if (ndq && nbr && nsq) {  // the piece so far ends here
      out += (out.empty() ? "" : "+") + enclose(v.substr(start, i - start));
      start = i;
      dq = c == '"', br = c == ']', sq = c == '\'';
    } else {
      dq = ndq, br = nbr, sq = nsq;
    }
  }
  out += (out.empty() ? "" : "+") + enclose(v.substr(start));
  return out;
}

std::string odbcText(std::string_view v) { return "'" + replaceAll(std::string(v), "'", "''") + "'"; }

std::string textLiteral(std::string_view typed, Dialect dialect) {
  std::string v = dropWildcardEscapes(typed);
  if (v.empty()) v.assign(static_cast<size_t>(std::max(0, shell::dataItemNumber("rdi_datwid", 0))), ' ');
  return dialect == Dialect::Native ? nativeText(v) : odbcText(v);
}

// A text wholly enclosed in "..." or [...] without them.
std::string withoutEnclosing(std::string_view v, bool singleToo) {
  if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '[' && v.back() == ']') ||
                        (singleToo && v.front() == '\'' && v.back() == '\'')))
    return std::string(v.substr(1, v.size() - 2));
  return std::string(v);
}

// An expression value stands in parentheses, so that the operators it holds (an OR, a comparison) cannot
// reach past the condition it is the value of; a lone constant is written as it is.
std::string enclosed(const std::string& v, bool constant) { return constant ? v : "(" + v + ")"; }

bool oneNativeConstant(const std::string& v) {
  using rt::expr::Tok;
  const std::vector<rt::expr::Token> tokens = rt::expr::tokenize(v);
  const size_t n = !tokens.empty() && tokens.back().kind == Tok::End ? tokens.size() - 1 : tokens.size();
  if (n != 1) return false;
  const Tok k = tokens[0].kind;
  return k == Tok::String || k == Tok::Number || k == Tok::Braces || k == Tok::True || k == Tok::False ||
         k == Tok::Null;
}

// A number, or a text between single quotes from its first character to its last, doubled quotes inside.
bool oneOdbcConstant(const std::string& v) {
  if (!v.empty() && v.find_first_not_of("0123456789.") == std::string::npos && v.find_first_of("0123456789") == 0 &&
      v.find('.') == v.rfind('.'))
    return true;
  if (v.size() < 2 || v.front() != '\'' || v.back() != '\'') return false;
  for (size_t i = 1; i + 1 < v.size(); ++i) {
    if (v[i] != '\'') continue;
    if (v[i + 1] != '\'' || i + 2 == v.size()) return false;  // the constant ends before the last character
    ++i;
  }
  return true;
}

// ---- transforms ----

// The name under which a transform sees the value.
constexpr std::string_view kValueName = "kv_fltvalue";

// The typed text converted to the item's type for its transform; numbers, dates and date-times must read
// as such.
rt::Value forTransform(const std::string& typed, char type) {
  if (numericType(type)) return rt::Value::number(std::strtod(numberLiteral(typed).c_str(), nullptr));
  const std::string_view t = chars::trim(typed);
  Stamp d;
  if (type == 'D') {
    if (t.empty() || blankDate(t)) return rt::Value::date(0);
    if (!readDate(t, d)) notDate(typed);
    return rt::Value::date(rt::julianFromYmd(d.year, d.month, d.day));
  }
  if (type == 'T') {
    if (t.empty() || blankDate(t)) return qry_tokeytype(rt::Value::text({}));
    if (!readDateTime(t, d)) notDateTime(typed);
    return rt::Value::dateTime(
        rt::dateTimeFrom(rt::julianFromYmd(d.year, d.month, d.day), ((d.hour * 60 + d.minute) * 60 + d.second) * 1000LL));
  }
  return qry_tokeytype(rt::Value::text(typed));
}

// The transform evaluated on the value; the result's type letter in `type`, its text returned.
std::string applyTransform(const std::string& transform, const std::string& typed, char& type) {
  const rt::Value converted = forTransform(typed, type);
  rt::Value result;
  {
    rt::Names& names = rt::current().names();
    auto frame = names.pushFrame();
    names.declarePrivate(kValueName);
    names.assign(kValueName, converted);
    result = evaluate(replaceAll(transform, "*VALUE*", "m." + std::string(kValueName)));
  }
  type = result.typeLetter();
  if (result.isNull()) cannotEvaluate(transform);
  if (type == 'D' || type == 'T') {
    const bool empty = type == 'D' ? result.julianDay() == 0 : result.millis() == 0;
    return empty ? std::string() : type == 'D' ? mdyDate(stampOf(result)) : mdyDateTime(stampOf(result));
  }
  if (type == 'L') return result.asLogical() ? "Yes" : "No";
  return textOf(result, transform);
}

// ---- one value ----

std::string literal(std::string_view value, std::string_view kind, const FilterLine& line, Place place) {
  const Dialect dialect = currentDialect();
  const bool dataItem = kindIs(kind, "Data_Item");
  const bool expression = kindIs(kind, "Expr");
  checkPromptRight(expression, line, value);
  std::string v(value);

  // A data item's value is the other item's report expression.
  if (dataItem) {
    rt::WorkArea* items = rt::session().find("Rpt_Ditem");
    const uint32_t recno = items ? items->recno() : 0;
    const bool eof = items && items->eof();
    const bool found = find_rpt_ditem(v);
    if (found) v = trimmed(shell::dataItemText("rdi_rptexp"));
    if (items) eof ? items->place(0, false) : items->goTo(recno);
    if (!found) return {};
    v = replaceEmbedded(v, dialect);
  }

  char type = itemType();
  if (const std::string transform = shell::dataItemText("rdi_transf"); !transform.empty() && !expression) {
    if (dataItem)
      v = replaceAll(transform, "*VALUE*", v);  // applied inside the query
    else
      v = applyTransform(transform, v, type);
  }

  if (dataItem || expression) {
    v = trimmed(v);
    if (dataItem) return v;
    if (dialect == Dialect::Native) {
      checkNativeExpression(v);
      return enclosed(v, oneNativeConstant(v));
    }
    v = trimmed(replaceEmbedded(v, dialect));
    checkOdbcExpression(v);
    if (itemType() != 'C' || v.starts_with('\'') || v.ends_with('\'')) return enclosed(v, oneOdbcConstant(v));
    return odbcText(withoutEnclosing(v, false));
  }

  const bool expressionLine = kindIs(line.kind, "Expr");
  if (type == 'C' || type == 'M') return textLiteral(v, dialect);
  if (numericType(type)) return numberLiteral(v);
  if (type == 'D') return dateLiteral(v, dialect, place, expressionLine, false);
  if (type == 'T') return dateLiteral(v, dialect, place, expressionLine, true);
  if (type == 'L') {
    const bool yes = chars::upper(chars::trimLeft(v)).starts_with("Y");
    if (dialect == Dialect::Native) return yes ? ".T." : ".F.";
    return yes ? "1" : "0";
  }
  return {};
}

// The text of an In the List or Between value: an expression value is evaluated first.
std::string listText(std::string_view value, std::string_view kind, const FilterLine& line) {
  if (!kindIs(kind, "Expr")) return std::string(value);
  checkPromptRight(true, line, value);
  const std::string text = trimmed(value);
  checkNativeExpression(text);
  return textOf(evaluate(text), text);
}

FilterLine partLine(std::string_view kind, const FilterLine& line) {
  FilterLine part = line;
  if (part.kind.empty()) part.kind = std::string(kind);
  return part;
}

}  // namespace

std::string flt_one_val(std::string_view value, std::string_view kind, const FilterLine& line) {
  return literal(value, kind, partLine(kind, line), Place::Alone);
}

std::string flt_in_val(std::string_view value, std::string_view kind, const FilterLine& line) {
  const std::string text = listText(value, kind, line);
  if (chars::trim(text).empty())
    refuse("Filter list without items", "The In the List filter value %C1% has no items.", trimmed(value));
  const FilterLine part = partLine(kind, line);
  std::string out = "(";
  bool first = true;
  // An item quoted to hold a comma is the text between its quotes.
  for (const std::string& item : shell::splitFilterList(text)) {
    out += (first ? "" : ",") + literal(shell::filterPieceText(item), {}, part, Place::Part);
    first = false;
  }
  return out + ")";
}

std::string flt_btwn_val(std::string_view value, std::string_view kind, const FilterLine& line) {
  const std::string text = listText(value, kind, line);
  // The two ends are cut at the first comma outside quotes and brackets; without one the value is the
  // upper end.
  std::string rest = text;
  std::string low = shell::vxparser(rest, ",");
  std::string high = rest;
  if (shell::splitFilterList(text).size() < 2) high = std::exchange(low, std::string());
  high = std::string(chars::trimLeft(high));
  const FilterLine part = partLine(kind, line);
  return literal(shell::filterPieceText(low), {}, part, Place::Part) + " AND " +
         literal(shell::filterPieceText(high), {}, part, Place::Part);
}

rt::Value qry_tokeytype(const rt::Value& value) {
  const char type = itemType();
  switch (type) {
    case 'C':
    case 'M': {
      rt::Value t = shell::vxtochar(value);
      return t.isText() ? t : rt::Value::text({});
    }
    case 'N': {
      if (value.isNumeric()) return value;
      const std::string t = replaceAll(replaceAll(value.isText() ? value.asString() : std::string(), "$", ""), ",", "");
      return rt::Value::number(std::strtod(std::string(chars::trim(t)).c_str(), nullptr));
    }
    case 'T': {
      if (value.type() == rt::Type::DateTime) return value;
      const std::string t = value.isText() ? value.asString() : std::string();
      if (chars::trim(t).empty()) return rt::Value::dateTime(rt::current().clock().now());
      return shell::DateTimeTran(t);
    }
    case 'D': {
      if (value.type() == rt::Type::Date) return value;
      return shell::DateTran(value.isText() ? value.asString() : std::string());
    }
    case 'L': {
      const bool no = value.type() == rt::Type::Logical
                          ? !value.asLogical()
                          : value.isText() && chars::upper(chars::trimLeft(value.asString())).starts_with("N");
      return rt::Value::text(no ? "No" : "Yes");
    }
    default: return value;
  }
}

}  // namespace query
