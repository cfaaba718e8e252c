/*
 * Runs the three option dialogs and carries their outcome back to the request. Each driver saves
 * the selected work area, lets show() open the window over a fresh FilterOptionsLogic, and then
 * reads that same object to decide what is written. A write needs a confirmed dialog, the right to
 * that part and a real change. ed_change is set after the write, and offerStoredSql comes last
 * where a driver calls it.
 */
#include "editor/filters/vxfltopt.h"

#include <memory>
#include <string>
#include <vector>

#include "editor/filters/filteroptions.h"
#include "editor/requestvalues.h"
#include "model/keepselection.h"
#include "query/joinlines.h"
#include "query/runservices.h"
#include "runtime/expr/chars.h"
#include "runtime/functions.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/forms.h"
#include "shell/shipped.h"
#include "shell/values.h"

namespace editor {

namespace {

using rt::Value;
using Kind = FilterOptionsLogic::Kind;

std::string trimmed(std::string_view s) {
  return std::string(rt::chars::trim(s));
}

const shell::ShippedMessage kEditSql{
    "Edit stored sql?",
    "This %C1% has stored SQL, which runs instead of the generated query and "
    "does not follow these settings.|Do you want to edit the stored SQL now?",
    "YN", "EXCLAM.BMP"};

// The dialog of this kind shown over a new logic object; the logic tells how it ended (okcan stays empty
// when no window could be made).
std::shared_ptr<FilterOptionsLogic> show(Kind kind, const Value& caller, const char* className) {
  // The form receives the logic wrapped in a Value, while the shared pointer here keeps it alive
  // for the caller to read after the form has closed.
  auto logic = std::make_shared<FilterOptionsLogic>(kind);
  shell::ObjectArgs args{Value::object(logic), caller};
  if (std::shared_ptr<shell::ShellForm> form = shell::makeForm(className, "vxformsrdf", args))
    form->showModal();
  return logic;
}

// An okcan left empty by a window that could not be made counts as not confirmed, and a locked
// logic is refused even after OK.
bool confirmed(const FilterOptionsLogic& logic) {
  return logic.values().okcan == "OK" && !logic.locked();
}

// A merge without a request keeps no duplicates rule.
void settleUnion(FilterOptionsLogic& logic) {
  // Has to run before unionChanged, so that the comparison sees the cleared rule.
  if (trimmed(logic.values().ot_union).empty()) logic.values().ot_udupes = false;
}

// Closes the join lines cursor when the driver ends.
struct CloseJoins {
  ~CloseJoins() {
    rt::Session& s = rt::session();
    if (rt::WorkArea* open = s.find(query::kJoinLinesAlias)) s.close(open->number());
  }
};

}  // namespace

void offerStoredSql() {
  RequestValues rv;
  if (trimmed(rv.text("out_sql")).empty()) return;
  const Value answer = shell::showShipped(kEditSql, shell::textSetting("lb_request", "Request"));
  // An answer that is not a logical value counts as no.
  if (answer.type() != rt::Type::Logical || !answer.asLogical()) return;
  const rt::FunctionInfo* window = rt::functions().find("VXEDTSQL");
  if (!window) {
    query::notAvailable("The SQL window");
    return;
  }
  std::vector<rt::CallArg> args{{rv.value("out_sql"), nullptr, "out_sql"},
                                {Value::logical(false), nullptr, {}}};
  const Value result = window->fn(args);
  // A result that is not text leaves out_sql as it was.
  if (result.isText()) rv.set("out_sql", result);
}

void vxtopten(const Value& caller) {
  model::KeepSelection keep;
  auto logic = show(Kind::TopN, caller, "vxtopten_rdf");
  // A change of the Top N values needs the Top N right, whatever reached the working values.
  if (!confirmed(*logic) || !logic->topNRight() || !logic->topNChanged()) return;
  logic->writeTopN();
  RequestValues().setFlag("ed_change", true);
}

void vxunion(const Value& caller) {
  model::KeepSelection keep;
  auto logic = show(Kind::Union, caller, "vxunion_rdf");
  settleUnion(*logic);
  if (!confirmed(*logic) || !logic->unionRight() || !logic->unionChanged()) return;
  logic->writeUnion();
  RequestValues().setFlag("ed_change", true);
  offerStoredSql();
}

void vxfltopt() {
  // Declared before keep and so destroyed after it: the selection is put back first, then the
  // cursor is closed.
  CloseJoins closing;
  model::KeepSelection keep;
  auto logic = show(Kind::Both, Value(), "vxfltopt_rdf");
  settleUnion(*logic);
  if (!confirmed(*logic)) return;
  // The two parts are judged separately, so a changed Top N is still written when the merge is
  // unchanged or its right is missing.
  const bool topN = logic->topNRight() && logic->topNChanged();
  const bool merge = logic->unionRight() && logic->unionChanged();
  if (!topN && !merge) return;
  if (topN) logic->writeTopN();
  if (merge) logic->writeUnion();
  RequestValues().setFlag("ed_change", true);
  offerStoredSql();
}

namespace {

// VXFLTOPT() for the editor's dispatcher and scripts.
const rt::FunctionRegistrar registerFunctions{{"VXFLTOPT", 0, 0, [](std::vector<rt::CallArg>&) {
                                                 vxfltopt();
                                                 return Value::logical(true);
                                               }}};

}  // namespace

}  // namespace editor
