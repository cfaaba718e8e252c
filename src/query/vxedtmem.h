#pragma once
// Editing a filter expression as free text when the request's data are remote: vxedtmem shows the text
// in the SQL text window ("frmeditsql" of "vxgenforms") and decides afterwards what becomes of it. The
// window works on the caller's values `sql` (the text), `llclear` (Clear was used) and `tmp_noedit`.
//
// SqlTextRules is what that window does, without a screen: the text read-only at first, Edit (also F6)
// only for a user with the stored-SQL right or the "*" level and never for a cross-tab request, Edit
// turning into Save, Clear (also F7) hidden for a text that was empty. The run time has no key
// assignments, so there are none to clear while the window is open; the pop-up menu setting pg_firepop
// is "None" meanwhile.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/forms.h"

namespace query {

// Asks the message of `key` (its row added with the buttons `captions` and `text` when the table lacks
// it) and answers the button pressed as its position from 1, whatever kind of answer the row gives (a
// number, a logical or the caption); 0 for none of them, as after a time-out.
int answerPosition(const char* key, const std::vector<std::string>& captions, const char* text);

// Whether editing is offered: (pf_sql or vx_seclvl "*") and rq_reqtype is not the cross-tab type lb_xtab.
bool sqlEditAllowed();

class SqlTextRules {
 public:
  // Reads `sql` for the text the window opens with.
  SqlTextRules();

  bool editShown() const noexcept { return editShown_; }
  bool clearShown() const noexcept { return clearShown_; }
  bool readOnly() const noexcept { return readOnly_; }
  // "\<Edit", then "\<Save" once the text is editable.
  const std::string& editCaption() const noexcept { return editCaption_; }
  bool closed() const noexcept { return closed_; }
  bool escaped() const noexcept { return escaped_; }

  // Typing: changes `sql` only while the text is editable.
  void type(std::string_view text);
  // Edit (or F6): makes the text editable; a further press closes the window. Nothing without the right.
  void edit();
  // Clear (or F7): `llclear` true, `tmp_noedit` empty, the window closes.
  void clear();
  void close();
  void escape();  // Esc: closes as Close does, and the caller gives back the starting text

 private:
  bool editShown_, clearShown_, readOnly_ = true, closed_ = false, escaped_ = false;
  std::string editCaption_ = "\\<Edit";
};

// What the registered window "frmedtmem" (the SQL text window of "vxgenforms" as vxedtmem shows it) is
// handed: its caption and the rules it follows. The window sets the host's last key to Esc when it is
// left with Esc.
class SqlTextEdit : public shell::FormLogic {
 public:
  explicit SqlTextEdit(std::string caption) : caption_(std::move(caption)) {}
  std::string className() const override { return "SqlTextEdit"; }
  const std::string& caption() const noexcept { return caption_; }
  SqlTextRules& rules() noexcept { return rules_; }

 private:
  std::string caption_;
  SqlTextRules rules_;
};

// How the window was left, as vxedtmem reads it afterwards.
struct SqlTextClose {
  std::string text;      // `sql`
  bool cleared = false;  // `llclear`
  bool escaped = false;  // closed with Esc
};

// The result of a text edited from `start`: the decision table of vxedtmem, asking through the message
// service where it says so ("Save Expression, Cancel", "EXPR:Save, Revert, Clear", "EXPR: Clear, Revert").
// An answer that is none of the question's gives back the starting text.
std::string vxedtmemOutcome(const std::string& start, const SqlTextClose& closed);

// Shows the window with `caption` over the caller's values and returns whether it was closed with Esc.
using SqlTextWindow = std::function<bool(const std::string& caption)>;

// Edits `text` in the SQL text window (by default the registered class "frmedtmem"; without it, as in a
// run without a screen, the user is told that the window is not available and the text comes back as it
// was). Editing without the right
// is not kept. Selects the table that was selected before; opens and closes none.
std::string vxedtmem(std::string_view text, std::string_view caption, const SqlTextWindow& window = {});

}  // namespace query
