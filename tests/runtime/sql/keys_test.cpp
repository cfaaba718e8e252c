// The number keys of a join: found by value whether the table looks them up by hash or, for whole numbers
// of a narrow range, by place.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "runtime/sql/keys.h"

namespace rt::sql {
namespace {

struct Probe {
  double key;
  int32_t found;  // the number of the key it matches, or -1
};

// Each way of filling the table: keys added as they come, then sealed; prepared with all of them first;
// prepared with all but the last (which then comes unannounced).
void expectFinds(const std::vector<double>& keys, const std::vector<Probe>& probes) {
  for (const char* way : {"added", "sealed", "prepared", "prepared without the last"}) {
    NumberKeyTable t;
    const std::string w = way;
    if (w == "prepared") t.prepare(keys);
    if (w == "prepared without the last") t.prepare(std::vector<double>(keys.begin(), keys.end() - 1));
    for (size_t i = 0; i < keys.size(); ++i) {
      bool added;
      const int32_t n = t.findOrAdd(keys[i], added);
      if (std::isnan(keys[i])) continue;  // NaN equals nothing, not even itself
      EXPECT_EQ(n, t.findOrAdd(keys[i], added)) << "key " << keys[i] << " " << way;
      EXPECT_FALSE(added);
    }
    if (w != "added") t.seal();
    for (const Probe& p : probes) EXPECT_EQ(t.find(p.key), p.found) << "key " << p.key << " " << way;
  }
}

TEST(NumberKeyTable, FindsKeysByValueHashedOrByPlace) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Whole numbers of a narrow range, negative ones among them: looked up by place once sealed.
  expectFinds({-3, 0, 5, 2, 7, 5}, {{-3, 0},
                                    {-0.0, 1},
                                    {0, 1},
                                    {5, 2},
                                    {7, 4},
                                    {1, -1},
                                    {8, -1},
                                    {-4, -1},
                                    {2.5, -1},
                                    {1e-9, -1},
                                    {5 + 1e-15, -1},
                                    {nan, -1},
                                    {0x1p53, -1},
                                    {-INFINITY, -1}});
  // A wide range, a fraction, huge numbers and NaN: they stay hashed.
  expectFinds({1, 1e12}, {{1, 0}, {1e12, 1}, {2, -1}});
  expectFinds({1, 2.5}, {{2.5, 1}, {2, -1}});
  expectFinds({0x1p60, 0x1p60 + 256}, {{0x1p60 + 256, 1}, {0x1p60 + 512, -1}});
  expectFinds({nan, 4}, {{4, 1}, {nan, -1}});
  expectFinds({INFINITY, 1}, {{INFINITY, 0}, {1, 1}});
  // Many keys below and above zero: a fraction next to a whole number matches nothing.
  std::vector<double> many;
  for (int k = -1000; k <= 1000; ++k) many.push_back(k);
  expectFinds(many, {{-1000, 0}, {0, 1000}, {1e-12, -1}, {-1e-12, -1}, {999.9999999999999, -1}, {1001, -1}});
}

}  // namespace
}  // namespace rt::sql
