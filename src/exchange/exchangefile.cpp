/*
 * Carries values into the text form of an exchange file and back: names, encodings, escaping and
 * value-group members. On the way in, fileEncoding settles the encoding from the head of the bytes
 * and decodeText applies it; readFileText does both for a whole file. On the way out,
 * exportEncoding picks the name, declarationLine states it and FileEncoder turns UTF-8 into it.
 * memberText and memberValue are two halves of one format, so a change to one needs the same
 * change in the other. The state shared with the rest of the program is the current run's code
 * page and variables, read anew at each call and not kept here.
 */
#include "exchange/exchangefile.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "runtime/xml/cursorxml.h"
#include "runtime/runtime.h"
#include "runtime/table/codepage.h"

namespace exchange {

namespace {

// Lengths are compared first, so the loop can index both texts by one counter. Case is folded byte
// by byte, which suits the ASCII column names compared here.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The search goes on behind each hit in the source text, so inserted text is not searched again;
// cdataSection relies on this, as its replacement itself holds "]]>". The from text must not be
// empty: the search would then stay at one place and not end.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  for (size_t hit; (hit = text.find(from, at)) != std::string_view::npos; at = hit + from.size()) {
    out.append(text.substr(at, hit - at));
    out.append(to);
  }
  out.append(text.substr(at));
  return out;
}

// Characters of a UTF-8 text (continuation bytes are not counted).
size_t characters(std::string_view text) {
  size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

int currentCodePage() {
  return rt::current().sets().codePage;
}

}  // namespace

bool isValueGroupColumn(std::string_view column) {
  for (std::string_view c : kValueGroupColumns)
    if (sameName(c, column)) return true;
  return false;
}

bool isLtColumn(std::string_view dataItemColumn) {
  for (std::string_view c : {"rdi_desc", "rdi_misc", "rdi_hdr1", "rdi_hdr2", "rdi_sumwgt"})
    if (sameName(c, dataItemColumn)) return true;
  return false;
}

std::string ltToMark(std::string_view value) {
  return replaceAll(value, "<", kLtMark);
}

std::string markToLt(std::string_view value) {
  return replaceAll(value, kLtMark, "<");
}

std::string declarationLine(std::string_view encoding) {
  return "<?xml version=\"1.0\" encoding=\"" + std::string(encoding) + "\" ?>";
}

// Example: "C:\out\my list.vxx" gives "MY_LIST.VXX", and "2nd.vxx" gives "X2ND.VXX". A path that
// ends in a separator leaves no name and gives "X".
std::string rootElementName(std::string_view path) {
  const size_t cut = path.find_last_of("\\/");
  std::string name(cut == std::string_view::npos ? path : path.substr(cut + 1));
  // An XML name of ASCII letters, digits, "_", "-" and "."; anything else (a blank, a letter of the code
  // page) becomes "_", and a name must begin with a letter or "_".
  for (char& c : name) {
    const auto u = static_cast<unsigned char>(c);
    c = std::isalnum(u) || c == '_' || c == '-' || c == '.' ? static_cast<char>(std::toupper(u)) : '_';
  }
  if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) name = "X" + name;
  return name;
}

// Code pages not listed take the "windows-" form, so 1252 gives "windows-1252". The names go into
// the declaration and to iconv, so both must understand them.
std::string codePageName(int codePage) {
  switch (codePage) {
    case 437: return "IBM437";
    case 737: return "IBM737";
    case 850: return "IBM850";
    case 852: return "IBM852";
    case 857: return "IBM857";
    case 861: return "IBM861";
    case 865: return "IBM865";
    case 866: return "IBM866";
    case 874: return "windows-874";
    case 10000: return "macintosh";
    default: return "windows-" + std::to_string(codePage);
  }
}

// The site's variable counts only when it is a single text value that is not blank; in other cases
// the current code page decides.
std::string exportEncoding() {
  const rt::Variable* v = rt::current().names().find("pg_exportencoding");
  if (v && !v->isArray() && v->value.isText()) {
    std::string named(v->value.asString());
    // For a text of blanks alone this erase empties it, and the next one then starts at npos + 1,
    // which is 0, so it is harmless on the empty text.
    named.erase(0, named.find_first_not_of(' '));
    named.erase(named.find_last_not_of(' ') + 1);
    if (!named.empty()) return named;
  }
  return codePageName(currentCodePage());
}

namespace {

std::string upperAscii(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // bytes from 0x80 up become where char is signed.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool isUtf8Name(std::string_view name) {
  const std::string n = upperAscii(name);
  return n == "UTF-8" || n == "UTF8";
}

// One conversion through iconv; nothing when iconv does not know an encoding or a byte sequence does not
// convert.
std::optional<std::string> convert(std::string_view from, std::string_view to, std::string_view bytes) {
  iconv_t cd = iconv_open(std::string(to).c_str(), std::string(from).c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  std::string in(bytes);
  char* ip = in.data();
  size_t il = in.size();
  char buffer[4096];
  bool ok = true;
  // Each round converts as much as fits into the buffer, and iconv moves ip and il forward itself.
  // E2BIG only means that the buffer is full, so the loop goes on with an emptied one. Another
  // error, including a character cut off at the end of the input, fails the whole conversion.
  while (il > 0) {
    char* op = buffer;
    size_t ol = sizeof buffer;
    const size_t r = iconv(cd, &ip, &il, &op, &ol);
    out.append(buffer, static_cast<size_t>(op - buffer));
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      ok = false;
      break;
    }
  }
  if (ok) {
    char* op = buffer;
    size_t ol = sizeof buffer;
    // A call without input makes iconv write the closing shift sequence of a stateful encoding;
    // without it such a text would end in the wrong state. Other encodings add nothing here.
    iconv(cd, nullptr, nullptr, &op, &ol);
    out.append(buffer, static_cast<size_t>(op - buffer));
  }
  iconv_close(cd);
  if (!ok) return std::nullopt;
  return out;
}

bool validUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The top bits of the lead byte give the number of bytes that follow: 0xC3 >> 5 is 6, so one;
    // 0xE2 >> 4 is 14, so two; 0xF0 >> 3 is 30, so three. A continuation byte in lead position
    // gives -1 and is refused.
    const int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    // A character cut off by the end is refused before the loop below reads past it: for the two
    // bytes E2 82, extra is 2 and 0 + 2 >= 2 holds. The added 1 keeps a last ASCII byte from
    // failing this test.
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size() + (extra == 0 ? 1 : 0)) return false;
    for (int k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0xC0) != 0x80) return false;
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}

}  // namespace

FileEncoder::FileEncoder(std::string encoding) : name_(std::move(encoding)) {
  utf8_ = isUtf8Name(name_);
  if (utf8_) {
    known_ = true;
    return;
  }
  // The descriptor is opened only to learn whether iconv knows the name and is closed at once;
  // encode opens its own for each text that needs one.
  iconv_t cd = iconv_open(name_.c_str(), "UTF-8");
  known_ = cd != reinterpret_cast<iconv_t>(-1);
  if (known_) iconv_close(cd);
}

std::optional<std::string> FileEncoder::encode(std::string_view utf8) const {
  // This test comes first, so an unknown encoding refuses ASCII text too instead of letting it
  // through by the shortcut below.
  if (!known_) return std::nullopt;
  if (utf8_ || rt::isAscii(utf8)) return std::string(utf8);
  return convert("UTF-8", name_, utf8);
}

std::optional<std::string> decodeFrom(std::string_view encoding, std::string_view bytes) {
  // UTF-8 needs no conversion, but the bytes are still checked, so that a wrong declaration shows
  // as a failure and decodeText can fall back to the code page.
  if (isUtf8Name(encoding)) return validUtf8(bytes) ? std::optional<std::string>(std::string(bytes)) : std::nullopt;
  if (rt::isAscii(bytes)) return std::string(bytes);
  return convert(encoding, "UTF-8", bytes);
}

// A byte-order mark outranks the declaration. The kind starts as CodePage, so the older form only
// has to set its flag.
FileEncoding fileEncoding(std::string_view head) {
  FileEncoding e;
  auto starts = [&](std::string_view mark) { return head.substr(0, mark.size()) == mark; };
  if (starts("\xEF\xBB\xBF")) {
    e.kind = FileEncoding::Kind::Utf8Mark;
    return e;
  }
  if (starts("\xFF\xFE") || starts("\xFE\xFF")) {
    e.kind = FileEncoding::Kind::Utf16Mark;
    e.name = starts("\xFF\xFE") ? "UTF-16LE" : "UTF-16BE";
    return e;
  }
  // The declaration's encoding="..." on the first line.
  const std::string_view first = head.substr(0, head.find('\n'));
  std::string named;
  if (first.starts_with("<?xml")) {
    const size_t at = first.find("encoding=");
    // "encoding=" has 9 characters, so the quote stands at at + 9 and the name begins at at + 10.
    // In <?xml version="1.0" encoding="UTF-8" ?> at is 20, the closing quote is found at 35, and
    // 35 - 20 - 10 gives the 5 characters of the name. Either kind of quote works, since the
    // closing one is searched by the opening one.
    if (at != std::string_view::npos && at + 10 <= first.size()) {
      const char quote = first[at + 9];
      const size_t end = first.find(quote, at + 10);
      if (end != std::string_view::npos) named = std::string(first.substr(at + 10, end - at - 10));
    }
  }
  // A real UTF-16 file with its mark has already returned above, so the name UTF-16 here stands
  // over single-byte text and is not believed.
  if (named.empty() || upperAscii(named).starts_with("UTF-16")) {
    e.olderForm = true;
    return e;  // the code page
  }
  e.kind = FileEncoding::Kind::Named;
  e.name = named;
  return e;
}

std::string decodeText(const FileEncoding& e, std::string_view bytes, bool fileStart) {
  switch (e.kind) {
    case FileEncoding::Kind::Utf8Mark: return std::string(fileStart ? bytes.substr(3) : bytes);
    case FileEncoding::Kind::Utf16Mark:
      // A conversion that fails gives empty text, not a fallback to the code page.
      return convert(e.name, "UTF-8", fileStart ? bytes.substr(2) : bytes).value_or(std::string());
    case FileEncoding::Kind::Named:
      // Bytes that do not decode in the named encoding take the fallback as well, not only an
      // unknown name.
      if (std::optional<std::string> text = decodeFrom(e.name, bytes)) return *text;
      return decodeFileText(bytes);  // an encoding this system does not know: the code page
    case FileEncoding::Kind::CodePage: break;
  }
  return decodeFileText(bytes);
}

FileText readFileText(std::string_view bytes) {
  const FileEncoding e = fileEncoding(bytes);
  return {decodeText(e, bytes, true), e.olderForm};
}

bool needsBase64(std::string_view bytes) {
  for (char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 && c != '\t' && c != '\r' && c != '\n') return true;
    if (u == 0x7F) return true;
  }
  return !validUtf8(bytes);
}

// One pass over the source means that the "&" of an inserted entity is not escaped again: "a&<"
// becomes "a&amp;&lt;".
std::string strtoxml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

bool needsCdata(std::string_view text) {
  if (text.find_first_of("\r\n><&#\"") != std::string_view::npos) return true;
  // Characters count, not bytes: 50 accented letters of two bytes each stay plain, while 51
  // characters of any kind need a section.
  return characters(text) > 50;
}

std::string cdataSection(std::string_view text) {
  // "]]>" would end the section: close it after "]]" and open a new one for ">".
  return "<![CDATA[" + replaceAll(text, "]]>", "]]]]><![CDATA[>") + "]]>";
}

std::string cdataRule(std::string_view text) {
  return needsCdata(text) ? cdataSection(text) : std::string(text);
}

std::string plainValue(std::string_view text) {
  // Length, quotes, line breaks and ">" do not matter here, unlike in needsCdata: "a > b" is
  // written as it stands.
  return text.find_first_of("<&") != std::string_view::npos ? cdataSection(text) : std::string(text);
}

std::string readValue(std::string_view text) {
  // This turns kEmptyValue back into empty text. Any other value keeps its leading and trailing
  // blanks.
  return text.find_first_not_of(' ') == std::string_view::npos ? std::string() : std::string(text);
}

bool readLogical(std::string_view text) {
  return text == "1";
}

std::string encodeFileText(std::string_view utf8) {
  if (rt::isAscii(utf8)) return std::string(utf8);
  const rt::CodePage& page = rt::CodePage::get(currentCodePage());
  std::string out;
  out.reserve(utf8.size());
  // The whole text is tried first; the slower loop runs only when some character has no place in
  // the code page.
  if (page.encode(utf8, out)) return out;
  // Character by character: one that the code page has no byte for keeps its UTF-8 bytes.
  out.clear();
  for (size_t i = 0; i < utf8.size();) {
    size_t len = 1;
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead >= 0xF0) len = 4;
    else if (lead >= 0xE0) len = 3;
    else if (lead >= 0xC0) len = 2;
    // A lead byte near the end may promise more bytes than are left; the cut keeps the step within
    // the text, so that the loop ends exactly at its size.
    len = std::min(len, utf8.size() - i);
    const std::string_view ch = utf8.substr(i, len);
    std::string one;
    if (page.encode(ch, one)) out += one;
    else out.append(ch);
    i += len;
  }
  return out;
}

std::string decodeFileText(std::string_view bytes) {
  if (rt::isAscii(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size());
  rt::CodePage::get(currentCodePage()).decode(bytes, out);
  return out;
}

// ---- whole group members -------------------------------------------------------------------------

MemberText memberText(const rt::Value& v) {
  MemberText out;
  out.attributes = std::string(" t=\"") + v.typeLetter() + "\"";
  if (v.isNumeric())
    out.attributes += " w=\"" + std::to_string(v.width()) + "\" d=\"" + std::to_string(v.decimals()) + "\"";
  // A null has no content to read, so it must return before the switch asks for the value.
  if (v.isNull()) {
    out.attributes += " null=\"1\"";
    return out;
  }
  char buf[64];
  switch (v.type()) {
    case rt::Type::Text:
    case rt::Type::Memo:
    case rt::Type::Blob: {
      const std::string& t = v.asString();
      // A blob goes out in base64 even when its bytes happen to be readable text; text and memo do
      // so only when needsBase64 asks for it. Empty text gets no content at all and reads back as
      // empty.
      if (needsBase64(t) || v.type() == rt::Type::Blob) {
        out.attributes += " " + std::string(kEncodingAttribute) + "=\"" + std::string(kBase64) + "\"";
        out.content = rt::base64(t);
      } else if (!t.empty()) {
        out.content = cdataSection(t);
      }
      break;
    }
    case rt::Type::Number:
    case rt::Type::Float:
    case rt::Type::Double:
      // 17 significant digits are enough for a double to read back as exactly the same value; 0.1
      // is written as 0.10000000000000001.
      std::snprintf(buf, sizeof buf, "%.17g", v.asNumber());
      out.content = buf;
      break;
    case rt::Type::Integer:
    case rt::Type::Currency:
    case rt::Type::Date:
    case rt::Type::DateTime: out.content = std::to_string(v.asInteger()); break;
    case rt::Type::Logical: out.content = v.asLogical() ? "T" : "F"; break;
    default: break;  // an object reference or an undefined value: its type alone
  }
  return out;
}

// The checks run from type to null to content to width, and the first one that fails sets the
// fault and ends the reading. The fault is cleared at the start, so an old message does not
// outlive a good value.
std::optional<rt::Value> memberValue(const MemberAttributes& a, std::string content, std::string& fault) {
  fault.clear();
  auto bad = [&](const std::string& why) {
    fault = why;
    return std::nullopt;
  };
  if (a.type.size() != 1 || std::string_view("CMNFBIYDTLGOU").find(a.type[0]) == std::string_view::npos)
    return bad("the type \"" + a.type + "\" is no value type");
  // The cast relies on the type's enumerators being these letters, and the test above lets only
  // listed letters reach it.
  const rt::Type type = static_cast<rt::Type>(a.type[0]);
  if (a.null == "1") return rt::Value::null(type);
  if (a.encoding == kBase64) content = rt::unbase64(content);
  // The whole content must be used up: "12x" stops at the "x" and is refused, as are empty
  // content, a leading blank and a number too large for 64 bits.
  auto whole = [&](int64_t& out) {
    auto [p, ec] = std::from_chars(content.data(), content.data() + content.size(), out);
    return ec == std::errc() && p == content.data() + content.size();
  };
  auto real = [&](double& out) {
    char* end = nullptr;
    out = std::strtod(content.c_str(), &end);
    // strtod reports no conversion by leaving end at the start, which for empty content is also
    // its end, hence the separate test for emptiness.
    return !content.empty() && end == content.c_str() + content.size();
  };
  rt::Value v;
  int64_t i = 0;
  double d = 0;
  switch (type) {
    case rt::Type::Text: return rt::Value::text(std::move(content));
    case rt::Type::Memo: return rt::Value::memo(std::move(content));
    case rt::Type::Blob: return rt::Value::blob(std::move(content));
    case rt::Type::Number:
    case rt::Type::Float:
    case rt::Type::Double:
      if (!real(d)) return bad("\"" + content + "\" is no number");
      v = type == rt::Type::Number ? rt::Value::number(d) : type == rt::Type::Float ? rt::Value::floatNumber(d) : rt::Value::doubleNumber(d);
      break;
    case rt::Type::Integer:
    case rt::Type::Currency:
    case rt::Type::Date:
    case rt::Type::DateTime:
      if (!whole(i)) return bad("\"" + content + "\" is no whole number");
      if (type == rt::Type::Integer) v = rt::Value::integer(i);
      else if (type == rt::Type::Currency) v = rt::Value::currency(i);
      else if (type == rt::Type::Date) v = rt::Value::date(static_cast<int32_t>(i));
      else v = rt::Value::dateTime(i);
      break;
    case rt::Type::Logical:
      if (content != "T" && content != "F") return bad("\"" + content + "\" is no logical value");
      return rt::Value::logical(content == "T");
    // The listed letters without a case of their own carry no content, so they come back as a
    // default value and not as a fault.
    default: return rt::Value();
  }
  if (v.isNumeric()) {
    // -1 stays in place for an attribute that is missing; given values must be whole numbers from
    // -1 to 32767.
    int w = -1, dec = -1;
    auto number = [](const std::string& s, int& out) {
      if (s.empty()) return true;
      auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
      return ec == std::errc() && p == s.data() + s.size() && out >= -1 && out <= 32767;
    };
    if (!number(a.width, w) || !number(a.decimals, dec)) return bad("the width or decimals of a number are wrong");
    v.setWidth(w, dec);
  }
  return v;
}

}  // namespace exchange
