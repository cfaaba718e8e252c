#include "runtime/table/dbf.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "runtime/error.h"
#include "runtime/filecase.h"
#include "runtime/runtime.h"

namespace rt {

namespace {

constexpr int kBacklinkSize = 263;
constexpr size_t kWindowBytes = 256 * 1024;

uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const unsigned char* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
void putLe16(unsigned char* p, uint32_t v) { p[0] = static_cast<unsigned char>(v), p[1] = static_cast<unsigned char>(v >> 8); }
void putLe32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
template <class T>
T loadLe(const char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);  // the machines this runs on are little-endian, as the file format
  return v;
}
template <class T>
void storeLe(char* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

std::string upper(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return r;
}

bool isCurrent(DbfVersion v) { return v == DbfVersion::Current || v == DbfVersion::CurrentAuto; }

// The memo file that goes with a table file: .dbf -> .fpt, .frx -> .frt, ... keeping the extension's case.
std::string memoPathFor(const std::string& path, bool dbt) {
  std::filesystem::path p(path);
  std::string ext = p.extension().string();
  bool lowerCase = ext.size() > 1 && std::islower(static_cast<unsigned char>(ext[1]));
  std::string e = upper(ext);
  std::string m = dbt ? ".DBT" : e == ".FRX" ? ".FRT" : e == ".LBX" ? ".LBT" : e == ".DBC" ? ".DCT" : e == ".SCX" ? ".SCT" : ".FPT";
  if (lowerCase)
    for (char& c : m) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  p.replace_extension(m);
  return p.string();
}

// A fast reader for the digits of an N or F field: plain decimals, as every writer stores them.
double parseNumber(const char* p, int width) {
  const char* start = p;
  const char* end = p + width;
  while (p < end && *p == ' ') ++p;
  if (p == end) return 0;
  bool neg = false;
  if (*p == '-' || *p == '+') neg = *p++ == '-';
  int64_t whole = 0;
  int digits = 0;
  while (p < end && *p >= '0' && *p <= '9' && digits < 18) whole = whole * 10 + (*p++ - '0'), ++digits;
  double v = static_cast<double>(whole);
  if (p < end && *p == '.') {
    ++p;
    int64_t frac = 0;
    int64_t scale = 1;
    while (p < end && *p >= '0' && *p <= '9' && scale < 1000000000000000000LL) frac = frac * 10 + (*p++ - '0'), scale *= 10;
    v += static_cast<double>(frac) / static_cast<double>(scale);
  }
  if (p < end && *p != ' ') {
    // Anything else (exponents, long digit runs): the general reader.
    char buf[64];
    size_t n = std::min<size_t>(static_cast<size_t>(width), sizeof buf - 1);
    std::memcpy(buf, start, n);
    buf[n] = '\0';
    return std::strtod(buf, nullptr);
  }
  return neg ? -v : v;
}

// The high bit of each byte of x that is a digit: its high half 3 and its low half at most 9.
uint64_t digitBytes(uint64_t x) {
  constexpr uint64_t kHighs = 0x8080808080808080ULL, kNibbles = 0x0F0F0F0F0F0F0F0FULL;
  const uint64_t t = (x & ~kNibbles) ^ 0x3030303030303030ULL;  // zero where the high half is 3
  const uint64_t high3 = ~(((t & ~kHighs) + ~kHighs) | t) & kHighs;
  const uint64_t over9 = (((x & kNibbles) + 0x0606060606060606ULL) << 3) & kHighs;
  return high3 & ~over9;
}
// The number the digits p[from, to) make, where they lie within the eight bytes that end at `end` (at most
// eight of them, read at once) or anywhere (one at a time); false when one is no digit.
bool digitRun(const char* p, int from, int to, int end, int64_t& out) {
  const int n = to - from;
  if (n <= 0) {
    out = 0;
    return true;
  }
  if (to == end && n <= 8 && end >= 8) {
    uint64_t x;
    std::memcpy(&x, p + end - 8, 8);
    const uint64_t keep = ~0ULL << (8 * (8 - n));  // the last n bytes
    if ((digitBytes(x) & keep) != (0x8080808080808080ULL & keep)) return false;
    uint64_t v = x & 0x0F0F0F0F0F0F0F0FULL & keep;  // the digits' values, zeros before them
    v = v * 10 + (v >> 8);
    out = static_cast<int64_t>((((v & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
                                (((v >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >> 32);
    return true;
  }
  int64_t v = 0;
  for (int i = from; i < to; ++i) {
    const auto d = static_cast<unsigned>(static_cast<unsigned char>(p[i]) - '0');
    if (d > 9) return false;
    v = v * 10 + d;
  }
  out = v;
  return true;
}
// The number of an N or F field of 8 to 16 bytes in the form its writers give it: blanks, an optional
// minus, digits and, with decimals, the point and exactly that many digits. Blanks and runs of up to eight
// digits are read a word at a time; whole part and fraction are converted apart and added, as parseNumber
// does, so both give the same double. False for any other form, which parseNumber reads.
bool fixedNumber(const char* p, int width, int decimals, double& out) {
  const int whole = decimals ? width - decimals - 1 : width;  // the bytes of the whole part
  if (width < 8 || width > 16 || decimals < 0 || whole < 0 || (decimals && p[whole] != '.')) return false;
  // The first byte that is no blank: within the first eight bytes of a short whole part (the point, if
  // nothing else, is none), else within its last eight, the bytes before them all blanks.
  const int from = whole < 8 ? 0 : whole - 8;
  for (int k = 0; k < from; ++k)
    if (p[k] != ' ') return false;
  uint64_t word;
  std::memcpy(&word, p + from, 8);
  word ^= 0x2020202020202020ULL;  // blanks become zero bytes
  int i = from + (word ? __builtin_ctzll(word) / 8 : 8);
  i = std::min(i, whole);
  const bool negative = i < whole && p[i] == '-';
  i += negative;
  int64_t digits, fraction = 0;
  if (!digitRun(p, i, whole, whole, digits) || (decimals && !digitRun(p, whole + 1, width, width, fraction))) return false;
  static constexpr double kScale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  double v = static_cast<double>(digits);
  if (decimals) v += static_cast<double>(fraction) / kScale[decimals];
  out = negative ? -v : v;
  return true;
}

// The number of an N or F field.
double fieldNumber(const char* p, const FieldDef& f) {
  double v;
  return fixedNumber(p, f.width, f.decimals, v) ? v : parseNumber(p, f.width);
}

// Writes d right-aligned in `width` characters with `dec` decimals, rounding half away from zero; false
// when it does not fit or is beyond the plain integer path (the caller then falls back to printf).
bool formatFixed(double d, int width, int dec, char* out) {
  static constexpr double kPow10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  if (dec < 0 || dec > 9 || !std::isfinite(d)) return false;
  double scaled = std::fabs(d) * kPow10[dec];
  if (scaled >= 9e15) return false;
  auto v = static_cast<uint64_t>(std::llround(scaled));
  char digits[32];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v || n <= dec);  // at least one digit before the point
  bool neg = d < 0 && !std::all_of(digits, digits + n, [](char c) { return c == '0'; });
  int len = n + (dec > 0 ? 1 : 0) + (neg ? 1 : 0);
  if (len > width) return false;
  char* q = out;
  for (int i = 0; i < width - len; ++i) *q++ = ' ';
  if (neg) *q++ = '-';
  for (int i = n - 1; i >= 0; --i) {
    *q++ = digits[i];
    if (i == dec && dec > 0) *q++ = '.';
  }
  return true;
}

Type typeOf(char t) {
  switch (t) {
    case 'C': return Type::Text;
    case 'M': return Type::Memo;
    case 'N': return Type::Number;
    case 'F': return Type::Float;
    case 'I': return Type::Integer;
    case 'Y': return Type::Currency;
    case 'B': return Type::Double;
    case 'D': return Type::Date;
    case 'T': return Type::DateTime;
    case 'L': return Type::Logical;
    default: return Type::Blob;
  }
}

int32_t todayJulian() { return julianOf(current().clock().now()); }

// Upper-cases the names and cuts those longer than `maxName`; a cut name that another name has already
// ends in the smallest number that is free.
void shortenNames(std::vector<FieldDef>& fields, size_t maxName) {
  std::vector<std::string> taken;
  for (auto& f : fields) {
    f.name = upper(f.name);
    if (f.name.size() <= maxName) taken.push_back(f.name);
  }
  auto isTaken = [&](const std::string& n) { return std::find(taken.begin(), taken.end(), n) != taken.end(); };
  for (auto& f : fields) {
    if (f.name.size() <= maxName) continue;
    std::string cut = f.name.substr(0, maxName);
    for (int n = 1; isTaken(cut); ++n) {
      std::string suffix = std::to_string(n);
      cut = f.name.substr(0, maxName - suffix.size()) + suffix;
    }
    f.name = cut;
    taken.push_back(cut);
  }
}

}  // namespace

// ---- record-number order ------------------------------------------------------------------------------

uint32_t NaturalOrder::first() { return table_.recordCount() > 0 ? 1 : 0; }
uint32_t NaturalOrder::last() { return table_.recordCount(); }
uint32_t NaturalOrder::next(uint32_t recno) {
  if (recno < table_.knownCount()) return recno + 1;
  return recno < table_.recordCount() ? recno + 1 : 0;
}
uint32_t NaturalOrder::prev(uint32_t recno) { return recno > 1 ? recno - 1 : 0; }

namespace {
IndexOpener& openerSlot() {
  static IndexOpener opener;
  return opener;
}
}  // namespace
void setIndexOpener(IndexOpener opener) { openerSlot() = std::move(opener); }
const IndexOpener& indexOpener() { return openerSlot(); }

// ---- opening and creating -----------------------------------------------------------------------------

Table::Table() : natural_(*this) {}

Table::~Table() {
  try {
    flushCount();
    if (memo_) memo_->flush();
  } catch (...) {
  }
  if (store_ && !cursor_) {
    unlockAll();
    store_->unlock(lockat::kUse, 1);
  }
}

std::shared_ptr<Table> Table::open(const std::string& path, OpenOptions options) {
  std::shared_ptr<Table> t(new Table());
  auto file = FileStore::open(path);
  bool writable = file->writable();
  t->path_ = path;
  t->name_ = std::filesystem::path(path).stem().string();
  t->readOnly_ = options.readOnly || !writable;
  t->exclusive_ = options.exclusive && writable;
  // The open itself is a lock: shared opens exclude an exclusive one and the other way round.
  if (!file->lock(lockat::kUse, 1, t->exclusive_, false))
    throw Error(options.exclusive ? err::FileInUse : err::AccessDenied);
  t->store_ = std::move(file);
  t->parseHeader(path);
  if (t->exclusive_ && !t->readOnly_) {
    static_cast<FileStore&>(*t->store_).mapWrites(true);
    if (t->memo_) t->memo_->setPrivate(true);
  }
  if (const auto& opener = indexOpener()) opener(*t);
  return t;
}

void Table::parseHeader(const std::string& shownName) {
  auto bad = [&] { return Error(err::TableCorrupted, shownName); };
  uint64_t size = store_->size();
  unsigned char h[32];
  if (size < 32 || store_->read(0, h, 32) != 32) throw bad();
  unsigned char type = h[0];
  switch (type) {
    case 0x30: case 0x31: case 0x03: case 0xF5: case 0x83: case 0x8B: case 0x02: case 0xFB: break;
    default: throw bad();
  }
  version_ = type == 0x8B ? DbfVersion::Dbase3Memo : type == 0x02 || type == 0xFB ? DbfVersion::Older : static_cast<DbfVersion>(type);
  if (type == 0xFB) version_ = DbfVersion::OlderMemo;
  count_ = le32(h + 4);
  headerLength_ = le16(h + 8);
  recordLength_ = le16(h + 10);
  flags_ = h[28];
  cpMark_ = h[29];
  lastUpdate_ = {h[1] + (h[1] < 80 && !isCurrent(version_) ? 2000 : 1900), h[2], h[3]};
  if (isCurrent(version_)) lastUpdate_.year = 1900 + h[1] + (h[1] < 50 ? 100 : 0);
  if (headerLength_ < 33 || static_cast<uint64_t>(headerLength_) > size || recordLength_ < 2) throw bad();

  std::string header(static_cast<size_t>(headerLength_), '\0');
  if (store_->read(0, header.data(), header.size()) != header.size()) throw bad();
  const auto* hp = reinterpret_cast<const unsigned char*>(header.data());

  fields_.clear();
  nullFlags_ = FieldDef{};
  int offset = 1;
  size_t pos = 32;
  bool terminated = false;
  while (pos < header.size()) {
    if (hp[pos] == 0x0D) {
      terminated = true;
      break;
    }
    if (pos + 32 > header.size()) throw bad();
    const unsigned char* d = hp + pos;
    FieldDef f;
    size_t nameLen = 0;
    while (nameLen < 11 && d[nameLen] != 0) ++nameLen;
    f.name = upper(std::string_view(reinterpret_cast<const char*>(d), nameLen));
    f.type = static_cast<char>(std::toupper(d[11]));
    f.width = d[16];
    f.decimals = d[17];
    unsigned char fl = isCurrent(version_) ? d[18] : 0;
    f.nullable = fl & 0x02;
    f.binary = fl & 0x04;
    if ((fl & 0x0C) == 0x0C) {
      f.binary = false;
      f.autoNext = static_cast<int32_t>(le32(d + 19));
      f.autoStep = d[23];
    }
    f.offset = offset;
    if (f.width == 0 || offset + f.width > recordLength_) throw bad();
    offset += f.width;
    pos += 32;
    if (f.type == '0' || (fl & 0x01)) {
      // The hidden field that holds the null flags.
      nullFlags_ = f;
      continue;
    }
    switch (f.type) {
      case 'C': case 'N': case 'F': break;
      case 'D': case 'T': case 'Y': case 'B': if (f.width != 8) throw bad(); break;
      case 'I': if (f.width != 4) throw bad(); break;
      case 'L': if (f.width != 1) throw bad(); break;
      case 'M': case 'G': if (f.width != 4 && f.width != 10) throw bad(); break;
      default: throw bad();
    }
    if ((f.type == 'N' || f.type == 'F') && f.width > 32) throw bad();
    if (f.type == 'M' || f.type == 'G') {
      if (!isCurrent(version_) && f.width != 10) throw bad();
    }
    fields_.push_back(std::move(f));
  }
  if (!terminated || fields_.empty() || offset != recordLength_) throw bad();
  if (isCurrent(version_) && pos + 1 + kBacklinkSize <= header.size()) {
    const char* b = header.data() + pos + 1;
    backlink_.assign(b, strnlen(b, kBacklinkSize));
  }
  // Null flags: one bit per nullable field, in field order.
  int bit = 0;
  for (auto& f : fields_)
    if (f.nullable) f.nullBit = bit++;
  if (bit > nullFlags_.width * 8) throw bad();
  for (const auto& f : fields_) hasAuto_ = hasAuto_ || f.autoStep != 0;

  // Another user may have appended between reading the size and the header: the records come first.
  if (static_cast<uint64_t>(headerLength_) + uint64_t{count_} * recordLength_ > size) size = store_->size();
  if (static_cast<uint64_t>(headerLength_) + uint64_t{count_} * recordLength_ > size) throw bad();

  int cp = CodePage::fromMark(cpMark_);
  if (cp == 0) cp = current().sets().codePage;
  codePage_ = &CodePage::get(cp);

  bool memoFields = std::any_of(fields_.begin(), fields_.end(), [](const FieldDef& f) { return f.type == 'M' || f.type == 'G'; });
  if (memoFields) {
    bool dbt = version_ == DbfVersion::Dbase3Memo;
    memoPath_ = cursor_ ? std::string() : resolveCompanionCase(path_, memoPathFor(path_, dbt));
    if (!cursor_) {
      std::unique_ptr<FileStore> m;
      try {
        m = FileStore::open(memoPath_);
      } catch (const Error&) {
        throw Error(err::MemoMissing, memoPath_);
      }
      if (!m->writable()) readOnly_ = true;
      // A damaged memo file is named by its errors, not the table.
      memo_ = MemoFile::open(std::move(m), dbt ? MemoFile::Kind::Dbt : MemoFile::Kind::Fpt, memoPath_);
      if (dbt) readOnly_ = true;
    }
  }
  if (version_ == DbfVersion::Dbase3Memo) readOnly_ = true;
}

void Table::checkFields(std::vector<FieldDef>& fields, DbfVersion version, size_t maxName) {
  auto fail = [](const std::string& why) { return Error::withMessage(err::InvalidArgument, why); };
  if (fields.empty() || fields.size() > 255) throw fail("A table needs between 1 and 255 fields.");
  bool visual = isCurrent(version);
  shortenNames(fields, maxName);
  std::vector<std::string> seen;
  for (auto& f : fields) {
    f.type = static_cast<char>(std::toupper(static_cast<unsigned char>(f.type)));
    if (f.name.empty() || f.name.size() > maxName || !(std::isalpha(static_cast<unsigned char>(f.name[0])) || f.name[0] == '_'))
      throw fail("Field name '" + f.name + "' is invalid.");
    for (char c : f.name)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') throw fail("Field name '" + f.name + "' is invalid.");
    if (std::find(seen.begin(), seen.end(), f.name) != seen.end()) throw fail("Field name '" + f.name + "' is a duplicate.");
    seen.push_back(f.name);
    switch (f.type) {
      case 'C': if (f.width < 1 || f.width > 254) throw fail("Field '" + f.name + "' has an invalid width."); f.decimals = 0; break;
      case 'N': case 'F':
        if (f.width < 1 || f.width > 20 || f.decimals < 0 || (f.decimals > 0 && f.decimals > f.width - 2))
          throw fail("Field '" + f.name + "' has an invalid width or decimals.");
        break;
      case 'D': f.width = 8, f.decimals = 0; break;
      case 'L': f.width = 1, f.decimals = 0; break;
      case 'M': f.width = visual ? 4 : 10, f.decimals = 0; break;
      case 'G': case 'I': case 'Y': case 'T': case 'B':
        if (!visual) throw fail("Field type " + std::string(1, f.type) + " is not available in this table format.");
        f.width = f.type == 'G' || f.type == 'I' ? 4 : 8;
        if (f.type == 'Y') f.decimals = 4;
        if (f.type != 'B' && f.type != 'Y') f.decimals = 0;
        if (f.type == 'B' && (f.decimals < 0 || f.decimals > 18)) throw fail("Field '" + f.name + "' has invalid decimals.");
        break;
      default: throw fail("Field type " + std::string(1, f.type) + " is invalid.");
    }
    if (!visual && f.nullable) throw fail("This table format has no null values.");
    if (f.autoStep != 0 && f.type != 'I') throw fail("Only integer fields count up by themselves.");
  }
}

void Table::layout() {
  int offset = 1;
  int bit = 0;
  hasAuto_ = false;
  for (auto& f : fields_) {
    f.offset = offset;
    offset += f.width;
    f.nullBit = f.nullable ? bit++ : -1;
    hasAuto_ = hasAuto_ || f.autoStep != 0;
  }
  nullFlags_ = FieldDef{};
  if (bit > 0) {
    nullFlags_.name = "_NULLFLAGS";
    nullFlags_.type = '0';
    nullFlags_.width = (bit + 7) / 8;
    nullFlags_.offset = offset;
    offset += nullFlags_.width;
  }
  recordLength_ = offset;
  size_t n = fields_.size() + (nullFlags_.width ? 1 : 0);
  headerLength_ = static_cast<int>(32 + 32 * n + 1 + (isCurrent(version_) ? kBacklinkSize : 0));
  if (recordLength_ > 65500) throw Error::withMessage(err::InvalidArgument, "The record is too long.");
}

void Table::writeHeader() {
  std::string h(static_cast<size_t>(headerLength_), '\0');
  auto* p = reinterpret_cast<unsigned char*>(h.data());
  p[0] = static_cast<unsigned char>(version_);
  Ymd d = ymdFromJulian(todayJulian());
  lastUpdate_ = d;
  p[1] = static_cast<unsigned char>(d.year - 1900 >= 0 ? (d.year - 1900) % 256 : 0);
  p[2] = static_cast<unsigned char>(d.month), p[3] = static_cast<unsigned char>(d.day);
  putLe32(p + 4, count_);
  putLe16(p + 8, static_cast<uint32_t>(headerLength_));
  putLe16(p + 10, static_cast<uint32_t>(recordLength_));
  p[28] = static_cast<unsigned char>((isCurrent(version_) && memo_ ? 0x02 : 0) | (flags_ & 0x01));
  p[29] = cpMark_;
  size_t pos = 32;
  auto descriptor = [&](const FieldDef& f, unsigned char flags) {
    unsigned char* d = p + pos;
    std::memcpy(d, f.name.data(), std::min<size_t>(f.name.size(), 10));
    d[11] = static_cast<unsigned char>(f.type);
    putLe32(d + 12, static_cast<uint32_t>(f.offset));
    d[16] = static_cast<unsigned char>(f.width);
    d[17] = static_cast<unsigned char>(f.decimals);
    d[18] = flags;
    if (f.autoStep) {
      putLe32(d + 19, static_cast<uint32_t>(f.autoNext));
      d[23] = static_cast<unsigned char>(f.autoStep);
    }
    pos += 32;
  };
  for (const auto& f : fields_) {
    unsigned char flags = 0;
    if (isCurrent(version_)) {
      if (f.nullable) flags |= 0x02;
      if (f.binary || f.type == 'G') flags |= 0x04;
      if (f.autoStep) flags = static_cast<unsigned char>((flags & 0x02) | 0x0C);
    }
    descriptor(f, flags);
  }
  if (nullFlags_.width) descriptor(nullFlags_, 0x05);
  p[pos] = 0x0D;
  if (isCurrent(version_) && !backlink_.empty())
    std::memcpy(p + pos + 1, backlink_.data(), std::min<size_t>(backlink_.size(), kBacklinkSize - 1));
  store_->write(0, h.data(), h.size());
  char eof = 0x1A;
  store_->write(static_cast<uint64_t>(headerLength_) + uint64_t{count_} * recordLength_, &eof, 1);
  dateWritten_ = true;
}

std::shared_ptr<Table> Table::create(const std::string& path, std::vector<FieldDef> fields, CreateOptions options) {
  if (path.find_first_of("[]") != std::string::npos) throw Error(err::InvalidPath);
  bool memo = std::any_of(fields.begin(), fields.end(), [](const FieldDef& f) { return f.type == 'M' || f.type == 'G' || f.type == 'm' || f.type == 'g'; });
  if (options.version == DbfVersion::Dbase3Memo) throw Error::withMessage(err::InvalidArgument, "dBASE III tables are read only.");
  if (options.version == DbfVersion::Older && memo) options.version = DbfVersion::OlderMemo;
  if (options.version == DbfVersion::OlderMemo && !memo) options.version = DbfVersion::Older;
  checkFields(fields, options.version);
  if (options.version == DbfVersion::Current &&
      std::any_of(fields.begin(), fields.end(), [](const FieldDef& f) { return f.autoStep != 0; }))
    options.version = DbfVersion::CurrentAuto;

  std::shared_ptr<Table> t(new Table());
  t->path_ = path;
  t->name_ = std::filesystem::path(path).stem().string();
  t->exclusive_ = true;
  t->version_ = options.version;
  t->fields_ = std::move(fields);
  t->backlink_ = options.backlink;
  int cp = options.codePage ? options.codePage : current().sets().codePage;
  t->codePage_ = &CodePage::get(cp);
  t->cpMark_ = CodePage::toMark(cp);
  t->layout();
  auto file = FileStore::create(path);
  // A table that is there already is replaced only when nobody has it open.
  if (!file->lock(lockat::kUse, 1, true, false)) throw Error(err::FileInUse);
  file->truncate(0);
  file->mapWrites(true);
  t->store_ = std::move(file);
  if (memo) {
    t->memoPath_ = memoPathFor(path, false);
    t->memo_ = MemoFile::create(FileStore::create(t->memoPath_), options.memoBlockSize, t->name_);
    t->memo_->setPrivate(true);
  }
  t->writeHeader();
  return t;
}

std::shared_ptr<Table> Table::cursor(std::string name, std::vector<FieldDef> fields, CreateOptions options, uint64_t spillLimit) {
  if (!isCurrent(options.version)) options.version = DbfVersion::Current;
  checkFields(fields, options.version, kMaxCursorFieldName);
  std::shared_ptr<Table> t(new Table());
  t->cursor_ = true;
  t->exclusive_ = true;
  t->name_ = std::move(name);
  t->spillLimit_ = spillLimit;
  t->version_ = std::any_of(fields.begin(), fields.end(), [](const FieldDef& f) { return f.autoStep != 0; }) ? DbfVersion::CurrentAuto : DbfVersion::Current;
  t->fields_ = std::move(fields);
  int cp = options.codePage ? options.codePage : current().sets().codePage;
  t->codePage_ = &CodePage::get(cp);
  t->cpMark_ = CodePage::toMark(cp);
  t->layout();
  t->store_ = std::make_unique<MemoryStore>(spillLimit);
  if (std::any_of(t->fields_.begin(), t->fields_.end(), [](const FieldDef& f) { return f.type == 'M' || f.type == 'G'; }))
    t->memo_ = MemoFile::create(std::make_unique<MemoryStore>(spillLimit), options.memoBlockSize, t->name_);
  if (t->memo_) t->memo_->setPrivate(true);
  t->writeHeader();
  return t;
}

int Table::fieldIndex(std::string_view name) const {
  for (size_t i = 0; i < fields_.size(); ++i) {
    const std::string& n = fields_[i].name;
    if (n.size() == name.size() &&
        std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) { return a == std::toupper(static_cast<unsigned char>(b)); }))
      return static_cast<int>(i);
  }
  return -1;
}

// ---- records ------------------------------------------------------------------------------------------

uint32_t Table::recordCount() {
  if (!exclusive_ && !cursor_) {
    unsigned char c[4];
    if (store_->read(4, c, 4) == 4) {
      uint32_t n = le32(c);
      // Trust a larger count only as far as the file holds its records.
      if (n != count_ && static_cast<uint64_t>(headerLength_) + uint64_t{n} * recordLength_ <= store_->size()) count_ = n;
    }
  }
  return count_;
}

const char* Table::record(uint32_t recno, bool readAhead) {
  if (recno >= windowStart_ && recno < windowStart_ + windowCount_)
    return window_.data() + size_t{recno - windowStart_} * recordLength_;
  if (recno == 0 || (recno > count_ && recno > recordCount())) throw Error(err::RecordOutOfRange);
  uint32_t per = readAhead ? std::max<uint32_t>(1, static_cast<uint32_t>(kWindowBytes / recordLength_)) : 1;
  uint32_t start = recno;
  // Moving backwards, the window ends at the record asked for.
  if (windowCount_ && recno + 1 == windowStart_) start = recno > per ? recno - per + 1 : 1;
  uint32_t n = std::min(per, count_ - start + 1);
  window_.resize(size_t{n} * recordLength_);
  size_t got = store_->read(static_cast<uint64_t>(headerLength_) + uint64_t{start - 1} * recordLength_, window_.data(), window_.size());
  if (got < size_t{recno - start + 1} * recordLength_) {
    windowCount_ = 0;
    throw Error(err::TableCorrupted, path_.empty() ? name_ : path_);
  }
  windowStart_ = start;
  windowCount_ = static_cast<uint32_t>(got / recordLength_);
  return window_.data() + size_t{recno - start} * recordLength_;
}

std::string Table::blankRecord() const {
  std::string r(static_cast<size_t>(recordLength_), ' ');
  for (const auto& f : fields_) {
    if (f.type == 'I' || f.type == 'Y' || f.type == 'T' || f.type == 'B' || ((f.type == 'M' || f.type == 'G') && f.width == 4))
      std::memset(r.data() + f.offset, 0, static_cast<size_t>(f.width));
  }
  if (nullFlags_.width) {
    std::memset(r.data() + nullFlags_.offset, 0, static_cast<size_t>(nullFlags_.width));
    for (const auto& f : fields_)
      if (f.nullable) r[static_cast<size_t>(nullFlags_.offset + f.nullBit / 8)] |= static_cast<char>(1 << (f.nullBit % 8));
  }
  return r;
}

void Table::checkWritable() {
  if (readOnly_) throw Error(err::ReadOnly, name_);
}

void Table::flushCount() {
  if (unwritten_) writeCount();
}

void Table::writeCount() {
  unwritten_ = 0;
  if (memo_) memo_->flush();  // the memo pointer first: the records counted may use its blocks
  unsigned char h[8];
  putLe32(h + 4, count_);
  // The date is written once per open, from the run's clock; after that only the count moves.
  if (dateWritten_) return store_->write(4, h + 4, 4);
  Ymd d = ymdFromJulian(todayJulian());
  h[1] = static_cast<unsigned char>(d.year >= 1900 ? (d.year - 1900) % 256 : 0);
  h[2] = static_cast<unsigned char>(d.month), h[3] = static_cast<unsigned char>(d.day);
  store_->write(1, h + 1, 7);
  lastUpdate_ = d;
  dateWritten_ = true;
}

void Table::writeRecord(uint32_t recno, std::string_view rec) {
  checkWritable();
  if (rec.size() != static_cast<size_t>(recordLength_)) throw Error(err::InvalidArgument);
  if (recno == 0 || recno > recordCount()) throw Error(err::RecordOutOfRange);
  std::string before;
  if (!observers_.empty()) before.assign(record(recno), static_cast<size_t>(recordLength_));
  store_->write(static_cast<uint64_t>(headerLength_) + uint64_t{recno - 1} * recordLength_, rec.data(), rec.size());
  if (recno >= windowStart_ && recno < windowStart_ + windowCount_)
    std::memcpy(window_.data() + size_t{recno - windowStart_} * recordLength_, rec.data(), rec.size());
  if (!dateWritten_) {
    // The first write of an open also dates the header. Others may have appended since this open read
    // the count: take it fresh under the header lock, or their records would drop out of the count.
    bool shared = !exclusive_ && !cursor_;
    if (shared) store_->lock(lockat::kHeader, 1, true, true);
    try {
      if (shared) recordCount();
      writeCount();
    } catch (...) {
      if (shared) store_->unlock(lockat::kHeader, 1);
      throw;
    }
    if (shared) store_->unlock(lockat::kHeader, 1);
  }
  for (auto& o : observers_) o->replaced(recno, before, rec);
}

uint32_t Table::append(std::string& rec) {
  checkWritable();
  if (rec.size() != static_cast<size_t>(recordLength_)) throw Error(err::InvalidArgument);
  bool shared = !exclusive_ && !cursor_;
  if (shared) store_->lock(lockat::kHeader, 1, true, true);
  try {
    if (hasAuto_) {
      // Autoincrement values live in the field descriptors; read them fresh when others may append too.
      for (size_t i = 0, di = 0; i < fields_.size(); ++i, ++di) {
        FieldDef& f = fields_[i];
        if (!f.autoStep) continue;
        uint64_t at = 32 + 32 * di + 19;
        unsigned char b[4];
        if (shared && store_->read(at, b, 4) == 4) f.autoNext = static_cast<int32_t>(le32(b));
        storeLe<int32_t>(rec.data() + f.offset, f.autoNext);
        if (f.nullable) rec[static_cast<size_t>(nullFlags_.offset + f.nullBit / 8)] &= static_cast<char>(~(1 << (f.nullBit % 8)));
        f.autoNext += f.autoStep;
        putLe32(b, static_cast<uint32_t>(f.autoNext));
        store_->write(at, b, 4);
      }
    }
    if (shared) {
      unsigned char c[4];
      if (store_->read(4, c, 4) != 4) throw Error(err::TableCorrupted, name_);
      count_ = le32(c);
    }
    // The record (with the end-of-file mark after it) first, then the count.
    uint64_t at = static_cast<uint64_t>(headerLength_) + uint64_t{count_} * recordLength_;
    scratch_.assign(rec);
    scratch_ += '\x1A';
    store_->write(at, scratch_.data(), scratch_.size());
    ++count_;
    // Nobody else reads an exclusive table's header while it is open, so its count is written in batches;
    // it never runs ahead of the records, and a table whose count lags opens with the records it counts.
    if (shared || ++unwritten_ >= 4096 || !dateWritten_) writeCount();
    if (shared) store_->unlock(lockat::kHeader, 1);
  } catch (...) {
    if (shared) store_->unlock(lockat::kHeader, 1);
    throw;
  }
  uint32_t recno = count_;
  if (recno == windowStart_ + windowCount_ && windowCount_ && window_.size() < kWindowBytes) {
    window_.append(rec);
    ++windowCount_;
  }
  for (auto& o : observers_) o->appended(recno, rec);
  return recno;
}

// ---- field values -------------------------------------------------------------------------------------

bool Table::isNull(const char* rec, int field) const {
  const FieldDef& f = fields_[static_cast<size_t>(field)];
  if (!f.nullable) return false;
  return (static_cast<unsigned char>(rec[nullFlags_.offset + f.nullBit / 8]) >> (f.nullBit % 8)) & 1;
}

uint32_t Table::memoBlock(const char* rec, const FieldDef& f) const {
  if (f.width == 4) return loadLe<uint32_t>(rec + f.offset);
  // Digits in the older formats; anything that is not a block number points past every file.
  double d = parseNumber(rec + f.offset, f.width);
  return d >= 0 && d < 4294967295.0 ? static_cast<uint32_t>(d) : 0xFFFFFFFFu;
}

void Table::setMemoBlock(char* rec, const FieldDef& f, uint32_t block) const {
  if (f.width == 4) return storeLe<uint32_t>(rec + f.offset, block);
  if (block == 0) return static_cast<void>(std::memset(rec + f.offset, ' ', static_cast<size_t>(f.width)));
  char buf[16];
  std::snprintf(buf, sizeof buf, "%*u", f.width, block);
  std::memcpy(rec + f.offset, buf, static_cast<size_t>(f.width));
}

double Table::number(const char* rec, int field) const {
  const FieldDef& f = fields_[static_cast<size_t>(field)];
  const char* p = rec + f.offset;
  switch (f.type) {
    case 'I': return loadLe<int32_t>(p);
    case 'Y': return static_cast<double>(loadLe<int64_t>(p)) / 10000.0;
    case 'B': return loadLe<double>(p);
    default: return fieldNumber(p, f);
  }
}

std::string Table::fromFile(std::string_view bytes) const {
  if (isAscii(bytes)) return std::string(bytes);
  std::string out;
  codePage_->decode(bytes, out);
  return out;
}

std::string Table::toFile(std::string_view utf8) const {
  if (isAscii(utf8)) return std::string(utf8);
  std::string out;
  if (!codePage_->encode(utf8, out)) throw Error(err::TextNotInCodePage, name_);
  return out;
}

Value Table::get(const char* rec, int field) {
  const FieldDef& f = fields_[static_cast<size_t>(field)];
  if (isNull(rec, field)) return Value::null(typeOf(f.type));
  const char* p = rec + f.offset;
  switch (f.type) {
    case 'C': {
      std::string_view raw(p, static_cast<size_t>(f.width));
      return Value::text(f.binary ? std::string(raw) : fromFile(raw));
    }
    case 'N': return Value::number(fieldNumber(p, f), f.width, f.decimals);
    case 'F': return Value::floatNumber(fieldNumber(p, f), f.width, f.decimals);
    case 'I': return Value::integer(loadLe<int32_t>(p));
    case 'Y': return Value::currency(loadLe<int64_t>(p));
    case 'B': return Value::doubleNumber(loadLe<double>(p), f.decimals);
    case 'L': return Value::logical(*p == 'T' || *p == 't' || *p == 'Y' || *p == 'y');
    case 'D': {
      int y = 0, m = 0, d = 0;
      for (int i = 0; i < 8; ++i) {
        if (p[i] < '0' || p[i] > '9') return Value::date(0);
        int digit = p[i] - '0';
        if (i < 4) y = y * 10 + digit;
        else if (i < 6) m = m * 10 + digit;
        else d = d * 10 + digit;
      }
      return Value::date(julianFromYmd(y, m, d));
    }
    case 'T': {
      int32_t jd = loadLe<int32_t>(p);
      int32_t ms = loadLe<int32_t>(p + 4);
      if (jd <= 0 || ms < 0 || ms >= kMillisPerDay) return Value::dateTime(0);
      return Value::dateTime(dateTimeFrom(jd, ms));
    }
    case 'M':
    case 'G': {
      uint32_t block = memoBlock(rec, f);
      if (!memo_) return f.type == 'M' ? Value::memo("") : Value::blob("");
      std::string data = memo_->read(block);
      if (f.type == 'G') return Value::blob(std::move(data));
      return Value::memo(f.binary ? std::move(data) : fromFile(data));
    }
    default: return Value();
  }
}

void Table::put(std::string& rec, int field, const Value& v) {
  const FieldDef& f = fields_[static_cast<size_t>(field)];
  char* p = rec.data() + f.offset;
  auto mismatch = [] { return Error(err::DataTypeMismatch); };
  if (v.isNull()) {
    if (!f.nullable) throw Error(err::NullNotAllowed, f.name);
    rec[static_cast<size_t>(nullFlags_.offset + f.nullBit / 8)] |= static_cast<char>(1 << (f.nullBit % 8));
    return;
  }
  bool wasNull = isNull(rec.data(), field);
  auto clearNull = [&] {
    if (f.nullable) rec[static_cast<size_t>(nullFlags_.offset + f.nullBit / 8)] &= static_cast<char>(~(1 << (f.nullBit % 8)));
  };
  switch (f.type) {
    case 'C': {
      if (!v.isText()) throw mismatch();
      const std::string& s = v.asString();
      if (f.binary || isAscii(s)) {
        size_t n = std::min(s.size(), static_cast<size_t>(f.width));
        std::memcpy(p, s.data(), n);
        std::memset(p + n, ' ', static_cast<size_t>(f.width) - n);
        break;
      }
      std::string bytes = toFile(s);
      size_t n = std::min(bytes.size(), static_cast<size_t>(f.width));
      std::memcpy(p, bytes.data(), n);
      std::memset(p + n, ' ', static_cast<size_t>(f.width) - n);
      break;
    }
    case 'N':
    case 'F': {
      if (!v.isNumeric()) throw mismatch();
      double d = v.asNumber();
      if (formatFixed(d, f.width, f.decimals, p)) break;
      char buf[64];
      int dec = f.decimals;
      int len = 0;
      // A number too wide for its decimals keeps as many decimals as still fit.
      for (;; --dec) {
        len = std::snprintf(buf, sizeof buf, "%*.*f", f.width, dec, d);
        if (len <= f.width || dec == 0) break;
      }
      if (len > f.width || !std::isfinite(d)) throw Error(err::NumericOverflow);
      std::memcpy(p, buf, static_cast<size_t>(f.width));
      break;
    }
    case 'I': {
      if (!v.isNumeric()) throw mismatch();
      double d = std::round(v.asNumber());
      if (d < -2147483648.0 || d > 2147483647.0) throw Error(err::NumericOverflow);
      storeLe<int32_t>(p, static_cast<int32_t>(d));
      break;
    }
    case 'Y': {
      if (!v.isNumeric()) throw mismatch();
      if (v.type() != Type::Currency && !(std::fabs(v.asNumber()) < 9.2e14)) throw Error(err::NumericOverflow);
      int64_t scaled = v.type() == Type::Currency ? v.currencyScaled() : std::llround(v.asNumber() * 10000.0);
      storeLe<int64_t>(p, scaled);
      break;
    }
    case 'B': {
      if (!v.isNumeric()) throw mismatch();
      storeLe<double>(p, v.asNumber());
      break;
    }
    case 'L': {
      if (v.type() != Type::Logical) throw mismatch();
      *p = v.asLogical() ? 'T' : 'F';
      break;
    }
    case 'D': {
      if (!v.isDateLike()) throw mismatch();
      int32_t jd = v.type() == Type::Date ? v.julianDay() : julianOf(v.millis());
      if (jd <= 0) {
        std::memset(p, ' ', 8);
      } else {
        Ymd d = ymdFromJulian(jd);
        if (d.year > 9999) throw Error(err::NumericOverflow);
        int parts[] = {d.year / 100, d.year % 100, d.month, d.day};
        for (int i = 0; i < 4; ++i) p[2 * i] = static_cast<char>('0' + parts[i] / 10), p[2 * i + 1] = static_cast<char>('0' + parts[i] % 10);
      }
      break;
    }
    case 'T': {
      if (!v.isDateLike()) throw mismatch();
      int64_t ms = v.type() == Type::Date ? dateTimeFrom(v.julianDay(), 0) : v.millis();
      int32_t jd = ms > 0 ? julianOf(ms) : 0;
      storeLe<int32_t>(p, jd);
      storeLe<int32_t>(p + 4, ms > 0 ? static_cast<int32_t>(msOfDay(ms)) : 0);
      break;
    }
    case 'M':
    case 'G': {
      if (!v.isText() && v.type() != Type::Blob) throw mismatch();
      checkWritable();
      bool binary = f.type == 'G' || f.binary || v.type() == Type::Blob;
      std::string bytes = binary ? v.asString() : toFile(v.asString());
      uint32_t old = wasNull ? 0 : memoBlock(rec.data(), f);
      uint32_t block = memo_->write(bytes, f.type == 'G' ? MemoFile::kBinary : MemoFile::kText, old);
      setMemoBlock(p - f.offset, f, block);
      break;
    }
    default: throw mismatch();
  }
  clearNull();
}

// ---- locks --------------------------------------------------------------------------------------------

bool Table::recordLocked(uint32_t recno) const {
  return fileLocked() || std::find(locks_.begin(), locks_.end(), recno) != locks_.end();
}

bool Table::lockRecord(uint32_t recno) {
  if (recordLocked(recno)) {
    refresh();
    return true;
  }
  if (!store_->lock(lockat::kRecords + recno, 1, true, false)) return false;
  locks_.push_back(recno);
  // A lock is a promise to see the record as it is now.
  refresh();
  return true;
}

void Table::unlockRecord(uint32_t recno) {
  auto it = std::find(locks_.begin(), locks_.end(), recno);
  if (it == locks_.end()) return;
  locks_.erase(it);
  if (!fileLocked_) store_->unlock(lockat::kRecords + recno, 1);
}

bool Table::lockFile() {
  if (fileLocked()) {
    refresh();
    return true;
  }
  if (!store_->lock(lockat::kFile, 1, true, false)) return false;
  if (!store_->lock(lockat::kRecords, 0, true, false)) {
    store_->unlock(lockat::kFile, 1);
    return false;
  }
  fileLocked_ = true;
  refresh();
  return true;
}

void Table::unlockAll() {
  if (cursor_ || exclusive_) {
    locks_.clear();
    return;
  }
  if (fileLocked_ || !locks_.empty()) store_->unlock(lockat::kRecords, 0);
  if (fileLocked_) store_->unlock(lockat::kFile, 1);
  locks_.clear();
  fileLocked_ = false;
}

bool Table::appendAllowed() {
  if (fileLocked()) return true;
  if (!store_->lock(lockat::kFile, 1, false, false)) return false;
  store_->unlock(lockat::kFile, 1);
  return true;
}

void Table::setStructuralIndex(bool on) {
  unsigned char f = static_cast<unsigned char>(on ? (flags_ | 0x01) : (flags_ & ~0x01));
  if (f == flags_) return;
  checkWritable();
  flags_ = f;
  store_->write(28, &flags_, 1);
}

Order* Table::findOrder(std::string_view name) const {
  std::string u = upper(name);
  for (const auto& o : orders_)
    if (upper(o->name()) == u) return o.get();
  return nullptr;
}

// ---- pack and zap -------------------------------------------------------------------------------------

void Table::zap() {
  checkWritable();
  if (!exclusive_) throw Error(err::NotExclusive);
  count_ = 0;
  store_->truncate(static_cast<uint64_t>(headerLength_));
  char eof = 0x1A;
  store_->write(static_cast<uint64_t>(headerLength_), &eof, 1);
  writeCount();
  if (memo_) memo_->reset();
  refresh();
  for (auto& o : observers_) o->zapped();
}

void Table::pack() {
  checkWritable();
  if (!exclusive_) throw Error(err::NotExclusive);
  // The packed table is written beside the old one and then takes its place, so a failure on the way
  // leaves the old table whole.
  std::unique_ptr<Store> dbf;
  std::unique_ptr<MemoFile> memo;
  std::string tmpDbf = path_ + ".pack", tmpMemo = memoPath_ + ".pack";
  if (cursor_) {
    dbf = std::make_unique<MemoryStore>(spillLimit_);
    if (memo_) memo = MemoFile::create(std::make_unique<MemoryStore>(spillLimit_), memo_->blockSize(), name_);
  } else {
    auto file = FileStore::create(tmpDbf);
    file->truncate(0);
    dbf = std::move(file);
    if (memo_) memo = MemoFile::create(FileStore::create(tmpMemo), memo_->blockSize(), name_);
  }
  if (memo) memo->setPrivate(true);
  std::string header(static_cast<size_t>(headerLength_), '\0');
  store_->read(0, header.data(), header.size());
  dbf->write(0, header.data(), header.size());

  std::vector<uint32_t> newNumber(count_, 0);
  std::string out;
  uint32_t kept = 0;
  uint64_t at = static_cast<uint64_t>(headerLength_);
  for (uint32_t r = 1; r <= count_; ++r) {
    const char* p = record(r);
    if (deleted(p)) continue;
    std::string rec(p, static_cast<size_t>(recordLength_));
    for (size_t i = 0; i < fields_.size(); ++i) {
      const FieldDef& f = fields_[i];
      if (f.type != 'M' && f.type != 'G') continue;
      uint32_t block = memoBlock(rec.data(), f);
      if (block == 0 || isNull(rec.data(), static_cast<int>(i))) continue;
      int type = MemoFile::kText;
      std::string data = memo_->read(block, &type);
      setMemoBlock(rec.data(), f, memo->write(data, type, 0));
    }
    out += rec;
    newNumber[r - 1] = ++kept;
    if (out.size() >= kWindowBytes) {
      dbf->write(at, out.data(), out.size());
      at += out.size();
      out.clear();
    }
  }
  out += '\x1A';
  dbf->write(at, out.data(), out.size());
  unsigned char c[4];
  putLe32(c, kept);
  dbf->write(4, c, 4);
  unwritten_ = 0;

  if (cursor_) {
    store_ = std::move(dbf);
    memo_ = std::move(memo);
  } else {
    dbf.reset();
    memo.reset();
    if (std::rename(tmpDbf.c_str(), path_.c_str()) != 0 || (memo_ && std::rename(tmpMemo.c_str(), memoPath_.c_str()) != 0))
      throw Error(err::AccessDenied);
    auto file = FileStore::open(path_);
    file->lock(lockat::kUse, 1, true, false);
    file->mapWrites(true);
    store_ = std::move(file);
    if (memo_) {
      memo_ = MemoFile::open(FileStore::open(memoPath_), MemoFile::Kind::Fpt, name_);
      memo_->setPrivate(true);
    }
  }
  count_ = kept;
  refresh();
  windowStart_ = 0;
  for (auto& o : observers_) o->packed(newNumber);
}

}  // namespace rt
