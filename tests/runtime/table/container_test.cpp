// Database containers: what the run time writes is a table that another reader (python3-dbfread) sees
// as the container's object rows, what it reads resolves a table to its file, and a damaged container is
// refused whole.

#include "runtime/table/container.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "runtime/error.h"
#include "runtime/runtime.h"
#include "runtime/table/dbf.h"
#include "../../support/programs.h"
#include "tempdir.h"

namespace rt {
namespace {

using testing::errorOf;
using testing::TempDir;
using testing::fieldDef;

class ContainerTest : public ::testing::Test {
 protected:
  ContainerTest() {
    std::filesystem::create_directory(dir.file("data"));
    Table::create(dir.file("data/cars.dbf"), {fieldDef("MAKE", 'C', 15), fieldDef("PRICE", 'N', 8)});
    Table::create(dir.file("MAKERS.DBF"), {fieldDef("NAME", 'C', 20)});
    Container::create(dir.file("SALES.DBC"));
    Container::addTable(dir.file("SALES.DBC"), "Cars", dir.file("data/cars.dbf"));
    Container::addTable(dir.file("SALES.DBC"), "makers", dir.file("MAKERS.DBF"));
  }

  TempDir dir;
  TestRuntime t;
};

TEST_F(ContainerTest, WrittenContainerIsATableOfObjectRowsThatAnotherReaderReads) {
  // The memo file of a container has its own extension, which the reader does not look for.
  const std::string out = kvtest::runPythonIn(dir.path(), R"(
import dbfread
for r in dbfread.DBF('SALES.DBC', ignore_missing_memofile=True):
  print(r['OBJECTID'], r['PARENTID'], r['OBJECTTYPE'].strip(), r['OBJECTNAME'].strip())
)").output;
  EXPECT_EQ(out,
            "1 1 Database Database\n2 1 Database TransactionLog\n3 1 Database StoredProceduresSource\n"
            "4 1 Database StoredProceduresObject\n5 1 Database StoredProceduresDependencies\n"
            "6 1 Table cars\n7 6 Field make\n8 6 Field price\n9 1 Table makers\n10 9 Field name\n");

  std::shared_ptr<Container> c = Container::read(dir.file("SALES.DBC"));
  EXPECT_EQ(c->name(), "SALES");
  EXPECT_EQ(c->tables(), (std::vector<std::string>{"cars", "makers"}));
  EXPECT_EQ(c->tableFile("CARS"), dir.file("data/cars.dbf")) << "relative to the container's folder";
  EXPECT_EQ(c->tableFile("Makers"), dir.file("MAKERS.DBF"));
  EXPECT_EQ(c->tableFile("nosuch"), std::nullopt);
  EXPECT_FALSE(c->hasView("cars"));
  // Each table's header names the container it belongs to.
  EXPECT_EQ(Table::open(dir.file("data/cars.dbf"))->backlink(), "../SALES.DBC");
  EXPECT_EQ(Table::open(dir.file("MAKERS.DBF"))->backlink(), "SALES.DBC");

  EXPECT_EQ(errorOf([&] { Container::addTable(dir.file("SALES.DBC"), "CARS", dir.file("MAKERS.DBF")); }),
            err::NotADatabase)
      << "a second object of one name";
  EXPECT_EQ(errorOf([&] { Container::create(dir.file("SALES.DBC")); }), err::FileExists);
}

TEST_F(ContainerTest, OpenContainersAndTheCurrentOne) {
  Containers& open = containers();
  EXPECT_EQ(open.current(), nullptr);
  Container& sales = open.open(dir.file("SALES.DBC"));
  EXPECT_EQ(open.current(), &sales);
  EXPECT_EQ(&open.open(dir.file("sales.dbc")), &sales) << "a container opens once, its file in any letter case";
  EXPECT_EQ(open.find("sales"), &sales);
  EXPECT_TRUE(open.setCurrent(""));
  EXPECT_EQ(open.current(), nullptr);
  EXPECT_FALSE(open.setCurrent("other"));
  EXPECT_TRUE(open.setCurrent("SALES"));
  open.close("Sales");
  EXPECT_EQ(open.current(), nullptr);
  EXPECT_EQ(open.find("sales"), nullptr);
  EXPECT_EQ(errorOf([&] { open.open(dir.file("NOSUCH.DBC")); }), err::FileNotFound);
}

TEST_F(ContainerTest, DamagedContainersAreRefusedWhole) {
  const std::string good = dir.file("SALES.DBC");
  auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  auto write = [](const std::string& path, const std::string& b) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(b.data(), static_cast<std::streamsize>(b.size()));
  };
  // A container whose table rows hang below another table.
  const std::string orphan = dir.file("ORPHAN.DBC");
  Container::create(orphan);
  {
    std::shared_ptr<Table> tb = Table::open(orphan, OpenOptions{true, false});
    std::string rec = tb->blankRecord();
    tb->put(rec, 0, Value::integer(6));
    tb->put(rec, 1, Value::integer(4));
    tb->put(rec, 2, Value::text("Table"));
    tb->put(rec, 3, Value::text("lost"));
    tb->append(rec);
  }
  // A property that claims more bytes than its memo holds: the length of the first entry of "cars" is
  // raised in the memo file.
  const std::string longProp = dir.file("LONGPROP.DBC");
  std::filesystem::copy_file(good, longProp);
  {
    std::string memo = bytes(dir.file("SALES.DCT"));
    const size_t at = memo.find(std::string("data/cars.dbf"));
    ASSERT_NE(at, std::string::npos);
    memo[at - 7 + 1] = '\x7f';  // the second byte of the entry's length
    write(dir.file("LONGPROP.DCT"), memo);
  }
  // Without its memo file, and a table that is no container.
  const std::string noMemo = dir.file("NOMEMO.DBC");
  std::filesystem::copy_file(good, noMemo);
  const std::string plain = dir.file("PLAIN.DBC");
  std::filesystem::copy_file(dir.file("MAKERS.DBF"), plain);
  const std::string text = dir.file("TEXT.DBC");
  write(text, "not a table at all");
  for (const std::string& path : {orphan, longProp, noMemo, plain, text}) {
    SCOPED_TRACE(path);
    const std::string before = bytes(path);
    EXPECT_EQ(errorOf([&] { Container::read(path); }), err::NotADatabase);
    EXPECT_EQ(errorOf([&] { containers().open(path); }), err::NotADatabase);
    EXPECT_EQ(containers().current(), nullptr);
    EXPECT_EQ(bytes(path), before) << "reading writes nothing";
  }
}

}  // namespace
}  // namespace rt
