#pragma once
// How a chosen layout or output file is stored in a request: its bare name when it lies in the default
// folder (the layout folder, or the output folder), else a path relative to the program's current folder
// or its full path, as the user chooses in the "Layout Path" window. The window (filewindows.cpp) is the
// class "vxfrmpth" of the replaceable subclass layer; what it decides lives here, Qt-free.
//
// Paths are written in this platform's form; stored names that hold "\" still read, as the path
// helpers take both separators. A user who may not change folders never gets a path that climbs out of
// the current folder with "..": the relative choice gives the full path instead.

#include <functional>
#include <string>

#include "shell/forms.h"

namespace editor {

// Where the question is asked: every input of the decision.
struct PathPlace {
  std::string path;           // the chosen file
  std::string currentFolder;  // the program's current folder
  std::string defaultFolder;  // the layout or output folder
  bool mayChangeFolders = true;
};

// What happens to a chosen path without asking: nothing to ask for an empty path (stored as it is), a
// path that shares no folder with the current folder below the root (its full path), a file directly in
// the default folder (its name); anything else is asked.
struct PathDecision {
  enum class Kind { Store, Ask } kind = Kind::Store;
  std::string text;  // what to store; the full path to ask about
};
PathDecision decideLayoutPath(const PathPlace& place);

// The path as the relative option shows it: relative to the current folder, with "./" in front when it
// names no folder, so that it is not taken for a name in the layout folder. The full path when none
// leads there, or when it climbs out with ".." for a user who may not change folders.
std::string relativeLayoutPath(const PathPlace& place);

class LayoutPathForm : public shell::FormLogic {
 public:
  // The file chooser of "Choose...": the path chosen, or empty when cancelled.
  using Chooser = std::function<std::string(const std::string& prompt, const std::string& path)>;

  LayoutPathForm(PathPlace place, std::string prompt);
  std::string className() const override { return "vxfrmpth"; }

  static constexpr const char* kCaption = "Layout Path";
  const std::string& prompt() const noexcept { return prompt_; }
  // The "Relative Path (recommended)" option is chosen (else "Full Path (hard coded)").
  bool relative() const noexcept { return relative_; }
  void setRelative(bool relative) { relative_ = relative; }
  // The path as the chosen option shows it.
  std::string shownPath() const;

  void ok();
  void cancel();
  // "Choose...": the chooser's answer replaces the path and is decided again. True when that decides it
  // (a file in the default folder), and the window closes with the name.
  bool choose();
  Chooser chooser;

  // "Cancel" until OK, or a choice that decides it, is made.
  const std::string& answer() const noexcept { return answer_; }
  // What to store: empty after Cancel.
  const std::string& result() const noexcept { return result_; }

 private:
  PathPlace place_;
  std::string prompt_;
  bool relative_ = true;
  std::string answer_ = "Cancel", result_;
};

// The path to store for a chosen file of a kind ("Reports", the default, or "Output"); empty when the
// user cancelled. Without a window to show (an unattended run) the recommended relative path is stored.
std::string vxfrmpth(const std::string& path, const std::string& kind = "Reports");

}  // namespace editor
