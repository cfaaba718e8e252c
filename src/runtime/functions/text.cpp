// Text functions. Positions and lengths count characters; plain ASCII texts take the byte fast paths.

#include <algorithm>

#include "runtime/expr/callhelpers.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/format.h"
#include "runtime/runtime.h"
#include "runtime/table/codepage.h"

namespace rt {

namespace {

using Args = std::vector<CallArg>;

Value nullText() {
  return Value::null(Type::Text);
}

// Text results keep memo for memo input.
Value like(const Value& in, std::string s) {
  return in.type() == Type::Memo ? Value::memo(std::move(s)) : Value::text(std::move(s));
}

Value fnUpper(Args& a) {
  if (args::anyNull(a)) return nullText();
  std::string s = args::text(a, 0);
  chars::toUpper(s);
  return like(a[0].value, std::move(s));
}

Value fnLower(Args& a) {
  if (args::anyNull(a)) return nullText();
  std::string s = args::text(a, 0);
  chars::toLower(s);
  return like(a[0].value, std::move(s));
}

Value fnProper(Args& a) {
  if (args::anyNull(a)) return nullText();
  std::string out;
  bool start = true;
  chars::forEach(args::text(a, 0), [&](std::string_view c) {
    std::string ch(c);
    if (start)
      chars::toUpper(ch);
    else
      chars::toLower(ch);
    out += ch;
    start = c == " ";
  });
  return like(a[0].value, std::move(out));
}

// TRIM(text [, flags, chars...]): without chars, blanks; flags 1 ignores case of the chars.
enum class Side { Left, Right, Both };

std::string_view trimWith(std::string_view s, Side side, Args& a) {
  if (a.size() < 3) {
    if (side == Side::Left) return chars::trimLeft(s);
    if (side == Side::Right) return chars::trimRight(s);
    // ALLTRIM also removes tabs, returns and line feeds at the ends (besides blanks).
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; };
    size_t b = 0, e = s.size();
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    return s.substr(b, e - b);
  }
  bool nocase = args::integer(a, 1) & 1;
  std::vector<std::string> cuts;
  for (size_t i = 2; i < a.size(); ++i) {
    std::string c = args::text(a, i);
    if (nocase) chars::toUpper(c);
    if (!c.empty()) cuts.push_back(std::move(c));
  }
  auto startsWith = [&](std::string_view t) -> size_t {
    for (const auto& c : cuts) {
      if (t.size() < c.size()) continue;
      std::string head(t.substr(0, c.size()));
      if (nocase) chars::toUpper(head);
      if (head == c) return c.size();
    }
    return 0;
  };
  auto endsWith = [&](std::string_view t) -> size_t {
    for (const auto& c : cuts) {
      if (t.size() < c.size()) continue;
      std::string tail(t.substr(t.size() - c.size()));
      if (nocase) chars::toUpper(tail);
      if (tail == c) return c.size();
    }
    return 0;
  };
  if (side != Side::Right)
    while (size_t n = startsWith(s)) s.remove_prefix(n);
  if (side != Side::Left)
    while (size_t n = endsWith(s)) s.remove_suffix(n);
  return s;
}

Value fnRtrim(Args& a) {
  if (args::anyNull(a)) return nullText();
  return like(a[0].value, std::string(trimWith(args::text(a, 0), Side::Right, a)));
}
Value fnLtrim(Args& a) {
  if (args::anyNull(a)) return nullText();
  return like(a[0].value, std::string(trimWith(args::text(a, 0), Side::Left, a)));
}
Value fnAlltrim(Args& a) {
  if (args::anyNull(a)) return nullText();
  return like(a[0].value, std::string(trimWith(args::text(a, 0), Side::Both, a)));
}

// PADR/PADL/PADC(value, width [, fill]): any value is shown as text first; a longer text is cut to its
// first `width` characters.
enum class Pad { Right, Left, Center };

Value pad(Args& a, Pad how) {
  const Value& v = args::value(a, 0);
  if (v.isNull()) return nullText();
  std::string s = v.isText() ? v.asString() : displayText(v, current().sets());
  int64_t w = args::integer(a, 1);
  if (w < 0) w = 0;
  std::string fill = args::textOr(a, 2, " ");
  if (fill.empty()) fill = " ";
  std::string_view fillChar = chars::slice(fill, 0, 1);
  size_t n = chars::count(s);
  size_t width = static_cast<size_t>(w);
  if (n >= width) return Value::text(std::string(chars::slice(s, 0, width)));
  size_t missing = width - n;
  args::checkLength((n + missing) * fillChar.size() + s.size());
  auto rep = [&](size_t k) {
    std::string r;
    r.reserve(k * fillChar.size());
    for (size_t i = 0; i < k; ++i) r += fillChar;
    return r;
  };
  switch (how) {
    case Pad::Right:
      return Value::text(s + rep(missing));
    case Pad::Left:
      return Value::text(rep(missing) + s);
    case Pad::Center:
      return Value::text(rep(missing / 2) + s + rep(missing - missing / 2));
  }
  return Value::text(s);
}

Value fnPadr(Args& a) {
  return pad(a, Pad::Right);
}
Value fnPadl(Args& a) {
  return pad(a, Pad::Left);
}
Value fnPadc(Args& a) {
  return pad(a, Pad::Center);
}

size_t countArg(Args& a, size_t i) {
  int64_t n = args::integer(a, i);
  return n < 0 ? 0 : static_cast<size_t>(n);
}

Value fnLeft(Args& a) {
  if (args::anyNull(a)) return nullText();
  return Value::text(std::string(chars::slice(args::text(a, 0), 0, countArg(a, 1))));
}

Value fnRight(Args& a) {
  if (args::anyNull(a)) return nullText();
  const std::string& s = args::text(a, 0);
  size_t n = countArg(a, 1);
  size_t len = chars::count(s);
  return Value::text(std::string(n >= len ? std::string_view(s) : chars::slice(s, len - n)));
}

Value fnSubstr(Args& a) {
  if (args::anyNull(a)) return nullText();
  const std::string& s = args::text(a, 0);
  int64_t start = args::integer(a, 1);
  if (start < 1) start = 1;
  size_t len = a.size() > 2 ? countArg(a, 2) : std::string_view::npos;
  return like(a[0].value, std::string(chars::slice(s, static_cast<size_t>(start - 1), len)));
}

Value fnLen(Args& a) {
  const Value& v = args::value(a, 0);
  if (v.isNull()) return Value::null(Type::Number);
  if (!v.isText() && v.type() != Type::Blob) args::invalid();
  return Value::number(
      static_cast<double>(v.type() == Type::Blob ? v.asString().size() : chars::count(v.asString())), -1, 0);
}

// The byte position of the n-th occurrence of `what` in `s`, or npos.
size_t findNth(std::string_view s, std::string_view what, int64_t n, bool reverse) {
  if (what.empty() || n < 1) return std::string_view::npos;
  size_t pos = reverse ? s.size() : 0;
  for (int64_t k = 0; k < n; ++k) {
    if (reverse) {
      if (pos == 0) return std::string_view::npos;
      pos = s.rfind(what, pos - 1);
    } else {
      pos = k == 0 ? s.find(what) : s.find(what, pos + 1);
    }
    if (pos == std::string_view::npos) return pos;
  }
  return pos;
}

Value atCommon(Args& a, bool nocase, bool reverse) {
  if (args::anyNull(a)) return Value::null(Type::Number);
  std::string what = args::text(a, 0), s = args::text(a, 1);
  int64_t n = args::integerOr(a, 2, 1);
  if (nocase) chars::toUpper(what), chars::toUpper(s);
  size_t pos = findNth(s, what, n, reverse);
  if (pos == std::string_view::npos) return Value::number(0, -1, 0);
  return Value::number(static_cast<double>(chars::count(std::string_view(s).substr(0, pos)) + 1), -1, 0);
}

Value fnAt(Args& a) {
  return atCommon(a, false, false);
}
Value fnAtc(Args& a) {
  return atCommon(a, true, false);
}
Value fnRat(Args& a) {
  return atCommon(a, false, true);
}

Value fnOccurs(Args& a) {
  if (args::anyNull(a)) return Value::null(Type::Number);
  const std::string& what = args::text(a, 0);
  const std::string& s = args::text(a, 1);
  size_t n = 0;
  if (!what.empty())
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
  return Value::number(static_cast<double>(n), -1, 0);
}

// STRTRAN(text, find [, replace [, start [, count [, flags]]]]): flags 1 finds without regard to case.
Value fnStrtran(Args& a) {
  if (args::anyNull(a)) return nullText();
  const std::string& s = args::text(a, 0);
  const std::string& find = args::text(a, 1);
  const std::string empty;
  const std::string& repl = a.size() > 2 ? args::text(a, 2) : empty;
  int64_t start = a.size() > 3 && a[3].value.isNumeric() ? args::integer(a, 3) : 1;
  int64_t count = a.size() > 4 && a[4].value.isNumeric() ? args::integer(a, 4) : -1;
  bool nocase = a.size() > 5 && (args::integer(a, 5) & 1);
  if (find.empty()) return like(a[0].value, s);
  std::string hay = s, needle = find;
  if (nocase) chars::toUpper(hay), chars::toUpper(needle);
  std::string out;
  int64_t seen = 0, done = 0;
  size_t pos = 0;
  for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + needle.size())) {
    ++seen;
    if (seen < start) continue;
    if (count >= 0 && done >= count) break;
    out.append(s, pos, p - pos);
    out += repl;
    args::checkLength(out.size());
    pos = p + needle.size();
    ++done;
  }
  out.append(s, pos, std::string::npos);
  return like(a[0].value, std::move(out));
}

// CHRTRAN(text, from, to): each character of `from` becomes the character at the same place in `to`, or
// is removed when `to` is shorter.
Value fnChrtran(Args& a) {
  if (args::anyNull(a)) return nullText();
  std::vector<std::string_view> from, to;
  chars::forEach(args::text(a, 1), [&](std::string_view c) { from.push_back(c); });
  chars::forEach(args::text(a, 2), [&](std::string_view c) { to.push_back(c); });
  std::string out;
  chars::forEach(args::text(a, 0), [&](std::string_view c) {
    auto it = std::find(from.begin(), from.end(), c);
    if (it == from.end()) {
      out += c;
      return;
    }
    size_t k = static_cast<size_t>(it - from.begin());
    if (k < to.size()) out += to[k];
  });
  return like(a[0].value, std::move(out));
}

// STUFF(text, start, count, replacement).
Value fnStuff(Args& a) {
  if (args::anyNull(a)) return nullText();
  const std::string& s = args::text(a, 0);
  int64_t start = args::integer(a, 1);
  size_t n = countArg(a, 2);
  const std::string& repl = args::text(a, 3);
  size_t len = chars::count(s);
  size_t st = start < 1 ? 0 : std::min(static_cast<size_t>(start - 1), len);
  std::string out(chars::slice(s, 0, st));
  out += repl;
  out += chars::slice(s, st + std::min(n, len - st));
  return like(a[0].value, std::move(out));
}

Value fnReplicate(Args& a) {
  if (args::anyNull(a)) return nullText();
  const std::string& s = args::text(a, 0);
  size_t n = countArg(a, 1);
  if (!s.empty() && n > args::kMaxText / s.size()) throw Error(err::StringTooLong);
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return Value::text(std::move(out));
}

Value fnSpace(Args& a) {
  if (args::anyNull(a)) return nullText();
  size_t n = countArg(a, 0);
  args::checkLength(n);
  return Value::text(std::string(n, ' '));
}

// Words for GETWORDNUM/GETWORDCOUNT: runs of characters between delimiters (blank, tab, line ends by
// default, or the characters given).
std::vector<std::string_view> words(std::string_view s, const std::string* delims) {
  auto isDelim = [&](std::string_view c) {
    if (!delims) return c == " " || c == "\t" || c == "\n" || c == "\r";
    return delims->find(c) != std::string::npos;
  };
  std::vector<std::string_view> out;
  size_t start = std::string_view::npos, pos = 0;
  chars::forEach(s, [&](std::string_view c) {
    if (isDelim(c)) {
      if (start != std::string_view::npos) out.push_back(s.substr(start, pos - start));
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = pos;
    }
    pos += c.size();
  });
  if (start != std::string_view::npos) out.push_back(s.substr(start));
  return out;
}

Value fnGetwordcount(Args& a) {
  if (args::anyNull(a)) return Value::null(Type::Number);
  const std::string* d = a.size() > 1 ? &args::text(a, 1) : nullptr;
  return Value::number(static_cast<double>(words(args::text(a, 0), d).size()), -1, 0);
}

Value fnGetwordnum(Args& a) {
  if (args::anyNull(a)) return nullText();
  const std::string* d = a.size() > 2 ? &args::text(a, 2) : nullptr;
  auto w = words(args::text(a, 0), d);
  int64_t n = args::integer(a, 1);
  if (n < 1 || static_cast<size_t>(n) > w.size()) return Value::text("");
  return Value::text(std::string(w[static_cast<size_t>(n - 1)]));
}

// CHR and ASC speak bytes of the current code page; text in memory is UTF-8. The low half is ASCII in every
// code page, so it needs no table (and no known code page).
Value fnChr(Args& a) {
  if (args::anyNull(a)) return nullText();
  int64_t n = args::integer(a, 0);
  if (n < 0 || n > 255) args::invalid();
  if (n < 0x80) return Value::text(std::string(1, static_cast<char>(n)));
  std::string_view ch = CodePage::get(current().sets().codePage).character(static_cast<unsigned char>(n));
  if (ch.empty()) args::invalid();  // the code page leaves this byte undefined
  return Value::text(std::string(ch));
}

Value fnAsc(Args& a) {
  if (args::anyNull(a)) return Value::null(Type::Number);
  const std::string& s = args::text(a, 0);
  if (s.empty()) return Value::number(0, -1, 0);
  uint32_t cp = chars::decode(chars::slice(s, 0, 1));
  if (cp < 0x80) return Value::number(cp, -1, 0);
  int b = CodePage::get(current().sets().codePage).byteOf(cp);
  if (b < 0) args::invalid();  // a character the current code page cannot hold
  return Value::number(b, -1, 0);
}

template <class Pred>
Value firstIs(Args& a, Pred p) {
  if (args::anyNull(a)) return Value::null(Type::Logical);
  const std::string& s = args::text(a, 0);
  if (s.empty()) return Value::logical(false);
  uint32_t cp = chars::decode(chars::slice(s, 0, 1));
  return Value::logical(p(cp));
}

bool latinUpper(uint32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
}
bool latinLower(uint32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 0xDF && c <= 0xFF && c != 0xF7);
}

Value fnIsalpha(Args& a) {
  return firstIs(a, [](uint32_t c) { return latinUpper(c) || latinLower(c); });
}
Value fnIsdigit(Args& a) {
  return firstIs(a, [](uint32_t c) { return c >= '0' && c <= '9'; });
}
Value fnIsupper(Args& a) {
  return firstIs(a, latinUpper);
}
Value fnIslower(Args& a) {
  return firstIs(a, latinLower);
}

// LIKE(pattern, text): * any run, ? one character; the whole text must match.
bool likeMatch(std::string_view p, std::string_view s) {
  size_t pi = 0, si = 0, star = std::string_view::npos, mark = 0;
  while (si < s.size()) {
    if (pi < p.size() && (p[pi] == '?' || p[pi] == s[si])) {
      ++pi, ++si;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++, mark = si;
    } else if (star != std::string_view::npos) {
      pi = star + 1, si = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

Value fnLike(Args& a) {
  if (args::anyNull(a)) return Value::null(Type::Logical);
  return Value::logical(likeMatch(args::text(a, 0), args::text(a, 1)));
}

// STREXTRACT(text, begin [, end [, occurrence [, flags]]]): the text between delimiters; flags 1 ignores
// case, 2 lets the end be missing, 4 includes the delimiters.
Value fnStrextract(Args& a) {
  if (args::anyNull(a)) return nullText();
  std::string s = args::text(a, 0), b = args::text(a, 1);
  std::string e = a.size() > 2 ? args::text(a, 2) : "";
  int64_t occ = args::integerOr(a, 3, 1);
  int64_t flags = args::integerOr(a, 4, 0);
  std::string hs = s, hb = b, he = e;
  if (flags & 1) chars::toUpper(hs), chars::toUpper(hb), chars::toUpper(he);
  size_t start = 0;
  if (!hb.empty()) {
    size_t p = findNth(hs, hb, occ, false);
    if (p == std::string::npos) return Value::text("");
    start = p + hb.size();
  }
  size_t stop = he.empty() ? hs.size() : hs.find(he, start);
  if (stop == std::string::npos) {
    if (!(flags & 2)) return Value::text("");
    stop = hs.size();
  }
  if (flags & 4) {
    size_t from = start - hb.size();
    size_t to = std::min(hs.size(), stop + (stop < hs.size() ? he.size() : 0));
    return Value::text(s.substr(from, to - from));
  }
  return Value::text(s.substr(start, stop - start));
}

const PureFunctionRegistrar registrar{
    {"UPPER", 1, 1, fnUpper},
    {"LOWER", 1, 1, fnLower},
    {"PROPER", 1, 1, fnProper},
    {"TRIM", 1, -1, fnRtrim},
    {"RTRIM", 1, -1, fnRtrim},
    {"LTRIM", 1, -1, fnLtrim},
    {"ALLTRIM", 1, -1, fnAlltrim},
    {"PADR", 2, 3, fnPadr},
    {"PADL", 2, 3, fnPadl},
    {"PADC", 2, 3, fnPadc},
    {"LEFT", 2, 2, fnLeft},
    {"RIGHT", 2, 2, fnRight},
    {"SUBSTR", 2, 3, fnSubstr},
    {"LEN", 1, 1, fnLen},
    {"AT", 2, 3, fnAt},
    {"ATC", 2, 3, fnAtc},
    {"RAT", 2, 3, fnRat},
    {"OCCURS", 2, 2, fnOccurs},
    {"STRTRAN", 2, 6, fnStrtran},
    {"CHRTRAN", 3, 3, fnChrtran},
    {"STUFF", 4, 4, fnStuff},
    {"REPLICATE", 2, 2, fnReplicate},
    {"SPACE", 1, 1, fnSpace},
    {"GETWORDCOUNT", 1, 2, fnGetwordcount},
    {"GETWORDNUM", 2, 3, fnGetwordnum},
    {"CHR", 1, 1, fnChr},
    {"ASC", 1, 1, fnAsc},
    {"ISALPHA", 1, 1, fnIsalpha},
    {"ISDIGIT", 1, 1, fnIsdigit},
    {"ISUPPER", 1, 1, fnIsupper},
    {"ISLOWER", 1, 1, fnIslower},
    {"LIKE", 2, 2, fnLike},
    {"STREXTRACT", 2, 5, fnStrextract},
};

}  // namespace

}  // namespace rt
