// The Request Join Tree: the nodes built from the join lines, the older join editor's rules, and the
// window offscreen.

#include "editor/jointree.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../query/joinfixture.h"
#include "../ui/uitest.h"
#include "editor/jointreewindow.h"
#include "query/joinlines.h"
#include "runtime/index/indexes.h"
#include "runtime/session/session.h"
#include "ui/basecontrols.h"

namespace editor {
namespace {

using query::testing::trim;
using rt::Value;

// The tree as indented lines of node texts, children under their parent in the order given.
std::vector<std::string> outline(const std::vector<JoinTreeNode>& tree, bool sortChildren = true) {
  std::vector<std::string> out;
  // The lambda calls itself, so it is held in a named std::function and captured by reference. A
  // node is matched to its parent by key alone: two nodes sharing a key would each print the
  // other's children as well, and a node with an empty key would recurse without end.
  std::function<void(const std::string&, int)> walk = [&](const std::string& parent, int depth) {
    std::vector<const JoinTreeNode*> children;
    for (const JoinTreeNode& n : tree)
      if (n.parentKey == parent) children.push_back(&n);
    // The root and the tables directly beneath it keep the order they were given, so the expected
    // outlines also check the builder's own order at the top. Deeper siblings are compared by
    // text, and equal texts stay in the given order.
    if (sortChildren && !parent.empty() && parent != JoinTreeBuilder::kRootKey)
      std::stable_sort(children.begin(), children.end(),
                       [](const JoinTreeNode* a, const JoinTreeNode* b) { return a->text < b->text; });
    for (const JoinTreeNode* n : children) {
      out.push_back(std::string(static_cast<size_t>(depth) * 2, ' ') + n->text);
      walk(n->key, depth + 1);
    }
  };
  walk("", 0);
  return out;
}

// An empty description falls back to the alias, so row("A", "B") describes the tables as A and B.
// A single blank is not empty and passes through unchanged, which the case for an empty
// description relies on.
JoinTreeRow row(const std::string& a1, const std::string& a2, const std::string& d1 = {},
                const std::string& d2 = {}) {
  return {a1, a2, d1.empty() ? a1 : d1, d2.empty() ? a2 : d2};
}

TEST(JoinTreeBuilderTest, TablesHangUnderTheTablesTheirJoinsComeFrom) {
  struct Case {
    const char* what;
    std::vector<JoinTreeRow> rows;
    std::vector<std::string> tree;
  };
  // A table stands at the top only if no row has it as alias2. With A-B and B-A neither qualifies,
  // so just the root is left. With A-B, B-C and C-B, A starts the tree and B appears again under
  // C, but that second B gets no children, which ends the ring. D is repeated under B and under C,
  // while the duplicate row B-D adds nothing.
  const Case cases[] = {
      {"a plain tree, children by text",
       {row("A", "D", "Alpha", "Delta"), row("A", "B", "Alpha", "Bravo"), row("B", "C", "Bravo", "Charlie")},
       {"Join Tree", "  Alpha (A)", "    Bravo (B)", "      Charlie (C)", "    Delta (D)"}},
      {"a table without a description of its own", {row("A", "B")}, {"Join Tree", "  A (A)", "    B (B)"}},
      {"an empty description shows the alias alone",
       {row("A", "B", "Alpha", " ")},
       {"Join Tree", "  Alpha (A)", "    B"}},
      {"reached from two parents, the same pair once",
       {row("A", "B"), row("A", "C"), row("B", "D"), row("C", "D"), row("B", "D")},
       {"Join Tree", "  A (A)", "    B (B)", "      D (D)", "    C (C)", "      D (D)"}},
      {"a ring below the top ends",
       {row("A", "B"), row("B", "C"), row("C", "B")},
       {"Join Tree", "  A (A)", "    B (B)", "      C (C)", "        B (B)"}},
      {"a ring at the top shows only the root", {row("A", "B"), row("B", "A")}, {"Join Tree"}},
      {"two tables at the top in alias order",
       {row("Z", "B"), row("M", "C")},
       {"Join Tree", "  M (M)", "    C (C)", "  Z (Z)", "    B (B)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<JoinTreeNode> tree = JoinTreeBuilder(c.rows).show_tree();
    EXPECT_EQ(outline(tree), c.tree);
    ASSERT_FALSE(tree.empty());
    EXPECT_EQ(tree.front().key, "MAINROOT");
    EXPECT_EQ(tree.front().image, 1);
    // Starts at 1 because the front node is the root, which has picture 1 and was checked above.
    for (size_t i = 1; i < tree.size(); ++i) {
      EXPECT_EQ(tree[i].image, 2);
      EXPECT_EQ(tree[i].selectedImage, 3);
      EXPECT_TRUE(tree[i].sorted);
    }
  }
}

TEST(JoinTreeBuilderTest, KeysNeverRepeat) {
  // Eleven nodes: "A1" is node 1 and "A" node 11, whose plain keys would both read "A11".
  std::vector<JoinTreeRow> rows = {row("A1", "B")};
  // The numbers run A1 = 1, B = 2, C to J = 3 to 10, and A, hung under J, = 11. With the root that
  // makes the twelve nodes expected below.
  for (const char* child : {"C", "D", "E", "F", "G", "H", "I", "J"}) rows.push_back(row("B", child));
  rows.push_back(row("J", "A"));
  const std::vector<JoinTreeNode> tree = JoinTreeBuilder(rows).show_tree();
  ASSERT_EQ(tree.size(), 12u);
  std::vector<std::string> keys;
  for (const JoinTreeNode& n : tree) keys.push_back(n.key);
  EXPECT_EQ(keys[1], "A1|1");
  EXPECT_EQ(keys.back(), "A|11");
  // Sorting brings equal keys side by side, where adjacent_find can see them. It has to come after
  // the two checks by position, since it loses the node order.
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
}

TEST(JoinTreeBuilderTest, ViewFilterLimitsBothLevels) {
  const JoinTreeBuilder builder({row("A", "B"), row("A", "C"), row("C", "D")});
  // showchildren is called directly here, so the root is put in by hand; outline starts from the
  // node whose parent key is empty and would print nothing without it.
  std::vector<JoinTreeNode> tree{{"", "MAINROOT", "Join Tree", 1, 1, false}};
  std::vector<std::string> shown;
  int counter = 0;
  builder.showchildren(
      tree, [](const JoinTreeRow& r) { return r.alias2 != "C"; }, "", "", shown, counter);
  // Without the join A-C, C stands at the top.
  EXPECT_EQ(outline(tree),
            (std::vector<std::string>{"Join Tree", "  A (A)", "    B (B)", "  C (C)", "    D (D)"}));
  // Four nodes were added, A, B, C and D; the root put in beforehand is not counted.
  EXPECT_EQ(counter, 4);
}

TEST(JoinEditTreeTest, ClickEnablesTheScreensButtons) {
  // Stands in for the join table: only A-B and A-C exist, so the pair A-X in the last case is
  // refused and leaves both aliases empty.
  auto known = [](const std::string& a1, const std::string& a2) {
    return a1 == "A" && (a2 == "B" || a2 == "C");
  };
  struct Case {
    const char* what;
    JoinEditNode node;
    bool up, down, remove;
    std::string pair;
  };
  const Case cases[] = {
      {"the root", {true, false, false, false, true, "MAINROOT", "", "A"}, false, false, false, "-"},
      {"directly under the root: the node and its first child",
       {false, true, true, true, true, "A", "MAINROOT", "B"},
       false,
       false,
       false,
       "A-B"},
      {"a middle child without children",
       {false, false, true, true, false, "B", "A", ""},
       true,
       true,
       true,
       "A-B"},
      {"a first child with children",
       {false, false, false, true, true, "C", "A", "D"},
       false,
       true,
       false,
       "A-C"},
      {"a pair the table lacks", {false, false, true, false, false, "X", "A", ""}, true, false, false, "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const JoinEditState s = tvwJoinTreeClick(c.node, known);
    EXPECT_EQ(s.up, c.up);
    EXPECT_EQ(s.down, c.down);
    EXPECT_EQ(s.remove, c.remove);
    // Both aliases are compared as one string, so a bare "-" means that neither was set.
    EXPECT_EQ(s.alias1 + "-" + s.alias2, c.pair);
  }
}

class JoinTreeWindowTest : public ::testing::Test, public query::testing::JoinTest {
 protected:
  // The pictures the installation ships, found in its BMPS folder.
  JoinTreeWindowTest() { std::filesystem::current_path(KV_SOURCE_DIR "/data/files"); }
  ~JoinTreeWindowTest() override { std::filesystem::current_path(former); }
  // This initializer runs before the constructor body changes the current folder, so it holds the
  // folder to go back to. Setting it after the change would leave later tests in data/files.
  std::filesystem::path former = std::filesystem::current_path();
};

TEST_F(JoinTreeWindowTest, OlderNodeBuilderStopsAtATableItHasShown) {
  rt::WorkArea& j = query::vxcjoins();
  // B-C and C-B form a ring. The older builder must not show B again under C, unlike
  // JoinTreeBuilder, which repeats it once as a leaf.
  for (auto [a1, a2] :
       std::vector<std::pair<const char*, const char*>>{{"A", "B"}, {"B", "C"}, {"C", "B"}, {"B", "D"}}) {
    j.appendBlank();
    j.replace("alias1", Value::text(a1));
    j.replace("alias2", Value::text(a2));
  }
  std::vector<JoinTreeNode> tree{{"", "MAINROOT", "Join Tree", 1, 1, false}};
  // Passed by reference: it goes in true for the first call and must come back false once the top
  // table A has been placed.
  bool root = true;
  fnBldJoins(tree, "A", "B", 0, root);
  EXPECT_FALSE(root);
  // Sorting is off, so the outline shows the children in the order fnBldJoins added them.
  EXPECT_EQ(outline(tree, false),
            (std::vector<std::string>{"Join Tree", "  A", "    B", "      C", "      D"}));
}

TEST_F(JoinTreeWindowTest, TheWindowShowsTheSelectedCursorAndPutsItBack) {
  ui::testing::offscreenApp();
  rt::WorkArea& j = query::vxcjoins();
  for (auto [a1, a2, d1, d2] : std::vector<std::tuple<const char*, const char*, const char*, const char*>>{
           {"SALES", "CARS", "Sales", "Cars"},
           {"SALES", "BUYERS", "Sales", "Buyers"},
           {"CARS", "MODELS", "Cars", "Models"},
           {"MODELS", "MAKES", "Models", "Makes"}}) {
    j.appendBlank();
    j.replace("alias1", Value::text(a1));
    j.replace("alias2", Value::text(a2));
    j.replace("alias1desc", Value::text(d1));
    j.replace("alias2desc", Value::text(d2));
    j.replace("joinlevel", Value::number(1));
  }
  // The selection, order and record are set before the window is built, so that the checks at the
  // end can tell whether it restored them. Record 3 of 4 is neither the first nor the last, so a
  // pointer left at either end would show.
  rt::session().select(j.number());
  rt::setOrder(j, "treelevel");
  j.goTo(3);

  windows::vxojmods w;
  EXPECT_EQ(w.windowTitle().toStdString(), "Request Join Tree");
  ASSERT_NE(w.tvwModTree, nullptr) << "the tree control takes the shape's place";
  EXPECT_EQ(w.shpTreeView, nullptr);
  ASSERT_NE(w.imgModTree, nullptr);
  // The pictures are keyed "1" to "3", the same numbers the nodes carry: 1 for the root, 2 for a
  // table and 3 for a selected one.
  EXPECT_EQ(w.imgModTree->count(), 3);
  for (int i = 1; i <= 3; ++i)
    EXPECT_FALSE(w.imgModTree->icon(std::to_string(i)).isNull()) << "picture " << i;
  std::vector<std::string> shown;
  // Collects the texts from the real widget, indented like outline, and also checks that each item
  // with children is expanded.
  std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
    shown.push_back(std::string(static_cast<size_t>(depth) * 2, ' ') + item->text(0).toStdString());
    EXPECT_TRUE(item->childCount() == 0 || item->isExpanded()) << item->text(0).toStdString();
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), depth + 1);
  };
  // Stops the test here if the root item is absent, because walk would otherwise be handed a null
  // item.
  ASSERT_EQ(w.tvwModTree->topLevelItemCount(), 1);
  walk(w.tvwModTree->topLevelItem(0), 0);
  // Buyers comes before Cars although its row was added later, so siblings are shown by text and
  // not by record number.
  EXPECT_EQ(shown,
            (std::vector<std::string>{"Join Tree", "  Sales (SALES)", "    Buyers (BUYERS)",
                                      "    Cars (CARS)", "      Models (MODELS)", "        Makes (MAKES)"}));
  EXPECT_EQ(rt::session().selected(), j.number());
  EXPECT_EQ(j.order().name(), "TREELEVEL");
  EXPECT_EQ(j.recno(), 3u);
  EXPECT_TRUE(w.cmdClose->isDefault());
  EXPECT_TRUE(w.cmdClose->cancel);
  ui::testing::shoot(w, "join-tree");
}

}  // namespace
}  // namespace editor
