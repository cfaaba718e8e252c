// Work areas over real files: the record pointer, deleted records and filters, writing, structure
// commands and private sessions.

#include "runtime/session/session.h"

#include <gtest/gtest.h>

#include "runtime/error.h"
#include "runtime/fields.h"
#include "runtime/functions.h"
#include "runtime/runtime.h"
#include "runtime/session/structure.h"
#include "tempdir.h"

namespace rt {
namespace {

using testing::errorOf;
using testing::TempDir;

FieldDef fd(const char* name, char type, int width = 0, int dec = 0, bool nullable = false) {
  FieldDef f;
  f.name = name, f.type = type, f.width = width, f.decimals = dec, f.nullable = nullable;
  return f;
}

// A table of n records: ID N(5) = 1..n, NAME C(10) = "Nk".
WorkArea& numbers(Session& s, const std::string& path, int n) {
  WorkArea& a = s.createTable(path, {fd("ID", 'N', 5), fd("NAME", 'C', 10)});
  for (int i = 1; i <= n; ++i) {
    a.appendBlank();
    a.replace(std::vector<std::pair<int, Value>>{{0, Value::number(i)}, {1, Value::text("N" + std::to_string(i))}});
  }
  return a;
}

std::vector<int> visibleIds(WorkArea& a) {
  std::vector<int> ids;
  for (a.goTop(); !a.eof(); a.skip()) ids.push_back(static_cast<int>(a.number(0)));
  return ids;
}

Value call(const char* name, std::vector<Value> values = {}) {
  std::vector<CallArg> args;
  for (auto& v : values) args.push_back(CallArg{v, nullptr, {}});
  return functions().find(name)->fn(args);
}

TEST(Session, PointerHidesDeletedAndFilteredRecordsEverywhere) {
  TestRuntime t;
  TempDir dir;
  Session& s = session();
  WorkArea& a = numbers(s, dir.file("nums.dbf"), 6);
  a.goTo(2), a.deleteRecord();
  a.goTo(5), a.deleteRecord();
  EXPECT_EQ(visibleIds(a), (std::vector<int>{1, 2, 3, 4, 5, 6})) << "SET DELETED OFF shows every record";
  t->sets().deleted = true;
  EXPECT_EQ(visibleIds(a), (std::vector<int>{1, 3, 4, 6}));
  a.setFilter({"id > 1", [&] { return a.number(0) > 1; }});
  EXPECT_EQ(visibleIds(a), (std::vector<int>{3, 4, 6}));

  a.goBottom();
  EXPECT_EQ(a.number(0), 6);
  a.skip(-1);
  EXPECT_EQ(a.number(0), 4);
  a.skip(-5);
  EXPECT_TRUE(a.bof());
  EXPECT_EQ(a.number(0), 3) << "BOF leaves the pointer on the first visible record";
  EXPECT_EQ(errorOf([&] { a.skip(-1); }), err::BeginningOfFile);
  a.goBottom(), a.skip();
  EXPECT_TRUE(a.eof());
  EXPECT_EQ(a.recno(), 7u);
  EXPECT_EQ(errorOf([&] { a.skip(); }), err::EndOfFile);
  a.skip(-1);
  EXPECT_EQ(a.number(0), 6) << "one step back from the end is the last visible record";
  EXPECT_EQ(errorOf([&] { a.goTo(9); }), err::RecordOutOfRange);
  a.goTo(2);
  EXPECT_TRUE(a.deleted()) << "GO n reaches a hidden record";

  a.setFilter({"id > 99", [&] { return a.number(0) > 99; }});
  a.goTop();
  EXPECT_TRUE(a.eof() && a.bof());
}

TEST(Session, LocateContinueAndScopes) {
  TestRuntime t;
  TempDir dir;
  WorkArea& a = numbers(session(), dir.file("nums.dbf"), 10);
  Condition even{"MOD(id,2)=0", [&] { return static_cast<int>(a.number(0)) % 2 == 0; }};
  ASSERT_TRUE(a.locate(even));
  EXPECT_EQ(a.recno(), 2u);
  ASSERT_TRUE(a.continueLocate());
  EXPECT_EQ(a.recno(), 4u);
  a.goTo(5);
  EXPECT_FALSE(a.locate(even, RecordScope::next(1))) << "NEXT 1 looks at record 5 only";
  EXPECT_TRUE(a.locate(even, RecordScope::rest()));
  EXPECT_EQ(a.recno(), 6u);
  EXPECT_FALSE(a.locate({"id > 10", [&] { return a.number(0) > 10; }}));
  EXPECT_TRUE(a.eof());
  EXPECT_FALSE(a.found());
}

TEST(Session, RelationsMoveTheChildWithTheParent) {
  TestRuntime t;
  TempDir dir;
  Session& s = session();
  WorkArea& child = numbers(s, dir.file("child.dbf"), 3);
  s.select(0);
  WorkArea& parent = s.createTable(dir.file("parent.dbf"), {fd("REF", 'N', 3)});
  for (int r : {3, 1, 7}) parent.appendBlank(), parent.replace(0, Value::number(r));
  parent.setRelation({"ref", [&] { return parent.get(0); }}, child.number());
  parent.goTop();
  EXPECT_EQ(child.recno(), 3u);
  parent.skip();
  EXPECT_EQ(child.recno(), 1u);
  EXPECT_EQ(child.get("NAME").asString(), "N1        ");
  parent.skip();
  EXPECT_TRUE(child.eof()) << "no such record: the child stands at its end";
  EXPECT_EQ(errorOf([&] { parent.setRelation({"x", [] { return Value(); }}, parent.number()); }), err::InvalidArgument);
  s.close(child.number());
  EXPECT_TRUE(parent.relations().empty()) << "closing the child ends the relation";
}

TEST(Session, AliasesAreaNumbersAndUseErrors) {
  TestRuntime t;
  TempDir dir;
  Session& s = session();
  numbers(s, dir.file("people.dbf"), 3);
  s.close(s.selected());
  UseOptions shared;
  shared.area = 0;
  WorkArea& a = s.use(dir.file("people"), shared);
  EXPECT_EQ(a.alias(), "PEOPLE");
  EXPECT_EQ(s.select("people"), a.number());
  EXPECT_EQ(s.find("PeOpLe"), &a);
  EXPECT_EQ(errorOf([&] { s.use(dir.file("people.dbf"), shared); }), err::FileInUse) << "twice without AGAIN";
  UseOptions again = shared;
  again.again = true, again.alias = "p2";
  WorkArea& b = s.use(dir.file("people.dbf"), again);
  EXPECT_EQ(b.tablePtr(), a.tablePtr()) << "AGAIN shares the open file";
  b.goTo(3);
  EXPECT_EQ(a.recno(), 1u) << "each area has its own pointer";
  UseOptions clash = shared;
  clash.alias = "P2";
  EXPECT_EQ(errorOf([&] { s.use(dir.file("people.dbf"), clash); }), err::AliasInUse);
  EXPECT_EQ(errorOf([&] { s.select("nosuch"); }), err::AliasNotFound);
  EXPECT_EQ(errorOf([&] { s.use(dir.file("missing.dbf"), shared); }), err::FileNotFound);
  EXPECT_EQ(errorOf([&] { s.use(dir.file("bad[1].dbf"), shared); }), err::InvalidPath);
  EXPECT_EQ(errorOf([&] { a.get("NOFIELD"); }), err::VariableNotFound);

  // The functions answer for the selected area or the one named.
  s.select(b.number());
  EXPECT_EQ(call("RECNO").asNumber(), 3);
  EXPECT_EQ(call("RECNO", {Value::text("people")}).asNumber(), 1);
  EXPECT_EQ(call("RECCOUNT").asNumber(), 3);
  EXPECT_EQ(call("ALIAS").asString(), "P2");
  EXPECT_TRUE(call("USED", {Value::text("people")}).asLogical());
  EXPECT_EQ(call("FIELD", {Value::number(2)}).asString(), "NAME");
  EXPECT_EQ(call("FCOUNT").asNumber(), 2);
  EXPECT_EQ(call("CPDBF").asNumber(), 1252);
  EXPECT_EQ(call("RECSIZE").asNumber(), 16);
  EXPECT_FALSE(call("ISEXCLUSIVE").asLogical());
  EXPECT_TRUE(call("RLOCK", {Value::text("1, ,3"), Value::text("p2")}).asLogical()) << "a list of records";
  EXPECT_TRUE(call("ISRLOCKED", {Value::number(3)}).asLogical());
  EXPECT_FALSE(call("ISRLOCKED", {Value::number(2)}).asLogical());
  EXPECT_EQ(errorOf([&] { call("RLOCK", {Value::text("1,x"), Value::text("p2")}); }), err::InvalidArgument);
  EXPECT_EQ(errorOf([&] { call("RLOCK", {Value::text("9"), Value::text("p2")}); }), err::RecordOutOfRange);
  b.unlock();
  EXPECT_EQ(call("LUPDATE").julianDay(), julianFromYmd(2024, 1, 15)) << "the header date comes from the run's clock";

  UseOptions readOnly;
  readOnly.alias = "ro", readOnly.readOnly = true, readOnly.area = 0;
  s.closeAll();
  WorkArea& r = s.use(dir.file("people.dbf"), readOnly);
  s.select(r.number());
  EXPECT_TRUE(call("ISREADONLY").asLogical());
  EXPECT_EQ(errorOf([&] { r.replace("NAME", Value::text("x")); }), err::ReadOnly);
  EXPECT_EQ(errorOf([&] { r.appendBlank(); }), err::ReadOnly);
}

TEST(Session, FieldScopeReadsTheSelectedAreaAndAliases) {
  TestRuntime t;
  TempDir dir;
  Session& s = session();
  numbers(s, dir.file("one.dbf"), 2).goTo(2);
  FieldScope* scope = t->fieldScope();
  ASSERT_NE(scope, nullptr);
  int id = scope->bind("", "id");
  int other = scope->bind("ONE", "NAME");
  ASSERT_GE(id, 0);
  EXPECT_EQ(scope->read(id).asNumber(), 2);
  EXPECT_EQ(scope->read(other).asString(), "N2        ");
  EXPECT_EQ(scope->bind("", "nope"), -1);
  EXPECT_EQ(scope->bind("ghost", "id"), -1);
  uint64_t g = scope->generation();
  s.select(0);
  EXPECT_NE(scope->generation(), g) << "selecting another area invalidates bindings";
}

TEST(Session, ReplaceDeleteRecallPackAndZap) {
  TestRuntime t;
  TempDir dir;
  Session& s = session();
  WorkArea& a = s.createTable(dir.file("t.dbf"), {fd("N", 'N', 6, 2), fd("NOTE", 'M'), fd("WHEN", 'T', 0, 0, true)});
  for (int i = 1; i <= 4; ++i) {
    a.appendBlank();
    a.replace("N", Value::number(i * 1.5));
    a.replace("NOTE", Value::memo(std::string(static_cast<size_t>(100 * i), static_cast<char>('a' + i))));
  }
  EXPECT_TRUE(a.get("WHEN").isNull()) << "a new nullable field starts null";
  EXPECT_EQ(errorOf([&] { a.replace("N", Value::number(1234.5)); }), 0) << "fewer decimals when the whole part needs them";
  EXPECT_EQ(a.get("N").asNumber(), 1234.5);
  EXPECT_EQ(errorOf([&] { a.replace("N", Value::number(1234567)); }), err::NumericOverflow);
  EXPECT_EQ(errorOf([&] { a.replace("N", Value::text("x")); }), err::DataTypeMismatch);
  EXPECT_EQ(errorOf([&] { a.replace("N", Value::null(Type::Number)); }), err::NullNotAllowed);
  a.goTo(1), a.deleteRecord();
  a.goTo(3), a.deleteRecord(), a.recall();
  a.goTo(2), a.deleteRecord();
  a.pack();
  ASSERT_EQ(a.table().recordCount(), 2u);
  a.goTop();
  EXPECT_EQ(a.get("N").asNumber(), 4.5);
  EXPECT_EQ(a.get("NOTE").asString(), std::string(300, 'd')) << "memos move with their records";
  a.skip();
  EXPECT_EQ(a.get("NOTE").asString().size(), 400u);
  a.zap();
  EXPECT_EQ(a.table().recordCount(), 0u);
  EXPECT_TRUE(a.eof());

  // After closing, the packed files open as they were left.
  std::string path = a.table().path();
  s.close(a.number());
  UseOptions o;
  WorkArea& b = s.use(path, o);
  EXPECT_EQ(b.table().recordCount(), 0u);
}

TEST(Session, ScatterGatherToNamesAndArrays) {
  TestRuntime t;
  TempDir dir;
  WorkArea& a = numbers(session(), dir.file("n.dbf"), 2);
  a.goTo(1);
  a.scatterToNames();
  EXPECT_EQ(t->names().value("NAME").asString(), "N1        ");
  t->names().assign("NAME", Value::text("changed"));
  a.goTo(2);
  a.gatherFromNames();
  EXPECT_EQ(a.get("NAME").asString(), "changed   ");
  EXPECT_EQ(a.get("ID").asNumber(), 1) << "every field came from the names";
  Array arr = a.scatterToArray({"id"});
  ASSERT_EQ(arr.size(), 1u);
  arr.at(1) = Value::number(7);
  a.gatherFromArray(arr, {"id"});
  EXPECT_EQ(a.get("ID").asNumber(), 7);
  Array blank = a.scatterToArray({}, false, true);
  EXPECT_EQ(blank.at(2).asString(), std::string(10, ' '));
}

TEST(Session, StructureListingCopyStructureCreateFromAndAddColumn) {
  TestRuntime t;
  TempDir dir;
  Session& s = session();
  FieldDef auto_ = fd("KEY", 'I');
  auto_.autoNext = 10, auto_.autoStep = 5;
  WorkArea& a = s.createTable(dir.file("src.dbf"), {auto_, fd("AMT", 'Y', 0, 0, true), fd("NAME", 'C', 12)});
  a.appendBlank(), a.appendBlank();
  EXPECT_EQ(a.get("KEY").asInteger(), 15) << "autoincrement counts from the header's next value";
  Array l = fieldListing(a.table());
  ASSERT_EQ(l.rows(), 3u);
  ASSERT_EQ(l.cols(), 18u);
  EXPECT_EQ(l.at(2, 2).asString(), "Y");
  EXPECT_TRUE(l.at(2, 5).asLogical());
  EXPECT_EQ(l.at(1, 17).asNumber(), 20);
  EXPECT_EQ(l.at(1, 18).asNumber(), 5);
  std::vector<CallArg> byName{CallArg{Value(), nullptr, "laf"}};
  EXPECT_EQ(functions().find("AFIELDS")->fn(byName).asNumber(), 3);
  EXPECT_EQ(t->names().array("laf").at(3, 1).asString(), "NAME") << "AFIELDS fills the array it is given by name";

  copyStructureExtended(a, dir.file("st.dbf"));
  s.select(0);
  CreateOptions older;
  older.version = DbfVersion::Older;
  EXPECT_EQ(errorOf([&] { createFrom(s, dir.file("old.dbf"), dir.file("st.dbf"), older); }), err::InvalidArgument)
      << "the older format cannot hold I and Y fields";
  WorkArea& made = createFrom(s, dir.file("made.dbf"), dir.file("st.dbf"));
  Array l2 = fieldListing(made.table());
  for (size_t r = 1; r <= 3; ++r)
    for (size_t c = 1; c <= 6; ++c) EXPECT_TRUE(l.at(r, c).identical(l2.at(r, c))) << r << "," << c;

  a.replace("NAME", Value::text("kept"));
  addColumn(a, fd("EMAIL", 'C', 100));
  EXPECT_EQ(errorOf([&] { addColumn(a, fd("EMAIL", 'C', 5)); }), err::InvalidArgument) << "duplicate name";
  ASSERT_EQ(a.table().fieldCount(), 4);
  a.goBottom();
  EXPECT_EQ(a.get("NAME").asString(), "kept        ");
  EXPECT_EQ(a.get("EMAIL").asString(), std::string(100, ' '));
  EXPECT_EQ(a.table().recordCount(), 2u);

  UseOptions shared;
  shared.alias = "again_shared";
  s.close(made.number());
  WorkArea& sh = s.use(dir.file("made.dbf"), shared);
  EXPECT_EQ(errorOf([&] { addColumn(sh, fd("X", 'L')); }), err::NotExclusive);
  EXPECT_EQ(errorOf([&] { Table::create(dir.file("made.dbf"), {fd("X", 'L')}); }), err::FileInUse)
      << "a table open elsewhere is not made again over itself";
  EXPECT_EQ(Table::open(dir.file("made.dbf"))->fieldCount(), 3) << "the file is as it was";
}

TEST(Session, PrivateSessionsKeepTheirOwnAreas) {
  TestRuntime t;
  TempDir dir;
  auto& all = t->get<DataSessions>();
  numbers(session(), dir.file("a.dbf"), 1);
  session().closeAll();
  session().use(dir.file("a.dbf"), {});
  int id = all.openPrivate();
  EXPECT_EQ(session().find("a"), nullptr) << "a private session starts empty";
  UseOptions o;
  session().use(dir.file("a.dbf"), o);
  EXPECT_NE(session().find("A"), nullptr) << "the same file is free to open in another session";
  all.close(id);
  EXPECT_EQ(all.currentId(), 1);
  EXPECT_NE(session().find("a"), nullptr);
  EXPECT_EQ(errorOf([&] { all.close(1); }), err::InvalidArgument);
}

TEST(Cursor, SpillsToATemporaryFileAndKeepsEveryRecord) {
  TestRuntime t;
  Session& s = session();
  WorkArea& c = s.createCursor("big", {fd("ID", 'I'), fd("TXT", 'C', 100), fd("M", 'M')}, 4096);
  for (int i = 1; i <= 200; ++i) {
    c.appendBlank();
    c.replace(std::vector<std::pair<int, Value>>{{0, Value::integer(i)}, {1, Value::text("row " + std::to_string(i))}});
    if (i % 50 == 0) c.replace(2, Value::memo(std::string(3000, 'm')));
  }
  EXPECT_TRUE(c.table().isCursor());
  int sum = 0;
  for (c.goTop(); !c.eof(); c.skip()) sum += static_cast<int>(c.get(0).asInteger());
  EXPECT_EQ(sum, 200 * 201 / 2);
  c.goTo(150);
  EXPECT_EQ(c.get(1).asString().substr(0, 7), "row 150");
  EXPECT_EQ(c.get(2).asString(), std::string(3000, 'm'));
  c.goTo(1), c.deleteRecord();
  c.pack();
  EXPECT_EQ(c.table().recordCount(), 199u);
  EXPECT_EQ(call("DBF").asString(), "BIG");
}

}  // namespace
}  // namespace rt
