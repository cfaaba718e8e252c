#pragma once
// The small windows for free text: the request's comment window (vxcommnt), the memo window (vxedttxt),
// the one-line entry (vxedtmsg), the lines-after-header question (vxhdrlin) and the required-value check
// (vxemptyv). The logic here is Qt-free; the memo window itself is the class "vxedttxt" of the library
// vxeditor (memowindow.cpp), made through the class registry, so a run without a screen shows nothing and
// leaves the memo as it was. Each routine is also in rt::functions() under its own name.

#include <functional>
#include <string>
#include <string_view>

#include "runtime/value/value.h"
#include "shell/forms.h"

namespace rt {
class WorkArea;
}

namespace editor {

// A memo's name: "alias.column", or a column of the current table (alias empty).
struct MemoName {
  std::string alias;
  std::string column;
};
MemoName parseMemoName(std::string_view name);
// The work area the memo lives in: the named alias, or the selected area; nullptr when it is not open.
rt::WorkArea* memoArea(const MemoName& memo);

// Whether the memo window edits: "N" read-only, any other non-empty flag editable; an empty flag leaves it
// to rights: the security level "*" (vx_seclvl) or the preference AllowEditComments.
bool memoEditable(std::string_view editFlag);

// What the memo window shows and keeps. OK or the close box writes the text to the memo (when editable
// and changed); Cancel leaves the memo as it was, and so does Esc once the user agrees to lose an edit.
class MemoEditor : public shell::FormLogic {
 public:
  MemoEditor(std::string title, std::string text, bool readOnly, bool centre);
  std::string className() const override { return "vxedttxt"; }
  static constexpr int kRows = 10, kColumns = 60, kRowsDown = 5, kColumnsRight = 15;
  const std::string& title() const noexcept { return title_; }  // with " (Read Only)" when read-only
  const std::string& text() const noexcept { return text_; }
  bool readOnly() const noexcept { return readOnly_; }
  bool centre() const noexcept { return centre_; }
  bool saved() const noexcept { return saved_; }
  bool changed() const noexcept { return text_ != original_; }
  void setText(std::string text);
  void close();   // keeps the edited text
  void cancel();  // drops the edit
  // Esc: drops the edit and answers true; an edit is only dropped when the user says so, otherwise the
  // answer is false and the window stays open.
  bool escape();

 private:
  std::string title_;
  std::string text_;
  std::string original_;
  bool readOnly_;
  bool centre_;
  bool saved_ = false;
};

// Tells the user that someone else is using the request ("Someone else is using this  %C").
void tellRequestInUse();

// Opens the memo window on the memo `name`; the memo holds the edited text afterwards. When another user
// holds the memo's row as the window closes, the edit is not written: the user is told and the memo keeps
// its stored text.
void vxedttxt(std::string_view name, std::string_view title, bool centre, std::string_view editFlag);

// The comment window: the memo window titled "Comments for " + subject, rights deciding whether it edits;
// then the current request value of the memo's column (rq_notes for "Rpt_Rqst.RQ_NOTES") takes the
// memo's text, so that a later save of the request values keeps it.
void vxcommnt(std::string_view name, std::string_view subject, bool centre = false);

// "Edit Message" over `text` with the caller's prompt; the text without trailing blanks, also on Cancel
// (what the value held then). `length` is the most that can be typed (79 when omitted; a longer given
// text is not cut).
std::string vxedtmsg(std::string_view text, std::string_view prompt, int length = 79);

// " Number of Lines Following Header ": 1 to 66, or 0 when cancelled.
int vxhdrlin();

// The required-value check on the value named `name` (a name, "alias.column" or a column of the current
// table). Empty: in a mode other than "MSG" the message "Please enter a  %C1% ." is shown and the result
// is false; in "MSG" mode the result is "Please enter a " + words + "." and two carriage returns. The first
// empty value of a pass (errorFlag not yet "N") sets errorFlag to "N" and calls `focus` with the control's
// name when one is given. Not empty: true, or an empty text in "MSG" mode.
rt::Value vxemptyv(std::string_view name, std::string_view words, std::string& errorFlag, std::string_view mode = {},
                   std::string_view control = {}, const std::function<void(const std::string&)>& focus = {});

}  // namespace editor
