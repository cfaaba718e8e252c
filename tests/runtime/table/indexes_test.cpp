// Index tags joined to work areas: the other tool's index walked through the table engine, tags this engine
// builds and keeps up to date through every kind of write (also from two processes), SEEK under the SET
// switches, the index functions, and damaged or missing index files.

#include "runtime/index/indexes.h"
#include "runtime/index/tableindexes.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "runtime/functions.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "tempdir.h"

namespace rt {
namespace {

namespace fs = std::filesystem;
using testing::errorOf;
using testing::TempDir;

const std::string kFixtures = std::string(KV_TEST_DIR) + "/table/fixtures/xbase/";

FieldDef fd(const char* name, char type, int width = 0, int dec = 0) {
  FieldDef f;
  f.name = name, f.type = type, f.width = width, f.decimals = dec;
  return f;
}

IndexOnOptions tag(const char* name, const char* cond = "", bool descending = false, bool unique = false,
                   bool candidate = false) {
  IndexOnOptions o;
  o.tag = name, o.forExpr = cond, o.descending = descending, o.unique = unique, o.candidate = candidate;
  return o;
}

IndexOnOptions tagIn(const char* name, const std::string& file) {
  IndexOnOptions o = tag(name);
  o.file = file;
  return o;
}

Value call(const char* name, std::vector<Value> values = {}) {
  std::vector<CallArg> args;
  for (auto& v : values) args.push_back(CallArg{v, nullptr, {}});
  return functions().find(name)->fn(args);
}

// Record numbers from top to bottom in the area's order, "d" after deleted ones, as the listing writes them.
std::string listing(WorkArea& a) {
  std::string out;
  for (a.goTop(); !a.eof(); a.skip()) {
    if (!out.empty()) out += ' ';
    out += std::to_string(a.recno()) + (a.deleted() ? "d" : "");
  }
  return out;
}

struct Listed {
  std::string tag, key, cond, recnos;
  bool descending;
};

std::vector<Listed> fixtureListings() {
  std::ifstream in(kFixtures + "people_orders.txt");
  std::vector<Listed> out;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> parts;
    std::stringstream ss(line);
    for (std::string p; std::getline(ss, p, '|');) parts.push_back(p);
    parts.resize(5);
    std::string rec = parts[4];
    while (!rec.empty() && rec.back() == ' ') rec.pop_back();
    out.push_back({parts[0], parts[1], parts[2], rec, parts[3] == "D"});
  }
  return out;
}

// ---- the other tool's files ---------------------------------------------------------------------------

TEST(Indexes, FixtureTagsWalkAsTheOtherToolListsThemAndSeekFindsTheirKeys) {
  TestRuntime rt;
  Session& s = session();
  UseOptions readOnly;
  readOnly.readOnly = true;
  WorkArea& a = s.use(kFixtures + "people.dbf", readOnly);
  const auto want = fixtureListings();
  ASSERT_EQ(tagInfos(a.table()).size(), want.size());
  EXPECT_EQ(call("TAGCOUNT").asNumber(), static_cast<double>(want.size()));
  for (size_t i = 0; i < want.size(); ++i) {
    const Listed& w = want[i];
    SCOPED_TRACE(w.tag);
    EXPECT_EQ(call("TAG", {Value::number(static_cast<double>(i + 1))}).asString(), w.tag);
    setOrder(a, w.tag);
    EXPECT_EQ(keyExpression(a), w.key);
    EXPECT_EQ(call("KEY").asString(), w.key);
    EXPECT_EQ(listing(a), w.recnos);
    // Backwards is the same list reversed.
    std::vector<uint32_t> back;
    for (a.goBottom(); !a.eof();) {
      back.push_back(a.recno());
      if (a.bof()) break;
      a.skip(-1);
      if (a.bof()) break;
    }
    std::string rev;
    for (auto it = back.rbegin(); it != back.rend(); ++it) rev += (rev.empty() ? "" : " ") + std::to_string(*it);
    std::string plain = w.recnos;
    plain.erase(std::remove(plain.begin(), plain.end(), 'd'), plain.end());
    EXPECT_EQ(rev, plain);
    // SEEK of each record's key stops at the first record in the listing with that key.
    Expr key = Expr::compile(w.key);
    std::set<std::string> seen;
    std::stringstream ss(plain);
    int checked = 0;
    for (std::string r; ss >> r && checked < 60;) {
      a.goTo(static_cast<uint32_t>(std::stoul(r)));
      Value k = key.eval();
      std::string text = k.isText() ? k.asString() : std::to_string(k.type() == Type::Date ? k.julianDay() : k.asNumber());
      if (!seen.insert(text).second) continue;
      ++checked;
      uint32_t expect = a.recno();
      EXPECT_TRUE(seek(a, k)) << r;
      EXPECT_TRUE(call("FOUND").asLogical());
      EXPECT_EQ(a.recno(), expect);
    }
  }
  // The FOR tag holds no record; a miss leaves the pointer at the end.
  setOrder(a, "BIG");
  EXPECT_FALSE(seek(a, Value::number(100)));
  EXPECT_TRUE(a.eof());
  EXPECT_EQ(errorOf([&] { setOrder(a, "NOSUCH"); }), err::TagNotFound);
  EXPECT_EQ(errorOf([&] { indexOn(a, "ID", tag("X")); }), err::AccessDenied);
}

// ---- tags this engine builds --------------------------------------------------------------------------

// The key of the current record as the tag must hold it.
std::string keyNow(WorkArea& a, const std::string& expr, KeyType type, int len) {
  Value v = Expr::compile(expr).eval();
  if (type == KeyType::Character) return encodeKey(Value::text(a.table().toFile(v.asString())), type, len);
  return encodeKey(v, type, len);
}

struct TagCase {
  const char* tag;
  const char* key;
  const char* cond;
  bool descending, unique;
  KeyType type;
  int len;
};

const TagCase kTags[] = {
    {"UNAME", "UPPER(NAME)", "", false, false, KeyType::Character, 12},
    {"AMT", "AMOUNT", "", true, false, KeyType::Numeric, 8},
    {"DAY", "DAY", "AMOUNT > 50", false, false, KeyType::Date, 8},
    {"CITYU", "CITY", "", false, true, KeyType::Character, 6},
    {"MIX", "CITY + STR(AMOUNT, 8, 2)", "", false, false, KeyType::Character, 14},
};

// Every tag holds exactly the keys its expression gives for the records (those its FOR admits), walked
// in key order; a unique tag one record per key. Answers what is wrong, empty when nothing is.
std::string checkTags(WorkArea& a) {
  std::string problems;
  a.table().refresh();
  uint32_t n = a.table().recordCount();
  for (const TagCase& c : kTags) {
    std::multimap<std::string, uint32_t> want;
    a.setOrder({});
    for (uint32_t r = 1; r <= n; ++r) {
      a.goTo(r);
      if (*c.cond && !Expr::compile(c.cond).test()) continue;
      want.emplace(keyNow(a, c.key, c.type, c.len), r);
    }
    setOrder(a, c.tag);
    std::vector<std::pair<std::string, uint32_t>> got;
    for (a.goTop(); !a.eof(); a.skip()) got.emplace_back(keyNow(a, c.key, c.type, c.len), a.recno());
    for (size_t i = 1; i < got.size(); ++i) {
      bool inOrder = c.descending ? got[i - 1].first >= got[i].first : got[i - 1].first <= got[i].first;
      if (!inOrder) problems += std::string(c.tag) + ": out of order at " + std::to_string(i) + "\n";
    }
    if (c.unique) {
      std::set<std::string> keys;
      for (auto& [k, r] : want) keys.insert(k);
      std::set<std::string> gotKeys;
      for (auto& [k, r] : got)
        if (!gotKeys.insert(k).second) problems += std::string(c.tag) + ": key twice\n";
      if (gotKeys != keys) problems += std::string(c.tag) + ": keys differ\n";
    } else {
      std::multiset<std::pair<std::string, uint32_t>> w(want.begin(), want.end()), g(got.begin(), got.end());
      if (w != g) problems += std::string(c.tag) + ": " + std::to_string(g.size()) + " entries, want " + std::to_string(w.size()) + "\n";
    }
  }
  a.setOrder({});
  return problems;
}

const char* const kNames[] = {"smith", "Smithson", "jones", "Brown", "brownlee", "ADAMS", "zed", "Young"};
const char* const kCities[] = {"ROME", "OSLO", "LIMA", "BERN", "ROME", "KIEV"};

void randomFields(WorkArea& a, std::mt19937& g) {
  a.replace(std::vector<std::pair<int, Value>>{
      {0, Value::text(kNames[g() % 8] + std::to_string(g() % 20))},
      {1, Value::text(kCities[g() % 6])},
      {2, Value::number(static_cast<double>(g() % 20000) / 100 - 20, 8, 2)},
      {3, Value::date(2460000 + static_cast<int32_t>(g() % 40))}});
}

WorkArea& makePeople(Session& s, const std::string& path) {
  WorkArea& a = s.createTable(path, {fd("NAME", 'C', 12), fd("CITY", 'C', 6), fd("AMOUNT", 'N', 8, 2), fd("DAY", 'D')});
  std::mt19937 g(7);
  for (int i = 0; i < 40; ++i) {
    a.appendBlank();
    randomFields(a, g);
  }
  for (const TagCase& c : kTags)
    indexOn(a, c.key, tag(c.tag, c.cond, c.descending, c.unique));
  return a;
}

// One random write: append, replace, delete, recall or (when `pack`) pack.
void randomWrite(WorkArea& a, std::mt19937& g, bool pack) {
  uint32_t n = a.table().recordCount();
  int op = static_cast<int>(g() % (pack ? 21 : 20));
  if (op < 6 || n == 0) {
    a.appendBlank();
    randomFields(a, g);
    return;
  }
  if (op == 20) return a.pack();
  a.goTo(1 + g() % n);
  if (op < 13) randomFields(a, g);
  else if (op < 17) a.deleteRecord();
  else a.recall();
}

TEST(Indexes, EveryWriteKeepsEveryTagExactAndFilesReopen) {
  TempDir dir;
  {
    TestRuntime rt;
    WorkArea& a = makePeople(session(), dir.file("people.dbf"));
    EXPECT_EQ(checkTags(a), "");
    std::mt19937 g(12345);
    for (int round = 0; round < 8; ++round) {
      for (int i = 0; i < 40; ++i) randomWrite(a, g, true);
      ASSERT_EQ(checkTags(a), "") << "round " << round;
    }
    a.zap();
    EXPECT_EQ(checkTags(a), "");
    for (int i = 0; i < 30; ++i) randomWrite(a, g, false);
    EXPECT_EQ(checkTags(a), "");
  }
  // After a restart the files open with their tags and still agree with the records.
  TestRuntime rt;
  WorkArea& a = session().use(dir.file("people.dbf"));
  ASSERT_EQ(tagInfos(a.table()).size(), std::size(kTags));
  EXPECT_TRUE(tagInfos(a.table())[1].descending);
  EXPECT_TRUE(tagInfos(a.table())[3].unique);
  EXPECT_EQ(tagInfos(a.table())[2].forExpr, "AMOUNT > 50");
  EXPECT_EQ(checkTags(a), "");
  // The file's pages pass the codec's own structural check too.
  EXPECT_NO_THROW(TableIndexes::find(a.table())->files().front()->cdx->check());
}

TEST(Indexes, TwoProcessesWritingOneSharedTableKeepItsTagsExact) {
  TempDir dir;
  std::string path = dir.file("people.dbf");
  {
    TestRuntime rt;
    makePeople(session(), path);
  }
  auto worker = [&](unsigned seed) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    int code = 0;
    try {
      TestRuntime rt;
      WorkArea& a = session().use(path);
      std::mt19937 g(seed);
      for (int i = 0; i < 150; ++i) {
        try {
          randomWrite(a, g, false);
        } catch (const Error& e) {
          if (e.number() != err::RecordInUseByOther) throw;
        }
      }
    } catch (const Error& e) {
      std::fprintf(stderr, "worker %u: error %d: %s\n", seed, e.number(), e.message().c_str());
      code = 1;
    } catch (...) {
      code = 1;
    }
    _exit(code);
  };
  pid_t p1 = worker(1), p2 = worker(2);
  int s1 = 0, s2 = 0;
  waitpid(p1, &s1, 0);
  waitpid(p2, &s2, 0);
  EXPECT_TRUE(WIFEXITED(s1) && WEXITSTATUS(s1) == 0) << s1;
  EXPECT_TRUE(WIFEXITED(s2) && WEXITSTATUS(s2) == 0) << s2;
  TestRuntime rt;
  WorkArea& a = session().use(path);
  EXPECT_GT(a.table().recordCount(), 40u);
  EXPECT_EQ(checkTags(a), "");
  EXPECT_NO_THROW(TableIndexes::find(a.table())->files().front()->cdx->check());
}

// ---- SEEK ---------------------------------------------------------------------------------------------

TEST(Indexes, SeekFollowsExactNearDeletedAndTheTagsDirection) {
  TempDir dir;
  TestRuntime rt;
  Session& s = session();
  WorkArea& a = s.createTable(dir.file("t.dbf"), {fd("NAME", 'C', 8), fd("N", 'N', 4)});
  const char* names[] = {"SMITH", "SMITHSON", "ADAMS", "JONES", "SMITH"};
  for (int i = 0; i < 5; ++i) {
    a.appendBlank();
    a.replace(std::vector<std::pair<int, Value>>{{0, Value::text(names[i])}, {1, Value::number((i + 1) * 10)}});
  }
  indexOn(a, "NAME", tag("NAME"));
  indexOn(a, "N", tag("NDESC", "", true));
  Settings& set = rt->sets();
  struct Case {
    const char* tag;
    Value key;
    bool exact, near, deleted;
    bool found;
    uint32_t recno;  // 0: end of file
  };
  const Case cases[] = {
      {"NAME", Value::text("SMITH"), false, false, false, true, 1},     // first of equal keys
      {"NAME", Value::text("SMI"), false, false, false, true, 1},       // a prefix is enough
      {"NAME", Value::text("SMI"), true, false, false, false, 0},       // but not with EXACT on
      {"NAME", Value::text("SMITHSON"), true, false, false, true, 2},   // the whole key with EXACT on
      {"NAME", Value::text("B"), false, false, false, false, 0},        // a miss goes to the end
      {"NAME", Value::text("B"), false, true, false, false, 4},         // or with NEAR to the next key
      {"NAME", Value::text("ZZ"), false, true, false, false, 0},        // nothing after: the end
      {"NAME", Value::text("SMITH"), false, false, true, true, 5},      // record 1 deleted: the next one
      {"NDESC", Value::number(30), false, false, false, true, 3},
      {"NDESC", Value::number(35), false, true, false, false, 3},       // descending: the next smaller
      {"NDESC", Value::number(5), false, true, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " " + (c.key.isText() ? c.key.asString() : std::to_string(c.key.asNumber())));
    set.exact = c.exact, set.nearMatch = c.near, set.deleted = c.deleted;
    a.goTo(1);
    if (c.deleted) a.deleteRecord();
    setOrder(a, c.tag);
    EXPECT_EQ(seek(a, c.key), c.found);
    EXPECT_EQ(a.found(), c.found);
    if (c.recno) EXPECT_EQ(a.recno(), c.recno);
    else EXPECT_TRUE(a.eof());
    a.setOrder({});
    a.goTo(1);
    a.recall();
  }
  set.exact = set.nearMatch = set.deleted = false;
  // Wrong key type, no order, SEEK() and INDEXSEEK() that leaves the pointer where it was.
  setOrder(a, "NAME");
  EXPECT_EQ(errorOf([&] { seek(a, Value::number(1)); }), err::DataTypeMismatch);
  a.goTo(3);
  EXPECT_TRUE(call("INDEXSEEK", {Value::text("JONES")}).asLogical());
  EXPECT_EQ(a.recno(), 3u);
  EXPECT_TRUE(call("SEEK", {Value::text("JONES")}).asLogical());
  EXPECT_EQ(a.recno(), 4u);
  EXPECT_EQ(call("ORDER").asString(), "NAME");
  a.setOrder({});
  EXPECT_EQ(errorOf([&] { seek(a, Value::text("X")); }), err::NoOrder);
  // SKIP after a SEEK goes on in key order.
  setOrder(a, "NAME");
  ASSERT_TRUE(seek(a, Value::text("SMITH")));
  a.skip();
  EXPECT_EQ(a.recno(), 5u);
  a.skip();
  EXPECT_EQ(a.recno(), 2u);
  // The filter and SET DELETED hide records from the walk and from SEEK alike.
  a.setFilter(Condition::fromText("N > 10"));
  set.deleted = true;
  a.goTo(2);
  a.deleteRecord();
  EXPECT_EQ(listing(a), "3 4 5");
  setOrder(a, "NDESC");
  EXPECT_EQ(listing(a), "5 4 3");
  EXPECT_FALSE(seek(a, Value::number(10)));
  EXPECT_FALSE(seek(a, Value::number(20)));
}

// ---- the index functions and deleting tags ------------------------------------------------------------

TEST(Indexes, TagFunctionsDeleteTagAndCandidateKeys) {
  TempDir dir;
  TestRuntime rt;
  Session& s = session();
  WorkArea& a = s.createTable(dir.file("t.dbf"), {fd("ID", 'N', 4), fd("NAME", 'C', 8)});
  for (int i = 1; i <= 3; ++i) {
    a.appendBlank();
    a.replace(0, Value::number(i));
  }
  indexOn(a, "ID", tag("ID", "", false, false, true));
  indexOn(a, "UPPER(NAME)", tag("NAME", "ID > 1", true));
  auto arr = std::make_shared<Array>();
  std::vector<CallArg> args{CallArg{Value(), arr, {}}};
  EXPECT_EQ(functions().find("ATAGINFO")->fn(args).asNumber(), 2);
  EXPECT_EQ(arr->at(1, 1).asString(), "ID");
  EXPECT_EQ(arr->at(1, 2).asString(), "CANDIDATE");
  EXPECT_EQ(arr->at(2, 3).asString(), "UPPER(NAME)");
  EXPECT_EQ(arr->at(2, 4).asString(), "ID > 1");
  EXPECT_EQ(arr->at(2, 5).asString(), "DESCENDING");
  EXPECT_EQ(arr->at(2, 6).asString(), "MACHINE");
  EXPECT_EQ(call("TAG").asString(), "NAME");
  EXPECT_EQ(call("TAG", {Value::number(3)}).asString(), "");
  EXPECT_EQ(call("KEY", {Value::number(1)}).asString(), "ID");
  // A candidate key may not come twice: the write is refused and the tag unchanged.
  a.goTo(2);
  EXPECT_EQ(errorOf([&] { a.replace(0, Value::number(1)); }), err::UniqueViolated);
  a.goTo(2);
  EXPECT_EQ(a.number(0), 2);
  setOrder(a, "ID");
  EXPECT_EQ(listing(a), "1 2 3");
  setOrder(a, "NAME");
  EXPECT_EQ(errorOf([&] { indexOn(a, "1", tag("ONE", "", false, false, true)); }), err::UniqueViolated);
  // An appended record whose candidate key is taken stays out of that tag until it has a key of its own.
  EXPECT_EQ(errorOf([&] {
              a.appendBlank();
              a.replace(0, Value::number(3));
            }),
            err::UniqueViolated);
  a.replace(0, Value::number(4));
  setOrder(a, "ID");
  EXPECT_EQ(listing(a), "1 2 3 4");
  a.goTo(4);
  a.deleteRecord();
  setOrder(a, "NAME");
  EXPECT_EQ(errorOf([&] { indexOn(a, "ID", tag("9BAD")); }), err::InvalidArgument);
  deleteTag(a, "name");
  EXPECT_EQ(call("TAGCOUNT").asNumber(), 1);
  EXPECT_EQ(a.order().name(), "");
  EXPECT_EQ(errorOf([&] { deleteTag(a, "NAME"); }), err::TagNotFound);
  // Tags of another index file open on request and follow writes as well.
  indexOn(a, "NAME", tagIn("BYNAME", dir.file("extra")));
  a.goTo(1);
  a.replace(1, Value::text("ZED"));
  deleteAllTags(a);
  EXPECT_FALSE(fs::exists(dir.file("t.cdx")));
  EXPECT_EQ(call("TAGCOUNT").asNumber(), 1);  // the other file's tag stays
  s.closeAll();
  // With no tags left the table no longer claims an index; the other file opens when asked for.
  WorkArea& b = s.use(dir.file("t.dbf"));
  EXPECT_EQ(call("TAGCOUNT").asNumber(), 0);
  EXPECT_FALSE(b.table().hasStructuralIndex());
  openIndex(b, dir.file("extra.cdx"));
  EXPECT_EQ(call("TAGCOUNT", {Value::text("extra")}).asNumber(), 1);
  setOrder(b, "BYNAME");
  EXPECT_EQ(listing(b), "2 3 4d 1");
}

TEST(Indexes, CursorsIndexIntoATemporaryFileGoneWithThem) {
  TestRuntime rt;
  Session& s = session();
  WorkArea& c = s.createCursor("names", {fd("NAME", 'C', 6)});
  for (const char* n : {"bob", "Al", "cy", "AB"}) {
    c.appendBlank();
    c.replace(0, Value::text(n));
  }
  indexOn(c, "UPPER(NAME)", tag("NAME"));
  EXPECT_EQ(listing(c), "4 2 1 3");
  c.appendBlank();
  c.replace(0, Value::text("b"));
  EXPECT_EQ(listing(c), "4 2 5 1 3");
  ASSERT_TRUE(seek(c, Value::text("C")));
  EXPECT_EQ(c.recno(), 3u);
  std::string file = TableIndexes::find(c.table())->files().front()->path;
  EXPECT_TRUE(fs::exists(file));
  s.close(c.number());
  EXPECT_FALSE(fs::exists(file));
}

// ---- missing and damaged index files ------------------------------------------------------------------

TEST(Indexes, MissingOrDamagedIndexIsReportedAndRebuilt) {
  TempDir dir;
  TestRuntime rt;
  Session& s = session();
  std::string path = dir.file("people.dbf"), cdx = dir.file("people.cdx");
  ASSERT_EQ(checkTags(makePeople(s, path)), "");
  s.closeAll();
  WorkArea& a = s.use(path);  // shared
  fs::resize_file(cdx, fs::file_size(cdx) / 2);
  // Another open of the table meets the damaged file, and so does this one's next read of it.
  DataSessions& sessions = rt->get<DataSessions>();
  int other = sessions.openPrivate();
  EXPECT_EQ(errorOf([&] { session().use(path); }), err::TableCorrupted);
  sessions.close(other);
  EXPECT_EQ(errorOf([&] {
              setOrder(a, "UNAME");
              a.goTop();
            }),
            err::TableCorrupted);
  // REINDEX writes the file anew from the tags this open knows.
  reindex(a);
  EXPECT_EQ(checkTags(a), "");
  s.closeAll();
  WorkArea& b = s.use(path);
  EXPECT_EQ(tagInfos(b.table()).size(), std::size(kTags));
  EXPECT_EQ(checkTags(b), "");
  s.closeAll();
  // Opened without its index, a table that adds a tag keeps the ones the file has.
  {
    OpenWithoutIndexes without;
    indexOn(s.use(path), "CITY", tag("CITY"));
  }
  s.closeAll();
  EXPECT_EQ(tagInfos(s.use(path).table()).size(), std::size(kTags) + 1);
  s.closeAll();
  // A missing structural index: error 1707, and the table still opens without it for maintenance.
  fs::remove(cdx);
  EXPECT_EQ(errorOf([&] { s.use(path); }), err::StructuralIndexMissing);
  {
    OpenWithoutIndexes without;
    WorkArea& c = s.use(path);
    EXPECT_EQ(tagInfos(c.table()).size(), 0u);
    for (const TagCase& t : kTags)
      indexOn(c, t.key, tag(t.tag, t.cond, t.descending, t.unique));
    EXPECT_EQ(checkTags(c), "");
  }
  s.closeAll();
  EXPECT_EQ(tagInfos(s.use(path).table()).size(), std::size(kTags));
}

}  // namespace
}  // namespace rt
