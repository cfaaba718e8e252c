#include "runtime/table/codepage.h"

#include <iconv.h>

#include <cstring>
#include <map>
#include <mutex>

#include "runtime/error.h"

namespace rt {

namespace {

struct Mark {
  unsigned char mark;
  int number;
};

// The marks other xBase tools write, and the code page each stands for.
constexpr Mark kMarks[] = {
    {0x03, 1252}, {0x01, 437},  {0x02, 850},  {0xC8, 1250}, {0xC9, 1251}, {0x64, 852},
    {0x65, 866},  {0x66, 865},  {0x67, 861},  {0x6A, 737},  {0x6B, 857},  {0xCA, 1254},
    {0xCB, 1253}, {0x7D, 1255}, {0x7E, 1256}, {0xCC, 1257}, {0x04, 10000}, {0x57, 1252},
};

// UTF-8 of one code point.
void appendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Next code point of UTF-8 text; -1 for a malformed sequence.
long nextCodePoint(std::string_view s, size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
  if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) return -1;
  long c = extra == 0 ? b : b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    auto n = static_cast<unsigned char>(s[i + k]);
    if ((n & 0xC0) != 0x80) return -1;
    c = (c << 6) | (n & 0x3F);
  }
  i += static_cast<size_t>(extra) + 1;
  return c;
}

}  // namespace

bool isAscii(std::string_view s) noexcept {
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {  // eight bytes at a time: none has its high bit set
    uint64_t word;
    std::memcpy(&word, s.data() + i, 8);
    if (word & 0x8080808080808080ULL) return false;
  }
  for (; i < s.size(); ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
  return true;
}

CodePage::CodePage(int number) : number_(number) {
  std::string name = number == 10000 ? "MACINTOSH" : "CP" + std::to_string(number);
  iconv_t cd = iconv_open("UTF-32LE", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) throw Error::withMessage(err::InvalidArgument, "Code page " + std::to_string(number) + " is not supported.");
  for (int b = 0; b < 256; ++b) {
    char in = static_cast<char>(b);
    char32_t cp = 0;
    char* ip = &in;
    size_t il = 1;
    char* op = reinterpret_cast<char*>(&cp);
    size_t ol = sizeof cp;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // A stateful converter (1255) holds a letter back until it knows no combining mark follows: flush it.
    bool bad = iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) ||
               iconv(cd, nullptr, nullptr, &op, &ol) == static_cast<size_t>(-1);
    // A byte the code page leaves undefined keeps its own value, as a C1 control, so it survives a round trip.
    if (bad || ol != 0) {
      cp = static_cast<char32_t>(b);
      undefined_.set(static_cast<size_t>(b));
    }
    appendUtf8(cp, toUtf8_[b]);
    // A real character wins over an undefined byte's stand-in with the same value (0xD5 and 'Õ' in 857).
    if (undefined_.test(static_cast<size_t>(b))) fromUnicode_.emplace(cp, static_cast<unsigned char>(b));
    else fromUnicode_.insert_or_assign(cp, static_cast<unsigned char>(b));
  }
  iconv_close(cd);
}

const CodePage& CodePage::get(int number) {
  static std::mutex m;
  static std::map<int, std::unique_ptr<CodePage>> pages;
  std::lock_guard lock(m);
  auto& slot = pages[number];
  if (!slot) slot = std::make_unique<CodePage>(number);
  return *slot;
}

int CodePage::fromMark(unsigned char mark) {
  for (const auto& m : kMarks)
    if (m.mark == mark) return m.number;
  return 0;
}

unsigned char CodePage::toMark(int number) {
  for (const auto& m : kMarks)
    if (m.number == number) return m.mark;
  return 0;
}

void CodePage::decode(std::string_view bytes, std::string& out) const {
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x80) out += c;
    else out += toUtf8_[b];
  }
}

bool CodePage::encode(std::string_view utf8, std::string& out) const {
  for (size_t i = 0; i < utf8.size();) {
    auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    long c = nextCodePoint(utf8, i);
    if (c < 0) return false;
    auto it = fromUnicode_.find(static_cast<char32_t>(c));
    if (it == fromUnicode_.end()) return false;
    out += static_cast<char>(it->second);
  }
  return true;
}

std::string_view CodePage::character(unsigned char byte) const {
  if (undefined_.test(byte)) return {};
  return toUtf8_[byte];
}

int CodePage::byteOf(char32_t c) const {
  auto it = fromUnicode_.find(c);
  if (it == fromUnicode_.end() || undefined_.test(it->second)) return -1;
  return it->second;
}

}  // namespace rt
