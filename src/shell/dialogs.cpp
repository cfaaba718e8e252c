#include "shell/dialogs.h"

#include <algorithm>
#include <memory>

#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/help.h"
#include "shell/status.h"
#include "shell/text.h"
#include "shell/values.h"

namespace shell {

namespace {

using text::trimAll;
using text::trimRight;

// Sets a value of the caller, declaring it in the caller's frame when nothing by that name is visible.
void answer(std::string_view name, rt::Value v) { setSetting(name, std::move(v), /*makePublic=*/false); }

// Makes the window of a dialog and shows it; false when there is none.
bool show(std::string_view className, rt::ObjectRef logic) {
  std::string rdf = std::string(className) + "_rdf";
  auto form = makeForm(rdf, kFormsLibrary, std::move(logic));
  if (!form) return false;
  form->showModal();
  return true;
}

// The one-line help of a help number on the status line.
void statusHelp(int number) {
  rt::Value line = vxmsghlp(rt::Value::number(number));
  vxmessag(line.isText() ? line : rt::Value::text(""));
}

// The full help text of the row VX_HELP stands on; empty when it is not open.
std::string currentHelpText() {
  rt::WorkArea* help = rt::session().find("VX_HELP");
  if (!help || help->eof() || help->table().fieldIndex("msg_help") < 0) return {};
  return help->get("msg_help").asString();
}

}  // namespace

OverwriteDialog::OverwriteDialog(std::string_view warning) {
  std::string w(trimAll(warning));
  text_ = (w.empty() ? std::string("Item already exists.") : w) + "\nDo you want to overwrite?";
}

const std::vector<DialogButton>& OverwriteDialog::buttons() {
  static const std::vector<DialogButton> list = {
      {"\\<Yes", 1, true, false}, {"Yes to \\<All", 2, false, false}, {"\\<No", 0, false, true}, {"No to All", -1, false, false}};
  return list;
}

const std::vector<std::string>& ReqFinishDialog::options() {
  static const std::vector<std::string> list = {"Preview Request", "Return to Request Manager"};
  return list;
}

int ReqFinishDialog::choice() const {
  int n = static_cast<int>(numberSetting("fin_preview", 1));
  return std::clamp(n, 1, 2);
}
void ReqFinishDialog::choose(int option) { answer("fin_preview", rt::Value::number(std::clamp(option, 1, 2))); }
void ReqFinishDialog::ok() { answer("fin_ok", rt::Value::text("OK")); }
void ReqFinishDialog::cancel() { answer("fin_ok", rt::Value::text("Cancel")); }

ViewSupportDialog::ViewSupportDialog() {
  vxmsghlp(rt::Value::number(357), rt::Value(), rt::Value::text("POSITION ONLY"));
  text_ = currentHelpText();
}
void ViewSupportDialog::ok() { answer("vw_okcan", rt::Value::text("OK")); }
void ViewSupportDialog::cancel() { answer("vw_okcan", rt::Value::text("Cancel")); }

void MessageTextDialog::focusText() { statusHelp(187); }
void MessageTextDialog::focusButton() { statusHelp(188); }

HeaderLinesDialog::HeaderLinesDialog() { setLines(static_cast<int>(numberSetting("lines", kMin))); }
void HeaderLinesDialog::setLines(int n) { lines_ = std::clamp(n, kMin, kMax); }
void HeaderLinesDialog::focusSpinner() { statusHelp(kHelp); }
void HeaderLinesDialog::ok() {
  answer("lines", rt::Value::number(lines_));
  answer("okcan", rt::Value::text("OK"));
}
void HeaderLinesDialog::cancel() { answer("okcan", rt::Value::text("Cancel")); }

EditMessageDialog::EditMessageDialog(std::string prompt, std::string start, int length)
    : prompt_(std::move(prompt)),
      start_(std::move(start)),
      length_(std::max(length > 0 ? length : kLength, static_cast<int>(text::charCount(trimRight(start_))))) {
  answer("msg", rt::Value::text(start_.empty() ? std::string(80, ' ') : start_));
  answer("ret_val", rt::Value::text(start_));
}
std::string EditMessageDialog::text() const { return textSetting("msg"); }
void EditMessageDialog::setText(const std::string& text) { answer("msg", rt::Value::text(text)); }
void EditMessageDialog::ok() { answer("ret_val", rt::Value::text(std::string(trimRight(text())))); }
void EditMessageDialog::cancel() { answer("ret_val", rt::Value::text(start_)); }

int overwrite(std::string_view warning) {
  auto dialog = std::make_shared<OverwriteDialog>(warning);
  show("overwrite", dialog);
  return dialog->result();
}

void vxreqfin() {
  auto dialog = std::make_shared<ReqFinishDialog>();
  dialog->cancel();
  show("vxreqfin", dialog);
}

std::string vxdemov1() {
  auto dialog = std::make_shared<ViewSupportDialog>();
  dialog->cancel();
  show("vxdemov1", dialog);
  return textSetting("vw_okcan");
}

void vxmsgtxt(std::string_view caption, std::string_view text) {
  show("vxmsgtxt", std::make_shared<MessageTextDialog>(std::string(caption), std::string(text)));
}

std::string vxhdrlin() {
  auto dialog = std::make_shared<HeaderLinesDialog>();
  dialog->cancel();
  show("vxhdrlin", dialog);
  return textSetting("okcan");
}

std::string vxedtmsg(std::string_view prompt, std::string_view start, int length) {
  auto dialog = std::make_shared<EditMessageDialog>(std::string(prompt), std::string(start), length);
  show("vxedtmsg", dialog);
  return textSetting("ret_val");
}

}  // namespace shell
