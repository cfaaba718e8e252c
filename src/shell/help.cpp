#include "shell/help.h"

#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/filecase.h"
#include "shell/msgsvc.h"
#include "shell/text.h"
#include "shell/values.h"

namespace shell {

namespace {
using text::trimRight;
}  // namespace

std::string helpTopic(std::string_view caption, int contextId) {
  if (contextId > 0) return "ID " + std::to_string(contextId);
  std::string topic(caption);
  if (size_t hyphen = topic.find('-'); hyphen != std::string::npos) topic = std::string(trimRight(topic.substr(0, hyphen)));
  if (topic.rfind("Design Preview for ", 0) == 0) topic = "Design Preview";
  if (topic.rfind("Workbench for", 0) == 0) topic = "Workbench";
  return topic;
}

void showHelpTopic(std::string_view topic) { openHelp(topic); }

std::string helpDocument() {
  const std::string name(text::trimAll(textSetting("pg_helpdoc", "kelvane-help.html")));
  std::string home(text::trimAll(textSetting("vx_homedir")));
  if (!home.empty() && home.back() != '/') home += '/';
  if (!home.empty())
    if (std::optional<std::string> found = findFile(home + name)) return *found;
  return findFile(name).value_or(name);
}

bool openShown(const std::string& pathOrUrl) {
  if (rt::current().host().openDocument(pathOrUrl)) return true;
  msgsvcverify("The document could not be opened", "OK",
               "%C1% could not be opened: the file is missing or no program on this desktop opens it.");
  msgsvc(rt::Value::text("The document could not be opened"), rt::Value::text(pathOrUrl));
  return false;
}

bool openHelp(std::string_view topic) {
  std::string document = helpDocument();
  if (!topic.empty()) document += "#" + std::string(topic);
  return openShown(document);
}

rt::Value vxmsghlp(const rt::Value& action, const rt::Value& second, const rt::Value& third, const rt::Value& subsystem) {
  rt::Runtime& run = rt::current();
  if (action.isNumeric() && action.asNumber() == -2) {
    const ActiveWindow& window = run.get<ActiveWindow>();
    if (window.exists)
      showHelpTopic(helpTopic(window.caption, window.helpContextId));
    else
      openHelp();
    return rt::Value();
  }
  const rt::Variable* service = run.names().find("gohelp");
  if (!service || service->isArray() || service->value.type() != rt::Type::Object || !service->value.asObject())
    return rt::Value::text("");
  struct KeepArea {
    rt::Session& s;
    int former;
    ~KeepArea() { s.select(former); }
  } keep{rt::session(), rt::session().selected()};
  rt::Value result = rt::Value::text("");
  service->value.asObject()->callMethod("DO", {action, second, third, subsystem}, result);
  return result;
}

namespace {
rt::FunctionRegistrar registrar({
    {"VXMSGHLP", 1, 4, [](std::vector<rt::CallArg>& args) {
       auto arg = [&](size_t i) { return i < args.size() ? args[i].value : rt::Value(); };
       return vxmsghlp(arg(0), arg(1), arg(2), arg(3));
     }},
});
}  // namespace

}  // namespace shell
