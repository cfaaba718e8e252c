#include "runtime/sql/keys.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>

#include "runtime/expr/compare.h"

namespace rt::sql {

namespace {

uint64_t mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  return h;
}

uint64_t hashDouble(double d) {
  if (d == 0) d = 0;  // -0 and 0 are one key
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return mix(bits);
}

std::string_view trimmed(std::string_view s) {
  size_t n = s.size();
  uint64_t word;
  static constexpr uint64_t kBlanks = 0x2020202020202020ULL;
  while (n >= 8 && (std::memcpy(&word, s.data() + n - 8, 8), word == kBlanks)) n -= 8;
  while (n > 0 && s[n - 1] == ' ') --n;
  return {s.data(), n};
}

// A hash of a text's bytes, eight at a time; the last eight (which may overlap those before) end it.
uint64_t hashBytes(std::string_view s) {
  uint64_t h = 0x9e3779b97f4a7c15ULL ^ s.size();
  uint64_t word = 0;
  if (s.size() < 8) {
    for (size_t i = 0; i < s.size(); ++i) word = word << 8 | static_cast<unsigned char>(s[i]);
    return mix((h ^ word) * 0xc4ceb9fe1a85ec53ULL);
  }
  for (size_t i = 0; i + 8 < s.size(); i += 8) {
    std::memcpy(&word, s.data() + i, 8);
    h = (h ^ word) * 0xff51afd7ed558ccdULL;
    h ^= h >> 32;
  }
  std::memcpy(&word, s.data() + s.size() - 8, 8);
  return mix((h ^ word) * 0xc4ceb9fe1a85ec53ULL);
}

}  // namespace

uint64_t hashValue(const Value& v) {
  if (v.isNull()) return 0x9e3779b97f4a7c15ULL;
  switch (v.type()) {
    case Type::Text:
    case Type::Memo:
    case Type::Blob: return hashBytes(trimmed(v.asString()));
    case Type::Date: return hashDouble(static_cast<double>(v.julianDay()) * 86400000.0);
    case Type::DateTime: return hashDouble(static_cast<double>(v.millis()));
    case Type::Logical: return v.asLogical() ? 1 : 2;
    default: return v.isNumeric() ? hashDouble(v.asNumber()) : 3;
  }
}

bool sameValue(const Value& a, const Value& b) {
  if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
  if (a.isText() && b.isText()) return trimmed(a.asString()) == trimmed(b.asString());
  if (a.isNumeric() && b.isNumeric()) return a.asNumber() == b.asNumber();
  if (a.isDateLike() && b.isDateLike()) return compareValues(a, b, TextMatch::Padded) == 0;
  if (a.type() == Type::Logical && b.type() == Type::Logical) return a.asLogical() == b.asLogical();
  return a.identical(b);
}

uint64_t KeyTable::hash(const Value* key) const {
  uint64_t h = 0x84222325cbf29ce4ULL;
  for (size_t i = 0; i < width_; ++i) h = mix(h ^ hashValue(key[i])) + i;
  return h;
}

int32_t KeyTable::lookup(const Value* key, uint64_t h) const {
  if (heads_.empty()) return -1;
  for (int32_t n = heads_[h & (heads_.size() - 1)]; n >= 0; n = next_[static_cast<size_t>(n)]) {
    if (hashes_[static_cast<size_t>(n)] != h) continue;
    const Value* k = this->key(n);
    bool same = true;
    for (size_t i = 0; i < width_ && same; ++i) same = sameValue(k[i], key[i]);
    if (same) return n;
  }
  return -1;
}

int32_t KeyTable::find(const Value* key) const { return lookup(key, hash(key)); }

void KeyTable::grow() {
  heads_.assign(heads_.empty() ? 1024 : heads_.size() * 2, -1);
  for (size_t n = 0; n < hashes_.size(); ++n) {
    size_t b = hashes_[n] & (heads_.size() - 1);
    next_[n] = heads_[b];
    heads_[b] = static_cast<int32_t>(n);
  }
}

int32_t KeyTable::findOrAdd(const Value* key, bool& added) {
  uint64_t h = hash(key);
  int32_t n = lookup(key, h);
  added = n < 0;
  if (!added) return n;
  n = static_cast<int32_t>(hashes_.size());
  keys_.insert(keys_.end(), key, key + width_);
  hashes_.push_back(h);
  next_.push_back(-1);
  if (hashes_.size() * 2 > heads_.size()) {
    grow();
  } else {
    size_t b = h & (heads_.size() - 1);
    next_.back() = heads_[b];
    heads_[b] = n;
  }
  return n;
}

size_t NumberKeyTable::slotOf(double key) const {
  const size_t mask = slots_.size() - 1;
  size_t i = hashDouble(key) & mask;
  while (slots_[i].number >= 0 && !(slots_[i].key == key)) i = (i + 1) & mask;
  return i;
}

void NumberKeyTable::grow() {
  slots_.assign(slots_.empty() ? 1024 : slots_.size() * 2, Slot{});
  const size_t mask = slots_.size() - 1;
  for (size_t n = 0; n < keys_.size(); ++n) {
    size_t i = hashDouble(keys_[n]) & mask;
    while (slots_[i].number >= 0) i = (i + 1) & mask;
    slots_[i] = Slot{keys_[n], static_cast<int32_t>(n)};
  }
}

void NumberKeyTable::reserve(size_t n) {
  keys_.reserve(n);
  size_t size = 1024;
  while (size < 2 * n) size *= 2;
  if (size > slots_.size()) {
    slots_.assign(size / 2, Slot{});  // grow() doubles it and places the keys so far
    grow();
  }
}

void NumberKeyTable::renumber(const std::vector<int32_t>& to) {
  for (Slot& s : slots_)
    if (s.number >= 0) s.number = to[static_cast<size_t>(s.number)];
  for (int32_t& n : dense_)
    if (n >= 0) n = to[static_cast<size_t>(n)];
}

bool NumberKeyTable::narrow(const std::vector<double>& keys, double& low, double& high) {
  if (keys.empty()) return false;
  low = high = keys[0];
  for (double k : keys) {
    if (!(std::fabs(k) < 0x1p52) || k != std::floor(k)) return false;  // fractions, huge numbers and NaN
    low = std::min(low, k), high = std::max(high, k);
  }
  return high - low < 4.0 * static_cast<double>(keys.size()) + 1024;
}

void NumberKeyTable::prepare(const std::vector<double>& keys) {
  double low, high;
  if (!narrow(keys, low, high)) return reserve(keys.size());
  low_ = low;
  dense_.assign(static_cast<size_t>(high - low) + 1, -1);
}

int32_t NumberKeyTable::findOrAdd(double key, bool& added) {
  if (!dense_.empty()) {
    const double at = key - low_;
    if (at >= 0 && at < static_cast<double>(dense_.size()) && low_ + std::floor(at) == key) {
      int32_t& n = dense_[static_cast<size_t>(at)];
      added = n < 0;
      if (added) n = static_cast<int32_t>(keys_.size()), keys_.push_back(key);
      return n;
    }
    dense_.clear();  // a key that was not prepared: hash them all from here on
    reserve(2 * keys_.size());
  }
  if ((keys_.size() + 1) * 2 > slots_.size()) grow();
  size_t i = slotOf(key);
  added = slots_[i].number < 0;
  if (added) {
    slots_[i] = Slot{key, static_cast<int32_t>(keys_.size())};
    keys_.push_back(key);
  }
  return slots_[i].number;
}

void NumberKeyTable::seal() {
  double low, high;
  if (!dense_.empty() || !narrow(keys_, low, high)) return;
  low_ = low;
  dense_.assign(static_cast<size_t>(high - low) + 1, -1);
  for (size_t n = 0; n < keys_.size(); ++n) dense_[static_cast<size_t>(keys_[n] - low)] = static_cast<int32_t>(n);
}

std::string_view TextKeyTable::key(int32_t n) const {
  const size_t begin = n == 0 ? 0 : ends_[static_cast<size_t>(n) - 1];
  return {bytes_.data() + begin, ends_[static_cast<size_t>(n)] - begin};
}

size_t TextKeyTable::slotOf(std::string_view key, uint64_t hash) const {
  const size_t mask = slots_.size() - 1;
  size_t i = hash & mask;
  while (slots_[i].number >= 0 && !(slots_[i].hash == hash && this->key(slots_[i].number) == key)) i = (i + 1) & mask;
  return i;
}

void TextKeyTable::grow() {
  slots_.assign(slots_.empty() ? 1024 : slots_.size() * 2, Slot{});
  const size_t mask = slots_.size() - 1;
  for (size_t n = 0; n < hashes_.size(); ++n) {
    size_t i = hashes_[n] & mask;
    while (slots_[i].number >= 0) i = (i + 1) & mask;
    slots_[i] = Slot{hashes_[n], static_cast<int32_t>(n)};
  }
}

void TextKeyTable::reserve(size_t n) {
  size_t size = 1024;
  while (size < 2 * n) size *= 2;
  if (size > slots_.size()) {
    slots_.assign(size / 2, Slot{});  // grow() doubles it and places the keys so far
    grow();
  }
}

int32_t TextKeyTable::findOrAdd(std::string_view key, bool& added) {
  key = trimmed(key);
  if ((hashes_.size() + 1) * 2 > slots_.size()) grow();
  const uint64_t h = hashBytes(key);
  const size_t i = slotOf(key, h);
  added = slots_[i].number < 0;
  if (added) {
    const auto n = static_cast<int32_t>(hashes_.size());
    bytes_.append(key);
    ends_.push_back(bytes_.size());
    hashes_.push_back(h);
    numbers_.push_back(n);
    slots_[i] = Slot{h, n};
  }
  return slots_[i].number;
}

int32_t TextKeyTable::find(std::string_view key) const {
  if (slots_.empty()) return -1;
  key = trimmed(key);
  const int32_t n = slots_[slotOf(key, hashBytes(key))].number;
  return n < 0 ? -1 : numbers_[static_cast<size_t>(n)];
}

void TextKeyTable::renumber(const std::vector<int32_t>& to) {
  for (size_t n = 0; n < numbers_.size(); ++n) numbers_[n] = to[n];
}

}  // namespace rt::sql
