/*
 * Runs the outer join dialog over the cursor VXCJOINS and carries its outcome into the request
 * values. vxojopts opens a private frame, declares the working values in it, has the query
 * builders fill the cursor, and shows the window; storeResult then compares the working values
 * with the rq_ values and stores them after OK. Update_Request and Cancel_Updates settle
 * rq_modjoin and the join list, and storeResult relies on the flag they leave. CloseJoins closes
 * the cursor however the driver is left.
 */
#include "editor/vxojopts.h"

#include <memory>
#include <vector>

#include "editor/joinoptions.h"
#include "editor/requesttable.h"
#include "editor/requestvalues.h"
#include "query/filter.h"
#include "query/fromlist.h"
#include "query/joinlines.h"
#include "reqmgr/menubtn.h"
#include "runtime/expr/chars.h"
#include "runtime/functions.h"
#include "runtime/index/indexes.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/forms.h"
#include "shell/msgsvc.h"

namespace editor {

using rt::Value;

namespace {

std::string trimmed(const Value& v) {
  return v.isText() ? std::string(rt::chars::trim(v.asString())) : std::string();
}

// The join list from the rows of VXCJOINS in the order of `tag`. join_master stays as it is.
void writeJoinList(std::string_view tag) {
  rt::WorkArea& j = rt::session().byAlias(query::kJoinLinesAlias);
  KeepOrderAndRecord keep(j);
  struct Column {
    const char* array;
    const char* field;
    bool trim;
  };
  // Pairs a request array with the cursor field that fills it. A further column needs just a row
  // here, since the lists are sized and stored from this table.
  static const Column columns[] = {
      {"join_level", "joinlevel", false},   {"join_tlevel", "treelevel", false},
      {"join_a1", "alias1", false},         {"join_a2", "alias2", false},
      {"join_akey1", "alias1key", false},   {"join_akey2", "alias2key", false},
      {"join_f1", "alias1file", true},      {"join_f2", "alias2file", true},
      {"join_a1oj", "leftjoin", false},     {"join_a2oj", "rightjoin", false},
      {"join_opernd", "joinoprnd", false},  {"join_concat", "joinconcat", false},
      {"join_cond", "join_cond", true},     {"join_where", "join_where", true},
      {"join_sibord", "siblingord", false},
  };
  std::vector<std::vector<Value>> lists(std::size(columns));
  rt::setOrder(j, tag);
  for (j.goTop(); !j.eof(); j.skip())
    for (size_t c = 0; c < std::size(columns); ++c) {
      Value v = j.get(columns[c].field);
      // Memo fields are stored as plain text. A trimmed column that holds no text becomes an empty
      // string.
      if (v.type() == rt::Type::Memo || columns[c].trim)
        v = Value::text(columns[c].trim ? trimmed(v) : v.asString());
      lists[c].push_back(std::move(v));
    }
  RequestValues values;
  for (size_t c = 0; c < std::size(columns); ++c) values.setArray(columns[c].array, lists[c]);
  // The lists grow together, one value per row, so the length of the first is the number of joins;
  // an empty cursor gives 0.
  values.setNumber("join_count", static_cast<double>(lists[0].size()));
}

bool flag(std::string_view name) {
  return RequestValues().flag(name);
}

// After the window has closed: on OK with anything changed, the options and the editing's changed flag.
void storeResult() {
  RequestValues v;
  if (trimmed(v.value("btnOkCan")) != "OK") return;
  const bool changed =
      v.flag("lladvsql") != v.flag("rq_advsql") || v.flag("llforcepl") != v.flag("rq_forcepl") ||
      v.number("lnJnStyle") != v.number("rq_jnstyle") || v.flag("lljoinreset") || v.flag("lljoinchg");
  if (!changed) return;
  if (v.flag("lljoinchg")) v.setFlag("rq_modjoin", true);
  // With lljoinreset set and lljoinchg not, rq_modjoin is false once Update_Request has run, so
  // the list it wrote in joinalias1 order is not overwritten here in tree order.
  if (v.flag("rq_modjoin")) writeJoinList("treelevel");
  v.setFlag("rq_advsql", v.flag("lladvsql"));
  v.setFlag("rq_forcepl", v.flag("llforcepl"));
  v.setNumber("rq_jnstyle", v.number("lnJnStyle"));
  v.setFlag("ed_change", true);
}

// Closes VXCJOINS and selects the request table on every way out of the driver.
struct CloseJoins {
  ~CloseJoins() {
    rt::Session& s = rt::session();
    if (rt::WorkArea* open = s.find(query::kJoinLinesAlias)) s.close(open->number());
    selectRequestTable();
  }
};

}  // namespace

bool vxojopts(const Value& caller, std::string* answer) {
  // Set before anything can fail, so the early returns below leave CANCEL as the answer.
  if (answer) *answer = "CANCEL";
  auto frame = rt::current().names().pushFrame();
  JoinOptionsLogic::declareWorkingValues();
  // Declared after frame and therefore destroyed before it: the cursor is closed while the private
  // values still exist.
  CloseJoins closing;
  rt::WorkArea& joins = query::vxcjoins();
  defineJoinTags(joins, false);
  query::FromListScope scope;
  query::vxbldflt();
  const int tables = query::vxbuildf();
  if (tables < 0) return false;
  // One table needs no join, so the join builder is asked only from two tables up; an empty result
  // means they cannot all be joined.
  if (tables > 1 && query::vxbuildj(true, tables, false, false).empty()) return false;
  JoinOptionsLogic::fillNames(joins);
  rt::setOrder(joins, "treelevel");
  joins.goTop();

  // With fewer than two tables there is nothing to choose. The user gets a message, the result is
  // true and the answer stays CANCEL.
  if (tables < 2) {
    shell::msgsvc(Value::text(JoinOptionsLogic::kOnlyOneTable));
    if (flag("rq_reqmgr")) reqmgr::rq_menubtn(1);
    return true;
  }
  rt::session().select(joins.number());  // the join tree reads the selected table
  auto logic = std::make_shared<JoinOptionsLogic>(caller);
  shell::ObjectArgs args{Value::object(logic), caller};
  if (std::shared_ptr<shell::ShellForm> form = shell::makeForm("vxojopts_rdf", "vxformsrdf", args))
    form->showModal();
  storeResult();
  // OK is answered even when storeResult found nothing changed and stored nothing.
  if (answer && trimmed(RequestValues().value("btnOkCan")) == "OK") *answer = "OK";
  return true;
}

void Update_Request() {
  RequestValues v;
  if (v.flag("lljoinreset")) {
    // Cleared before the window closes, because storeResult reads this flag to decide whether to
    // write the list again.
    v.setFlag("rq_modjoin", false);
    writeJoinList("joinalias1");
  } else {
    writeJoinList("treelevel");
  }
}

void Cancel_Updates() {
  RequestValues v;
  v.setFlag("rq_modjoin", v.flag("wasmodjoin"));
}

void oj_BuildJoins(JoinTreeWalk& walk, std::string_view alias1, std::string_view alias2, int) {
  walk.visit(alias1, alias2);
}

bool MoveJoinUp() {
  return true;
}

namespace {

// VXOJOPTS([caller [, @answer]]) for the editor's dispatcher and scripts.
const rt::FunctionRegistrar registerFunctions{
    {"VXOJOPTS", 0, 2, [](std::vector<rt::CallArg>& a) {
       std::string answer;
       const bool ok = vxojopts(a.empty() ? Value() : a[0].value, &answer);
       // The answer is assigned by name, which works only for an argument passed by reference; for
       // others it is dropped.
       if (a.size() > 1 && a[1].byRef()) rt::current().names().assign(a[1].refName, Value::text(answer));
       return Value::logical(ok);
     }}};

}  // namespace

}  // namespace editor
