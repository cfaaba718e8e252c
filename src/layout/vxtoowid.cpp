// The too-wide question's logic and its call.

#include "layout/vxtoowid.h"

#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "shell/msgsvc.h"
#include "shell/prompts.h"
#include "shell/values.h"

namespace layout {

namespace {
// The question's texts are rows of the message table, so that a site can reword them; these are added
// where the table has none.
std::string row(const char* key, const char* text) {
  shell::msgsvcverify(key, "OK", text);
  return shell::messageText(key);
}
}  // namespace

TooWideForm::TooWideForm()
    : caption_(" " + shell::textSetting("vx_title", "Kelvane!") + " "),
      title_(row("Too Wide Title", "This report is wider than the paper it prints on.")),
      options_(row("Too Wide Options",
                   "Kelvane! can fit it to the page by using smaller fonts and narrower columns, or run it as it is: "
                   "what lies past the right edge of the paper will not print.")),
      techniques_(row("Too Wide Expain techniques",
                      "Other ways to make a report fit: put some columns on a second line, use a Master/Detail "
                      "layout, or remove columns.")),
      timeout_(static_cast<int>(shell::numberSetting("vx_timeout"))) {
  if (timeout_ < 0) timeout_ = 0;
  explainer = [](int number, std::string_view screen) { shell::vxexplan(number, screen); };
}

void TooWideForm::explainFit() { explainer(1, {}); }
void TooWideForm::explainMasterDetail() { explainer(2, "VXMastDt"); }
void TooWideForm::explainOther() { explainer(3, {}); }

std::string vxtoowid() {
  auto logic = std::make_shared<TooWideForm>();
  if (auto form = shell::makeForm("vxtoowid_rdf", "vxformsrdf", logic)) {
    form->showModal();
    return logic->answer();
  }
  // No window (a run without a screen): the same question through the host, whose default is the
  // window's time-out button, so that an unattended run goes on and its log shows what was asked.
  rt::MessageRequest question;
  question.title = logic->caption();
  question.text = logic->title() + "\n" + logic->options();
  question.buttons = rt::Buttons::Custom;
  question.captions = {"Fit to Page", "Run As Is", "Cancel"};
  question.defaultButton = 2;
  question.icon = rt::Icon::Warning;
  question.timeoutMs = static_cast<int64_t>(logic->timeoutSeconds()) * 1000;
  const rt::MessageAnswer answer = rt::current().host().messageBox(question);
  if (answer.timedOut || answer.button == 2) return "Run";
  return answer.button == 1 ? "Fit" : "Cancel";
}

}  // namespace layout
