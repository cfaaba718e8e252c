// The request folders over a small folder table: the rows a create writes, the one name rule of create
// and rename, a rename's sub-folders, and a delete with its requests under their delete rights and locks.

#include "reqmgr/folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "../model/fixtures.h"
#include "../shell/otheruser.h"
#include "../shell/shellfixture.h"
#include "reqmgr/state.h"
#include "runtime/session/session.h"
#include "shell/text.h"
#include "systables/tabledef.h"

namespace reqmgr::testing {
namespace {

using model::testing::Row;
using rt::Value;

Value text(const std::string& s) { return Value::text(s); }

class FolderTest : public shell::testing::ShellFixture {
 protected:
  FolderTest() {
    set("vx_seclvl", text("*"));
    set("pf_user", text("ANN"));
    set("vx_wait", Value::number(1));
    set("pg_config", text("NoConfig"));
    set("pf_outdir", text(dir.file("out") + "/"));
    set("pf_frxdir", text(dir.file("reports") + "/"));
    set("lg_ovrpath", Value::logical(false));
    set("pf_lockdel", Value::logical(false));
    set("lb_request", text("Request"));
    set("vx_errlog", text(dir.file("VXERROR.LOG")));
    int64_t tick = 1000;
    t->clock().now = [tick] { return tick; };  // one tick for every key
    state_ = std::make_unique<ManagerState>();
    // The parent's key goes into grp_nkey. The parent's name, grp_name, is filled with "x" on
    // purpose-free terms: a real name found there later was written by the code under test.
    auto folder = [](const char* parent, const char* key, const char* name, int level, int sib) {
      return Row{{"grp_name", text("x")},          {"grp_nkey", text(parent)}, {"grp_child", text(name)},
                 {"grp_ckey", text(key)},          {"grp_level", Value::number(level)},
                 {"grp_sibord", Value::number(sib)}};
    };
    // The rows form one chain, KA, KB, KC, KD, at levels 0 to 3, each naming the one before as its
    // parent. "Requests" is only a parent key and has no row of its own.
    folders_ = &model::testing::makeTable(
        dir.file("TREE.DBF"), "REQ_TREE",
        {{"grp_name", 'C', 30}, {"grp_nkey", 'C', 48}, {"grp_child", 'C', 30}, {"grp_ckey", 'C', 48},
         {"grp_level", 'N', 3}, {"grp_sibord", 'N', 4}, {"grp_avail", 'C', 15}},
        {folder("Requests", "KA", "Sales", 0, 1), folder("KA", "KB", "Sales 2020", 1, 1),
         folder("KB", "KC", "North", 2, 1), folder("KC", "KD", "Deep", 3, 1)});
  }
  // Finds a folder by moving the table's record pointer, so the returned reference reads whichever
  // record is current: a second call changes what an earlier reference shows. Deleted records are
  // not skipped. An unknown key marks the test as failed but still returns the table.
  rt::WorkArea& row(const std::string& key) {
    for (uint32_t r = 1; r <= folders_->table().recordCount(); ++r) {
      folders_->goTo(r);
      if (shell::text::trimAll(folders_->get("grp_ckey").asString()) == key) return *folders_;
    }
    ADD_FAILURE() << "no folder " << key;
    return *folders_;
  }
  std::unique_ptr<ManagerState> state_;
  rt::WorkArea* folders_ = nullptr;
};

TEST_F(FolderTest, ACreateWritesItsRowUnderTheParent) {
  const std::string key = createFolder(*folders_, {"Reports", "KC", false}, "ann");
  ASSERT_EQ(key.size(), 9u);
  EXPECT_EQ(key[0], 'K');
  rt::WorkArea& r = row(key);
  EXPECT_EQ(r.get("grp_level").asNumber(), 3) << "under a level-2 folder";
  // The link to the parent is stored twice, as its key in grp_nkey and its name in grp_name, which
  // is why a rename has to touch the children too.
  EXPECT_EQ(shell::text::trimAll(r.get("grp_nkey").asString()), "KC");
  EXPECT_EQ(shell::text::trimAll(r.get("grp_name").asString()), "North");
  EXPECT_EQ(r.get("grp_sibord").asNumber(), 2) << "after Deep";
  EXPECT_EQ(shell::text::trimAll(r.get("grp_avail").asString()), "ANN");
  const std::string top = createFolder(*folders_, {"Stock", "Requests", true}, "ann");
  EXPECT_NE(top, key) << "unique within one tick of the clock";
  // A folder at the top has no parent row to take a name from, so it gets this fixed text and
  // level 0.
  EXPECT_EQ(shell::text::trimAll(row(top).get("grp_name").asString()), "Requests Root");
  EXPECT_EQ(row(top).get("grp_level").asNumber(), 0);
  EXPECT_TRUE(createFolder(*folders_, {"X", "KZ", true}, "ann").empty()) << "no such parent";

  struct Case {
    const char* parent;
    const char* name;
    bool taken;
  } cases[] = {{"Requests", "Sales", true}, {"Requests", "sales", true}, {"KA", "Sales", false},
               {"KA", "SALES 2020 ", true}, {"Requests", "Sales 2020", false}};
  // A name is taken only among folders with the same parent, ignoring letter case and trailing
  // spaces. "SALES 2020 " therefore clashes with KB under KA, while "Sales 2020" is free directly
  // under Requests.
  for (const Case& c : cases) EXPECT_EQ(folderNameTaken(*folders_, c.parent, c.name), c.taken) << c.name;
}

TEST_F(FolderTest, ARenameKeepsTheRuleAndTellsTheSubFolders) {
  // Gives KB a sibling, without which no clash could arise under KA.
  createFolder(*folders_, {"Spring", "KA", true}, "ann");
  EXPECT_TRUE(folderNameTaken(*folders_, "KA", "spring", "KB")) << "another sibling's name in any case";
  // The last argument names the folder being renamed, which is left out of the comparison, so
  // changing only the letter case is allowed.
  EXPECT_FALSE(folderNameTaken(*folders_, "KA", "SALES 2020", "KB")) << "its own name in another case";
  ASSERT_TRUE(renameFolder(*folders_, "KB", "Sales 2021"));
  EXPECT_EQ(shell::text::trimAll(row("KB").get("grp_child").asString()), "Sales 2021");
  // KC is the child of KB, so its stored parent name must follow the new name; its own name lies
  // in grp_child.
  EXPECT_EQ(shell::text::trimAll(row("KC").get("grp_name").asString()), "Sales 2021");
  EXPECT_FALSE(renameFolder(*folders_, "KZ", "Nothing"));
}

TEST_F(FolderTest, ADeleteTakesEveryRequestItMayOrKeepsTheFolder) {
  auto request = [](const char* name, const char* group, const char* owner) {
    return Row{{"rq_name", text(name)}, {"rq_group", text(group)}, {"rq_user", text(owner)}};
  };
  const std::string path = dir.file("REQS.DBF");
  // The order matters: A1 becomes record 1, the one the other process locks further down. B1 lies
  // in the parent folder KC and serves to show that a delete of KD does not reach upwards.
  model::testing::makeSystemTable(path, systables::requestTable(),
                                  {request("A1", "KD", "ANN"), request("A2", "KD", "BOB"), request("B1", "KC", "ANN")},
                                  true);
  rt::UseOptions o;
  o.alias = "Rpt_Rqst";
  o.area = 0;
  rt::WorkArea& requests = rt::session().use(path, o);
  // Walks the records itself and skips deleted ones, since a deleted record stays in the table and
  // would still match by name. It leaves the record pointer wherever the search ends.
  auto alive = [&](const char* name) {
    for (uint32_t r = 1; r <= requests.table().recordCount(); ++r) {
      requests.goTo(r);
      if (!requests.deleted() && shell::text::trimAll(requests.get("rq_name").asString()) == name) return true;
    }
    return false;
  };
  // Another user's request that this user may not delete keeps them all.
  set("vx_seclvl", text("user"));
  // The rights are settled for the whole folder before anything is deleted: BOB's A2 is refused,
  // so ANN's own A1 stays as well.
  EXPECT_EQ(deleteFolder(requests, *folders_, "KD"), FolderDelete::RequestsKept);
  EXPECT_TRUE(alive("A1"));
  EXPECT_TRUE(alive("A2"));
  set("vx_seclvl", text("*"));
  {
    // A request another process holds stays, and so does the folder.
    shell::testing::OtherUser other(path, shell::testing::OtherUser::Record1);
    ASSERT_TRUE(other.ready());
    // Two answers are queued for the locked record: the first wait times out, then "No" is chosen
    // at the next prompt.
    host->queue({rt::Answer::timeOut(), rt::Answer::caption("No")});
    EXPECT_EQ(deleteFolder(requests, *folders_, "KD"), FolderDelete::RequestsKept);
  }
  EXPECT_TRUE(alive("A1"));
  // A lock, unlike a missing right, holds back just its own request: A2 is gone although A1
  // stayed, and the folder remains for what is left.
  EXPECT_FALSE(alive("A2"));
  EXPECT_TRUE(row("KD").get("grp_ckey").isText());
  // A request the display filter hides goes with its folder.
  set("pf_fltreq", text("rq_name = 'ZZ'"));
  // The other process's lock ended with the block above, so A1 can now be deleted, and with the
  // last request gone the folder goes too.
  EXPECT_EQ(deleteFolder(requests, *folders_, "KD"), FolderDelete::Deleted);
  EXPECT_FALSE(alive("A1"));
  EXPECT_TRUE(alive("B1"));
  // The deleted mark has to be tested here, because row() would find the folder's record even
  // after its deletion.
  bool folderLeft = false;
  for (uint32_t r = 1; r <= folders_->table().recordCount(); ++r) {
    folders_->goTo(r);
    if (!folders_->deleted() && shell::text::trimAll(folders_->get("grp_ckey").asString()) == "KD") folderLeft = true;
  }
  EXPECT_FALSE(folderLeft);
}


TEST_F(FolderTest, ADeleteAsksNothingKeepsTheLayoutAndClearsTheLinks) {
  std::filesystem::create_directories(dir.file("reports"));
  { std::ofstream(dir.file("reports/CUSTOM.FRX")) << "layout"; }
  auto request = [](const char* name, const char* group, const char* frx, const char* partner) {
    return Row{{"rq_name", text(name)}, {"rq_group", text(group)}, {"rq_user", text("ANN")},
               {"out_frx", text(frx)},  {"out_union", text(partner)}};
  };
  const std::string path = dir.file("REQS.DBF");
  // The links run both ways: GONE names PARTNER, and REFERS names GONE. Only GONE lies in the
  // folder to be deleted; the other two sit in KA.
  model::testing::makeSystemTable(
      path, systables::requestTable(),
      {request("GONE", "KD", "CUSTOM.FRX", "PARTNER"), request("PARTNER", "KA", "", ""),
       request("REFERS", "KA", "", "GONE")},
      true);
  rt::UseOptions o;
  o.alias = "Rpt_Rqst";
  o.area = 0;
  rt::WorkArea& requests = rt::session().use(path, o);
  // Drops whatever the set-up showed, so the checks below see only what the delete brings up.
  host->clearShown();
  EXPECT_EQ(deleteFolder(requests, *folders_, "KD"), FolderDelete::Deleted);
  EXPECT_TRUE(messages().empty()) << "no question: " << lastMessage();
  EXPECT_TRUE(host->texts(rt::Shown::Kind::Wait).empty()) << "no note";
  EXPECT_TRUE(std::filesystem::exists(dir.file("reports/CUSTOM.FRX"))) << "the custom layout is kept";
  // Collects the surviving requests with their links, so one comparison proves both which requests
  // are left and that REFERS, which had held "GONE", is now blank.
  std::map<std::string, std::string> links;
  for (uint32_t r = 1; r <= requests.table().recordCount(); ++r) {
    requests.goTo(r);
    if (!requests.deleted())
      links[std::string(shell::text::trimAll(requests.get("rq_name").asString()))] =
          shell::text::trimAll(requests.get("out_union").asString());
  }
  EXPECT_EQ(links, (std::map<std::string, std::string>{{"PARTNER", ""}, {"REFERS", ""}}))
      << "the partner stays; no request keeps a link to the deleted one";
}

}  // namespace
}  // namespace reqmgr::testing
