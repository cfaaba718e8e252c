// The compound index codec against SQLite: building a tag on one million 20-byte text keys from unsorted
// (key, record) pairs, and 100,000 seeks of random existing keys; SQLite's CREATE INDEX on the same
// column and as many indexed lookups. Prints cdx_build_vs_sqlite_ratio= and cdx_seek_vs_sqlite_ratio=
// (below 1.0: the codec is faster).
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "runtime/table/cdx/cdx.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", err);
    std::exit(1);
  }
}

}  // namespace

int main() {
  constexpr uint32_t kRows = 1'000'000, kSeeks = 100'000;
  constexpr int kLen = 20;
  char tmpl[] = "/tmp/kv_bench_cdx_XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::string dir = tmpl;

  std::mt19937 rng(42);
  std::vector<std::string> names(kRows);
  for (auto& n : names) {
    n = "NAME" + std::to_string(rng() % 10'000'000) + (rng() % 4 ? "" : " EXTRA");
    n.resize(kLen, ' ');
  }
  std::vector<uint32_t> probes(kSeeks);
  for (auto& p : probes) p = static_cast<uint32_t>(rng() % kRows);

  // SQLite: a table of the names, then the index and the lookups.
  sqlite3* db = nullptr;
  sqlite3_open((dir + "/t.db").c_str(), &db);
  exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; CREATE TABLE t(name TEXT)");
  exec(db, "BEGIN");
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?)", -1, &ins, nullptr);
  for (auto& n : names) {
    sqlite3_bind_text(ins, 1, n.data(), kLen, SQLITE_STATIC);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  exec(db, "COMMIT");
  auto t0 = Clock::now();
  exec(db, "CREATE INDEX t_name ON t(upper(name))");
  const double sqliteBuild = secondsSince(t0);
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(db, "SELECT rowid FROM t WHERE upper(name) = ? LIMIT 1", -1, &q, nullptr);
  size_t hits = 0;
  t0 = Clock::now();
  for (uint32_t p : probes) {
    sqlite3_bind_text(q, 1, names[p].data(), kLen, SQLITE_STATIC);
    if (sqlite3_step(q) == SQLITE_ROW) ++hits;
    sqlite3_reset(q);
  }
  const double sqliteSeek = secondsSince(t0);
  sqlite3_finalize(q);
  sqlite3_close(db);

  // The codec: the same keys (already upper case) as (key, record) pairs in record order.
  t0 = Clock::now();
  auto cdx = rt::Cdx::create(dir + "/t.cdx");
  rt::CdxKeyList keys(kLen);
  keys.reserve(kRows);
  for (uint32_t r = 0; r < kRows; ++r) keys.add(names[r], r + 1);
  rt::CdxTagInfo info;
  info.name = "UNAME";
  info.keyExpr = "UPPER(NAME)";
  info.keyType = rt::KeyType::Character;
  info.keyLength = kLen;
  rt::CdxTag& tag = cdx->addTag(info, keys);
  cdx->flush();
  const double cdxBuild = secondsSince(t0);
  rt::CdxCursor c(tag);
  size_t found = 0;
  t0 = Clock::now();
  for (uint32_t p : probes)
    if (c.seek(names[p]) == rt::SeekMatch::Exact) ++found;
  const double cdxSeek = secondsSince(t0);
  cdx->close();
  std::filesystem::remove_all(dir);

  if (found != kSeeks || hits != kSeeks) std::fprintf(stderr, "lookups missed: %zu %zu\n", found, hits);
  std::printf("cdx_build_seconds=%.3f\nsqlite_create_index_seconds=%.3f\n", cdxBuild, sqliteBuild);
  std::printf("cdx_seek_seconds=%.3f\nsqlite_lookup_seconds=%.3f\n", cdxSeek, sqliteSeek);
  std::printf("cdx_build_vs_sqlite_ratio=%.3f\ncdx_seek_vs_sqlite_ratio=%.3f\n", cdxBuild / sqliteBuild,
              cdxSeek / sqliteSeek);
  return found == kSeeks && hits == kSeeks ? 0 : 1;
}
