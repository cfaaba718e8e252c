// The batch option dialogs: the run dialog's names, shortcut and scheduling steps, Batch Options' type
// and its marking of the working set and the saved file, and a step's runtime options.

#include "exchange/batchdialogs.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "batchfixtures.h"
#include "exchange/batchdialogforms.h"
#include "model/askanswers.h"
#include "model/chartoptions.h"
#include "reqmgr/batchlist.h"
#include "reqmgr/runverbs.h"
#include "reqmgr/exchangeservices.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/value/date.h"
#include "shell/values.h"
#include "shell/vxbatch.h"
#include "ui/basecontrols.h"
#include "ui/showmodal.h"
#include "../runtime/table/tempdir.h"
#include "../shell/systemtables.h"

namespace exchange {
namespace {

namespace fs = std::filesystem;
using namespace exchange::testing;

// Character fields such as sendto can come back padded to their column width, so they go through
// here before being compared with a plain literal.
std::string trimmed(const rt::Value& v) { return std::string(rt::chars::trimRight(v.asString())); }

// A file that cannot be opened gives an empty string and no error, because the iterator over a
// failed stream is at its end at once. A check that two reads are equal therefore means something
// only when the file is known to exist.
std::string slurp(const fs::path& p) {
  std::ifstream f(p);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// A working folder with a message table, a desktop and a batch folder.
class BatchDialogs : public ::testing::Test {
 protected:
  // Everything a dialog reads from its surroundings is pointed at the temporary folder here: the
  // working directory, the message table, the batch folder, the environment and the program path.
  // TearDown undoes the process-wide parts, since other tests share the process.
  void SetUp() override {
    qtApp();
    host = std::make_shared<rt::ScriptedHost>();
    run->setHost(host);
    // Taken before the directory changes, so that TearDown can go back. The fixture's members are
    // destroyed after TearDown, so by then the process has already left the temporary folder.
    previous = fs::current_path();
    fs::current_path(dir.path());
    shell::testing::makeMessageTable(dir.file("VXMSGSVC.DBF"));
    run->names().assign("vx_msgfl", rt::Value::text(dir.file("VXMSGSVC.DBF")));
    run->names().assign("pf_batchdr", rt::Value::text(dir.file("Batches")));
    fs::create_directories(dir.file("Batches"));
    // The forms write to the user's desktop: here the test's folder.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
      if (const char* v = std::getenv(name)) savedEnv.emplace_back(name, v);
    // The old values must already be in savedEnv at this point, because setenv overwrites them.
    setenv("HOME", dir.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    // The folder is only named here and not created. Tests that expect no shortcut check that it
    // still does not exist.
    folders.desktop = dir.file("Desktop");
    folders.applications = dir.file("apps");
    // This is process-wide state reached through a reference. It becomes the first element of the
    // Exec entry and of the scheduled command, and TearDown clears it.
    shortcutProgram() = "/opt/kelvane/bin/kelvane";
  }
  void TearDown() override {
    shortcutProgram().clear();
    fs::current_path(previous);
    // All three are unset before the saved ones are put back, so a variable that was absent before
    // the test is absent again afterwards.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) unsetenv(name);
    for (const auto& [name, value] : savedEnv) setenv(name.c_str(), value.c_str(), 1);
  }

  fs::path shortcutFile(const std::string& name) const { return fs::path(folders.desktop) / (name + ".desktop"); }

  rt::TestRuntime run;
  std::shared_ptr<rt::ScriptedHost> host;
  rt::testing::TempDir dir;
  fs::path previous;
  plat::ShortcutFolders folders;
  // Holds only the variables that were set when SetUp ran; an absent one has no entry.
  std::vector<std::pair<std::string, std::string>> savedEnv;
};

TEST_F(BatchDialogs, RunDialogNamesAndShortcut) {
  struct Case {
    const char* file;
    const char* shown;
  } cases[] = {{"SALES REPORT.DBF", "Sales Report"}, {"Untitled", "Untitled"}, {"weekly.dbf", "Weekly"}};
  // The display name loses its extension and gets each word capitalised: "SALES REPORT.DBF"
  // becomes "Sales Report", while "Untitled" passes through unchanged.
  for (const Case& c : cases) EXPECT_EQ(batchDisplayName(c.file), c.shown);

  RunBatchLogic untitled("Untitled", false, folders);
  EXPECT_EQ(untitled.shortcutName, "Untitled");
  // The shortcut name follows the batch name as long as the user has not changed it. Here
  // "Untitled" becomes "Weekly" in both; once the user has typed "My weekly", the next batch name
  // leaves it alone.
  untitled.batchNameLeft("Weekly");
  EXPECT_EQ(untitled.shortcutName, "Weekly");
  untitled.shortcutName = "My weekly";
  untitled.batchNameLeft("Weekly2");
  EXPECT_EQ(untitled.shortcutName, "My weekly") << "a name of the user's own stays";
  untitled.batchNameLeft("  ");
  EXPECT_EQ(untitled.BatchName, "Weekly2") << "leaving the box empty keeps the name";

  // Run Now without the box: "Now", the name handed back, no shortcut.
  run->names().assign("pcBatch", rt::Value::text("Untitled"));
  // The three buttons share one kind of result: "Now" asks the caller to run the batch, an empty
  // string closes the dialog without a run, and nullopt keeps it open or reports a cancel.
  EXPECT_EQ(untitled.runNow(), "Now");
  EXPECT_EQ(run->names().value("pcBatch").asString(), "Weekly2");
  EXPECT_FALSE(fs::exists(folders.desktop));

  // OK with the box on a named batch that has no file yet: the file first, then the entry; the result empty.
  workingSet({"SALES"});
  // The batch file takes the display name, so "SALES.DBF" is written as Sales.DBF, and the
  // shortcut is called Sales as well.
  RunBatchLogic sales("SALES.DBF", false, folders);
  sales.createShortcut = true;
  EXPECT_EQ(sales.ok(), "");
  EXPECT_TRUE(fs::exists(dir.file("Batches/Sales.DBF")));
  // Looking up a key that is missing from the map gives an empty string, so an incomplete entry
  // shows up as a failed comparison below.
  std::map<std::string, std::string> entry = plat::readDesktopEntry(slurp(shortcutFile("Sales")));
  // The program itself on the batch file, each a separate argument.
  EXPECT_EQ(plat::splitExec(entry["Exec"]),
            (std::vector<std::string>{"/opt/kelvane/bin/kelvane", "--home", fs::path(dir.path()).string(), "--batch",
                                      dir.file("Batches/Sales.DBF")}));
  EXPECT_EQ(entry["Path"], fs::path(dir.path()).string());
}

TEST_F(BatchDialogs, NamesThatAreNoPlainFileNamesAreRefused) {
  workingSet({"SALES"});
  struct Case {
    const char* batch;
    const char* shortcut;
  } cases[] = {{"Untitled", "Weekly"}, {"My untitled run", "Weekly"}, {"Say \"hi\"", "Weekly"}, {"a/b", "Weekly"},
               {"..", "Weekly"},       {"up..", "Weekly"},          {"tab\there", "Weekly"},     {"Weekly", "x/y"},
               {"Weekly", "it's"},     {"Weekly", "a\\b"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.batch) + " / " + c.shortcut);
    // Messages from the case before would otherwise satisfy the check that the user was told.
    host->clearShown();
    // The logic starts with an acceptable name and the fields are then set directly, without
    // batchNameLeft. The refusal therefore has to come from ok, runNow and schedule themselves.
    RunBatchLogic l("x", false, folders);
    l.BatchName = c.batch;
    l.shortcutName = c.shortcut;
    l.createShortcut = true;
    EXPECT_EQ(l.ok(), std::nullopt) << "the dialog stays open";
    EXPECT_EQ(l.runNow(), std::nullopt);
    EXPECT_EQ(l.schedule(), std::nullopt);
    // The messages of all three calls are pooled, so this proves that at least one of them spoke,
    // not that each did.
    EXPECT_FALSE(host->texts(rt::Shown::Kind::Message).empty()) << "the user is told";
    EXPECT_TRUE(fs::is_empty(dir.file("Batches"))) << "no batch file";
    EXPECT_FALSE(fs::exists(folders.desktop)) << "no entry";
  }
  // The window's save refuses them alike.
  for (const char* name : {"Say \"hi\".DBF", "../up.DBF", "a\\b.DBF"}) {
    // The callback gives the step an ordinary answer, like the one with which savebatch succeeds
    // in OptionsAndShortcutFindTheFileTheWindowSaved, which leaves the name as the reason for the
    // refusal.
    EXPECT_FALSE(reqmgr::savebatch(name, false, {1}, [](const std::string&) {
                   return reqmgr::StepRequest{true, "", "PDF", false};
                 }).saved)
        << name;
  }
  // writebatch takes a full path, in which a slash is a normal separator, so the "../up.DBF" case
  // is left to savebatch, which takes a bare name. A refusal here is an rt::Error, not a result
  // value.
  for (const char* name : {"Say \"hi\".DBF", "a\\b.DBF"})
    EXPECT_THROW(reqmgr::writebatch(dir.file(std::string("Batches/") + name)), rt::Error) << name;
  EXPECT_TRUE(fs::is_empty(dir.file("Batches")));
  // "../up.DBF" resolved against Batches would land in the folder above it, which is the test's
  // own folder.
  EXPECT_FALSE(fs::exists(dir.file("up.DBF")));
}

TEST_F(BatchDialogs, ScheduleGivesTheStepsForTheDesktopsSchedulerAndTheCommandOnTheClipboard) {
  workingSet({"STOCK", "SALES"});
  const std::string file = dir.file("Batches/Weekly.DBF");
  RunBatchLogic l("Weekly", false, folders);
  // No to the steps: the dialog stays open; the file and the shortcut remain.
  host->queue(rt::Answer::button(2));
  // Batches/Weekly.DBF does not exist yet, so there is no overwrite question and the single queued
  // No answers the question about the steps. The file and shortcut are made before that question,
  // which is why they remain.
  EXPECT_EQ(l.schedule(), std::nullopt);
  EXPECT_TRUE(fs::exists(file));
  EXPECT_TRUE(fs::exists(shortcutFile("Weekly")));
  EXPECT_EQ(host->clipboard(), "");
  const std::string said = host->texts(rt::Shown::Kind::Message).at(0);
  // Put together without quoting, so it matches only while the temporary folder's path holds
  // nothing that scheduleCommand would quote.
  const std::string command = "/opt/kelvane/bin/kelvane --home " + fs::path(dir.path()).string() + " --batch " + file;
  EXPECT_NE(said.find("shortcut named Weekly"), std::string::npos) << said;
  // The five cron fields mean 06:00 from Monday to Friday. The line break in the expected text
  // shows that nothing follows the command on its line.
  EXPECT_NE(said.find("0 6 * * 1-5 " + command + "\n"), std::string::npos) << "a crontab line: " << said;
  EXPECT_NE(said.find("ExecStart=" + command + ","), std::string::npos) << "a systemd user service: " << said;
  EXPECT_NE(said.find("OnCalendar="), std::string::npos) << said;
  EXPECT_NE(said.find("On Yes the command is put on the clipboard."), std::string::npos) << said;
  EXPECT_EQ(said.find("not available"), std::string::npos) << said;

  // Yes (the file there is kept, as it is asked about first: Yes rewrites it): the command on the
  // clipboard, then running now is answered No.
  host->clearShown();
  // The answers are used in the order the questions come: overwrite the file, accept the steps,
  // run now. Changing the order of the questions in schedule means changing this queue.
  host->queue({rt::Answer::button(1), rt::Answer::button(1), rt::Answer::button(2)});
  EXPECT_EQ(l.schedule(), "");
  EXPECT_EQ(host->clipboard(), command);
  EXPECT_NE(host->texts(rt::Shown::Kind::Message).back().find("run the batch now"), std::string::npos);

  // Over the existing file it asks first: No keeps the file as it was and the dialog open.
  const std::string before = slurp(file);
  // Emptying the working set makes a rewritten file differ from the one on disk. Without this, the
  // check for an unchanged file after No and the check for a changed one after Yes could not tell
  // the two outcomes apart.
  rt::session().find("TMP_BATCH")->zap();
  host->clearShown();
  host->queue(rt::Answer::button(2));
  EXPECT_EQ(l.schedule(), std::nullopt);
  EXPECT_NE(host->texts(rt::Shown::Kind::Message).at(0).find("exists already"), std::string::npos);
  // No at the first question ends schedule before anything is written, so one queued answer is
  // enough.
  EXPECT_EQ(slurp(file), before);
  // Yes rewrites it, and running now is answered Yes.
  host->queue({rt::Answer::button(1), rt::Answer::button(1), rt::Answer::button(1)});
  EXPECT_EQ(l.schedule(), "Now");
  EXPECT_NE(slurp(file), before);
}

// A command with a blank or a quote in it reaches the shell as the shortcut's own arguments.
TEST(ScheduleCommand, QuotesWhatTheShellWouldSplit) {
  plat::Shortcut s;
  s.target = "/opt/kelvane/bin/kelvane";
  s.arguments = {"--home", "/srv/Car Broker", "--batch", "/srv/Car Broker/Batches/O'Brien.DBF"};
  // An argument with a blank or a quote is put in single quotes, and plain ones stay bare. A quote
  // inside is written by closing the string, adding an escaped quote and opening it again, so
  // O'Brien becomes O'\''Brien; the backslash is doubled here only for C++.
  EXPECT_EQ(scheduleCommand(s),
            "/opt/kelvane/bin/kelvane --home '/srv/Car Broker' --batch '/srv/Car Broker/Batches/O'\\''Brien.DBF'");
}

TEST_F(BatchDialogs, RunDialogFormHandsBackItsChoice) {
  run->names().assign("pcBatch", rt::Value::text("Untitled"));
  // The step is queued before the call that opens the form, because that call does not return
  // until the form is closed. Each step must therefore end by clicking a button that closes it.
  ui::queueFormStep([](QDialog& form) {
    auto& d = dynamic_cast<vxrunbatch&>(form);
    EXPECT_EQ(d.windowTitle(), "Batch Run Options");
    d.txtBatchName->setText("Monthly");
    // Setting the text from code does not make a line edit emit editingFinished, so it is emitted
    // by hand to trigger what happens when the user leaves the box.
    d.txtBatchName->editingFinished();
    EXPECT_EQ(d.txtShortcut->text(), "Monthly");
    grab(d, "batch-run-options");
    d.cmdRunNow->click();
  });
  // The choice comes back as the return value, but the name typed in the form comes back through
  // the pcBatch variable, so callers have to read both.
  EXPECT_EQ(reqmgr::exchangeServices().vxrunbatch("Untitled"), "Now");
  EXPECT_EQ(run->names().value("pcBatch").asString(), "Monthly");
  ui::queueFormStep([](QDialog& form) {
    auto& d = dynamic_cast<vxrunbatch&>(form);
    EXPECT_EQ(d.windowTitle(), "Dashboard Options");
    EXPECT_EQ(d.txtBatchName->text(), "Cars");
    grab(d, "vxrundash");
    d.cmdCancel->click();
  });
  EXPECT_EQ(reqmgr::exchangeServices().vxrundash("CARS.DBF"), std::nullopt);
}

TEST_F(BatchDialogs, BatchOptionsOpensOnTheInformationRowAndTheClock) {
  // The row with the empty request name is the information row. It sits in the middle here, so it
  // has to be found by its content and not by being first or last.
  rt::WorkArea& set = workingSet({"SALES", "", "STOCK"});
  set.goTo(1);
  set.replace("outputfile", rt::Value::memo("/out/all.pdf"));
  set.goTo(2);
  set.replace("cxmlfile", rt::Value::memo(shell::batchInfoText("Notes", "a@b.c", "Combo")));
  const int32_t day = rt::julianFromYmd(2024, 3, 1);
  // The time is given in milliseconds: 15 * 60 + 7 minutes is 15:07, which the dialog shows as 3,
  // 7 and pm.
  BatchOptionsLogic combo("SALES.DBF", rt::dateTimeFrom(day, (15 * 60 + 7) * 60000LL));
  EXPECT_EQ(combo.type, BatchOptionsLogic::Combined);
  EXPECT_TRUE(combo.combinedEnabled());
  EXPECT_EQ(combo.combinedFile, "/out/all.pdf");
  EXPECT_EQ(combo.notes, "Notes");
  EXPECT_EQ(combo.sendTo, "a@b.c");
  EXPECT_EQ(std::tuple(combo.hour, combo.minute, combo.pm), std::tuple(3, 7, true));
  // Thirty minutes past midnight is hour 0, which a twelve-hour clock shows as 12:30 am.
  BatchOptionsLogic night("SALES.DBF", rt::dateTimeFrom(day, 30 * 60000LL));
  EXPECT_EQ(std::tuple(night.hour, night.minute, night.pm), std::tuple(12, 30, false));

  // No information row: a row sent to Dashboard makes it a dashboard.
  set.goTo(2);
  // With this row gone there is no stored type to read, so the type has to be worked out from the
  // steps' destinations.
  set.deleteRecord();
  set.goTo(3);
  set.replace("sendto", rt::Value::text("Dashboard"));
  EXPECT_EQ(BatchOptionsLogic("X", 0).type, BatchOptionsLogic::Dashboard);
}

TEST_F(BatchDialogs, CombinedMarkingPutsThePdfCallsFirstAndKeepsTheBlocks) {
  rt::WorkArea& set = workingSet({"THIRD", "FIRST", "SECOND", ""});
  const std::string conditions = shell::withRunConditions("", "<Schedule>0100000000009:00</Schedule>\r");
  const std::string chart = model::withVxdashBlock("", "<ChartType>4</ChartType>");
  // Stored order differs from step order; the second step has run conditions, the third chart options.
  set.goTo(1), set.replace("norder", rt::Value::number(3, 3, 0));
  set.replace("out_b4gen", rt::Value::memo(chart));
  set.goTo(2), set.replace("norder", rt::Value::number(1, 3, 0));
  set.goTo(3), set.replace("norder", rt::Value::number(2, 3, 0));
  set.replace("out_b4gen", rt::Value::memo(conditions));
  // A file name left from earlier, which has to be cleared because no combined file is chosen
  // below.
  set.replace("outputfile", rt::Value::memo("old.pdf"));
  const std::string info = shell::batchInfoText("Month end", "", "Combo");
  set.goTo(4), set.replace("cxmlfile", rt::Value::memo(info)), set.replace("system", rt::Value::memo(info));
  // Gives one line for each step in stored order, not run order. The output file is not trimmed,
  // so "[]" means really empty.
  const auto marked = [&] {
    std::vector<std::string> got;
    for (uint32_t r = 1; r <= 3; ++r) {
      set.goTo(r);
      got.push_back(trimmed(set.get("request")) + " " + trimmed(set.get("sendto")) + " [" +
                    set.get("outputfile").asString() + "] " + set.get("out_b4gen").asString());
    }
    return got;
  };
  // The call is put in front of the row's existing block. The block's own first character is cut
  // off with substr(1) because the \r after the call stands in its place, so no second separator
  // appears.
  const std::vector<std::string> want = {"THIRD PDF [] =CloseVXPDF()\r" + chart.substr(1),
                                         "FIRST PDF [] =StartVXPDF()",
                                         "SECOND PDF [] =ContinueVXPDF()\r" + conditions.substr(1)};
  BatchOptionsLogic l("Sales", 0);
  ASSERT_EQ(l.type, BatchOptionsLogic::Combined);
  // The notes equal those already stored, so the information row can be compared byte for byte
  // after ok.
  l.notes = "Month end";
  l.combinedFile = "";  // no file chosen
  l.ok();
  EXPECT_EQ(marked(), want);
  l.ok();
  EXPECT_EQ(marked(), want) << "marking again leaves one call per step";
  set.goTo(4);
  EXPECT_EQ(set.get("cxmlfile").asString(), info) << "the information row is unchanged";
  EXPECT_EQ(set.get("system").asString(), info);

  // The run carries out the call and keeps each block as data.
  for (uint32_t r : {3u, 1u}) {
    set.goTo(r);
    std::string why;
    EXPECT_TRUE(reqmgr::runRowBeforeGeneration(set.get("out_b4gen").asString(), why)) << why;
  }
  EXPECT_NE(shell::textSetting("vxschedule").find("<Schedule>0100000000009:00</Schedule>"), std::string::npos);
  EXPECT_NE(shell::textSetting("vxdash").find("<ChartType>4</ChartType>"), std::string::npos);
  EXPECT_TRUE(run->names().value("vx_closepdf").asLogical()) << "the last call was the close";

  // One step: the close call alone, and still one information row.
  rt::session().close(set.number());
  rt::WorkArea& one = workingSet({"ONLY"});
  BatchOptionsLogic single("Sales", 0);
  single.type = BatchOptionsLogic::Combined;
  // The trailing blank is there on purpose: the stored file name must come out without it.
  single.combinedFile = "/tmp/x.pdf ";
  single.ok();
  single.ok();
  // One step plus the information row that the first ok added. The second ok has to reuse that
  // row, or there would be three.
  EXPECT_EQ(one.table().recordCount(), 2u);
  one.goTo(1);
  // A lone step is both first and last, and the close call wins over the start call.
  EXPECT_EQ(one.get("out_b4gen").asString(), "=CloseVXPDF()");
  EXPECT_EQ(one.get("outputfile").asString(), "/tmp/x.pdf");
}

// Saving through the window, then Batch Options and the shortcut: all three name one file, wherever the
// batch folder is.
TEST_F(BatchDialogs, OptionsAndShortcutFindTheFileTheWindowSaved) {
  fs::create_directories(dir.file("own"));
  // A batch of the same name under the working folder's Batches, which must stay as it is.
  {
    // The decoy has the same file name in a different folder, so code that guesses the folder
    // instead of asking where the batch was saved would change it or point to it.
    rt::WorkArea& decoy = workingSet({"OTHER"});
    shell::writeBatchFile(decoy, dir.file("Batches/WEEKLY.DBF"));
    rt::session().close(decoy.number());
  }
  const std::string decoyBytes = slurp(dir.file("Batches/WEEKLY.DBF"));
  // The last column is where the save must land. With the override on it is lg_outdir, without it
  // pf_batchdr, and a dashboard goes to DASHBOARDS under the working folder.
  struct Case {
    const char* name;
    bool override, dashboard;
    std::string folder;
  } cases[] = {
      {"a user with an own output folder", true, false, dir.file("own")},
      {"a user without", false, false, dir.file("elsewhere")},
      {"a dashboard", false, true, dir.file("DASHBOARDS")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run->names().assign("lg_ovrpath", rt::Value::logical(c.override));
    run->names().assign("lg_outdir", rt::Value::text(dir.file("own")));
    run->names().assign("pf_batchdr", rt::Value::text(dir.file("elsewhere")));
    reqmgr::setDashboardsShown(c.dashboard);
    rt::WorkArea& set = workingSet({"SALES", "STOCK"});
    const reqmgr::SaveResult saved = reqmgr::savebatch(
        "WEEKLY.DBF", c.dashboard, {1, 2}, [](const std::string&) { return reqmgr::StepRequest{true, "t", "PDF", false}; });
    ASSERT_TRUE(saved.saved);
    EXPECT_EQ(fs::path(saved.path).parent_path(), fs::path(c.folder));

    BatchOptionsLogic options("WEEKLY.DBF", 0);
    options.type = BatchOptionsLogic::Dashboard;
    options.ok();
    // Opened in a free area so that the working set stays open beside it.
    rt::WorkArea& file = rt::session().use(saved.path, shell::inFreeArea("SAVED"));
    for (file.goTop(); !file.eof(); file.skip(1)) EXPECT_EQ(trimmed(file.get("sendto")), "Dashboard");
    rt::session().close(file.number());

    // Only the display name "Weekly" is passed, while the file was saved as WEEKLY.DBF. The
    // shortcut must still carry the path exactly as savebatch returned it.
    ASSERT_TRUE(createBatchShortcut("Weekly", "Weekly", folders));
    EXPECT_EQ(plat::splitExec(plat::readDesktopEntry(slurp(shortcutFile("Weekly")))["Exec"]).back(), saved.path);
    EXPECT_EQ(slurp(dir.file("Batches/WEEKLY.DBF")), decoyBytes);
    // Each pass builds its own working set, so this one is closed before the next.
    rt::session().close(set.number());
  }
}

TEST_F(BatchDialogs, DashboardMarkingReachesTheSavedFile) {
  rt::WorkArea& set = workingSet({"SALES", "STOCK"});
  shell::writeBatchFile(set, dir.file("Batches/CARS.DBF"));
  // Moved off the first row on purpose, so that the later check for row 1 shows the dialog did the
  // positioning.
  set.goTo(2);
  ui::queueFormStep([](QDialog& form) {
    auto& d = dynamic_cast<vxbatchoptions&>(form);
    EXPECT_FALSE(d.txtCombined->isEnabled());
    // Index 1 is the combined type, which enables the file box; index 2 is the dashboard type,
    // which disables the file controls again.
    d.cboType->setCurrentIndex(1);
    EXPECT_TRUE(d.txtCombined->isEnabled());
    d.cboType->setCurrentIndex(2);
    EXPECT_FALSE(d.cmdBrowse->isEnabled());
    d.edtNotes->setPlainText("Cars by month");
    d.cmdShortcut->click();
    for (QWidget* w : std::initializer_list<QWidget*>{d.cboRunWhen, d.spnHour, d.spnMinute, d.cboAmPm, d.chkDays[0],
                                                       d.chkDays[6]}) {
      EXPECT_FALSE(w->isEnabled());
      EXPECT_EQ(w->toolTip(), "Not available on this platform");
    }
    grab(d, "batch-options");
    d.cmdOK->click();
  });
  reqmgr::exchangeServices().vxbatchoptions("CARS.DBF");
  EXPECT_EQ(set.recno(), 1u) << "positioned on the first row";
  // This form is opened through the service and is not handed the fixture's folders, so the
  // desktop has to be found from the environment that SetUp redirected.
  const std::vector<std::string> exec =
      plat::splitExec(plat::readDesktopEntry(slurp(fs::path(dir.path()) / "Desktop" / "Cars.desktop"))["Exec"]);
  EXPECT_EQ(exec.back(), dir.file("Batches/CARS.DBF")) << "Create Shortcut makes the run dialog's shortcut";
  for (uint32_t r = 1; r <= set.table().recordCount(); ++r) {
    set.goTo(r);
    EXPECT_EQ(trimmed(set.get("sendto")), "Dashboard") << r;
  }
  rt::WorkArea& saved = rt::session().use(dir.file("Batches/CARS.DBF"), shell::inFreeArea("SAVED"));
  for (saved.goTop(); !saved.eof(); saved.skip(1)) EXPECT_EQ(trimmed(saved.get("sendto")), "Dashboard");
  EXPECT_EQ(saved.table().recordCount(), 2u) << "the information row reaches the file when it is saved next";
}

// SALES appears in rows 1 and 3, so a name alone does not identify a step and the number passed to
// open matters. The flag beside each filter line says whether it is asked at run time: Region and
// Year are, Make is not.
class StepOptions : public BatchDialogs {
 protected:
  void SetUp() override {
    BatchDialogs::SetUp();
    requests = installRequests({standInRequest("SALES", "Sales by region", "Printer",
                                    {{"Region", true}, {"Make", false}, {"Year", true}}),
                     standInRequest("PLAIN", "No prompts", "Screen", {{"Make", false}})});
    workingSet({"SALES", "PLAIN", "SALES"});
  }
  // The table must be open, since the result of find is dereferenced without a check. It is looked
  // up on each call and not kept.
  rt::WorkArea& set() { return *rt::session().find("TMP_BATCH"); }
  // Answers as files written before the lines' keys were kept hold them: matched by position.
  static std::string olderGroup(const std::vector<std::string>& values, bool defaults) {
    rt::Names scratch;
    rt::Array& a = scratch.dimension("askValues", values.size());
    for (size_t i = 0; i < values.size(); ++i) a.at(i + 1) = rt::Value::text(values[i]);
    scratch.assign("askDefaults", rt::Value::logical(defaults));
    return scratch.saveGroup("ask*");
  }
  std::shared_ptr<StandInRequests> requests;
};

TEST_F(StepOptions, OpensOnTheStepWithItsDestinationAndAnswers) {
  ReqBatchOptionsLogic missing;
  EXPECT_FALSE(missing.open("GONE", 1)) << "a request that no longer exists does not open";

  set().goTo(1);
  set().replace("sendto", rt::Value::text("Fax"));
  set().replace("timeout", rt::Value::number(30, 4, 0));
  set().replace("askatrun", rt::Value::memo(olderGroup({"North", ""}, true)));
  ReqBatchOptionsLogic l;
  ASSERT_TRUE(l.open("SALES", 1));
  EXPECT_EQ(l.nameText, "SALES - Sales by region");
  EXPECT_EQ(l.timeout, 30);
  // Eight entries with Fax stored, but seven for step 3 below with "File...", so the list is built
  // for each step and not fixed.
  EXPECT_EQ(l.sendToEntries.size(), 8u);
  EXPECT_EQ(l.sendTo, "Fax");
  EXPECT_TRUE(l.promptForValues);
  ASSERT_EQ(l.lines.size(), 3u);
  // Positions count only the lines asked at run time. From {"North", ""}, Region takes the first
  // value and Year the second; Make uses up none.
  EXPECT_EQ(l.lines[0].shown, "Region - North");
  EXPECT_FALSE(l.lines[1].runtime);
  EXPECT_EQ(l.lines[2].shown, "Year - ") << "an empty answer shows the caption and the dash";

  // The request's second step has options of its own.
  set().goTo(3);
  set().replace("sendto", rt::Value::text("File..."));
  ReqBatchOptionsLogic second;
  ASSERT_TRUE(second.open("SALES", 3));
  EXPECT_EQ(second.sendToEntries.size(), 7u);
  EXPECT_EQ(second.sendTo, "File...");
  // Without any stored answers the caption stands alone, unlike the caption with a dash for an
  // answer that was stored empty.
  EXPECT_EQ(second.lines[0].shown, "Region");
  second.store();
  set().goTo(1);
  EXPECT_EQ(trimmed(set().get("sendto")), "Fax") << "the first step is left alone";

  ReqBatchOptionsLogic plain;
  ASSERT_TRUE(plain.open("PLAIN", 0));
  EXPECT_EQ(plain.sendTo, "Screen") << "an empty destination shows the request's own";
}

TEST_F(StepOptions, OkStoresDefaultsForEmptyAnswersAndAskDefaultsAlone) {
  ReqBatchOptionsLogic l;
  ASSERT_TRUE(l.open("SALES", 1));
  l.sendTo = "PDF";
  l.timeout = 12;
  l.store();
  set().goTo(1);
  model::AskAnswers stored = model::readAskGroup(set().get("askatrun").asString());
  // Two values for three lines: Make is not asked at run time and is left out, and each unanswered
  // line is stored as a marker, not as an empty string.
  EXPECT_EQ(stored.values, (std::vector<std::string>{"*DEFAULT*", "*DEFAULT*"}));
  EXPECT_EQ(stored.defaults, false);
  EXPECT_EQ(trimmed(set().get("sendto")), "PDF");
  EXPECT_EQ(set().get("timeout").asNumber(), 12);

  ReqBatchOptionsLogic plain;
  ASSERT_TRUE(plain.open("PLAIN", 2));
  plain.promptForValues = true;
  plain.store();
  set().goTo(2);
  stored = model::readAskGroup(set().get("askatrun").asString());
  // PLAIN has no line that is asked at run time, so only the prompt flag is stored.
  EXPECT_TRUE(stored.values.empty());
  EXPECT_EQ(stored.defaults, true);

  // The step went away while the dialog was open: an error, and nothing stored.
  ReqBatchOptionsLogic gone;
  // The step must exist when the dialog opens; it is deleted afterwards, so the error has to come
  // from store looking for it again.
  ASSERT_TRUE(gone.open("PLAIN", 2));
  set().goTo(2);
  set().deleteRecord();
  try {
    gone.store();
    ADD_FAILURE() << "no error";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.message(), "Could not find batch request PLAIN");
  }
}

TEST_F(StepOptions, StoredAnswersFollowTheirLinesWhenTheFilterChanges) {
  ReqBatchOptionsLogic l;
  ASSERT_TRUE(l.open("SALES", 1));
  // The index counts all lines, including those not asked at run time, so Year is 2 and not 1.
  l.answer(0, "East");
  l.answer(2, "2024");
  l.store();
  // The request's lines reordered: Year first, then Make, then Region.
  auto filters = std::dynamic_pointer_cast<StandInFilters>(
      [&] { rt::Value f; requests->requests[0]->getProperty("Filters", f); return f.asObject(); }());
  ASSERT_TRUE(filters);
  // This changes the filter object of the installed request itself, so the next open sees the new
  // order while the stored answers stay as they were.
  std::swap(filters->lines[0], filters->lines[2]);
  ReqBatchOptionsLogic again;
  ASSERT_TRUE(again.open("SALES", 1));
  // Matching by position would have shown "Year - East"; the answer follows the line's key
  // instead.
  EXPECT_EQ(again.lines[0].shown, "Year - 2024");
  EXPECT_EQ(again.lines[2].shown, "Region - East");
  // Region removed: Year keeps its answer, Region's is dropped when the step is stored again.
  filters->lines.pop_back();
  ReqBatchOptionsLogic fewer;
  ASSERT_TRUE(fewer.open("SALES", 1));
  EXPECT_EQ(fewer.lines[0].shown, "Year - 2024");
  fewer.store();
  set().goTo(1);
  EXPECT_EQ(model::readAskGroup(set().get("askatrun").asString()).values, (std::vector<std::string>{"2024"}));
}

TEST_F(StepOptions, FormEditsAnAnswerThroughTheInputBox) {
  // Exactly one answer is queued, for the Region line; the greyed Make line must not ask for
  // another.
  host->queue(rt::Answer::input("South"));
  ui::queueFormStep([](QDialog& form) {
    auto& d = dynamic_cast<vxreqbatchoptions&>(form);
    EXPECT_EQ(d.txtName->text(), "SALES - Sales by region");
    EXPECT_EQ(d.cboSendTo->currentText(), "") << "Printer is not one of the entries";
    EXPECT_FALSE(d.lstFilters->topLevelItem(1)->flags() & Qt::ItemIsEnabled) << "not asked at run time";
    d.editLine(0);
    d.editLine(1);  // greyed: no input box
    EXPECT_EQ(d.lstFilters->topLevelItem(0)->text(2), "South");
    // Index 3 is the PDF entry, as the stored destination checked below shows.
    d.cboSendTo->setCurrentIndex(3);
    grab(d, "vxreqbatchoptions");
    d.cmdOK->click();
  });
  reqmgr::exchangeServices().vxreqbatchoptions("SALES", 3);
  set().goTo(3);
  EXPECT_EQ(model::readAskGroup(set().get("askatrun").asString()).values,
            (std::vector<std::string>{"South", "*DEFAULT*"}));
  EXPECT_EQ(trimmed(set().get("sendto")), "PDF");
  set().goTo(1);
  // Row 1 is the other SALES step and must still have no answers after row 3 was edited.
  EXPECT_TRUE(set().get("askatrun").asString().empty());
}

}  // namespace
}  // namespace exchange
