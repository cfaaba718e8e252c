/*
 * Keeps a cursor of batch steps and appends one row for each request added. A step takes its
 * values from the request name, the settings and the request's row in Rpt_Rqst; a hook then
 * decides through private variables whether it stays. The count lives in the property
 * requestcount, which also numbers the next step. Program code reaches the methods by name through
 * callMethod(), and a flag shared with the run tells the destructor whether the sessions can still
 * be used.
 */
#include "exchange/rqstbatch.h"

#include "runtime/expr/chars.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/batchfile.h"
#include "shell/msgsvc.h"
#include "shell/netuse.h"
#include "shell/newobj.h"
#include "shell/values.h"

namespace exchange {

namespace {

using model::isName;

// Lets a builder that outlives its run (held by the screen object to the end) leave the run's tables
// alone: the flag turns false before the data sessions go.
struct BatchLife {
  // Shared, because a builder reads the flag after this object is gone.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  ~BatchLife() { *alive = false; }
};

// Whether the request's row asks for the print dialog (out_prndlg); a request that is not found asks.
bool printDialogOf(std::string_view requestName) {
  rt::WorkArea* rq = rt::session().find("Rpt_Rqst");
  if (!rq) return true;
  const int name = rq->table().fieldIndex("rq_name");
  const int dialog = rq->table().fieldIndex("out_prndlg");
  if (name < 0 || dialog < 0) return true;
  const std::string wanted = rt::chars::upper(rt::chars::trim(requestName));
  shell::KeepPosition keep(*rq);
  bool answer = true;
  const uint32_t count = rq->table().recordCount();
  for (uint32_t r = 1; r <= count; ++r) {
    rq->goTo(r);
    // Deleted rows are passed over, and the first live row of the name decides.
    if (rq->deleted() || rt::chars::upper(rt::chars::trim(rq->get(name).asString())) != wanted) continue;
    answer = rq->get(dialog).asLogical();
    break;
  }
  return answer;
}

// Cuts as well as pads: at width 15, "Sales" gets ten blanks and a name of 20 letters loses its
// last five.
std::string padTo(std::string_view text, size_t width) {
  std::string s(rt::chars::slice(text, 0, width));
  size_t n = rt::chars::count(s);
  if (n < width) s.append(width - n, ' ');
  return s;
}

// The constructor makes no working set, so Init() is called here before the object is handed out.
shell::ClassRegistrar registered("cBatchrequest", "vxrqstbatch", [](shell::ObjectArgs&) -> rt::ObjectRef {
  auto builder = std::make_shared<cBatchrequest>();
  builder->Init();
  return builder;
});

}  // namespace

cBatchrequest::cBatchrequest() : alive_(rt::current().get<BatchLife>().alive) {
  addProperty("requestcount", rt::Value::number(0, 10, 0));
}

cBatchrequest::~cBatchrequest() {
  if (*alive_) Destroy();
}

double cBatchrequest::requestcount() const {
  const rt::Value* v = findAdded("requestcount");
  return v && v->isNumeric() ? v->asNumber() : 0;
}

void cBatchrequest::Init() {
  rt::Session& s = rt::session();
  // A set already open is kept with its rows, so a second call does not empty it.
  if (s.find(shell::kWorkingBatch)) return;
  const int former = s.selected();
  CreateBatch(shell::kWorkingBatch);
  s.select(former);
}

void cBatchrequest::CreateBatch(std::string_view alias) {
  rt::session().createCursor(alias.empty() ? "VX_Batch" : std::string(alias), shell::batchFileFields());
}

bool cBatchrequest::addRequest(std::string_view requestName, bool noInsert) {
  rt::Session& s = rt::session();
  if (!s.find(shell::kWorkingBatch)) {
    const int former = s.selected();
    CreateBatch(shell::kWorkingBatch);
    s.select(former);
  }
  if (!noInsert) {
    rt::WorkArea& set = *s.find(shell::kWorkingBatch);
    const bool prints = printDialogOf(requestName);
    set.appendBlank();
    // The order number is one more than the steps counted so far: with requestcount at 2 this row
    // gets 3. A refused step is not counted, so the next one takes the same number.
    set.replace({{set.field("request"), rt::Value::text(padTo(requestName, 15))},
                 {set.field("action"), rt::Value::text("RUN")},
                 {set.field("config"), rt::Value::memo(shell::textSetting("pg_config"))},
                 {set.field("noprtprmpt"), rt::Value::logical(!prints)},
                 {set.field("norder"), rt::Value::number(requestcount() + 1, 3, 0)}});
    // Noted before the hook runs, as the hook may move the record pointer.
    const uint32_t newRow = set.recno();
    const int former = s.selected();
    bool accepted = true;
    {
      // The two variables live in this frame, so the verdict and the record number are read before
      // the block ends.
      rt::Names& n = rt::current().names();
      auto frame = n.pushFrame();
      n.declarePrivate("llbatchadd");
      n.declarePrivate("lnbatchrec");
      n.assign("llbatchadd", rt::Value::logical(true));
      n.assign("lnbatchrec", rt::Value::number(set.recno(), 10, 0));
      s.select(set.number());
      shell::hook("BATCH BUILDER ADD");
      const rt::Value& verdict = n.value("llbatchadd");
      // Only a logical false refuses; a hook that leaves the variable alone, or puts a number or
      // text in it, accepts.
      accepted = !(verdict.type() == rt::Type::Logical && !verdict.asLogical());
      if (!accepted) {
        const rt::Value& rec = n.value("lnbatchrec");
        // Looked up again because the hook may have closed or remade the cursor, which would leave
        // `set` dangling. The row count is checked below for the same reason.
        rt::WorkArea* again = s.find(shell::kWorkingBatch);
        if (again) {
          s.select(again->number());
          if (newRow <= again->table().recordCount()) {
            again->goTo(newRow);
            again->deleteRecord();
          }
          shell::vxgorecn(rec.isNumeric() ? static_cast<int64_t>(rec.asNumber()) : 0);
        }
      }
    }
    s.select(former);
    if (!accepted) return false;
  }
  // Steps passed with noInsert are counted too, although no row was written.
  setProperty("requestcount", rt::Value::number(requestcount() + 1, 10, 0));
  return true;
}

void cBatchrequest::Destroy() {
  rt::Session& s = rt::session();
  // Does nothing when the set is already closed, so the destructor may follow an explicit
  // Destroy().
  if (rt::WorkArea* set = s.find(shell::kWorkingBatch)) s.close(set->number());
}

bool cBatchrequest::callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) {
  if (isName(name, "Init")) {
    Init();
    result = rt::Value::logical(true);
  } else if (isName(name, "CreateBatch")) {
    CreateBatch(model::textArg(args, 0));
    result = rt::Value::logical(true);
  } else if (isName(name, "addRequest")) {
    // Anything but a logical true inserts the row.
    const rt::Value& flag = model::argAt(args, 1);
    result = rt::Value::logical(
        addRequest(model::textArg(args, 0), flag.type() == rt::Type::Logical && flag.asLogical()));
  } else if (isName(name, "Destroy")) {
    Destroy();
    result = rt::Value::logical(true);
  } else {
    return false;
  }
  return true;
}

}  // namespace exchange
