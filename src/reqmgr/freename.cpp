#include "reqmgr/freename.h"

#include <vector>

#include "runtime/functions.h"
#include "shell/dialogs.h"
#include "shell/text.h"
#include "shell/values.h"
#include "systables/tabledef.h"

namespace reqmgr {

FreeNameForm::FreeNameForm(std::string prompt, std::string proposal)
    : prompt_(std::move(prompt)), name_(std::move(proposal)) {}

std::string FreeNameForm::caption() const { return shell::textSetting("vx_title", "Kelvane!"); }

size_t FreeNameForm::maxLength() {
  const systables::FieldDef* f = systables::requestTable().field("rq_name");
  return f ? static_cast<size_t>(f->width) : 15;
}

bool FreeNameForm::edit(const std::string& given) {
  std::string text = shell::text::upper(given);
  text = text.substr(0, shell::text::byteOffsetOf(text, maxLength()));
  // The editor's request-name check, where the program has it.
  if (const rt::FunctionInfo* check = rt::functions().find("VXVALNAM")) {
    rt::Value name = rt::Value::text(text);
    std::vector<rt::CallArg> args{rt::CallArg{name, nullptr, {}}};
    const rt::Value ok = check->fn(args);
    if (ok.type() == rt::Type::Logical && !ok.asLogical()) return false;
  }
  name_ = text;
  return true;
}

int FreeNameForm::timeoutSeconds() const {
  const double seconds = shell::numberSetting("vx_timeout");
  return seconds > 0 ? static_cast<int>(seconds) : 0;
}

bool showFreeName(const std::string& prompt, std::string& proposal) {
  auto logic = std::make_shared<FreeNameForm>(prompt, proposal);
  auto form = shell::makeForm("vxreqofl_rdf", shell::kFormsLibrary, logic);
  if (!form) return true;
  form->showModal();
  if (logic->answer() != "OK") return false;
  proposal = logic->name();
  return true;
}

}  // namespace reqmgr
