#pragma once
// Keys of grouping, DISTINCT, UNION and hash joins: a row of values hashed and compared the way SQL
// matches them (text without its trailing blanks, numbers of any type by value, a date as the start of
// its day). Nulls are equal to each other here; joins leave null keys out themselves.

#include <cstdint>
#include <vector>

#include "runtime/value/value.h"

namespace rt::sql {

uint64_t hashValue(const Value& v);
bool sameValue(const Value& a, const Value& b);

// Distinct keys of `width` values each, numbered from 0 in the order they were first added.
class KeyTable {
 public:
  explicit KeyTable(size_t width) : width_(width) {}
  // The number of the key at `key[0 .. width)`, added when it is new; `added` tells which.
  int32_t findOrAdd(const Value* key, bool& added);
  // The number of the key, or -1.
  int32_t find(const Value* key) const;
  size_t size() const noexcept { return hashes_.size(); }
  const Value* key(int32_t n) const { return &keys_[static_cast<size_t>(n) * width_]; }

 private:
  uint64_t hash(const Value* key) const;
  int32_t lookup(const Value* key, uint64_t h) const;
  void grow();
  size_t width_;
  std::vector<Value> keys_;
  std::vector<uint64_t> hashes_;
  std::vector<int32_t> next_;
  std::vector<int32_t> heads_;
};

// Distinct numbers, numbered from 0 in the order they were first added: the keys of a join on one
// numeric column, matched by value as KeyTable matches numbers, without a value per key.
class NumberKeyTable {
 public:
  int32_t findOrAdd(double key, bool& added);
  int32_t find(double key) const;

 private:
  size_t slotOf(double key) const;
  void grow();
  std::vector<double> keys_;
  std::vector<int32_t> slots_;  // open addressing: a key's number, or -1
};

}  // namespace rt::sql
