#pragma once
// Keys of grouping, DISTINCT, UNION and hash joins: a row of values hashed and compared the way SQL
// matches them (text without its trailing blanks, numbers of any type by value, a date as the start of
// its day). Nulls are equal to each other here; joins leave null keys out themselves.

#include <cstdint>
#include <string>
#include <string_view>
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
  // Before the keys are added, all of them (repeats and all): whole numbers of a range not much wider
  // than their count are placed by value from the start; others get room to be hashed without growing.
  void prepare(const std::vector<double>& keys);
  int32_t findOrAdd(double key, bool& added);
  int32_t find(double key) const {
    if (!dense_.empty()) {
      const double at = key - low_;  // whole numbers in a narrow range: their place in dense_
      if (!(at >= 0 && at < static_cast<double>(dense_.size()))) return -1;
      const auto i = static_cast<size_t>(at);
      return low_ + static_cast<double>(i) == key ? dense_[i] : -1;  // exact: both are whole below 2^52
    }
    return slots_.empty() ? -1 : slots_[slotOf(key)].number;
  }
  // Once every key is added: when they are whole numbers of a range not much wider than their count,
  // find() looks them up by place instead of by hash.
  void seal();
  // Once every key is added: find() answers to[n] for the key numbered n (nothing is added after).
  void renumber(const std::vector<int32_t>& to);

 private:
  struct Slot {
    double key = 0;
    int32_t number = -1;  // -1: empty
  };
  size_t slotOf(double key) const;
  void grow();
  void reserve(size_t n);
  // Whether keys are whole numbers (below 2^52) of a range not much wider than their count.
  static bool narrow(const std::vector<double>& keys, double& low, double& high);
  std::vector<double> keys_;
  std::vector<Slot> slots_;  // open addressing
  std::vector<int32_t> dense_;  // by place: the number of the key low_ + i, or -1
  double low_ = 0;
};

// Distinct texts, numbered from 0 in the order they were first added: the keys of a join on one text
// column, matched as KeyTable matches texts (without their trailing blanks), hashed on their bytes with no
// value per key. The table keeps its own copy of each key.
class TextKeyTable {
 public:
  // Room for `n` keys without growing.
  void reserve(size_t n);
  int32_t findOrAdd(std::string_view key, bool& added);
  int32_t find(std::string_view key) const;
  // Once every key is added: find() answers to[n] for the key numbered n (nothing is added after).
  void renumber(const std::vector<int32_t>& to);

 private:
  struct Slot {
    uint64_t hash = 0;
    int32_t number = -1;  // -1: empty
  };
  size_t slotOf(std::string_view key, uint64_t hash) const;
  std::string_view key(int32_t n) const;
  void grow();
  std::string bytes_;  // every key, one after the other
  std::vector<size_t> ends_;  // where key n ends in bytes_
  std::vector<uint64_t> hashes_;
  std::vector<Slot> slots_;  // open addressing
  std::vector<int32_t> numbers_;  // what find() answers for each key
};

}  // namespace rt::sql
