#include "shell/help.h"

#include <filesystem>

#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/condition.h"
#include "runtime/session/session.h"
#include "shell/filecase.h"
#include "shell/text.h"
#include "shell/values.h"

namespace shell {

namespace {

using text::trimAll;
using text::trimRight;
using text::upper;

constexpr std::string_view kAlias = "VX_HELP";

std::string helpFile() { return textSetting("pg_helpfl", "DBFS\\VXMSGHLP.DBF"); }

// Opens the help table shared, ordered by help number: false (after saying so) when it cannot be opened.
bool openHelpTable() {
  rt::Session& s = rt::session();
  if (s.find(kAlias)) return true;
  auto path = findFile(helpFile());
  int former = s.selected();
  try {
    if (!path) throw rt::Error(rt::err::FileNotFound, helpFile());
    rt::UseOptions o;
    o.alias = std::string(kAlias);
    o.area = 0;
    s.use(*path, o);
    s.select(former);
    return true;
  } catch (const rt::Error&) {
    s.select(former);
    rt::MessageRequest m;
    m.text = "Can't find Message/Help file: " + std::filesystem::absolute(path.value_or(helpFile())).string();
    m.title = "Kelvane!";
    rt::current().host().messageBox(m);
    return false;
  }
}

// Positions VX_HELP on a help number of a subsystem, adding the row when it is missing.
bool position(rt::WorkArea& help, int number, const std::string& subsystem, const std::string& title, bool& added) {
  added = false;
  std::string sub = upper(trimAll(subsystem)).substr(0, 10);
  for (help.goTop(); !help.eof(); help.skip()) {
    if (static_cast<int>(help.get("msg_no").asNumber()) == number &&
        upper(trimAll(help.get("msg_subsys").asString())) == sub)
      return true;
  }
  try {
    help.appendBlank();
    help.replace("msg_no", rt::Value::number(number));
    help.replace("msg_subsys", rt::Value::text(sub));
    help.replace("msg_title", rt::Value::text(title));
    added = true;
    return true;
  } catch (const rt::Error&) {
    return false;
  }
}

std::string textOf(const rt::Value& v) { return v.isText() ? v.asString() : std::string(); }

}  // namespace

rt::Value vxhelp::do_(const rt::Value& action, const rt::Value& second, const rt::Value& third,
                      const rt::Value& subsystem) {
  (void)second;
  rt::Host& host = rt::current().host();
  int n = action.isNumeric() ? static_cast<int>(action.asNumber()) : 0;
  if (n == -1) return rt::Value::logical(openHelpTable());
  rt::WorkArea* help = rt::session().find(kAlias);
  if (!help) return rt::Value::text(textSetting("pg_nohelpmsg"));
  if (n > 0) {
    if (flagSetting("pg_nomessage")) return rt::Value::text("Press F1 for Help");
    bool added = false;
    std::string title = textOf(third);
    if (!position(*help, n, textOf(subsystem), title, added)) return rt::Value::text(textSetting("pg_nohelpmsg"));
    if (upper(trimAll(title)) == "POSITION ONLY") return rt::Value::logical(true);
    if (added) return rt::Value::text("Help number " + std::to_string(n) + " was just added: " + title);
    return rt::Value::text(std::string(trimAll(help->get("msg_text").asString())));
  }
  if (n == -3 && !help->eof()) {
    rt::InputRequest edit;
    edit.prompt = "One-line help text";
    edit.title = "Edit One Line Message";
    edit.text = std::string(trimRight(help->get("msg_text").asString()));
    rt::InputAnswer answer = host.inputBox(edit);
    if (answer.ok) help->replace("msg_text", rt::Value::text(answer.text));
  } else if (n == -4 && !help->eof()) {
    rt::MessageRequest explain;
    explain.title = "Explain";
    explain.text = help->get("msg_help").asString();
    host.messageBox(explain);
  }
  return rt::Value::text("");
}

std::string helpTopic(std::string_view caption, int contextId) {
  if (contextId > 0) return "ID " + std::to_string(contextId);
  std::string topic(caption);
  if (size_t hyphen = topic.find('-'); hyphen != std::string::npos) topic = std::string(trimRight(topic.substr(0, hyphen)));
  if (topic.rfind("Design Preview for ", 0) == 0) topic = "Design Preview";
  if (topic.rfind("Workbench for", 0) == 0) topic = "Workbench";
  return topic;
}

rt::Value vxmsghlp(const rt::Value& action, const rt::Value& second, const rt::Value& third, const rt::Value& subsystem) {
  rt::Runtime& run = rt::current();
  if (action.isNumeric() && action.asNumber() == -2) {
    const ActiveWindow& window = run.get<ActiveWindow>();
    std::string document = textSetting("pg_helpdoc", "kelvane-help.html");
    run.host().openDocument(window.exists ? document + "#" + helpTopic(window.caption, window.helpContextId) : document);
    return rt::Value();
  }
  rt::Session& s = rt::session();
  int former = s.selected();
  rt::Value result = run.get<vxhelp>().do_(action, second, third, subsystem);
  s.select(former);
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
