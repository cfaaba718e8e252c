// Database containers in the shell: making one current and back (vxsetdb, vxrestdb), database!table names
// in the file finder, the table opener and the lookup check, and containers that are missing or damaged.

#include <gtest/gtest.h>

#include <fstream>

#include "runtime/index/indexes.h"
#include "runtime/table/container.h"
#include "runtime/table/dbf.h"
#include "shell/environment.h"
#include "shell/netuse.h"
#include "shell/valtable.h"
#include "shellfixture.h"

namespace shell {
namespace {

using rt::Value;
using shell::testing::fieldDef;

class ContainersTest : public shell::testing::ShellFixture {
 protected:
  ContainersTest() {
    rt::Session& s = rt::session();
    const int former = s.selected();
    s.select(0);
    rt::WorkArea& makes = s.createTable(dir.file("MAKES.DBF"), {fieldDef("make", 'C', 15)});
    for (const char* make : {"Volvo", "Ford", "Audi"}) {
      makes.appendBlank();
      makes.replace("make", Value::text(make));
    }
    rt::IndexOnOptions tag;
    tag.tag = "make";
    rt::indexOn(makes, "UPPER(make)", tag);
    s.close(makes.number());
    s.close(s.createTable(dir.file("MODELS.DBF"), {fieldDef("model", 'C', 10)}).number());
    s.select(former);
    rt::Container::create(dir.file("SALES.DBC"));
    rt::Container::addTable(dir.file("SALES.DBC"), "makes", dir.file("MAKES.DBF"));
    rt::Container::addTable(dir.file("SALES.DBC"), "models", dir.file("MODELS.DBF"));
    // A view: a row of the container with a statement and no file.
    std::shared_ptr<rt::Table> c = rt::Table::open(dir.file("SALES.DBC"), rt::OpenOptions{true, false});
    std::string rec = c->blankRecord();
    c->put(rec, 0, Value::integer(100));
    c->put(rec, 1, Value::integer(1));
    c->put(rec, 2, Value::text("View"));
    c->put(rec, 3, Value::text("expensive"));
    c->append(rec);
  }

  std::string sales() const { return dir.file("SALES"); }
  std::string current() const {
    const rt::Container* c = rt::containers().current();
    return c ? c->name() : std::string("(none)");
  }
};

TEST_F(ContainersTest, StateTextsOfMakingAContainerCurrentAndBack) {
  const std::string opened = vxsetdb(sales() + ".DBC");
  EXPECT_EQ(opened, ",Was Not Open");
  EXPECT_EQ(current(), "SALES");
  EXPECT_EQ(vxsetdb("!sales!"), "SALES,Was Open") << "\"!\" is dropped and an open container is taken by name";
  const std::string none = vxsetdb("");
  EXPECT_EQ(none, "SALES,");
  EXPECT_EQ(current(), "(none)");
  vxrestdb(none);
  EXPECT_EQ(current(), "SALES") << "the container before the comma is current again";
  vxrestdb("SALES,Was Open");
  EXPECT_NE(rt::containers().find("SALES"), nullptr) << "a container that was open stays open";
  vxrestdb(opened);
  EXPECT_EQ(current(), "(none)");
  EXPECT_EQ(rt::containers().find("SALES"), nullptr) << "what vxsetdb opened is closed";
  EXPECT_TRUE(messages().empty());
}

TEST_F(ContainersTest, MissingAndDamagedContainersGiveAnEmptyStateAndChangeNothing) {
  vxsetdb(sales());
  std::ofstream(dir.file("BROKEN.DBC"), std::ios::binary) << "no table here";
  struct Case {
    std::string name;
    bool noPrompt;
    const char* message;  // the start of what is shown; nullptr: nothing
  };
  const Case cases[] = {
      {dir.file("NOSUCH"), false, "Could not open Database"},
      {dir.file("NOSUCH"), true, nullptr},
      {dir.file("BROKEN"), false, "The database "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host->clearShown();
    EXPECT_EQ(vxsetdb(c.name, "", c.noPrompt), "");
    EXPECT_EQ(current(), "SALES") << "the current container stays";
    if (c.message)
      EXPECT_EQ(lastMessage().substr(0, std::string(c.message).size()), c.message) << lastMessage();
    else
      EXPECT_TRUE(messages().empty());
  }
  EXPECT_NE(lastMessage().find("is not a database"), std::string::npos) << lastMessage();
  std::ifstream in(dir.file("BROKEN.DBC"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "no table here") << "nothing is written";
  EXPECT_FALSE(std::filesystem::exists(dir.file("BROKEN.DCT")));
}

TEST_F(ContainersTest, DatabaseTableNamesFindTheTablesFileAndViewsAreNotOpened) {
  EXPECT_EQ(vxlocfil(sales() + "!makes", "DBF"), dir.file("MAKES.DBF"));
  EXPECT_EQ(vxlocfil(sales() + "!MODELS.DBF"), dir.file("MODELS.DBF"));
  EXPECT_EQ(vxlocfil(sales() + "!expensive", "DBF"), sales() + "!expensive.DBF") << "a view keeps its name";
  EXPECT_EQ(current(), "(none)") << "the container state is restored";
  EXPECT_EQ(rt::containers().find("SALES"), nullptr);
  EXPECT_EQ(vxlocfil(dir.file("NOSUCH") + "!makes", "DBF"), "") << "no container, no file";

  NetUseOptions o;
  o.alias = "m";
  ASSERT_TRUE(vxnetuse(sales() + "!makes", o));
  EXPECT_EQ(rt::session().current().table().path(), dir.file("MAKES.DBF"));
  o.alias = "v";
  EXPECT_FALSE(vxnetuse(sales() + "!expensive", o));
  EXPECT_EQ(lastMessage().substr(0, 30), "A view of a database cannot be");
}

TEST_F(ContainersTest, ALookupAgainstADatabaseTableFindsTheTypedValue) {
  set("fl_val", Value::text("FORD"));
  ValTableArgs a;
  a.alias = "Makes", a.file = sales() + "!makes", a.tag = "make", a.returnExpression = "make";
  a.entryIsVariable = true, a.entry = "m.fl_val";
  ASSERT_TRUE(vxvaltbl(a));
  EXPECT_EQ(t->names().value("fl_val").asString(), "Ford");
  EXPECT_EQ(current(), "(none)");
  EXPECT_EQ(rt::containers().find("SALES"), nullptr) << "the container it opened is closed again";

  // With the container current already, it stays current and open.
  rt::session().close(rt::session().byAlias("Makes").number());
  vxsetdb(sales());
  set("fl_val", Value::text("AUDI"));
  ASSERT_TRUE(vxvaltbl(a));
  EXPECT_EQ(t->names().value("fl_val").asString(), "Audi");
  EXPECT_EQ(current(), "SALES");
}

}  // namespace
}  // namespace shell
