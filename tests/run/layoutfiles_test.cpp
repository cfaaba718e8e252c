// The layout files of a run: the layout it chooses, the working copy of a custom layout that takes the
// print settings while the request's own layout stays as it was, isolating one platform, and generated
// layouts that two processes running one request into one folder keep apart.

#include "run/layoutfiles.h"

#include <sys/wait.h>
#include <unistd.h>

#include "run/printsettings.h"
#include "run/vxreqrun.h"
#include "runfixture.h"

namespace run {
namespace {

namespace fs = std::filesystem;
using rt::Value;

// The stage and service handlers outlive a single test, and several tests install lambdas that
// capture their own locals by reference. The destructor therefore puts both sets back, so that a
// later test cannot call into variables that are gone.
class LayoutFiles : public testing::RunTest {
 protected:
  LayoutFiles() {
    startRuns();
  }
  ~LayoutFiles() override {
    resetRunStages();
    output::resetReportServices();
  }
  // The field value is trimmed so that a padded table field can be compared directly with the text
  // of a variable.
  std::string batch(const char* field) {
    std::string v = rt::session().byAlias("VX_Batch").get(field).asString();
    return trim(v);
  }
};

// The last dot is cut off if it comes after the last separator. In "c:\re.ports\sales" the dot
// belongs to a folder, so the name stays whole; "two.dots.lbx" loses ".lbx" and keeps its first
// dot.
TEST(StripExt, ADotCountsOnlyInTheFileName) {
  const std::pair<const char*, const char*> cases[] = {
      {"sales.frx", "sales"},           {"c:\\re.ports\\sales", "c:\\re.ports\\sales"},
      {"/srv/re.ports/sales", "/srv/re.ports/sales"}, {"a:b.c", "a:b"},
      {"two.dots.lbx", "two.dots"},    {"plain", "plain"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(out, STRIPEXT(in)) << in;
}

TEST_F(LayoutFiles, GeneratedNamesEndByKindInTheOutputFolder) {
  const struct Case {
    const char* type;
    bool xtab;
    const char* ext;
  } cases[] = {{"Labels", false, ".lbx"}, {"Report-Columns", false, ".frx"}, {"Report-Columns", true, ".frx"},
               {"Labels", true, ".frx"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + (c.xtab ? " cross-tab" : ""));
    // Each case gets a frame of its own, so the private variables made by priv end with the loop
    // body and no name carries over into the next case.
    auto frame = t->names().pushFrame();
    set("out_type", Value::text(c.type));
    set("glxtab", Value::logical(c.xtab));
    // chooseLayout hands its answer back through variables, not through its return value. They are
    // declared blank here so that the checks below can see what the call filled in.
    for (const char* n : {"ed_frxname", "ed_outdir", "realfrx", "lccurpform"}) priv(n, Value::text(""));
    ASSERT_TRUE(chooseLayout("RUN"));
    const std::string name = value("ed_frxname");
    EXPECT_EQ(dir.file("out") + "/", value("ed_outdir"));
    EXPECT_EQ(fs::path(dir.file("out")), fs::path(name).parent_path());
    // The kind alone does not decide the ending: "Labels" gives .lbx, but "Labels" as a cross-tab
    // gives .frx like the column reports.
    EXPECT_EQ(c.ext, fs::path(name).extension().string());
    EXPECT_EQ(name, value("realfrx"));
  }
  // The option "SQL" leaves the chosen name in the command table.
  auto frame = t->names().pushFrame();
  for (const char* n : {"ed_frxname", "ed_outdir", "realfrx", "lccurpform"}) priv(n, Value::text(""));
  ASSERT_TRUE(chooseLayout("SQL"));
  EXPECT_EQ(value("ed_frxname"), batch("vx_frxname"));
}

TEST_F(LayoutFiles, CustomLayoutIsOnlyReadWhileItsWorkingCopyTakesTheSettings) {
  const std::string custom = dir.file("frx/cars.frx");
  layoutWith(true, true).save(custom);
  // A layout is a pair of files, the .frx table and its .frt memo file. Both are read before the
  // run, because a changed setting could end up in either one.
  const std::string before = bytes(custom), memoBefore = bytes(dir.file("frx/cars.frt"));
  set("out_frx", Value::text("cars.frx"));
  set("out_sendto", Value::text("File"));
  set("out_height", Value::number(44));
  for (const char* n : {"out_cmpres", "out_lndscp", "out_pgsize", "out_offset", "out_tmargn", "out_bmargn", "out_eject"})
    set(n, Value::number(0));
  set("out_printr", Value::text("Not Defined"));
  set("pf_height", Value::number(44));
  // No layout has a height of -1, so if the report command is not reached the height check fails
  // instead of passing on a leftover value.
  double heightDuringOutput = -1;
  std::string layoutDuringOutput;
  // The layout has to be examined while the report command runs, since the working copy is removed
  // before vxreqrun returns. The path is kept so that its place and its removal can be checked
  // afterwards.
  output::reportServices().runCommand = [&](const rpt::ReportCommand& c, rpt::PrintJob*) {
    layoutDuringOutput = rpt::layoutFile(c);
    heightDuringOutput = dosHeader(rpt::Layout::open(layoutDuringOutput))->height;
    return true;
  };
  runStages().engine = [&](std::string_view, Value&, Value& n, Value&, Value&) {
    result(2);
    n = Value::number(2);
    return true;
  };
  // The command names its layout through the variable ed_frxname, so it prints whatever file the
  // run has put there by then, which is the working copy and not cars.frx.
  runStages().output = [&] {
    rpt::ReportCommand c;
    c.layoutVariable = "ed_frxname";
    c.target = rpt::ReportCommand::Target::File;
    c.file = dir.file("out/cars.txt");
    return fnSetOutput("File", {c});
  };
  ASSERT_TRUE(vxreqrun("RUN"));
  EXPECT_EQ(44, heightDuringOutput);
  // Two steps up from the file is the temporary folder, so the copy lies in a subfolder of it. The
  // last check of the test finds that subfolder gone too.
  EXPECT_EQ(fs::path(dir.file("tmp")), fs::path(layoutDuringOutput).parent_path().parent_path())
      << "the working copy lies in the run's temporary folder";
  EXPECT_EQ(before, bytes(custom));
  EXPECT_EQ(memoBefore, bytes(dir.file("frx/cars.frt")));
  EXPECT_FALSE(fs::exists(layoutDuringOutput)) << "the clean-up removes the copy";
  EXPECT_TRUE(fs::is_empty(dir.file("tmp")));
}

TEST_F(LayoutFiles, CustomLayoutWithoutPlatformRecordsEndsTheRun) {
  rpt::Layout unix = layoutWith(true, false);
  // Renaming the platform of all records gives a layout that can be opened but has nothing for
  // WINDOWS or DOS.
  for (auto& r : unix.records()) r.platform = "UNIX";
  unix.save(dir.file("frx/odd.frx"));
  set("out_frx", Value::text("odd.frx"));
  bool engineRan = false;
  // The flag shows when the run gives up: the layout is refused before the query stage, so no
  // query is spent on a report that could not be printed.
  runStages().engine = [&](std::string_view, Value&, Value&, Value&, Value&) { return engineRan = true; };
  EXPECT_FALSE(vxreqrun("RUN"));
  EXPECT_FALSE(engineRan);
  EXPECT_TRUE(fs::exists(dir.file("frx/odd.frx")));
}

TEST_F(LayoutFiles, IsolatingKeepsOnlyThePlatformAskedFor) {
  auto frame = t->names().pushFrame();
  priv("gnrptpform", Value::number(0));
  priv("ed_frxname", Value::text(""));
  // DOS and WINDOWS: a new file of the WINDOWS records only.
  const std::string both = dir.file("frx/both.frx");
  layoutWith(true, true).save(both);
  assignValue("ed_frxname", Value::text(both));
  ASSERT_TRUE(fnFrxIsolate("WINDOWS"));
  const std::string isolated = value("ed_frxname");
  EXPECT_NE(both, isolated);
  const rpt::Layout l = rpt::Layout::open(isolated);
  // An empty layout would pass the loop below without comparing anything, so the records have to
  // be there first.
  ASSERT_FALSE(l.records().empty());
  for (const auto& r : l.records()) EXPECT_EQ("WINDOWS", r.platform);
  // gnrptpform is 2 after isolating from the two-platform layout, and the failed call at the end
  // of the test sets it to 0.
  EXPECT_EQ(2, number("gnrptpform"));
  // A WINDOWS-only layout stays as it is.
  const std::string only = dir.file("frx/only.frx");
  layoutWith(true, false).save(only);
  const std::string onlyBytes = bytes(only);
  assignValue("ed_frxname", Value::text(only));
  EXPECT_TRUE(fnFrxIsolate("WINDOWS"));
  EXPECT_EQ(only, value("ed_frxname"));
  EXPECT_EQ(onlyBytes, bytes(only));
  // A layout already in the temporary folder: the seven-character stem and "X".
  const std::string copy = fnCopyFrx(dir.file("frx/both.frx"));
  EXPECT_EQ(fs::path(runTempFolder()) / "both.frx", fs::path(copy));
  // Both halves of the layout are copied under a longer name. The first seven characters of
  // "salesbymake" are "salesby", which gives salesbyX.frx, a name that differs from its source in
  // the same folder.
  fs::copy_file(both, fs::path(runTempFolder()) / "salesbymake.frx");
  fs::copy_file(dir.file("frx/both.frt"), fs::path(runTempFolder()) / "salesbymake.frt");
  assignValue("ed_frxname", Value::text((fs::path(runTempFolder()) / "salesbymake.frx").string()));
  ASSERT_TRUE(fnFrxIsolate("WINDOWS"));
  EXPECT_EQ((fs::path(runTempFolder()) / "salesbyX.frx").string(), value("ed_frxname"));
  // No record of the platform: no layout.
  assignValue("ed_frxname", Value::text(only));
  EXPECT_FALSE(fnFrxIsolate("DOS"));
  EXPECT_EQ(0, number("gnrptpform"));
}

TEST_F(LayoutFiles, TwoProcessesKeepTheirOwnGeneratedLayout) {
  // Each process chooses and writes its layout for one request in one folder, then the child runs its
  // clean-up while the parent still uses its own.
  int ready[2], done[2];
  ASSERT_EQ(0, pipe(ready));
  ASSERT_EQ(0, pipe(done));
  // The same steps run in the parent before the fork and in the child after it. An empty string
  // means that no layout was chosen.
  const auto makeLayout = [&] {
    for (const char* n : {"ed_frxname", "ed_outdir", "realfrx", "lccurpform", "run_frxcopy"}) priv(n, Value::text(""));
    priv("run_genfrx", Value::logical(false));
    if (!chooseLayout("RUN")) return std::string();
    layoutWith(true, false).save(value("ed_frxname"));
    return value("ed_frxname");
  };
  auto frame = t->names().pushFrame();
  const std::string mine = makeLayout();
  ASSERT_FALSE(mine.empty());
  // The fork comes after the parent's layout is on disk, so the child starts with the same state
  // and the same folder and still has to arrive at another name.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::string theirs = makeLayout();
    char c = 0;
    const bool distinct = !theirs.empty() && theirs != mine && fs::exists(mine);
    // The child's clean-up runs while the parent's file exists; the next line requires that its
    // own file is gone and the parent's is still there.
    removeRunLayout();
    const bool ownGone = !fs::exists(theirs) && fs::exists(mine);
    c = distinct && ownGone ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    // _exit ends the child without running destructors or exit handlers, so it does not tear down
    // the fixture that the parent is still using.
    _exit(0);
  }
  char answer = 0;
  // The read blocks until the child has written its one-byte verdict, which it does after its
  // clean-up, so the parent's file is checked at the right moment.
  ASSERT_EQ(1, read(ready[0], &answer, 1));
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ('y', answer) << "the child had a layout of its own and removed only that";
  EXPECT_TRUE(fs::exists(mine)) << "the parent's layout survives the child's clean-up";
  removeRunLayout();
  EXPECT_FALSE(fs::exists(mine));
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

}  // namespace
}  // namespace run
