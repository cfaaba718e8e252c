// The application object's chain for opening the application's own data tables, the tables that data
// items read. It is the shell's chain (vxuserfl, vxlocfil, vxnetuse) run with the object's settings: the
// remote type of its Preference, its nTimeout, messages as written, nothing shown.

#include "model/vxapplication.h"
#include "runtime/expr/chars.h"
#include "shell/netuse.h"
#include "shell/paths.h"

namespace model {

int vxapplication::timeoutSeconds() const {
  rt::Value t = property("nTimeout");
  return t.isNumeric() && !t.isNull() && t.asNumber() >= 1 ? static_cast<int>(t.asNumber()) : 1;
}

bool vxapplication::openfile(std::string_view file, std::string_view alias, bool& used, bool collect,
                             std::string& messages) {
  shell::UserFileOptions o;
  rt::Value remote;
  const rt::Value* p = findAdded("Preference");
  if (p && p->type() == rt::Type::Object && p->asObject() &&
      p->asObject()->getProperty("RemoteServerDB", remote))
    o.remoteType = remote.isText() && !remote.isNull() ? remote.asString() : std::string();
  else
    o.remoteType = std::string();
  o.translate = false;
  o.show = false;
  o.locatedWait = timeoutSeconds();
  o.foundWait = 5;
  o.expected = true;
  o.separator = "\r\r";
  return shell::vxuserfl(file, alias, used, collect, messages, o);
}

std::string vxapplication::evalparens(std::string_view text) {
  return shell::evalparens(text);
}

std::string vxapplication::locatefile(std::string_view file, std::string_view extensions,
                                      std::string_view prompt) {
  return shell::vxlocfil(file, extensions, prompt, true);
}

bool vxapplication::usefile(std::string_view file, bool exclusive, double retrySeconds,
                            std::string_view alias, std::string_view indexes, bool forUpdate, bool again,
                            bool noRetry, std::string_view tag) {
  shell::NetUseOptions o;
  o.exclusive = exclusive;
  o.wait = retrySeconds >= 1 ? static_cast<int>(retrySeconds) : 1;
  o.alias = std::string(rt::chars::trim(alias));
  o.indexes = std::string(indexes);
  o.update = forUpdate;
  o.again = again;
  o.noretry = noRetry;
  o.tag = std::string(rt::chars::trim(tag));
  o.quiet = true;
  return shell::vxnetuse(file, o);
}

std::string vxapplication::strippath(std::string_view file) {
  return shell::Strippath(file);
}

}  // namespace model
