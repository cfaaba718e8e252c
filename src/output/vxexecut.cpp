// vxexecut: a user expression under an error trap.

#include "output/vxexecut.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/script/script.h"
#include "runtime/script/scriptstate.h"
#include "shell/msgsvc.h"
#include "shell/text.h"
#include "shell/values.h"

namespace output {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kExecuteError = "Execute Error";

// The parts joined by "~" fill the placeholders by number: the error message is %C1%, the user's
// text %C2% and the request word %C3%, which the template prints before the text. What the message
// call answers becomes the result of vxexecut.
rt::Value executeError(const std::string& message, const std::string& text) {
  shell::msgsvcverify(kExecuteError, "OK", "Execute Error: %C1%|%C3% code: %C2%");
  return shell::msgsvc(rt::Value::text(std::string(kExecuteError)),
                       rt::Value::text(message + "~" + text + "~" + shell::textSetting("lb_request", "Request")));
}

}  // namespace

rt::Value vxexecut(std::string_view given) {
  // 1, 2.
  const std::string text(shell::text::trimAll(given));
  if (text.empty()) return rt::Value::logical(true);
  rt::Value result = rt::Value::logical(true);
  // 3. The trap, ended (and the former one back) when this call returns.
  const bool trapped = shell::flagSetting("pg_erhandl");
  std::optional<rt::ErrorTrap> trap;
  // The handler writes `result` and reads `text` by reference, so both are declared before the
  // trap and outlive it.
  if (trapped) trap.emplace([&](const rt::ErrorInfo& e) { result = executeError(e.message, text); });
  // 4.
  std::error_code ec;
  // The error code form gives an empty path when the folder cannot be read; the restore steps
  // below are then skipped.
  const fs::path folder = fs::current_path(ec);
  // 5. A text that does not compile is reported like an error while it runs.
  try {
    rt::runRestricted(text, {}, "vxexecut");
  } catch (const rt::Error& e) {
    if (!trapped) {
      // The rethrow leaves before step 6, so the folder has to go back here.
      if (!folder.empty()) fs::current_path(folder, ec);
      throw;
    }
    result = executeError(e.message(), text);
  }
  // 6.
  if (!folder.empty()) fs::current_path(folder, ec);
  // 7.
  if (shell::flagSetting("pg_clrafterexe")) rt::current().host().refreshMainScreen();
  // 8.
  return result;
}

namespace {
const rt::FunctionRegistrar kRegistered{{"vxexecut", 1, 1, [](std::vector<rt::CallArg>& a) {
                                           // An argument that is not text counts as empty, which
                                           // answers .T. without running anything.
                                           return vxexecut(a[0].value.isText() ? a[0].value.asString() : "");
                                         }}};
}  // namespace

}  // namespace output
