/*
 * Settles which temporary name an output may take and carries the result through two runtime
 * values. showFreeName opens a private frame, builds the form, lets the window or the time-out
 * answer, then reads gcMM and lcOutput back. setName and setAnswer keep those values equal to the
 * form's members, so later changes must go through them. OK, leaving the box and the time-out all
 * rest on nameCheck.
 */
#include "reqmgr/freename.h"

#include <vector>

#include "runtime/functions.h"
#include "shell/dialogs.h"
#include "shell/shipped.h"
#include "shell/text.h"
#include "shell/values.h"
#include "systables/tabledef.h"

namespace reqmgr {

namespace {

constexpr shell::ShippedMessage kEmpty{"Please give the output a tempor",
                                       "Please give the output a temporary name."};

// The request-name check by name, the name passed by reference so that it comes back normalised. A
// program without the check accepts every name.
bool nameCheck(std::string& name) {
  const rt::FunctionInfo* check = rt::functions().find("VXVALNAM");
  if (!check) return true;
  std::vector<rt::CallArg> args{rt::CallArg{rt::Value::text(name), nullptr, "lcOutput"}};
  const rt::Value ok = check->fn(args);
  if (args[0].value.isText()) name = args[0].value.asString();
  // Only a logical false refuses the name; a result of another type counts as a pass.
  return !(ok.type() == rt::Type::Logical && !ok.asLogical());
}

}  // namespace

FreeNameForm::FreeNameForm(std::string prompt, std::string proposal) : prompt_(std::move(prompt)) {
  setName(std::move(proposal));
}

std::string FreeNameForm::caption() const { return shell::textSetting("vx_title", "Kelvane!"); }

size_t FreeNameForm::maxLength() {
  const systables::FieldDef* f = systables::requestTable().field("rq_name");
  // 15 stands in when the request table has no such field.
  return f ? static_cast<size_t>(f->width) : 15;
}

void FreeNameForm::setName(std::string name) {
  name_ = std::move(name);
  shell::setSetting("lcOutput", rt::Value::text(name_), false);
}

void FreeNameForm::setAnswer(std::string answer) {
  answer_ = std::move(answer);
  shell::setSetting("gcMM", rt::Value::text(answer_), false);
}

void FreeNameForm::edit(const std::string& given) {
  const std::string text = shell::text::upper(given);
  // The limit is turned into a byte position because substr counts bytes, not characters.
  setName(text.substr(0, shell::text::byteOffsetOf(text, maxLength())));
}

bool FreeNameForm::leave() {
  std::string name = name_;
  const bool passed = nameCheck(name);
  // Stored on a refusal too, so the box then shows what the check made of the name, less its
  // trailing blanks.
  setName(std::string(shell::text::trimRight(name)));
  return passed;
}

bool FreeNameForm::ok() {
  // Tested before the check, so a name of blanks gets this message and does not reach VXVALNAM.
  if (shell::text::trimAll(name_).empty()) {
    shell::showShipped(kEmpty);
    return false;
  }
  if (!leave()) return false;
  setAnswer("OK");
  return true;
}

void FreeNameForm::cancel() { setAnswer("Cancel"); }

void FreeNameForm::timedOut() {
  // Works on a copy: a refused name leaves name_ and lcOutput as they were.
  std::string name = name_;
  const bool passed = !shell::text::trimAll(name).empty() && nameCheck(name);
  if (passed) setName(std::string(shell::text::trimRight(name)));
  setAnswer(passed ? "OK" : "Cancel");
}

int FreeNameForm::timeoutSeconds() const {
  const double seconds = shell::numberSetting("vx_timeout");
  // Fractions are cut off: 90.7 gives 90, and 0.5 gives 0, which means no time-out.
  return seconds > 0 ? static_cast<int>(seconds) : 0;
}

bool showFreeName(const std::string& prompt, std::string& proposal) {
  // The dialog's values are the opener's own, gone when it returns.
  auto frame = rt::current().names().pushFrame();
  // Both must be declared before the form is built, because its constructor already writes
  // lcOutput.
  rt::current().names().declarePrivate("gcMM");
  rt::current().names().declarePrivate("lcOutput");
  auto logic = std::make_shared<FreeNameForm>(prompt, proposal);
  if (auto form = shell::makeForm("vxreqofl_rdf", shell::kFormsLibrary, logic))
    form->showModal();
  else
    logic->timedOut();  // no one to ask: the proposal stands only as OK would take it
  // A dialog closed without an answer has not set "OK" either, so it counts as Cancel and the
  // proposal stays untouched.
  if (shell::textSetting("gcMM") != "OK") return false;
  proposal = shell::textSetting("lcOutput");
  return true;
}

}  // namespace reqmgr
