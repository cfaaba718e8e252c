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

// The desktop shortcut that starts the scheduler tool (pg_schedtool in the working folder) on the batch:
// its one argument is the batch file where the request manager window saves it.
plat::Shortcut batchShortcut(std::string_view shortcutName, std::string_view batchName);
// Writes it to the user's desktop; false after a message saying why it could not be written.
bool createBatchShortcut(std::string_view shortcutName, std::string_view batchName,
                         const plat::ShortcutFolders& folders = plat::ShortcutFolders::ofUser());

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
  // Run Now ("Now") and OK (empty): hand the name back, make the shortcut when asked.
  std::string runNow();
  std::string ok();
  // Schedule...: the batch file and the shortcut, then the questions. The result when the dialog closes
  // ("Now" or empty); nothing when it stays open.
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
