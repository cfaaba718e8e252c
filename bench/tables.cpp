// Tables against SQLite over the same million rows: appending them, then a full scan counting the rows
// where amount > 500 AND city = "Paris". Prints scan_vs_sqlite_ratio= and append_vs_sqlite_ratio= (ours
// divided by SQLite's; below 1 is faster).

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/table/dbf.h"

namespace {

constexpr int kRows = 1'000'000;
const char* kCities[] = {"Paris", "Lyon", "Graz", "Oslo", "Lima", "Rome", "Kyiv"};

double seconds(const std::function<void()>& f) {
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

rt::FieldDef fd(const char* name, char type, int width = 0, int dec = 0) {
  rt::FieldDef f;
  f.name = name, f.type = type, f.width = width, f.decimals = dec;
  return f;
}

struct Row {
  int id;
  std::string name;
  const char* city;
  double amount;
  int day;
};

Row row(int i) {
  return {i, "Name " + std::to_string(i), kCities[i % 7], (i * 37 % 100000) / 100.0, 2459000 + i % 3000};
}

}  // namespace

int main() {
  rt::Runtime runtime;
  rt::RuntimeScope scope(runtime);
  std::string dir = (std::filesystem::temp_directory_path() / ("kvbench" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);

  // (b) appends
  double ours = seconds([&] {
    auto t = rt::Table::create(dir + "/big.dbf", {fd("ID", 'I'), fd("NAME", 'C', 30), fd("CITY", 'C', 20),
                                                  fd("AMOUNT", 'N', 12, 2), fd("DAY", 'D'), fd("NOTE", 'M')});
    std::string rec;
    for (int i = 1; i <= kRows; ++i) {
      Row r = row(i);
      rec = t->blankRecord();
      t->put(rec, 0, rt::Value::integer(r.id));
      t->put(rec, 1, rt::Value::text(r.name));
      t->put(rec, 2, rt::Value::text(r.city));
      t->put(rec, 3, rt::Value::number(r.amount));
      t->put(rec, 4, rt::Value::date(r.day));
      if (i % 10 == 0) t->put(rec, 5, rt::Value::memo("note for row " + std::to_string(i)));
      t->append(rec);
    }
  });
  sqlite3* db = nullptr;
  std::string dbPath = dir + "/big.sqlite";
  sqlite3_open(dbPath.c_str(), &db);
  double theirs = seconds([&] {
    sqlite3_exec(db, "CREATE TABLE big(id INTEGER, name TEXT, city TEXT, amount REAL, day INTEGER, note TEXT)", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO big VALUES(?,?,?,?,?,?)", -1, &st, nullptr);
    for (int i = 1; i <= kRows; ++i) {
      Row r = row(i);
      sqlite3_bind_int(st, 1, r.id);
      sqlite3_bind_text(st, 2, r.name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 3, r.city, -1, SQLITE_STATIC);
      sqlite3_bind_double(st, 4, r.amount);
      sqlite3_bind_int(st, 5, r.day);
      std::string note = i % 10 == 0 ? "note for row " + std::to_string(i) : std::string();
      if (i % 10 == 0) sqlite3_bind_text(st, 6, note.c_str(), -1, SQLITE_TRANSIENT);
      else sqlite3_bind_null(st, 6);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  });
  double appendRatio = ours / theirs;
  std::printf("append: ours %.3f s, sqlite %.3f s\n", ours, theirs);

  // (a) full scan with a condition
  long ourCount = 0, theirCount = 0;
  rt::Session& s = rt::session();
  rt::UseOptions shared;
  rt::WorkArea& a = s.use(dir + "/big.dbf", shared);
  int amount = a.field("AMOUNT"), city = a.field("CITY");
  // Scans are short: the best of three runs of each.
  double scanOurs = 1e9, scanTheirs = 1e9;
  for (int run = 0; run < 3; ++run) {
    scanOurs = std::min(scanOurs, seconds([&] {
      ourCount = 0;
      for (a.goTop(); !a.eof(); a.skip())
        if (a.number(amount) > 500 && a.raw(city).substr(0, 5) == "Paris") ++ourCount;
    }));
    scanTheirs = std::min(scanTheirs, seconds([&] {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db, "SELECT count(*) FROM big WHERE amount > 500 AND city = 'Paris'", -1, &st, nullptr);
      if (sqlite3_step(st) == SQLITE_ROW) theirCount = sqlite3_column_int64(st, 0);
      sqlite3_finalize(st);
    }));
  }
  sqlite3_close(db);
  std::printf("scan: ours %.3f s (%ld rows), sqlite %.3f s (%ld rows)\n", scanOurs, ourCount, scanTheirs, theirCount);
  s.closeAll();
  std::filesystem::remove_all(dir);
  if (ourCount != theirCount) {
    std::printf("counts differ\n");
    return 1;
  }
  std::printf("scan_vs_sqlite_ratio=%.3f\nappend_vs_sqlite_ratio=%.3f\n", scanOurs / scanTheirs, appendRatio);
  return 0;
}
