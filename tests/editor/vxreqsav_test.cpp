// Saving a request: nothing to write, renames with their layout pair and output file, a row another
// process holds, a rename onto the user's own request, the group calculations, the host's command rows,
// the editing's files to delete, and the rights and names the save checks itself.

#include "editor/vxreqsav.h"

#include <gtest/gtest.h>

#include "../shell/otheruser.h"
#include "savefixture.h"

namespace editor {
namespace {

using namespace editor::testing;

// The tests store rows in a request table, open one with edit() or start one with editNew(),
// change the editing's values and call vxreqsav(). They then compare the table, the layout pairs
// on disk, the messages and the editing's own flags. For a stored request ed_change drives the
// save; changed values alone cause no write. A refused save must leave rows, files and ed_change
// as they were, so that the user can try again.
class SaveTest : public SaveFixture {};

TEST_F(SaveTest, NothingToWriteAnswersTrue) {
  stored({request("SALES")});
  const std::string before = bytes();
  // No editing at all.
  set("rq_name", Value::text("SALES"));
  EXPECT_TRUE(vxreqsav());
  // A stored request without changes.
  edit(1);
  // The text differs from the stored row while ed_change is off. The save goes by the flag and not
  // by the difference, so the bytes must stay the same.
  v().setText("rq_desc", "changed but not marked");
  EXPECT_TRUE(vxreqsav());
  EXPECT_TRUE(bytes() == before);
  EXPECT_FALSE(shell::flagSetting("rq_wizsav"));
}

TEST_F(SaveTest, ARenameTakesTheLayoutPairAndTheOutputFileNamedAfterIt) {
  struct Case {
    const char* frx;
    const char* out;
    const char* frxAfter;
    const char* outAfter;
    const char* revenueLayout;  // what REVENUE.FRX holds afterwards
  };
  // In the first case both file names carry the old request name SALES, so they follow it to
  // REVENUE. COMMON.FRX and OTHER.TXT do not come from the name, so the second case expects both
  // columns and the layout files untouched.
  const Case cases[] = {
      {"SALES.FRX", "SALES.TXT", "REVENUE.FRX", "REVENUE.TXT", "SALES layout"},
      {"COMMON.FRX", "OTHER.TXT", "COMMON.FRX", "OTHER.TXT", "older layout"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frx);
    // Written anew for each case, because the first one moves SALES away. REVENUE already has a
    // pair with other content, which a move has to replace.
    pair("SALES", "SALES");
    pair("COMMON", "COMMON");
    pair("REVENUE", "older");
    stored({request("SALES", {{"out_frx", text(c.frx)}, {"out_file", text(c.out)}})});
    edit(1);
    // Typed in lower case; the stored name checked below is REVENUE, so the save turns it to upper
    // case.
    v().setText("rq_name", "revenue");
    v().setFlag("ed_change", true);
    ASSERT_TRUE(vxreqsav());
    EXPECT_EQ(column("REVENUE", "out_frx"), c.frxAfter);
    EXPECT_EQ(column("REVENUE", "out_file"), c.outAfter);
    EXPECT_EQ(column("SALES", "rq_name"), "<none>");
    EXPECT_EQ(read("REVENUE.FRX"), c.revenueLayout);
    const bool moved = std::string(c.frx) == "SALES.FRX";
    EXPECT_EQ(read("REVENUE.FRT"), moved ? "SALES memo" : "older memo");
    EXPECT_EQ(read("SALES.FRX"), moved ? "<none>" : "SALES layout");
    EXPECT_EQ(read("COMMON.FRX"), "COMMON layout");
    // The saved row stays current and locked, so the editing can go on after the save without
    // another process taking the row.
    EXPECT_TRUE(table().isRLocked(table().recno()));
    EXPECT_EQ(rt::chars::trim(table().get("rq_name").asString()), "REVENUE");
    EXPECT_FALSE(v().flag("ed_change"));
    EXPECT_TRUE(shell::flagSetting("rq_wizsav"));
    endEditing();
  }
}

TEST_F(SaveTest, ARowAnotherProcessHoldsLeavesRowsAndFilesAsTheyWere) {
  pair("SALES", "SALES");
  stored({request("SALES", {{"out_frx", text("SALES.FRX")}}), request("OTHER")}, 1);
  // Holds record 1, the very row being edited, from a second process. It is a named local, so it
  // lives until the test ends and covers the save below.
  shell::testing::OtherUser other(tablePath, shell::testing::OtherUser::Record1);
  ASSERT_TRUE(other.ready());
  edit(1, false);
  v().deleteAfterSave(dir.file("DROP.FRX"));
  pair("DROP", "dropped");
  const std::string before = bytes();
  v().setText("rq_name", "REVENUE");
  v().setFlag("ed_change", true);
  EXPECT_FALSE(vxreqsav());
  EXPECT_TRUE(shown("in use by another"));
  EXPECT_TRUE(bytes() == before);
  // The row must be secured before any file is touched. Had the pair been moved first, the stored
  // row would still name SALES.FRX while that file was gone.
  EXPECT_EQ(read("SALES.FRX"), "SALES layout");
  EXPECT_EQ(read("REVENUE.FRX"), "<none>");
  EXPECT_EQ(read("DROP.FRT"), "dropped memo");
  // The editing too keeps its old layout name, although its request name is already REVENUE, so a
  // second try can still work out the same move.
  EXPECT_EQ(rt::chars::trim(v().text("out_frx")), "SALES.FRX");
  EXPECT_TRUE(v().flag("ed_change"));
  EXPECT_EQ(table().recno(), 1u);
}

TEST_F(SaveTest, ARenameOntoTheUsersOwnRequestLeavesOneRowWithTheEditedContent) {
  pair("SALES", "SALES");
  pair("REVENUE", "older");
  stored({request("SALES", {{"out_frx", text("SALES.FRX")}}), request("REVENUE", {{"out_frx", text("REVENUE.FRX")}})});
  edit(1);
  v().setText("rq_name", "REVENUE");
  v().setText("rq_desc", "Edited");
  v().setFlag("ed_change", true);
  // Queued before the call, because the save asks its overwrite question while it runs.
  host->queue(rt::Answer::button(1));  // overwrite: yes
  ASSERT_TRUE(vxreqsav());
  EXPECT_EQ(liveRows(), 1u);
  EXPECT_EQ(column("REVENUE", "rq_desc"), "Edited");
  EXPECT_EQ(column("REVENUE", "out_frx"), "REVENUE.FRX");
  EXPECT_EQ(read("REVENUE.FRX"), "SALES layout");
  EXPECT_EQ(read("SALES.FRX"), "<none>");
  EXPECT_EQ(rt::chars::trim(table().get("rq_name").asString()), "REVENUE");
}

TEST_F(SaveTest, GroupCalculationsThatNoLongerResolveAreRemovedWithTheirMessage) {
  struct Case {
    const char* reqtype;
    const char* outType;
    bool checked;
  };
  for (const Case& c : {Case{"Detail", "Report-Columns", true}, Case{"Cross-Tab", "Report-Columns", false},
                        Case{"Labels", "Label", false}}) {
    SCOPED_TRACE(c.reqtype);
    host->clearShown();
    stored({request("SALES", {{"rq_reqtype", text(c.reqtype)}, {"out_type", text(c.outType)}})});
    edit(1);
    auto texts = [](std::initializer_list<const char*> list) {
      std::vector<Value> out;
      for (const char* s : list) out.push_back(Value::text(s));
      return out;
    };
    v().setArray("fld_agop", texts({"Sum", ""}));
    v().setArray("cal_key", texts({"Region", "Gone1", "Price", "Gone2", "Region", "Price", "Price"}));
    v().setArray("cal_cagop", texts({"Group Break", "", "Sum", "", "", "", ""}));
    v().setArray("cal_fagop", texts({"", "Sum", "Sum", "Sum", "", "Avg", "Count"}));
    // Unlike the keys, which repeat, the weights are unique, so they show which lines survived and
    // that the arrays moved up together.
    v().setArray("cal_weight", texts({"w1", "w2", "w3", "w4", "w5", "w6", "w7"}));
    v().fillArray("cal_form", 7, Value::text("form"));
    v().setNumber("cal_cnt", 7);
    v().setFlag("ed_change", true);
    ASSERT_TRUE(vxreqsav());
    if (!c.checked) {
      EXPECT_TRUE(messages().empty());
      EXPECT_EQ(v().number("cal_cnt"), 7);
      endEditing();
      continue;
    }
    EXPECT_EQ(shownCount("Can't find data item"), 2u);
    EXPECT_EQ(shownCount("Group Option calculation"), 1u);
    EXPECT_EQ(v().number("cal_cnt"), 4);
    std::vector<std::string> keys, names, weights;
    for (size_t i = 1; i <= v().length("cal_key"); ++i) {
      keys.push_back(v().element("cal_key", i).asString());
      names.push_back(v().element("cal_name", i).asString());
      weights.push_back(v().element("cal_weight", i).asString());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"Region", "Price", "Region", "Price"}));
    // The group break line has an empty name, Price with Sum and plain Region give their field
    // names, and the Count line gives Item_Count although its key is Price.
    EXPECT_EQ(names, (std::vector<std::string>{"", "price", "region", "Item_Count"}));
    EXPECT_EQ(weights, (std::vector<std::string>{"w1", "w3", "w5", "w7"}));
    // cal_form keeps its seven elements while cal_key shrinks to four, so cal_cnt and not an
    // array's length tells how many lines are in use.
    EXPECT_EQ(v().length("cal_form"), 7u);
    endEditing();
  }
}

// A manager window whose tree stands on a folder.
class FolderWindow : public Recorder {
 public:
  explicit FolderWindow(std::string key) : key_(std::move(key)) {}
  bool getProperty(std::string_view name, Value& out) const override {
    // Matches the name in any letter case. For other properties it answers false and leaves out
    // untouched.
    if (rt::chars::upper(name) != "CCURRENTKEY") return false;
    out = Value::text(key_);
    return true;
  }

 private:
  std::string key_;
};

TEST_F(SaveTest, ANewRequestIsAddedInTheFolderAndReportedToTheHost) {
  struct Case {
    const char* action;
    const char* sendto;
    const char* folder;
    const char* outType;
    const char* commandRequest;  // the command row's request afterwards
    size_t returnRows;
  };
  // With NEW the save writes NEWREQ into the command row, and the case with a sendto also gets an
  // answer row. RUN leaves the command row's request blank and adds no row, even though it has a
  // sendto.
  const Case cases[] = {
      {"NEW", "", "F1", "Report-Columns", "NEWREQ", 0},
      {"NEW", "VANTORIS", "Requests", "Data-Cursor", "NEWREQ", 1},
      {"RUN", "VANTORIS", "F1", "Report-Columns", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " " + c.sendto);
    stored({request("SALES")});
    reqmgr::ManagerState::setWindow(Value::object(std::make_shared<FolderWindow>(c.folder)));
    if (rt::WorkArea* b = rt::session().find("VX_Batch")) rt::session().close(b->number());
    rt::WorkArea& batch = rt::session().createCursor(
        "VX_Batch", {shell::testing::field("action", 'C', 40), shell::testing::field("request", 'C', 15),
                     shell::testing::field("sendto", 'C', 20)});
    batch.appendBlank();
    batch.replace("action", Value::text(c.action));
    batch.replace("sendto", Value::text(c.sendto));
    editNew("NEWREQ");
    v().setText("out_type", c.outType);
    ASSERT_TRUE(vxreqsav());
    // A second save with a change writes into the same row and the same answer row.
    v().setText("rq_desc", "Second");
    v().setFlag("ed_change", true);
    ASSERT_TRUE(vxreqsav());
    EXPECT_EQ(liveRows(), 2u);
    EXPECT_EQ(column("NEWREQ", "rq_user"), "ANN");
    EXPECT_EQ(column("NEWREQ", "rq_dept"), "WEST");
    EXPECT_EQ(column("NEWREQ", "rq_desc"), "Second");
    // The top folder Requests is stored as a blank group, while F1 is stored under its own key.
    EXPECT_EQ(column("NEWREQ", "rq_group"), std::string(c.folder) == "Requests" ? "" : c.folder);
    EXPECT_EQ(column("NEWREQ", "rq_type"), model::shortOutputType(c.outType));
    if (std::string(c.outType) == "Data-Cursor") {
      EXPECT_EQ(column("NEWREQ", "out_file"), "NEWREQ");
    }
    // Cleared by the save, so that the second one updates the row instead of adding another.
    EXPECT_FALSE(v().flag("ed_new"));
    batch.goTo(1);
    EXPECT_EQ(rt::chars::trim(batch.get("request").asString()), c.commandRequest);
    size_t answers = 0;
    for (uint32_t r = 2; r <= batch.table().recordCount(); ++r) {
      batch.goTo(r);
      answers += rt::chars::trim(batch.get("action").asString()) == "SQL-RETURN" &&
                 rt::chars::trim(batch.get("request").asString()) == "NEWREQ" &&
                 rt::chars::trim(batch.get("sendto").asString()) == "VANTORIS";
    }
    EXPECT_EQ(answers, c.returnRows);
    // The total catches extra rows the loop would not count: two saves with one answer make 2
    // records, not 3.
    EXPECT_EQ(batch.table().recordCount(), 1 + c.returnRows);
    endEditing();
  }
}

TEST_F(SaveTest, FilesToDeleteGoOnlyWithASuccessfulSave) {
  stored({request("SALES")});
  pair("DROP", "dropped");
  edit(1);
  v().deleteAfterSave(dir.file("DROP.FRX"));
  endEditing();  // the editing ends without a save
  EXPECT_EQ(read("DROP.FRX"), "dropped layout");

  edit(1);
  // A deletion queued in an abandoned editing must not carry over, or the next save would remove a
  // file the user kept.
  EXPECT_TRUE(v().filesToDelete().empty());
  v().deleteAfterSave(dir.file("DROP.FRX"));
  v().setFlag("ed_change", true);
  ASSERT_TRUE(vxreqsav());
  EXPECT_EQ(read("DROP.FRX"), "<none>");
  EXPECT_EQ(read("DROP.FRT"), "<none>");
  EXPECT_TRUE(v().filesToDelete().empty());
}

TEST_F(SaveTest, TheSaveChecksRightsAndNamesItself) {
  struct Case {
    const char* what;
    const char* owner;
    const char* lock;  // the part lock set in the row ("" for none)
    bool lockmod;
    // Applied straight to the open editing, with no window in between, so the save itself has to
    // catch it.
    std::function<void(RequestValues&)> change;
    const char* refusal;  // part of the message; "" when the change is written
  };
  // A part lock binds others but not the owner, and covers its own part only: under rq_lockfld ANN
  // cannot change the columns of BOB's request, yet she can change its title.
  const Case cases[] = {
      {"another user's locked columns", "BOB", "rq_lockfld", false,
       [](RequestValues& v) {
         v.removeLine("fld_", 2);
         v.setNumber("fld_cnt", 1);
       }, "data items"},
      {"the owner's locked columns", "ANN", "rq_lockfld", false,
       [](RequestValues& v) {
         v.removeLine("fld_", 2);
         v.setNumber("fld_cnt", 1);
       }, ""},
      {"another user's title under a column lock", "BOB", "rq_lockfld", false,
       [](RequestValues& v) { v.setText("rq_desc", "New title"); }, ""},
      {"another user's locked output", "BOB", "rq_lockout", false,
       [](RequestValues& v) { v.setText("out_file", "ELSEWHERE.TXT"); }, "output options"},
      {"another user's filter added under a filter lock", "BOB", "rq_lockflt", false,
       [](RequestValues& v) {
         v.setArray("flt_key", {Value::text("Price")});
         v.setNumber("flt_cnt", 1);
       },
       "filters"},
      {"another user's request under the modify lock", "BOB", "", true,
       [](RequestValues& v) { v.setText("rq_desc", "New title"); }, "belongs to another user"},
      {"a path in the name", "ANN", "", false, [](RequestValues& v) { v.setText("rq_name", "A/B"); },
       "may only contain"},
      {"a climb in the name", "ANN", "", false, [](RequestValues& v) { v.setText("rq_name", "..X"); },
       "must start with"},
  };
  set("vx_seclvl", Value::text(""));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host->clearShown();
    set("pf_lockmod", Value::logical(c.lockmod));
    Row extra = {{"rq_user", text(c.owner)}};
    if (*c.lock) extra.emplace_back(c.lock, Value::logical(true));
    stored({request("SALES", extra)});
    const std::string before = bytes();
    edit(1);
    c.change(v());
    v().setFlag("ed_change", true);
    const bool refused = *c.refusal != 0;
    EXPECT_EQ(vxreqsav(), !refused) << (messages().empty() ? std::string("no message") : messages().back());
    if (refused) {
      EXPECT_TRUE(bytes() == before);
      // One message only, so the save stops at its first refusal. An ASSERT, because the next line
      // reads the first element.
      ASSERT_EQ(messages().size(), 1u);
      EXPECT_NE(messages()[0].find(c.refusal), std::string::npos) << messages()[0];
      EXPECT_TRUE(v().flag("ed_change"));
    } else {
      EXPECT_FALSE(bytes() == before);
    }
    endEditing();
  }
}

}  // namespace
}  // namespace editor
