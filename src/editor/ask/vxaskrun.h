#pragma once
// The run-time filter prompt (vxaskrun): before each query attempt of a run it asks the person running
// the request for the values of the filter lines marked to be asked, and writes the answers back into
// the lines in the form the filter builder reads. Qt-free: the rows, their places and the answers live
// here; the window (frmAskFilter, askfilterform.h) only shows them. A run that cannot reach a person
// builds no window: each asked line runs with the value it has.
//
// While the prompt runs, its context (ask_no, ask_objs, lnobjcnt, ask_has_or, ask_maxvlen, ask_heading,
// ask_colval, ask_rowstr, ask_firstrow, poFormAskFilters) are private values of the call, which the value
// controls and the value rules read; fl_btnok is the caller's.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/host/host.h"
#include "runtime/value/value.h"
#include "shell/forms.h"

namespace editor {

// One row of the prompt: a filter line's prompt text, its value control and its mark or Ignore box.
struct AskRow {
  size_t line = 0;   // the filter line n
  size_t place = 0;  // its place among the asked lines, from 1
  char type = 'C';   // the type letter of the value (N for a line that counts records)
  std::string opr;
  bool required = false;
  bool countLine = false;
  // The prompt label lblPrompt n.
  std::string promptName, prompt;
  int promptLeft = 5, promptWidth = 0;
  bool promptRight = true;  // right-aligned in its box
  // The value control.
  std::string controlName;   // txtField n (the default control) or AAROBJ n
  std::string controlClass;  // aartextbox or aarLogical
  std::string binding;       // flt_val[n]
  std::string inputMask, format;
  std::vector<std::string> choices;  // aarLogical's entries
  int valueWidth = 30;               // in characters
  int left = 0, top = 0, width = 0, height = 24;
  // Right of the control: the required mark lblPrompt n rqd, or the Ignore box chkVXIgnore n.
  std::string markName, mark, ignoreName;
  bool ignoreTicked = false;
  // A control that an adder places (the data item's own pair or the preference set's): the adder's class,
  // the control's class, the item's name and, for the item's own pair only, its custom property lines.
  // An empty adderClass: the default control.
  std::string adderClass, customClass, itemName;
  std::vector<std::string> customLines;
  int adderWidth = 0;  // the width the adder gets: the value width, or each Between half's
  // A single number typed into a box (not a list or a Between, not a logical choice): its answer is judged
  // by the text the box shows, which the window reads into `shownText` at OK. A box without a digit is no
  // answer; a text that is no number is refused.
  bool numberBox = false;
  std::optional<std::string> shownText;
};

// The place of a line's first value control among the prompt's value controls (its entry in ask_objs,
// from 1); 0 when the line is not asked.
size_t askObjectPlace(size_t line);

// The date mask of a date ("D") or date-time ("T") value in the current date setting.
std::string GetMask(char type);

// Whether a subtitle may be used: it holds neither "[" nor "]" (the message then names the subtitle).
bool subtitleAllowed(std::string_view subtitle);
// The same check that also shows the message when the subtitle is refused.
bool subtitleChecked(std::string_view subtitle);

// The prompt of one call: what it asks and what the answers do.
class AskPrompt : public shell::FormLogic {
 public:
  // Gathers the asked lines of the current request values and decides on the subtitle box.
  AskPrompt();
  std::string className() const override { return "frmAskFilter"; }

  // Whether a window is needed at all (an asked line or the subtitle box).
  bool needed() const { return !asked_.empty() || heading; }
  // Builds the rows; false when a line's data item is missing (the rows before it are kept).
  bool build();
  // Answers the lines without a person: each keeps the value it has. False when the run must end; the
  // reason is in `failure`.
  bool unattended();

  // ask_readvalid: checks the answers and writes them back; false keeps the window open.
  bool ask_readvalid();
  // OK, Cancel (also Esc) and the time-out; OK answers whether the window closes.
  bool ok();
  void cancel();
  bool closed() const { return closed_; }

  // The answer shown by a row's control, and changing it (the control's binding).
  rt::Value answer(const AskRow& row) const;
  void setAnswer(const AskRow& row, const rt::Value& value);

  // What the window shows.
  std::string title, description, helpText;
  bool heading = false;       // the subtitle box
  int headingLength = 254;    // the most that can be typed into it
  int headingLeft = 0, headingTop = 0, headingWidth = 0;
  std::vector<AskRow> rows;
  int width = 411, height = 0, columnLeft = 0, firstRow = 0, timeout = 0;
  bool itemsFound = true;
  std::string failure;  // why an unattended run ends
  rt::Font textFont, entryFont;

  // ask_edit_exp's opening of the expression editor; replaced by tests. Answers whether it ran.
  std::function<bool(const std::string& binding)> editExpression;

 private:
  // An answer as the text written into its line (by the count picture, the item's input picture, ...).
  static rt::Value writtenText(const AskRow& row, const rt::Value& answer);
  std::vector<size_t> asked_;
  bool closed_ = false;
};

// The prompt as the engine calls it: true when the run may go on; fl_btnok says "OK" or "Cancel".
bool vxaskrun();

// The entry rule of a value control in the prompt: runs the data item's When expression and, for a
// privileged user, arms F2 (answered through `f2Armed`). A missing or zero line means line 1.
bool ask_val_when(double row, double column, size_t line, bool* f2Armed = nullptr);
// The entry rule of a value box outside the run-time prompt (the classic filter-line editor's when_val);
// entry is allowed while nobody has filled it.
std::function<bool(size_t line)>& designTimeWhen();

// F2 in a value control bound to `binding`: the expression editor on the line's value, with the item name
// "Filter Value"; any other binding shows "Expression Editor not supporte".
void ask_edit_exp(const std::string& binding);

}  // namespace editor
