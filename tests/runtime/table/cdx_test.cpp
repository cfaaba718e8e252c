#include "runtime/table/cdx/cdx.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "runtime/error.h"
#include "runtime/value/date.h"

namespace rt {
namespace {

namespace fs = std::filesystem;

const std::string kFixtures = std::string(KV_TEST_DIR) + "/table/fixtures/xbase/";

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "kv_cdx_XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
    path_ = tmpl;
  }
  ~TempDir() { fs::remove_all(path_); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The deletion marks of a DBF: the first byte of each record ('*' when deleted), nothing more.
std::vector<bool> deletedFlags(const std::string& dbf) {
  const std::string d = readAll(dbf);
  auto u16 = [&](size_t at) { return static_cast<size_t>(uint8_t(d[at]) | (uint8_t(d[at + 1]) << 8)); };
  const size_t count = u16(4) | (u16(6) << 16), headerLen = u16(8), recordLen = u16(10);
  std::vector<bool> deleted(count + 1, false);
  for (size_t r = 1; r <= count; ++r) deleted[r] = d.at(headerLen + (r - 1) * recordLen) == '*';
  return deleted;
}

struct Listing {
  std::string name, keyExpr, forExpr;
  bool descending;
  std::string recnos;
};

std::vector<Listing> fixtureOrders() {
  std::vector<Listing> out;
  std::ifstream in(kFixtures + "people_orders.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    for (std::string part; std::getline(ss, part, '|');) f.push_back(part);
    f.resize(5);
    while (!f[4].empty() && f[4].back() == ' ') f[4].pop_back();
    out.push_back({f[0], f[1], f[2], f[3] == "D", f[4]});
  }
  return out;
}

using Entries = std::vector<std::pair<std::string, uint32_t>>;

// Every (key, recno) of a tag in its order, walked forwards, checked against the walk backwards.
std::vector<std::pair<std::string, uint32_t>> walk(const CdxTag& tag) {
  std::vector<std::pair<std::string, uint32_t>> fwd, back;
  CdxCursor c(tag);
  for (bool on = c.first(); on; on = c.next()) fwd.emplace_back(std::string(c.key()), c.recno());
  EXPECT_TRUE(c.eof());
  for (bool on = c.last(); on; on = c.prev()) back.emplace_back(std::string(c.key()), c.recno());
  EXPECT_TRUE(c.bof() || fwd.empty());
  std::reverse(back.begin(), back.end());
  EXPECT_EQ(fwd, back) << tag.name();
  return fwd;
}

// The number an N key holds.
double numberOfKey(std::string_view key) {
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits = (bits << 8) | static_cast<uint8_t>(key[i]);
  bits = (bits >> 63) ? bits & ~(uint64_t{1} << 63) : ~bits;
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

int errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------------------

TEST(CdxKey, EncodingsSortAsTheirValues) {
  // Each row: values in ascending order; their keys must sort the same way byte by byte.
  struct Row {
    KeyType type;
    int len;
    std::vector<Value> values;
  };
  const std::vector<Row> rows = {
      {KeyType::Numeric,
       8,
       {Value::number(-1e300), Value::number(-2.5), Value::number(-1), Value::number(-0.001),
        Value::number(0), Value::number(0.001), Value::integer(1), Value::number(2.5), Value::number(1e300)}},
      {KeyType::Currency,
       8,
       {Value::currency(-50000), Value::currency(0), Value::currency(1), Value::currency(99999)}},
      {KeyType::Date,
       8,
       {Value::date(0), Value::date(julianFromYmd(1899, 12, 30)), Value::date(julianFromYmd(2024, 2, 29)),
        Value::date(julianFromYmd(2024, 3, 1))}},
      {KeyType::DateTime,
       8,
       {Value::dateTime(0), Value::dateTime(dateTimeFrom(julianFromYmd(2024, 1, 1), 0)),
        Value::dateTime(dateTimeFrom(julianFromYmd(2024, 1, 1), 1)),
        Value::dateTime(dateTimeFrom(julianFromYmd(2024, 1, 1), kMillisPerDay - 1)),
        Value::dateTime(dateTimeFrom(julianFromYmd(2024, 1, 2), 0))}},
      {KeyType::Logical, 1, {Value::logical(false), Value::logical(true)}},
      {KeyType::Character,
       4,
       {Value::text(""), Value::text("A"), Value::text("AB"), Value::text("ABCDE"), Value::text("b")}},
  };
  for (const auto& row : rows) {
    for (size_t i = 0; i + 1 < row.values.size(); ++i) {
      std::string a = encodeKey(row.values[i], row.type, row.len),
                  b = encodeKey(row.values[i + 1], row.type, row.len);
      ASSERT_EQ(a.size(), static_cast<size_t>(row.len));
      EXPECT_LT(a, b) << static_cast<char>(row.type) << " value " << i;
    }
  }
  // As the other tool wrote them: 1 is BF F0 00.., Julian day 2459199 is C1 42 C3 1F 80 00.., -1 inverts 1.
  EXPECT_EQ(encodeKey(Value::number(1), KeyType::Numeric, 8), std::string("\xBF\xF0\0\0\0\0\0\0", 8));
  EXPECT_EQ(encodeKey(Value::date(2459199), KeyType::Date, 8), std::string("\xC1\x42\xC3\x1F\x80\0\0\0", 8));
  EXPECT_EQ(encodeKey(Value::number(-1), KeyType::Numeric, 8),
            std::string("\x40\x0F\xFF\xFF\xFF\xFF\xFF\xFF", 8));
  EXPECT_EQ(encodeKey(Value::number(-0.0), KeyType::Numeric, 8),
            encodeKey(Value::number(0), KeyType::Numeric, 8));
  EXPECT_EQ(encodeKey(Value::text("AB"), KeyType::Character, 4), "AB  ");
  EXPECT_EQ(encodeKey(Value::text("ABCDEF"), KeyType::Character, 4), "ABCD");
  EXPECT_EQ(encodeKey(Value::null(Type::Number), KeyType::Numeric, 8),
            encodeKey(Value::number(0), KeyType::Numeric, 8));
  EXPECT_EQ(errorOf([] { encodeKey(Value::text("1"), KeyType::Numeric, 8); }), err::DataTypeMismatch);
  EXPECT_EQ(errorOf([] { encodeKey(Value::number(1), KeyType::Character, 8); }), err::DataTypeMismatch);
}

// The index another tool wrote: every tag walked from top to bottom lists the records as that tool does.
TEST(CdxFixture, TagsReproduceTheOtherToolsOrders) {
  const auto deleted = deletedFlags(kFixtures + "people.dbf");
  auto cdx = Cdx::open(kFixtures + "people.cdx", Cdx::Mode::ReadOnly);
  const auto orders = fixtureOrders();
  ASSERT_EQ(cdx->tagCount(), orders.size());
  for (size_t i = 0; i < orders.size(); ++i) {
    const Listing& want = orders[i];
    const CdxTag& tag = cdx->tag(i);  // tags come in the order they were made
    EXPECT_EQ(tag.name(), want.name);
    EXPECT_EQ(tag.info().keyExpr, want.keyExpr);
    EXPECT_EQ(tag.info().forExpr, want.forExpr);
    EXPECT_EQ(tag.info().descending, want.descending);
    EXPECT_FALSE(tag.info().unique || tag.info().candidate);
    std::string got;
    for (auto& [key, rec] : walk(tag)) {
      if (!got.empty()) got += ' ';
      got += std::to_string(rec) + (deleted.at(rec) ? "d" : "");
    }
    EXPECT_EQ(got, want.recnos) << want.name;
    EXPECT_EQ(tag.countKeys(),
              want.recnos.empty()
                  ? 0u
                  : static_cast<size_t>(std::count(want.recnos.begin(), want.recnos.end(), ' ') + 1));
  }
  EXPECT_EQ(cdx->findTag("uname"), &cdx->tag(0));
  EXPECT_EQ(cdx->findTag("NOSUCH"), nullptr);
  EXPECT_EQ(cdx->tag(0).keyLength(), 20);
  EXPECT_EQ(cdx->tag(1).keyLength(), 25);
  EXPECT_EQ(cdx->tag(2).keyLength(), 8);
  // Told the key types, our own structural check agrees with the other tool's pages, down to the free
  // space of each leaf.
  for (size_t i : {2u, 3u, 4u}) cdx->tag(i).setKeyType(i == 2 ? KeyType::Date : KeyType::Numeric);
  EXPECT_NO_THROW(cdx->check());
}

TEST(CdxFixture, SeekFindsWhatTheListingImplies) {
  auto cdx = Cdx::open(kFixtures + "people.cdx", Cdx::Mode::ReadOnly);
  const KeyType types[] = {KeyType::Character, KeyType::Character, KeyType::Date,
                           KeyType::Numeric,   KeyType::Numeric,   KeyType::Character};
  for (size_t t = 0; t < cdx->tagCount(); ++t) {
    CdxTag& tag = cdx->tag(t);
    tag.setKeyType(types[t]);
    const auto entries = walk(tag);
    CdxCursor c(tag);
    for (size_t i = 0; i < entries.size(); ++i) {
      // The first entry of each run of equal keys, in the tag's order, is where SEEK stops.
      if (i > 0 && entries[i - 1].first == entries[i].first) continue;
      ASSERT_EQ(c.seek(entries[i].first), SeekMatch::Exact) << tag.name() << " " << i;
      EXPECT_EQ(c.recno(), entries[i].second) << tag.name();
    }
  }
  // By value: ID 50 is record 50; ID 601 is past the end; 0 stops at ID 1 without a match.
  CdxCursor id(*cdx->findTag("ID"));
  EXPECT_EQ(id.seek(encodeKey(Value::number(50), KeyType::Numeric, 8)), SeekMatch::Exact);
  EXPECT_EQ(id.recno(), 50u);
  EXPECT_EQ(id.seek(encodeKey(Value::number(601), KeyType::Numeric, 8)), SeekMatch::None);
  EXPECT_TRUE(id.eof());
  EXPECT_EQ(id.seek(encodeKey(Value::number(0), KeyType::Numeric, 8)), SeekMatch::None);
  EXPECT_EQ(id.recno(), 1u);
  // A prefix of UPPER(NAME): the first name that starts with it.
  CdxCursor name(*cdx->findTag("UNAME"));
  EXPECT_EQ(name.seek("NAME0019"), SeekMatch::Prefix);
  EXPECT_EQ(name.key().substr(0, 9), "NAME00190");
  EXPECT_EQ(name.seek("NAME00193 EXTRA"), SeekMatch::Exact);
  EXPECT_EQ(name.seek("NAME00193 EXTRB"), SeekMatch::None);
  EXPECT_EQ(name.key().substr(0, 9), "NAME00194");
  // Descending DAY: a day between two stored days stops at the next earlier one.
  CdxTag& day = *cdx->findTag("DAYDESC");
  const auto days = walk(day);
  CdxCursor d(day);
  ASSERT_GT(days.size(), 2u);
  const double latest = numberOfKey(days[0].first), next = numberOfKey(days[1].first);
  ASSERT_GT(latest, next);
  EXPECT_EQ(d.seek(encodeNumberKey((latest + next) / 2)), SeekMatch::None);
  EXPECT_EQ(d.key(), days[1].first);
  EXPECT_EQ(d.seek(encodeNumberKey(next)), SeekMatch::Exact);
  EXPECT_EQ(d.recno(), days[1].second);
  EXPECT_EQ(d.seek(std::string(8, '\xFF')), SeekMatch::None);
  EXPECT_EQ(d.recno(), days[0].second);
  EXPECT_EQ(d.seek(std::string(8, '\0')), SeekMatch::None);
  EXPECT_TRUE(d.eof());
}

// The leaf pages of a tag from left to right, read straight from the file: down the first children, then
// along the right neighbours.
std::vector<std::string> leafPages(const std::string& file, const std::string& tagHeaderOf, int keyLength) {
  auto u32 = [&](size_t at, bool big) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
      v |= uint32_t{static_cast<uint8_t>(file[at + i])} << (big ? 24 - 8 * i : 8 * i);
    return v;
  };
  size_t header = std::string::npos;
  // The directory of these small files is one leaf: find the tag's entry by its stored name.
  const size_t dirLeaf = u32(0, false), count = static_cast<uint8_t>(file[dirLeaf + 2]);
  const int bytes = file[dirLeaf + 23], recBits = file[dirLeaf + 20];
  size_t keyEnd = dirLeaf + 512;
  std::string prev;
  for (size_t i = 0; i < count; ++i) {
    uint64_t v = 0;
    for (int b = bytes - 1; b >= 0; --b)
      v = (v << 8) | static_cast<uint8_t>(file[dirLeaf + 24 + i * bytes + b]);
    const size_t dup = (v >> recBits) & 0xF, trail = (v >> (recBits + 4)) & 0xF, stored = 10 - dup - trail;
    keyEnd -= stored;
    prev = prev.substr(0, dup) + file.substr(keyEnd, stored);
    if (prev == tagHeaderOf) header = v & ((uint64_t{1} << recBits) - 1);
  }
  std::vector<std::string> pages;
  size_t pg = u32(header, false);
  while (!(file[pg] & 2)) pg = u32(pg + 12 + keyLength + 4, true);
  for (; pg != 0xFFFFFFFFu; pg = u32(pg + 8, false)) pages.push_back(file.substr(pg, 512));
  return pages;
}

// Built again from the same keys, a tag's leaves come out byte for byte as the other tool wrote them
// (but for the neighbour links, which depend on where the pages are).
TEST(CdxFixture, BuiltLeavesMatchTheOtherToolsBytes) {
  TempDir dir;
  auto fixture = Cdx::open(kFixtures + "people.cdx", Cdx::Mode::ReadOnly);
  auto ours = Cdx::create(dir.file("ours.cdx"));
  const KeyType types[] = {KeyType::Character, KeyType::Character, KeyType::Date,
                           KeyType::Numeric,   KeyType::Numeric,   KeyType::Character};
  for (size_t t = 0; t < fixture->tagCount(); ++t) {
    CdxTag& tag = fixture->tag(t);
    tag.setKeyType(types[t]);
    CdxKeyList keys(tag.keyLength());
    for (auto& [k, r] : walk(tag)) keys.add(k, r);
    CdxTagInfo info = tag.info();
    ours->addTag(info, keys);
  }
  ours->close();
  const std::string theirs = readAll(kFixtures + "people.cdx"), mine = readAll(dir.file("ours.cdx"));
  for (size_t t = 0; t < fixture->tagCount(); ++t) {
    const CdxTag& tag = fixture->tag(t);
    const auto a = leafPages(theirs, tag.name(), tag.keyLength()),
               b = leafPages(mine, tag.name(), tag.keyLength());
    ASSERT_EQ(a.size(), b.size()) << tag.name();
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].substr(0, 4), b[i].substr(0, 4)) << tag.name() << " leaf " << i;
      EXPECT_EQ(a[i].substr(12), b[i].substr(12)) << tag.name() << " leaf " << i;
    }
  }
}

// ---------------------------------------------------------------------------------------------------------

struct Built {
  CdxTagInfo info;
  std::vector<std::pair<std::string, uint32_t>> entries;  // as given, unsorted
};

Built makeTag(const std::string& name, KeyType type, int len, uint32_t count, bool descending,
              std::mt19937& rng) {
  Built b;
  b.info.name = name;
  b.info.keyExpr = name + "_EXPR";
  b.info.keyType = type;
  b.info.keyLength = len;
  b.info.descending = descending;
  std::uniform_int_distribution<int> digit(0, 9);
  for (uint32_t r = 1; r <= count; ++r) {
    Value v;
    switch (type) {
      case KeyType::Character: {
        std::string s =
            "K" + std::to_string(digit(rng)) + std::to_string(digit(rng)) + std::to_string(r % 97);
        if (r % 5 == 0) s += " X";
        v = Value::text(s);
        break;
      }
      case KeyType::Numeric:
        v = Value::number((static_cast<double>(rng() % 20000) - 10000) / 4);
        break;
      default:
        v = Value::date(2450000 + static_cast<int32_t>(rng() % 3000));
    }
    b.entries.emplace_back(encodeKey(v, type, len), r);
  }
  return b;
}

TEST(CdxBuild, TagsWrittenAndReopenedKeepKeysOrderAndSeeks) {
  TempDir dir;
  const std::string path = dir.file("t.cdx");
  std::mt19937 rng(7);
  std::vector<Built> built = {makeTag("NAME", KeyType::Character, 14, 6000, false, rng),
                              makeTag("AMOUNT", KeyType::Numeric, 8, 3000, false, rng),
                              makeTag("DAYDOWN", KeyType::Date, 8, 2500, true, rng)};
  built[1].info.forExpr = "AMOUNT > 0";
  {
    auto cdx = Cdx::create(path);
    for (auto& b : built) {
      CdxKeyList keys(b.info.keyLength);
      for (auto& [k, r] : b.entries) keys.add(k, r);
      cdx->addTag(b.info, keys);
    }
    cdx->close();
  }
  auto cdx = Cdx::open(path, Cdx::Mode::ReadOnly);
  ASSERT_EQ(cdx->tagCount(), built.size());
  for (size_t t = 0; t < built.size(); ++t) cdx->tag(t).setKeyType(built[t].info.keyType);
  EXPECT_NO_THROW(cdx->check());
  for (size_t t = 0; t < built.size(); ++t) {
    Built& b = built[t];
    CdxTag& tag = cdx->tag(t);
    EXPECT_EQ(tag.name(), b.info.name);
    EXPECT_EQ(tag.info().keyExpr, b.info.keyExpr);
    EXPECT_EQ(tag.info().forExpr, b.info.forExpr);
    EXPECT_EQ(tag.info().descending, b.info.descending);
    EXPECT_EQ(tag.keyLength(), b.info.keyLength);
    auto want = b.entries;
    std::sort(want.begin(), want.end());
    if (b.info.descending) std::reverse(want.begin(), want.end());
    ASSERT_EQ(walk(tag), want) << tag.name();

    CdxCursor c(tag);
    for (size_t i = 0; i < want.size(); ++i) {
      if (i > 0 && want[i - 1].first == want[i].first) continue;
      ASSERT_EQ(c.seek(want[i].first), SeekMatch::Exact);
      ASSERT_EQ(c.recno(), want[i].second);
      ASSERT_TRUE(c.find(want[i].first, want[i].second));
    }
  }
  // Prefixes and misses on the text tag (ascending): "K3" finds the first key starting so.
  CdxTag& name = cdx->tag(0);
  auto sorted = built[0].entries;
  std::sort(sorted.begin(), sorted.end());
  CdxCursor c(name);
  auto firstFrom = [&](const std::string& k) {
    return std::lower_bound(sorted.begin(), sorted.end(), std::make_pair(k, uint32_t{0}));
  };
  EXPECT_EQ(c.seek("K3"), SeekMatch::Prefix);
  EXPECT_EQ(c.key(), firstFrom("K3")->first);
  EXPECT_EQ(c.seek("K3A"), SeekMatch::None);  // no key has it: stops at the next one
  EXPECT_EQ(c.key(), firstFrom("K3A")->first);
  EXPECT_EQ(c.seek("Z"), SeekMatch::None);
  EXPECT_TRUE(c.eof());
  EXPECT_EQ(c.seek(""), SeekMatch::Prefix);
  EXPECT_EQ(c.recno(), sorted.front().second);
  EXPECT_FALSE(c.find(sorted.front().first, 999999));
  EXPECT_TRUE(c.eof());
}

TEST(CdxBuild, UniqueAndCandidateTags) {
  TempDir dir;
  auto cdx = Cdx::create(dir.file("u.cdx"));
  CdxKeyList keys(4);
  for (uint32_t r : {5u, 3u, 9u, 4u}) keys.add(r == 9 ? "BBB" : "AAA", r);
  CdxTagInfo info;
  info.name = "U";
  info.keyExpr = "X";
  info.keyLength = 4;
  info.keyType = KeyType::Character;
  info.unique = true;
  CdxTag& u = cdx->addTag(info, keys);
  // The lowest record of each key stays; a second record with a kept key is not added.
  EXPECT_EQ(walk(u), (Entries{{"AAA ", 3}, {"BBB ", 9}}));
  EXPECT_FALSE(u.insert("AAA", 1));
  EXPECT_TRUE(u.insert("CCC", 2));

  info.name = "C";
  info.unique = false;
  info.candidate = true;
  EXPECT_EQ(errorOf([&] { cdx->addTag(info, keys); }), err::UniqueViolated);
  EXPECT_EQ(cdx->findTag("C"), nullptr);
  CdxKeyList distinct(4);
  distinct.add("AAA", 1);
  distinct.add("BBB", 2);
  CdxTag& c = cdx->addTag(info, distinct);
  EXPECT_EQ(errorOf([&] { c.insert("BBB", 7); }), err::UniqueViolated);
  EXPECT_EQ(c.countKeys(), 2u);
  cdx->close();
  auto again = Cdx::open(dir.file("u.cdx"));
  EXPECT_TRUE(again->findTag("U")->info().unique);
  EXPECT_TRUE(again->findTag("C")->info().candidate);
  EXPECT_FALSE(again->findTag("C")->info().unique);
  EXPECT_NO_THROW(again->check());
}

TEST(CdxBuild, DeletingTagsReusesTheirPages) {
  TempDir dir;
  const std::string path = dir.file("d.cdx");
  std::mt19937 rng(11);
  Built a = makeTag("A", KeyType::Character, 10, 4000, false, rng);
  Built b = makeTag("B", KeyType::Numeric, 8, 4000, false, rng);
  auto add = [](Cdx& cdx, Built& x) {
    CdxKeyList keys(x.info.keyLength);
    for (auto& [k, r] : x.entries) keys.add(k, r);
    cdx.addTag(x.info, keys);
  };
  auto cdx = Cdx::create(path);
  add(*cdx, a);
  add(*cdx, b);
  cdx->flush();
  const auto size = fs::file_size(path);
  for (int round = 0; round < 3; ++round) {
    cdx->deleteTag("a");
    add(*cdx, a);  // the same tag again: built into the pages A left free
    cdx->flush();
  }
  EXPECT_LE(fs::file_size(path), size + 2048);
  EXPECT_EQ(errorOf([&] { cdx->deleteTag("NONE"); }), err::InvalidArgument);
  cdx->close();
  cdx = Cdx::open(path);
  ASSERT_EQ(cdx->tagCount(), 2u);
  ASSERT_NE(cdx->findTag("A"), nullptr);
  cdx->findTag("B")->setKeyType(KeyType::Numeric);
  EXPECT_NO_THROW(cdx->check());
  cdx->deleteAllTags();
  cdx->close();
  cdx = Cdx::open(path);
  EXPECT_EQ(cdx->tagCount(), 0u);
  EXPECT_EQ(fs::file_size(path), 1536u);
}

// More tags than one directory page holds: the directory grows a level, and shrinks back as they go.
TEST(CdxBuild, ManyTagsSplitTheDirectory) {
  TempDir dir;
  const std::string path = dir.file("m.cdx");
  auto cdx = Cdx::create(path);
  CdxTagInfo info;
  info.keyExpr = "X";
  info.keyLength = 4;
  info.keyType = KeyType::Character;
  // Names that share little, so that each takes most of its ten bytes in the directory's leaves.
  auto name = [](int i) {
    return std::string(1, static_cast<char>('A' + i % 26)) + std::to_string(1000000 + i * 7919);
  };
  for (int i = 0; i < 150; ++i) {
    CdxKeyList keys(4);
    keys.add(std::to_string(i), static_cast<uint32_t>(i + 1));
    info.name = name(i);
    cdx->addTag(info, keys);
  }
  cdx->close();
  cdx = Cdx::open(path);
  ASSERT_EQ(cdx->tagCount(), 150u);
  for (int i = 0; i < 150; ++i) {
    CdxTag* tag = cdx->findTag(name(i));
    ASSERT_NE(tag, nullptr) << i;
    EXPECT_EQ(tag->name(), cdx->tag(static_cast<size_t>(i)).name());
    tag->setKeyType(KeyType::Character);
    EXPECT_TRUE(tag->containsKey(std::to_string(i)));
  }
  EXPECT_NO_THROW(cdx->check());
  for (int i = 0; i < 145; ++i) cdx->deleteTag(name(i));
  cdx->close();
  cdx = Cdx::open(path);
  ASSERT_EQ(cdx->tagCount(), 5u);
  for (size_t i = 0; i < 5; ++i) cdx->tag(i).setKeyType(KeyType::Character);
  EXPECT_NO_THROW(cdx->check());
}

// ---------------------------------------------------------------------------------------------------------

// Random inserts and removals against a model, with the tree checked after every batch and the file
// reopened now and then. Text keys share long prefixes and trailing blanks, so compression, splits, merges
// and root changes all happen; the longest keys put one or two entries on a page.
TEST(CdxTree, RandomChangesMatchAModel) {
  struct Config {
    const char* what;
    KeyType type;
    int keyLength;
    bool descending;
    uint32_t initial;  // enough keys for at least three levels
    int batches;
  };
  const Config configs[] = {
      {"text", KeyType::Character, 24, false, 3000, 60},
      {"long text, descending", KeyType::Character, 240, true, 300, 12},
      {"numbers", KeyType::Numeric, 8, false, 5000, 30},
  };
  for (const Config& cfg : configs) {
    SCOPED_TRACE(cfg.what);
    TempDir dir;
    const std::string path = dir.file("p.cdx");
    std::mt19937 rng(20240521);
    const int kl = cfg.keyLength;
    auto randomKey = [&] {
      if (cfg.type == KeyType::Numeric) return encodeNumberKey(static_cast<double>(rng() % 4000) / 8 - 250);
      static const char* stems[] = {"SMITH", "SMITHSON", "SMYTHE", "JONES", "", "ZZ"};
      std::string k = stems[rng() % 6];
      for (int i = static_cast<int>(rng() % 6); i > 0; --i) k += static_cast<char>('A' + rng() % 3);
      // Long keys are filled to the end, so that hardly anything is shared and a page holds one or two.
      while (kl > 100 && k.size() < static_cast<size_t>(kl)) k += static_cast<char>('A' + rng() % 3);
      k.resize(static_cast<size_t>(kl), ' ');
      return k;
    };
    std::set<std::pair<std::string, uint32_t>> model;
    auto inOrder = [&] {
      Entries e(model.begin(), model.end());
      if (cfg.descending) std::reverse(e.begin(), e.end());
      return e;
    };
    CdxTagInfo info;
    info.name = "P";
    info.keyExpr = "NAME";
    info.keyLength = kl;
    info.keyType = cfg.type;
    info.descending = cfg.descending;
    {
      auto cdx = Cdx::create(path);
      CdxKeyList keys(kl);
      for (uint32_t r = 1; r <= cfg.initial; ++r) {
        auto k = randomKey();
        keys.add(k, r);
        model.emplace(k, r);
      }
      cdx->addTag(info, keys);
    }
    auto cdx = Cdx::open(path);
    uint32_t nextRec = cfg.initial + 1;
    for (int batch = 0; batch < cfg.batches; ++batch) {
      CdxTag* tag = cdx->findTag("P");
      tag->setKeyType(cfg.type);
      // A cursor standing on an entry across the batch finds its place again.
      CdxCursor held(*tag);
      held.first();
      for (int i = static_cast<int>(rng() % model.size()); i > 0; --i) held.next();
      const auto heldAt = std::make_pair(std::string(held.key()), held.recno());

      const bool growing = (batch / 10) % 2 == 0;
      for (int op = 0; op < 150; ++op) {
        if (!model.empty() && rng() % 100 < (growing ? 35u : 70u)) {
          auto it = model.begin();
          std::advance(it, static_cast<long>(rng() % model.size()));
          if (*it == heldAt) continue;
          ASSERT_TRUE(tag->remove(it->first, it->second));
          model.erase(it);
        } else {
          auto k = randomKey();
          ASSERT_TRUE(tag->insert(k, nextRec));
          model.emplace(k, nextRec++);
        }
      }
      // Removing what is not there changes nothing.
      EXPECT_FALSE(tag->remove(randomKey(), 999999));
      ASSERT_NO_THROW(tag->check()) << "batch " << batch;
      ASSERT_EQ(walk(*tag), inOrder());
      ASSERT_TRUE(held.onEntry());
      EXPECT_EQ(std::make_pair(std::string(held.key()), held.recno()), heldAt);
      const Entries order = inOrder();
      auto succ = std::upper_bound(order.begin(), order.end(), heldAt, [&](const auto& a, const auto& b) {
        return cfg.descending ? b < a : a < b;
      });
      if (held.next()) {
        ASSERT_NE(succ, order.end());
        EXPECT_EQ(std::make_pair(std::string(held.key()), held.recno()), *succ);
      } else {
        EXPECT_EQ(succ, order.end());
      }
      if (batch % 7 == 6) {
        cdx->close();
        cdx = Cdx::open(path);
        cdx->findTag("P")->setKeyType(cfg.type);
        ASSERT_NO_THROW(cdx->check());
        ASSERT_EQ(walk(*cdx->findTag("P")), inOrder());
      }
    }
    // Emptied completely, the tag is a single empty root again and takes keys as before.
    CdxTag* tag = cdx->findTag("P");
    for (auto& [k, r] : model) ASSERT_TRUE(tag->remove(k, r));
    EXPECT_NO_THROW(tag->check());
    EXPECT_EQ(tag->countKeys(), 0u);
    EXPECT_TRUE(tag->insert(randomKey(), 1));
    EXPECT_EQ(walk(*tag).size(), 1u);
  }
}

// A key that extends a shorter one ("AB" and "AB...Z") is stored in one byte after it; once the shorter
// key is gone it needs almost the whole key again, so a full leaf can overflow on a removal.
TEST(CdxTree, RemovalsThatGrowALeafSplitIt) {
  TempDir dir;
  const int kl = 24;
  CdxTagInfo info;
  info.name = "G";
  info.keyExpr = "G";
  info.keyLength = kl;
  info.keyType = KeyType::Character;
  CdxKeyList keys(kl);
  std::set<std::pair<std::string, uint32_t>> model;
  uint32_t rec = 1;
  for (char a = 'A'; a <= 'Z'; ++a)
    for (char b = 'A'; b <= 'Z'; ++b) {
      std::string shortKey = std::string{a, b}, longKey = shortKey + std::string(kl - 3, ' ') + "Z";
      keys.add(shortKey, rec);
      model.emplace(std::string(keys.key(keys.size() - 1)), rec++);
      keys.add(longKey, rec);
      model.emplace(longKey, rec++);
    }
  auto cdx = Cdx::create(dir.file("g.cdx"));
  CdxTag& tag = cdx->addTag(info, keys);
  for (auto it = model.begin(); it != model.end();) {
    if (it->first.back() == ' ') {
      ASSERT_TRUE(tag.remove(it->first, it->second));
      it = model.erase(it);
    } else {
      ++it;
    }
  }
  ASSERT_NO_THROW(tag.check());
  EXPECT_EQ(walk(tag), Entries(model.begin(), model.end()));
}

TEST(CdxTree, AnotherProcessesWritesAreSeenAfterReload) {
  TempDir dir;
  const std::string path = dir.file("s.cdx");
  CdxTagInfo info;
  info.name = "K";
  info.keyExpr = "K";
  info.keyLength = 6;
  info.keyType = KeyType::Character;
  {
    auto cdx = Cdx::create(path);
    cdx->addTag(info, CdxKeyList(6));
  }
  auto b = Cdx::open(path);
  EXPECT_FALSE(b->changedOnDisk());
  // Another process adds a key and writes the file.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int rc = 1;
    try {
      auto a = Cdx::open(path);
      a->findTag("K")->setKeyType(KeyType::Character);
      rc = a->findTag("K")->insert("ONE", 1) ? 0 : 1;
      a->close();
    } catch (...) {
    }
    _exit(rc);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(b->changedOnDisk());
  CdxTag* kept = b->findTag("K");
  b->reload();
  EXPECT_EQ(b->findTag("K"), kept);
  EXPECT_FALSE(b->changedOnDisk());
  EXPECT_TRUE(kept->containsKey("ONE"));
  // Damaged by the other side, the file gives error 114 on reload and the tags stay as they were; once
  // it is whole again, it reloads.
  const std::string whole = readAll(path);
  writeAll(path, whole.substr(0, whole.size() / 2));
  EXPECT_TRUE(b->changedOnDisk());
  EXPECT_EQ(errorOf([&] { b->reload(); }), err::TableCorrupted);
  ASSERT_EQ(b->tagCount(), 1u);
  EXPECT_EQ(&b->tag(0), kept);
  writeAll(path, whole);
  b->reload();
  EXPECT_TRUE(kept->containsKey("ONE"));
  EXPECT_EQ(errorOf([&] { Cdx::open(path, Cdx::Mode::ReadOnly)->findTag("K")->insert("TWO", 2); }),
            err::AccessDenied);
}

// ---------------------------------------------------------------------------------------------------------

// Opens a file and uses every tag; returns the error number it gave, 0 when there was none.
int useAll(const std::string& path) {
  return errorOf([&] {
    auto cdx = Cdx::open(path, Cdx::Mode::ReadOnly);
    for (size_t i = 0; i < cdx->tagCount(); ++i) {
      CdxCursor c(cdx->tag(i));
      for (bool on = c.first(); on; on = c.next()) {
      }
      for (bool on = c.last(); on; on = c.prev()) {
      }
      c.seek("N");
      cdx->tag(i).countKeys();
    }
    cdx->check();
  });
}

TEST(CdxDamage, DamagedFilesGiveError114NamingTheFile) {
  const std::string good = readAll(kFixtures + "people.cdx");
  auto put32 = [](std::string s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
    return s;
  };
  auto put8 = [](std::string s, size_t at, uint8_t v) {
    s[at] = static_cast<char>(v);
    return s;
  };
  // UNAME's header is at 1536 (root 3584, an interior node over leaves at 2560, ...).
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"cut in half", good.substr(0, good.size() / 2)},
      {"cut inside a page", good.substr(0, 3000)},
      {"only the header", good.substr(0, 1024)},
      {"empty", ""},
      {"directory root past the end", put32(good, 0, 1u << 30)},
      {"directory root not on a page", put32(good, 0, 1030)},
      {"tag root past the end", put32(good, 1536, 40960)},
      {"tag root in the header", put32(good, 1536, 0)},
      {"key length zero", put32(good, 1536 + 12, 0x60000000)},
      {"key length too long", put8(good, 1536 + 13, 0x10)},
      {"expression lengths too long", put32(good, 1536 + 508, 0x03000000)},
      {"interior child past the end", put32(good, 3584 + 12 + 20 + 4, 0x00001000)},
      {"interior key count too big", put8(good, 3584 + 2, 200)},
      {"leaf entry size zero", put8(good, 2560 + 23, 0)},
      {"leaf bit widths too wide", put8(good, 2560 + 20, 60)},
      {"leaf key count too big", put8(good, 2560 + 2, 250)},
      {"leaf counts overlap the keys", put8(good, 2560 + 19, 0xFF)},
      {"child pointing to its parent", put32(good, 3584 + 12 + 20 + 4, 0x000E0000)},
      {"not a compound index", put8(good, 14, 0x20)},
  };
  TempDir dir;
  for (const auto& [what, bytes] : cases) {
    const std::string path = dir.file("bad.cdx");
    writeAll(path, bytes);
    EXPECT_EQ(useAll(path), err::TableCorrupted) << what;
    try {
      auto cdx = Cdx::open(path, Cdx::Mode::ReadOnly);
      cdx->check();
    } catch (const Error& e) {
      EXPECT_NE(e.message().find(path), std::string::npos) << what;
    }
  }
  EXPECT_EQ(useAll(dir.file("missing.cdx")), err::FileNotFound);
}

}  // namespace
}  // namespace rt
