#include "shell/environment.h"

#include <filesystem>

#include "runtime/error.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/script/scriptstate.h"
#include "runtime/session/session.h"
#include "runtime/table/container.h"
#include "shell/filecase.h"
#include "shell/hooks.h"
#include "shell/libraries.h"
#include "shell/msgsvc.h"
#include "shell/netuse.h"
#include "shell/newobj.h"
#include "shell/shellprocs.h"
#include "shell/shipped.h"
#include "shell/status.h"
#include "shell/text.h"
#include "shell/tochar.h"
#include "shell/values.h"
#include "shell/vxbatch.h"

namespace shell {

namespace {

constexpr ShippedMessage kDamagedContainer{"The database %C1% cannot be re",
                                           "The database %C1% cannot be read: %C2%"};

using text::trimAll;
using text::upper;

rt::Names& names() { return rt::current().names(); }

std::string firstAction() {
  rt::WorkArea* batch = rt::session().find("VX_Batch");
  if (!batch || batch->eof()) return {};
  return upper(trimAll(batch->get("action").asString()));
}

// The state of the private set of work areas (a component of the runtime).
struct PrivateSet {
  int hostSession = 0;  // the caller's session while the private one is in use
  int privateSession = 0;
  std::string cloneFile;
};

std::string uniqueName() {
  static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  uint64_t seed = static_cast<uint64_t>(rt::current().clock().now()) ^ static_cast<uint64_t>(::getpid()) << 20;
  static uint64_t counter = 0;
  seed += ++counter * 7919;
  std::string s = "_";
  for (int i = 0; i < 7; ++i, seed /= 36) s += digits[seed % 36];
  return s;
}

}  // namespace

const std::vector<std::string>& programTables() {
  static const std::vector<std::string> tables = {
      "VXPRINTF", "RPT_DITEM", "RPT_RQST", "RPT_JOIN",  "RPT_STYLE", "VX_HELP",  "VXPREFER", "VX_Filters",
      "VX_Labels", "VXMsgSvc", "Strings",  "VXWIZARD",  "VXPAPER",   "VXUpDown", "VXRghtLft", "VXColSum",
      "VXRowSum", "VXJobQue", "VXJobReq",  "VXServer",  "VXUSERTB",  "VXUSRLOG", "REQ_TREE"};
  return tables;
}

void vxsavenv() {
  rt::Runtime& run = rt::current();
  HostSnapshot& snap = run.get<HostSnapshot>();
  snap = HostSnapshot{};
  snap.taken = true;
  snap.sets = run.sets();
  rt::Session& s = rt::session();
  snap.selected = s.selected();
  for (const auto& [number, area] : s.areas()) {
    if (!area->used()) continue;
    snap.used.push_back({area->alias(), number, area->eof() ? 0 : area->recno(), area->order().name()});
  }
  std::error_code ec;
  snap.folder = std::filesystem::current_path(ec).string();
  snap.onError = rt::scriptState().onError;
  snap.onEscape = rt::scriptState().onEscape;
  snap.statusBar = run.host().hasStatusBar();
  snap.caption = run.host().screen().caption();
  snap.classLibraries = run.get<LoadedLibraries>().list();
  snap.nativeLibraries = loadedNativeLibraries();
}

bool vxsetenv(bool reset) {
  (void)reset;  // there is no system menu or hot-key stack to save again
  rt::Runtime& run = rt::current();
  rt::Settings& sets = run.sets();
  sets.deleted = true;
  sets.reprocess = 1;
  sets.exact = false;
  sets.nearMatch = false;
  sets.safety = false;
  std::string exclusive = upper(trimAll(textSetting("pg_exclusive", "OFF")));
  if (exclusive == "OFF") sets.exclusive = false;
  if (exclusive == "ON") sets.exclusive = true;
  sets.ansi = false;
  sets.fixed = false;
  sets.century = true;
  rt::Host& host = run.host();
  host.showStatusBar(flagSetting("vx_statusbar", true));
  std::string title = textSetting("vx_title");
  if (!title.empty()) host.screen().setCaption(title);
  return true;
}

void vxrestvu(const std::vector<SavedTable>& used) {
  rt::Session& s = rt::session();
  vxmessag(rt::Value::text("Resetting files..."));
  rt::WorkArea* noted = s.current().used() ? &s.current() : nullptr;
  std::string notedAlias = noted ? noted->alias() : std::string();
  for (const SavedTable& t : used) {
    rt::WorkArea* area = s.find(t.alias);
    if (!area || t.recno == 0 || t.recno > area->table().recordCount()) continue;
    if (area->recno() == t.recno && !area->eof()) continue;
    s.select(area->number());
    vxgorecn(t.recno);
    if (area->order().name() != t.tag) {
      try {
        area->setOrder(t.tag);
      } catch (const rt::Error&) {
        // A tag the caller had is gone: the record number still holds.
      }
    }
  }
  if (!notedAlias.empty() && s.find(notedAlias)) s.select(notedAlias);
  vxmessag(rt::Value::text("#RESET"));
}

void vxgetout() {
  rt::Runtime& run = rt::current();
  HostSnapshot& snap = run.get<HostSnapshot>();
  if (!snap.taken) return;
  std::error_code ec;
  if (!snap.folder.empty()) std::filesystem::current_path(snap.folder, ec);

  // The switches come back, except the century display, which stays as the program left it.
  bool century = run.sets().century;
  run.sets() = snap.sets;
  run.sets().century = century;
  rt::scriptState().onEscape = snap.onEscape;
  rt::scriptState().onError = snap.onError;
  rt::scriptState().nativeTrap = nullptr;

  rt::Host& host = run.host();
  host.showStatusBar(snap.statusBar);
  host.screen().setCaption(snap.caption);

  releaseLibrariesNotAtStart(snap.classLibraries, snap.nativeLibraries);

  rt::Session& s = rt::session();
  if (run.get<PrivateSet>().privateSession == 0) {
    if (flagSetting("vx_restview")) {
      // The program's own work areas close first, as a restore from a saved view would close them; the
      // caller's tables then go back on their records.
      CloseData();
      vxrestvu(snap.used);
      if (rt::WorkArea* f = s.find("VX_Filters")) s.close(f->number());
    } else {
      for (const std::string& alias : programTables()) {
        bool hostHad = false;
        for (const SavedTable& t : snap.used) hostHad |= upper(t.alias) == upper(alias);
        if (hostHad) continue;  // the caller's own table of that name stays open
        if (rt::WorkArea* a = s.find(alias)) s.close(a->number());
      }
    }
    if (!flagSetting("vx_batch"))
      if (rt::WorkArea* b = s.find("VX_Batch")) s.close(b->number());
  }
  host.clearWait();
  s.select(snap.selected);
  for (const char* name : {"vxvarread", "bb_change", "loadedbatch"}) names().release(name);
}

bool vxdtsess(std::string_view functionArg) {
  rt::Runtime& run = rt::current();
  std::string function = upper(trimAll(functionArg));
  PrivateSet& priv = run.get<PrivateSet>();
  if (!flagSetting("vx_privds") || (function == "START" && firstAction().rfind("UPDATE", 0) == 0)) {
    setSetting("vx_privds", rt::Value::logical(false));
    return true;
  }
  auto& sessions = run.get<rt::DataSessions>();
  if (function == "START") {
    if (priv.privateSession) return true;
    rt::Session& host = sessions.current();
    std::string prefFile;
    uint32_t prefRecno = 0;
    if (rt::WorkArea* pref = host.find("VXPREFER")) {
      if (pref->table().exclusive()) {
        msgsvc(rt::Value::text("VXPREFER exclusive and Priv Data Session"));
        return false;
      }
      prefFile = pref->table().path();
      prefRecno = pref->eof() ? 0 : pref->recno();
    }
    // The command table's clone: its rows and each one's record number in VX_Batch.
    std::string clone;
    if (rt::WorkArea* batch = host.find("VX_Batch")) {
      auto fields = batchFields();
      for (auto& f : fields) {
        int i = batch->table().fieldIndex(f.name);
        if (i >= 0) f = batch->table().fields()[static_cast<size_t>(i)];
      }
      rt::FieldDef key;
      key.name = "BATKEY";
      key.type = 'N';
      key.width = 5;
      fields.push_back(key);
      clone = (std::filesystem::path(textSetting("vx_tempdir", std::filesystem::temp_directory_path().string())) /
               (uniqueName() + ".dbf"))
                  .string();
      int former = host.selected();
      rt::WorkArea& c = host.createTable(clone, fields);
      uint32_t keep = batch->eof() ? 0 : batch->recno();
      for (batch->goTop(); !batch->eof(); batch->skip()) {
        c.appendBlank();
        for (size_t i = 0; i + 1 < fields.size(); ++i) {
          int from = batch->table().fieldIndex(fields[i].name);
          if (from >= 0) c.replace(static_cast<int>(i), batch->get(from));
        }
        c.replace("BATKEY", rt::Value::number(batch->recno()));
      }
      if (keep) batch->goTo(keep);
      host.close(c.number());
      host.select(former);
    }
    priv.hostSession = sessions.currentId();
    priv.privateSession = sessions.openPrivate();
    priv.cloneFile = clone;
    rt::Session& mine = sessions.current();
    if (!prefFile.empty()) {
      rt::UseOptions o;
      o.alias = "VXPREFER";
      o.area = 0;
      rt::WorkArea& pref = mine.use(prefFile, o);
      if (prefRecno) pref.goTo(prefRecno);
    }
    if (!clone.empty()) {
      rt::UseOptions o;
      o.alias = "VX_Batch";
      o.exclusive = true;
      o.area = 0;
      mine.use(clone, o).goTop();
    }
    setSetting("vx_wasds", rt::Value::number(priv.hostSession));
    return true;
  }
  if (function == "STOP") {
    if (!priv.privateSession) return true;
    std::string clone = priv.cloneFile;
    rt::Session& mine = sessions.current();
    if (rt::WorkArea* b = mine.find("VX_Batch")) mine.close(b->number());
    sessions.setCurrent(priv.hostSession);
    rt::Session& host = sessions.current();
    std::error_code ec;
    if (!flagSetting("vx_batch")) {
      if (rt::WorkArea* b = host.find("VX_Batch")) host.close(b->number());
      setSetting("vx_batch", rt::Value::logical(false));
    } else if (!clone.empty() && std::filesystem::exists(clone)) {
      // The program's results go back onto the caller's rows; rows it added have no row to go to.
      rt::WorkArea* batch = host.find("VX_Batch");
      int former = host.selected();
      rt::UseOptions o;
      o.alias = "VX_Clone";
      o.area = 0;
      rt::WorkArea& c = host.use(clone, o);
      if (batch) {
        uint32_t count = batch->table().recordCount();
        for (c.goTop(); !c.eof(); c.skip()) {
          auto key = static_cast<uint32_t>(c.get("BATKEY").asNumber());
          if (key == 0 || key > count) continue;
          batch->goTo(key);
          for (const auto& f : batch->table().fields()) {
            int from = c.table().fieldIndex(f.name);
            if (from < 0) continue;
            rt::Value v = c.get(from);
            if (!v.identical(batch->get(f.name))) batch->replace(f.name, v);
          }
        }
        batch->goTop();
      }
      host.close(c.number());
      host.select(former);
    }
    if (!clone.empty()) {
      std::filesystem::remove(clone, ec);
      std::filesystem::remove(std::filesystem::path(clone).replace_extension(".fpt"), ec);
    }
    sessions.close(priv.privateSession);
    sessions.setCurrent(priv.hostSession);
    priv = PrivateSet{};
    setSetting("vx_wasds", rt::Value::number(0));
    return true;
  }
  return false;
}

std::string vxsetdb(std::string_view nameArg, std::string_view options, bool noPrompt) {
  (void)options;  // a container is read once when it opens and never locked, so shared and exclusive are one
  std::string name;
  for (char c : nameArg)
    if (c != '!') name += c;
  name = std::string(trimAll(name));
  rt::Containers& open = rt::containers();
  const std::string state = (open.current() ? open.current()->name() : std::string()) + ",";
  if (name.empty()) {
    open.setCurrent("");
    return state;
  }
  std::string stem = name;
  if (upper(stem).ends_with(".DBC")) stem.resize(stem.size() - 4);
  // A container of that name that is open already: by its name, or by its file when a path is given.
  if (!stem.empty() && stem.find_first_of("/\\") == std::string::npos && open.setCurrent(stem))
    return state + "Was Open";
  if (upper(name).find(".DBC") == std::string::npos) name += ".DBC";
  const std::string path = noPrompt ? findFile(name).value_or(std::string()) : vxlocfil(name, "DBC", "");
  if (path.empty()) {
    if (!noPrompt) msgsvc(rt::Value::text("Could not open Database"), rt::Value::text(vxcvtpth(name, "NATIVE")));
    return {};
  }
  if (const rt::Container* known = open.findPath(path)) {
    open.setCurrent(known->name());
    return state + "Was Open";
  }
  try {
    open.open(path);
  } catch (const rt::Error& e) {
    if (!noPrompt) showShipped(kDamagedContainer, vxcvtpth(path, "NATIVE") + "~" + e.message());
    return {};
  }
  return state + "Was Not Open";
}

void vxrestdb(std::string_view state) {
  rt::Containers& open = rt::containers();
  if (state.find("Was Not Open") != std::string_view::npos && open.current()) open.close(open.current()->name());
  const size_t comma = state.find(',');
  open.setCurrent(trimAll(state.substr(0, comma)));
}

std::optional<ContainerMember> containerMember(std::string_view text, bool quiet) {
  std::string rest(trimAll(text));
  if (rest.find('!') == std::string::npos) return std::nullopt;
  const std::string database(trimAll(vxparser(rest, "!")));
  const std::string state = vxsetdb(database, "", quiet);
  if (state.empty()) return std::nullopt;
  ContainerMember found;
  if (const rt::Container* c = rt::containers().current()) {
    std::string member(trimAll(rest));
    const size_t dot = member.rfind('.');
    if (dot != std::string::npos && member.find_first_of("/\\", dot) == std::string::npos) member.resize(dot);
    found.view = c->hasView(member);
    if (!found.view) found.file = c->tableFile(member).value_or(std::string());
  }
  vxrestdb(state);
  return found;
}

}  // namespace shell
