#pragma once
// What the batch option dialogs decide, without a screen: "Batch Run Options" (and its dashboard twin),
// "Batch Options" and "Request Runtime Options". They work on the working set TMP_BATCH.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/askanswers.h"
#include "platform/shortcut.h"
#include "runtime/value/value.h"

namespace exchange {

// A batch's name as the dialogs show it: the file name without ".DBF", in proper case.
std::string batchDisplayName(std::string_view file);

// The program a batch shortcut starts: empty for the running kelvane executable; a host that shows the
// batch dialogs from another program names the kelvane executable here.
std::string& shortcutProgram();
// The desktop shortcut that starts this program on the batch: the kelvane executable with --home and the
// installation (the working folder), --batch and the batch file where the request manager window saves
// it (the dashboard folder for a dashboard), each one argument. Started from the desktop or a scheduler,
// the program asks who logs on and runs the batch's steps.
plat::Shortcut batchShortcut(std::string_view shortcutName, std::string_view batchName);
// The shortcut's command line for a shell: the program and its arguments, each quoted where it needs it.
std::string scheduleCommand(const plat::Shortcut& shortcut);
// The "Schedule Batch?" message: the shortcut (%C1%), the command it runs (%C2%), and the steps that give
// that command to the desktop's own scheduler, as a crontab line or a systemd user timer.
inline constexpr const char* kScheduleSteps =
    "Kelvane! has created a shortcut named %C1% that you can double-click at any time to run this batch. It "
    "runs:|%C2%||Here are the steps to schedule the batch with the desktop's own scheduler:||1. Either run "
    "crontab -e and add a line with the times and the command, for example every weekday at 6:00:|0 6 * * 1-5 "
    "%C2%||2. Or make a systemd user timer: in ~/.config/systemd/user, a file kelvane-batch.service with the "
    "lines [Service] and ExecStart=%C2%, and a file kelvane-batch.timer with the lines [Timer], "
    "OnCalendar=Mon..Fri 06:00, [Install] and WantedBy=timers.target; then run systemctl --user enable --now "
    "kelvane-batch.timer.||On Yes the command is put on the clipboard.||Do you want to schedule the batch now?";
// Writes it to the user's desktop; false after a message saying why it could not be written (a shortcut
// name that is not one plain file name among the reasons).
bool createBatchShortcut(std::string_view shortcutName, std::string_view batchName,
                         const plat::ShortcutFolders& folders = plat::ShortcutFolders::ofUser());
// The batch file a shortcut points at, written from the working set through the window's save when it is
// not there yet; with `askBeforeRewriting`, a file that is there is rewritten only after "Overwrite Batch
// File" is answered Yes. False, after a message, for a name holding "Untitled" or one that is not a plain
// file name, a file that could not be written, and a No.
bool saveBatchForShortcut(std::string_view batchName, bool askBeforeRewriting);
// The batch file, then the shortcut; false (nothing written) when either is refused.
bool makeBatchShortcut(std::string_view shortcutName, std::string_view batchName,
                       const plat::ShortcutFolders& folders = plat::ShortcutFolders::ofUser(),
                       bool askBeforeRewriting = false);

// "Batch Run Options" and "Dashboard Options".
class RunBatchLogic {
 public:
  explicit RunBatchLogic(std::string_view batchFile, bool dashboard = false,
                         plat::ShortcutFolders folders = plat::ShortcutFolders::ofUser());
  std::string BatchName, shortcutName;
  bool createShortcut = false;
  const bool dashboard;

  // Leaving the Batch Name box with `text`.
  void batchNameLeft(std::string_view text);
  // Run Now ("Now") and OK (empty): hand the name back, make the batch file and the shortcut when asked.
  // Nothing, and the dialog stays open, when the shortcut was asked for and could not be made.
  std::optional<std::string> runNow();
  std::optional<std::string> ok();
  // Schedule...: the batch file (asked before an existing one is rewritten) and the shortcut, then the
  // "Schedule Batch?" steps with the command it runs; on Yes the command goes on the clipboard, then "Run
  // Batch Now?". The result when the dialog closes ("Now" or empty); nothing when it stays open (No).
  std::optional<std::string> schedule();

 private:
  void handBack() const;
  plat::ShortcutFolders folders_;
};

// "Batch Options".
class BatchOptionsLogic {
 public:
  enum Type { Multiple, Combined, Dashboard };
  // Reads the information row of the working set; `now` (date-time milliseconds) fills the time controls.
  BatchOptionsLogic(std::string_view batchFile, int64_t now);
  std::string BatchName, notes, sendTo, combinedFile;
  Type type = Multiple;
  int hour = 12, minute = 0;
  bool pm = false;
  bool combinedEnabled() const { return type == Combined; }

  void batchNameLeft(std::string_view text);
  // OK: the information row, then the combined or dashboard marking of the working set and of the saved
  // file where the window keeps it.
  void ok();
};

// One line of the "Request Runtime Options" filter list.
struct FilterLine {
  std::string caption;
  bool runtime = false;  // asks at run time: may be edited
  std::string answer;
  std::string shown;  // the list's text
};

// "Request Runtime Options" on one step of the working set.
class ReqBatchOptionsLogic {
 public:
  // False when the request does not exist (the dialog does not open). The step is the row `stepRecord`
  // when it holds the request, else the first row that does.
  bool open(std::string_view request, uint32_t stepRecord = 0);
  std::string cRequest;
  std::string nameText;  // name - description
  double timeout = 0;
  std::vector<std::string> sendToEntries;
  std::string sendTo;
  std::vector<FilterLine> lines;
  bool promptForValues = false;

  // A double-click on a line that asks at run time, with the text entered.
  void answer(size_t line, std::string text);
  // OK. Error "Could not find batch request NAME" (rt::Error) when the step has gone.
  void store();

 private:
  uint32_t step_ = 0;
  std::vector<model::AskedLine> asked_;  // the lines that ask at run time, as the answers name them
};

}  // namespace exchange
