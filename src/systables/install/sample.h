#pragma once
// The sample application's tables: a car broker's makes, models, sellers, buyers, cars and sales. The
// fixed lists come from the CSV files in the sample folder; the rest is drawn from a seeded generator, so
// that one seed always gives the same tables.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "systables/install/tabledata.h"

namespace systables::install {

// A small generator whose sequence is the same on every platform and library (splitmix64).
class SeededRandom {
 public:
  explicit SeededRandom(uint64_t seed) : state_(seed) {}
  uint64_t next();
  // A whole number from lo to hi, both included.
  int64_t between(int64_t lo, int64_t hi);
  // A fraction from lo to hi.
  double fraction(double lo, double hi);

 private:
  uint64_t state_;
};

struct SampleSizes {
  int sellers = 60, buyers = 2000, cars = 7500;
  int unsoldEvery = 5;  // every fifth car is still for sale; the others are sold once each
};

inline constexpr uint64_t kSampleSeed = 0x4b656c76616e6521ULL;

// The six sample tables, with files under SAMPLE/.
std::vector<TableData> makeSampleTables(const std::filesystem::path& sampleDir, uint64_t seed = kSampleSeed,
                                        const SampleSizes& sizes = {});

}  // namespace systables::install
