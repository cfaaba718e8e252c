#include "reqmgr/runbatch.h"

#include <algorithm>
#include <filesystem>

#include "query/runservices.h"
#include "reqmgr/actionarea.h"
#include "reqmgr/batchlist.h"
#include "reqmgr/exchangeservices.h"
#include "reqmgr/reqmgrwindow.h"
#include "reqmgr/state.h"
#include "runtime/runtime.h"
#include "runtime/script/scriptstate.h"
#include "runtime/session/session.h"
#include "shell/filecase.h"
#include "shell/msgsvc.h"
#include "shell/newobj.h"
#include "shell/paths.h"
#include "shell/text.h"
#include "shell/values.h"
#include "shell/vxbatch.h"

namespace reqmgr {

namespace {

using shell::text::trimAll;
using shell::text::upper;

constexpr std::string_view kBatch = "TMP_BATCH";
constexpr std::string_view kRun = "VXBatchRun";
constexpr std::string_view kNothingToRun = "Nothing to run";
constexpr std::string_view kNotSaved = "Batch not saved";

rt::Names& names() { return rt::current().names(); }

rt::WorkArea* opened(std::string_view alias) {
  rt::WorkArea* a = rt::session().find(alias);
  return a && a->used() ? a : nullptr;
}

// Whether the batch holds a step to run; a batch of its information row alone has none.
bool hasStep(rt::WorkArea& batch) {
  for (uint32_t r : stepOrder(batch)) {
    batch.goTo(r);
    if (upper(trimAll(batch.get("action").asString())) == "RUN") return true;
  }
  return false;
}

std::string pcBatch() {
  const rt::Variable* v = names().find("pcBatch");
  return v && !v->isArray() && v->value.isText() ? std::string(trimAll(v->value.asString())) : std::string();
}

// Selects an area for the life of the object and the former one again afterwards.
struct Selected {
  explicit Selected(int area) : former(rt::session().selected()) { rt::session().select(area); }
  ~Selected() { rt::session().select(former); }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;
  int former;
};

// The configuration program's say on the run, with the working batch selected.
bool configAllowsRun(rt::WorkArea& batch) {
  rt::Names& n = names();
  n.declarePrivate("llRunBatch");
  n.assign("llRunBatch", rt::Value::logical(true));
  {
    Selected onBatch(batch.number());
    ManagerState::setInBatch(true);
    if (!trimAll(shell::textSetting("pg_config")).empty()) shell::hook("BATCH BUILDER RUN");
  }
  const rt::Variable* v = n.find("llRunBatch");
  return !v || v->isArray() || v->value.type() != rt::Type::Logical || v->value.asLogical();
}

// VXBatchRun: every row of the working batch in step order, copied field by field by name; the working
// batch is emptied. A dashboard sends every row to the dashboard.
void handOver(rt::WorkArea& batch, bool dashboard) {
  rt::Session& s = rt::session();
  const std::vector<uint32_t> order = stepOrder(batch);
  const int former = s.selected();
  shell::CreateBatch(kRun);
  rt::WorkArea& run = s.byAlias(kRun);
  std::vector<std::pair<int, int>> fields;  // run's field, batch's field
  const auto& runFields = run.table().fields();
  for (size_t i = 0; i < runFields.size(); ++i)
    if (const int from = batch.table().fieldIndex(runFields[i].name); from >= 0)
      fields.emplace_back(static_cast<int>(i), from);
  const int sendto = run.field("sendto");
  for (uint32_t r : order) {
    batch.goTo(r);
    run.appendBlank();
    std::vector<std::pair<int, rt::Value>> values;
    values.reserve(fields.size());
    for (auto [to, from] : fields) values.emplace_back(to, batch.get(from));
    if (dashboard) values.emplace_back(sendto, rt::Value::text("Dashboard"));
    run.replace(values);
  }
  run.goTop();
  batch.zap();
  s.select(former);
}

}  // namespace

std::vector<uint32_t> stepOrder(rt::WorkArea& batch) {
  std::vector<std::pair<double, uint32_t>> rows;
  const int norder = batch.table().fieldIndex("norder");
  for (uint32_t r = 1; r <= batch.table().recordCount(); ++r) {
    batch.goTo(r);
    if (batch.deleted()) continue;
    rows.emplace_back(norder < 0 ? 0.0 : batch.get(norder).asNumber(), r);
  }
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<uint32_t> order;
  order.reserve(rows.size());
  for (const auto& row : rows) order.push_back(row.second);
  return order;
}

std::string batchFilePath(const std::string& folder, std::string_view batchName) {
  std::string name = shell::fileComponent(trimAll(batchName), "Untitled");
  if (!upper(name).ends_with(".DBF")) name += ".DBF";
  return action::joinPath(folder, name);
}

BatchRunResult runbatch(ReqMgrWindow& window, const BatchRunSteps& steps, bool dashboard) {
  return runbatch(window.props(), [&window](std::string_view verb) { return window.optbtn_val(verb); }, steps,
                  dashboard);
}

BatchRunResult runbatch(WindowProperties& props, const std::function<bool(std::string_view verb)>& optbtn_val,
                        const BatchRunSteps& steps, bool dashboard) {
  rt::Names& n = names();
  auto frame = n.pushFrame();
  // 1. The name the run dialog may change, and the steps numbered from the list.
  n.declarePrivate("pcBatch");
  n.assign("pcBatch", rt::Value::text(props.text("BatchName")));
  if (steps.reorderbatch) steps.reorderbatch();

  // 2. A batch without a step (empty, or its information row alone) has nothing to run.
  rt::WorkArea* batch = opened(kBatch);
  if (!batch || !hasStep(*batch)) {
    shell::msgsvcverify(kNothingToRun, "OK", "Nothing to run");
    shell::msgsvc(rt::Value::text(std::string(kNothingToRun)));
    return BatchRunResult::NothingToRun;
  }
  dashboard = dashboard || props.flag("lIsDashboard");

  // 3-4. The run dialog: only "Now" runs.
  const ExchangeServices& services = exchangeServices();
  const auto& dialog = dashboard ? services.vxrundash : services.vxrunbatch;
  if (!dialog) {
    query::notAvailable(dashboard ? "The dashboard run" : "The batch run");
    return BatchRunResult::NotAvailable;
  }
  const std::optional<std::string> answer = dialog(props.text("BatchName"));
  const std::string name = pcBatch();
  n.assign("pcBatch", rt::Value::text(name));
  if (!answer || upper(trimAll(*answer)) != "NOW") return BatchRunResult::NotNow;

  // 5-6. The name taken; a named batch without a file is saved first.
  if (!name.empty()) props.set("BatchName", rt::Value::text(name));
  const std::string batchName = props.text("BatchName");
  if (!upper(batchName).starts_with("UNTITLED") && steps.saveFolder) {
    const std::string folder = steps.saveFolder();
    const std::string target = batchFilePath(folder, batchName);
    if (!shell::findFile(target)) {
      std::error_code ec;
      if (!folder.empty()) std::filesystem::create_directories(folder, ec);
      try {
        writebatch(target);
      } catch (const std::exception& e) {
        shell::msgsvcverify(kNotSaved, "OK", "The batch could not be saved: %C1%");
        shell::msgsvc(rt::Value::text(std::string(kNotSaved)), rt::Value::text(e.what()));
        return BatchRunResult::NotSaved;
      }
    }
  }

  // 7. The outputs.
  if (steps.checkbatchoutput && !steps.checkbatchoutput(kBatch)) return BatchRunResult::OutputDeclined;

  // A dashboard needs its form before anything is handed over.
  if (dashboard && !shell::classes().find("dashboard")) {
    query::notAvailable("The dashboard");
    return BatchRunResult::NotAvailable;
  }

  // 8. The configuration program may stop the run; the window then stays open on its batch.
  if (!configAllowsRun(*batch)) return BatchRunResult::Vetoed;

  // 9. The hand-over.
  handOver(*batch, dashboard);
  if (dashboard) {
    rt::Value form = shell::vxnewobj("dashboard", rt::Value::logical(false));
    if (!n.exists("frmdash")) n.declarePublic("frmdash");
    n.assign("frmdash", form);
  }

  // 10. The driver takes over.
  if (optbtn_val) optbtn_val("BATCHRUN");
  if (steps.close) steps.close();
  return BatchRunResult::HandedOver;
}

}  // namespace reqmgr
