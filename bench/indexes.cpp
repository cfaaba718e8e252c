// Index tags on a table against SQLite over the same million rows (id I, name C(30), city C(20),
// amount N(12,2), day D): INDEX ON UPPER(name) through the work area (the key expression evaluated on
// every record), then 100,000 SEEKs of random existing keys, each leaving the pointer on its record; SQLite's
// CREATE INDEX on upper(name) and as many indexed lookups of the row. Prints index_build_vs_sqlite_ratio=
// and seek_vs_sqlite_ratio= (ours divided by SQLite's; below 1 is faster).

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "runtime/index/indexes.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"

namespace {

constexpr int kRows = 1'000'000;
constexpr int kSeeks = 100'000;
const char* kCities[] = {"Paris", "Lyon", "Graz", "Oslo", "Lima", "Rome", "Kyiv"};

double seconds(const std::function<void()>& f) {
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", err);
    sqlite3_free(err);
  }
}

rt::FieldDef fd(const char* name, char type, int width = 0, int dec = 0) {
  rt::FieldDef f;
  f.name = name, f.type = type, f.width = width, f.decimals = dec;
  return f;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

int main() {
  rt::Runtime runtime;
  rt::RuntimeScope scope(runtime);
  std::string dir = (std::filesystem::temp_directory_path() / ("kvbenchidx" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);

  std::mt19937 rng(42);
  std::vector<std::string> names(kRows);
  for (auto& n : names) n = "Name " + std::to_string(rng() % 10'000'000) + (rng() % 3 ? " smith" : " Jones");
  std::vector<uint32_t> probes(kSeeks);
  for (auto& p : probes) p = static_cast<uint32_t>(rng() % kRows);

  rt::Session& s = rt::session();
  rt::WorkArea& a = s.createTable(dir + "/big.dbf", {fd("ID", 'I'), fd("NAME", 'C', 30), fd("CITY", 'C', 20),
                                                     fd("AMOUNT", 'N', 12, 2), fd("DAY", 'D')});
  {
    rt::Table& t = a.table();
    std::string rec;
    for (int i = 0; i < kRows; ++i) {
      rec = t.blankRecord();
      t.put(rec, 0, rt::Value::integer(i + 1));
      t.put(rec, 1, rt::Value::text(names[static_cast<size_t>(i)]));
      t.put(rec, 2, rt::Value::text(kCities[i % 7]));
      t.put(rec, 3, rt::Value::number((i * 37 % 100000) / 100.0));
      t.put(rec, 4, rt::Value::date(2459000 + i % 3000));
      t.append(rec);
    }
  }

  sqlite3* db = nullptr;
  sqlite3_open((dir + "/big.sqlite").c_str(), &db);
  exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
  exec(db, "CREATE TABLE big(id INTEGER, name TEXT, city TEXT, amount REAL, day INTEGER)");
  exec(db, "BEGIN");
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO big VALUES(?,?,?,?,?)", -1, &ins, nullptr);
  for (int i = 0; i < kRows; ++i) {
    const std::string& n = names[static_cast<size_t>(i)];
    sqlite3_bind_int(ins, 1, i + 1);
    sqlite3_bind_text(ins, 2, n.data(), static_cast<int>(n.size()), SQLITE_STATIC);
    sqlite3_bind_text(ins, 3, kCities[i % 7], -1, SQLITE_STATIC);
    sqlite3_bind_double(ins, 4, (i * 37 % 100000) / 100.0);
    sqlite3_bind_int(ins, 5, 2459000 + i % 3000);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  exec(db, "COMMIT");

  const double sqliteBuild = seconds([&] { exec(db, "CREATE INDEX big_name ON big(upper(name))"); });
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(db, "SELECT id, name, city, amount, day FROM big WHERE upper(name) = ? LIMIT 1", -1, &q, nullptr);
  int hits = 0;
  std::vector<std::string> keys(kSeeks);
  for (int i = 0; i < kSeeks; ++i) keys[static_cast<size_t>(i)] = upper(names[probes[static_cast<size_t>(i)]]);
  const double sqliteSeek = seconds([&] {
    for (const std::string& k : keys) {
      sqlite3_bind_text(q, 1, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
      if (sqlite3_step(q) == SQLITE_ROW) ++hits;
      sqlite3_reset(q);
    }
  });
  sqlite3_finalize(q);
  sqlite3_close(db);

  rt::IndexOnOptions o;
  o.tag = "UNAME";
  const double ourBuild = seconds([&] { rt::indexOn(a, "UPPER(NAME)", o); });
  int found = 0;
  std::vector<rt::Value> values;
  values.reserve(keys.size());
  for (const std::string& k : keys) values.push_back(rt::Value::text(k));
  const double ourSeek = seconds([&] {
    for (const rt::Value& v : values)
      if (rt::seek(a, v)) ++found;
  });
  s.closeAll();
  std::filesystem::remove_all(dir);

  if (found != kSeeks || hits != kSeeks) std::fprintf(stderr, "lookups missed: %d %d\n", found, hits);
  std::printf("index_build_seconds=%.3f\nsqlite_create_index_seconds=%.3f\n", ourBuild, sqliteBuild);
  std::printf("seek_seconds=%.3f\nsqlite_lookup_seconds=%.3f\n", ourSeek, sqliteSeek);
  std::printf("index_build_vs_sqlite_ratio=%.3f\nseek_vs_sqlite_ratio=%.3f\n", ourBuild / sqliteBuild,
              ourSeek / sqliteSeek);
  return found == kSeeks && hits == kSeeks ? 0 : 1;
}
