#pragma once
// vxoutmgr: the character output viewer. A report or label with a character layout is written to a text
// file; the viewer shows that file in an output window above a bar of six buttons (Zoom..., Print, Edit
// or Scroll, Copy to Disk, Edit Layout, Close) and stays until the user closes it. Print and Edit Layout
// are the output manager's actions (vxoutopt.h). The logic is here, Qt-free; the window (vxoutmgrwindow.h)
// is installed when its file is loaded, and tests put in a window of their own.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "output/vxdorepo.h"
#include "runtime/value/array.h"

namespace output {

// The font of the output window: pf_outfont, pf_outsize, pf_outstyle.
struct OutputFont {
  std::string face;
  double size = 9;
  std::string style;  // "B" bold, "I" italic, "N" or empty normal
};
OutputFont outputFont();

// What the viewer's logic asks of its window.
class OutputViewer;
class ViewerWindow {
 public:
  virtual ~ViewerWindow();
  // The viewer whose buttons it shows: what a click sends (OutputViewer::button) and what a focused
  // button shows again (OutputViewer::display).
  virtual void attach(OutputViewer* viewer) { (void)viewer; }
  // Opens the text file in the output window at line 1 (read-only unless `editable`); not modal.
  virtual void showText(const std::string& file, bool editable, const OutputFont& font) = 0;
  // Whether a text window is open.
  virtual bool textOpen() const = 0;
  // Closes the text window, writing edits to the file; false when the user kept it open.
  virtual bool closeText() = 0;
  // Closes the whole output window (before a re-run writes the file).
  virtual void closeOutput() = 0;
  // Opens the text file modally (editing or scrolling) and returns when the user closed it.
  virtual void editText(const std::string& file, bool editable, const OutputFont& font) = 0;
  // The bar: its buttons enabled or not, the hint line over it ("" puts the buttons back), the third
  // caption, Edit Layout, the focus (0 to 5) and redrawing.
  virtual void setButtonsEnabled(bool enabled) = 0;
  virtual void setHint(const std::string& hint) = 0;
  virtual void setThirdButton(const std::string& caption) = 0;
  virtual void setEditLayoutEnabled(bool enabled) = 0;
  virtual void focusButton(int index) = 0;
  // Runs the bar until end() is called.
  virtual void run() = 0;
  virtual void end() = 0;
};

// The viewer's buttons, left to right, with the action each sends and its help number.
struct ViewerButton {
  const char* caption;
  const char* action;
  int help;
};
inline constexpr ViewerButton kViewerButtons[6] = {
    {"\\<Zoom...", "ZOOM", 438},     {"P\\<rint", "PRINT", 433},           {"\\<Edit", "EDIT", 434},
    {"\\<Copy to Disk", "COPY TO DISK", 435}, {"\\<Edit Layout", "MODIFY LAYOUT", 437}, {"\\<Close", "DONE", 436}};
inline constexpr ViewerButton kScrollButton = {"\\<Scroll", "SCROLL", 431};
inline constexpr int kCloseButton = 5;

class OutputViewer {
 public:
  // The viewer open now (the one the output manager's actions reach), or nullptr.
  static OutputViewer* current();

  OutputViewer(std::unique_ptr<ViewerWindow> window);
  ~OutputViewer();
  OutputViewer(const OutputViewer&) = delete;
  OutputViewer& operator=(const OutputViewer&) = delete;

  ViewerWindow& window() { return *window_; }

  // Whether "Edit Layout" may be used: the request's row is locked by this program, there is a layout,
  // and an administrator, or a user for whom neither the request's lock-out (unless the owner), the
  // preference set's lock nor its layout-edit setting stands in the way.
  static bool editLayoutAllowed();
  // The button the focus starts on for opm_dflt: "P" 1, "E" 2, "C" 3, "D" 5, anything else 0.
  static int defaultButton(std::string_view dflt);
  // Whether the edit warning is shown to this user for pg_editwarn.
  static bool warnsOnEdit(std::string_view editwarn, bool administrator);

  // The start of the bar (opm_readwhen): third caption, Edit Layout, focus, the text shown.
  void start();
  // What every button sends (opm_button): the edit warning before "EDIT", then the action.
  void button(std::string_view action);
  // Shows the text again when no text window is open (opm_display).
  void display();
  // The edit warning; `textOnTop` is whether the window left for is the text window. Always false.
  bool editWarn(bool textOnTop = true);

  // The viewer's own actions, after the text window was closed.
  void done();
  void edit(bool editable);
  void copyToDisk();
  void zoom();

 private:
  std::unique_ptr<ViewerWindow> window_;
  OutputViewer* outer_;
};

// Shows the viewer; returns when the user closed it. The missing file gives "Unable to locate file for
// view". `settings` is gapsettings (may be null).
void vxoutmgr(std::string file, bool noReprocess, const std::string& defaultButton, bool mayEdit,
              const std::string& layout, std::shared_ptr<CommandList> printCommands, int lines, int columns,
              bool crossTab, std::shared_ptr<rt::Array> settings);

// Makes the window of a viewer; installed by the window file, replaced by tests. Nothing: no window.
using ViewerWindowFactory = std::function<std::unique_ptr<ViewerWindow>()>;
ViewerWindowFactory setViewerWindowFactory(ViewerWindowFactory factory);

// The viewer's file dialogs, replaceable by tests: the name to copy the output to (empty: none), through
// the platform's save dialog when pf_chgdir allows changing folders, else vxputfil; and the zoom size
// (vxptsize; 0 cancelled).
struct ViewerDialogs {
  std::function<std::string(const std::string& prompt, const std::string& name)> saveName;
  std::function<int(double current)> zoomSize;
};
ViewerDialogs& viewerDialogs();
void resetViewerDialogs();

}  // namespace output
