#include "shell/valtable.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/error.h"
#include "runtime/index/indexes.h"
#include "shell/text.h"
#include "shell/windows.h"
#include "shellfixture.h"

namespace shell {
namespace {

using rt::Value;
using shell::testing::fieldDef;

// The pick-list window as a person would use it: it notes what it showed and picks the entry it is told
// to (or closes without picking).
struct PickPerson {
  int shown = 0;
  int pick = -1;
  int currentShown = -1;
  std::vector<std::string> values;
};
PickPerson person;

class FakePickWindow : public ShellForm {
 public:
  explicit FakePickWindow(std::shared_ptr<ValTablePick> pick) : pick_(std::move(pick)) {}
  void showModal() override {
    ++person.shown;
    person.values = pick_->values();
    person.currentShown = pick_->current();
    if (person.pick >= 0) pick_->choose(person.pick);
  }

 private:
  std::shared_ptr<ValTablePick> pick_;
};

const ClassRegistrar fakeWindow("vxvaltable", "", [](ObjectArgs& args) -> rt::ObjectRef {
  auto logic = formLogic<ValTablePick>(args);
  return logic ? std::make_shared<FakePickWindow>(logic) : nullptr;
});

class ValTableTest : public shell::testing::ShellFixture {
 protected:
  ValTableTest() {
    person = {};
    rt::Session& s = rt::session();
    rt::WorkArea& makes = s.createTable(dir.file("MAKES.DBF"), {fieldDef("make", 'C', 15), fieldDef("country", 'C', 10)});
    for (auto [make, country] : {std::pair{"Volvo", "Sweden"}, {"Ford", "USA"}, {"Audi", "Germany"}, {"BMW", "Germany"}}) {
      makes.appendBlank();
      makes.replace("make", Value::text(make));
      makes.replace("country", Value::text(country));
    }
    rt::IndexOnOptions tag;
    tag.tag = "make";
    rt::indexOn(makes, "UPPER(make)", tag);
    s.close(makes.number());
    // The caller: another table, ordered and on its third row.
    rt::WorkArea& cars = s.createTable(dir.file("CARS.DBF"), {fieldDef("model", 'C', 10)});
    for (const char* model : {"Escort", "A4", "V70", "X5"}) {
      cars.appendBlank();
      cars.replace("model", Value::text(model));
    }
    tag.tag = "model";
    rt::indexOn(cars, "model", tag);
    cars.goTo(3);
    set("fl_val", Value::text(""));
  }

  ValTableArgs args(const char* typed) {
    set("fl_val", Value::text(typed));
    ValTableArgs a;
    a.alias = "Makes";
    a.entryIsVariable = true;
    a.tag = "make";
    a.returnExpression = "make";
    a.listExpression = "make";
    a.entry = "m.fl_val";
    a.file = dir.file("MAKES.DBF");
    return a;
  }
  std::string entry() { return t->names().value("fl_val").asString(); }
};

TEST_F(ValTableTest, AValueTheTagFindsIsValidWithoutAWindow) {
  ASSERT_TRUE(vxvaltbl(args("FORD")));
  EXPECT_EQ(person.shown, 0);
  EXPECT_EQ(entry(), "Ford") << "the return expression on the row found, trimmed";
  rt::Session& s = rt::session();
  EXPECT_EQ(s.current().alias(), "CARS") << "the caller's work area";
  EXPECT_EQ(s.current().order().name(), "MODEL");
  EXPECT_EQ(s.current().recno(), 3u);
  EXPECT_EQ(s.find("vxvaltble"), nullptr) << "the list cursor is closed";
}

TEST_F(ValTableTest, PickingWritesBackAndClosingKeepsWhatWasTyped) {
  struct Case {
    const char* what;
    const char* typed;
    bool listOnly;
    int pick;
    int currentShown;  // the entry the list opens on
    const char* written;
  };
  const Case cases[] = {
      {"list only always shows the list", "Ford", true, 2, 0, "Ford           "},
      {"the row before the place of an unknown value", "C", false, 3, 1, "Volvo          "},
      {"closing without a pick keeps the typed value", "Citroen", false, -1, 1, "Citroen"},
      {"a value after every row opens on the last", "Zastava", false, -1, 3, "Zastava"},
  };
  for (const Case& c : cases) {
    person = {};
    person.pick = c.pick;
    ValTableArgs a = args(c.typed);
    a.listOnly = c.listOnly;
    a.listExpression = "UPPER(make)";
    a.returnExpression = "";
    a.tag = "";
    ASSERT_TRUE(vxvaltbl(a)) << c.what;
    EXPECT_EQ(person.shown, 1) << c.what;
    EXPECT_EQ(person.values, (std::vector<std::string>{"AUDI", "BMW", "FORD", "VOLVO"})) << c.what;
    EXPECT_EQ(person.currentShown, c.currentShown) << c.what;
    // A pick is padded to the width of the list's values (the list expression's column).
    std::string expected = c.written;
    if (c.pick >= 0) expected = person.values[static_cast<size_t>(c.pick)] + std::string(15 - person.values[static_cast<size_t>(c.pick)].size(), ' ');
    EXPECT_EQ(entry(), expected) << c.what;
  }
  EXPECT_EQ(host->status(), "Type the first letters of the value you want.");
}

TEST_F(ValTableTest, ReturnColumnAndTheFilterPromptsWindow) {
  person.pick = 0;
  ValTableArgs a = args("Saab");
  a.returnExpression = "country";
  a.tag = "";
  vxvaltbl(a);
  EXPECT_EQ(entry(), "Germany        ") << "the picked row's return column, as wide as the list's values";

  person = {};
  rt::current().get<OpenWindows>().open({"ASKFILTERS"});
  vxvaltbl(args("Saab"));
  EXPECT_EQ(person.shown, 0) << "no list while the run-time filter prompt is up";
  EXPECT_EQ(entry(), "Saab");
}

TEST_F(ValTableTest, TheListComesFromTheDataItemAndATableFieldTakesThePick) {
  rt::Session& s = rt::session();
  int cars = s.selected();
  s.createCursor("Rpt_Ditem", {fieldDef("rdi_rptexp", 'M', 0), fieldDef("rdi_fldnam", 'C', 48), fieldDef("rdi_srtexp", 'M', 0)});
  rt::WorkArea& item = s.current();
  item.appendBlank();
  item.replace("rdi_rptexp", Value::memo("LOWER(make)"));
  item.replace("rdi_fldnam", Value::text("make"));
  s.select(cars);
  person.pick = 1;
  ValTableArgs a = args("");
  a.entryIsVariable = false;
  a.entry = "model";
  a.listExpression = "";
  a.returnExpression = "";
  a.tag = "";
  vxvaltbl(a);
  EXPECT_EQ(person.values, (std::vector<std::string>{"audi", "bmw", "ford", "volvo"}));
  EXPECT_EQ(s.byAlias("cars").recno(), 3u);
  EXPECT_EQ(s.byAlias("cars").get("model").asString(), "bmw       ") << "the field of the caller's row";
}

TEST_F(ValTableTest, AMissingTableOrEntryChangesNothing) {
  ValTableArgs a = args("Saab");
  a.alias = "Nowhere";
  a.file = dir.file("NOWHERE.DBF");
  EXPECT_TRUE(vxvaltbl(a));
  EXPECT_EQ(host->status(), "Unable to find/open file for validation.");
  EXPECT_EQ(entry(), "Saab");
  a.file = "sales!makes";
  EXPECT_TRUE(vxvaltbl(a)) << "a database that is not there";
  EXPECT_EQ(rt::session().current().alias(), "CARS");

  a.entry = "";
  EXPECT_FALSE(vxvaltbl(a));
  EXPECT_EQ(lastMessage(), "VARREAD() is Empty!");
  set("vxvarread", Value::text("m.fl_val"));
  a = args("Audi");
  a.entry = "";
  EXPECT_TRUE(vxvaltbl(a)) << "the field last edited";
  EXPECT_EQ(person.shown, 0);
}

TEST_F(ValTableTest, ALookupsExpressionsRunNothingElse) {
  struct Case {
    const char* what;
    const char* list;
    const char* ret;
  };
  const Case cases[] = {
      {"a return expression that deletes a file", "make", "rq_killsql(make)"},
      {"a list expression that sets the run's switches", "make + IIF(STARTVXPDF(), '', '')", ""},
      {"a list expression that would be more of the statement", "make FROM makes INTO TABLE written", ""},
      {"a shell procedure with an effect", "make", "VXMESSAG(make)"},
  };
  for (const Case& c : cases) {
    ValTableArgs a = args("Saab");
    a.listExpression = c.list;
    a.returnExpression = c.ret;
    a.tag = "";
    bool refused = false;
    try {
      vxvaltbl(a);
    } catch (const rt::Error&) {
      refused = true;
    }
    EXPECT_TRUE(refused) << c.what;
    EXPECT_EQ(entry(), "Saab") << c.what;
    EXPECT_EQ(rt::session().find("Makes"), nullptr) << c.what << ": the lookup table is not opened";
    EXPECT_EQ(person.shown, 0) << c.what;
  }
  EXPECT_FALSE(t->names().exists("vx_openpdf"));
  EXPECT_FALSE(std::filesystem::exists(dir.file("written.dbf")));
  EXPECT_EQ(host->status(), "");
  // The shell's helpers that only compute are fine in either expression.
  person.pick = 0;
  ValTableArgs a = args("Saab");
  a.listExpression = "Stripquotes(make)";
  a.returnExpression = "stripalias('x.' + country)";
  a.tag = "";
  EXPECT_TRUE(vxvaltbl(a));
  EXPECT_EQ(std::string(text::trimAll(entry())), "Germany");
}

}  // namespace
}  // namespace shell
