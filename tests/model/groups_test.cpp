// The request folders: the root rule, the parent rule, storing folders and renaming their children.

#include "model/groups.h"

#include <gtest/gtest.h>

#include "fixtures.h"
#include "model/codes.h"
#include "runtime/expr/chars.h"
#include "runtime/session/session.h"

namespace model {
namespace {

using namespace model::testing;

// The first pair of fields names the parent and its key, the second the folder's own name and key.
// A folder directly under the root has level 0 and the parent key "Requests".
Row folder(const char* parent, const char* parentKey, const char* name, int level, const char* key, int order) {
  return {{"grp_name", text(parent)}, {"grp_nkey", text(parentKey)}, {"grp_child", text(name)},
          {"grp_level", num(level)},  {"grp_ckey", text(key)},       {"grp_sibord", num(order)}};
}

class FolderTest : public ::testing::Test {
 protected:
  // Rows get record numbers in the order given: Sales 2004 is 1, Sales 2, Deeper 3, North 4 and
  // Deep 5. Deeper stands before its parent Deep, so record order alone can't produce the expected
  // list. Tests below rely on these numbers.
  void SetUp() override {
    // "Sales 2004" comes first in the table: a parent looked up by "Sales" must not take it.
    makeTable(dir.file("groups.dbf"), "_VXGRPS", fieldsOf(systables::folderTable()),
              {folder("Requests Root", "Requests", "Sales 2004", 0, "K00000001", 1),
               folder("Requests Root", "Requests", "Sales", 0, "K00000002", 3),
               folder("Deep", "K00000004", "Deeper", 3, "K00000005", 1),
               folder("Sales", "K00000002", "North", 1, "K00000003", 1),
               folder("North", "K00000003", "Deep", 2, "K00000004", 1)});
    groups->Init("_VXGRPS", nullptr);
  }
  std::shared_ptr<ogroup> selected() { return std::dynamic_pointer_cast<ogroup>(groups->SelectedItem()); }
  rt::WorkArea& table() { return *rt::session().find("_VXGRPS"); }
  // Moves the table to `rec` and leaves it there, which later checks can depend on. Trailing
  // blanks that pad the stored text are cut before comparing.
  std::string field(uint32_t rec, const char* name) {
    table().goTo(rec);
    return std::string(rt::chars::trimRight(table().get(name).asString()));
  }

  rt::TestRuntime run;
  TempDir dir;
  std::shared_ptr<vogroups> groups = std::make_shared<vogroups>();
};

TEST_F(FolderTest, TheRootIsANewReadOnlyObjectOnEverySelection) {
  // Five stored folders and the root, which has no row of its own, make six.
  EXPECT_EQ(groups->loadgroups(), 6);
  ASSERT_EQ(groups->Count(), 6u);
  std::vector<std::string> order;
  // The expected list puts each folder right before its descendants, and siblings by grp_sibord:
  // Sales 2004 (1) comes before Sales (3), then North, Deep and Deeper follow down the branch.
  for (const KeyRow& r : groups->Info()) order.emplace_back(rt::chars::trimRight(r[1].asString()));
  EXPECT_EQ(order, (std::vector<std::string>{"Requests Root", "Sales 2004", "Sales", "North", "Deep", "Deeper"}));

  ASSERT_EQ(groups->SetIndex(1), code::Ok);
  auto root = selected();
  ASSERT_TRUE(root);
  EXPECT_TRUE(root->ReadOnly);
  EXPECT_EQ(root->GroupName, "Requests");
  EXPECT_EQ(root->ParentGroup, "Requests Root");
  EXPECT_EQ(root->ParentKey, "Requests");
  EXPECT_EQ(root->update(), code::RootReadOnly);
  ASSERT_EQ(groups->SetIndex(1), code::Ok);
  // `root` still holds the first object, so its address can't be reused and the inequality proves
  // that a second one was made.
  EXPECT_NE(selected(), root);
  auto byName = std::dynamic_pointer_cast<ogroup>(groups->Items(text("Requests Root")));
  ASSERT_TRUE(byName);
  EXPECT_TRUE(byName->ReadOnly);

  // A folder deleted since the load also selects a root.
  table().goTo(2);
  table().deleteRecord();
  ASSERT_EQ(groups->SetIndex(3), code::Ok);
  EXPECT_TRUE(selected()->ReadOnly);
  // A stored folder reads its row.
  ASSERT_EQ(groups->SetIndex(4), code::Ok);
  EXPECT_FALSE(selected()->ReadOnly);
  EXPECT_EQ(selected()->GroupKey, "K00000003");
  EXPECT_EQ(selected()->GroupLevel, 1);
}

// Level and order come from the parent's row plus one: Sales has level 0 and order 3, giving 1 and
// 4. Case and trailing blanks don't matter in the match, though ParentGroup keeps the caller's
// spelling. "Sal" is only the start of a name, so it falls back to the root with zeros.
TEST_F(FolderTest, ParentRuleTakesTheFolderOfThatVeryName) {
  groups->loadgroups();
  struct Case {
    const char* parent;
    const char* parentGroup;
    const char* parentKey;
    double level, order;
  } cases[] = {
      {"Sales", "Sales", "K00000002", 1, 4},
      {"sales  ", "sales", "K00000002", 1, 4},
      {"Sales 2004", "Sales 2004", "K00000001", 1, 2},
      {"Sal", "Requests Root", "Requests", 0, 0},
      {"", "Requests Root", "Requests", 0, 0},
      {"Requests", "Requests Root", "Requests", 0, 0},
  };
  for (const Case& c : cases) {
    rt::Value made = groups->AddItem("East", c.parent);
    auto f = std::dynamic_pointer_cast<ogroup>(made.asObject());
    ASSERT_TRUE(f);
    EXPECT_EQ(groups->SelectedItem(), f);
    EXPECT_TRUE(f->lAdding());
    EXPECT_EQ(f->GroupName, "East");
    EXPECT_EQ(f->ParentGroup, c.parentGroup) << c.parent;
    EXPECT_EQ(f->ParentKey, c.parentKey) << c.parent;
    EXPECT_EQ(f->GroupLevel, c.level) << c.parent;
    EXPECT_EQ(f->Order, c.order) << c.parent;
  }
  EXPECT_EQ(groups->Count(), 6u);  // listed from the next load on
}

TEST_F(FolderTest, StoringAFolder) {
  groups->loadgroups();
  uint32_t before = table().table().recordCount();
  // An empty name and names starting with "new group" in any case are refused, and no row may be
  // appended for them.
  for (const char* bad : {"new group x", "New Group", "NEW GROUP", ""})
    EXPECT_EQ(groups->quickadd(bad, "Sales"), code::NoFolderName) << bad;
  EXPECT_EQ(table().table().recordCount(), before);

  // AddItem only prepares the folder; the row is appended by the first update, which also leaves
  // the new key and record number in the object.
  auto f = std::dynamic_pointer_cast<ogroup>(groups->AddItem("East", "Sales").asObject());
  ASSERT_EQ(f->update(), code::Ok);
  EXPECT_EQ(table().table().recordCount(), before + 1);
  ASSERT_EQ(f->GroupKey.size(), 9u);
  EXPECT_EQ(f->GroupKey[0], 'K');
  uint32_t rec = f->nRec();
  EXPECT_EQ(field(rec, "grp_child"), "East");
  EXPECT_EQ(field(rec, "grp_nkey"), "K00000002");
  EXPECT_EQ(field(rec, "grp_name"), "Sales");
  // The second update must rewrite the same record, so the count stays at one more than before.
  f->Order = 9;
  ASSERT_EQ(f->update(), code::Ok);
  EXPECT_EQ(table().table().recordCount(), before + 1);
  table().goTo(rec);
  EXPECT_EQ(table().get("grp_sibord").asNumber(), 9);
  // Another folder made in the same moment gets a key of its own.
  auto g = std::dynamic_pointer_cast<ogroup>(groups->AddItem("West", "Sales").asObject());
  ASSERT_EQ(g->update(), code::Ok);
  EXPECT_NE(g->GroupKey, f->GroupKey);
}

// Children store their parent's name as well as its key, so a rename has to reach North. Deep
// names North as its parent, and that name hasn't changed.
TEST_F(FolderTest, RenamingMovesTheDirectChildrenOnlyAndDeletingLeavesThem) {
  groups->loadgroups();
  ASSERT_TRUE(groups->Find("K00000002"));
  auto sales = selected();
  sales->GroupName = "Sales East";
  ASSERT_EQ(sales->update(), code::Ok);
  EXPECT_EQ(field(2, "grp_child"), "Sales East");
  EXPECT_EQ(field(4, "grp_name"), "Sales East");  // North, a child
  EXPECT_EQ(field(5, "grp_name"), "North");       // Deep, a grandchild
  EXPECT_EQ(field(1, "grp_name"), "Requests Root");

  // The second search runs only if the first finds nothing. One of them must select the renamed
  // folder, since Remove is given the selected position.
  ASSERT_TRUE(groups->Find("Sales East") || groups->Find("K00000002"));
  groups->Remove(groups->GetIndex());
  EXPECT_EQ(groups->Count(), 5u);
  EXPECT_EQ(field(4, "grp_nkey"), "K00000002");  // the subfolder stays
  // The preceding field(4, ...) call left the table on North, so this checks North's own deletion
  // mark.
  EXPECT_FALSE(table().deleted());
}

// The root is already selected after loading, without a SetIndex call.
TEST_F(FolderTest, AnEmptyFolderTableGivesTheRootAlone) {
  makeTable(dir.file("empty.dbf"), "_VXGRPS2", fieldsOf(systables::folderTable()));
  auto empty = std::make_shared<vogroups>();
  empty->Init("_VXGRPS2", nullptr);
  EXPECT_EQ(empty->loadgroups(), 1);
  ASSERT_EQ(empty->Count(), 1u);
  EXPECT_EQ(empty->GetIndex(), 1u);
  ASSERT_TRUE(empty->SelectedItem());
}

}  // namespace
}  // namespace model
