// Storing a chosen layout path, over a small folder tree: the program's folder APP, its layout folder
// APP/reports with a subfolder, and a sibling folder. Then the file name's normalisation, the file pick
// without files, and the stored name through the layout saver.

#include <gtest/gtest.h>

#include <filesystem>

#include "../shell/shellfixture.h"
#include "editor/filechoice.h"
#include "editor/layoutpath.h"
#include "output/vxsavfrm.h"
#include "runtime/functions.h"
#include "runtime/session/session.h"
#include "shell/values.h"

namespace editor {
namespace {

namespace fs = std::filesystem;
using rt::Answer;
using rt::Value;

// Builds a real folder tree and makes the program's folder the current one, because relative paths
// are resolved and shown against it. The layout folder lies inside it, so paths can fall directly
// in the layout folder, below it, beside it, or outside the program's folder.
class Paths : public shell::testing::ShellFixture {
 protected:
  Paths() {
    app = dir.file("app");
    reports = app + "/reports";
    fs::create_directories(reports + "/sub");
    fs::create_directories(dir.file("sibling"));
    fs::current_path(app);
    set("pf_frxdir", Value::text(reports + "/"));
    set("pf_chgdir", Value::logical(true));
    set("vx_seclvl", Value::text(""));
  }
  // The current folder belongs to the whole process; without this, later tests would start inside
  // this test's tree.
  ~Paths() override { fs::current_path(back); }
  // Bundles a path with the two folders it is judged against. The last member says whether the
  // user may change folders, which decides if a relative path may climb with "..".
  PathPlace place(const std::string& path, bool mayChange = true) const { return {path, app, reports + "/", mayChange}; }

  // Set by its initializer before the constructor body runs, so it holds the folder from before
  // the move. Assigning it after the move would restore the wrong one.
  fs::path back = fs::current_path();
  std::string app, reports;
};

// A file directly in the layout folder is stored as its bare name, and one sharing no folder as
// its full path, both without a question. A file in a subfolder or elsewhere under the program's
// folder can be written two ways, so the decision is Ask and the text keeps the full path.
TEST_F(Paths, WhatIsStoredWithoutAsking) {
  struct Case {
    std::string path;
    PathDecision::Kind kind;
    std::string stored;
  };
  const std::vector<Case> cases = {
      {"", PathDecision::Kind::Store, ""},
      {reports + "/A.FRX", PathDecision::Kind::Store, "A.FRX"},
      {"reports\\A.FRX", PathDecision::Kind::Store, "A.FRX"},  // a stored row's separators still read
      {reports + "/sub/B.FRX", PathDecision::Kind::Ask, reports + "/sub/B.FRX"},
      {app + "/C.FRX", PathDecision::Kind::Ask, app + "/C.FRX"},
      {"/kv-elsewhere/D.FRX", PathDecision::Kind::Store, "/kv-elsewhere/D.FRX"},  // shares no folder
  };
  for (const Case& c : cases) {
    const PathDecision d = decideLayoutPath(place(c.path));
    EXPECT_EQ(d.kind, c.kind) << c.path;
    EXPECT_EQ(d.text, c.stored) << c.path;
  }
}

// The form starts with the relative form chosen. Its result is set by ok() or cancel(), so a
// caller reads it afterwards; a cancelled form gives an empty path, and answer() tells that apart.
TEST_F(Paths, TheQuestionsAnswers) {
  {
    LayoutPathForm form(place(app + "/C.FRX"), "Save Layout with:");
    EXPECT_TRUE(form.relative());
    EXPECT_EQ(form.shownPath(), "./C.FRX");  // not a bare name, which would mean the layout folder
    form.ok();
    EXPECT_EQ(form.result(), "./C.FRX");
  }
  {
    LayoutPathForm form(place(reports + "/sub/B.FRX"), "Save Layout with:");
    EXPECT_EQ(form.shownPath(), "reports/sub/B.FRX");
    form.setRelative(false);
    form.ok();
    EXPECT_EQ(form.result(), reports + "/sub/B.FRX");
  }
  {
    LayoutPathForm form(place(app + "/C.FRX"), "Save Layout with:");
    form.cancel();
    EXPECT_EQ(form.result(), "");
    EXPECT_EQ(form.answer(), "Cancel");
  }
}

TEST_F(Paths, ChooseDecidesTheNewPathAgain) {
  LayoutPathForm form(place(app + "/C.FRX"), "Save Layout with:");
  std::vector<std::string> answers = {"", app + "/other/F.FRX", reports + "/E.FRX"};
  // Stands in for the file dialog and hands out the prepared answers from the front. There are
  // three, so choose() may be called three times at most: front() needs an element.
  form.chooser = [&answers](const std::string& prompt, const std::string&) {
    EXPECT_EQ(prompt, "Save Layout with:");
    std::string a = answers.front();
    answers.erase(answers.begin());
    return a;
  };
  EXPECT_FALSE(form.choose());  // cancelled: the path stays
  EXPECT_EQ(form.shownPath(), "./C.FRX");
  // choose() returns true just when the new path needs no question. A file in another subfolder
  // replaces the shown path but leaves the choice between relative and full open.
  EXPECT_FALSE(form.choose());  // still to be asked
  EXPECT_EQ(form.shownPath(), "other/F.FRX");
  EXPECT_TRUE(form.choose());  // in the layout folder: decided
  EXPECT_EQ(form.result(), "E.FRX");
}

// The sibling folder can be reached from the program's folder only through "..", so without the
// right to change folders the full path is kept. A path below the program's folder needs no
// climbing and stays relative either way.
TEST_F(Paths, NoClimbingOutForAUserWhoMayNotChangeFolders) {
  const std::string sibling = dir.file("sibling/G.FRX");
  EXPECT_EQ(relativeLayoutPath(place(sibling, true)), "../sibling/G.FRX");
  EXPECT_EQ(relativeLayoutPath(place(sibling, false)), sibling);
  EXPECT_EQ(relativeLayoutPath(place(reports + "/sub/B.FRX", false)), "reports/sub/B.FRX");
}

TEST_F(Paths, ByNameAndThroughTheLayoutSaver) {
  const rt::FunctionInfo* fn = rt::functions().find("VXFRMPTH");
  // The pointer is used right after, so a missing registration has to end the test here.
  ASSERT_TRUE(fn);
  std::vector<rt::CallArg> args(1);
  args[0].value = Value::text(reports + "/A.FRX");
  // Called by name with one argument, the function judges the path as a layout's; the call below
  // passes "Output" and is measured against pf_outdir instead.
  EXPECT_EQ(fn->fn(args).asString(), "A.FRX");
  // Output files against the output folder.
  set("lg_ovrpath", Value::logical(false));
  set("pf_outdir", Value::text(app + "/"));
  EXPECT_EQ(vxfrmpth(app + "/OUT.TXT", "Output"), "OUT.TXT");

  // Without a window to ask, the recommended relative path is stored.
  rt::session().createCursor("Rpt_Style", {{"STYLE_NAME", 'C', 20, 0}});
  set("rq_name", Value::text("SALES"));
  set("out_style", Value::text(""));
  set("pg_frxhdr", Value::text(reports + "/TEMPLATE.FRX"));
  dir.write("app/reports/TEMPLATE.FRX", "template");
  dir.write("app/reports/TEMPLATE.FRT", "template memo");
  set("pg_lbxhdr", Value::text(""));
  dir.write("app/reports/OLD.FRX", "edited");
  dir.write("app/reports/OLD.FRT", "memo");
  // The answer the saver's file dialog will get. It lies in a subfolder, the case that would
  // normally raise the question, so the stored name shows what is used when there is no window.
  host->queue(Answer::path(reports + "/sub/NEW.FRX"));
  EXPECT_EQ(output::vxsavfrm(reports + "/OLD.FRX", "Report", false, 8, true), "reports/sub/NEW.FRX");
  EXPECT_TRUE(fs::exists(reports + "/sub/NEW.FRX"));
}

// Any folder part is dropped, the rest upper-cased, blanks inside become underscores and the stem
// is cut to eight characters. A given extension replaces the typed one, while "*" keeps it. With
// no stem left, as in "sub/" or ".frx", the answer is a string of blanks, not an empty one, so
// callers must trim before testing it.
TEST(FileName, Normalised) {
  struct Case {
    const char *typed, *ext, *expected;
  };
  for (const Case& c : std::vector<Case>{{"jan sum.txt", "FRX", "JAN_SUM.FRX"},
                                         {"jan sum.txt", "*", "JAN_SUM.TXT"},
                                         {"quarterlyfigures", "FRX", "QUARTERL.FRX"},
                                         {"sub/jan", "FRX", "JAN.FRX"},
                                         {"../x", "FRX", "X.FRX"},
                                         {"..\\x.txt", "*", "X.TXT"},
                                         {"  ", "FRX", "            "},
                                         {"sub/", "FRX", "            "},
                                         {".frx", "FRX", "            "}})
    EXPECT_EQ(normaliseFileName(c.typed, c.ext), c.expected) << c.typed << " " << c.ext;
}

TEST_F(Paths, FileNameFormOnThePutValues) {
  set("put_label", Value::text("Save layout as:"));
  set("put_name", Value::text("        "));
  set("put_ext", Value::text("FRX"));
  rt::current().names().declarePublic("put_files");
  rt::Array& list = rt::current().names().dimension("put_files", 2);
  // These runtime arrays count from 1, as does put_fileno, while the form's rows count from 0:
  // file number 2 is row 1.
  list.at(1) = Value::text("A.FRX");
  list.at(2) = Value::text("B.FRX");
  set("put_filecnt", Value::number(2));
  set("put_fileno", Value::number(2));
  FileNameForm form;
  EXPECT_EQ(form.row(), 1u);
  form.edit("quarterlyfigures");
  // Typing cuts to the box's twelve characters, not to the eight of a normalised stem.
  EXPECT_EQ(form.name(), "QUARTERLYFIG");  // the box holds 12
  form.edit("  ");
  EXPECT_FALSE(form.save());
  EXPECT_EQ(lastMessage(), "Please enter a File Name");
  form.chooseRow(0);
  EXPECT_EQ(form.name(), "A.FRX");
  EXPECT_TRUE(form.save());
  EXPECT_EQ(shell::textSetting("put_name"), "A.FRX");
  // Cancel blanks put_name even after a successful save, so whoever reads the setting sees an
  // empty name as cancelled.
  form.cancel();
  EXPECT_EQ(shell::textSetting("put_name"), "");
}

TEST_F(Paths, FilePickLists) {
  dir.write("app/b.frx", "");
  dir.write("app/A.FRX", "");
  dir.write("app/c.lbx", "");
  // The extension matches in either case, names keep their spelling on disk, and the .lbx file is
  // left out.
  EXPECT_EQ(filesWithExtension(app, "FRX"), (std::vector<std::string>{"A.FRX", "b.frx"}));
  FilePickForm pick("Choose a layout:", filesWithExtension(app, "FRX"), app);
  pick.select(1);
  // The form holds bare names and joins the folder on when a row is picked; row 1 is the second
  // name.
  EXPECT_EQ(pick.result(), app + "/b.frx");
  pick.cancel();
  EXPECT_EQ(pick.result(), "");
  // A folder without the extension's files: the message, and no window.
  EXPECT_EQ(vxgetfil("XYZ", "Choose a layout:", "report layouts"), "");
  EXPECT_EQ(lastMessage(), "There are no  report layouts  available.");
}

}  // namespace
}  // namespace editor
