// The file formats against other implementations (python3-dbf writes, python3-dbfread reads), damaged
// files, code pages and the round trips of COPY TO / APPEND FROM.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <tuple>

#include "runtime/error.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/session/transfer.h"
#include "runtime/table/dbf.h"
#include "../../support/programs.h"
#include "tempdir.h"

namespace rt {
namespace {

using testing::errorOf;
using testing::TempDir;

const std::string kPeople = std::string(KV_TEST_DIR) + "/table/fixtures/xbase/people.dbf";

FieldDef fd(const char* name, char type, int width = 0, int dec = 0, bool nullable = false) {
  FieldDef f;
  f.name = name, f.type = type, f.width = width, f.decimals = dec, f.nullable = nullable;
  return f;
}

// Runs a Python program in DIR with the system's interpreter (where python3-dbf and python3-dbfread live).
std::string python(const TempDir& dir, const std::string& program) {
  return kvtest::runPythonIn(dir.path(), program).output;
}

std::string text(const Value& v) {
  std::string s = v.asString();
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST(Interop, TableWrittenByPythonDbfOpensWithTheSameValues) {
  TestRuntime t;
  TempDir dir;
  // python3-dbf numbers null bits by field position, so the nullable fields come first here, where both
  // numberings agree.
  std::string out = python(dir, R"(
import dbf, datetime, decimal
t = dbf.Table('py.dbf', 'note M null; d D null; name C(20); t T; cur Y; n N(8,2); i I; b B; l L', dbf_type='vfp', codepage='cp1252')
t.open(dbf.READ_WRITE)
t.append(('memo text ünï ' * 20, datetime.date(2021,3,4), 'Zoë Café', datetime.datetime(2022,5,6,7,8,9), decimal.Decimal('12.3456'), -123.45, 42, 1.25, True))
t.append((dbf.Null, dbf.Null, 'second', datetime.datetime(1999,12,31,23,59,59), decimal.Decimal('-1'), 0, -7, -2.5e10, False))
t.close()
print('ok')
)");
  ASSERT_EQ(out, "ok\n");
  auto tab = Table::open(dir.file("py.dbf"));
  ASSERT_EQ(tab->recordCount(), 2u);
  const char* r = tab->record(1);
  std::string memo;
  for (int i = 0; i < 20; ++i) memo += "memo text ünï ";
  EXPECT_EQ(tab->get(r, 0).asString(), memo);
  EXPECT_EQ(tab->get(r, 1).julianDay(), julianFromYmd(2021, 3, 4));
  EXPECT_EQ(text(tab->get(r, 2)), "Zoë Café");
  EXPECT_EQ(tab->get(r, 3).millis(), dateTimeFrom(julianFromYmd(2022, 5, 6), (7 * 3600 + 8 * 60 + 9) * 1000LL));
  EXPECT_EQ(tab->get(r, 4).currencyScaled(), 123456);
  EXPECT_DOUBLE_EQ(tab->get(r, 5).asNumber(), -123.45);
  EXPECT_EQ(tab->get(r, 6).asInteger(), 42);
  EXPECT_DOUBLE_EQ(tab->get(r, 7).asNumber(), 1.25);
  EXPECT_TRUE(tab->get(r, 8).asLogical());
  r = tab->record(2);
  EXPECT_TRUE(tab->get(r, 0).isNull());
  EXPECT_TRUE(tab->get(r, 1).isNull());
  EXPECT_FALSE(tab->get(r, 2).isNull());
  EXPECT_EQ(tab->get(r, 4).currencyScaled(), -10000);
  EXPECT_DOUBLE_EQ(tab->get(r, 7).asNumber(), -2.5e10);
}

TEST(Interop, DbaseThreeTableWithDbtMemoOpensReadOnly) {
  TestRuntime t;
  TempDir dir;
  ASSERT_EQ(python(dir, R"(
import dbf, datetime
t = dbf.Table('d3.dbf', 'name C(10); amt N(8,2); day D; ok L; note M', dbf_type='db3', codepage='cp437')
t.open(dbf.READ_WRITE)
t.append(('Füße', 12.5, datetime.date(1990,5,6), True, 'long memo ' * 100))
t.append(('two', -1, None, False, ''))
t.close()
print('ok')
)"),
            "ok\n");
  auto tab = Table::open(dir.file("d3.dbf"));
  EXPECT_EQ(tab->version(), DbfVersion::Dbase3Memo);
  EXPECT_TRUE(tab->readOnly());
  EXPECT_EQ(tab->codePage(), 437);
  const char* r = tab->record(1);
  EXPECT_EQ(text(tab->get(r, 0)), "Füße");
  EXPECT_EQ(tab->get(r, 1).asNumber(), 12.5);
  EXPECT_EQ(tab->get(r, 2).julianDay(), julianFromYmd(1990, 5, 6));
  EXPECT_TRUE(tab->get(r, 3).asLogical());
  std::string memo;
  for (int i = 0; i < 100; ++i) memo += "long memo ";
  EXPECT_EQ(tab->get(r, 4).asString(), memo);
  r = tab->record(2);
  EXPECT_EQ(tab->get(r, 2).julianDay(), 0);
  EXPECT_EQ(tab->get(r, 4).asString(), "");
  std::string rec = tab->blankRecord();
  EXPECT_EQ(errorOf([&] { tab->append(rec); }), err::ReadOnly);
}

TEST(Formats, DatabaseContainerBacklinkAndHeaderLayout) {
  TestRuntime t;
  TempDir dir;
  CreateOptions o;
  o.backlink = "..\\data\\app.dbc";
  { Table::create(dir.file("linked.dbf"), {fd("A", 'C', 3), fd("B", 'N', 4, 0, true)}, o); }
  auto tab = Table::open(dir.file("linked.dbf"));
  EXPECT_EQ(tab->backlink(), o.backlink);
  EXPECT_EQ(tab->headerLength(), 32 + 32 * 3 + 1 + 263) << "two fields, the null flags and the backlink";
  EXPECT_EQ(tab->recordLength(), 1 + 3 + 4 + 1);
  std::string rec = tab->blankRecord();
  EXPECT_TRUE(tab->isNull(rec.data(), 1));
  EXPECT_FALSE(tab->isNull(rec.data(), 0));
}

TEST(Interop, TableWrittenHereReadsBackInDbfread) {
  TestRuntime t;
  TempDir dir;
  for (DbfVersion v : {DbfVersion::Current, DbfVersion::Older}) {
    bool visual = v == DbfVersion::Current;
    std::vector<FieldDef> fields = {fd("NAME", 'C', 12), fd("AMT", 'N', 9, 2), fd("DAY", 'D'), fd("OK", 'L'), fd("NOTE", 'M')};
    if (visual) fields.insert(fields.end(), {fd("I", 'I'), fd("CUR", 'Y'), fd("AT", 'T'), fd("DBL", 'B', 0, 3)});
    CreateOptions o;
    o.version = v;
    std::string path = dir.file(visual ? "here.dbf" : "here2.dbf");
    {
      auto tab = Table::create(path, fields, o);
      std::string rec = tab->blankRecord();
      tab->put(rec, 0, Value::text("Zoë"));
      tab->put(rec, 1, Value::number(-1234.5));
      tab->put(rec, 2, Value::date(julianFromYmd(2024, 2, 29)));
      tab->put(rec, 3, Value::logical(true));
      tab->put(rec, 4, Value::memo("line one\r\nline two ü"));
      if (visual) {
        tab->put(rec, 5, Value::integer(-2000000000));
        tab->put(rec, 6, Value::currency(-99999));
        tab->put(rec, 7, Value::dateTime(dateTimeFrom(julianFromYmd(2001, 9, 8), 3723000)));
        tab->put(rec, 8, Value::doubleNumber(3.125));
      }
      tab->append(rec);
      rec = tab->blankRecord();
      tab->append(rec);
    }
    std::string out = python(dir, "import dbfread\nfor r in dbfread.DBF('" + path + "', char_decode_errors='strict'):\n  print(list(r.values()))\n");
    std::string expected = visual
        ? "['Zoë', -1234.5, datetime.date(2024, 2, 29), True, 'line one\\r\\nline two ü', -2000000000, Decimal('-9.9999'), "
          "datetime.datetime(2001, 9, 8, 1, 2, 3), 3.125]\n['', None, None, None, None, 0, Decimal('0'), None, 0.0]\n"
        : "['Zoë', -1234.5, datetime.date(2024, 2, 29), True, 'line one\\r\\nline two ü']\n['', None, None, None, None]\n";
    EXPECT_EQ(out, expected) << (visual ? "current format" : "2.x format");
  }
}

TEST(Interop, FixtureMatchesDbfreadValueForValue) {
  TestRuntime t;
  TempDir dir;
  std::string out = python(dir, R"(
import dbfread
t = dbfread.DBF(')" + kPeople + R"(')
rows = [(r, ' ') for r in t] + [(r, '*') for r in t.deleted]
rows.sort(key=lambda x: x[0]['ID'])
for r, d in rows:
  def show(v):
    if v is None: return ''
    if isinstance(v, bool): return 'T' if v else 'F'
    if isinstance(v, float): return '%g' % v
    return str(v)
  print(d + '|'.join(show(v) for v in r.values()))
)");
  auto tab = Table::open(kPeople, {.exclusive = false, .readOnly = true});
  std::string ours;
  int visible = 0;
  for (uint32_t r = 1; r <= tab->recordCount(); ++r) {
    const char* rec = tab->record(r);
    visible += !Table::deleted(rec);
    ours += Table::deleted(rec) ? '*' : ' ';
    char num[64];
    std::snprintf(num, sizeof num, "%d|", static_cast<int>(tab->get(rec, 0).asNumber()));
    ours += num;
    ours += text(tab->get(rec, 1)) + "|" + text(tab->get(rec, 2)) + "|";
    std::snprintf(num, sizeof num, "%g|", tab->get(rec, 3).asNumber());
    ours += num;
    Ymd d = ymdFromJulian(tab->get(rec, 4).julianDay());
    std::snprintf(num, sizeof num, "%04d-%02d-%02d|", d.year, d.month, d.day);
    ours += tab->get(rec, 4).julianDay() ? num : "|";
    ours += tab->get(rec, 5).asLogical() ? "T|" : "F|";
    ours += tab->get(rec, 6).asString() + "\n";
  }
  EXPECT_EQ(visible, 588);
  EXPECT_EQ(tab->recordCount(), 600u);
  EXPECT_EQ(ours, out);
}

TEST(Formats, DamagedTablesAreReportedNotRead) {
  TestRuntime t;
  TempDir dir;
  std::string good = dir.file("good.dbf");
  {
    auto tab = Table::create(good, {fd("NAME", 'C', 10), fd("NOTE", 'M')});
    std::string rec = tab->blankRecord();
    tab->put(rec, 1, Value::memo("hello"));
    tab->append(rec);
  }
  std::string bytes, memo;
  {
    std::ifstream f(good, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(f), {});
    std::ifstream m(dir.file("good.fpt"), std::ios::binary);
    memo.assign(std::istreambuf_iterator<char>(m), {});
  }
  // Each error names the file that is damaged: the table or its memo file.
  struct Case {
    const char* what;
    std::function<void(std::string& dbf, std::string& fpt)> damage;
    int error;
    const char* names;
  };
  std::vector<Case> cases = {
      {"truncated header", [](std::string& d, std::string&) { d.resize(20); }, err::TableCorrupted, "bad.dbf"},
      {"truncated records", [](std::string& d, std::string&) { d.resize(d.size() - 8); }, err::TableCorrupted, "bad.dbf"},
      {"header longer than the file", [](std::string& d, std::string&) { d[8] = '\xFF', d[9] = '\x7F'; }, err::TableCorrupted, "bad.dbf"},
      {"wrong record length", [](std::string& d, std::string&) { d[10] = 40; }, err::TableCorrupted, "bad.dbf"},
      {"count past the end", [](std::string& d, std::string&) { d[4] = 9; }, err::TableCorrupted, "bad.dbf"},
      {"unknown type byte", [](std::string& d, std::string&) { d[0] = 0x77; }, err::TableCorrupted, "bad.dbf"},
      {"field width zero", [](std::string& d, std::string&) { d[32 + 16] = 0; }, err::TableCorrupted, "bad.dbf"},
      {"no terminator", [](std::string& d, std::string&) { d[32 + 64] = 'X'; }, err::TableCorrupted, "bad.dbf"},
      {"memo file empty", [](std::string&, std::string& m) { m.clear(); }, err::TableCorrupted, "bad.fpt"},
      {"memo file too short", [](std::string&, std::string& m) { m.resize(100); }, err::TableCorrupted, "bad.fpt"},
      {"memo file cut after its header", [](std::string&, std::string& m) { m.resize(512); }, err::TableCorrupted, "bad.fpt"},
      {"memo block past the end", [](std::string& d, std::string&) { d[d.size() - 5] = 0x7F; }, err::TableCorrupted, "bad.fpt"},
      {"memo length past the end", [](std::string&, std::string& m) { m[512 + 4] = 0x7F; }, err::TableCorrupted, "bad.fpt"},
      {"memo file missing", [](std::string&, std::string& m) { m = "<missing>"; }, err::MemoMissing, "bad.fpt"},
  };
  for (const auto& c : cases) {
    std::string d = bytes, m = memo;
    c.damage(d, m);
    std::ofstream(dir.file("bad.dbf"), std::ios::binary | std::ios::trunc) << d;
    std::remove(dir.file("bad.fpt").c_str());
    if (m != "<missing>") std::ofstream(dir.file("bad.fpt"), std::ios::binary | std::ios::trunc) << m;
    std::string named;
    int e = errorOf([&] {
      try {
        auto tab = Table::open(dir.file("bad.dbf"));
        for (uint32_t r = 1; r <= tab->recordCount(); ++r)
          for (int f = 0; f < tab->fieldCount(); ++f) tab->get(tab->record(r), f);
      } catch (const Error& e) {
        named = e.message();
        throw;
      }
    });
    EXPECT_EQ(e, c.error) << c.what;
    EXPECT_NE(named.find(c.names), std::string::npos) << c.what << ": " << named;
  }
}

TEST(Formats, CodePagesTranslateAndRefuseWhatTheyCannotHold) {
  TestRuntime t;
  TempDir dir;
  struct Case {
    int codePage;
    const char* text;
    const char* bytes;
  };
  std::vector<Case> cases = {{1252, "Zoë €", "Zo\xEB \x80"}, {1251, "Привет", "\xCF\xF0\xE8\xE2\xE5\xF2"},
                             {437, "Füße", "F\x81\xE1" "e"}, {850, "Ñandú", "\xA5" "and\xA3"},
                             {1250, "Łódź", "\xA3\xF3" "d\x9F"},
                             // 857 leaves 0xD5 undefined and puts 'Õ' at 0xE5
                             {857, "Õ", "\xE5"}, {1255, "שלום", "\xF9\xEC\xE5\xED"}};
  for (const auto& c : cases) {
    CreateOptions o;
    o.codePage = c.codePage;
    std::string path = dir.file("cp" + std::to_string(c.codePage) + ".dbf");
    {
      auto tab = Table::create(path, {fd("T", 'C', 10)}, o);
      std::string rec = tab->blankRecord();
      tab->put(rec, 0, Value::text(c.text));
      EXPECT_EQ(std::string(tab->raw(rec.data(), 0)).substr(0, std::strlen(c.bytes)), c.bytes) << c.codePage;
      tab->append(rec);
    }
    auto tab = Table::open(path);
    EXPECT_EQ(tab->codePage(), c.codePage);
    EXPECT_EQ(text(tab->get(tab->record(1), 0)), c.text);
  }
  auto tab = Table::open(dir.file("cp1252.dbf"));
  std::string rec = tab->blankRecord();
  EXPECT_EQ(errorOf([&] { tab->put(rec, 0, Value::text("Привет")); }), err::TextNotInCodePage);

  FieldDef bin = fd("RAW", 'C', 4);
  bin.binary = true;
  auto b = Table::create(dir.file("bin.dbf"), {bin});
  std::string r2 = b->blankRecord();
  b->put(r2, 0, Value::text("\xFF\x01\x80\xE9"));
  EXPECT_EQ(b->get(r2.data(), 0).asString(), "\xFF\x01\x80\xE9") << "binary fields keep their bytes";
}

TEST(Formats, NumbersAreStoredRightAlignedAndRounded) {
  TestRuntime t;
  struct Case {
    double value;
    int width, decimals;
    const char* stored;  // nullptr: numeric overflow
  };
  const Case cases[] = {
      {-1234.5, 9, 2, " -1234.50"}, {0.125, 5, 2, " 0.13"}, {-0.001, 6, 2, "  0.00"}, {5, 3, 0, "  5"},
      {-2.5, 3, 0, " -3"},          {999.995, 6, 2, "1000.0"}, {123456, 5, 0, nullptr}, {1e20, 20, 0, nullptr},
      {0.5, 1, 0, "1"},             {12345678.9, 10, 1, "12345678.9"},
  };
  for (const auto& c : cases) {
    auto tab = Table::cursor("n", {fd("N", 'N', c.width, c.decimals)});
    std::string rec = tab->blankRecord();
    int e = errorOf([&] { tab->put(rec, 0, Value::number(c.value)); });
    if (!c.stored) {
      EXPECT_EQ(e, err::NumericOverflow) << c.value;
      continue;
    }
    EXPECT_EQ(std::string(tab->raw(rec.data(), 0)), c.stored) << c.value;
  }
}

// Every type through every transfer format and back.
TEST(Transfer, CopyToAndAppendFromRoundTrips) {
  TestRuntime t;
  TempDir dir;
  Session& s = session();
  std::vector<FieldDef> all = {fd("NAME", 'C', 12), fd("AMT", 'N', 10, 2), fd("F", 'F', 12, 4), fd("DAY", 'D'), fd("OK", 'L'),
                               fd("I", 'I'), fd("CUR", 'Y'), fd("AT", 'T'), fd("DBL", 'B', 0, 2), fd("NOTE", 'M'), fd("PIC", 'G')};
  WorkArea& src = s.createCursor("src", all);
  auto fill = [&](const char* name, double amt, int day, bool ok, int64_t ms) {
    src.appendBlank();
    src.replace(std::vector<std::pair<int, Value>>{
        {0, Value::text(name)}, {1, Value::number(amt)}, {2, Value::number(amt / 3)}, {3, Value::date(day)},
        {4, Value::logical(ok)}, {5, Value::integer(static_cast<int64_t>(amt))}, {6, Value::currencyFrom(amt)},
        {7, Value::dateTime(ms)}, {8, Value::doubleNumber(amt * 2)}, {9, Value::memo(std::string("memo ") + name)},
        {10, Value::blob("\x01\x02")}});
  };
  fill("Zoë, \"quoted\"", -12.5, julianFromYmd(2020, 1, 2), true, dateTimeFrom(julianFromYmd(2020, 1, 2), 3600000));
  fill("plain", 98765.43, julianFromYmd(1999, 12, 31), false, dateTimeFrom(julianFromYmd(2030, 6, 7), 86399000));
  src.goTo(2), src.deleteRecord();

  struct Case {
    const char* what;
    TransferOptions options;
    bool memos;       // memo fields travel
    bool keepsTypes;  // I, Y, T, B come back as themselves
  };
  TransferOptions dbf, older, sdf, comma, tab, semi;
  older.type = FileType::Older;
  sdf.type = FileType::Sdf;
  comma.type = FileType::Delimited;
  tab.type = FileType::Delimited, tab.separator = '\t';
  semi.type = FileType::Delimited, semi.separator = ';', semi.quote = '\'';
  std::vector<Case> cases = {{"DBF", dbf, true, true}, {"OLDER", older, true, false}, {"SDF", sdf, false, true},
                             {"DELIMITED", comma, false, true}, {"DELIMITED WITH TAB", tab, false, true},
                             {"DELIMITED WITH CHARACTER ;", semi, false, true}};
  int n = 0;
  for (const auto& c : cases) {
    std::string file = dir.file("out" + std::to_string(++n) + (c.options.type == FileType::Dbf || c.options.type == FileType::Older ? ".dbf" : ".txt"));
    s.select(src.number());
    EXPECT_EQ(copyTo(src, file, c.options), 2u) << c.what;
    WorkArea& dst = s.createCursor("dst", all);
    EXPECT_EQ(appendFrom(dst, file, c.options), 2u) << c.what;
    for (uint32_t r = 1; r <= 2; ++r) {
      src.goTo(r), dst.goTo(r);
      for (int f = 0; f < 11; ++f) {
        const FieldDef& d = all[static_cast<size_t>(f)];
        bool memo = d.type == 'M' || d.type == 'G';
        if (memo && !c.memos) continue;
        Value a = src.get(f), b = dst.get(f);
        if (!c.keepsTypes && d.type == 'T') {
          EXPECT_EQ(julianOf(a.millis()), julianOf(b.millis())) << c.what << " keeps the date of a date-time";
        } else if (a.isNumeric()) {
          EXPECT_NEAR(a.asNumber(), b.asNumber(), 1e-9) << c.what << " " << d.name << " " << r;
        } else {
          EXPECT_EQ(a.asString(), b.asString()) << c.what << " " << d.name;
          EXPECT_EQ(a.asInteger(), b.asInteger()) << c.what << " " << d.name;
          EXPECT_EQ(a.asLogical(), b.asLogical()) << c.what << " " << d.name;
        }
      }
    }
    s.close(dst.number());
    if (c.options.type == FileType::Dbf) {
      auto copy = Table::open(file);
      EXPECT_TRUE(Table::deleted(copy->record(2))) << "COPY TO keeps deletion marks";
    }
  }

  // Only the FIELDS named, and the FOR condition.
  TransferOptions some;
  some.fields = {"amt", "name"};
  some.forCond = {"amt > 0", [&] { return src.number(1) > 0; }};
  copyTo(src, dir.file("some.dbf"), some);
  auto part = Table::open(dir.file("some.dbf"));
  ASSERT_EQ(part->fieldCount(), 2);
  EXPECT_EQ(part->fields()[0].name, "AMT");
  ASSERT_EQ(part->recordCount(), 1u);
  EXPECT_EQ(text(part->get(part->record(1), 1)), "plain");
}

// APPEND FROM ... FOR tests each incoming record under the area's own field names, not the record the
// area stands on.
TEST(Transfer, AppendFromForAddsOnlyTheSourceRecordsThatPass) {
  TestRuntime t;
  TempDir dir;
  Session& s = session();
  WorkArea& src = s.createTable(dir.file("src.dbf"), {fd("NAME", 'C', 8), fd("AMT", 'N', 8, 2), fd("NOTE", 'M')});
  for (auto [name, amt, note] : {std::tuple{"a", 5, "keep"}, {"b", 20, "keep"}, {"c", 30, "x marks"}, {"d", 15, "fine"}}) {
    src.appendBlank();
    src.replace(std::vector<std::pair<int, Value>>{{0, Value::text(name)}, {1, Value::number(amt)}, {2, Value::memo(note)}});
  }
  s.close(src.number());
  // Delimited text carries the area's non-memo fields in the area's order: AMT, NAME.
  std::ofstream(dir.file("src.txt"), std::ios::binary) << "5,\"a\"\r\n20,\"b\"\r\n30,\"c\"\r\n15,\"d\"\r\n";

  struct Case {
    FileType type;
    const char* file;
    const char* cond;
    const char* names;  // the names appended, after the record that was there
  };
  const Case cases[] = {
      {FileType::Dbf, "src.dbf", "amt > 10", "zbcd"},
      {FileType::Dbf, "src.dbf", "amt > 10 AND NOT 'x' $ note", "zbd"},
      {FileType::Dbf, "src.dbf", "name = 'q'", "z"},
      {FileType::Delimited, "src.txt", "amt > 10", "zbcd"},
      {FileType::Delimited, "src.txt", "amt < 25 AND name <> 'a'", "zbd"},
  };
  for (const Case& c : cases) {
    // The destination holds its fields in another order, and stands on a record that passes every test.
    WorkArea& dst = s.createCursor("dst", {fd("AMT", 'N', 8, 2), fd("NAME", 'C', 8), fd("NOTE", 'M')});
    dst.appendBlank();
    dst.replace(std::vector<std::pair<int, Value>>{{0, Value::number(100)}, {1, Value::text("z")}});
    s.select(dst.number());
    TransferOptions o;
    o.type = c.type;
    o.forCond = Condition::fromText(c.cond);
    uint32_t added = appendFrom(dst, dir.file(c.file), o);
    std::string names;
    for (dst.goTop(); !dst.eof(); dst.skip()) names += text(dst.get(1));
    EXPECT_EQ(names, c.names) << c.file << " FOR " << c.cond;
    EXPECT_EQ(added + 1, names.size()) << c.cond;
    s.close(dst.number());
  }
}

TEST(Transfer, ArraysBothWays) {
  TestRuntime t;
  Session& s = session();
  WorkArea& c = s.createCursor("c", {fd("A", 'C', 5), fd("M", 'M'), fd("B", 'N', 4), fd("D", 'D')});
  Array rows(2, 4);
  rows.at(1, 1) = Value::text("one"), rows.at(1, 2) = Value::number(1), rows.at(1, 3) = Value::date(julianFromYmd(2020, 1, 1));
  rows.at(2, 1) = Value::text("two"), rows.at(2, 2) = Value::text("22"), rows.at(2, 4) = Value::text("extra column");
  EXPECT_EQ(appendFromArray(c, rows), 2u);
  Array back;
  ASSERT_TRUE(copyToArray(c, back));
  ASSERT_EQ(back.rows(), 2u);
  ASSERT_EQ(back.cols(), 3u) << "memo fields are left out";
  EXPECT_EQ(back.at(1, 1).asString(), "one  ");
  EXPECT_EQ(back.at(1, 3).julianDay(), julianFromYmd(2020, 1, 1));
  EXPECT_EQ(back.at(2, 2).asNumber(), 22) << "text converted for a numeric field";
  EXPECT_FALSE(copyToArray(c, back, {}, {"never", [] { return false; }}));
  EXPECT_EQ(back.rows(), 2u) << "no qualifying record leaves the array alone";
}

}  // namespace
}  // namespace rt
