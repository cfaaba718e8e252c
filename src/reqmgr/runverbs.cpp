#include "reqmgr/runverbs.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "model/askanswers.h"
#include "model/filtergroup.h"
#include "model/requestgroups.h"
#include "model/vkelinfo.h"
#include "model/vxapplication.h"
#include "query/runservices.h"
#include "reqmgr/dispatcher.h"
#include "reqmgr/outputsettings.h"
#include "reqmgr/rqdelete.h"
#include "reqmgr/state.h"
#include "reqmgr/workname.h"
#include "run/vxreqrun.h"
#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "runtime/functions.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/clocktext.h"
#include "shell/memvars.h"
#include "shell/msgsvc.h"
#include "shell/netuse.h"
#include "shell/outputtypes.h"
#include "shell/paths.h"
#include "shell/shellprocs.h"
#include "shell/text.h"
#include "shell/values.h"
#include "shell/vxbatch.h"
#include "shell/vxsetvue.h"

namespace reqmgr {

namespace {

using shell::text::trimAll;
using shell::text::upper;

constexpr std::string_view kNoPdfCrossTabs = "No PDF Crosstabs?";
constexpr std::string_view kBatchStatus = "Batch Status: Start";

rt::Names& names() { return rt::current().names(); }
std::string val(std::string_view name) { return shell::textSetting(name); }
void put(std::string_view name, rt::Value v) { shell::setSetting(name, std::move(v), false); }
void putText(std::string_view name, std::string_view v) { put(name, rt::Value::text(std::string(v))); }

std::string rowField(std::string_view field) { return commandField(field); }

std::string memo(rt::WorkArea& area, std::string_view field) {
  return area.table().fieldIndex(field) < 0 ? std::string() : area.get(field).asString();
}

// The request collection of the application object, or null without one.
model::vkelinfo* requestCollection(bool reload) {
  const rt::Variable* lo = names().find("loVX");
  if (!lo || lo->isArray() || lo->value.type() != rt::Type::Object || lo->value.isNull()) return nullptr;
  auto* app = dynamic_cast<model::vxapplication*>(lo->value.asObject().get());
  if (!app) return nullptr;
  if (reload) app->loadrequests();
  rt::Value requests = app->getrequests();
  if (requests.type() != rt::Type::Object || requests.isNull()) return nullptr;
  return dynamic_cast<model::vkelinfo*>(requests.asObject().get());
}

int countOf(const rt::ObjectRef& object, std::string_view property) {
  rt::Value v;
  if (!object || !object->getProperty(property, v) || v.type() != rt::Type::Object || v.isNull()) return 0;
  rt::Value count;
  return v.asObject()->getProperty("Count", count) && count.isNumeric() ? static_cast<int>(count.asNumber()) : 0;
}


// What a command row's filter group may name: the data items of the dictionary that may be filtered on
// (read once per check, the table left where it stood), and expressions for a user with the right.
model::FilterGroupRights filterRights() {
  auto items = std::make_shared<std::set<std::string>>();
  rt::Session& s = rt::session();
  if (rt::WorkArea* dict = s.find("Rpt_Ditem"); dict && dict->used()) {
    const int former = s.selected();
    const bool atEnd = dict->eof();
    const uint32_t recno = dict->recno();
    const int name = dict->field("rdi_name"), filter = dict->field("rdi_filter");
    dict->forEach(rt::RecordScope::all(), {}, {}, [&] {
      const std::string f = upper(trimAll(dict->get(filter).asString()));
      if (f != "N" && f != "2") items->insert(upper(trimAll(dict->get(name).asString())));
      return true;
    });
    if (atEnd) dict->place(0, false);
    else dict->goTo(recno);
    s.select(former);
  }
  model::FilterGroupRights rights;
  rights.filterableItem = [items](std::string_view key) { return items->count(upper(trimAll(key))) > 0; };
  rights.expressions = trimAll(val("vx_seclvl")) == "*" || shell::flagSetting("pf_expbldr");
  return rights;
}

// A routine of a folder above this one, by name: its answer, or nullopt when it is not there.
const rt::FunctionInfo* named(std::string_view name) { return rt::functions().find(name); }

// The one-line description of the request's output; empty while the editor's routine is not there.
std::string outputDescription() {
  const rt::FunctionInfo* fn = named("VXDSPOUT");
  if (!fn) return {};
  std::vector<rt::CallArg> none;
  const rt::Value v = fn->fn(none);
  return v.isText() ? std::string(trimAll(v.asString())) : std::string();
}

void batchStatus() {
  shell::msgsvcverify(kBatchStatus, "WORKING", "Running %C1%: %C2%|%C3%|Started at %C4% on %C5%");
  std::string desc(trimAll(val("rq_desc")));
  if (desc.empty()) desc = "no description";
  const rt::Value today = rt::evaluatePure("DTOC(DATE())");
  const std::string date = today.isText() ? today.asString() : std::string();
  const std::string values = std::string(trimAll(val("rq_name"))) + "~" + desc + "~" + outputDescription() + "~" +
                             shell::rq_ampm() + "~" + date;
  shell::msgsvc(rt::Value::text(std::string(kBatchStatus)), rt::Value::text(values));
}

// Set by the "CSV" target: the new file is opened with the program of its type once the run wrote it.
bool viewAfterRun = false;

// The "RUN-" targets. False when the verb ends (a PDF of a cross-tab that the user does not want browsed).
bool applyTarget(const std::string& target, const std::string& oldSendTo) {
  const std::string name(trimAll(val("rq_name")));
  const bool report = upper(val("out_type")).starts_with("REPORT") || upper(val("out_type")).starts_with("LABEL");
  auto set = [&](std::string_view type, std::string_view sendTo) {
    if (!type.empty()) putText("out_type", type);
    putText("out_sendto", sendTo);
  };
  if (target == "BROWSEDATA") {
    set("BrowseData", "Screen");
  } else if (target == "BROWSE") {
    set("Browse", "Screen");
  } else if (target == "CSV") {
    set("ASCII-Std. Delimited", "File...");
    putText("out_file", name + ".txt");
    // The new file opens with the program of its type after the run: a built-in step, no text to run.
    putText("out_aftout", "");
    viewAfterRun = true;
  } else if (target == "DBF") {
    set(std::string(shell::kDataDbfCurrent), "File...");
    putText("out_file", name + ".DBF");
  } else if (target == "PREVIEW") {
    set(report ? "" : "Report-Columns", "Screen");
    putText("out_file", "");
  } else if (target == "EXCEL") {
    set("Spreadsheet-Excel (XLS) -- Launch", "File...");
    putText("out_file", name + ".xlsx");
  } else if (target == "PDF") {
    if (upper(trimAll(val("rq_reqtype"))) == "CROSS-TAB") {
      shell::msgsvcverify(kNoPdfCrossTabs, "YN",
                          "PDF output is not available for cross-tabs because pages may be split into different "
                          "sections. Would you prefer to browse it on the screen?");
      const rt::Value answer = shell::msgsvc(rt::Value::text(std::string(kNoPdfCrossTabs)));
      if (answer.type() == rt::Type::Logical && answer.asLogical()) {
        set("Browse", "Screen");
        return true;
      }
      ManagerState::setOptbtn({});
      return false;
    }
    set(report ? "" : "Report-Columns", "PDF");
    putText("out_file", (std::filesystem::path(outputFolder()) / (name + ".PDF")).lexically_normal().string());
  } else if (target == "EMAIL") {
    if (!upper(oldSendTo).starts_with("FILE")) {
      set(report ? "" : "Report-Columns", "PDF");
      putText("out_file", (std::filesystem::path(outputFolder()) / (name + ".PDF")).lexically_normal().string());
    }
    putText("rq_email", "PROMPT");
  } else {
    putText("out_sendto", target);
  }
  return true;
}

// The dictionary check of the editor: false when the verb ends. Without the editor's routine the run
// goes ahead; the run checks its columns against the data items itself.
bool dictionaryCheck(rt::WorkArea& area, bool locked) {
  const rt::FunctionInfo* fn = named("VXCHKFLD");
  if (!fn) return true;
  std::vector<rt::CallArg> none;
  const std::string answer = upper(trimAll(fn->fn(none).asString()));
  if (answer == "UPDATE REQUEST" && locked) {
    area.gatherFromNames({}, false);
    for (const model::RequestGroup& g : model::requestGroups())
      area.replace(g.field, rt::Value::memo(names().saveGroup(std::string(g.family) + "*")));
    return true;
  }
  if (answer == "DELETE REQUEST") {
    rq_delete();
    return false;
  }
  return answer != "ABORT";
}

bool runOnce(std::string_view verb) { return requestRun() ? requestRun()(verb) : run::vxreqrun(verb); }

// While a dashboard step runs, the end of its output (where after-output code would run) first hands the
// step's result to the dashboard form frmdash, through the form's own operation, then calls the
// configuration hook as before.
class DashboardStep {
 public:
  explicit DashboardStep(bool on) : on_(on) {
    if (!on_) return;
    std::function<void(std::string_view)>& hook = run::runStages().configHook;
    saved_ = hook;
    hook = [former = saved_](std::string_view event) {
      if (event == "AFTER OUTPUT") {
        const rt::Variable* dash = names().find("frmdash");
        rt::Value ignored;
        if (dash && !dash->isArray() && dash->value.type() == rt::Type::Object && !dash->value.isNull())
          dash->value.asObject()->callMethod("addstepresult", {}, ignored);
      }
      if (former) former(event);
    };
  }
  ~DashboardStep() {
    if (on_) run::runStages().configHook = saved_;
  }
  DashboardStep(const DashboardStep&) = delete;
  DashboardStep& operator=(const DashboardStep&) = delete;

 private:
  bool on_;
  std::function<void(std::string_view)> saved_;
};

// A batch step's stored answers (the command row's askatrun) given to the current request values: each
// asked line's value becomes its answer, "*DEFAULT*" keeping the saved one; nothing reaches the request
// table. True when every asked line has an answer and the step does not ask for the prompt, so the run
// raises none.
bool applyStoredAnswers(std::string_view askatrun) {
  const model::AskAnswers stored = model::readAskGroup(askatrun);
  if (!stored.stored) return false;
  std::vector<std::pair<std::string, bool>> keyed;
  std::vector<size_t> askedAt;  // the numbers of the asked lines
  const std::vector<model::FilterLine> lines = model::filterLines();
  for (size_t i = 0; i < lines.size(); ++i) {
    keyed.emplace_back(lines[i].key, lines[i].asked);
    if (lines[i].asked) askedAt.push_back(i + 1);
  }
  const std::vector<std::optional<std::string>> answers = model::answersFor(stored, model::askedLines(keyed));
  rt::Variable* values = names().find("flt_val");
  bool all = true;
  for (size_t i = 0; i < answers.size(); ++i) {
    if (!answers[i]) {
      all = false;
      continue;
    }
    if (*answers[i] == model::kDefaultAnswer) continue;
    if (values && values->isArray() && askedAt[i] <= values->array->size())
      values->array->at(askedAt[i]) = rt::Value::text(*answers[i]);
    else if (values && !values->isArray() && askedAt[i] == 1)
      values->value = rt::Value::text(*answers[i]);
  }
  return all && !stored.defaults;
}

struct ChainFlag {
  bool ended = false;
};

}  // namespace

bool selectInModel(const std::string& name, bool& modelChecked, int& items) {
  modelChecked = false;
  items = 0;
  model::vkelinfo* requests = requestCollection(false);
  if (!requests) return true;
  modelChecked = true;
  if (!requests->Find(name)) {
    requests = requestCollection(true);
    if (!requests || !requests->Find(name)) return false;
  }
  items = countOf(requests->SelectedItem(), "DataItems");
  return true;
}

std::function<bool(std::string_view option)>& requestRun() {
  static std::function<bool(std::string_view)> run;
  return run;
}

bool chainEnded() { return rt::current().get<ChainFlag>().ended; }
void endChain(bool on) { rt::current().get<ChainFlag>().ended = on; }

std::optional<std::string> loadRequestRow(rt::WorkArea& area, std::string_view filters) {
  // A command row's own filter group comes from outside the program: it is checked before anything of the
  // current values changes, and a refused one leaves them as they are.
  const bool rowFilters = !trimAll(filters).empty();
  model::FilterGroupRights rights;
  if (rowFilters) {
    rights = filterRights();
    if (auto why = model::checkFilterGroup(filters, rights)) return why;
  }
  rt::Names& n = names();
  // What another request left in the current values must not pass for this one's.
  for (const model::RequestGroup& g : model::requestGroups()) n.releaseLike(std::string(g.family) + "*");
  area.scatterToNames({}, false, false);
  // The request's mail settings are memo columns that hold plain values, not value groups: the run's mail
  // takes its server, sender name and login from them.
  for (const char* field : {"rq_msgsvr", "rq_msgfm", "rq_msgusr"})
    if (area.table().fieldIndex(field) >= 0) n.assign(field, area.get(field));
  // So is the after-output code that the run hands to vxexecut once the output is made: a Form Filler
  // request fills its forms by it.
  if (area.table().fieldIndex("out_aftout") >= 0) n.assign("out_aftout", area.get("out_aftout"));
  putText("out_file", trimAll(val("out_file")));
  putText("cal_caption", "GRAND TOTALS");
  for (const char* field : {"rq_fldvars", "rq_srtvars", "rq_calvars", "rq_joins", "rq_grpvars"})
    model::readGroup(memo(area, field));
  if (rowFilters) {
    if (auto why = model::readCheckedFilterGroup(filters, rights)) return why;
  } else {
    model::readGroup(memo(area, "rq_fltvars"));
  }
  for (auto [name, fallback] : {std::pair{"fld_dispcnt", ""}, std::pair{"fld_lblcnt", "Count"},
                                std::pair{"fld_lbltot", "Total"}})
    if (!n.exists(name)) putText(name, fallback);
  shell::Adj_FltVars();
  putText("out_style", val("out_gstyle"));
  return std::nullopt;
}

bool runRowBeforeGeneration(std::string_view given, std::string& why) {
  struct Step {
    std::string call;         // a function to call
    std::string name, block;  // or a block kept as data
  };
  std::vector<Step> steps;
  std::string_view rest = given;
  auto nextLine = [&]() {
    const size_t end = rest.find_first_of("\r\n");
    std::string_view line = rest.substr(0, end);
    if (end == std::string_view::npos) {
      rest = {};
    } else {
      const size_t width = rest.compare(end, 2, "\r\n") == 0 ? 2 : 1;
      rest = rest.substr(end + width);
    }
    return line;
  };
  while (!trimAll(rest).empty()) {
    const std::string line = upper(trimAll(nextLine()));
    if (line.empty()) continue;
    if (line == "=STARTVXPDF()" || line == "=CONTINUEVXPDF()" || line == "=CLOSEVXPDF()") {
      steps.push_back({line.substr(1, line.size() - 3), {}, {}});
    } else if (line == "TEXT TO VXSCHEDULE NOSHOW" || line == "TEXT TO VXDASH NOSHOW") {
      Step s{{}, line == "TEXT TO VXDASH NOSHOW" ? "vxdash" : "vxschedule", {}};
      bool closed = false;
      while (!rest.empty() || !closed) {
        if (rest.empty()) break;
        const std::string_view body = nextLine();
        if (upper(trimAll(body)) == "ENDTEXT") {
          closed = true;
          break;
        }
        s.block += std::string(body) + "\r\n";
      }
      if (!closed) {
        why = "The before-generation text of the row has a TEXT block without ENDTEXT";
        return false;
      }
      steps.push_back(std::move(s));
    } else {
      why = "The before-generation text of the row is not one the program writes: " + line;
      return false;
    }
  }
  for (const Step& s : steps) {
    if (!s.name.empty()) {
      shell::setSetting(s.name, rt::Value::text(s.block));
      continue;
    }
    const rt::FunctionInfo* fn = named(s.call);
    if (!fn) {
      query::notAvailable(s.call);
      why = s.call + " is not available yet";
      return false;
    }
    std::vector<rt::CallArg> none;
    fn->fn(none);
  }
  return true;
}

std::string runVerb(std::string_view given) {
  const std::string unsuccessful(kUnsuccessful);
  std::string verb = upper(trimAll(given));
  rt::Session& s = rt::session();
  const int former = s.selected();
  rt::WorkArea* area = s.find("Rpt_Rqst");
  if (!area || !area->used() || area->eof()) return unsuccessful;
  // 1. The row read afresh.
  s.select(area->number());
  const uint32_t row = area->recno();
  area->goTo(row);
  const std::string name(trimAll(area->get("rq_name").asString()));

  // 2. The selected request of the object model.
  // Without an application object (a program that never logged on) the loaded columns decide.
  bool modelChecked = false;
  int items = 0;
  if (!selectInModel(name, modelChecked, items) || (modelChecked && items == 0)) {
    endChain(true);
    s.select(former);
    return unsuccessful;
  }

  // 3. The lock state, from one attempt.
  const bool wasLocked = area->isRLocked(row);
  const bool locked = wasLocked || lockOnce(*area);
  ManagerState::setWasLocked(wasLocked);
  ManagerState::setLocked(locked);
  WorkingName working;
  // Every early stop from here gives back the lock this verb took.
  auto stop = [&]() {
    working.undo();
    if (locked && !wasLocked) area->unlock(row);
    s.select(former);
    return unsuccessful;
  };

  // 4, 5. The recipient, the row, the value groups.
  const std::string rowEmail(trimAll(rowField("rq_email")));
  if (auto refused = loadRequestRow(*area, rowField("fltarrays"))) {
    shell::UpdBatch("error", rt::Value::text(*refused));
    return stop();
  }
  if (!rowEmail.empty()) putText("rq_email", rowEmail);
  const query::AnsweredPrompt answered(applyStoredAnswers(rowField("askatrun")));
  const std::string oldSendTo = val("out_sendto");
  if (!modelChecked && shell::numberSetting("fld_cnt") <= 0) {
    endChain(true);
    return stop();
  }

  // 6. A job of the job queue.
  if (verb.starts_with("JOB FETCH:")) {
    verb = std::string(trimAll(verb.substr(10)));
    ManagerState::setFetch(true);
    if (rt::WorkArea* q = s.find("VXJOBQUE"); q && q->used() && !q->eof()) {
      putText("rq_name", trimAll(q->get("crq_name").asString()));
      putText("out_sendto", trimAll(q->get("csendto").asString()));
      putText("out_type", trimAll(q->get("cout_type").asString()));
    }
  } else {
    ManagerState::setFetch(false);
  }

  // 7, 8. Preview and the "RUN-" targets.
  viewAfterRun = false;
  if (verb.starts_with("PREVIEW")) {
    putText("rq_email", "");
    putText("out_sendto", "Screen");
  }
  if (verb.starts_with("RUN") && verb.size() > 3) {
    ManagerState::setCopyNotify(true);
    putText("rq_email", "");
    if (!applyTarget(verb.size() > 4 ? verb.substr(4) : std::string(), oldSendTo)) return stop();
  }

  // 9. The status of a series.
  if (ManagerState::inSeries()) batchStatus();

  // 10. The run file: a working name while another user holds the request.
  const bool filterRow = upper(trimAll(rowField("action"))) == "FILTER STRING";
  if (!locked && verb != "COUNT" && !filterRow) {
    if (!working.choose()) return stop();
  } else {
    putText("rq_file", name + (upper(val("out_type")).starts_with("REPORT") ? ".RPT" : ".LAB"));
  }

  // 11. The run's set-up, the dictionary check and the row's output settings.
  if (!ManagerState::fetch()) {
    if (!shell::vxsetvue(rt::Value::text(verb))) return stop();
    if (!dictionaryCheck(*area, locked)) return stop();
    if (!applyRowSendTo()) return stop();
  }

  // 12. The working name on the request's names and layout.
  if (working.chosen() && !working.apply(verb)) return stop();

  // 13. The run.
  bool ok = true;
  if (upper(val("out_type")).starts_with("BROWSE")) {
    // Again while the result list asks for it; a run that wrote its reason into the row failed.
    const std::string before = rowField("error");
    while (runOnce(verb)) {
    }
    ok = rowField("error") == before;
  } else {
    const std::string before = rowField("out_b4gen");
    if (!trimAll(before).empty()) {
      std::string why;
      if (!runRowBeforeGeneration(before, why)) {
        shell::UpdBatch("error", rt::Value::text(why));
        return stop();
      }
    }
    const DashboardStep dashboard(upper(trimAll(rowField("sendto"))).starts_with("DASHBOARD"));
    ok = runOnce(verb);
    if (ok && viewAfterRun) shell::fnViewOutput(shell::AddOutPath(trimAll(val("out_file"))));
  }

  // 14. The work area and the locks as they were.
  s.select(former);
  if (wasLocked) {
    area->goTo(row);
    if (!lockOnce(*area) && !shell::vxnetrlk(shell::waitCount(), std::to_string(row), area->alias()))
      put("ed_done", rt::Value::logical(true));
  } else if (locked) {
    area->unlock(row);
  }
  // 15. The working name undone, once the run has said where its output went.
  if (ok) working.tellWrittenFile();
  working.undo();
  return ok ? std::string(kDone) : unsuccessful;
}

}  // namespace reqmgr
