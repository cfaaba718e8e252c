#pragma once
// The Ask at Runtime Options dialog (vxfltaar): for each line of the open classic filter list how it is
// asked when the request runs, and for the whole filter whether the run asks for values only or lets the
// user edit the entire filter, whether conditions may then be added and deleted, and the run-time prompt
// and help texts. The dialog works on copies; only its OK writes them back into the list and the working
// options, and Cancel (or closing the window) leaves both exactly as they were. Qt-free; the window
// (vxfltaarwindow.h) shows this state.

#include <functional>
#include <string>
#include <vector>

#include "model/filtergroup.h"
#include "shell/forms.h"

namespace editor {

// One row of the dialog's list: a line of the classic list with its whole value, its value slot and the
// line's display text of the filter summary.
struct AskOptionRow {
  model::FilterLine line;
  size_t slot = 0;
  std::string display;
};

class AskOptionsLogic : public shell::FormLogic {
 public:
  static constexpr const char* kCaption = "Ask at Runtime Options";
  static constexpr const char* kHelpTitle = "Edit the Runtime Help";
  static constexpr const char* kRequiresAdvanced = "Requires Advanced Runtime Opti";
  static constexpr size_t kDisplayWidth = 44, kTitleWidth = 29;
  // The option group's choices (tmp_advaar).
  static constexpr int kValuesOnly = 1, kEntireFilter = 2;

  AskOptionsLogic(std::vector<AskOptionRow> rows, size_t current, model::FilterSettings start);
  std::string className() const override { return "vxfltaar"; }

  const std::vector<AskOptionRow>& rows() const noexcept { return rows_; }
  // The current row (aar_line, from 1; 0 in an empty list).
  size_t current() const noexcept { return current_; }
  void setCurrent(size_t row);
  // The list text of a row: its display text in 44 characters, two blanks and its mode's text.
  std::string List_dsp(size_t row) const;

  // What the controls allow (aar_readshow with aar_linewhen).
  struct State {
    bool change = false;    // "User May Edit..."
    bool addDelete = false;  // the check box
    bool texts = false;     // both text boxes and "Edit..."
  };
  State aar_readshow() const;
  // Whether the current row may change its mode.
  bool aar_linewhen() const;
  model::AskMode currentMode() const;

  // The choice list: its title, a separator, then the five modes. `chosen` is an entry's index, or
  // kEscape, or kClosed (the list closed without a choice).
  struct Choice {
    std::string text;
    bool enabled = true, separator = false;
  };
  static constexpr int kEscape = -1, kClosed = -2;
  std::vector<Choice> choices() const;
  // The entry of a mode in the choice list.
  static int choiceOf(model::AskMode mode);
  // Opens the choice list through `choose` (given the entries and the highlighted one) until it gives an
  // answer: a row that may not change, the title, the separator, an entry not offered or a close
  // without a choice beep (the last three reopen the list); Esc or the current mode change nothing.
  using Chooser = std::function<int(const std::vector<Choice>&, int highlighted)>;
  void aar_change(const Chooser& choose);

  int option() const noexcept { return option_; }  // tmp_advaar
  void adv_val(int option);
  void add_val(bool on);
  const model::FilterSettings& settings() const noexcept { return settings_; }
  void setPrompt(const std::string& text) { settings_.prompt = text; }
  void setHelp(const std::string& text) { settings_.runtimeHelp = text; }
  // Edits the run-time help in the memo window.
  void edithelpval();

  void ok() { okcan_ = "OK"; }
  void cancel() { okcan_ = "Cancel"; }
  const std::string& okcan() const noexcept { return okcan_; }
  // Whether OK writes anything back: a row's mode, the option group, the check box or either text.
  bool changed() const;

 private:
  void beep() const;
  std::vector<AskOptionRow> rows_;
  size_t current_ = 0;
  model::FilterSettings start_, settings_;
  int option_ = kValuesOnly;
  bool changed_ = false;
  std::string okcan_;
};

// The dialog's driver over the open classic filter list (FilterListValues); on OK with a change it sets
// fl_change and rebuilds the list's rows from the dialog's, on anything else it changes nothing.
void vxfltaar();

}  // namespace editor
