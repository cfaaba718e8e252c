// The working batch of the request manager: its list rows, steps tied to their rows, numbering, the output
// check, batch files written beside and renamed, loading by field name, and saving over temporary folders.

#include "reqmgr/batchlist.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../model/fixtures.h"
#include "../shell/shellfixture.h"
#include "../support/programs.h"
#include "runtime/session/session.h"
#include "runtime/table/dbf.h"
#include "shell/text.h"
#include "shell/values.h"
#include "systables/tabledef.h"
#include "workingbatch.h"

namespace reqmgr::testing {
namespace {

namespace fs = std::filesystem;
using model::testing::Row;
using rt::Answer;
using rt::Value;

Value text(const std::string& s) { return Value::text(s); }

// Fixture for the working batch. A test starts with a batch folder, a table of four requests open
// as Rpt_Rqst and an empty working batch under the alias TMP_BATCH. It adds rows with step, calls
// the function under test, and checks the result through the batch list or, for saved files,
// through a separate reader in Python.
class BatchListTest : public shell::testing::ShellFixture {
 protected:
  // With lg_ovrpath off, saveFolder answers with pf_batchdr, so the tests save under Batches.
  // lg_outdir is set to another folder so that a mix-up of the two settings would show in the
  // paths.
  BatchListTest() {
    set("pf_batchdr", text(dir.file("Batches")));
    set("lg_ovrpath", Value::logical(false));
    set("lg_outdir", text(dir.file("Mine")));
    fs::create_directories(dir.file("Batches"));
    // out_sendto is the output a step falls back on when its own sendto is blank. The values are
    // chosen for the output check: CUSTLIST and SALESSUM agree on PDF, ORDERS differs with XLS,
    // and STOCKPIV goes to the screen.
    auto request = [](const char* name, const char* desc, const char* sendto) {
      return Row{{"rq_name", text(name)}, {"rq_desc", text(desc)}, {"out_sendto", text(sendto)}};
    };
    model::testing::makeSystemTable(dir.file("REQS.DBF"), systables::requestTable(),
                                    {request("CUSTLIST", "Customer list", "PDF"),
                                     request("SALESSUM", "Sales by region", "PDF"),
                                     request("STOCKPIV", "Stock pivot", "Screen"),
                                     request("ORDERS", "Orders", "XLS")},
                                    true);
    rt::UseOptions o;
    o.alias = "Rpt_Rqst";
    o.area = 0;
    rt::session().use(dir.file("REQS.DBF"), o);
    makeWorkingBatch();
  }
  // Looks the batch up by its alias on each call, so a test holds no reference across calls that
  // empty or reload the batch.
  rt::WorkArea& batch() { return rt::session().byAlias("TMP_BATCH"); }
  // Appends a row and leaves it current, so a batch().replace straight after a call fills further
  // fields of the same step. norder stays unset here. The record number returned is the id that
  // the list reports as BatchRow::step and that reorderbatch, removeSteps and savebatch take.
  uint32_t step(const std::string& request, const std::string& sendto = {}, const std::string& action = "RUN") {
    rt::WorkArea& b = batch();
    b.appendBlank();
    b.replace("request", text(request));
    b.replace("action", text(action));
    if (!sendto.empty()) b.replace("sendto", text(sendto));
    return b.recno();
  }
  // Gives the ids in list order. Filling the list also numbers steps that have no norder yet, so
  // this call can change the batch and is more than a plain read.
  std::vector<uint32_t> steps() {
    std::vector<uint32_t> ids;
    for (const BatchRow& r : populatebatchlist().rows) ids.push_back(r.step);
    return ids;
  }
  // Character fields come back padded with blanks to their width, so the names are trimmed before
  // they are compared.
  std::vector<std::string> requests() {
    std::vector<std::string> names;
    for (const BatchRow& r : populatebatchlist().rows) names.push_back(std::string(shell::text::trimAll(r.request)));
    return names;
  }
  // The rows of a batch file as python3-dbfread reads them: every column name, then request:norder:sendto.
  std::string readElsewhere(const std::string& path) {
    // A separate DBF implementation reads the file, so a mistake shared by the program's own
    // writer and reader would still be noticed. dbfread also raises an error when a table's memo
    // file is missing. The fourth part of a row is out_b4gen, empty when there is no run
    // condition: a plain step reads CUSTLIST:1:: and one sent to PDF reads ORDERS:1:PDF: instead.
    const std::string script = dir.write("read.py",
                                         "import dbfread, sys\n"
                                         "t = dbfread.DBF(sys.argv[1])\n"
                                         "print(','.join(t.field_names))\n"
                                         "for r in t: print('%s:%s:%s:%s' % (r['REQUEST'].strip(), r['NORDER'], "
                                         "r['SENDTO'].strip(), r['OUT_B4GEN'] or ''))\n");
    return kvtest::commandOutput("python3", "'" + script + "' '" + path + "'");
  }
};

TEST_F(BatchListTest, ListRowsShowEachStepWithItsRequestSendToAskAndSchedule) {
  step("CUSTLIST");
  const uint32_t gone = step("GONE", "PDF");
  // A row with the action INFO is no step: the batch holds four rows, but the list shows three.
  step("", "", "INFO");
  const uint32_t sales = step("SALESSUM", "HTM");
  // Both memos land in the SALESSUM row, because step left it current. The other rows keep them
  // empty and so show a blank ask and the schedule (none).
  batch().replace("askatrun", Value::memo("stored answers"));
  batch().replace("out_b4gen", Value::memo("TEXT TO VXSCHEDULE NOSHOW\n<Schedule>YYYYYNN0800</Schedule>\nENDTEXT"));
  // Makes the second listed step current before the list is filled. The list must then report
  // index 1 as selected and put the batch back on this row.
  gotoStep(gone);
  const BatchList list = populatebatchlist();
  ASSERT_EQ(list.rows.size(), 3u);
  EXPECT_EQ(std::string(shell::text::trimAll(list.rows[0].title)), "Customer list");
  EXPECT_EQ(list.rows[0].sendto, "PDF");
  EXPECT_EQ(list.rows[0].ask, "");
  EXPECT_EQ(list.rows[0].schedule, "(none)");
  // No request named GONE exists in Rpt_Rqst. The step is still listed, with this text in place of
  // a description, so the user can see and remove it.
  EXPECT_EQ(list.rows[1].title, "Not found - cannot run");
  EXPECT_EQ(list.rows[2].step, sales);
  EXPECT_EQ(list.rows[2].sendto, "HTM");
  EXPECT_EQ(list.rows[2].ask, "ask at runtime");
  EXPECT_NE(list.rows[2].schedule, "(none)");
  // The step that was current stays selected; the steps without a number got one.
  EXPECT_EQ(list.selected, 1);
  EXPECT_EQ(batch().recno(), gone);
  gotoStep(sales);
  // SALESSUM is the fourth record but gets number 3: CUSTLIST takes 1, GONE takes 2, and the INFO
  // row between them uses up no number.
  EXPECT_EQ(batch().get("norder").asNumber(), 3);
}

TEST_F(BatchListTest, TheQueueTakesTheStepsInStepOrderUnderTheBatchsFileName) {
  // The steps are added against their numbers, 2 before 1, so the queue comes out right only if it
  // follows norder and not the record order.
  const uint32_t second = step("SALESSUM");
  batch().replace("norder", Value::number(2, 3, 0));
  step("", "", "INFO");
  const uint32_t first = step("CUSTLIST", "PDF");
  batch().replace("norder", Value::number(1, 3, 0));
  gotoStep(second);
  EXPECT_EQ(queueupdate("WEEKLY.DBF", dir.path()), 0) << "no queue";
  // A queue without the batch column (before the upgrade) takes nothing either.
  std::vector<rt::FieldDef> older;
  for (const rt::FieldDef& f : model::testing::fieldsOf(systables::queueTable()))
    if (shell::text::upper(f.name) != "CGROUP") older.push_back(f);
  // createTable leaves the new table open in a work area. It is closed by its number, so that
  // queueupdate finds just the file on disk.
  rt::session().close(rt::session().createTable(dir.file("VXQUEUE.DBF"), older).number());
  EXPECT_EQ(queueupdate("WEEKLY.DBF", dir.path()), 0);
  // The table has memo fields and so consists of two files. Both go before the queue is made again
  // with its full set of columns.
  fs::remove(dir.file("VXQUEUE.DBF"));
  fs::remove(dir.file("VXQUEUE.FPT"));
  rt::session().close(
      rt::session().createTable(dir.file("VXQUEUE.DBF"), model::testing::fieldsOf(systables::queueTable())).number());

  // The result counts the queued steps: SALESSUM and CUSTLIST make 2, and the INFO row is left
  // out.
  EXPECT_EQ(queueupdate("WEEKLY.DBF", dir.path()), 2);
  EXPECT_EQ(batch().recno(), second) << "the working batch keeps its row";
  const std::string rows = kvtest::commandOutput(
      "python3", "-c \"import dbfread, sys; t = dbfread.DBF(sys.argv[1]); "
                 "[print(r['REQUEST'].strip(), r['CGROUP'].strip(), r['CSTATUS'].strip(), len(r['REQID'].strip())) "
                 "for r in t]; print(len(set(r['REQID'] for r in t)))\" '" + dir.file("VXQUEUE.DBF") + "'");
  // CUSTLIST has norder 1 and comes first. The last line counts the distinct REQID values: 2 for
  // two rows means that the steps did not share an id.
  EXPECT_EQ(rows, "CUSTLIST WEEKLY.DBF PENDING 15\nSALESSUM WEEKLY.DBF PENDING 15\n2\n");
  (void)first;
}

TEST_F(BatchListTest, RunConditionsGoIntoTheChosenStepsOnly) {
  const uint32_t a = step("CUSTLIST"), b = step("SALESSUM"), c = step("ORDERS");
  gotoStep(b);
  writeRunConditions({a, b}, "<Schedule>0100010000009:00</Schedule>\r");
  // The same conditions are written a second time on purpose. The new block must take the place of
  // the old one, so the count below stays at 1 and does not grow to 2.
  writeRunConditions({a, b}, "<Schedule>0100010000009:00</Schedule>\r");
  EXPECT_EQ(batch().recno(), b);
  // Counts the schedule blocks in a step's code by their opening words. It moves the batch to the
  // row it is asked about, which is why the check that the current row was kept stands before the
  // first call.
  auto blocks = [&](uint32_t r) {
    gotoStep(r);
    const std::string code = batch().get("out_b4gen").asString();
    size_t n = 0;
    for (size_t at = code.find("TEXT TO VXSCHEDULE"); at != std::string::npos; at = code.find("TEXT TO VXSCHEDULE", at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(blocks(a), 1u);
  EXPECT_EQ(blocks(b), 1u);
  EXPECT_EQ(blocks(c), 0u);
  const BatchList list = populatebatchlist();
  EXPECT_EQ(list.rows[0].schedule, list.rows[1].schedule);
  // The list puts the conditions into words, so the test looks for the day names and leaves the
  // rest of the wording open.
  EXPECT_NE(list.rows[0].schedule.find("Monday"), std::string::npos) << list.rows[0].schedule;
  EXPECT_NE(list.rows[0].schedule.find("Friday"), std::string::npos) << list.rows[0].schedule;
  EXPECT_EQ(list.rows[2].schedule, "(none)");
  // Conditions that would end the block are refused and change nothing.
  gotoStep(c);
  // ENDTEXT on a line of its own would close the TEXT block early, and the line after it would
  // then stand in out_b4gen as program code.
  writeRunConditions({c}, "x\rENDTEXT\r=QUIT()");
  EXPECT_EQ(blocks(c), 0u);
}

TEST_F(BatchListTest, ARequestAddedTwiceIsTwoStepsRemovedAndNumberedOneByOne) {
  const uint32_t a = step("CUSTLIST");
  step("SALESSUM");
  step("CUSTLIST");
  // A step is removed by its id and not by its request name, so the second CUSTLIST step stays.
  removeSteps({a});
  EXPECT_EQ(requests(), (std::vector<std::string>{"SALESSUM", "CUSTLIST"}));
  // The PDF given here overrides the XLS of the request. All three steps then share one output,
  // and the save below has nothing to ask about.
  step("ORDERS", "PDF");
  // The list moved: ORDERS to the top, CUSTLIST last.
  std::vector<uint32_t> ids = steps();
  // The ids arrive as SALESSUM, CUSTLIST, ORDERS. Taking them as 2, 0, 1 gives ORDERS, SALESSUM,
  // CUSTLIST, which are numbered 1, 2, 3 in that order.
  reorderbatch({ids[2], ids[0], ids[1]});
  SaveResult saved = savebatch("ORDERED.DBF", false, {ids[2], ids[0], ids[1]});
  ASSERT_TRUE(saved.saved);
  const std::string out = readElsewhere(saved.path);
  EXPECT_EQ(out.substr(out.find('\n') + 1), "ORDERS:1:PDF:\nSALESSUM:2::\nCUSTLIST:3::\n") << out;
}

TEST_F(BatchListTest, TheOutputCheckAsksAboutMixedOrScreenOutputs) {
  // The number of answers is also the number of questions expected: an empty list means that the
  // check must pass without asking. A blank step send-to takes the request's own output, so
  // CUSTLIST with ORDERS compares PDF with XLS.
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> steps;  // request, step send-to
    std::vector<int> answers;                                // 1 Yes, 2 No
    bool passes;
    std::vector<std::string> parts;                          // in the question, when one is asked
  };
  const std::string mixed = "different output formats";
  const std::string screen = "send their output to the screen";
  const std::vector<Case> cases = {
      {"all the same", {{"CUSTLIST", ""}, {"SALESSUM", ""}, {"ORDERS", "PDF"}}, {}, true, {}},
      {"two outputs, kept", {{"CUSTLIST", ""}, {"ORDERS", ""}}, {1}, true, {mixed}},
      {"one on the screen, declined", {{"STOCKPIV", ""}}, {2}, false, {screen}},
      {"screen in any case", {{"CUSTLIST", " screen "}}, {2}, false, {screen}},
      {"both parts", {{"CUSTLIST", ""}, {"STOCKPIV", ""}}, {1}, true, {mixed, screen}},
      {"a missing request counts for no output", {{"CUSTLIST", ""}, {"GONE", "Screen"}}, {}, true, {}},
      {"no steps", {}, {}, true, {}},
  };
  for (const Case& c : cases) {
    // The batch and the recorded messages are emptied for each case, since shown[0] and the
    // message count below must belong to this case alone.
    clearBatch();
    host->clearShown();
    for (const auto& [request, sendto] : c.steps) step(request, sendto);
    for (int a : c.answers) host->queue(Answer::button(a));
    EXPECT_EQ(checkbatchoutput("TMP_BATCH"), c.passes) << c.name;
    const std::vector<std::string> shown = messages();
    ASSERT_EQ(shown.size(), c.answers.size()) << c.name;
    if (shown.empty()) continue;
    for (const std::string& part : c.parts) EXPECT_NE(shown[0].find(part), std::string::npos) << c.name;
    EXPECT_NE(shown[0].find("Do you want to keep the current output selections?"), std::string::npos);
    // When one part is expected, the other must be absent. With two parts both belong in the same
    // single question, so this test does not apply.
    if (c.parts.size() == 1) {
      EXPECT_EQ(shown[0].find(c.parts[0] == mixed ? screen : mixed), std::string::npos) << c.name;
    }
  }
}

TEST_F(BatchListTest, SavingAnUnnamedBatchAsksForTheNameAndRefusesUntitled) {
  step("CUSTLIST");
  step("SALESSUM");
  // A bare name is enough: the save puts it in the batch folder and adds the .DBF ending, as the
  // path below shows.
  host->queue(Answer::path("MYBATCH"));
  SaveResult saved = savebatch("Untitled", false, steps());
  ASSERT_TRUE(saved.saved);
  EXPECT_EQ(saved.path, dir.file("Batches") + "/MYBATCH.DBF");
  EXPECT_EQ(saved.fileName, "MYBATCH.DBF");
  EXPECT_FALSE(saved.existed);
  const std::string out = readElsewhere(saved.path);
  // The expected heading is built from the working batch's own fields, so the file must have the
  // same columns in the same order, and a new column needs no change here.
  std::string columns;
  for (const rt::FieldDef& f : batch().table().fields()) columns += (columns.empty() ? "" : ",") + f.name;
  EXPECT_EQ(out, columns + "\nCUSTLIST:1::\nSALESSUM:2::\n");
  // Loaded again, the batch is the file's.
  clearBatch();
  // The result is no sign of success. It is false here although the steps are loaded, and true in
  // the later test whose file has a step sent to Dashboard.
  EXPECT_FALSE(loadbatch(saved.path));
  EXPECT_EQ(requests(), (std::vector<std::string>{"CUSTLIST", "SALESSUM"}));

  // Lower case and a trailing digit show that the refusal covers more than the exact word
  // Untitled.
  host->queue(Answer::path(dir.file("Batches") + "/untitled2"));
  EXPECT_FALSE(savebatch("Untitled", false, steps()).saved);
  EXPECT_EQ(lastMessage(), "Can't call it Untitled");
  EXPECT_FALSE(fs::exists(dir.file("Batches/UNTITLED2.DBF")));
  // A cancelled dialog saves nothing.
  EXPECT_FALSE(savebatch("Untitled", false, steps()).saved);
}

TEST_F(BatchListTest, NothingToSaveWithoutAStepAndNothingAfterADeclinedCheck) {
  // An INFO row alone does not count as something to save.
  step("", "", "INFO");
  EXPECT_FALSE(savebatch("NOSTEPS.DBF", false, steps()).saved);
  EXPECT_EQ(lastMessage(), "Nothing to save");
  step("STOCKPIV");
  host->queue(Answer::button(2));
  EXPECT_FALSE(savebatch("SCREENY.DBF", false, steps()).saved);
  EXPECT_FALSE(fs::exists(dir.file("Batches/SCREENY.DBF")));
}

TEST_F(BatchListTest, SavingOverAnotherBatchAsksAndAFailedWriteKeepsTheOldFile) {
  step("CUSTLIST");
  host->queue(Answer::path("OLD"));
  ASSERT_TRUE(savebatch("Untitled", false, steps()).saved);
  const std::string old = dir.file("Batches/OLD.DBF");
  const std::string before = readElsewhere(old);
  clearBatch();
  step("ORDERS");
  // Declined: the old batch stays.
  host->queue({Answer::path("OLD"), Answer::button(2)});
  EXPECT_FALSE(savebatch("Untitled", false, steps()).saved);
  EXPECT_EQ(readElsewhere(old), before);
  // The write fails (its file cannot be made): the old batch stays whole, and the user is told.
  fs::create_directories(batchWriteName(old) + "/in the way");
  host->queue({Answer::path("OLD"), Answer::button(1)});
  EXPECT_FALSE(savebatch("Untitled", false, steps()).saved);
  EXPECT_EQ(readElsewhere(old), before);
  EXPECT_NE(lastMessage().find("could not be saved"), std::string::npos);
  // The obstacle has to go, or the agreed save below would fail in the same way.
  fs::remove_all(batchWriteName(old));
  // Agreed: replaced. A loaded batch saves over its own file without a question.
  host->queue({Answer::path("OLD"), Answer::button(1)});
  ASSERT_TRUE(savebatch("Untitled", false, steps()).saved);
  EXPECT_NE(readElsewhere(old).find("ORDERS:1"), std::string::npos);
  // A second ORDERS step has the same output as the first, so the output check stays silent and
  // the empty message list proves that no overwrite question came either.
  step("ORDERS", "", "RUN");
  host->clearShown();
  ASSERT_TRUE(savebatch("OLD.DBF", false, steps()).saved);
  EXPECT_TRUE(messages().empty());
  EXPECT_NE(readElsewhere(old).find("ORDERS:2"), std::string::npos);
}

TEST_F(BatchListTest, ABatchFileIsLoadedByFieldNameAndKeepsItsRunCondition) {
  // A file of another column order, without some columns; one step sends to the dashboard.
  model::testing::makeTable(dir.file("Batches/OTHER.DBF"), "OTHER",
                            {model::testing::field("out_b4gen", 'M'), model::testing::field("norder", 'N', 3),
                             model::testing::field("sendto", 'C', 10), model::testing::field("request", 'C', 15),
                             model::testing::field("action", 'C', 40)},
                            {{{"request", text("ORDERS")}, {"action", text("RUN")}, {"norder", Value::number(2)},
                              {"out_b4gen", Value::memo("TEXT TO VXSCHEDULE NOSHOW\n<Schedule>x</Schedule>\nENDTEXT")}},
                             {{"request", text("CUSTLIST")}, {"action", text("RUN")}, {"norder", Value::number(1)},
                              {"sendto", text("Dashboard")}}});
  // The table is still open after it was made. It is closed so that loadbatch opens the file
  // itself.
  rt::session().close(rt::session().byAlias("OTHER").number());
  // This step must be gone after the load: a loaded file replaces the working batch and is not
  // added to it.
  step("SALESSUM");
  EXPECT_TRUE(loadbatch(dir.file("Batches/OTHER.DBF")));
  // The list keeps the record order of the file, ORDERS before CUSTLIST, although their norder
  // values are 2 and 1.
  EXPECT_EQ(requests(), (std::vector<std::string>{"ORDERS", "CUSTLIST"}));
  gotoStep(steps()[0]);
  EXPECT_EQ(batch().get("out_b4gen").asString(), "TEXT TO VXSCHEDULE NOSHOW\n<Schedule>x</Schedule>\nENDTEXT");
  // Saved again: in norder order, the run condition unchanged.
  SaveResult saved = savebatch("OTHER.DBF", false, {});
  ASSERT_TRUE(saved.saved);
  EXPECT_EQ(readElsewhere(saved.path).substr(readElsewhere(saved.path).find('\n') + 1),
            "CUSTLIST:1:Dashboard:\nORDERS:2::TEXT TO VXSCHEDULE NOSHOW\n<Schedule>x</Schedule>\nENDTEXT\n");
}

TEST_F(BatchListTest, OneFolderServesSavingListingAndLoading) {
  const std::string here = fs::current_path().string();
  EXPECT_EQ(saveFolder(false), dir.file("Batches"));
  // Dashboards have a folder of their own under the current directory, whatever pf_batchdr says.
  EXPECT_EQ(saveFolder(true), here + "/DASHBOARDS");
  set("lg_ovrpath", Value::logical(true));
  EXPECT_EQ(saveFolder(false), dir.file("Mine"));
  set("lg_ovrpath", Value::logical(false));
  set("pf_batchdr", text(""));
  EXPECT_EQ(saveFolder(false), here + "/Batches");
  // The fallback folder is also written back to the setting, so asking for the folder can change
  // pf_batchdr.
  EXPECT_EQ(shell::textSetting("pf_batchdr"), here + "/Batches");
}

TEST_F(BatchListTest, DuplicatingAsksBeforeReplacingAFile) {
  step("CUSTLIST");
  // The file is no table at all. Its mere existence must bring up the question, and replacing it
  // must not depend on reading it.
  std::ofstream(dir.file("Batches/COPY.DBF")) << "not a batch";
  host->queue({Answer::path("COPY"), Answer::button(2)});
  EXPECT_FALSE(duplicatebatch(false, steps()));
  host->queue({Answer::path("COPY"), Answer::button(1)});
  const std::optional<std::string> copy = duplicatebatch(false, steps());
  ASSERT_TRUE(copy);
  EXPECT_NE(readElsewhere(*copy).find("CUSTLIST:1"), std::string::npos);
  host->queue(Answer::path("Untitled"));
  EXPECT_FALSE(duplicatebatch(false, steps()));
  EXPECT_EQ(lastMessage(), "Can't call it Untitled");
}

TEST_F(BatchListTest, TheFirstBatchOfANewInstallationMakesItsFolder) {
  step("CUSTLIST");
  // Takes away the folder that the fixture made, so duplicatebatch has to create it before it can
  // write.
  fs::remove_all(dir.file("Batches"));
  host->queue(Answer::path("FIRST"));
  const std::optional<std::string> copy = duplicatebatch(false, steps());
  ASSERT_TRUE(copy) << lastMessage();
  EXPECT_EQ(fs::path(*copy).parent_path(), fs::path(dir.file("Batches")));
  EXPECT_NE(readElsewhere(*copy).find("CUSTLIST:1"), std::string::npos);

  // The save dialog itself opens in the batch folder, which a cancelled first save has made.
  fs::remove_all(dir.file("Batches"));
  host->queue(Answer::cancel());
  EXPECT_FALSE(savebatch("Untitled", false, steps()).saved);
  // The folder exists even though the save was cancelled, because it is made before the dialog
  // opens.
  EXPECT_TRUE(fs::is_directory(dir.file("Batches")));
}

}  // namespace
}  // namespace reqmgr::testing
