// The compiled filter over a million in-memory rows, against SQLite doing the same count over an
// in-memory table. Prints the times and expr_vs_sqlite_ratio= (ours / SQLite's; the best of five runs each).

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "runtime/expr/expr.h"
#include "runtime/fields.h"
#include "runtime/runtime.h"
#include "runtime/value/date.h"

namespace {

constexpr size_t kRows = 1'000'000;

struct Row {
  std::string name;  // C(30), blank padded
  double amount;     // N(12,2)
  int32_t day;       // Julian day
};

// The rows as a table engine hands them to expressions: one handle per field.
class RowScope : public rt::FieldScope {
 public:
  explicit RowScope(const std::vector<Row>& rows) : rows_(rows) {}
  size_t at = 0;
  int bind(std::string_view, std::string_view field) override {
    std::string f(field);
    for (char& c : f) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return f == "NAME" ? 0 : f == "AMOUNT" ? 1 : f == "DAY" ? 2 : -1;
  }
  rt::Value read(int handle) override {
    const Row& r = rows_[at];
    switch (handle) {
      case 0:
        return rt::Value::text(r.name);
      case 1:
        return rt::Value::number(r.amount, 12, 2);
      default:
        return rt::Value::date(r.day);
    }
  }
  uint64_t generation() const override { return 1; }

 private:
  const std::vector<Row>& rows_;
};

std::vector<Row> makeRows() {
  static const char* names[] = {"Smith",  "smith", "  SMITH", "Jones",   "Brown",  "Taylor",
                                "Wilson", "Evans", "Walker",  "Roberts", "Wright", "Green",
                                "Hall",   "Wood",  "Clarke",  "Hughes"};
  std::mt19937 gen(12345);
  std::vector<Row> rows;
  rows.reserve(kRows);
  int32_t first = rt::julianFromYmd(2015, 1, 1);
  for (size_t i = 0; i < kRows; ++i) {
    Row r;
    r.name = names[gen() % 16];
    r.name.resize(30, ' ');
    r.amount = static_cast<double>(gen() % 100000) / 100.0;
    r.day = first + static_cast<int32_t>(gen() % 3650);
    rows.push_back(std::move(r));
  }
  return rows;
}

template <class F>
double bestOf(int runs, F&& f) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

std::string isoDate(int32_t jd) {
  rt::Ymd d = rt::ymdFromJulian(jd);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

}  // namespace

int main() {
  std::vector<Row> rows = makeRows();

  rt::Runtime runtime;
  rt::RuntimeScope scope(runtime);
  RowScope fields(rows);
  runtime.setFieldScope(&fields);
  rt::Expr filter =
      rt::Expr::compile(R"(UPPER(ALLTRIM(name)) = "SMITH" AND amount > 100 AND day >= {^2020-01-01})");
  size_t ours = 0;
  double oursTime = bestOf(5, [&] {
    ours = 0;
    for (fields.at = 0; fields.at < rows.size(); ++fields.at) ours += filter.test();
  });

  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_exec(db, "CREATE TABLE t(name TEXT, amount REAL, day TEXT)", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?, ?, ?)", -1, &ins, nullptr);
  for (const Row& r : rows) {
    std::string day = isoDate(r.day);
    sqlite3_bind_text(ins, 1, r.name.c_str(), static_cast<int>(r.name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_double(ins, 2, r.amount);
    sqlite3_bind_text(ins, 3, day.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT count(*) FROM t WHERE upper(trim(name)) = 'SMITH' AND amount > 100 AND day >= "
                     "'2020-01-01'",
                     -1, &q, nullptr);
  long long theirs = 0;
  double sqliteTime = bestOf(5, [&] {
    sqlite3_reset(q);
    if (sqlite3_step(q) == SQLITE_ROW) theirs = sqlite3_column_int64(q, 0);
  });
  sqlite3_finalize(q);
  sqlite3_close(db);

  if (static_cast<long long>(ours) != theirs) {
    std::fprintf(stderr, "counts differ: %zu against SQLite's %lld\n", ours, theirs);
    return 1;
  }
  std::printf("rows=%zu matches=%zu\n", rows.size(), ours);
  std::printf("expr_seconds=%.4f\n", oursTime);
  std::printf("sqlite_seconds=%.4f\n", sqliteTime);
  std::printf("expr_vs_sqlite_ratio=%.3f\n", oursTime / sqliteTime);
  return 0;
}
