// The table-backed collection and the record object over a small table of five rows.

#include "model/vkelinfo.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fixtures.h"
#include "model/codes.h"
#include "model/sitem.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/expr.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/value/date.h"

namespace model {
namespace {

using namespace model::testing;

// Five records in record order A..E. The key array lists them as the loader would, with a description and
// a type column; the key of row n is the record's code padded to the field's width.
class CollectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::current().sets().deleted = true;
    path = dir.file("ITEMS.DBF");
    makeTable(path, "ITEMS", {field("code", 'C', 10), field("descr", 'C', 30), field("kind", 'C', 10)},
              {{{"code", text("AAA")}, {"descr", text("First")}, {"kind", text("plain")}},
               {{"code", text("ABC")}, {"descr", text("Second")}, {"kind", text("special")}},
               {{"code", text("CCC")}, {"descr", text("ggg")}, {"kind", text("plain")}},
               {{"code", text("DDD")}, {"descr", text("Fourth")}, {"kind", text("plain")}},
               {{"code", text("GGG")}, {"descr", text("Fifth")}, {"kind", text("plain")}}});
    rt::session().select(0);  // the caller's own, empty, work area
    caller = rt::session().selected();
    coll->Init("ITEMS", nullptr);
    ASSERT_EQ(coll->loadInfo("code,descr,kind", "code"), 5);
  }

  // The code field of an item.
  static std::string code(const rt::ObjectRef& item) {
    rt::Value v;
    EXPECT_TRUE(item && item->getProperty("code", v));
    return std::string(rt::chars::trimRight(v.asString()));
  }

  rt::TestRuntime run;
  TempDir dir;
  std::string path;
  int caller = 0;
  std::shared_ptr<vkelinfo> coll = std::make_shared<vkelinfo>();
};

TEST_F(CollectionTest, SelectingRowsCachesTheirObjectsAndKeepsTheCallersTable) {
  EXPECT_EQ(coll->Count(), 5u);
  EXPECT_EQ(coll->SetIndex(2), code::Ok);
  rt::ObjectRef second = coll->SelectedItem();
  EXPECT_EQ(code(second), "ABC");
  EXPECT_EQ(rt::session().selected(), caller);
  EXPECT_EQ(coll->SetIndex(3), code::Ok);
  EXPECT_EQ(coll->SetIndex(2), code::Ok);
  EXPECT_EQ(coll->SelectedItem(), second);  // the same object, not a new copy
  EXPECT_EQ(coll->SelectedKey().asString(), "ABC       ");

  // Beyond the key array: -2000 and the selection as it was.
  EXPECT_EQ(coll->SetIndex(6), code::InvalidIndex);
  EXPECT_EQ(coll->GetIndex(), 2u);
  EXPECT_EQ(coll->SelectedItem(), second);

  vkelinfo empty;
  empty.Init("ITEMS", nullptr);
  EXPECT_EQ(empty.SetIndex(1), code::InvalidIndex);
  EXPECT_EQ(empty.Count(), 0u);
  EXPECT_EQ(empty.Items(num(1)), nullptr);
  EXPECT_EQ(empty.SelectedKey().asString(), "");

  vkelinfo closed;
  closed.Init("NOSUCH", nullptr);
  closed.setInfo({{text("AAA")}});
  EXPECT_EQ(closed.SetIndex(1), code::NoIndexKey);
}

TEST_F(CollectionTest, FindSearchesKeysFirstThenEachFurtherColumn) {
  // Row 3's description is row 5's key.
  struct Case {
    const char* text;
    bool found;
    size_t row;
  } cases[] = {
      {"abc", true, 2},      // any case, the stored key padded with blanks
      {"ggg  ", true, 5},    // a key wins over a description that reads the same
      {"Fourth", true, 4},   // no key matches: the description column
      {"special", true, 2},  // only the type column
      {"nothing", false, 4}, {"", false, 4},
  };
  for (const Case& c : cases) {
    coll->SetIndex(4);
    EXPECT_EQ(coll->Find(c.text), c.found) << c.text;
    EXPECT_EQ(coll->GetIndex(), c.row) << c.text;
  }
  EXPECT_EQ(code(coll->Items(text("aaa"))), "AAA");
  EXPECT_EQ(coll->Items(text("")), nullptr);
  EXPECT_EQ(coll->Items(num(0)), nullptr);
  EXPECT_EQ(coll->Items(flag(false)), nullptr);
}

TEST_F(CollectionTest, KeysMatchAsStoredBeforeTrailingBlanksAreIgnored) {
  // A key array written without the padding still finds its record; a record whose key changed is gone.
  coll->setInfo({{text("CCC")}, {text("ZZZ")}});
  EXPECT_EQ(coll->SetIndex(1), code::Ok);
  EXPECT_EQ(code(coll->SelectedItem()), "CCC");
  EXPECT_EQ(coll->SetIndex(2), code::KeyNotFound);
  EXPECT_EQ(coll->SelectedItem(), nullptr);
  EXPECT_EQ(coll->GetIndex(), 2u);
  EXPECT_EQ(coll->Items(num(2)), nullptr);
}

TEST_F(CollectionTest, DeleteRemovesRowAndCachedObjectTogetherAndResetsTheSelection) {
  coll->SetIndex(3);
  rt::ObjectRef third = coll->SelectedItem();
  coll->SetIndex(2);
  rt::ObjectRef second = coll->SelectedItem();

  EXPECT_EQ(coll->Delete(), code::Ok);
  EXPECT_EQ(coll->Count(), 4u);
  EXPECT_EQ(coll->GetIndex(), 0u);
  EXPECT_EQ(coll->SelectedItem(), nullptr);
  EXPECT_EQ(coll->aItems().at(1), third);  // the former row 3 with its own object
  EXPECT_EQ(coll->Info().at(1).at(0).asString(), "CCC       ");
  EXPECT_EQ(coll->Delete(), code::NoIndexKey);  // nothing selected: the next record stays
  EXPECT_EQ(code(second), "ABC");               // a held object is still a whole object

  // The record is gone from the table: only four are seen.
  rt::WorkArea* items = rt::session().find("ITEMS");
  EXPECT_EQ(rt::session().selected(), items->number());  // Delete leaves the collection's table current
  int seen = 0;
  for (items->goTop(); !items->eof(); items->skip(1)) ++seen;
  EXPECT_EQ(seen, 4);
  EXPECT_EQ(code(coll->Items(num(2))), "CCC");
  EXPECT_EQ(coll->Items(num(2)), third);
}

TEST_F(CollectionTest, DeleteOfARecordAnotherProcessDeletedFindsNoRecord) {
  coll->SetIndex(4);
  pid_t pid = fork();
  if (pid == 0) {
    int status = 1;
    try {
      auto t = rt::Table::open(path);
      std::string rec(t->record(4), static_cast<size_t>(t->recordLength()));
      rec[0] = '*';
      t->writeRecord(4, rec);
      status = 0;
    } catch (...) {
    }
    _exit(status);
  }
  int status = -1;
  waitpid(pid, &status, 0);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(coll->Delete(), code::KeyNotFound);
  EXPECT_EQ(coll->Count(), 5u);
}

TEST_F(CollectionTest, FirstAndNextSelectTheRowOfTheRecordReached) {
  // The key array in another order than the records: row n is not record n.
  coll->setInfo({{text("GGG       ")}, {text("DDD       ")}, {text("AAA       ")}, {text("ABC       ")}});
  std::vector<std::string> walked;
  for (int r = coll->First(); r == 0 && !coll->Eof(); r = coll->Next())
    walked.push_back(coll->SelectedItem() ? code(coll->SelectedItem()) : "-");
  EXPECT_EQ(walked, (std::vector<std::string>{"AAA", "ABC", "-", "DDD", "GGG"}));

  // Under the table's own filter, while the caller's work area is the selected one.
  rt::session().find("ITEMS")->setFilter(rt::Condition::fromText("kind = 'plain'"));
  walked.clear();
  for (int r = coll->First(); r == 0 && !coll->Eof(); r = coll->Next())
    walked.push_back(coll->SelectedItem() ? code(coll->SelectedItem()) : "-");
  EXPECT_EQ(walked, (std::vector<std::string>{"AAA", "-", "DDD", "GGG"}));
  EXPECT_EQ(coll->Next(), -1);
  EXPECT_EQ(coll->GetIndex(), 0u);
  EXPECT_EQ(rt::session().selected(), caller);
}

TEST_F(CollectionTest, GetListQueriesUnderTheTablesOwnFilter) {
  rt::session().find("ITEMS")->setFilter(rt::Condition::fromText("kind = 'plain'"));
  rt::current().sets().engineBehavior = 90;
  EXPECT_EQ(coll->GetList("code", "1", "code = 'ABC' OR code = 'GGG'"), 1);
  EXPECT_EQ(rt::chars::trimRight(coll->aRetList().at(1, 1).asString()), "GGG");
  EXPECT_EQ(coll->GetList("DISTINCT kind", "", ""), 1);
  EXPECT_EQ(rt::current().sets().engineBehavior, 90);
  EXPECT_EQ(rt::session().selected(), caller);

  // A field list the engine cannot run: no rows, one empty element.
  EXPECT_EQ(coll->GetList("nosuchfield", "", ""), 0);
  EXPECT_EQ(coll->aRetList().size(), 1u);
  EXPECT_EQ(coll->aRetList().at(1).type(), rt::Type::Logical);

  EXPECT_EQ(coll->GetList("code,descr", "code", "", "XML"), 4);
  const std::string& xml = coll->XML();
  size_t rows = 0;
  for (size_t at = xml.find("<code>"); at != std::string::npos; at = xml.find("<code>", at + 1)) ++rows;
  EXPECT_EQ(rows, 4u);
  EXPECT_EQ(xml.find("schema"), std::string::npos);
  EXPECT_NE(xml.find("<descr>Fifth</descr>"), std::string::npos);

  vkelinfo tableless;
  EXPECT_EQ(tableless.GetList("code"), -1);
}

TEST_F(CollectionTest, ItemsUpdateTheirOwnRecordAndNewItemsAreAppended) {
  coll->SetIndex(2);
  auto item = std::dynamic_pointer_cast<sitem>(coll->SelectedItem());
  ASSERT_TRUE(item);
  item->setAlias("ITEMS");
  rt::WorkArea* items = rt::session().find("ITEMS");
  items->goTo(5);  // the table moved on since the item was read
  item->setProperty("descr", text("Changed"));
  EXPECT_TRUE(item->Update());
  items->goTo(2);
  EXPECT_EQ(rt::chars::trimRight(items->get("descr").asString()), "Changed");
  items->goTo(5);
  EXPECT_EQ(rt::chars::trimRight(items->get("descr").asString()), "Fifth");

  // A new item starts as a copy of the current record but is stored as a record of its own.
  rt::session().select(items->number());
  items->goTo(3);
  rt::Value made = coll->AddItem();
  ASSERT_EQ(made.type(), rt::Type::Object);
  auto added = std::dynamic_pointer_cast<sitem>(made.asObject());
  EXPECT_TRUE(added->lAdding());
  EXPECT_EQ(added->nRec(), 0u);
  EXPECT_EQ(code(added), "CCC");
  added->setAlias("ITEMS");
  added->setProperty("code", text("NEW"));
  EXPECT_TRUE(added->Update());
  EXPECT_EQ(added->nRec(), 6u);
  EXPECT_FALSE(added->lAdding());
  items->goTo(3);
  EXPECT_EQ(rt::chars::trimRight(items->get("code").asString()), "CCC");
  items->goTo(6);
  EXPECT_EQ(rt::chars::trimRight(items->get("code").asString()), "NEW");
  EXPECT_EQ(rt::chars::trimRight(items->get("descr").asString()), "ggg");

  sitem loose;  // no table of its own
  EXPECT_FALSE(loose.Update());
}

TEST_F(CollectionTest, GetValueReadsAFieldBeforeANamedValue) {
  coll->SetIndex(1);
  auto item = std::dynamic_pointer_cast<sitem>(coll->SelectedItem());
  item->setAlias("ITEMS");
  rt::current().names().declarePublic("descr");
  rt::current().names().assign("descr", text("named"));
  rt::current().names().declarePublic("other");
  rt::current().names().assign("other", num(7));
  EXPECT_EQ(rt::chars::trimRight(item->GetValue("descr").asString()), "First");
  EXPECT_EQ(item->GetValue("other").asNumber(), 7);
  EXPECT_EQ(item->GetValue("1+1").asString(), "");
  EXPECT_EQ(item->GetValue("").asString(), "");
}

TEST_F(CollectionTest, ScriptsReachCollectionsAndItemsByName) {
  rt::current().names().declarePublic("loItems");
  rt::current().names().assign("loItems", rt::Value::object(coll));
  EXPECT_EQ(rt::evaluate("loItems.Count").asNumber(), 5);
  EXPECT_EQ(rt::chars::trimRight(rt::evaluate("loItems.Items(4).descr").asString()), "Fourth");
  EXPECT_EQ(rt::evaluate("loItems.Index").asNumber(), 4);
  EXPECT_EQ(rt::evaluate("loItems.SetIndex(9)").asNumber(), code::InvalidIndex);
  EXPECT_TRUE(rt::evaluate("ISNULL(loItems.Items(''))").asLogical());
}

}  // namespace
}  // namespace model
