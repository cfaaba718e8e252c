// Damaged index files never answer wrongly. A table of cars with four tags (a text key, an upper-cased
// text with repeated keys, a number, a descending text) gets its index file mutated a few bytes at a time
// (fixed seed); every SEEK of every key, and of keys that are not there, and an indexed SELECT for a sample
// of keys, is compared with a scan of the table: the answer is right, or the error that the index is
// damaged and needs a re-index, never anything else. KV_CDX_FUZZ_ROUNDS gives the number of mutated files
// (300 by default, about half a minute); run it with more by hand.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "runtime/error.h"
#include "runtime/index/indexes.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/sql/sql.h"
#include "tempdir.h"

namespace rt {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

FieldDef fd(const char* name, char type, int width = 0) {
  FieldDef f;
  f.name = name, f.type = type, f.width = width;
  return f;
}

const char* kMakes[] = {"Ford", "Opel", "fiat", "Saab", "Volvo", "Seat", "Skoda", "Lada", "Mini"};
constexpr int kCars = 700;

struct Car {
  std::string id, make;
  int price;
};

std::string upperText(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// What a tag is asked and what a scan of the rows says to it.
struct Probe {
  const char* tag;
  Value key;
  uint32_t want;  // the record SEEK stops at, 0 when the key is not there
  size_t count;   // the rows an indexed SELECT of the key gives
  std::string sql;
};

class IndexFuzz : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.file("cars.dbf");
    cdx_ = dir_.file("cars.cdx");
    std::mt19937 rng(7);
    std::vector<int> ids(kCars);
    for (int i = 0; i < kCars; ++i) ids[static_cast<size_t>(i)] = i * 2 + 1;  // odd numbers: the even ones are misses
    std::shuffle(ids.begin(), ids.end(), rng);
    Session& s = session();
    WorkArea& a = s.createTable(path_, {fd("CAR_ID", 'C', 7), fd("MAKE", 'C', 12), fd("PRICE", 'N', 8)});
    for (int id : ids) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "CA%05d", id);
      Car c{buf, kMakes[rng() % std::size(kMakes)], static_cast<int>(rng() % 90) * 100};
      cars_.push_back(c);
      a.appendBlank();
      a.replace(std::vector<std::pair<int, Value>>{
          {0, Value::text(c.id)}, {1, Value::text(c.make)}, {2, Value::number(c.price)}});
    }
    IndexOnOptions o;
    o.tag = "CAR_ID";
    indexOn(a, "CAR_ID", o);
    o.tag = "UMAKE";
    indexOn(a, "UPPER(MAKE)", o);
    o.tag = "PRICE";
    indexOn(a, "PRICE", o);
    o.tag = "CARDESC";
    o.descending = true;
    indexOn(a, "CAR_ID", o);
    s.closeAll();
    pristine_ = bytesOf(cdx_);
    makeProbes();
  }

  // The answers by a scan of the rows: SEEK stops at the first record of the key in the tag's order (the
  // lowest record number, or the highest in a descending tag).
  void makeProbes() {
    auto scan = [&](const char* tag, const Value& key, bool descending, const std::string& sql,
                    const std::function<bool(const Car&)>& has) {
      Probe p{tag, key, 0, 0, sql};
      for (size_t i = 0; i < cars_.size(); ++i)
        if (has(cars_[i])) {
          ++p.count;
          if (!p.want || descending) p.want = static_cast<uint32_t>(i + 1);
        }
      probes_.push_back(p);
    };
    for (int n = 0; n <= 2 * kCars + 1; ++n) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "CA%05d", n);
      const std::string id = buf;
      const std::string sql = "SELECT car_id FROM cars WHERE car_id = '" + id + "'";
      auto has = [id](const Car& c) { return c.id == id; };
      scan("CAR_ID", Value::text(id), false, n % 7 == 0 ? sql : "", has);
      if (n % 3 == 0) scan("CARDESC", Value::text(id), true, "", has);
    }
    for (const char* make : {"FORD", "OPEL", "FIAT", "SAAB", "VOLVO", "SEAT", "SKODA", "LADA", "MINI", "AUDI", "ZZZ"}) {
      const std::string m = make;
      scan("UMAKE", Value::text(m), false, "SELECT car_id FROM cars WHERE UPPER(make) = '" + m + "'",
           [m](const Car& c) { return upperText(c.make) == m; });
    }
    for (int price = 0; price <= 9000; price += 50) {
      scan("PRICE", Value::number(price), false,
           price % 700 == 0 ? "SELECT car_id FROM cars WHERE price = " + std::to_string(price) : "",
           [price](const Car& c) { return c.price == price; });
    }
  }

  // Runs every probe against the file as it is; counts the answers that were neither right nor the damage
  // error, and the probes the damage error stopped.
  void runProbes(const std::string& round, int& wrong, int& stopped) {
    Session& s = session();
    auto damage = [&](const Error& e, const std::string& what) {
      if (e.number() == err::TableCorrupted && e.message().find("cars.cdx") != std::string::npos &&
          e.message().find("Re-index") != std::string::npos) {
        ++stopped;
        return;
      }
      // A tag name damaged in the directory leaves the tag unknown: an error too, never an answer.
      if (e.number() == err::TagNotFound) return;
      ++wrong;
      ADD_FAILURE() << round << " " << what << ": error " << e.number() << " " << e.message();
    };
    WorkArea* a = nullptr;
    try {
      a = &s.use(path_);
    } catch (const Error& e) {
      damage(e, "open");
      return;
    }
    for (const Probe& p : probes_) {
      try {
        setOrder(*a, p.tag);
        const bool found = seek(*a, p.key);
        const uint32_t at = found ? a->recno() : 0;
        if (found != (p.want != 0) || at != p.want) {
          ++wrong;
          ADD_FAILURE() << round << " SEEK " << p.key.asString() << " in " << p.tag << " gave record " << at
                        << ", the scan " << p.want;
        }
      } catch (const Error& e) {
        damage(e, std::string("SEEK in ") + p.tag);
      }
      if (p.sql.empty()) continue;
      try {
        const size_t rows = Sql::query(p.sql).rows.size();
        if (rows != p.count) {
          ++wrong;
          ADD_FAILURE() << round << " " << p.sql << " gave " << rows << " rows, the scan " << p.count;
        }
      } catch (const Error& e) {
        damage(e, p.sql);
      }
    }
    s.closeAll();
  }

  TempDir dir_;
  TestRuntime rt_;
  std::string path_, cdx_, pristine_;
  std::vector<Car> cars_;
  std::vector<Probe> probes_;
};

TEST_F(IndexFuzz, AMutatedIndexGivesTheRightAnswerOrSaysToReindexNeverAWrongOne) {
  current().sets().exact = true;
  int wrong = 0, stopped = 0;
  runProbes("the file as written", wrong, stopped);
  ASSERT_EQ(wrong + stopped, 0) << "the undamaged file answers everything";

  int rounds = 300;
  if (const char* env = std::getenv("KV_CDX_FUZZ_ROUNDS")) rounds = std::max(1, std::atoi(env));
  std::mt19937 rng(20261228);
  int detected = 0;
  for (int round = 0; round < rounds && wrong < 20; ++round) {
    std::string bytes = pristine_;
    // One to three bytes anywhere past the directory's header: flipped bits or a byte of any value.
    const int changes = 1 + static_cast<int>(rng() % 3);
    std::string what;
    for (int i = 0; i < changes; ++i) {
      const size_t at = 1024 + rng() % (bytes.size() - 1024);
      const uint8_t before = static_cast<uint8_t>(bytes[at]);
      bytes[at] = static_cast<char>(rng() % 2 ? before ^ (1u << (rng() % 8)) : rng() % 256);
      what += " @" + std::to_string(at);
    }
    std::ofstream(cdx_, std::ios::binary | std::ios::trunc) << bytes;
    const int before = stopped;
    runProbes("round " + std::to_string(round) + what, wrong, stopped);
    detected += stopped > before;
  }
  EXPECT_EQ(wrong, 0);
  // The checks are what found most of the damage, not luck of the draw.
  EXPECT_GT(detected, rounds / 10) << detected << " of " << rounds << " damaged files were found damaged";
}

// Only a key made of the record's own fields is checked against its record: a tag on DELETED() reads the
// work area's record, not the one it keys, and its entries are not taken for damage.
TEST(IndexChecks, AKeyThatReadsMoreThanTheRecordIsNotCheckedAgainstIt) {
  TempDir dir;
  TestRuntime rt;
  Session& s = session();
  WorkArea& a = s.createTable(dir.file("few.dbf"), {fd("NAME", 'C', 8)});
  for (const char* name : {"ann", "bob", "cy"}) {
    a.appendBlank();
    a.replace(std::vector<std::pair<int, Value>>{{0, Value::text(name)}});
  }
  IndexOnOptions o;
  o.tag = "GONE";
  indexOn(a, "DELETED()", o);
  o.tag = "NAME";
  indexOn(a, "UPPER(NAME)", o);
  a.goTo(2);
  a.deleteRecord();
  EXPECT_TRUE(seek(a, Value::logical(false), "GONE"));
  EXPECT_EQ(a.recno(), 1u);
  EXPECT_TRUE(seek(a, Value::text("BOB"), "NAME"));
  EXPECT_EQ(a.recno(), 2u);
}

}  // namespace
}  // namespace rt
