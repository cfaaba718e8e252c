/*
 * Keeps the state and answers behind the upgrade's two windows, so the upgrade can run with or
 * without a screen. Progress texts enter through showmessage, which stores them, passes them to
 * the host and then calls the changed callback a window may have set. The question runs the other
 * way: frmupdatemisc hands its logic object to a modal form, whose buttons set lretval, and reads
 * the answer once the form has closed.
 */
#include "maintenance/updateforms.h"

#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "shell/msgsvc.h"
#include "shell/values.h"

namespace maintenance {

UpdateProgress::UpdateProgress(std::string setName) {
  // The message is put in place before msgsvc asks for it; with the default label the line reads
  // "Processing Report Set".
  shell::msgsvcverify("Processing %C1%", "TEXT", "Processing %C1%");
  prefUpd_ = shell::msgsvc(rt::Value::text("Processing %C1%"),
                           rt::Value::text(shell::textSetting("lb_prefset", "Report Set")))
                 .asString();
  pref_ = "Report set: " + setName;
}

void UpdateProgress::showmessage(const std::string& text) {
  msg_ = text;
  visible_ = true;
  rt::Runtime& run = rt::current();
  if (run.hasHost()) {
    rt::WaitRequest wait;
    wait.text = text;
    // The wait window must not hold up the upgrade, which goes on as soon as the text is
    // displayed.
    wait.wait = false;
    run.host().waitWindow(wait);
    run.host().setStatus(text);
    run.host().processEvents();
  }
  // Empty while no window is attached; the host has had the text by then.
  if (changed) changed();
}

UpdateMisc::UpdateMisc(std::string values, std::string setName)
    : values_(std::move(values)), setName_(std::move(setName)) {}

std::string UpdateMisc::caption() const {
  return "Relocate Data Item Group IDs for Preference Set " + (setName_.empty() ? std::string("Report Set") : setName_);
}

const std::vector<std::string>& UpdateMisc::texts() {
  static const std::vector<std::string> t = {
      "While upgrading the report Set in the existing Kelvane! set-up, the entries below were found in the "
      "rdi_misc field of some Data Item definitions. (For more explanation, press F1) ",
      "The upgrader can move these entries to rdi_group for you now, if you wish.",
      "If you're upgrading a Kelvane! v6 set-up that uses the Data Item Group feature, entries in rdi_misc "
      "most likely are Data Item Group ID's and must be moved to rdi_group, a new field for this purpose in "
      "Kelvane! v8.",
      "Click Yes and the upgrader will copy the entries into rdi_group. The rdi_misc field of the new set-up "
      "will be empty.",
      "Click no and the upgrader will retain the existing entries in the rdi_misc field. The Data Item group "
      "field will be left empty.",
      "Move rdi_misc values now?"};
  return t;
}

bool frmupdatemisc(const std::string& values, const std::string& setName) {
  auto logic = std::make_shared<UpdateMisc>(values, setName);
  std::shared_ptr<shell::ShellForm> form = shell::makeForm("frmupdatemisc", "vxgenforms", logic);
  // Without a form nobody can consent, so the values stay in rdi_misc.
  if (!form) return false;
  form->showModal();
  return logic->lretval;
}

}  // namespace maintenance
