// The character output viewer's logic, over a window that records what it is asked to do: who may edit
// the layout, the edit warning, opening the viewer, and the viewer's own actions.

#include "output/vxoutmgr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "output/charprint.h"
#include "output/vxoutopt.h"
#include "outputstage.h"
#include "shell/values.h"

namespace output {
namespace {

namespace fs = std::filesystem;
using rt::Value;

// A window that records the calls and runs a script of button actions while the bar runs.
class RecordingWindow : public ViewerWindow {
 public:
  // Kept outside the window because the viewer owns and destroys the window, while the tests read
  // the calls after the viewer is gone.
  struct Log {
    std::vector<std::string> calls;
    std::vector<std::string> script;  // actions sent from the bar, in order
    bool keepOpen = false;            // the user keeps an edited text window open
    OutputViewer* viewer = nullptr;
  };
  explicit RecordingWindow(Log& log) : log_(log) {}
  // The window needs the viewer to send button actions back to it from run().
  void attach(OutputViewer* v) override { log_.viewer = v; }
  void showText(const std::string& file, bool editable, const OutputFont& font) override {
    open_ = true;
    // Only the file name is logged, since the temporary folder differs from run to run. An entry
    // looks like "show SALES.TXT read-only 11".
    log_.calls.push_back("show " + fs::path(file).filename().string() + (editable ? " editable " : " read-only ") +
                         std::to_string(int(font.size)));
  }
  bool textOpen() const override { return open_; }
  bool closeText() override {
    log_.calls.push_back("close text");
    // Refusing leaves open_ true, so the viewer sees that the text is still open and has to drop
    // its action.
    if (log_.keepOpen) return false;
    open_ = false;
    return true;
  }
  void closeOutput() override {
    open_ = false;
    log_.calls.push_back("close output");
  }
  void editText(const std::string&, bool editable, const OutputFont&) override {
    // Logs the state of the bar at the moment of the call, which shows whether the viewer disabled
    // it before the editor opened and not merely at some point.
    log_.calls.push_back(std::string(editable ? "edit" : "scroll") + (enabled_ ? " (bar enabled)" : " (bar disabled)"));
    open_ = false;
  }
  void setButtonsEnabled(bool enabled) override { enabled_ = enabled; }
  void setHint(const std::string& hint) override { log_.calls.push_back("hint " + hint); }
  void setThirdButton(const std::string& caption) override { log_.calls.push_back("third " + caption); }
  void setEditLayoutEnabled(bool enabled) override { log_.calls.push_back(enabled ? "layout on" : "layout off"); }
  void focusButton(int index) override { log_.calls.push_back("focus " + std::to_string(index)); }
  // Plays the bar's event loop: each action may call back into this window, and end() stops the
  // playing. It also returns when the script runs out, so a viewer that refuses to close cannot
  // hang the test.
  void run() override {
    log_.calls.push_back("run");
    while (!ended_ && !log_.script.empty()) {
      // Copied before the erase, which would leave a reference dangling.
      const std::string action = log_.script.front();
      log_.script.erase(log_.script.begin());
      log_.viewer->button(action);
    }
  }
  void end() override {
    ended_ = true;
    log_.calls.push_back("end");
  }

 private:
  // The log must outlive the window, as only a reference is held.
  Log& log_;
  bool open_ = false, enabled_ = true, ended_ = false;
};

class Viewer : public testing::OutputStage {
 protected:
  Viewer() {
    // The former factory is kept so that the destructor can put it back. The new one captures this
    // and must not be called after the test.
    former_ = setViewerWindowFactory([this] { return std::make_unique<RecordingWindow>(log); });
    viewerDialogs().saveName = [this](const std::string& prompt, const std::string& name) {
      // The current folder is logged with the prompt because the viewer switches to the output
      // folder just for the dialog, and that can be seen only while it is being asked.
      asked.push_back(prompt + " " + name + " in " + fs::current_path().filename().string());
      return copyName;
    };
    viewerDialogs().zoomSize = [this](double current) {
      asked.push_back("zoom " + std::to_string(pointSizeChoice(current)));
      return zoomTo;
    };
    fs::create_directory(dir.file("out"));
    set("pf_outdir", dir.file("out"));
    // Binary mode keeps the carriage returns as written on each platform, so that a copy can be
    // compared byte for byte.
    std::ofstream(dir.file("out/SALES.TXT"), std::ios::binary) << "Sales\r\n anna  pen  1.50\r\n";
  }
  ~Viewer() override {
    // The factory and the dialogs are shared by the whole process and hold lambdas into this
    // fixture, so both are reset before it goes.
    setViewerWindowFactory(former_);
    resetViewerDialogs();
  }
  void open(const std::string& file, bool mayEdit = true, const std::string& dflt = "D") {
    vxoutmgr(file, false, dflt, mayEdit, dir.file("sales.frx"), nullptr, 0, 0, false, nullptr);
  }
  std::string messages() const {
    std::string all;
    // Cut to 30 characters to keep the expectations short, which is why an expected message may
    // break off in the middle of a sentence.
    for (const std::string& m : host->texts(rt::Shown::Kind::Message)) all += m.substr(0, 30) + "\n";
    return all;
  }
  bool logged(const std::string& call) const {
    // Whole entries are compared: "hint " matches only the cleared hint, not one with a text.
    return std::find(log.calls.begin(), log.calls.end(), call) != log.calls.end();
  }

  RecordingWindow::Log log;
  std::vector<std::string> asked;
  std::string copyName;
  // The size chosen in the zoom dialog, where 0 stands for a cancel.
  int zoomTo = 0;

 private:
  ViewerWindowFactory former_;
};

TEST(ViewerRules, WhoMayEditTheLayout) {
  rt::TestRuntime t;
  struct Case {
    const char* what;
    bool locked;
    const char* frx;
    const char* level;
    bool lockout;
    const char* owner;
    bool lockmod, editfrx, allowed;
  };
  // The level "*" overrides the lockout, the preference set's lock and the missing right to edit
  // layouts. It does not help when the row is not locked or there is no layout, since those are
  // checked for everyone.
  for (const Case& c : {
           Case{"a user who may edit layouts", true, "SALES.FRX", "1", false, "ann", false, true, true},
           Case{"the row is not locked, even for an administrator", false, "SALES.FRX", "*", false, "ann", false, true, false},
           Case{"no layout", true, "", "*", false, "ann", false, true, false},
           Case{"locked out by another owner", true, "SALES.FRX", "1", true, "bob", false, true, false},
           Case{"locked out, but the owner", true, "SALES.FRX", "1", true, "ann", false, true, true},
           Case{"the preference set locks changes", true, "SALES.FRX", "1", false, "ann", true, true, false},
           Case{"layout editing not allowed", true, "SALES.FRX", "1", false, "ann", false, false, false},
           Case{"an administrator despite every lock", true, "SALES.FRX", "*", true, "bob", true, false, true},
       }) {
    SCOPED_TRACE(c.what);
    shell::setSetting("rq_locked", Value::logical(c.locked));
    shell::setSetting("opm_frx", Value::text(c.frx));
    shell::setSetting("vx_seclvl", Value::text(c.level));
    shell::setSetting("rq_lockout", Value::logical(c.lockout));
    shell::setSetting("rq_user", Value::text(c.owner));
    // The user stays "ann" throughout, so only the owner column decides whether a lockout applies:
    // it stops her on bob's request but not on her own.
    shell::setSetting("pf_user", Value::text("ann"));
    shell::setSetting("pf_lockmod", Value::logical(c.lockmod));
    shell::setSetting("pf_editfrx", Value::logical(c.editfrx));
    EXPECT_EQ(OutputViewer::editLayoutAllowed(), c.allowed);
  }
}

TEST_F(Viewer, TheEditWarningByTheSetting) {
  struct Case {
    const char* setting;
    const char* level;
    bool warns;
  };
  // The setting is read without regard to case. "USERS" spares an administrator, and an unknown
  // word such as "sometimes" warns like "ALL", so a mistyped setting errs towards the warning.
  for (const Case& c : {Case{"NONE", "1", false}, Case{"none", "*", false}, Case{"USERS", "1", true},
                        Case{"Users", "*", false}, Case{"ALL", "*", true}, Case{"sometimes", "*", true}}) {
    SCOPED_TRACE(std::string(c.setting) + " " + c.level);
    host->clearShown();
    set("pg_editwarn", c.setting);
    set("vx_seclvl", c.level);
    RecordingWindow::Log unused;
    OutputViewer viewer(std::make_unique<RecordingWindow>(unused));
    // The result is false whether or not a warning was shown, so only the messages tell the cases
    // apart.
    EXPECT_FALSE(viewer.editWarn(true));
    EXPECT_EQ(messages(), c.warns ? "If you edit output, the result\n" : "");
  }
  // Leaving the bar for another window only rings the bell.
  host->clearShown();
  RecordingWindow::Log unused;
  OutputViewer viewer(std::make_unique<RecordingWindow>(unused));
  EXPECT_FALSE(viewer.editWarn(false));
  EXPECT_EQ(messages(), "");
  EXPECT_EQ(host->beeps(), 1);
}

TEST_F(Viewer, OpensOnTheFileOfTheCurrentFolderWithItsButtons) {
  set("pg_editwarn", "NONE");
  shell::setSetting("pf_outsize", Value::number(11));
  // The file is given by its bare name, so it can be found only through the current folder.
  fs::current_path(dir.file("out"));
  log.script = {"DONE"};
  open("SALES.TXT", false);
  // Comparing the whole list fixes the order too: the bar gets its caption, layout button and
  // focus before the text is shown, and the text is closed before the window ends. A user who may
  // not edit gets "Scroll" and a read-only text.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"third \\<Scroll", "layout off", "focus 5",
                                                 "show SALES.TXT read-only 11", "run", "close text", "end", "focus 5"}));

  // Each default button, and a missing file.
  for (auto [dflt, focus] : std::vector<std::pair<const char*, int>>{{"P", 1}, {"e", 2}, {"C", 3}, {"D", 5}, {"X", 0}})
    EXPECT_EQ(OutputViewer::defaultButton(dflt), focus) << dflt;
  // Cleared so that the empty list below proves the missing file was noticed before a window did
  // anything.
  log.calls.clear();
  open(dir.file("out/NONE.TXT"));
  EXPECT_EQ(messages(), "Unable to locate file for view\n");
  EXPECT_TRUE(log.calls.empty()) << "no window opens";
}

TEST_F(Viewer, CopiesToAnotherNameOnly) {
  set("pg_editwarn", "NONE");
  const std::string text = dir.file("out/SALES.TXT");
  // Choosing the shown file itself must be refused, as copying a file onto itself could destroy
  // it.
  copyName = text;
  log.script = {"COPY TO DISK", "DONE"};
  open(text);
  // The dialog is offered the file's own name in the output folder and is not asked again after
  // the refusal: the bar simply waits for the next action.
  EXPECT_EQ(asked, std::vector<std::string>{"Save Report output as...: SALES.TXT in out"});
  EXPECT_EQ(messages(), "Please pick another name. (Tha\n");
  EXPECT_EQ(fs::current_path(), fs::path(dir.path())) << "the folder is put back";

  host->clearShown();
  copyName = dir.file("kept.txt");
  log.script = {"COPY TO DISK", "DONE"};
  open(text);
  EXPECT_EQ(messages(), "");
  std::ifstream a(text, std::ios::binary), b(copyName, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), std::string(std::istreambuf_iterator<char>(b), {}));
  // No file with the working suffix may be left beside a finished copy.
  EXPECT_FALSE(fs::exists(copyName + ".kvtmp"));
}

TEST_F(Viewer, ZoomEditScrollAndAKeptTextWindow) {
  set("pg_editwarn", "NONE");
  const std::string text = dir.file("out/SALES.TXT");
  // Zoom from 11 starts on 9 (the second size); 16 shows the text again in 16 points; a cancel changes nothing.
  shell::setSetting("pf_outsize", Value::number(11));
  zoomTo = 16;
  log.script = {"ZOOM", "DONE"};
  open(text);
  EXPECT_EQ(asked, std::vector<std::string>{"zoom 2"});
  EXPECT_EQ(shell::numberSetting("pf_outsize"), 16);
  EXPECT_TRUE(logged("show SALES.TXT editable 16"));
  // The log still holds the calls of the first zoom, which would spoil the check that nothing was
  // closed.
  log.calls.clear(), zoomTo = 0;
  log.script = {"ZOOM", "DONE"};
  open(text);
  EXPECT_EQ(shell::numberSetting("pf_outsize"), 16);
  // A cancelled zoom leaves the open text window alone as well as the size.
  EXPECT_FALSE(logged("close output"));

  // Editing disables the bar; scrolling shows the hint instead, then clears it.
  log.calls.clear();
  // "EDIT" must find the bar disabled, "SCROLL" leaves it enabled and puts the hint up for the
  // time of scrolling.
  log.script = {"EDIT", "SCROLL", "25 LINES", "DONE"};
  open(text);
  EXPECT_TRUE(logged("edit (bar disabled)"));
  EXPECT_TRUE(logged("hint <Ctrl-W> / <Esc> when Finished"));
  EXPECT_TRUE(logged("scroll (bar enabled)"));
  EXPECT_TRUE(logged("hint "));
  EXPECT_TRUE(logged("end"));

  // A text window the user keeps open drops the action.
  log.calls.clear(), asked.clear();
  log.keepOpen = true;
  // There is no "DONE" here: the window returns from run() once both actions have been dropped, so
  // "end" must be missing from the log.
  log.script = {"COPY TO DISK", "ZOOM"};
  open(text);
  EXPECT_TRUE(asked.empty());
  EXPECT_FALSE(logged("end"));
}

}  // namespace
}  // namespace output
