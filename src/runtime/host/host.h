#pragma once
// rt::Host: everything the run asks of a person or a screen. Message boxes, wait windows, input boxes,
// file and folder dialogs, the progress window, the status line, the keyboard (Esc, the last key and the
// keyboard buffer), beeps, pending events, font metrics and opening a document with its program.
//
// Two hosts implement it: ui::QtHost shows real windows, rt::ScriptedHost answers from a queue and records
// what it was shown (tests and unattended runs). Nothing in this header depends on a window system; the
// small rules that both hosts share (button captions, the Esc button, file filters) live here too.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"

namespace rt {

// Key codes as the run time's keyboard functions report them (the last key, the keyboard buffer).
namespace key {
inline constexpr int None = 0;
inline constexpr int PageDown = 3;
inline constexpr int Up = 5;
inline constexpr int Del = 7;
inline constexpr int Tab = 9;
inline constexpr int Enter = 13;
inline constexpr int PageUp = 18;
inline constexpr int Ins = 22;
inline constexpr int CtrlW = 23;
inline constexpr int Down = 24;
inline constexpr int Esc = 27;
inline constexpr int F1 = 28;
}  // namespace key

// The button sets of a message box. Custom takes its captions from MessageRequest::captions.
enum class Buttons { Ok, OkCancel, YesNo, NoYes, YesNoCancel, NoYesCancel, RetryCancel, AbortRetryIgnore, Cancel, Custom };

enum class Icon { None, Information, Question, Warning, Stop };

// The captions of a button set, in the order they are shown ("OK", "Cancel", "Yes", "No", "Retry", "Abort",
// "Ignore"). Custom returns `custom` itself.
std::vector<std::string> buttonCaptions(Buttons set, const std::vector<std::string>& custom = {});

// The 1-based position of the button that Esc presses: the one captioned "Cancel", or OK when it is the
// box's only button; 0 when Esc presses nothing (Yes/No, Abort/Retry/Ignore).
int escapeButton(const std::vector<std::string>& captions);

// A caption without its access-key marker: "\<Yes" and "&Yes" both give "Yes".
std::string plainCaption(std::string_view caption);

struct MessageRequest {
  std::string text;   // lines separated by "\n"
  std::string title;  // the window's caption
  Buttons buttons = Buttons::Ok;
  std::vector<std::string> captions;  // the buttons of a Custom set, in order
  int defaultButton = 1;              // 1-based; out of range counts as 1
  Icon icon = Icon::None;
  int64_t timeoutMs = 0;              // above 0: the box closes by itself after this long
  std::string checkBox;               // a check box under the text when not empty ("Do not prompt again")
};

struct MessageAnswer {
  int button = 0;          // 1-based position of the pressed button (the default one on a time-out)
  std::string caption;     // that button's caption, without access-key marker
  bool timedOut = false;   // true when the time-out closed the box
  bool checked = false;    // the check box, when the box had one
};

// The answer a box gives when its time-out passes: its default button, marked as timed out.
MessageAnswer timeoutAnswer(const MessageRequest& request);
// The answer for the button at a 1-based position (out of range: the default button).
MessageAnswer answerFor(const MessageRequest& request, int button);

// A place on the main screen in character rows and columns, counted from 0.
struct ScreenPosition {
  int row = 0;
  int col = 0;
};

struct WaitRequest {
  std::string text;
  bool wait = true;        // false: show it and go on; it stays until the next wait window or clearWait()
  int64_t timeoutMs = 0;   // above 0: it closes by itself after this long, whether it waits or not
  std::optional<ScreenPosition> at;  // default: the top right corner of the main screen
};

struct WaitAnswer {
  int key = key::None;     // the key that closed the window (0 for a mouse click or when it did not wait)
  bool timedOut = false;
};

struct InputRequest {
  std::string prompt;
  std::string title;
  std::string text;          // the starting text
  int64_t timeoutMs = 0;
  std::string timeoutText;   // the answer when the time-out passes
  bool masked = false;       // a password: shown as "*", and never recorded or logged
};

struct InputAnswer {
  std::string text;
  bool ok = false;       // false: cancelled (text empty) or timed out (text is timeoutText)
  bool timedOut = false;
};

// Open-file and save-file dialogs. Extensions are given without dots ("DBF", "txt"); an empty list allows
// every file.
struct FileRequest {
  std::string title;
  std::string folder;      // where the dialog starts; empty: the current folder
  std::string fileName;    // the name proposed (save dialog)
  std::vector<std::string> extensions;
  std::string buttonCaption;  // the accept button's caption; empty: the dialog's own
};

struct FolderRequest {
  std::string title;
  std::string folder;
};

// The name filters of a file dialog for an extension list: one entry per extension ("DBF files (*.dbf
// *.DBF)"), then "All files (*)". An empty list gives only "All files (*)".
std::vector<std::string> fileFilters(const std::vector<std::string>& extensions);
// A file name chosen in a save dialog with the first extension added when it has none of the list's.
std::string withExtension(const std::string& path, const std::vector<std::string>& extensions);

// A printer and how it prints: what a printer dialog starts from and answers, and what a pair of printer
// tags keeps. Paper sizes are in ten-thousandths of an inch, portrait.
struct PrinterSetup {
  std::string printer;     // the printer's (queue's) name; empty: none chosen
  std::string port;        // where the printer prints (its device address), as shown after " on "
  std::string paperName;   // the printer's name for the paper ("A4", "Letter"); empty: the printer's default
  int paperCode = 0;       // the device-mode paper code: 1 to 41, 256 a size of the printer's own, 0 not set
  int paperWidth = 0;      // 0: not set
  int paperHeight = 0;
  int orientation = 0;     // 1 portrait, 2 landscape, 0 not set
  int copies = 1;
  enum class Duplex { None, LongEdge, ShortEdge } duplex = Duplex::None;
  std::string tray;        // the paper source; empty: the printer's choice
  enum class Color { Default, Monochrome, Color } color = Color::Default;
  bool operator==(const PrinterSetup&) const = default;
};

struct PrinterDialogRequest {
  std::string title;
  PrinterSetup start;      // the printer and settings the dialog starts on
};

// A font as the run describes it: face, size in points, and a style of letters ("B" bold, "I" italic,
// "N" or empty normal; "BI" both).
struct Font {
  std::string face = "Arial";
  double size = 9;
  std::string style;
  bool bold() const;
  bool italic() const;
};

// What the progress window shows.
struct ProgressState {
  bool open = false;
  std::string firstLine;
  std::string secondLine;
  int percent = 0;
};

// The run time's main screen: its caption and the properties code hangs on it (the application object
// under "oVX"). Expressions see it as an object.
class Screen : public Object {
 public:
  std::string className() const override { return "Screen"; }
  bool getProperty(std::string_view name, Value& out) const override;
  bool setProperty(std::string_view name, const Value& v) override;

  const std::string& caption() const noexcept { return caption_; }
  void setCaption(std::string caption);
  // Called when the caption changes (the Qt host retitles its main window).
  std::function<void(const std::string&)> onCaption;

 private:
  std::string caption_;
  std::map<std::string, Value, std::less<>> properties_;  // by upper-case name
};

class Host {
 public:
  Host();
  virtual ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Message boxes. A box with a time-out returns timeoutAnswer() when nobody answers in time.
  virtual MessageAnswer messageBox(const MessageRequest& request) = 0;

  // Wait windows.
  virtual WaitAnswer waitWindow(const WaitRequest& request) = 0;
  virtual void clearWait() = 0;

  virtual InputAnswer inputBox(const InputRequest& request) = 0;

  // File and folder dialogs: the full path chosen, or nothing when cancelled.
  virtual std::optional<std::string> getFile(const FileRequest& request) = 0;
  virtual std::optional<std::string> putFile(const FileRequest& request) = 0;
  virtual std::optional<std::string> getFolder(const FolderRequest& request) = 0;

  // The progress window: two lines of text and a bar. It is always on top and has no title bar; setting
  // it to 100 percent or more closes it. Updating or closing a window that is not open does nothing.
  virtual void progressCreate(const std::string& firstLine, const std::string& secondLine);
  virtual void progressUpdate(int percent, std::optional<std::string> secondLine = std::nullopt);
  virtual void progressDestroy();
  // Opens the window, or changes it when open, showing exactly these lines and this percentage (0 to
  // 100); a full bar does not close it.
  void progressShow(const std::string& firstLine, const std::string& secondLine, int percent);
  const ProgressState& progress() const noexcept { return progress_; }

  // The status line of the main screen; an empty text clears it. The main screen's status bar can be
  // switched off; code that writes status messages then shows them some other way.
  virtual bool hasStatusBar() const = 0;
  virtual void showStatusBar(bool shown) = 0;
  virtual void setStatus(const std::string& text);
  const std::string& status() const noexcept { return status_; }

  // The keyboard. Keys pressed while the run works go into the buffer, as do the keys code puts there.
  // escapePressed() takes pending events in, then reports (and takes out of the buffer) an Esc press.
  virtual bool escapePressed();
  // The next key in the buffer (0 when empty); it becomes the last key.
  virtual int inkey();
  // Puts a key into the buffer, as if it were typed.
  void pushKey(int code);
  // Whether a key can still come: always at a screen; in an unattended run only when one is due. A wait
  // for a key that cannot come ends at once instead of waiting for ever.
  virtual bool keysCanArrive() const { return true; }
  void clearKeys() { keys_.clear(); }
  int lastKey() const noexcept { return lastKey_; }
  void setLastKey(int code) noexcept { lastKey_ = code; }

  virtual void beep() = 0;
  // Lets the window system handle what is pending (repaints, key presses).
  virtual void processEvents() {}
  // Activates the main screen and then the window that was active again, so that the screen repaints
  // what a user's code drew on it (pg_clrafterexe).
  virtual void refreshMainScreen() {}

  // Font metrics in pixels.
  virtual int averageCharWidth(const Font& font) = 0;
  virtual int textWidth(std::string_view text, const Font& font) = 0;
  virtual int lineHeight(const Font& font) = 0;
  // The width of the font's widest character, in pixels.
  virtual int maxCharWidth(const Font& font) { return textWidth("W", font); }
  // Whether the face is offered at that size (a missing face, or a fixed-size face at another size, is
  // not).
  virtual bool fontOffered(std::string_view face, double size) {
    (void)face, (void)size;
    return true;
  }

  // Opens a file or an address with the program the desktop associates with it; false when none could.
  virtual bool openDocument(const std::string& pathOrUrl) = 0;

  // Puts a text on the desktop's clipboard; false for a host without one.
  virtual bool setClipboardText(const std::string& text);

  // The printer dialog: the printer and settings chosen, or nothing when cancelled. A host that cannot
  // show one answers as cancelled.
  virtual std::optional<PrinterSetup> printerDialog(const PrinterDialogRequest& request);

  Screen& screen() noexcept { return *screen_; }
  const std::shared_ptr<Screen>& screenObject() const noexcept { return screen_; }

 protected:
  // What the progress window shows after each call; a host repaints from it.
  virtual void progressChanged() {}

  ProgressState progress_;
  std::string status_;
  std::deque<int> keys_;
  int lastKey_ = key::None;

 private:
  std::shared_ptr<Screen> screen_;
};

}  // namespace rt
