#include "program/mainloop.h"

#include <filesystem>

#include "exchange/impprep.h"
#include "model/preferences.h"
#include "model/vxapplication.h"
#include "output/vxexcel.h"
#include "platform/adminprogram.h"
#include "reqmgr/driver.h"
#include "runtime/error.h"
#include "shell/sqlconmgr.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/script/scriptstate.h"
#include "runtime/session/session.h"
#include "shell/environment.h"
#include "shell/filecase.h"
#include "shell/handlers.h"
#include "shell/hooks.h"
#include "shell/labels.h"
#include "shell/libraries.h"
#include "shell/msgsvc.h"
#include "shell/netuse.h"
#include "shell/openfl.h"
#include "shell/vxbatch.h"
#include "shell/paths.h"
#include "shell/status.h"
#include "shell/text.h"
#include "shell/values.h"

namespace program {

using namespace shell;  // the shared services the top of the program is built on

namespace {

using text::trimAll;
using text::upper;

rt::Names& names() { return rt::current().names(); }

bool begins(const std::string& text, std::string_view word) { return text.rfind(word, 0) == 0; }

rt::WorkArea* batch() { return rt::session().find("VX_Batch"); }

std::string rowText(std::string_view field) {
  rt::WorkArea* b = batch();
  if (!b || b->eof() || b->table().fieldIndex(field) < 0) return {};
  return b->get(field).asString();
}

MainLoopServices& services() {
  MainLoopServices& s = rt::current().get<MainLoopServices>();
  if (!s.cfgchk) s.cfgchk = [] {};
  if (!s.requestManager) s.requestManager = [] { reqmgr::vxreqmgr(); };
  if (!s.importExchange) s.importExchange = exchange::vximpprep;
  if (!s.adminProgram) s.adminProgram = [](std::string_view arg) { return plat::runAdminProgram(arg); };
  return s;
}

// The printer devices: from the device table when there is one, else the seven standard ports.
void loadPrinterDevices() {
  std::string file = textSetting("pg_prdevf");
  std::vector<std::pair<std::string, std::string>> rows;
  if (!file.empty() && fileExists(file)) {
    rt::Session& s = rt::session();
    int former = s.selected();
    bool opened = s.find("VXPRDEVF") != nullptr;
    if (!opened) {
      s.select(0);
      NetUseOptions o;
      o.alias = "VXPRDEVF";
      o.wait = waitCount();
      opened = vxnetuse(file, o);
    }
    if (!opened) {
      msgsvc(rt::Value::text("Could not load printer devices"));
    } else {
      rt::WorkArea& dev = s.byAlias("VXPRDEVF");
      for (dev.goTop(); !dev.eof(); dev.skip()) {
        if (dev.deleted()) continue;
        std::string addr(trimAll(dev.get("devaddr").asString()));
        if (!addr.empty()) rows.emplace_back(addr, std::string(trimAll(dev.get("devcommand").asString())));
      }
      s.close(dev.number());
    }
    s.select(former);
  }
  if (rows.empty()) {
    if (names().exists("pg_prntdev")) return;  // a list built on an earlier pass stays
    rows = {{"LPT 1", "LPT1"}, {"LPT 2", "LPT2"}, {"LPT 3", "LPT3"}, {"COM 1", "COM1"},
            {"COM 2", "COM2"}, {"COM 3", "COM3"}, {"COM 4", "COM4"}};
  }
  if (!names().exists("pg_prntdev")) names().declarePrivate("pg_prntdev");
  rt::Array& a = names().dimension("pg_prntdev", rows.size(), 2);
  for (size_t i = 0; i < rows.size(); ++i) {
    a.at(i + 1, 1) = rt::Value::text(rows[i].first);
    a.at(i + 1, 2) = rt::Value::text(rows[i].second);
  }
}

// One pass of preparation and dispatch. False when a step failed (the loop then ends).
bool pass(MainLoopServices& svc) {
  rt::Session& s = rt::session();
  // 1. The message table.
  if (!s.find("VXMsgSvc")) {
    int former = s.selected();
    OpenFlOptions o;
    bool ok = vxopenfl("Message file", "VXMsgSvc", textSetting("vx_msgfl", "DBFS\\VXMSGSVC.DBF"), o);
    s.select(former);
    if (!ok) return false;
  }
  // 2, 3. The preference set and the interface words.
  if (!model::load_prefs()) return false;
  vxsetlbl(false);
  // 4. The command row's user and department.
  std::string user = commandRowUser(rowText("user_id"));
  if (!user.empty()) {
    size_t width = std::max<size_t>(text::charCount(textSetting("pf_user")), 0);
    setSetting("pf_user", rt::Value::text(text::padRight(upper(user), width)), /*makePublic=*/false);
  }
  std::string dept(trimAll(rowText("user_dept")));
  if (!dept.empty()) setSetting("pf_dept", rt::Value::text(dept), /*makePublic=*/false);
  // 5, 6.
  setSetting("pg_reqhdr1", rt::Value::text(""), /*makePublic=*/false);
  setSetting("pg_reqhdr2", rt::Value::text(""), /*makePublic=*/false);
  setSetting("pg_mackey", rt::Value::logical(false), /*makePublic=*/false);
  hook("GLOBAL SETUP");
  // 7. Esc.
  rt::ScriptState& st = rt::scriptState();
  if (flagSetting("pg_eschandl", true)) {
    installEscapeHandler();
  } else if (!textSetting("pg_escproc").empty()) {
    st.onEscape = "DO " + textSetting("pg_escproc");
  } else {
    st.onEscape = rt::current().get<HostSnapshot>().onEscape;
  }
  // 8, 9. Feature switches; the server mode, which this program never runs.
  svc.cfgchk();
  if (flagSetting("vx_server") || flagSetting("pf_svon")) {
    const bool serverMode = flagSetting("vx_server");
    bool opened = vxserver("QUEUE OPEN") && (!serverMode || vxserver("SERVER OPEN")) && vxserver("REQUEST OPEN") &&
                  vxserver("QUEUE FILTER");
    if (!opened) return false;
  }
  // 10. The native-library folder on the search path.
  std::string libdir = textSetting("vx_libdir");
  if (!libdir.empty() &&
      std::find(st.programPath.begin(), st.programPath.end(), libdir) == st.programPath.end())
    st.programPath.push_back(libdir);
  // 11. Native libraries.
  if (flagSetting("pg_loadlibs")) {
    const auto& atStart = rt::current().get<HostSnapshot>().nativeLibraries;
    if (!vxsetlib("ADD", "JKEY", atStart) || !vxsetlib("ADD", "VXWINPRN", atStart)) return false;
  }
  // 12. Whether the spreadsheet outputs are offered.
  setSetting("vx_excel",
             rt::Value::logical(flagSetting("pg_look4excel", true) && output::vxexcel("Exist").asLogical()),
             /*makePublic=*/false);
  // 13. Template files in the preference set's layout folder.
  for (auto [setting, file] : {std::pair{"pg_frxhdr", "VXRPTHDR.FRX"}, std::pair{"pg_lbxhdr", "VXLBLFMT.LBX"}}) {
    if (upper(Strippath(textSetting(setting))) == file) setSetting(setting, rt::Value::text(textSetting("pf_frxdir") + file), false);
  }
  // 14. Exclusive use of tables.
  std::string exclusive = upper(trimAll(textSetting("pg_exclusive")));
  if (exclusive == "OFF") rt::current().sets().exclusive = false;
  if (exclusive == "ON") rt::current().sets().exclusive = true;
  // 15. Errors.
  if (flagSetting("pg_erhandl", true)) {
    installErrorHandler();
  } else if (!textSetting("pg_errproc").empty()) {
    st.nativeTrap = nullptr;
    st.onError = "DO " + textSetting("pg_errproc");
  }
  // 16. A connection the caller opened.
  if (flagSetting("pf_rmon") && upper(trimAll(textSetting("pf_rmctype"))) == "EXTERNAL") {
    rt::WorkArea* b = batch();
    double handle = b && !b->eof() && b->table().fieldIndex("conhandle") >= 0 ? b->get("conhandle").asNumber() : 0;
    if (shell::vxsqlconmgr* mgr = shell::sqlManager()) {
      if (handle > 0) {
        // The host's handle: used, never closed by this program.
        mgr->set("nConnection", rt::Value::number(handle));
        mgr->set("lExternalConnection", rt::Value::logical(true));
        if (upper(textSetting("pf_rmdtype")).find("SQL SERVER") != std::string::npos) shell::sqlServerProbe(*mgr);
      } else {
        mgr->set("nConnection", rt::Value::number(0));
        msgsvc(rt::Value::text("Invalid External ODBC connection handle"));
      }
    }
  }
  // 17, 18. Printer devices and paper sizes.
  loadPrinterDevices();
  if (!flagSetting("pg_loadlibs") && !s.find("VXPAPER") && fileExists(textSetting("pg_paperfl"))) {
    int former = s.selected();
    s.select(0);
    NetUseOptions o;
    o.alias = "VXPAPER";
    o.wait = waitCount();
    bool ok = vxnetuse(textSetting("pg_paperfl"), o);
    s.select(former);
    if (!ok) {
      msgsvc(rt::Value::text("Could not load Paper dbf"));
      return false;
    }
  }
  // 19. The application object loads the set for the user; the user's mail format replaces the set's.
  if (const rt::Variable* lo = names().find("loVX"); lo && !lo->isArray() && lo->value.type() == rt::Type::Object) {
    if (auto* app = dynamic_cast<model::vxapplication*>(lo->value.asObject().get())) {
      int former = s.selected();
      app->loadpreference(textSetting("pf_name"), textSetting("pf_user"));
      std::string format = app->getuserpref("EMAIL FORMAT");
      s.select(former);
      if (!trimAll(format).empty()) {
        setSetting("pf_mailfmt", rt::Value::text(format), /*makePublic=*/false);
        setSetting("pg_mailfmt", rt::Value::text(format), /*makePublic=*/false);
      }
    }
  }
  // 20. The status line again.
  vxhilite();
  // 21. Dispatch on the current command row.
  std::string action = upper(trimAll(rowText("action")));
  if (begins(action, "EDIT DATA ITEM")) {
    svc.adminProgram("EDIT DATA ITEMS");
    setSetting("vx_done", rt::Value::logical(true), /*makePublic=*/false);
  } else if (begins(action, "IMPORT")) {
    rt::WorkArea* b = batch();
    bool hasFile = b && b->table().fieldIndex("cxmlfile") >= 0;
    setSetting("vx_done", rt::Value::logical(true), /*makePublic=*/false);
    if (hasFile && !svc.importExchange(std::string(trimAll(rowText("cxmlfile"))), std::string(trimAll(rowText("request")))))
      return false;
  } else if (begins(action, "UTILITIES")) {
    setSetting("vx_done", rt::Value::logical(true), /*makePublic=*/false);
    if (!flagSetting("pf_utility")) {
      msgsvc(rt::Value::text("User: %C1% does not have access to the System"), rt::Value::text(textSetting("lg_userid")));
      return false;
    }
    if (!svc.adminProgram("")) return false;
  } else if (begins(action, "UPDATE")) {
    setSetting("vx_done", rt::Value::logical(true), /*makePublic=*/false);
    if (!svc.adminProgram("VERIFY")) return false;
  } else {
    svc.requestManager();
  }
  return true;
}

}  // namespace

bool mainloop() {
  MainLoopServices& svc = services();
  rt::current().get<reqmgr::DriverResume>() = {};
  bool result = true;
  if (!names().exists("vx_done")) setSetting("vx_done", rt::Value::logical(false), /*makePublic=*/false);
  try {
    while (!flagSetting("vx_done")) {
      if (!pass(svc)) {
        result = false;
        break;
      }
      if (!flagSetting("vx_done")) {
        // 22. Another pass: the preference set is loaded again.
        std::string word = textSetting("lb_prefset", "Report Set");
        msgsvcverify("Re-loading the %C1%", "TEXT", "Re-loading the %C1%");
        vxmessag(msgsvc(rt::Value::text("Re-loading the %C1%"), rt::Value::text(word)));
      }
    }
  } catch (const RunInterrupted& stop) {
    // Exit in the error dialog has already said goodbye and called "CLEANUP"; an Esc interruption ends
    // the loop through the normal shut-down.
    if (stop.cancelled()) {
      vxgetout();
      vxdtsess("STOP");
      return false;
    }
    result = false;
  }

  // The shut-down.
  rt::WorkArea* b = batch();
  if (b) b->goTop();
  setSetting("pg_config", rt::Value::text(LoadConfig()), /*makePublic=*/false);
  hook("CLEANUP");
  svc.cfgchk();
  if (b && !begins(upper(trimAll(rowText("action"))), "UPDATE") && flagSetting("pf_rmon") &&
      upper(trimAll(textSetting("pf_rmctype"))) != "EXTERNAL" && shell::sqlManager() &&
      shell::sqlManager()->nConnection() > 0) {
    hook("BEFORE DISCONNECT");
    shell::sqlManager()->disconnect();
    hook("AFTER DISCONNECT");
  }
  for (const char* lib : {"RMXLIB", "VXUI", "VXHELP", "VKELVANE", "VX80BASE", "VXWORKBENCH", "VXLIVEDESIGN"})
    vxsetcls("RELEASE", lib, rt::current().get<HostSnapshot>().classLibraries);
  bool quit = upper(trimAll(textSetting("vx_exit", "EXIT"))) == "QUIT";
  vxgetout();
  vxdtsess("STOP");
  names().release("vx_exit");
  rt::current().get<ExitMode>().quit = quit;
  // A command row that did not run makes the call a failure, so an unattended caller learns of it.
  if (rt::current().get<reqmgr::DriverResume>().rowFailed) result = false;
  return result;
}

}  // namespace program
