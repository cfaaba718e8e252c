// Native SQL against SQLite on the same data: orders (1,000,000 rows), customers (100,000) and cities
// (1,000) joined, filtered on the day, grouped by region and ordered by the sum. SQLite reads a file
// database with indexes on the join keys. Prints sql_vs_sqlite_ratio= (our time / SQLite's).
//
// The same tables go to DuckDB as well, as the analytical anchor: bench/duckdb/anchor.mjs loads them from
// CSV files into memory and runs the statement on one thread. `make bench` installs its package into the
// build folder; without it the anchor is left out and the benchmark says so. Prints sql_vs_duckdb_ratio=
// (our time / DuckDB's, the best of five runs each, one right after the other).

#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/sql/sql.h"
#include "runtime/value/date.h"

namespace {

using Clock = std::chrono::steady_clock;

rt::FieldDef fd(const char* name, char type, int width, int dec = 0) {
  rt::FieldDef f;
  f.name = name, f.type = type, f.width = width, f.decimals = dec;
  return f;
}

void check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::exit(1);
  }
}

// One CSV file of the tables DuckDB loads; closed when it goes.
struct Csv {
  explicit Csv(const std::string& path) : f(std::fopen(path.c_str(), "w")) {
    if (!f) std::perror(path.c_str()), std::exit(1);
  }
  ~Csv() { std::fclose(f); }
  FILE* f;
};

// What the DuckDB anchor printed for one key (`key=value` lines), or "" when it did not print it.
std::string field(const std::string& out, const std::string& key) {
  size_t at = out.find(key + "=");
  if (at == std::string::npos) return {};
  at += key.size() + 1;
  return out.substr(at, out.find('\n', at) - at);
}

double best(int runs, const std::function<void()>& f) {
  double b = 1e30;
  for (int i = 0; i < runs; ++i) {
    auto t0 = Clock::now();
    f();
    b = std::min(b, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  return b;
}

}  // namespace

int main() {
  std::string dir = (std::filesystem::temp_directory_path() / "kvbenchsqlXXXXXX").string();
  if (!mkdtemp(dir.data())) return 1;
  rt::Runtime runtime;
  rt::RuntimeScope scope(runtime);

  sqlite3* db = nullptr;
  check(sqlite3_open((dir + "/bench.db").c_str(), &db), db);
  check(sqlite3_exec(db,
                     "CREATE TABLE orders(id INTEGER, cust_id INTEGER, amount REAL, day TEXT);"
                     "CREATE TABLE customers(id INTEGER, name TEXT, city TEXT);"
                     "CREATE TABLE cities(city TEXT, region TEXT); BEGIN;",
                     nullptr, nullptr, nullptr),
        db);

  std::mt19937 rng(7);
  const int kOrders = 1'000'000, kCustomers = 100'000, kCities = 1'000;
  const int32_t day0 = rt::julianFromYmd(2022, 1, 1);
  auto cityName = [](int n) { return "City" + std::to_string(n); };
  Csv citiesCsv(dir + "/cities.csv"), customersCsv(dir + "/customers.csv"), ordersCsv(dir + "/orders.csv");

  {
    auto t = rt::Table::create(dir + "/cities.dbf", {fd("CITY", 'C', 20), fd("REGION", 'C', 12)});
    sqlite3_stmt* st;
    check(sqlite3_prepare_v2(db, "INSERT INTO cities VALUES(?, ?)", -1, &st, nullptr), db);
    for (int i = 0; i < kCities; ++i) {
      std::string city = cityName(i), region = "Region" + std::to_string(i % 17);
      std::string rec = t->blankRecord();
      t->put(rec, 0, rt::Value::text(city));
      t->put(rec, 1, rt::Value::text(region));
      t->append(rec);
      std::fprintf(citiesCsv.f, "%s,%s\n", city.c_str(), region.c_str());
      sqlite3_bind_text(st, 1, city.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, region.c_str(), -1, SQLITE_TRANSIENT);
      check(sqlite3_step(st), db);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
  }
  {
    auto t = rt::Table::create(dir + "/customers.dbf", {fd("ID", 'N', 8), fd("NAME", 'C', 30), fd("CITY", 'C', 20)});
    sqlite3_stmt* st;
    check(sqlite3_prepare_v2(db, "INSERT INTO customers VALUES(?, ?, ?)", -1, &st, nullptr), db);
    for (int i = 1; i <= kCustomers; ++i) {
      std::string name = "Customer " + std::to_string(i), city = cityName(static_cast<int>(rng() % kCities));
      std::string rec = t->blankRecord();
      t->put(rec, 0, rt::Value::number(i));
      t->put(rec, 1, rt::Value::text(name));
      t->put(rec, 2, rt::Value::text(city));
      t->append(rec);
      std::fprintf(customersCsv.f, "%d,%s,%s\n", i, name.c_str(), city.c_str());
      sqlite3_bind_int(st, 1, i);
      sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 3, city.c_str(), -1, SQLITE_TRANSIENT);
      check(sqlite3_step(st), db);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
  }
  {
    auto t = rt::Table::create(dir + "/orders.dbf",
                               {fd("ID", 'N', 8), fd("CUST_ID", 'N', 8), fd("AMOUNT", 'N', 12, 2), fd("DAY", 'D', 8)});
    sqlite3_stmt* st;
    check(sqlite3_prepare_v2(db, "INSERT INTO orders VALUES(?, ?, ?, ?)", -1, &st, nullptr), db);
    for (int i = 1; i <= kOrders; ++i) {
      int cust = 1 + static_cast<int>(rng() % kCustomers);
      double amount = static_cast<double>(rng() % 100000) / 100.0;
      int32_t day = day0 + static_cast<int32_t>(rng() % 730);
      rt::Ymd y = rt::ymdFromJulian(day);
      char iso[16];
      std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", y.year, y.month, y.day);
      std::string rec = t->blankRecord();
      t->put(rec, 0, rt::Value::number(i));
      t->put(rec, 1, rt::Value::number(cust));
      t->put(rec, 2, rt::Value::number(amount, 12, 2));
      t->put(rec, 3, rt::Value::date(day));
      t->append(rec);
      std::fprintf(ordersCsv.f, "%d,%d,%.2f,%s\n", i, cust, amount, iso);
      sqlite3_bind_int(st, 1, i);
      sqlite3_bind_int(st, 2, cust);
      sqlite3_bind_double(st, 3, amount);
      sqlite3_bind_text(st, 4, iso, -1, SQLITE_TRANSIENT);
      check(sqlite3_step(st), db);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
  }
  check(sqlite3_exec(db,
                     "COMMIT; CREATE INDEX o_cust ON orders(cust_id); CREATE INDEX c_id ON customers(id);"
                     "CREATE INDEX ci_city ON cities(city); ANALYZE;",
                     nullptr, nullptr, nullptr),
        db);

  std::filesystem::current_path(dir);
  const char* ours =
      "SELECT ci.region, SUM(o.amount) AS total, COUNT(*) AS n FROM orders o JOIN customers c ON o.cust_id = c.id "
      "JOIN cities ci ON c.city = ci.city WHERE o.day >= {^2023-01-01} GROUP BY ci.region ORDER BY 2 DESC";
  const char* theirs =
      "SELECT ci.region, SUM(o.amount) AS total, COUNT(*) AS n FROM orders o JOIN customers c ON o.cust_id = c.id "
      "JOIN cities ci ON c.city = ci.city WHERE o.day >= '2023-01-01' GROUP BY ci.region ORDER BY 2 DESC";

  size_t ourRows = 0, theirRows = 0;
  double ourTotal = 0, theirTotal = 0;
  std::fflush(citiesCsv.f), std::fflush(customersCsv.f), std::fflush(ordersCsv.f);
  double tOurs = best(5, [&] {
    rt::ResultSet rs = rt::Sql::query(ours);
    ourRows = rs.rows.size();
    ourTotal = 0;
    for (const auto& r : rs.rows) ourTotal += r[1].asNumber();
  });
  // The anchor right after our runs, so that both see the same load on the machine.
  const std::string anchor = std::string(KV_BINARY_DIR) + "/duckdb/anchor.mjs";
  std::string duck;
  if (std::filesystem::exists(std::string(KV_BINARY_DIR) + "/duckdb/node_modules/@duckdb/node-api")) {
    if (FILE* p = popen(("node '" + anchor + "' '" + dir + "'").c_str(), "r")) {
      char buf[256];
      while (std::fgets(buf, sizeof buf, p)) duck += buf;
      if (pclose(p) != 0) std::fprintf(stderr, "the DuckDB anchor failed\n");
    }
  }
  double tTheirs = best(3, [&] {
    sqlite3_stmt* st;
    check(sqlite3_prepare_v2(db, theirs, -1, &st, nullptr), db);
    theirRows = 0;
    theirTotal = 0;
    while (sqlite3_step(st) == SQLITE_ROW) ++theirRows, theirTotal += sqlite3_column_double(st, 1);
    sqlite3_finalize(st);
  });
  sqlite3_close(db);
  rt::session().closeAll();
  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);

  std::printf("rows ours=%zu sqlite=%zu, total ours=%.2f sqlite=%.2f\n", ourRows, theirRows, ourTotal, theirTotal);
  std::printf("sql_seconds=%.3f\nsqlite_seconds=%.3f\n", tOurs, tTheirs);
  std::printf("sql_vs_sqlite_ratio=%.3f\n", tOurs / tTheirs);
  bool agree = ourRows == theirRows;
  const std::string duckSeconds = field(duck, "duckdb_seconds");
  if (duckSeconds.empty()) {
    std::printf("duckdb: not measured (run `make bench` to install the anchor into %s/duckdb)\n", KV_BINARY_DIR);
  } else {
    const size_t duckRows = std::stoul(field(duck, "duckdb_rows"));
    const double duckTotal = std::stod(field(duck, "duckdb_total"));
    std::printf("rows duckdb=%zu, total duckdb=%.2f\n", duckRows, duckTotal);
    std::printf("duckdb_seconds=%s\nsql_vs_duckdb_ratio=%.3f\n", duckSeconds.c_str(), tOurs / std::stod(duckSeconds));
    agree = agree && duckRows == ourRows && std::abs(duckTotal - ourTotal) < 0.005 * std::max(1.0, std::abs(ourTotal));
  }
  return agree ? 0 : 1;
}
