#include "exchange/ddeservice.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "model/preferences.h"
#include "reqmgr/dispatcher.h"
#include "reqmgr/requestlist.h"
#include "reqmgr/state.h"
#include "run/vxreqrun.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/expr.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/table/dbf.h"
#include "runtime/value/date.h"
#include "shell/batchfile.h"
#include "shell/filecase.h"
#include "shell/help.h"
#include "shell/paths.h"
#include "shell/runlog.h"
#include "shell/text.h"
#include "shell/values.h"

namespace exchange {

namespace {

namespace fs = std::filesystem;
using plat::DdeCall;
using plat::DdeReply;
using rt::Value;
using shell::text::upper;

constexpr const char* kStateNames[] = {"gnddechannel", "gcddetopic", "gcddepref", "gcddertype", "gcdderfile"};
constexpr uint32_t kLastChannel = 99;  // the error log keeps two digits

// What the service keeps between calls (a component of the run).
struct DdeState {
  std::unique_ptr<plat::DdeTransport> transport;
  std::string logPath;
  std::map<uint32_t, std::string> channels;  // channel -> the caller that opened it
  uint32_t lastChannel = 0;
  std::deque<DdeCall> waiting;
  bool serving = false;
  DdeCall* current = nullptr;  // the call being served: a "REQUEST" answers through its reply
  bool replied = false;
  uint32_t channel = 0;  // the action's channel and item, for the error log
  std::string item;
  std::string refusal;  // why the action was refused: the text it logged
};

DdeState& state() { return rt::current().get<DdeState>(); }
rt::Names& names() { return rt::current().names(); }

std::string trimmed(std::string_view s) { return std::string(shell::text::trimAll(s)); }
bool begins(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }

std::string withoutNul(std::string_view s) {
  std::string out(s);
  std::erase(out, '\0');
  return out;
}

std::string cut(std::string_view s, size_t chars) { return std::string(rt::chars::slice(s, 0, chars)); }

void setGlobal(const char* name, Value v) {
  if (!names().exists(name)) names().declarePublic(name);
  names().assign(name, std::move(v));
}

std::string global(const char* name) {
  const rt::Variable* v = names().find(name);
  return v && !v->isArray() && v->value.isText() ? v->value.asString() : std::string();
}

bool conversationOpen() { return names().exists("gnddechannel"); }

uint32_t conversationChannel() {
  const rt::Variable* v = names().find("gnddechannel");
  return v && !v->isArray() && v->value.isNumeric() ? static_cast<uint32_t>(v->value.asNumber()) : 0;
}

void clearConversation() {
  for (const char* n : kStateNames)
    while (names().exists(n)) names().release(n);
}

void openConversation(uint32_t channel) {
  setGlobal("gnddechannel", Value::number(channel));
  for (const char* n : {"gcddetopic", "gcddepref", "gcddertype", "gcdderfile"}) setGlobal(n, Value::text(""));
}

// Every action is refused unless the request manager runs (vx_ddedisable false).
bool disabled() {
  const rt::Variable* v = names().find("vx_ddedisable");
  return !v || v->isArray() || v->value.type() != rt::Type::Logical || v->value.asLogical();
}

std::string delimiter(std::string_view format) { return upper(trimmed(format)) == "CF_CSV" ? "," : "\t"; }

rt::WorkArea* opened(std::string_view alias) {
  rt::WorkArea* a = rt::session().find(alias);
  return a && a->used() ? a : nullptr;
}

// While it lives, nobody is at the screen: what the program would show goes into the run's problem log,
// and every question takes its default answer.
class Unattended {
 public:
  Unattended() : former_(rt::current().sharedHost()) {
    auto host = std::make_shared<rt::ScriptedHost>();
    host->setLog([](const std::string& line) { shell::logProblem(line); });
    rt::current().setHost(std::move(host));
  }
  ~Unattended() { rt::current().setHost(former_); }
  Unattended(const Unattended&) = delete;
  Unattended& operator=(const Unattended&) = delete;

 private:
  std::shared_ptr<rt::Host> former_;
};

std::string fieldText(rt::WorkArea& area, std::string_view field) {
  if (area.table().fieldIndex(field) < 0) return {};
  const Value v = area.get(field);
  return v.isText() ? v.asString() : std::string();
}

// ---- the error log ----------------------------------------------------------------------------------

std::vector<rt::FieldDef> logFields() {
  auto field = [](const char* name, char type, int width) {
    rt::FieldDef f;
    f.name = name;
    f.type = type;
    f.width = width;
    return f;
  };
  return {field("CHANNEL", 'N', 2), field("MESSAGE", 'C', 50), field("ERROR", 'C', 10), field("TOPIC", 'C', 15),
          field("ITEM", 'C', 15),   field("DATE", 'D', 8),     field("TIME", 'C', 8)};
}

std::string logPath() {
  DdeState& st = state();
  return st.logPath.empty() ? (fs::current_path() / kDdeErrorLog).string() : st.logPath;
}

void createLog(const std::string& path) {
  if (fs::exists(path)) return;
  try {
    rt::Table::create(path, logFields());
  } catch (const rt::Error& e) {
    shell::logProblem("The error log " + path + " could not be created: " + e.message());
  }
}

// ---- the preference sets ----------------------------------------------------------------------------

// VXPREFER, opened when it is not open; nullptr when it cannot be.
rt::WorkArea* preferences() {
  if (rt::WorkArea* p = opened("VXPREFER")) return p;
  const int selected = rt::session().selected();
  bool ok = false;
  {
    Unattended quiet;
    ok = model::open_pref();
  }
  rt::session().select(selected);
  return ok ? opened("VXPREFER") : nullptr;
}

// Every set's trimmed name, the table left where it stood; nothing when the table cannot be opened.
std::optional<std::vector<std::string>> preferenceNames() {
  rt::WorkArea* prefs = preferences();
  if (!prefs) return std::nullopt;
  shell::KeepPosition keep(*prefs);
  std::vector<std::string> out;
  for (prefs->goTop(); !prefs->eof(); prefs->skip())
    if (!prefs->deleted()) out.push_back(trimmed(fieldText(*prefs, "pf_name")));
  return out;
}

// ---- the requests -----------------------------------------------------------------------------------

struct Listed {
  std::string name;  // as stored, with its padding
  std::string desc;
  uint32_t recno;
};

// The requests the request manager shows the logged-on user (in a folder the tree shows that user, and
// passing the set's request filter), in the request table's current order, without deleted rows; nothing
// when the request table is not open.
std::optional<std::vector<Listed>> shownRequests() {
  rt::WorkArea* requests = opened("Rpt_Rqst");
  if (!requests) return std::nullopt;
  std::set<std::string> folders;
  if (rt::WorkArea* tree = opened("REQ_TREE")) {
    shell::KeepPosition keep(*tree);
    for (const reqmgr::FolderNode& n : reqmgr::folderNodes(*tree, reqmgr::onlyMarkedFolders(), shell::textSetting("pf_user")))
      folders.insert(n.key);
  }
  shell::KeepPosition keep(*requests);
  const int selected = rt::session().selected();
  rt::session().select(requests->number());  // the filter reads the request table's fields
  std::vector<Listed> out;
  try {
    const std::string filterText = trimmed(shell::textSetting("pf_fltreq"));
    const rt::Expr filter = filterText.empty() ? rt::Expr() : rt::Expr::compilePure(filterText);
    for (requests->goTop(); !requests->eof(); requests->skip()) {
      if (requests->deleted()) continue;
      const std::string group = trimmed(fieldText(*requests, "rq_group"));
      if (!group.empty() && !folders.count(group)) continue;
      if (!filter.empty() && !filter.test()) continue;
      out.push_back({fieldText(*requests, "rq_name"), fieldText(*requests, "rq_desc"), requests->recno()});
    }
  } catch (const rt::Error& e) {
    // A filter that does not evaluate shows nothing, as it would in the manager.
    shell::logProblem("The request filter of the service failed: " + e.message());
    out.clear();
  }
  rt::session().select(selected);
  return out;
}

// The request whose trimmed name is the text, in any case, else the one whose trimmed description is.
std::optional<Listed> findRequest(const std::vector<Listed>& rows, std::string_view text) {
  const std::string wanted = upper(trimmed(withoutNul(text)));
  if (wanted.empty()) return std::nullopt;
  for (const Listed& r : rows)
    if (upper(trimmed(r.name)) == wanted) return r;
  for (const Listed& r : rows)
    if (upper(trimmed(r.desc)) == wanted) return r;
  return std::nullopt;
}

// A value group of a request row read into values of the service's own: the manager's current request
// values stay as they are. A damaged group reads as empty.
void readGroupOf(const Listed& request, std::string_view field, rt::Names& into) {
  rt::WorkArea& requests = *opened("Rpt_Rqst");
  std::string memo;
  {
    shell::KeepPosition keep(requests);
    requests.goTo(request.recno);
    memo = fieldText(requests, field);
  }
  if (trimmed(memo).empty()) return;
  try {
    into.restoreGroup(memo);
  } catch (const std::exception&) {
  }
}

double numberIn(rt::Names& values, std::string_view name) {
  const rt::Variable* v = values.find(name);
  return v && !v->isArray() && v->value.isNumeric() ? v->value.asNumber() : 0;
}

// Element i (from 1) of an array of the group; an undefined value when there is none.
Value elementIn(rt::Names& values, std::string_view name, size_t i) {
  const rt::Variable* v = values.find(name);
  if (!v) return {};
  if (!v->isArray()) return i == 1 ? v->value : Value();
  rt::Array& a = *v->array;
  return i <= a.items().size() ? a.items()[i - 1] : Value();
}

// The data item of a column key, read by `read` (nullptr: none).
template <class Read>
void withItem(const std::string& key, Read read) {
  rt::WorkArea* items = opened("Rpt_Ditem");
  if (!items) {
    read(nullptr);
    return;
  }
  shell::KeepPosition keep(*items);
  const std::string wanted = upper(trimmed(key));
  for (uint32_t r = 1, n = items->table().recordCount(); r <= n; ++r) {
    items->goTo(r);
    if (!items->deleted() && upper(trimmed(fieldText(*items, "rdi_name"))) == wanted) {
      read(items);
      return;
    }
  }
  read(nullptr);
}

int fieldWidth(std::string_view alias, std::string_view field) {
  rt::WorkArea* a = opened(alias);
  const int i = a ? a->table().fieldIndex(field) : -1;
  return i < 0 ? 0 : a->table().fields()[static_cast<size_t>(i)].width;
}

// "DITM" and "HDRS": one entry per column of the request; then "#".
std::string columnsOf(const Listed& request, bool headings, const std::string& d) {
  rt::Names group;
  readGroupOf(request, "rq_fldvars", group);
  std::string out;
  const size_t count = static_cast<size_t>(std::max(0.0, numberIn(group, "fld_cnt")));
  for (size_t i = 1; i <= count; ++i) {
    const Value key = elementIn(group, "fld_key", i);
    withItem(key.isText() ? key.asString() : std::string(), [&](rt::WorkArea* item) {
      if (headings) {
        out += item ? fieldText(*item, "rdi_hdr2")
                    : std::string(static_cast<size_t>(fieldWidth("Rpt_Ditem", "rdi_hdr2")), ' ');
        out += d;
      } else {
        const std::string name = item ? std::string(shell::text::trimRight(fieldText(*item, "rdi_name"))) : "";
        const std::string type = item ? fieldText(*item, "rdi_fldtyp") : " ";
        out += shell::text::padRight(name, 40) + d + type + d;
      }
    });
  }
  return out + "#";
}

// "INFO": whether a filter line asks at run time, a tab, and whether the active window is the older
// manager window.
std::string infoOf(const Listed& request) {
  rt::Names group;
  readGroupOf(request, "rq_fltvars", group);
  bool asks = false;
  const size_t count = static_cast<size_t>(std::max(0.0, numberIn(group, "flt_cnt")));
  for (size_t i = 1; i <= count && !asks; ++i) {
    const Value a = elementIn(group, "flt_ask", i);
    asks = a.type() == rt::Type::Logical && a.asLogical();
  }
  const auto* window = rt::current().find<shell::ActiveWindow>();
  const bool older = window && window->exists && window->name == "vxreqmgr_rdf";
  return std::string(asks ? "AAR" : "notAAR") + "\t" + (older ? "vxreqmgr_rdf" : "notMGR");
}

std::string activeWindowName() {
  const auto* window = rt::current().find<shell::ActiveWindow>();
  return window && window->exists ? trimmed(window->name) : std::string();
}

// ---- the answers ------------------------------------------------------------------------------------

std::string codes(const std::string& d) {
  std::string out;
  for (const auto& [code, type] : run::ddeOutputTypes()) out += code + d;
  return out;
}

bool knownCode(std::string_view code) {
  for (const auto& [c, type] : run::ddeOutputTypes())
    if (c == code) return true;
  return false;
}

// The answer to a refusal that logs nothing.
std::string refuse(std::string why) {
  state().refusal = std::move(why);
  return {};
}

std::string systemItem(const std::string& word, const std::string& d, bool& ok) {
  ok = true;
  if (begins(word, "SYSITEM")) return "SYSITEMS" + d + "TOPICS" + d + "FORMATS" + d;
  if (begins(word, "TOPICS")) {
    const auto sets = preferenceNames();
    if (!sets) return std::string(1, '\0');
    std::string out;
    for (const std::string& s : *sets) out += s + d;
    return out + "#LISTS" + d + "#SERVER" + d;
  }
  if (begins(word, "FORMATS")) return codes(d);
  ok = false;
  fnError(-1, "Invalid Item");
  return {};
}

std::string afterFirstComma(const std::string& item) {
  const size_t comma = item.find(',');
  return comma == std::string::npos ? item : item.substr(comma + 1);
}

std::string listItem(const std::string& item, const std::string& d, bool& ok) {
  std::string word = upper(trimmed(item));
  std::erase(word, '#');
  ok = true;
  if (begins(word, "PREF")) {
    const auto sets = preferenceNames();
    if (!sets) return std::string(1, '\0');
    std::string out;
    for (const std::string& s : *sets) out += s + d;
    return out;
  }
  // With no active window the answer is empty text (one NUL, as an empty answer would be a refusal).
  if (begins(word, "WIND")) {
    const std::string name = activeWindowName();
    return name.empty() ? std::string(1, '\0') : name;
  }
  if (begins(word, "OUTP")) return codes(d);
  if (begins(word, "OUTD")) {
    std::string out;
    for (const auto& [code, type] : run::ddeOutputTypes()) out += code + "  -  " + type + d;
    return out;
  }
  const bool one = begins(word, "DITM") || begins(word, "HDRS") || begins(word, "INFO");
  const bool all = begins(word, "REQ2") || begins(word, "REQU") || begins(word, "DESC") || begins(word, "ITEM");
  if (!one && !all) {
    ok = false;
    fnError(-1, "Invalid Item!");
    return {};
  }
  const auto rows = shownRequests();
  if (!rows) {
    ok = false;
    return refuse("The request table is not open");
  }
  if (one) {
    const auto request = findRequest(*rows, afterFirstComma(item));
    if (!request) {
      ok = false;
      fnError(-1, "Invalid Request Name");
      return {};
    }
    if (begins(word, "INFO")) return infoOf(*request);
    return columnsOf(*request, begins(word, "HDRS"), d);
  }
  std::string out;
  const bool described = begins(word, "REQ2") || begins(word, "DESC");
  for (const Listed& r : *rows) out += r.name + (described ? "  -  " + trimmed(r.desc) : std::string()) + d;
  if (begins(word, "REQ2")) out += "#";
  if (begins(word, "ITEM"))
    for (const char* entry : {"#PREFERENCES", "#REQUESTS", "#DESCRIPTIONS", "#OUTPUTS", "#OUTDESCRIP", "#ITEMS"})
      out += std::string(entry) + d;
  return out;
}

// The run of a request: "request[,code[,file]]". The answer is the output file's full name.
std::string fnRqstSrvc(const std::string& given, bool& ok) {
  ok = false;
  std::string item = withoutNul(given);
  if (item.find(',') == std::string::npos) item += ",";
  const size_t first = item.find(',');
  const auto rows = shownRequests();
  if (!rows) return refuse("The request table is not open");
  const auto request = findRequest(*rows, item.substr(0, first));
  if (!request) {
    fnError(-1, "Invalid Request Name");
    return {};
  }
  const std::string rest = item.substr(first + 1);
  std::string code = trimmed(rest.substr(0, rest.find(',')));
  std::string file = rest.find(',') == std::string::npos ? std::string() : trimmed(item.substr(item.rfind(',') + 1));

  rt::WorkArea& requests = *opened("Rpt_Rqst");
  requests.goTo(request->recno);
  if (code.empty()) {
    const std::string own = upper(trimmed(fieldText(requests, "rq_type")));
    code = knownCode(own) ? own : "DBF";
  }
  // The default file is the request's name, made one file-name component, with the code as extension.
  if (file.empty()) file = shell::fileComponent(upper(trimmed(request->name)), "OUTPUT") + "." + code;
  else if (file.find('.') == file.size() - 1) file += code;
  setGlobal("gcddertype", Value::text(code));
  setGlobal("gcdderfile", Value::text(file));

  shell::setSetting("vx_ddeexec", Value::logical(true));
  shell::setSetting("vx_ddefailmsg", Value::text(""));
  shell::setSetting("vx_lastfile", Value::text(""));
  std::string result;
  {
    Unattended quiet;
    rt::session().select(requests.number());
    try {
      result = reqmgr::rq_buttons("RUN");
    } catch (const rt::Error& e) {
      result = e.message();
    }
  }
  shell::setSetting("vx_ddeexec", Value::logical(false));
  const std::string failure = trimmed(shell::textSetting("vx_ddefailmsg"));
  // The file as the run wrote it (a workbook ends ".xlsx"), else the name it was given.
  const std::string lastFile = trimmed(shell::textSetting("vx_lastfile"));
  const std::string path = shell::AddOutPath(file);
  if (!failure.empty()) {
    fnError(-3, failure);
    return {};
  }
  if (result != reqmgr::kDone) {
    fnError(-3, "The request did not run: " + trimmed(request->name));
    return {};
  }
  // The file the run wrote, by its full path: the one asked for (in any letter case), or the one of the
  // newer form of its type that the run wrote instead (x.xlsx for x.xls).
  std::error_code ec;
  std::optional<std::string> written;
  if (!lastFile.empty() && fs::is_regular_file(lastFile, ec)) written = lastFile;
  for (const std::string& candidate : {path, path + "x"})
    if (std::optional<std::string> found = shell::findFile(candidate);
        !written && found && fs::is_regular_file(*found, ec)) {
      written = found;
      break;
    }
  if (!written) {
    fnError(-3, "The run left no file " + file);
    return {};
  }
  ok = true;
  return fs::absolute(*written, ec).lexically_normal().string();
}

std::string answerFor(std::string_view given, const std::string& d, bool& ok) {
  const std::string item = withoutNul(given);
  const std::string kind = global("gcddetopic");
  if (kind == "SYSTEM") return systemItem(upper(trimmed(item)), d, ok);
  if (kind == "LIST" || begins(trimmed(item), "#")) return listItem(item, d, ok);
  return fnRqstSrvc(item, ok);
}

// ---- the calls from the bus -------------------------------------------------------------------------

uint32_t newChannel(const std::string& caller) {
  DdeState& st = state();
  for (uint32_t tries = 0; tries < kLastChannel; ++tries) {
    st.lastChannel = st.lastChannel % kLastChannel + 1;
    if (!st.channels.count(st.lastChannel)) {
      st.channels[st.lastChannel] = caller;
      return st.lastChannel;
    }
  }
  return 0;
}

// The channel an action of a caller is served on: its own; a channel another caller opened is none of its.
uint32_t channelFor(const DdeCall& call) {
  const auto& channels = state().channels;
  auto it = channels.find(call.channel);
  return it == channels.end() || it->second == call.caller ? call.channel : 0;
}

void answer(DdeCall& call, DdeReply reply) {
  DdeState& st = state();
  if (st.replied) return;
  st.replied = true;
  if (call.reply) call.reply(reply);
}

void refuseCall(DdeCall& call) {
  DdeReply r;
  r.kind = DdeReply::Kind::Refused;
  r.text = state().refusal.empty() ? "Refused" : state().refusal;
  answer(call, std::move(r));
}

// A caller has left the bus: each of its channels is terminated. A conversation that stays open because
// the service is disabled right now is closed all the same, since nobody can end it any more.
void callerGone(const std::string& caller) {
  DdeState& st = state();
  for (auto it = st.channels.begin(); it != st.channels.end();) {
    if (it->second != caller) {
      ++it;
      continue;
    }
    const uint32_t channel = it->first;
    if (conversationOpen() && conversationChannel() == channel && !vxddesrv(channel, "TERMINATE", "", "", ""))
      clearConversation();
    it = st.channels.erase(it);
  }
}

void serve(DdeCall& call) {
  DdeState& st = state();
  st.refusal.clear();
  st.replied = false;
  st.current = &call;
  st.channel = call.channel;
  st.item = call.item;
  if (call.method == "Gone") {
    callerGone(call.caller);
    return;
  }
  if (call.uid != ddeOwnUid()()) {
    fnError(-1, "Refused a caller of another user");
    refuseCall(call);
    return;
  }
  if (call.method == "Initiate") {
    const uint32_t channel = newChannel(call.caller);
    if (!channel) {
      refuse("Too many channels are open");
      refuseCall(call);
      return;
    }
    if (!vxddesrv(channel, "INITIATE", "", call.topic, "")) {
      st.channels.erase(channel);
      refuseCall(call);
      return;
    }
    DdeReply r;
    r.kind = DdeReply::Kind::Channel;
    r.channel = channel;
    answer(call, r);
    return;
  }
  static const std::map<std::string, std::string> kActions = {
      {"Request", "REQUEST"}, {"Execute", "EXECUTE"}, {"Poke", "POKE"}, {"Terminate", "TERMINATE"}};
  const auto action = kActions.find(call.method);
  if (action == kActions.end()) {
    refuse("Unknown method " + call.method);
    refuseCall(call);
    return;
  }
  const uint32_t channel = channelFor(call);
  const bool ok = vxddesrv(channel, action->second, call.item, call.data, call.format);
  if (ok && action->second == "TERMINATE") st.channels.erase(channel);
  if (!ok) {
    refuseCall(call);
    return;
  }
  DdeReply r;
  r.kind = DdeReply::Kind::Flag;
  r.flag = true;
  answer(call, r);  // a "REQUEST" has had its answer already
}

// Sends the answer of a "REQUEST" to its caller.
bool poke(const std::string& text) {
  DdeState& st = state();
  if (!st.current || st.replied) return false;
  st.replied = true;
  if (!st.current->reply) return false;
  DdeReply r;
  r.kind = DdeReply::Kind::Text;
  r.text = text;
  return st.current->reply(r);
}

}  // namespace

std::function<std::unique_ptr<plat::DdeTransport>()>& ddeTransportFactory() {
  static std::function<std::unique_ptr<plat::DdeTransport>()> factory;
  return factory;
}

std::function<uint32_t()>& ddeOwnUid() {
  static std::function<uint32_t()> uid = [] { return static_cast<uint32_t>(::getuid()); };
  return uid;
}

bool fnDDEInstall() {
  DdeState& st = state();
  fnDDEUnInstall();
  std::unique_ptr<plat::DdeTransport> transport = ddeTransportFactory() ? ddeTransportFactory()() : nullptr;
  std::string why = "no bus is available";
  if (!transport || !transport->open(why)) {
    shell::logProblem("The service for other programs is not installed: " + why);
    return false;
  }
  st.transport = std::move(transport);
  st.logPath = (fs::current_path() / kDdeErrorLog).string();
  createLog(st.logPath);
  return true;
}

void fnDDEUnInstall() {
  DdeState& st = state();
  clearConversation();
  st.refusal = "The service has stopped";
  while (!st.waiting.empty()) {
    DdeCall call = std::move(st.waiting.front());
    st.waiting.pop_front();
    DdeReply r;
    r.kind = DdeReply::Kind::Refused;
    r.text = st.refusal;
    if (call.reply && call.method != "Gone") call.reply(r);
  }
  st.channels.clear();
  if (st.transport) st.transport->close();
  st.transport.reset();
}

bool ddeInstalled() { return state().transport != nullptr; }

void ddeArrive(DdeCall call) {
  DdeState& st = state();
  st.waiting.push_back(std::move(call));
  if (st.serving) return;  // its turn comes after the call being served
  st.serving = true;
  while (!st.waiting.empty()) {
    DdeCall next = std::move(st.waiting.front());
    st.waiting.pop_front();
    try {
      serve(next);
    } catch (const std::exception& e) {
      st.refusal = e.what();
      if (next.method != "Gone") refuseCall(next);
    }
    st.current = nullptr;
  }
  st.serving = false;
}

bool vxddesrv(uint32_t gnchannel, std::string_view gcaction, std::string_view gcitem, std::string_view gcdata,
              std::string_view gcformat, int gnstatus) {
  (void)gnstatus;
  DdeState& st = state();
  st.channel = gnchannel;
  st.item = std::string(gcitem);
  // 1. Only while the request manager runs.
  if (disabled()) {
    st.refusal = "The request manager is not running";
    return false;
  }
  // 2. One action at a time (ddeArrive); the delimiter.
  const std::string action = upper(trimmed(gcaction));
  const std::string d = delimiter(gcformat);
  // 3. Every action but the first needs the open conversation.
  if (action != "INITIATE") {
    if (!conversationOpen()) {
      fnError(-1, "No DDE Services have been initiated");
      st.channels.erase(gnchannel);
      return false;
    }
    if (conversationChannel() != gnchannel) {
      fnError(-1, "1 channel allowed at a time");
      return false;
    }
  }
  // 4.
  if (action == "INITIATE") {
    if (conversationOpen()) {
      fnError(-2, "Kelvane! can only service 1 channel");
      return false;
    }
    openConversation(gnchannel);
    if (!fnValidTopic(gcdata)) {
      fnError(-1, "Invalid Topic");
      clearConversation();
      return false;
    }
    return true;
  }
  // 5.
  if (action == "REQUEST") {
    bool ok = false;
    std::string answerText = answerFor(gcitem, d, ok);
    if (conversationOpen()) {
      setGlobal("gcddertype", Value::text(""));
      setGlobal("gcdderfile", Value::text(""));
    }
    if (!ok || answerText.empty()) {
      if (ok) st.refusal = "There is nothing to answer";
      return false;
    }
    if (answerText.ends_with(d)) answerText.replace(answerText.size() - d.size(), d.size(), "\r\n");
    if (!poke(answerText)) {
      fnError(-1, "Unable to POKE data to request!");
      return false;
    }
    return true;
  }
  // 7.
  if (action == "TERMINATE") clearConversation();
  // 6. Anything else is accepted and does nothing.
  return true;
}

bool fnValidTopic(std::string_view given) {
  const std::string topic = upper(trimmed(withoutNul(given)));
  std::string kind = "SERVER", set;
  bool namesSet = true;
  const size_t hash = topic.find('#');
  if (topic == "SYSTEM") {
    kind = "SYSTEM";
    namesSet = false;
  } else if (begins(topic, "#LIST")) {
    kind = "LIST";
    namesSet = false;
  } else if (hash != std::string::npos && hash > 0 && begins(std::string_view(topic).substr(hash + 1), "LIST")) {
    kind = "LIST";
    set = trimmed(topic.substr(0, hash));
  } else if (begins(topic, "#SERV")) {
    set = upper(trimmed(shell::textSetting("pf_name")));
    if (set.empty()) set = "Sample Data Set";
  } else {
    set = topic;
  }
  setGlobal("gcddetopic", Value::text(kind));
  setGlobal("gcddepref", Value::text(set));
  if (!namesSet) return true;

  rt::WorkArea* prefs = preferences();
  if (!prefs) {
    fnError(-1, "Unable to open preference file");
    return false;
  }
  const std::string wanted = upper(set);
  const uint32_t former = prefs->eof() ? 0 : prefs->recno();
  std::string found;
  if (!wanted.empty())
    for (prefs->goTop(); !prefs->eof(); prefs->skip())
      if (!prefs->deleted() && begins(upper(trimmed(fieldText(*prefs, "pf_name"))), wanted)) {
        found = trimmed(fieldText(*prefs, "pf_name"));
        break;
      }
  const auto putBack = [&] {
    if (former) prefs->goTo(former);
  };
  if (found.empty()) {
    putBack();
    fnError(-1, "Cannot find preference: " + set + " in file VXPREFER");
    return false;
  }
  if (upper(found) == upper(trimmed(shell::textSetting("pf_name")))) {
    putBack();
    return true;
  }
  // Another set: only a user who may choose sets switches, as the set picker hands a set to the main loop.
  if (!shell::fullAccessLevel() && !shell::flagSetting("pf_pkpref")) {
    putBack();
    fnError(-1, "Not allowed to switch to preference: " + found);
    return false;
  }
  reqmgr::ManagerState::setRestart(true);
  reqmgr::ManagerState::setDone(true);
  const Value window = reqmgr::ManagerState::window();
  if (window.type() == rt::Type::Object && !window.isNull() && window.asObject()) {
    Value ignored;
    window.asObject()->callMethod("Release", {}, ignored);
  }
  return true;
}

void fnError(int code, std::string_view text) {
  DdeState& st = state();
  const std::string word = code == -1 ? "Server" : code == -2 ? "Warning" : code == -3 ? "Kelvane" : std::to_string(code);
  st.refusal = std::string(text);
  const std::string path = logPath();
  try {
    createLog(path);
    auto table = rt::Table::open(path);
    std::string rec = table->blankRecord();
    const int64_t now = rt::current().clock().now();
    const int64_t seconds = rt::msOfDay(now) / 1000;
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    table->put(rec, table->fieldIndex("CHANNEL"), Value::number(std::min<uint32_t>(st.channel, kLastChannel)));
    table->put(rec, table->fieldIndex("MESSAGE"), Value::text(cut(text, 50)));
    table->put(rec, table->fieldIndex("ERROR"), Value::text(word));
    table->put(rec, table->fieldIndex("TOPIC"), Value::text(cut(global("gcddetopic"), 15)));
    table->put(rec, table->fieldIndex("ITEM"), Value::text(cut(withoutNul(st.item), 15)));
    table->put(rec, table->fieldIndex("DATE"), Value::date(rt::julianOf(now)));
    table->put(rec, table->fieldIndex("TIME"), Value::text(time));
    table->append(rec);
  } catch (const rt::Error& e) {
    shell::logProblem("The service could not log \"" + std::string(text) + "\" in " + path + ": " + e.message());
  }
}

}  // namespace exchange
