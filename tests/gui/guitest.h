#pragma once
// Tests that drive the real program on a real X server with a real window manager, as a person does with a
// pointer and a keyboard. Each test (a guitest::GuiTest) gets its own Xvfb on a display number the server
// picks itself, an openbox on it, and a private copy of the bundled installation; it starts build/bin/kelvane
// there, logs on through the "User Login" window, finds windows by their titles and moves, clicks and types
// with xdotool. When the test ends, everything it started is ended by process id; when it failed, a picture
// of the screen and the program's log stay beside the test's output (see README.md).
//
//   TEST_F(GuiTest, SomethingAPersonDoes) {
//     ASSERT_TRUE(startLoggedOn());                       // the request manager is up
//     Window manager = window("Request Manager");
//     click(manager, 40, 60);
//     key("Escape");
//     expectHealthy("after Esc");                          // running, answering, no bad Qt warnings
//   }

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../support/programs.h"

namespace guitest {

using Window = uint32_t;  // an X window id; 0 is none

struct Point {
  int x = 0, y = 0;
};

// A window's place on the screen (its client area, without the window manager's frame).
struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  Point centre() const { return {x + width / 2, y + height / 2}; }
  bool contains(Point p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
  bool empty() const { return width <= 0 || height <= 0; }
};

// A shown widget of the program, from its widget map (src/ui/widgetprobe.h): tabs of a tab bar, rows of
// a list or tree and entries of a menu are listed as widgets of the kinds "tab", "item" and "action".
struct Widget {
  Window window = 0;  // its top-level window
  std::string kind;   // its class ("ui::vxcmdbtn") or "tab", "item", "action"
  std::string base;   // the first Qt class it is made from ("QPushButton")
  std::string name;   // its object name
  std::string text;   // its caption or text, "&" marks included
  Rect rect;          // on the screen
  bool enabled = false, focus = false, checked = false;
  std::string label() const;  // the text without its "&" marks
  bool is(const std::string& k) const { return kind == k || base == k; }
};

class XConnection;

class GuiTest : public ::testing::Test {
 protected:
  GuiTest();
  ~GuiTest() override;
  // Starts the X server and the window manager and copies the installation.
  void SetUp() override;
  // Keeps the picture and the log when the test failed (or KV_GUI_KEEP is set), and ends everything.
  void TearDown() override;

  // ---- the program
  // Starts kelvane on the copy with ARGS (the function word by default) and waits for its first window.
  bool start(const std::vector<std::string>& args = {"REQUEST"});
  // Logs on as ADMIN through the "User Login" window: true once that window is gone and the program runs.
  bool logOn();
  // start() and logOn(), then waits for the request manager's window ("Request Manager - <view>").
  bool startLoggedOn(const std::vector<std::string>& args = {"REQUEST"});
  // True while the program runs; once it has ended, how it ended is in ended().
  bool running();
  std::string ended();

  // ---- windows (top-level windows of the program, found by their titles)
  // The visible window titled exactly TITLE, waited for; 0 (and the test failed) when none comes.
  Window window(const std::string& title);
  // The same without failing the test: 0 when none comes within the tries.
  Window findWindow(const std::string& title, int tries = kTries);
  // New in the request manager, the page KIND of Select Type of New Request, and OK: false (and the test
  // failed) when the window does not come.
  bool chooseNewRequest(const std::string& kind);
  // The visible window whose title matches the regular expression PATTERN (ECMAScript), waited for; 0 (and
  // the test failed) when none comes.
  Window windowMatching(const std::string& pattern);
  // The visible windows whose title matches the regular expression PATTERN, now, oldest first.
  std::vector<Window> windows(const std::string& pattern = ".");
  // Waits until W is no longer shown; false when it stays.
  bool waitGone(Window w);
  // The first window shown that is not among BEFORE (windows() taken before the click that opens it),
  // waited for; 0 (and the test failed) when none comes.
  Window newWindow(const std::vector<Window>& before);
  // Moves W's frame so that its client area's top left corner is at TOPLEFT on the screen, and waits
  // until it is there.
  bool moveWindow(Window w, Point topLeft);
  std::string title(Window w);
  Rect geometry(Window w);
  Window activeWindow();
  // Gives W the keyboard as a click on its title would, and waits until it has it.
  bool activate(Window w);

  // ---- widgets (the program's own map of what it shows)
  // The program's widgets now: of window W only, or of every window when W is 0.
  std::vector<Widget> widgets(Window w = 0);
  // The first widget of W (any window when 0) that MATCH accepts, waited for; none when none comes.
  std::optional<Widget> findWidget(Window w, const std::function<bool(const Widget&)>& match, int tries = kTries);
  // The widget of W whose label is TEXT (of the kind or Qt class KIND when given), waited for; a widget
  // with an empty rect (and the test failed) when none comes.
  Widget widget(Window w, const std::string& text, const std::string& kind = "");
  // The same by object name.
  Widget named(Window w, const std::string& name);

  // ---- pointer and keys (points relative to the window's client area, or absolute for the screen)
  // Moves the pointer there and waits until the program has handled the move (a ping round trip).
  void move(Window w, int x, int y);
  void moveTo(Point screen);
  void click(Window w, int x, int y, int button = 1);
  void doubleClick(Window w, int x, int y);
  // At the centre of a widget of the map.
  void move(const Widget& w);
  void click(const Widget& w, int button = 1);
  void doubleClick(const Widget& w);
  void clickAt(Point screen, int button = 1, int count = 1);
  // xdotool key names, to the window that has the keyboard: "Escape", "Return", "alt+f", "Tab".
  void key(const std::string& keys);
  void type(const std::string& text);

  // ---- health
  // True when the program answers a window manager's ping (_NET_WM_PING) on W within 5 seconds.
  bool answers(Window w = 0);
  // The lines of the program's error output that are Qt warnings of recursion or of a widget without a
  // parent window (since the start).
  std::vector<std::string> badWarnings();
  // Fails the test unless the program runs, answers, and wrote none of those warnings; WHERE says when.
  void expectHealthy(const std::string& where);
  // Waits until a condition holds, with a bounded number of tries (each try waits a little for the program
  // to end, so a crash ends the wait at once); false when it never held.
  bool waitFor(const std::function<bool()>& condition, int tries = kTries);

  // ---- pictures and files
  // A picture of the whole screen as OUT/NAME.png; its path.
  std::string shot(const std::string& name);
  const std::string& home() const { return home_; }      // the installation copy the program runs on
  const std::string& outDir() const { return out_; }     // where pictures and the log are kept
  const std::string& logFile() const { return log_; }    // the program's standard output and error
  int display() const { return display_; }
  const std::string& password() const { return password_; }
  // The environment of a program run against this display ("DISPLAY=:N", the private HOME, ...).
  std::vector<std::string> environment() const;

  static constexpr int kTries = 1500;  // about thirty seconds of polling: only a failing test waits so long

 private:
  void pause();
  std::string readLog();
  std::string shownInstead();
  std::string probePath() const { return work_ + "/run/widgets"; }

  std::string work_, home_, out_, log_, password_;
  int display_ = -1;
  std::unique_ptr<kvtest::BackgroundProgram> xvfb_, wm_, program_;
  std::unique_ptr<XConnection> x_;
  Window main_ = 0;  // a window of the program to ping
  size_t logSeen_ = 0;
  bool keep_ = false;
};

}  // namespace guitest
