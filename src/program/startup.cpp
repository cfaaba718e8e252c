/*
 * Takes the program from a bare host to the point where the main loop can start. Startup::run
 * works through numbered steps whose order matters: names are declared before they are assigned,
 * and settings are filled in groups as a shared SettingInputs gathers the temporary folder, unique
 * name, build and first command row. Work with outside effects goes through StartupServices, so a
 * caller can replace any of those functions. A failing step leaves through abortBefore or
 * abortAfter, depending on whether the data session has been started, while a missing site file
 * sets quit_ instead. Results are left in run-time names such as vx_done and loVX, which the main
 * loop reads.
 */
#include "program/startup.h"

#include <cstdlib>
#include <filesystem>

#include "maintenance/vxupdate.h"
#include "model/vxapplication.h"
#include "platform/printers.h"
#include "program/logon.h"
#include "query/vxreqpro.h"
#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/script/scriptstate.h"
#include "runtime/session/session.h"
#include "shell/environment.h"
#include "shell/features.h"
#include "shell/filecase.h"
#include "shell/fonts.h"
#include "shell/handlers.h"
#include "shell/help.h"
#include "shell/hooks.h"
#include "shell/labels.h"
#include "shell/libraries.h"
#include "shell/msgsvc.h"
#include "shell/newobj.h"
#include "shell/openfl.h"
#include "shell/settings.h"
#include "shell/site.h"
#include "shell/startaids.h"
#include "shell/status.h"
#include "shell/text.h"
#include "shell/values.h"
#include "shell/vxbatch.h"
#include "shell/vxldutils.h"
#include "shell/vxtables.h"
#include "ui/vxhelp.h"

namespace program {

using namespace shell;  // the shared services the top of the program is built on

namespace fs = std::filesystem;

// Names are upper-cased here and in setProperty, so "oIntl" and "OINTL" reach the same entry. For
// an unknown name the result is false and `out` keeps its former value.
bool PropertyObject::getProperty(std::string_view name, rt::Value& out) const {
  auto it = properties_.find(rt::upperName(name));
  if (it == properties_.end()) return false;
  out = it->second;
  return true;
}

// Creates the property when it is new and overwrites it otherwise, so no name is refused and the
// result is always true.
bool PropertyObject::setProperty(std::string_view name, const rt::Value& v) {
  properties_[rt::upperName(name)] = v;
  return true;
}

namespace {

rt::Names& names() { return rt::current().names(); }
void set(std::string_view name, rt::Value v) { names().assign(name, std::move(v)); }
rt::Value txt(std::string s) { return rt::Value::text(std::move(s)); }
rt::Value logical(bool b) { return rt::Value::logical(b); }
rt::Value number(double n) { return rt::Value::number(n, -1, 0); }

// A missing name, an array and a value that is not text all give an empty string, so callers
// cannot tell these cases from a text that is really empty.
std::string textOf(std::string_view name) {
  const rt::Variable* v = names().find(name);
  return v && !v->isArray() && v->value.isText() ? v->value.asString() : std::string();
}

std::string trimmed(std::string_view s) { return std::string(text::trimAll(s)); }
using text::upper;

// A field of the command table's first row; empty when there is none.
rt::Value firstRow(std::string_view field) {
  // Each call moves the command table back to its top, so a caller that stands on another row
  // loses its position.
  rt::WorkArea* batch = rt::session().find("VX_Batch");
  if (!batch) return {};
  batch->goTop();
  if (batch->eof()) return {};
  return batch->get(field);
}

// Upper-cased and trimmed, so callers can compare with capital literals; empty when there is no
// row or the field holds no text.
std::string firstAction() {
  rt::Value v = firstRow("action");
  return v.isText() ? upper(trimmed(v.asString())) : std::string();
}

// Width of the command table's user_id field, matched without regard to case. 15 is used when the
// table is not open or has no such field.
int userIdWidth() {
  rt::WorkArea* batch = rt::session().find("VX_Batch");
  if (!batch) return 15;
  for (const rt::FieldDef& f : batch->table().fields())
    if (upper(f.name) == "USER_ID") return f.width;
  return 15;
}

}  // namespace

// Searches the version text for a mark with a leading space, and the first match in table order
// wins. A text containing " 07.10" gives number 7 with folder 6XLIBS, while "7.10" matches no
// mark.
Generation runtimeGeneration(std::string_view version) {
  static const struct {
    const char* mark;
    int number;
    const char* folder;
  } known[] = {{" 03.", 3, "3XLIBS"}, {" 05.", 5, "5XLIBS"}, {" 06.", 6, "6XLIBS"},
               {" 07.", 7, "6XLIBS"}, {" 08.", 8, "6XLIBS"}};
  for (const auto& k : known)
    if (version.find(k.mark) != std::string_view::npos) return {k.number, k.folder, true};
  // An unmatched version is treated as generation 8, with `known` false so that step 8 can report
  // it.
  return {8, "6XLIBS", false};
}

// Declares the run's private names and the feature switches in one go, before run assigns them.
// Some of them, such as vx_autils and vx_savsets, are turned into arrays later by dimension.
void declareRunValues() {
  static const char* const run[] = {
      "vx_func", "vx_parm1", "vx_parm2", "vx_parm3", "vx_timeout", "vx_macrook", "pg_config",
      "vx_autils", "vx_aoutput", "vx_fontname", "vx_debug", "vx_dvk", "vx_windowsversion",
      "vx_fpversion", "vx_libdir", "vx_largefont", "vx_btnfont", "vx_fixfont", "vx_getfont",
      "vx_txtfont", "vx_title", "vx_loadmsg", "vx_batch", "vx_origbat", "vx_company", "vx_contact",
      "vx_supportemail", "vx_salesemail", "vx_telephone", "vx_userlogo", "vx_savsets", "vx_savcolr",
      "vx_savused", "vx_savrecs", "vx_savtags", "vx_userid", "vx_password", "vx_openpdf",
      "vx_closepdf", "vx_done", "k_win31x", "k_winnt310", "k_winnt350", "k_winnt351", "k_win40",
      "k_winnt40", "k_win98", "loVX", "gohelp"};
  for (const char* n : run) names().declarePrivate(n);
  for (std::string_view n : kFeatureSwitches) names().declarePrivate(n);
}

StartupServices StartupServices::defaults() {
  StartupServices s;
  s.platformCheck = ChkPlatfrm;
  s.loadFonts = vxlodfnt;
  s.loadUtilities = vxldutils;
  // "library|application" names the application file that holds the library.
  s.addClassLibrary = [](std::string_view library) {
    // "vkelvane|KELVANE.APP" splits into library "vkelvane" and application "KELVANE.APP". Without
    // a bar, substr up to npos keeps the whole name and the application stays empty.
    size_t bar = library.find('|');
    return vxsetcls("ADD", library.substr(0, bar), {},
                    bar == std::string_view::npos ? std::string_view() : library.substr(bar + 1));
  };
  // The run queue is the newest of the system tables: without it the tables have an older layout.
  s.oldVersion = fnOldVersion;
  s.upgradeTables = [] { maintenance::vxupdate(); };
  s.runQueryEngine = query::startQueryEngine;
  // The application object over the working folder, with the first preference set loaded; nobody is
  // logged on until the logon verifies a user.
  s.createApplication = [](const std::string& location) {
    auto app = std::make_shared<model::vxapplication>();
    app->Init(location);
    return rt::ObjectRef(app);
  };
  s.logon = startupLogon;
  s.createSqlManager = [] {
    rt::Value mgr = vxnewobj("vxsqlconmgr", txt("vxutilmgrs"));
    // The properties are set only on a real object; any other result is passed on unchanged and
    // ends up in pg_osqlmgr.
    if (mgr.type() == rt::Type::Object && mgr.asObject()) {
      mgr.asObject()->setProperty("cSQLVersion", txt(""));
      mgr.asObject()->setProperty("NewDSN", logical(true));
    }
    return mgr;
  };
  // The list controls are part of the program's own window layer here: nothing to look up or register.
  s.printersInstalled = [] { return plat::printers().any(); };
  // With this and the next default both true, listControls returns at its second check and never
  // copies or registers a file.
  s.registryAvailable = [] { return true; };
  s.classRegistered = [](std::string_view) { return true; };
  s.registerServer = [](const std::string& file) { return RegisterOleServer(file, false, true); };
  s.dtsess = [](std::string_view a) { return vxdtsess(a); };
  s.savenv = [] { vxsavenv(); };
  s.setenv = [] { return vxsetenv(false); };
  s.getout = [] { vxgetout(); };
  return s;
}

Startup::Startup(StartupOptions options, StartupServices services)
    : options_(std::move(options)), services_(std::move(services)) {}

// Called ahead of each step's work, so the last number traced is the step that was running when a
// start ended.
void Startup::step(std::string_view number) {
  if (options_.trace) options_.trace(number);
}

// Nothing of the host has been changed yet but the null display and the window state.
bool Startup::abortBefore() {
  // nullChanged_ is set only in step 17, so a failure in step 4 or 16 leaves the null display
  // alone and one in step 22 puts it back. The window state was read in step 2, so this must not
  // be called earlier.
  step("abort before");
  AbortLoad();
  if (nullChanged_) rt::current().sets().nullDisplay = formerNullDisplay_;
  rt::current().host().screen().setProperty("WindowState", formerWindowState_);
  return false;
}

// The exit for failures from step 26 on, when savenv has run and the data session is started. It
// calls getout before stopping the session, the same order as the main loop's shut-down, and
// returns false so callers can return it directly.
bool Startup::abortAfter() {
  step("abort after");
  services_.getout();
  services_.dtsess("STOP");
  if (nullChanged_) rt::current().sets().nullDisplay = formerNullDisplay_;
  rt::current().host().screen().setProperty("WindowState", formerWindowState_);
  return false;
}

// With a site file present, its values are assigned and a support page is written only if there is
// none yet, so an existing page is kept.
bool Startup::siteInformation() {
  if (auto info = readSiteFile(folder_)) {
    assignSiteValues(*info);
    if (!supportPage(folder_)) writeSupportPage(folder_, *info);
    return true;
  }
  // Without a site file, vxsetappenv gets a chance to supply one; the second read only decides
  // whether the start may go on.
  vxsetappenv(folder_);
  return readSiteFile(folder_).has_value();
}

// Makes sure the tree control's class is registered, copying and registering its file if need be.
// It reads vx_windowsversion and k_win40 from step 7 and the pg_registerocx setting, so it must
// come after those are assigned.
bool Startup::listControls() {
  const std::string ocx = "MSCOMCTL.OCX";
  if (!services_.registryAvailable()) {
    msgsvc(txt("cannot access System Registry"));
    return false;
  }
  if (services_.classRegistered("MSCOMCTLLIB.TREECTRL.2")) return true;
  auto refuse = [&] {
    msgsvc(txt("Kelvane! requires the OCX %C1% to"), txt(ocx));
    return false;
  };
  // Nothing is copied or registered unless this setting allows it.
  if (!names().value("pg_registerocx").asLogical()) return refuse();
  // Version 5 equals k_win40 and selects SYSTEM; 6, for example, selects SYSTEM32. The folder is
  // taken below the working folder.
  const char* system =
      names().value("vx_windowsversion").asNumber() == names().value("k_win40").asNumber() ? "SYSTEM"
                                                                                           : "SYSTEM32";
  fs::path target = fs::path(folder_) / system / ocx;
  if (!fileExists(target.string())) {
    auto source = findFile((fs::path(folder_) / ocx).string());
    if (!source) return refuse();
    // The copy reuses the same error code, so a folder that could not be created shows up as a
    // failed copy.
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    fs::copy_file(*source, target, fs::copy_options::overwrite_existing, ec);
    if (ec) return refuse();
  }
  if (!services_.registerServer(target.string())) return refuse();
  return true;
}

// Returns true when the main loop may run. On false, the abort routine for that stage has already
// been called, except in step 15, which sets quit_ instead.
bool Startup::run(const EntryParameters& p) {
  rt::Runtime& run = rt::current();
  rt::Names& n = run.names();
  rt::Host& host = run.host();
  std::error_code ec;
  // Read once, and later paths are built from folder_, so a change of the current directory during
  // the start does not move them.
  folder_ = fs::current_path(ec).string();
  const std::string curDir = folder_ + "/";
  SettingInputs inputs;
  inputs.curDir = curDir;

  step("1");
  // A host may name its own programmer-mode pass phrase before the call; otherwise the setting's default.
  rt::Value callerDvk = n.exists("pg_dvkname") ? n.value("pg_dvkname") : rt::Value();
  // A public vx_exit left from an earlier run is removed here; step 12 declares it afresh.
  if (n.exists("vx_exit") && n.scopeOf("vx_exit") == rt::Scope::Public) n.release("vx_exit");
  declareSettings();
  declareRunValues();
  set("vx_func", p.function);
  set("vx_parm1", p.userId);
  set("vx_parm2", p.department);
  set("pg_config", p.config);
  shell::setConfiguredProgram(p.config.isText() ? p.config.asString() : std::string());
  // Several requests make vx_parm3 an array with the caller's rows and columns; a single request
  // makes it a plain value.
  if (p.requests) {
    n.dimension("vx_parm3", p.requests->rows(), p.requests->cols()) = *p.requests;
  } else {
    set("vx_parm3", p.request);
  }
  set("vx_timeout", p.timeout);
  set("vx_macrook", p.macroOk);
  n.dimension("vx_autils", 1);
  n.dimension("vx_aoutput", 1);
  set("vx_fontname", txt("Arial"));

  step("2");
  assignSettings(SettingGroup::Early, inputs);
  // Put back after the early settings so that they cannot replace the caller's phrase, and before
  // step 5 compares it.
  if (callerDvk.isText()) set("pg_dvkname", callerDvk);
  // Kept for both abort routines; 0 stands in when the host reports no state.
  host.screen().getProperty("WindowState", formerWindowState_);
  if (formerWindowState_.isUndefined()) formerWindowState_ = number(0);

  step("3");
  rt::Value intl;
  // An oINTL object the host already has is kept; only a missing or empty one is replaced.
  if (!host.screen().getProperty("oINTL", intl) || !intl.asObject())
    host.screen().setProperty("oINTL", rt::Value::object(std::make_shared<PropertyObject>("intl")));

  step("4");
  if (!services_.platformCheck()) return abortBefore();

  step("5");
  // vx_dvk needs both conditions: debugging switched on and a PROGRAMMER entry equal to the
  // upper-cased phrase.
  bool debug = vxfpsrch("VXDEBUG") == "ON";
  set("vx_debug", logical(debug));
  set("vx_dvk", logical(debug && vxfpsrch("PROGRAMMER") == upper(textOf("pg_dvkname"))));

  step("6");
  const char* tmp = std::getenv("TMPDIR");
  inputs.tempDir = std::string(tmp && *tmp ? tmp : fs::temp_directory_path(ec).string());
  // Guarantees a closing slash, so "/tmp" becomes "/tmp/" and file names can be appended directly.
  if (inputs.tempDir.empty() || inputs.tempDir.back() != '/') inputs.tempDir += '/';
  assignSettings(SettingGroup::RunState, inputs);

  step("7");
  static const std::pair<const char*, int> windows[] = {{"k_win31x", 1}, {"k_winnt310", 2}, {"k_winnt350", 3},
                                                        {"k_winnt351", 4}, {"k_win40", 5},   {"k_winnt40", 6},
                                                        {"k_win98", 8}};
  for (const auto& [name, code] : windows) set(name, number(code));
  set("vx_windowsversion", number(vxwinver()));

  step("8");
  Generation gen = runtimeGeneration(options_.runtimeVersion);
  set("vx_fpversion", number(gen.number));
  set("vx_libdir", txt(gen.libFolder));
  if (!gen.known && debug) {
    rt::WaitRequest w;
    w.text = "Run-time version undetermined: " + options_.runtimeVersion;
    w.wait = false;
    host.waitWindow(w);
  }

  step("9");
  set("vx_largefont", logical(false));

  step("10");
  if (!n.exists("_intllang")) {
    n.declarePrivate("_intllang");
    std::string lang = vxfpsrch("IntlLang");
    if (lang.empty()) {
      lang = "Original";
    } else {
      // Starts at the second letter, so "GERMAN" becomes "German". The cast to unsigned char is
      // needed because tolower is undefined for negative char values.
      for (size_t i = 1; i < lang.size(); ++i) lang[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(lang[i])));
    }
    set("_intllang", txt(lang));
  }

  step("11");
  services_.loadFonts();

  step("12");
  rt::Value unique = rt::evaluate("SYS(3)");
  // Must be filled before the Flags group is assigned from the same inputs.
  inputs.unique = unique.isText() ? unique.asString() : "KELVANE0";
  assignSettings(SettingGroup::Flags, inputs);
  // Public, unlike the other run values; the main loop reads it at shut-down to choose between
  // quitting and returning, then releases it.
  n.declarePublic("vx_exit");
  set("vx_exit", txt("EXIT"));
  n.declarePublic("vxvarread");
  set("vxvarread", txt(""));

  step("13");
  inputs.build = options_.build.empty() ? "not reported" : options_.build;
  set("vx_title", txt("Kelvane! Report Writer 2015 (Build " + inputs.build + ")"));
  set("vx_loadmsg", txt("Loading Kelvane! Report Writer..."));

  step("14");
  assignSettings(SettingGroup::FirstRun, inputs);
  // Recorded before vxlbatch runs, because afterwards an open VX_Batch no longer shows whether the
  // caller supplied it.
  const bool passed = rt::session().find("VX_Batch") != nullptr;
  set("vx_batch", logical(passed));
  set("vx_origbat", logical(passed));

  step("15");
  if (!siteInformation()) {
    quit_ = true;
    return false;
  }

  step("16");
  bool batchOk = vxlbatch();
  if (batchOk) {
    if (auto& diag = run.get<EntryDiagnostics>(); diag.afterBatch) diag.afterBatch(dumpBatch());
  }
  if (!batchOk) {
    if (!passed) {
      // Only a command table opened during this start is closed; one passed in by the caller stays
      // open.
      if (rt::WorkArea* own = rt::session().find("VX_Batch")) rt::session().close(own->number());
    }
    return abortBefore();
  }
  // These two come from the loaded command table, so only the groups assigned from step 29 on can
  // use them.
  inputs.firstAction = firstAction();
  inputs.userWidth = userIdWidth();

  step("17");
  // The old value is saved before the change, and the flag tells the abort routines that there is
  // something to restore.
  formerNullDisplay_ = run.sets().nullDisplay;
  run.sets().nullDisplay = "";
  nullChanged_ = true;

  step("18");
  set("pg_config", txt(LoadConfig()));

  step("19");
  services_.loadUtilities();
  set("vx_userlogo", txt(""));

  step("20");
  hook("STARTUP");

  // The command row's timeout replaces the one passed as a parameter in step 1.
  step("21");
  set("vx_timeout", firstRow("timeout"));

  step("22");
  // The last failure that leaves through abortBefore: the session did not start, so there is none
  // to stop.
  if (!services_.dtsess("START")) return abortBefore();

  step("23");
  if (n.value("vx_maximize").asLogical()) host.screen().setProperty("WindowState", number(2));

  step("24");
  n.dimension("vx_savsets", 1);
  n.dimension("vx_savcolr", 1);
  n.dimension("vx_savused", 1);
  n.dimension("vx_savrecs", 225);
  n.dimension("vx_savtags", 225);
  // The environment is saved before setenv in step 26 gets to change it.
  services_.savenv();

  step("25");
  {
    auto& path = rt::scriptState().programPath;
    for (const char* name : {"vx_libdir", "vx_clsdir"}) {
      std::string folder = textOf(name);
      std::string joined;
      // The whole path is joined in capitals and searched as one string, so "6XLIBS" counts as
      // present when an entry ends in "/6xlibs". That keeps a repeated start from adding the
      // folder twice, since entries are stored with the working folder in front.
      for (const std::string& p : path) joined += upper(p) + ";";
      if (!folder.empty() && joined.find(upper(folder)) == std::string::npos)
        path.push_back((fs::path(folder_) / folder).string());
    }
  }

  step("26");
  if (!services_.setenv()) {
    msgsvc(txt("Could not load Kelvane! requir"));
    return abortAfter();
  }

  step("27");
  installEscapeHandler();

  step("28");
  if (!textOf("vx_loadmsg").empty()) vxmessag(txt(textOf("vx_loadmsg")));

  step("29");
  assignSettings(SettingGroup::SecondRun, inputs);

  step("30");
  set("lb_dvkhar", txt("_"));
  set("lb_edefprn", txt(")"));
  // Called with true here, while each pass of the main loop calls it with false.
  vxsetlbl(true);

  step("31");
  assignSettings(SettingGroup::Defaults, inputs);
  assignSettings(SettingGroup::Last, inputs);
  // Without a printer the printer functions run as without their library: layouts take their paper from
  // the paper table, and the file outputs, which need no printer, still run. A printer set up later is
  // seen at the next start.
  if (flagSetting("pg_loadlibs") && !services_.printersInstalled()) set("pg_loadlibs", logical(false));

  step("32");
  for (const char* lib : {"VXBASECTRLS", "VXRDFCTRLS", "VXCUSTCTRLS", "VXRDFCUSTCTRLS", "VXFORMS", "VXFORMSRDF",
                          "VXUTILMGRS", "VXCTLADR", "VXAARCTRLS", "UTILITY"}) {
    if (!services_.addClassLibrary(lib)) {
      msgsvc(txt("Unable to set Class Library %C1%"), txt(lib));
      return abortAfter();
    }
  }

  step("33");
  if (!fileExists((fs::path(folder_) / "VXLIB.APP").string())) {
    msgsvcverify("No Query Engine Present", "OK",
                 "There is no query engine application (VXLIB.APP) present. Kelvane! cannot run.", "INFO.BMP");
    msgsvc(txt("No Query Engine Present"));
    return abortAfter();
  }

  step("34");
  services_.addClassLibrary("VXHelp");
  set("gohelp", rt::Value::object(std::make_shared<ui::vxhelp>()));

  step("35");
  services_.runQueryEngine();

  step("36");
  set("vx_userid", txt(""));
  set("vx_password", txt(""));
  set("vx_openpdf", logical(true));
  set("vx_closepdf", logical(true));

  step("37");
  if (services_.oldVersion()) {
    // The chosen preference set's name is held across the upgrade and assigned again afterwards,
    // and VXPREFER is closed so that its next use opens the table anew.
    rt::Value setName = n.value("pf_name");
    services_.upgradeTables();
    if (rt::WorkArea* prefs = rt::session().find("VXPREFER")) rt::session().close(prefs->number());
    set("pf_name", setName);
  }

  step("38");
  // A prefix test: "UPDATE TABLES" would skip the user table, the application object and the
  // logon. The table is read again here, after any upgrade. In such a run loVX holds no object,
  // and the main loop then skips its own preference step.
  if (firstAction().rfind("UPDATE", 0) != 0) {
    OpenFlOptions o;
    // The logon finds the user by id in either order; an installation whose tables were written without
    // their index files opens the user table in record order.
    if (fileExists("VXUSERTB.CDX")) o.order = "userid";
    o.firstField = "LG_USERID";
    o.newField = "LG_ADMIN";
    if (!vxopenfl("User Table", "VX_USER", "VXUSERTB", o)) {
      msgsvc(txt("cannot open User Table"));
      return abortAfter();
    }
    // VKELVANE stands for the whole group: if it is loaded, none of the five is added again.
    if (!rt::current().get<LoadedLibraries>().isLoaded("VKELVANE")) {
      for (const char* lib : {"vkelvane", "vxlivedesign", "vx80base", "vxworkbench", "vxui"}) {
        if (!services_.addClassLibrary(std::string(lib) + "|KELVANE.APP")) {
          msgsvc(txt("Unable to set Class Library %C1%"), txt(lib));
          return abortAfter();
        }
      }
    }
    rt::ObjectRef app = services_.createApplication(curDir);
    set("loVX", rt::Value::object(app));
    // The screen and loVX refer to the same object, which has to exist before the logon verifies a
    // user.
    host.screen().setProperty("oVX", rt::Value::object(app));
    if (!services_.logon()) return abortAfter();
  }

  step("39");
  set("pg_ometadatamgr", rt::Value::null(rt::Type::Object));
  set("pg_osqlmgr", services_.createSqlManager());

  step("40");
  if (!listControls()) return abortAfter();

  step("41");
  set("pg_wpheadr", txt(textOf("pf_frxdir") + "VXHEADER.WP"));

  step("42");
  vxcfgchk();

  // The main loop runs while this is false and sets it itself only when the name is missing, so it
  // has to be false on leaving here.
  step("43");
  set("vx_done", logical(false));
  return true;
}

}  // namespace program
