/*
 * Checks a request's name, description and view against its stored row after their boxes have
 * written them. The three checks share the request values through RequestValues and report a
 * change in ed_change, which they set but never clear. For a new request there is no stored side,
 * so storedRequestField answers an empty text.
 */
#include "editor/windows/requestboxes.h"

#include "editor/requesttable.h"
#include "editor/requestvalues.h"
#include "editor/vxvalnam.h"
#include "runtime/expr/chars.h"
#include "runtime/session/session.h"
#include "shell/msgsvc.h"
#include "shell/values.h"
#include "shell/vxsetvue.h"

namespace editor {

namespace {

using rt::Value;

constexpr const char* kCantRename = "Can't change name";

std::string trimmed(std::string_view s) { return std::string(rt::chars::trim(s)); }

}  // namespace

std::string storedRequestField(const char* field) {
  rt::WorkArea* row = shell::flagSetting("ed_new") ? nullptr : requestRow();
  if (!row) return {};
  const Value v = row->get(field);
  return v.isText() && !v.isNull() ? trimmed(v.asString()) : std::string();
}

NameCheck checkRequestName() {
  RequestValues v;
  std::string name = v.text("rq_name");
  if (trimmed(name).empty()) return {};
  const bool isNew = v.flag("ed_new");
  const std::string stored = storedRequestField("rq_name");
  const bool anyLock =
      v.flag("rq_lockfld") || v.flag("rq_lockflt") || v.flag("rq_locksrt") || v.flag("rq_lockout");
  // The names are compared without case or outer blanks: SALES typed over a stored Sales passes
  // even on another user's locked request, and is not marked as a change below.
  const bool allowed = shell::fullAccessLevel() || isNew || rt::chars::upper(trimmed(name)) == rt::chars::upper(stored) ||
                       trimmed(v.text("rq_user")) == trimmed(v.text("pf_user")) || !anyLock;
  if (!allowed) {
    shell::msgsvcverify(kCantRename, "OK", "Can't change name: this %C1% belongs to another user.", "STOP.BMP");
    shell::msgsvc(Value::text(kCantRename), Value::text(shell::textSetting("lb_request", "Request")));
    // The default result (valid, not checked) goes with the restored name, so a refusal does not
    // hold the focus in the box.
    v.setText("rq_name", stored);
    return {};
  }
  const bool valid = vxvalnam(name, isNew ? std::string() : stored);
  v.setText("rq_name", name);
  if (isNew || rt::chars::upper(trimmed(name)) != rt::chars::upper(stored)) v.setFlag("ed_change", true);
  return {valid, true};
}

void checkRequestDescription() {
  RequestValues v;
  const std::string desc = trimmed(v.text("rq_desc"));
  const bool isNew = v.flag("ed_new");
  if (!v.flag("ed_change") && ((isNew && !desc.empty()) || (!isNew && desc != storedRequestField("rq_desc"))))
    v.setFlag("ed_change", true);
}

bool checkRequestView() {
  RequestValues v;
  const std::string view = trimmed(v.text("rq_view"));
  const bool isNew = v.flag("ed_new");
  // An emptied view counts as a change for a stored request but not for a new one.
  if (!((!isNew && view != storedRequestField("rq_view")) || (isNew && !view.empty()))) return false;
  v.setFlag("ed_change", true);
  shell::vxsetvue(Value::logical(true));
  return true;
}

}  // namespace editor
