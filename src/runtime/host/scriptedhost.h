#pragma once
// rt::ScriptedHost: a Host with nobody in front of it. It answers each question from a queue of answers
// (a test fills it) or, when the queue is empty, as an absent person would: a box with a time-out times
// out, a box without one takes its default button, an input box keeps its starting text, and file and
// folder dialogs are cancelled. It never blocks, records everything it was shown, and can write each
// record as a line to a log (unattended runs). Its font metrics come from a fixed table, so widths are the
// same on every machine.

#include <functional>
#include <string>
#include <vector>

#include "runtime/host/host.h"

namespace rt {

// One scripted answer. Each dialog takes the next answer from the queue; an answer of a kind that does
// not fit the dialog is a fault of the script and throws std::logic_error.
struct Answer {
  enum class Kind { Button, Caption, TimeOut, Text, Cancel, Path, Key, Printer };
  Kind kind = Kind::Button;
  int number = 0;       // Button: 1-based position; Key: the key code
  std::string text;     // Caption, Text, Path
  bool checked = false; // the check box of a message box
  PrinterSetup printer; // Printer

  static Answer button(int position, bool checked = false);
  static Answer caption(std::string caption, bool checked = false);
  // Nobody answers: the time-out passes (message, wait and input boxes).
  static Answer timeOut();
  static Answer input(std::string text);
  // Cancel of an input box, a file or folder dialog or the printer dialog.
  static Answer cancel();
  static Answer path(std::string path);
  // The key that closes a waiting wait window.
  static Answer keyPress(int code);
  // The printer and settings chosen in the printer dialog.
  static Answer printerChoice(PrinterSetup chosen);
};

// What the host was shown, in order.
struct Shown {
  enum class Kind {
    Message, Wait, ClearWait, Input, GetFile, PutFile, GetFolder,
    ProgressCreate, ProgressUpdate, ProgressDestroy, Status, Beep, Open, PrinterDialog, Form
  };
  Kind kind;
  std::string title;   // caption of a box or dialog
  std::string text;    // its text (message, prompt, status, progress lines joined by "\n", document)
  std::string answer;  // what it answered: the button caption, the text, the path, "(time-out)" ...
};

// One log line for a record: "message [Title] text -> Yes".
std::string describe(const Shown& shown);

class ScriptedHost : public Host {
 public:
  ScriptedHost();

  // Answers, taken in order.
  void queue(Answer answer);
  void queue(std::initializer_list<Answer> answers);
  size_t pendingAnswers() const noexcept { return answers_.size(); }

  // Everything shown so far, and the texts alone.
  const std::vector<Shown>& shown() const noexcept { return shown_; }
  std::vector<std::string> texts(Shown::Kind kind) const;
  void clearShown() { shown_.clear(); }

  // Writes each record, as describe() gives it, to this sink as it happens.
  void setLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }

  // A key that arrives after the run has polled the keyboard this many more times (0: at once); lets a
  // test press Esc in the middle of a countdown.
  void pressKey(int code, int afterPolls = 0);
  bool keysCanArrive() const override { return !lateKeys_.empty(); }

  // A form that was shown modally and closed (the window layer records it): its caption, the texts of its
  // controls one a line, and how it was closed.
  void recordForm(std::string caption, std::string texts, std::string closedBy) {
    record(Shown::Kind::Form, std::move(caption), std::move(texts), std::move(closedBy));
  }

  // What openDocument() reports.
  void setOpenResult(bool ok) noexcept { openResult_ = ok; }
  // What was put on the clipboard last.
  const std::string& clipboard() const noexcept { return clipboard_; }
  int beeps() const noexcept { return beeps_; }

  MessageAnswer messageBox(const MessageRequest& request) override;
  WaitAnswer waitWindow(const WaitRequest& request) override;
  void clearWait() override;
  InputAnswer inputBox(const InputRequest& request) override;
  std::optional<std::string> getFile(const FileRequest& request) override;
  std::optional<std::string> putFile(const FileRequest& request) override;
  std::optional<std::string> getFolder(const FolderRequest& request) override;
  void progressCreate(const std::string& firstLine, const std::string& secondLine) override;
  void progressUpdate(int percent, std::optional<std::string> secondLine = std::nullopt) override;
  void progressDestroy() override;
  bool hasStatusBar() const override { return statusBar_; }
  void showStatusBar(bool shown) override { statusBar_ = shown; }
  void setStatus(const std::string& text) override;
  void beep() override;
  void processEvents() override;
  int averageCharWidth(const Font& font) override;
  int textWidth(std::string_view text, const Font& font) override;
  int lineHeight(const Font& font) override;
  int maxCharWidth(const Font& font) override;
  bool fontOffered(std::string_view face, double size) override;
  bool openDocument(const std::string& pathOrUrl) override;
  bool setClipboardText(const std::string& text) override;
  // Without an answer queued, the printer dialog is cancelled, as file dialogs are.
  std::optional<PrinterSetup> printerDialog(const PrinterDialogRequest& request) override;

 private:
  std::string clipboard_;
  std::optional<Answer> next();
  void record(Shown::Kind kind, std::string title, std::string text, std::string answer);
  std::optional<std::string> fileDialog(Shown::Kind kind, const std::string& title);

  std::deque<Answer> answers_;
  std::vector<Shown> shown_;
  std::function<void(const std::string&)> log_;
  struct LateKey {
    int code;
    int polls;
  };
  std::vector<LateKey> lateKeys_;
  bool statusBar_ = true;
  bool openResult_ = true;
  int beeps_ = 0;
};

// The fixed font table of ScriptedHost, for code that lays out text without a host: widths in pixels at
// 96 dots per inch. Fixed-pitch faces (Courier New, Lucida Console, ...) give every character 0.6 em;
// other faces use proportional widths of a sans-serif face; bold adds a tenth.
int fixedTableAverageCharWidth(const Font& font);
int fixedTableTextWidth(std::string_view utf8, const Font& font);
int fixedTableLineHeight(const Font& font);
int fixedTableMaxCharWidth(const Font& font);
// The faces of the table: Arial, Courier New, Times New Roman and Lucida Console at every whole size from 4
// points, and MS Sans Serif only at 10 and 12 points; any other face is missing.
bool fixedTableOffers(std::string_view face, double size);

}  // namespace rt
