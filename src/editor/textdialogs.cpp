/*
 * Edits memo columns through a modal window and offers some smaller prompts, each also registered
 * as a function that expressions can call. A memo is named by text, "alias.column" or just a
 * column, which parseMemoName splits and memoField resolves to an open area and a field number.
 * vxedttxt reads the text, runs the window on a MemoEditor and writes back only a saved and
 * changed text. The call wrappers at the end turn argument lists into plain parameters and put
 * defaults in place of missing ones.
 */
#include "editor/textdialogs.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>

#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/dialogs.h"
#include "shell/msgsvc.h"
#include "shell/text.h"
#include "shell/values.h"

namespace editor {

namespace {

using shell::text::trimAll;
using shell::text::trimRight;

constexpr const char* kLibrary = "vxeditor";
constexpr std::string_view kEmptyKey = "Please enter a  %C1% .";
constexpr std::string_view kDiscardKey = "Discard the changes in %C1%";
constexpr std::string_view kInUseKey = "Someone else is using this  %C";

// The parameter is unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 may have.
std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// A logical property of an object held by the application object (oVX.Preference.AllowEditComments).
bool appFlag(std::string_view holder, std::string_view property) {
  // Each step that fails, from a missing host to a property that is not logical, gives false, so
  // the permission has to be granted expressly.
  rt::Value app, object, v;
  if (!rt::current().hasHost() || !rt::current().host().screen().getProperty("oVX", app)) return false;
  if (app.type() != rt::Type::Object || app.isNull() || !app.asObject()) return false;
  if (!app.asObject()->getProperty(holder, object) || object.type() != rt::Type::Object || object.isNull() ||
      !object.asObject())
    return false;
  return object.asObject()->getProperty(property, v) && v.type() == rt::Type::Logical && v.asLogical();
}

// The memo's field of its table at the current record; false when the table is not open, stands at its
// end or has no such column.
bool memoField(const MemoName& memo, rt::WorkArea*& area, int& field) {
  // field is set only when the result is true, whereas area may be set even when it is false.
  area = memoArea(memo);
  if (!area || !area->used() || area->eof()) return false;
  try {
    field = area->field(memo.column);
  } catch (const rt::Error&) {
    return false;
  }
  return true;
}

std::string memoText(const MemoName& memo) {
  rt::WorkArea* area = nullptr;
  int field = 0;
  if (!memoField(memo, area, field)) return {};
  rt::Value v = area->get(field);
  return v.isText() ? v.asString() : std::string();
}

// A value by its name: "alias.column", a named value, or a column of the current table; null when none.
rt::Value valueByName(std::string_view name) {
  // A name without a dot is first tried as a named value. An array of that name is passed over,
  // and the column of the current table is tried instead.
  std::string n(trimAll(name));
  if (n.find('.') == std::string::npos)
    if (const rt::Variable* v = rt::current().names().find(n); v && !v->isArray()) return v->value;
  MemoName memo = parseMemoName(n);
  rt::WorkArea* area = nullptr;
  int field = 0;
  if (!memoField(memo, area, field)) return rt::Value();
  return area->get(field);
}

bool isEmpty(const rt::Value& v) {
  // The registered EMPTY function decides, so this agrees with what an expression would say; were
  // it not registered, only null would count as empty.
  const rt::FunctionInfo* empty = rt::functions().find("EMPTY");
  std::vector<rt::CallArg> args{{v, nullptr, {}}};
  rt::Value r = empty ? empty->fn(args) : rt::Value::logical(v.isNull());
  return r.type() == rt::Type::Logical && r.asLogical();
}

std::string argText(const std::vector<rt::CallArg>& a, size_t i) {
  // A missing argument and one of another type both give the default, so the wrappers need no
  // checks of their own for optional parameters.
  return i < a.size() && a[i].value.isText() ? a[i].value.asString() : std::string();
}
bool argFlag(const std::vector<rt::CallArg>& a, size_t i) {
  return i < a.size() && a[i].value.type() == rt::Type::Logical && a[i].value.asLogical();
}

}  // namespace

MemoName parseMemoName(std::string_view name) {
  std::string n(trimAll(name));
  // Splits at the first dot and trims both parts: "orders . notes" gives alias "orders" and column
  // "notes". Without a dot the alias stays empty, which memoArea takes as the current area.
  size_t dot = n.find('.');
  if (dot == std::string::npos) return {{}, n};
  return {std::string(trimAll(std::string_view(n).substr(0, dot))), std::string(trimAll(std::string_view(n).substr(dot + 1)))};
}

rt::WorkArea* memoArea(const MemoName& memo) {
  rt::Session& s = rt::session();
  if (memo.alias.empty()) return &s.current();
  return s.find(memo.alias);
}

bool memoEditable(std::string_view editFlag) {
  std::string flag(trimAll(editFlag));
  // A flag that is given decides alone: "N" or "n" makes the memo read-only, any other text makes
  // it editable. Only a blank flag leaves it to the access level and the application's preference.
  if (!flag.empty()) return shell::text::upper(flag) != "N";
  return shell::fullAccessLevel() || appFlag("Preference", "AllowEditComments");
}

MemoEditor::MemoEditor(std::string title, std::string text, bool readOnly, bool centre)
    : title_(std::move(title)), text_(std::move(text)), original_(text_), readOnly_(readOnly), centre_(centre) {
  if (readOnly_) title_ += " (Read Only)";
}

void MemoEditor::setText(std::string text) {
  // Edits of a read-only memo are ignored here as well, whatever the window lets through.
  if (!readOnly_) text_ = std::move(text);
}
// Closing keeps the edit, but a read-only memo never reports itself as saved, so vxedttxt does not
// write it.
void MemoEditor::close() { saved_ = !readOnly_; }
void MemoEditor::cancel() { saved_ = false; }

// True means that the window may close, with the edit dropped; false means that it stays open with
// the text untouched.
bool MemoEditor::escape() {
  if (changed()) {
    // No is the default button, so a second Esc or a time-out keeps the edit.
    shell::msgsvcverify(kDiscardKey, "NY", "Discard the changes in \"%C1%\"?");
    rt::Value answer = shell::msgsvc(rt::Value::text(std::string(kDiscardKey)), rt::Value::text(title_));
    // Anything but the text "Yes" keeps the window open, including an answer that is not text.
    if (!answer.isText() || answer.asString() != "Yes") return false;
  }
  cancel();
  return true;
}

void tellRequestInUse() {
  shell::msgsvcverify(kInUseKey, "OK", "Someone else is using this %C1%. Please try again later.", "STOP.BMP");
  shell::msgsvc(rt::Value::text(std::string(kInUseKey)), rt::Value::text(shell::textSetting("lb_request", "Request")));
}

void vxedttxt(std::string_view name, std::string_view title, bool centre, std::string_view editFlag) {
  MemoName memo = parseMemoName(name);
  const std::string before = memoText(memo);
  auto editor = std::make_shared<MemoEditor>(std::string(title), before, !memoEditable(editFlag), centre);
  auto form = shell::makeForm("vxedttxt", kLibrary, editor);
  if (!form) return;  // no screen: the memo stays as it was
  form->showModal();
  // An unchanged text is not written even after a save, which spares the table a needless update.
  if (!editor->saved() || editor->text() == before) return;
  rt::WorkArea* area = nullptr;
  int field = 0;
  // The table is looked up afresh after the window closes, and the text goes to the record current
  // at that moment. Whoever calls this must therefore keep the record in place meanwhile.
  if (!memoField(memo, area, field)) return;
  try {
    area->replace(field, rt::Value::text(editor->text()));
  } catch (const rt::Error& e) {
    // Only a record in use by someone else is answered with a message; any other error goes on to
    // the caller.
    if (e.number() != rt::err::RecordInUseByOther) throw;
    tellRequestInUse();
  }
}

void vxcommnt(std::string_view name, std::string_view subject, bool centre) {
  // The blank flag leaves the right to edit to memoEditable's general rule.
  vxedttxt(name, "Comments for " + std::string(subject), centre, "");
  MemoName memo = parseMemoName(name);
  rt::WorkArea* area = nullptr;
  int field = 0;
  // Read from the table again rather than from the editor, so the setting, named after the column
  // in lower case, holds what is really stored, also after Cancel or a failed write.
  if (memoField(memo, area, field)) shell::setSetting(lower(memo.column), rt::Value::text(memoText(memo)));
}

std::string vxedtmsg(std::string_view text, std::string_view prompt, int length) {
  // The shell's function takes the prompt before the text, the other way round from this one.
  return std::string(trimRight(shell::vxedtmsg(prompt, text, length)));
}

int vxhdrlin() {
  // 0 says that the dialog was not confirmed; a confirmed number is brought into the dialog's
  // range.
  if (shell::vxhdrlin() != "OK") return 0;
  return std::clamp(static_cast<int>(shell::numberSetting("lines")), shell::HeaderLinesDialog::kMin,
                    shell::HeaderLinesDialog::kMax);
}

rt::Value vxemptyv(std::string_view name, std::string_view words, std::string& errorFlag, std::string_view mode,
                   std::string_view control, const std::function<void(const std::string&)>& focus) {
  const bool msgMode = shell::text::upper(trimAll(mode)) == "MSG";
  // A filled value returns here and leaves errorFlag alone, so an earlier "N" in a series of
  // checks survives.
  if (!isEmpty(valueByName(name))) return msgMode ? rt::Value::text("") : rt::Value::logical(true);
  rt::Value result;
  if (msgMode) {
    // In this mode nothing is shown: the caller gets the message as text, and an empty text means
    // that the value was filled.
    result = rt::Value::text("Please enter a " + std::string(words) + ".\r\r");
  } else {
    shell::msgsvcverify(kEmptyKey, "vxemptyv", kEmptyKey);
    shell::msgsvc(rt::Value::text(std::string(kEmptyKey)), rt::Value::text(std::string(words)));
    result = rt::Value::logical(false);
  }
  // Only the first empty value of a series moves the focus. With the flag at "Y" and two empty
  // fields, the first sets "N" and gets the focus, and the second finds "N" and leaves the focus
  // there.
  if (trimAll(errorFlag) != "N") {
    errorFlag = "N";
    if (!trimAll(control).empty() && focus) focus(std::string(trimAll(control)));
  }
  return result;
}

namespace {

rt::Value callCommnt(std::vector<rt::CallArg>& a) {
  vxcommnt(argText(a, 0), argText(a, 1), argFlag(a, 2));
  return rt::Value::logical(true);
}

rt::Value callEdttxt(std::vector<rt::CallArg>& a) {
  vxedttxt(argText(a, 0), argText(a, 1), argFlag(a, 2), argText(a, 3));
  return rt::Value::logical(true);
}

rt::Value callEdtmsg(std::vector<rt::CallArg>& a) {
  // A length that is missing, null or not numeric becomes 79, and a fraction is cut off.
  int length = a.size() > 2 && a[2].value.isNumeric() && !a[2].value.isNull() ? static_cast<int>(a[2].value.asNumber()) : 79;
  return rt::Value::text(vxedtmsg(argText(a, 0), argText(a, 1), length));
}

rt::Value callHdrlin(std::vector<rt::CallArg>&) { return rt::Value::number(vxhdrlin()); }

// vxemptyv(name, words, @flag, mode, object, control): the control named on the object takes the focus.
rt::Value callEmptyv(std::vector<rt::CallArg>& a) {
  // vxemptyv works on this copy; the caller's variable changes only through the assignment below,
  // when the argument was passed by reference.
  std::string flag = argText(a, 2);
  rt::ObjectRef holder;
  if (a.size() > 4 && a[4].value.type() == rt::Type::Object && !a[4].value.isNull()) holder = a[4].value.asObject();
  auto focus = [&holder](const std::string& control) {
    rt::Value c, ignored;
    // A control that the object lacks, or that is not an object itself, is passed over without an
    // error.
    if (holder && holder->getProperty(control, c) && c.type() == rt::Type::Object && !c.isNull() && c.asObject())
      c.asObject()->callMethod("SetFocus", {}, ignored);
  };
  rt::Value r = vxemptyv(argText(a, 0), argText(a, 1), flag, argText(a, 3), argText(a, 5), focus);
  if (a.size() > 2 && a[2].byRef()) rt::current().names().assign(a[2].refName, rt::Value::text(flag));
  return r;
}

// The two numbers are the fewest and the most arguments, so the upper one must cover the highest
// index its wrapper reads: callEmptyv reads a[5] and takes up to 6.
const rt::FunctionRegistrar registerFunctions{{"VXCOMMNT", 1, 3, callCommnt},
                                              {"VXEDTTXT", 1, 4, callEdttxt},
                                              {"VXEDTMSG", 0, 3, callEdtmsg},
                                              {"VXHDRLIN", 0, 0, callHdrlin},
                                              {"VXEMPTYV", 1, 6, callEmptyv}};

}  // namespace

}  // namespace editor
