/*
 * Turns the user's rights and the selected request into the window's command flags.
 * CommandInput::gather() copies settings, application properties and the current request row into
 * one record, commandRights() reduces that to rights, and menusetup() and rq_readwhen() write
 * flags from both. Within each function a later write to the same flag wins, so the order of the
 * steps matters, and a flag that a call does not write is left as it was. Both also store RUN in
 * pf_run_mod when the user may not design.
 */
#include "reqmgr/commandstate.h"

#include "model/partlock.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/text.h"
#include "shell/values.h"
#include "shell/vocabulary.h"

namespace reqmgr {

namespace {

using shell::text::trimAll;
using shell::text::upper;

bool logical(const rt::Value& v) { return v.type() == rt::Type::Logical && v.asLogical(); }

// A logical property of an object held by a property of the application object (oVX.Preference.ShowSQL).
bool appFlag(std::string_view holder, std::string_view property) {
  // Each hop is checked in turn, so a missing host, application object, holder or property reads
  // as false. An empty holder reads the property from the application object itself.
  rt::Value app;
  if (!rt::current().hasHost() || !rt::current().host().screen().getProperty("oVX", app)) return false;
  if (app.type() != rt::Type::Object || app.isNull() || !app.asObject()) return false;
  rt::Value v;
  if (holder.empty()) return app.asObject()->getProperty(property, v) && logical(v);
  rt::Value object;
  if (!app.asObject()->getProperty(holder, object) || object.type() != rt::Type::Object || object.isNull() ||
      !object.asObject())
    return false;
  return object.asObject()->getProperty(property, v) && logical(v);
}

std::string fieldText(rt::WorkArea& a, std::string_view name) {
  // A value that is not text becomes an empty string, and trimming lets padded fields compare
  // equal to plain ones.
  const rt::Value v = a.get(name);
  return v.isText() ? std::string(trimAll(v.asString())) : std::string();
}

void show(WindowProperties& f, std::string_view command, bool visible) {
  f.setFlag("lmenu_" + std::string(command) + "_visible", visible);
}
void enable(WindowProperties& f, std::string_view command, bool enabled) {
  f.setFlag("lmenu_" + std::string(command) + "_enabled", enabled);
}
void both(WindowProperties& f, std::string_view command, bool on) {
  show(f, command, on);
  enable(f, command, on);
}

}  // namespace

CommandInput CommandInput::gather(int listCount, bool listSelected, int treeNodes) {
  CommandInput in;
  in.fullAccess = shell::fullAccessLevel();
  in.useLogin = shell::flagSetting("pg_uselogin");
  in.lgDesign = shell::flagSetting("lg_design");
  in.lgAdmin = shell::flagSetting("lg_admin");
  in.lockNew = shell::flagSetting("pf_locknew");
  in.lockMod = shell::flagSetting("pf_lockmod");
  in.lockDel = shell::flagSetting("pf_lockdel");
  in.user = std::string(trimAll(shell::textSetting("pf_user")));
  in.showSql = appFlag("Preference", "ShowSQL");
  in.accessDataItems = appFlag("Preference", "AccessDataItems");
  in.allowEditComments = appFlag("Preference", "AllowEditComments");
  in.allowPreferencePicker = appFlag("Preference", "AllowPreferencePicker");
  in.allowBatchBuilder = appFlag("Preference", "AllowBatchBuilder");
  in.allowSetupWizard = appFlag("Preference", "AllowSetupWizard");
  in.allowAdmin = appFlag("Preference", "AllowAdmin");
  in.showToolbar = appFlag("User", "ShowToolbar");
  in.showTree = appFlag("User", "ShowTree");
  in.showDescBar = appFlag("User", "ShowDescBar");
  in.designer = appFlag("User", "Designer");
  in.overridePrivileges = appFlag("User", "OverridePrivileges");
  in.allowImport = appFlag("User", "AllowImport");
  in.allowExport = appFlag("User", "AllowExport");
  in.adminUser = appFlag("", "AdminUser");
  in.noDataItems = shell::flagSetting("rq_nodataitems");
  // Without an open request table standing on a row, atEnd keeps its default of true and the
  // request fields stay empty; rq_readwhen() then disables the request commands.
  if (rt::WorkArea* r = rt::session().find("Rpt_Rqst"); r && r->used() && !r->eof()) {
    in.atEnd = false;
    // Must be read before the lock flags, because the lambda below passes in.owner to the lock
    // rule.
    in.owner = fieldText(*r, "rq_user");
    in.reqType = fieldText(*r, "rq_reqtype");
    in.outType = fieldText(*r, "out_type");
    // A stored row, so never a new request; the owner is compared with the logged-on user.
    auto locked = [&](const char* flag) { return model::partLocked(logical(r->get(flag)), in.owner, false); };
    in.fldLocked = locked("rq_lockfld");
    in.fltLocked = locked("rq_lockflt");
    in.srtLocked = locked("rq_locksrt");
    in.outLocked = locked("rq_lockout");
  }
  in.crossTabWord = shell::textSetting("lb_xtab", "Cross-Tab");
  in.listCount = listCount;
  in.listSelected = listSelected;
  in.treeNodes = treeNodes;
  // The administrator program is a program of its own that this platform does not have.
  in.adminProgram = false;
  in.aboutVx = shell::flagSetting("pg_aboutvx", true);
  return in;
}

// For create, design and remove, full access lifts the lock settings but not the login condition.
// With fullAccess and lockNew true and useLogin false, create is !(true && false) && !(false), so
// true. With useLogin true and lgDesign false it is false whatever the locks say.
CommandRights commandRights(const CommandInput& in) {
  CommandRights r;
  const bool designs = in.fullAccess || !in.useLogin || in.lgDesign;
  const bool administers = in.fullAccess || in.adminUser || in.lgAdmin;
  r.create = !(in.lockNew && !in.fullAccess) && !(in.useLogin && !in.lgDesign);
  r.design = !(in.lockMod && !in.fullAccess) && !(in.useLogin && !in.lgDesign);
  r.remove = !(in.lockDel && !in.fullAccess) && !(in.useLogin && !in.lgDesign);
  // The rights that need adminProgram come out false for a record made by gather(), which sets it
  // to false.
  r.sysAdmin = in.adminProgram && administers;
  r.setupWizard = in.adminProgram && in.allowSetupWizard && administers;
  r.upgrade = in.adminProgram && administers;
  r.dataDict = (in.fullAccess || in.accessDataItems) && in.adminProgram && administers;
  r.batch = (in.fullAccess || in.allowBatchBuilder) && designs;
  r.repair = in.fullAccess;
  return r;
}

void menusetup(WindowProperties& f, const CommandInput& in) {
  const CommandRights r = commandRights(in);
  both(f, "new", r.create);
  // Without the right only the visible flag is written; the enabled flag is not touched.
  if (r.remove) both(f, "delete", true);
  else show(f, "delete", false);
  if (!r.design) {
    shell::setSetting("pf_run_mod", rt::Value::text("RUN"), false);
    show(f, "design", false);
  } else {
    both(f, "design", true);
    enable(f, "saveas", true);
  }
  show(f, "datadict", r.dataDict);
  enable(f, "datadict", r.dataDict);
  show(f, "viewimportlist", in.fullAccess || (in.overridePrivileges && in.allowImport));
  show(f, "viewexportlist", in.fullAccess || (in.overridePrivileges && in.allowExport));
  show(f, "comments", in.allowEditComments);
  show(f, "preferencesets", in.fullAccess || in.allowPreferencePicker);
  show(f, "moverequest", in.fullAccess || in.designer);
  show(f, "viewbatchlist", r.batch);
  // Fills in a default caption only when the setting is blank, so a configured one is kept.
  if (in.adminProgram && trimAll(shell::textSetting("pg_admincaption")).empty())
    shell::setSetting("pg_admincaption", rt::Value::text(shell::vxtranslate("System &Administrator...")), false);
  show(f, "sysadmin", r.sysAdmin);
  show(f, "setupwizard", r.setupWizard);
  show(f, "upgrade", r.upgrade);
  for (const char* c : {"help", "web", "about"}) show(f, c, in.aboutVx);
}

void rq_readwhen(WindowProperties& f, const CommandInput& in) {
  const CommandRights r = commandRights(in);
  // With five requests listed and none selected, run, design, preview and count go off, while
  // delete is left alone because its own test needs an empty list or no current row. The early
  // return also skips all the visibility rules below.
  if (in.atEnd || in.noDataItems || in.listCount == 0 || !in.listSelected) {
    for (const char* c : {"run", "design", "preview", "count"}) enable(f, c, false);
    if (in.atEnd || in.listCount == 0) enable(f, "delete", false);
    if (in.noDataItems) enable(f, "new", false);
    return;
  }
  const bool owns = upper(in.owner) == upper(in.user);
  const std::string out = in.outType;
  enable(f, "preview", out.starts_with("Report") || out.starts_with("Label"));
  for (const char* c : {"run", "moverequest", "count"}) enable(f, c, true);
  show(f, "showsql", in.showSql);
  show(f, "sortgroup", in.reqType != in.crossTabWord);
  // For a user without full access, a lock or a different owner greys delete out without hiding
  // it.
  if ((in.lockDel || !owns) && !in.fullAccess) enable(f, "delete", false);
  else both(f, "delete", true);
  if (!r.design) {
    shell::setSetting("pf_run_mod", rt::Value::text("RUN"), false);
    both(f, "design", false);
    both(f, "saveas", false);
  } else {
    both(f, "design", true);
    both(f, "saveas", true);
  }
  // The early return has already ruled out atEnd, so here the part locks alone decide.
  enable(f, "dataitems", !in.fldLocked && !in.atEnd);
  enable(f, "filters", !in.fltLocked && !in.atEnd);
  enable(f, "sortgroup", !in.srtLocked && !in.atEnd);
  enable(f, "output", !in.outLocked && !in.atEnd);
  // Has to follow the steps above: for a login user without the designer right, delete and
  // sortgroup may just have been shown, and this hides them again.
  if (in.useLogin && !in.lgDesign)
    for (const char* c : {"output", "sortgroup", "filters", "dataitems", "delete", "saveas"}) show(f, c, false);
  show(f, "datadict", r.dataDict);
  show(f, "upgrade", r.upgrade);
  show(f, "sysadmin", r.sysAdmin);
  show(f, "setupwizard", r.setupWizard);
  show(f, "viewbatchlist", r.batch);
  // The data dictionary follows the rights, whatever the request: assigned last, the Dictionary button
  // takes this value.
  enable(f, "datadict", r.dataDict);
}

}  // namespace reqmgr
