#include "shell/vxsetvue.h"

#include "runtime/expr/chars.h"
#include "runtime/runtime.h"
#include "shell/features.h"
#include "shell/msgsvc.h"
#include "shell/password.h"
#include "shell/protect.h"
#include "shell/sqlconmgr.h"
#include "shell/status.h"
#include "shell/values.h"

namespace shell {

namespace {

using rt::Value;

std::string trimmed(std::string_view s) {
  return std::string(rt::chars::trim(s));
}

const Value& named(std::string_view name) {
  static const Value none;
  return rt::current().names().exists(name) ? rt::current().names().value(name) : none;
}

}  // namespace

std::string logonPassword() {
  return rt::current().get<LogonSecret>().typed;
}

bool verbConnects(std::string_view verb) {
  return std::string_view("RUN|PREVIEW|SQL-SHOW|NEW...|EDIT...").find(verb) != std::string_view::npos;
}

bool vxsetvue(const Value& reload) {
  vxmessag(Value::text("Loading View..."));
  vxsqlconmgr* mgr = sqlManager();
  const Value& verb = named("rq_optbtn");
  bool failed = false;
  if (mgr && verb.isText() && verbConnects(verb.asString()) && flagSetting("pf_rmon") && mgr->nConnection() < 1) {
    mgr->set("nConnectTimeout", Value::number(numberSetting("pf_rmcto")));
    mgr->set("nIdleTimeout", Value::number(numberSetting("pf_rmito")));
    mgr->set("nQueryTimeout", Value::number(numberSetting("pf_rmqto")));
    mgr->set("lDispWarnings", Value::logical(flagSetting("pf_rmdspw")));

    // The login: a pass-through user logs on as himself, with the password typed at this run's logon.
    const bool passthrough = flagSetting("lg_passthr");
    std::string uid = trimmed(passthrough ? textSetting("lg_userid") : textSetting("pf_rmuid"));
    std::string pwd;
    if (passthrough)
      pwd = trimmed(logonPassword());
    else if (flagSetting("pf_usestr") || flagSetting("pf_rmuseid"))
      pwd = trimmed(fngetpwd(named("pf_rmpwd")));
    std::string connStr = flagSetting("pf_usestr") ? trimmed(textSetting("pf_connstr")) : std::string();

    hook("BEFORE CONNECT");
    mgr->connect(Value::text(trimmed(textSetting("pf_rmdsrc"))), Value::text(uid), Value::text(pwd),
                 Value::text(connStr));
    pwd.assign(pwd.size(), '\0');
    hook("AFTER CONNECT");
    if (mgr->nConnection() < 1)
      failed = true;
    else if (rt::chars::upper(textSetting("pf_rmdtype")).find("SQL SERVER") != std::string::npos)
      sqlServerProbe(*mgr);
  }
  if (failed) {
    msgsvcverify("Server Connection Error", "OK",
                 "There was a problem communicating with the server. You can continue - but you may not be "
                 "able to view your results.");
    vxmsgsvc(Value::text("Server Connection Error"));
  }
  hook("REQUEST SETUP");
  vxcfgchk();
  if (reload.type() == rt::Type::Logical && reload.asLogical()) setSetting("rq_viewload", Value::text("Need Reload"), false);
  return true;
}

}  // namespace shell
