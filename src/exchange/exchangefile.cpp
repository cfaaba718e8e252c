#include "exchange/exchangefile.h"

#include <algorithm>
#include <cctype>

#include "runtime/runtime.h"
#include "runtime/table/codepage.h"

namespace exchange {

namespace {

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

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

std::string rootElementName(std::string_view path) {
  const size_t cut = path.find_last_of("\\/");
  std::string name(cut == std::string_view::npos ? path : path.substr(cut + 1));
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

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
  return text.find_first_of("<&") != std::string_view::npos ? cdataSection(text) : std::string(text);
}

std::string readValue(std::string_view text) {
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
  if (page.encode(utf8, out)) return out;
  // Character by character: one that the code page has no byte for keeps its UTF-8 bytes.
  out.clear();
  for (size_t i = 0; i < utf8.size();) {
    size_t len = 1;
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead >= 0xF0) len = 4;
    else if (lead >= 0xE0) len = 3;
    else if (lead >= 0xC0) len = 2;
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

}  // namespace exchange
