#pragma once
// The file pick and the file name of a user who may not change folders: vxgetfil lists the current
// folder's files of an extension and returns the one chosen; the form "vxputfil" (made without arguments
// by output::vxputfil) works on the put_ values and leaves the name to write in put_name. Their windows
// (filewindows.cpp) are classes of the replaceable subclass layer; what they decide lives here, Qt-free.
// Neither ever gives a name outside the current folder: a typed folder part, ".." included, is dropped.

#include <string>
#include <string_view>
#include <vector>

#include "shell/forms.h"

namespace editor {

// The files of a folder whose names end in "." + the extension in any letter case, sorted by name.
std::vector<std::string> filesWithExtension(const std::string& folder, std::string_view ext);

class FilePickForm : public shell::FormLogic {
 public:
  static constexpr int kListHelp = 90, kSelectHelp = 91, kCancelHelp = 430;
  FilePickForm(std::string prompt, std::vector<std::string> files, std::string folder);
  std::string className() const override { return "vxgetfil"; }

  std::string caption() const;
  const std::string& prompt() const noexcept { return prompt_; }
  const std::vector<std::string>& files() const noexcept { return files_; }
  // Chooses the file of a list row (from 0) and closes; a row outside the list chooses nothing.
  void select(size_t row);
  void cancel() { chosen_.clear(); }
  // A control took the focus: its status help number goes to help_textno.
  static void focused(int helpNumber);
  // The folder followed by the chosen name; empty when cancelled.
  const std::string& result() const noexcept { return chosen_; }

 private:
  std::string prompt_;
  std::vector<std::string> files_;
  std::string folder_, chosen_;
};

// The chosen file of the current folder with the extension (without dot), after the prompt; the plural
// words name what is listed ("files" when empty). Without such files the message says so and no window
// opens. Empty when cancelled or when no window can be shown.
std::string vxgetfil(std::string_view ext, std::string_view prompt, std::string_view words = {});

// The file name as the name box leaves it: blanks at the ends dropped and inner ones made "_", any folder
// part dropped; the name part is the text before the first "." (else its first 8 characters), and the
// default extension replaces a typed one unless it is "*", when the text stays as typed; in upper case.
// 12 blanks when no name part is left.
std::string normaliseFileName(std::string_view typed, std::string_view defaultExt);

class FileNameForm : public shell::FormLogic {
 public:
  static constexpr size_t kNameLength = 12;
  static constexpr int kListHelp = 90, kSaveHelp = 91, kCancelHelp = 430;
  static constexpr const char* kEmptyName = "Please enter a File Name";
  // Reads put_label, put_name, put_ext, put_files, put_filecnt and put_fileno.
  FileNameForm();
  std::string className() const override { return "vxputfil"; }

  std::string caption() const;
  const std::string& prompt() const noexcept { return prompt_; }
  const std::vector<std::string>& files() const noexcept { return files_; }  // empty when there are none
  size_t row() const noexcept { return row_; }                                 // from 0
  const std::string& name() const noexcept { return name_; }

  // The box was edited: upper case, at most 12 characters.
  void edit(std::string_view text);
  // A list row was chosen: its name goes into the box.
  void chooseRow(size_t row);
  // The box was left: the name normalised.
  void leaveName();
  // "Save": false (with the message) while the name is empty, and the window stays open; else the name
  // goes to put_name.
  bool save();
  // "Cancel": put_name empty.
  void cancel();

 private:
  std::string prompt_, ext_, name_;
  std::vector<std::string> files_;
  size_t row_ = 0;
};

}  // namespace editor
