// Deleting a request: the right, the lock, the files that belong to it, its union links both ways, the
// emptied row and where the table ends.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../model/fixtures.h"
#include "../shell/otheruser.h"
#include "../shell/shellfixture.h"
#include "reqmgr/rqdelete.h"
#include "runtime/expr/expr.h"
#include "runtime/index/indexes.h"
#include "shell/text.h"
#include "systables/tabledef.h"

namespace reqmgr::testing {
namespace {

namespace fs = std::filesystem;
using model::testing::Row;
using rt::Answer;
using rt::Value;

Value text(const std::string& s) { return Value::text(s); }

// The cases share one path: requests() builds the table, go() puts the pointer on the row to
// delete, rq_delete() works on that row, and names(), at() and field() read the outcome and put
// the pointer back where they found it.
class RqDeleteTest : public shell::testing::ShellFixture {
 protected:
  // The defaults describe an ordinary user ANN with no delete lock. request() makes ANN the owner
  // as well, so a deletion goes through unless a case changes the user, the level, the lock or the
  // owner.
  RqDeleteTest() {
    fs::create_directories(dir.file("out"));
    fs::create_directories(dir.file("reports"));
    set("pf_outdir", text(dir.file("out") + "/"));
    set("pf_frxdir", text(dir.file("reports") + "/"));
    set("lg_ovrpath", Value::logical(false));
    set("vx_seclvl", text("user"));
    set("pf_user", text("ANN"));
    set("pf_lockdel", Value::logical(false));
    set("lb_request", text("Request"));
    set("vx_errlog", text(dir.file("VXERROR.LOG")));
    set("vx_wait", Value::number(1));
    t->sets().deleted = true;  // as the program runs
  }

  // The request table with rows A ... in name order, opened as the manager opens it.
  void requests(const std::vector<Row>& rows) {
    path_ = dir.file("REQS.DBF");
    model::testing::makeSystemTable(path_, systables::requestTable(), rows, true);
    rt::UseOptions o;
    o.alias = "Rpt_Rqst";
    o.area = 0;
    rt::WorkArea& a = rt::session().use(path_, o);
    rt::setOrder(a, "rq_name");
    table_ = &a;
    // This cursor is created last and becomes the selected area, so the request table is open but
    // not current when rq_delete() runs. The first test compares the selection with caller_
    // afterwards to see that it was put back.
    rt::session().createCursor("caller", {shell::testing::fieldDef("x", 'C', 1)});
    caller_ = rt::session().selected();
  }
  // Closes everything and removes the request table, for the next case.
  void dropTable() {
    // table_ points into the session, so it must not be used from here until requests() sets it
    // again.
    rt::session().closeAll();
    for (const char* file : {"REQS.DBF", "REQS.CDX", "REQS.FPT"}) fs::remove(dir.file(file));
  }
  void go(const std::string& name) {
    // The key is filled with blanks to 15 characters, so that "A" is sought as a whole name and
    // not as the beginning of a longer one.
    ASSERT_TRUE(rt::seek(*table_, text(shell::text::padRight(name, 15))));
  }
  // What the table shows: the names of its live rows in name order.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    // Record numbers start at 1, so 0 can stand for the end of the table. In that case the loop's
    // own end position is left standing and eof() still holds after the call.
    const uint32_t at = table_->eof() ? 0 : table_->recno();
    for (table_->goTop(); !table_->eof(); table_->skip())
      if (!table_->deleted()) out.emplace_back(shell::text::trimAll(table_->get("rq_name").asString()));
    if (at) table_->goTo(at);
    return out;
  }
  std::string at() { return std::string(shell::text::trimAll(table_->get("rq_name").asString())); }
  std::string field(uint32_t recno, const char* name) {
    const uint32_t was = table_->recno();
    // Going by record number still reaches a row whose name has been emptied or which is marked
    // deleted; a seek by name could not.
    table_->goTo(recno);
    std::string v(shell::text::trimAll(table_->get(name).asString()));
    table_->goTo(was);
    return v;
  }
  // Every field of a row is empty (memos too) and the row is marked deleted.
  void expectBlankAndDeleted(uint32_t recno) {
    const uint32_t was = table_->recno();
    table_->goTo(recno);
    EXPECT_TRUE(table_->deleted()) << recno;
    // Character fields come back padded with blanks, hence the trim. The date has no such text
    // form here and is tested on its own below.
    for (const char* f : {"rq_name", "rq_user", "out_union", "out_file", "out_frx", "rq_notes", "out_sql"})
      EXPECT_EQ(std::string(shell::text::trimAll(table_->get(f).asString())), "") << recno << " " << f;
    EXPECT_TRUE(table_->get("rq_date").isEmptyValue());
    table_->goTo(was);
  }
  bool shown(const std::string& part) {
    for (const auto& m : messages())
      if (m.find(part) != std::string::npos) return true;
    return false;
  }

  std::string path_;
  rt::WorkArea* table_ = nullptr;
  int caller_ = 0;
};

// Notes, SQL text and date start filled, so finding them empty later proves that the row was
// cleared, and the name inside the notes shows that a refused row kept its own content. out_file
// and out_frx are left out; a case that needs files adds them.
Row request(const char* name, const char* owner = "ANN", const char* unionWith = "") {
  return {{"rq_name", text(name)}, {"rq_user", text(owner)}, {"out_union", text(unionWith)},
          {"rq_notes", text("notes of " + std::string(name))}, {"out_sql", text("SELECT 1")},
          {"rq_date", Value::date(2460000)}};
}

TEST_F(RqDeleteTest, ARequestThatAnotherNamesAsItsUnionKeepsTheOtherOnNoAndTakesItOnYes) {
  struct Case {
    const char* answer;
    std::vector<std::string> left;
    std::string endsOn;
  } cases[] = {
      {"No", {"B", "C"}, "B"},
      {"Yes", {"C"}, "C"},
  };
  for (const Case& c : cases) {
    // The rows become records 1, 2 and 3. A names no partner itself, so the single queued answer
    // is for B, which names A. After No, B is the next live row and the pointer ends there; after
    // Yes, B is gone too and it ends on C.
    requests({request("A"), request("B", "ANN", "A"), request("C")});
    host->queue({Answer::caption(c.answer)});
    set("rq_name", text("A"));  // the current request values
    go("A");
    rq_delete();
    EXPECT_EQ(names(), c.left) << c.answer;
    EXPECT_EQ(at(), c.endsOn) << c.answer;
    expectBlankAndDeleted(1);
    EXPECT_EQ(std::string(shell::text::trimAll(t->names().value("rq_name").asString())), "");
    if (std::string(c.answer) == "No") {
      EXPECT_EQ(field(2, "out_union"), "") << "the link to the deleted request is gone";
      EXPECT_TRUE(shown("has been updated to not be a union")) << lastMessage();
      EXPECT_FALSE(table_->isRLocked(2));
    } else {
      expectBlankAndDeleted(2);
    }
    // A lock that outlived the deletion would keep other users off the row, so both the deleted
    // row and the updated one are checked.
    EXPECT_FALSE(table_->isRLocked(1));
    EXPECT_EQ(rt::session().selected(), caller_);
    EXPECT_EQ(host->pendingAnswers(), 0u);
    dropTable();
  }
}

TEST_F(RqDeleteTest, AnotherOwnersRequestIsNotDeletedWithTheUnionButLosesItsLink) {
  requests({request("A", "ANN", "B"), request("B", "BOB", "A"), request("C")});
  // The answers alternate between question and notice: Yes to deleting B as the partner of A, the
  // refusal times out, Yes again for B as the row that names A, and the second refusal times out.
  // BOB's row stays, yet its link is cleared because A is gone.
  host->queue({Answer::caption("Yes"), Answer::timeOut(), Answer::caption("Yes"), Answer::timeOut()});
  go("A");
  rq_delete();
  EXPECT_EQ(names(), (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(field(2, "out_union"), "");
  EXPECT_EQ(host->texts(rt::Shown::Kind::Wait).size(), 2u) << "refused as the partner and as the referrer";
}

TEST_F(RqDeleteTest, TheUnionPartnerGoesOnYes) {
  // C does not name A in return, so the link is followed from the deleted row alone and one answer
  // is enough.
  requests({request("A", "ANN", "C"), request("B"), request("C")});
  host->queue({Answer::caption("Yes")});
  go("A");
  rq_delete();
  EXPECT_EQ(names(), std::vector<std::string>{"B"});
  expectBlankAndDeleted(3);
  EXPECT_EQ(at(), "B");
}

TEST_F(RqDeleteTest, OnlyTheOwnerOrFullAccessDeletes) {
  // The owner is compared without regard to case or outer blanks, so " ann " passes, but "AN" is
  // not accepted as a beginning of ANN. The lock stops even the owner, while level "*" overrides
  // both the lock and the ownership.
  struct Case {
    const char* user;
    const char* level;
    bool lockdel;
    bool deletes;
  } cases[] = {
      {"ANN", "user", false, true},  {" ann ", "user", false, true}, {"BOB", "user", false, false},
      {"AN", "user", false, false},  {"ANN", "user", true, false},   {"BOB", "*", true, true},
      {"", "user", false, false},
  };
  for (const Case& c : cases) {
    requests({request("A"), request("B")});
    set("pf_user", text(c.user));
    set("vx_seclvl", text(c.level));
    set("pf_lockdel", Value::logical(c.lockdel));
    go("A");
    rq_delete();
    EXPECT_EQ(names().size(), c.deletes ? 1u : 2u) << c.user << " " << c.level << " " << c.lockdel;
    if (!c.deletes) {
      // Nothing clears the host between cases, so the newest notice is the one to compare.
      auto waits = host->texts(rt::Shown::Kind::Wait);
      ASSERT_FALSE(waits.empty());
      EXPECT_EQ(waits.back(), "You do not have access to delete this Request");
      EXPECT_EQ(field(1, "rq_notes"), "notes of A");
    }
    dropTable();
  }
}

TEST_F(RqDeleteTest, ARowHeldByAnotherUserIsLeftAsItIs) {
  requests({request("A"), request("B")});
  // The table is closed so that the other user can take record 1 first. Closing ends the old work
  // area, which is why table_ is set anew below, with the same alias and order as in requests().
  rt::session().close(table_->number());
  shell::testing::OtherUser other(path_, shell::testing::OtherUser::Record1);
  ASSERT_TRUE(other.ready());
  rt::UseOptions o;
  o.alias = "Rpt_Rqst";
  o.area = 0;
  table_ = &rt::session().use(path_, o);
  rt::setOrder(*table_, "rq_name");
  go("A");
  rq_delete();
  EXPECT_TRUE(shown("Someone else is using this Request")) << lastMessage();
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(field(1, "rq_notes"), "notes of A");
}

TEST_F(RqDeleteTest, ItsFilesGoButAnOutputFileOutsideTheOutputFolderStays) {
  const std::string outside = dir.write("elsewhere.txt", "keep me");
  Row a = request("A");
  a.push_back({"out_file", text("a.txt")});
  a.push_back({"out_frx", text("A.FRX")});
  Row b = request("B");
  b.push_back({"out_file", text(outside)});
  Row c = request("C");
  // This path begins with the output folder and leaves it through "..", so comparing the
  // beginnings of the two paths would not be enough to keep the file.
  c.push_back({"out_file", text(dir.file("out") + "/../elsewhere.txt")});
  Row d = request("D");
  d.push_back({"out_file", text("link.txt")});  // in the output folder, but a link to a file outside it
  requests({a, b, c, d});
  dir.write("out/a.txt", "output");
  // No field of the row names this file; it belongs to request A through its name, "A" followed by
  // "X.SQL".
  dir.write("out/AX.SQL", "SELECT 1");
  dir.write("reports/A.FRX", "layout");
  dir.write("reports/A.FRT", "memo");
  fs::create_symlink(outside, dir.file("out/link.txt"));
  // One answer covers all four deletions, because only A has a layout to ask about.
  host->queue({Answer::caption("Yes")});
  go("A");
  rq_delete();
  EXPECT_FALSE(fs::exists(dir.file("out/a.txt")));
  EXPECT_FALSE(fs::exists(dir.file("out/AX.SQL")));
  EXPECT_FALSE(fs::exists(dir.file("reports/A.FRX")));
  EXPECT_FALSE(fs::exists(dir.file("reports/A.FRT"))) << "the layout goes with its memo file";

  go("B");
  rq_delete();
  go("C");
  rq_delete();
  go("D");
  rq_delete();
  EXPECT_EQ(dir.read("elsewhere.txt"), "keep me");
  // The link itself stays as well, not just the file it leads to.
  EXPECT_TRUE(fs::is_symlink(dir.file("out/link.txt")));
  EXPECT_NE(dir.read("VXERROR.LOG").find("outside the output folder"), std::string::npos);
  EXPECT_TRUE(table_->eof()) << "no row is left to end on";
  EXPECT_TRUE(names().empty());
}

TEST_F(RqDeleteTest, AKeptLayoutStaysAndTheLastRowEndsOnTheNewLast) {
  Row c = request("C");
  c.push_back({"out_frx", text("C.FRX")});
  requests({request("A"), request("B"), c});
  dir.write("reports/C.FRX", "layout");
  // No keeps the layout file but does not stop the deletion of the row.
  host->queue({Answer::caption("No")});
  go("C");
  // Calling through the expression evaluator shows that the function can also be reached by name
  // from program text.
  rt::evaluate("rq_delete()");
  EXPECT_TRUE(fs::exists(dir.file("reports/C.FRX")));
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(at(), "B");
}

}  // namespace
}  // namespace reqmgr::testing
