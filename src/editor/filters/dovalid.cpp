/*
 * Judges one filter value by running a validation expression on it. flt_dovalid puts the value
 * into the variable the expression reads, runs the expression, and takes back what it left there.
 * Two scope guards, ValueInVariable and PlaceKept, undo the side effects, and they end before a
 * refusal message is shown.
 */
#include "editor/filters/dovalid.h"

#include <optional>

#include "runtime/error.h"
#include "runtime/expr/admission.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/expr.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/environment.h"
#include "shell/msgsvc.h"
#include "shell/netuse.h"
#include "shell/status.h"
#include "shell/tochar.h"

namespace editor {

namespace {

constexpr std::string_view kInvalid = "Invalid Filter value.";

// The reason is the error's text when the expression raised, and empty when it merely answered
// false.
void refuse(std::string_view why) {
  shell::msgsvcverify(kInvalid, "OK", "Invalid Filter value. %C1%");
  shell::msgsvc(rt::Value::text(std::string(kInvalid)), rt::Value::text(std::string(why)));
}

// The variable the expression reads, holding the value while it lives and its own content again after.
class ValueInVariable {
 public:
  ValueInVariable(const ValidationCall& call, const rt::Value& value) : call_(call) {
    rt::Names& n = rt::current().names();
    // An unknown variable is declared first, so that slot() finds a place for the value; its
    // earlier content then counts as empty text.
    if (!n.exists(call.variable)) {
      n.declarePrivate(call.variable);
      n.assign(call.variable, rt::Value::text(""));
    }
    if (rt::Value* s = slot()) {
      previous_ = *s;
      *s = value;
    }
  }
  ~ValueInVariable() {
    // The old content goes back before fl_btnok is set, so "OK" wins when fl_btnok is itself the
    // variable.
    if (rt::Value* s = slot()) *s = previous_;
    if (call_.okTime) rt::current().names().assign("fl_btnok", rt::Value::text("OK"));
  }
  rt::Value current() {
    rt::Value* s = slot();
    return s ? *s : rt::Value();
  }

 private:
  // The plain value, or the element of the array.
  rt::Value* slot() {
    // Looked up at each use instead of keeping a pointer, because the expression may release or
    // resize the variable in between.
    rt::Variable* v = rt::current().names().find(call_.variable);
    if (!v) return nullptr;
    if (call_.element == 0 || !v->isArray()) return &v->value;
    if (call_.element > v->array->size()) return nullptr;
    return &v->array->at(call_.element);
  }
  const ValidationCall& call_;
  rt::Value previous_;
};

// The selected work area, its filter and record, and the deleted setting, put back when it ends.
class PlaceKept {
 public:
  PlaceKept() : session_(rt::session()), area_(session_.selected()), deleted_(rt::current().sets().deleted) {
    rt::WorkArea& a = session_.current();
    if (a.used()) {
      filter_ = a.filter();
      // Record 0 stands for the end of the file.
      record_ = a.eof() ? 0 : a.recno();
    }
  }
  ~PlaceKept() {
    rt::current().sets().deleted = deleted_;
    session_.select(area_);
    rt::WorkArea& a = session_.current();
    // filter_ stays empty when the area was unused at the start, and then only the selection and
    // the deleted setting are restored.
    if (!a.used() || !filter_) return;
    a.setFilter(*filter_);
    // An error must not leave a destructor, as that would end the program.
    try {
      shell::vxgorecn(record_);
    } catch (const rt::Error&) {
    }
  }

 private:
  rt::Session& session_;
  int area_;
  bool deleted_;
  std::optional<rt::Condition> filter_;
  int64_t record_ = 0;
};

}  // namespace

bool flt_dovalid(rt::Value& value, const ValidationCall& call) {
  std::optional<bool> verdict;
  std::string error;
  {
    // Guards end in reverse order: the work area is restored first, then the variable.
    ValueInVariable held(call, value);
    PlaceKept kept;
    if (call.listPiece) {
      const rt::Value shown = shell::vxtochar(value, "PICT");
      const std::string text =
          shown.isText() ? std::string(rt::chars::trim(shown.asString())) : std::string();
      shell::vxmessag(rt::Value::text(" Validating: " + text + "... "));
    }
    // The deleted setting in force when the program started.
    const shell::HostSnapshot& start = rt::current().get<shell::HostSnapshot>();
    if (start.taken) rt::current().sets().deleted = start.sets.deleted;
    try {
      const rt::PureAdmission lookup({"VXVALTBL"});
      const rt::Value result = rt::evaluatePure(call.expression);
      // A null or non-logical result counts as false, and is refused without an error text.
      verdict = result.type() == rt::Type::Logical && !result.isNull() && result.asLogical();
    } catch (const rt::Error& e) {
      error = e.what();
    }
    // Must be read while `held` lives, since its destructor overwrites the variable. This also
    // happens after an error.
    value = held.current();
  }
  if (!verdict) {
    refuse(error);
    return false;
  }
  if (!*verdict) refuse({});
  return *verdict;
}

}  // namespace editor
