/*
 * Keeps the table of services that other folders fill, and supplies the fallback answers of
 * vxaskrun and vxprpfrx while their member is empty.
 */
#include "query/runservices.h"

#include <string>

#include "runtime/error.h"
#include "runtime/runtime.h"
#include "shell/msgsvc.h"
#include "shell/values.h"

namespace query {

RunServices& runServices() {
  // Constructed at the first call, so a folder can fill its member during static initialisation,
  // whatever the order.
  static RunServices services;
  return services;
}

namespace {
struct PromptState {
  bool answered = false;
};
bool& answered() { return rt::current().get<PromptState>().answered; }
}  // namespace

// An inner guard made with false keeps an outer guard's true. Each restores what it found, so
// guards must end in reverse order.
AnsweredPrompt::AnsweredPrompt(bool on) : former_(answered()) { answered() = former_ || on; }
AnsweredPrompt::~AnsweredPrompt() { answered() = former_; }

void vxaskrun() {
  if (runServices().vxaskrun && !answered()) {
    runServices().vxaskrun();
    return;
  }
  shell::setSetting("fl_btnok", rt::Value::text(shell::flagSetting("plrerun") ? "Cancel" : "OK"), false);
}

bool vxprpfrx() { return runServices().vxprpfrx ? runServices().vxprpfrx() : true; }

bool notAvailable(std::string_view step) {
  constexpr std::string_view kKey = "Step not available";
  shell::msgsvcverify(kKey, "OK", "Error %C1%: %C2% is not available yet.");
  // "~" separates the values for %C1% and %C2%.
  shell::msgsvc(rt::Value::text(std::string(kKey)),
                rt::Value::text(std::to_string(rt::err::NotAvailable) + "~" + std::string(step)));
  return false;
}

}  // namespace query
