/*
 * Lets the user edit a text in a modal window and decides which text the caller gets back.
 * vxedtmem puts the text into the private variable `sql`, the window changes it through
 * SqlTextRules, and vxedtmemOutcome chooses between the new text, the starting text and none,
 * asking the user where the choice is open. The window reports back through `sql`, `llclear` and
 * the host's last key, so these are read before the private variables go out of scope.
 */
#include "query/vxedtmem.h"

#include <vector>

#include "runtime/error.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/forms.h"
#include "shell/msgsvc.h"
#include "shell/text.h"
#include "shell/values.h"

namespace query {

namespace {

using rt::Value;
using shell::text::trimAll;
using shell::text::upper;

std::string trimmed(std::string_view s) { return std::string(trimAll(s)); }

// Declares the name only when it is missing. During vxedtmem it exists already, so the rules write
// to the very variable that vxedtmem reads back.
void assign(std::string_view name, Value v) {
  rt::Names& n = rt::current().names();
  if (!n.exists(name)) n.declarePrivate(name);
  n.assign(name, std::move(v));
}

}  // namespace

// Gives the 1-based position of the chosen caption, or 0 for no usable answer. With {"Save",
// "Cancel"} the buttons are "Save;Cancel"; the answers 2 and "cancel" both give 2, while 3 or null
// gives 0. A logical answer gives 1 for true and 0 for false.
int answerPosition(const char* key, const std::vector<std::string>& captions, const char* text) {
  std::string function;
  for (const std::string& c : captions) function += (function.empty() ? "" : ";") + c;
  shell::msgsvcverify(key, function, text);
  Value answer = shell::msgsvc(Value::text(key));
  if (answer.isNumeric() && !answer.isNull()) {
    int n = static_cast<int>(answer.asNumber());
    return n >= 1 && static_cast<size_t>(n) <= captions.size() ? n : 0;
  }
  if (answer.type() == rt::Type::Logical && !answer.isNull()) return answer.asLogical() ? 1 : 0;
  if (answer.isText()) {
    std::string a = upper(trimAll(answer.asString()));
    for (size_t i = 0; i < captions.size(); ++i)
      if (a == upper(captions[i])) return static_cast<int>(i) + 1;
  }
  return 0;
}

namespace {

// The SQL text window made by name and shown modally; Esc is the host's last key when it closed.
bool registeredWindow(const std::string& caption) {
  std::shared_ptr<shell::ShellForm> form =
      shell::makeForm("frmedtmem", "vxgenforms", std::make_shared<SqlTextEdit>(caption));
  if (!form) {
    rt::MessageRequest box;
    box.title = "Kelvane!";
    box.text = "The SQL text window is not available.";
    rt::current().host().messageBox(box);
    return true;  // as if closed with Esc: the text stays as it was
  }
  // Without this reset, an Esc pressed before the window opened would count as closing it with
  // Esc.
  rt::current().host().setLastKey(rt::key::None);
  form->showModal();
  return rt::current().host().lastKey() == rt::key::Esc;
}

}  // namespace

bool sqlEditAllowed() {
  const bool right = shell::flagSetting("pf_sql") || shell::fullAccessLevel();
  const std::string type = upper(trimAll(shell::textSetting("rq_reqtype")));
  const std::string xtab = upper(trimAll(shell::textSetting("lb_xtab", "Cross-Tab")));
  // A prefix test, so a type that only begins with the cross-tab word counts too. An empty word is
  // excluded because it would match every type.
  const bool crossTab = !xtab.empty() && type.rfind(xtab, 0) == 0;
  return right && !crossTab;
}

// Both are fixed when the rules are made, so `sql` must hold the starting text by then. Clear
// stays shown even if the user empties the text later.
SqlTextRules::SqlTextRules()
    : editShown_(sqlEditAllowed()), clearShown_(!trimmed(shell::textSetting("sql")).empty()) {}

void SqlTextRules::type(std::string_view text) {
  if (!readOnly_ && !closed_) assign("sql", Value::text(std::string(text)));
}

void SqlTextRules::edit() {
  // Checked again here: F6 reaches this while the button is hidden.
  if (!editShown_ || !sqlEditAllowed() || closed_) return;
  // The first call unlocks the text and turns the caption to Save; the second only closes, because
  // type() has already stored each change in `sql`.
  if (!readOnly_) {
    close();
    return;
  }
  assign("tmp_noedit", Value::text(""));
  readOnly_ = false;
  editCaption_ = "\\<Save";
}

void SqlTextRules::clear() {
  if (closed_) return;
  assign("tmp_noedit", Value::text(""));
  // `sql` itself keeps its text; the flag alone makes the outcome empty.
  assign("llclear", Value::logical(true));
  closed_ = true;
}

void SqlTextRules::close() { closed_ = true; }

void SqlTextRules::escape() {
  closed_ = true;
  escaped_ = true;
}

// The order of the tests matters: clearing wins over Esc, and neither asks. Emptiness ignores
// surrounding blanks, but the comparison with the start is exact, so one added blank counts as a
// change.
std::string vxedtmemOutcome(const std::string& start, const SqlTextClose& closed) {
  if (closed.cleared) return {};
  if (closed.escaped) return start;
  const bool edited = !trimmed(closed.text).empty(), started = !trimmed(start).empty();
  if (edited && !started) {
    int a = answerPosition("Save Expression, Cancel", {"Save", "Cancel"}, "Save the expression?");
    return a == 1 ? closed.text : start;
  }
  if (edited && closed.text == start) return closed.text;
  if (edited) {
    int a = answerPosition("EXPR:Save, Revert, Clear", {"Save", "Revert", "Clear"},
                        "The expression was changed. Save it, revert to the expression before, or clear it?");
    // From "a" changed to "b", Save gives "b", Clear gives an empty text, and Revert or no usable
    // answer gives "a".
    return a == 1 ? closed.text : a == 3 ? std::string() : start;
  }
  if (started) {
    int a = answerPosition("EXPR: Clear, Revert", {"Clear", "Revert"},
                        "The expression is empty. Clear it, or revert to the expression before?");
    return a == 1 ? std::string() : start;
  }
  return {};
}

std::string vxedtmem(std::string_view textArg, std::string_view caption, const SqlTextWindow& window) {
  rt::Names& n = rt::current().names();
  rt::Session& s = rt::session();
  const int former = s.selected();
  const std::string start(textArg);
  const bool hadPop = n.exists("pg_firepop");
  const Value firepop = hadPop ? n.value("pg_firepop") : Value::text("");
  SqlTextClose closed;
  {
    // The frame keeps the three working variables private to this edit; they end with the block,
    // so `closed` must be filled inside it.
    auto frame = n.pushFrame();
    for (auto [name, value] : {std::pair{"sql", Value::text(start)}, std::pair{"llclear", Value::logical(false)},
                               std::pair{"tmp_noedit", Value::text("")}}) {
      n.declarePrivate(name);
      n.assign(name, value);
    }
    shell::setSetting("pg_firepop", Value::text("None"), /*makePublic=*/false);
    shell::setSetting("Help_TextNo", Value::number(655));
    const bool allowed = sqlEditAllowed();
    closed.escaped = window ? window(std::string(caption)) : registeredWindow(std::string(caption));
    const Value& sql = n.value("sql");
    closed.text = sql.isText() ? sql.asString() : start;
    closed.cleared = n.value("llclear").type() == rt::Type::Logical && n.value("llclear").asLogical();
    // A text changed without the right to edit it is not kept.
    if (!allowed) closed.text = start;
  }
  std::string result = vxedtmemOutcome(start, closed);
  if (hadPop) n.assign("pg_firepop", firepop);
  s.select(former);
  return result;
}

}  // namespace query
