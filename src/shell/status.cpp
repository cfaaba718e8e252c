#include "shell/status.h"

#include <cmath>

#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "shell/msgsvc.h"
#include "shell/text.h"

namespace shell {

namespace {

using text::upper;

constexpr size_t kStatusWidth = 79;

std::string readyMessage() {
  const rt::Variable* v = rt::current().names().find("vx_readymsg");
  return v && !v->isArray() && v->value.isText() ? v->value.asString() : "Ready";
}

// Whether a persistent message window is up (it is the wait window at the top right).
struct PersistentMessage {
  bool shown = false;
};

}  // namespace

void vxmessag(const rt::Value& messageArg, bool persist) {
  std::string message = messageArg.isText() ? messageArg.asString() : std::string();
  if (upper(message.substr(0, 6)) == "#RESET") message = readyMessage();
  rt::Host& host = rt::current().host();
  if (host.hasStatusBar()) {
    host.setStatus(message.substr(0, text::byteOffsetOf(message, kStatusWidth)));
    return;
  }
  auto& window = rt::current().get<PersistentMessage>();
  if (message.empty()) {
    host.clearWait();
    window.shown = false;
    return;
  }
  rt::WaitRequest request;
  request.text = message;
  request.wait = false;
  if (persist) {
    // One line on row 2, ending at column 78.
    int width = static_cast<int>(text::charCount(message));
    request.at = rt::ScreenPosition{2, std::max(0, 78 - width + 1)};
    window.shown = true;
  }
  host.waitWindow(request);
}

std::string writtenMessage(const std::string& file) {
  msgsvcverify("Output written to", "TEXT", "Output written to %C1%");
  const rt::Value shown = msgsvc(rt::Value::text("Output written to"), rt::Value::text(file));
  return shown.isText() && !shown.asString().empty() ? shown.asString() : "Output written to " + file;
}

void vxhilite() { vxmessag(rt::Value::text(rt::current().host().status())); }

rt::Value vxthermo(std::string_view actionArg, const rt::Value& first, const rt::Value& second) {
  std::string action = upper(text::trimAll(actionArg));
  auto textOf = [](const rt::Value& v) { return v.isText() ? v.asString() : std::string(); };
  if (action == "CREATE") {
    msgsvc(rt::Value::text(textOf(first)), rt::Value::text("NOBUTTON"), rt::Value::number(0));
    msgsvc(rt::Value::text(textOf(second)), rt::Value::text(""), rt::Value::number(1));
    return rt::Value::logical(true);
  }
  if (action == "UPDATE") {
    double percent = first.isNumeric() ? std::trunc(first.asNumber()) : 0;
    if (percent > 0) msgsvc(rt::Value::text("Processing"), rt::Value::text(""), rt::Value::number(percent));
    return rt::Value::text("");
  }
  if (action == "DESTROY") {
    msgsvc(rt::Value::text("Processing..."), rt::Value::text(""), rt::Value::number(99));
    msgsvc(rt::Value::text("Processing..."), rt::Value::text(""), rt::Value::number(100));
    return rt::Value::logical(true);
  }
  return rt::Value::logical(false);
}

namespace {
rt::FunctionRegistrar registrar({
    {"VXMESSAG", 0, 2,
     [](std::vector<rt::CallArg>& args) {
       rt::Value msg = args.empty() ? rt::Value() : args[0].value;
       bool persist = args.size() > 1 && args[1].value.type() == rt::Type::Logical && args[1].value.asLogical();
       vxmessag(msg, persist);
       return rt::Value::logical(true);
     }},
    {"VXTHERMO", 1, 3,
     [](std::vector<rt::CallArg>& args) {
       auto arg = [&](size_t i) { return i < args.size() ? args[i].value : rt::Value(); };
       return vxthermo(arg(0).isText() ? arg(0).asString() : std::string(), arg(1), arg(2));
     }},
});
}  // namespace

}  // namespace shell
