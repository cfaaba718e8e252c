// Moving requests between folders without a screen: the cascading move menu over the tree's folders,
// who may move a request, and the move of one row under its lock.

#include "reqmgr/movemenu.h"

#include <gtest/gtest.h>

#include "../model/fixtures.h"
#include "../shell/otheruser.h"
#include "../shell/shellfixture.h"
#include "runtime/session/session.h"
#include "shell/text.h"
#include "systables/tabledef.h"

namespace reqmgr::testing {
namespace {

using rt::Value;

// The menu as lines: one per entry, indented by depth, "-" for a separator, "x" before a disabled entry.
void lines(const std::vector<MoveEntry>& menu, std::vector<std::string>& out, const std::string& indent = "") {
  // A separator has no caption or sub-menu and is finished at once. The other entries are followed
  // by their own sub-menu, so the lines come out in the order in which a user reads the opened
  // menu.
  for (const MoveEntry& e : menu) {
    if (e.act == MoveEntry::Act::Separator) {
      out.push_back(indent + "-");
      continue;
    }
    // The key is added after ">" for entries that move. The root's key is empty, so its line ends
    // in a bare ">", as in "\\<0 Requests >", while a folder that merely opens a sub-menu has no
    // ">" at all.
    out.push_back(indent + (e.enabled ? "" : "x") + e.caption + (e.act == MoveEntry::Act::Move ? " >" + e.key : ""));
    lines(e.entries, out, indent + "  ");
  }
}

std::vector<std::string> lines(const std::vector<MoveEntry>& menu) {
  std::vector<std::string> out;
  lines(menu, out);
  return out;
}

// Puts the two fixed nodes, the root and the search results, before the test's folders. _Results
// is there to show that the menu leaves it out.
std::vector<FolderNode> tree(std::vector<FolderNode> folders) {
  std::vector<FolderNode> nodes = {{"Requests", "Requests", {}}, {"_Results", "Search Results", {}}};
  nodes.insert(nodes.end(), folders.begin(), folders.end());
  return nodes;
}

// Stands in for the translation and returns the caption as it is, so the expected lines are the
// untranslated ones.
std::string same(const std::string& c) { return c; }

TEST(MoveMenu, CascadesNumbersAndTheShownFolder) {
  // The third value of a node is its parent's key. KA1 therefore hangs below KA, and numbering
  // starts again at 1 within each sub-menu.
  const auto nodes = tree({{"KA", "A", "Requests"}, {"KA1", "A one", "KA"}, {"KB", "B", "Requests"},
                           {"KB1", "B one", "KB"}, {"KB2", "B two", "KB"}});
  struct Case {
    const char* shown;
    std::vector<std::string> menu;
  } cases[] = {
      {"Requests",
       {"x\\<0 Requests >", "-", "\\<1 A", "  \\<0 This Folder >KA", "  -", "  \\<1 A one >KA1", "\\<2 B",
        "  \\<0 This Folder >KB", "  -", "  \\<1 B one >KB1", "  \\<2 B two >KB2"}},
      // The shown folder's sub-menu still opens, so its sub-folders can be reached.
      {"KB",
       {"\\<0 Requests >", "-", "\\<1 A", "  \\<0 This Folder >KA", "  -", "  \\<1 A one >KA1", "\\<2 B",
        "  x\\<0 This Folder >KB", "  -", "  \\<1 B one >KB1", "  \\<2 B two >KB2"}},
      {"KA1",
       {"\\<0 Requests >", "-", "\\<1 A", "  \\<0 This Folder >KA", "  -", "  x\\<1 A one >KA1", "\\<2 B",
        "  \\<0 This Folder >KB", "  -", "  \\<1 B one >KB1", "  \\<2 B two >KB2"}},
  };
  // The shown folder is the one disabled target, since a move there would change nothing. For KB
  // that is its "This Folder" entry, and for KA1, which has no sub-folders, the entry itself.
  for (const Case& c : cases) EXPECT_EQ(lines(moveMenu(nodes, c.shown, false, same)), c.menu) << c.shown;
  EXPECT_EQ(lines(moveMenu(nodes, "", false, same)).front(), "x\\<0 Requests >") << "empty is the root";
}

TEST(MoveMenu, TwelveSubFoldersAndNoFoldersAndTheTranslatedCaptions) {
  std::vector<FolderNode> folders = {{"KA", "A", "Requests"}};
  for (int i = 1; i <= 12; ++i) folders.push_back({"K" + std::to_string(i), "F" + std::to_string(i), "KA"});
  const std::vector<MoveEntry> menu = moveMenu(tree(folders), "Requests", false, same);
  // The three are the root, the separator and folder A.
  ASSERT_EQ(menu.size(), 3u);
  const std::vector<MoveEntry>& sub = menu[2].entries;
  // "This Folder" and a separator come before the twelve sub-folders: 2 + 12 = 14, so F1 is at
  // index 2 and F12 at index 13.
  ASSERT_EQ(sub.size(), 14u);
  EXPECT_EQ(sub[2].caption, "\\<1 F1");
  EXPECT_EQ(sub[13].caption, "\\<12 F12");

  auto mark = [](const std::string& c) { return "[" + c + "]"; };
  // Without folders there is no target to offer, not even the root, and the menu is a lone "New
  // Folder".
  EXPECT_EQ(lines(moveMenu(tree({}), "Requests", false, mark)), (std::vector<std::string>{"[\\<New Folder]"}));
  const auto small = tree({{"KA", "A", "Requests"}, {"KA1", "A one", "KA"}});
  // The list's menu translates only "New Folder"; the File menu's all three fixed captions.
  EXPECT_EQ(moveMenu(small, "KA1", false, mark)[0].caption, "\\<0 Requests");
  // The third argument makes the difference: true marks the File menu, whose fixed captions are
  // translated too.
  EXPECT_EQ(moveMenu(small, "KA1", true, mark)[0].caption, "[\\<0 Requests]");
  EXPECT_EQ(moveMenu(small, "KA1", true, mark)[2].entries[0].caption, "[\\<0 This Folder]");
}

class MoveRights : public shell::testing::ShellFixture {};

TEST_F(MoveRights, WhoMayMoveARequest) {
  struct Case {
    const char* level;
    bool logon, runOnly, lockMod;
    const char* owner;
    bool may;
  } cases[] = {
      {"user", false, false, false, "ANN", true},  {"user", false, false, false, "ANNA", false},
      {"user", false, false, true, "ANN", false},  {"*", false, false, true, "BOB", true},
      {"*", true, true, false, "ANN", false},      {"user", true, false, false, " ann ", true},
  };
  // The owner is compared as a whole, without regard to case or outer blanks: ANNA is not ANN, but
  // " ann " is. pf_lockmod stops an ordinary user even on his own request, yet not the level "*".
  // The run-only right together with the logon stops "*" as well.
  for (const Case& c : cases) {
    set("vx_seclvl", Value::text(c.level));
    set("pf_user", Value::text("ANN"));
    set("pg_uselogin", Value::logical(c.logon));
    set("lg_runtime", Value::logical(c.runOnly));
    set("pf_lockmod", Value::logical(c.lockMod));
    EXPECT_EQ(mayMoveRequest(c.owner), c.may) << c.level << " " << c.owner << " lockmod " << c.lockMod;
  }
  set("pg_uselogin", Value::logical(false));
  struct Drop {
    const char* key;
    const char* source;
    bool takes;
  } drops[] = {{"KA", "REQUESTS", true}, {"Requests", "REQUESTS", true}, {"_Results", "REQUESTS", false},
               {"KA", "BATCH", false},   {"KA", "", false},                {"", "REQUESTS", false}};
  // A drop needs both a source of REQUESTS and a folder as target. The root counts as a folder,
  // while the search results and an empty key do not.
  for (const Drop& d : drops) EXPECT_EQ(dropTakesRequests(d.key, d.source), d.takes) << d.key << " " << d.source;
}

TEST_F(MoveRights, AMoveChangesOnlyTheFolderUnderTheRowsLock) {
  set("vx_seclvl", Value::text("*"));
  set("vx_wait", Value::number(1));
  const std::string path = dir.file("REQS.DBF");
  using model::testing::Row;
  model::testing::makeSystemTable(path, systables::requestTable(),
                                  {Row{{"rq_name", Value::text("HELD")}, {"rq_group", Value::text("KA")}},
                                   Row{{"rq_name", Value::text("FREE")}, {"rq_group", Value::text("KA")},
                                       {"rq_desc", Value::text("Kept")}}},
                                  true);
  rt::UseOptions o;
  o.alias = "Rpt_Rqst";
  o.area = 0;
  rt::WorkArea& requests = rt::session().use(path, o);
  // Moves the work area to row r and leaves it there. moveRequestRow acts on the current row, so
  // reading a group also decides which row the next move concerns.
  auto group = [&](uint32_t r) {
    requests.goTo(r);
    return std::string(shell::text::trimAll(requests.get("rq_group").asString()));
  };
  {
    // The other user holds record 1 until the end of this block, which is why the successful move
    // comes after it.
    shell::testing::OtherUser other(path, shell::testing::OtherUser::Record1);
    ASSERT_TRUE(other.ready());
    // The answers are used in order: the first prompt about the held row runs out, and the second
    // is answered No, which ends the attempt.
    host->queue({rt::Answer::timeOut(), rt::Answer::caption("No")});
    requests.goTo(1);
    EXPECT_EQ(moveRequestRow(requests, "KB"), MoveResult::Locked);
    EXPECT_EQ(group(1), "KA");
  }
  requests.goTo(2);
  // The root's key in the tree is "Requests", but what is stored in the row is blank, the same as
  // for a request that was never put in a folder.
  EXPECT_EQ(moveRequestRow(requests, "Requests"), MoveResult::Moved);
  EXPECT_EQ(group(2), "") << "the root is an empty folder key";
  EXPECT_EQ(std::string(shell::text::trimAll(requests.get("rq_desc").asString())), "Kept");
  set("vx_seclvl", Value::text("user"));
  set("pf_user", Value::text("ANN"));
  // The row was written without rq_user, so its owner is blank and not ANN. The work area is still
  // on row 2 from the last call of group.
  EXPECT_EQ(moveRequestRow(requests, "KB"), MoveResult::Refused) << "another's request";
  EXPECT_EQ(group(2), "");
}

}  // namespace
}  // namespace reqmgr::testing
