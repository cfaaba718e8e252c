// The too-wide question's logic and its call.

#include "layout/vxtoowid.h"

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
  explainer = [](int number) { shell::vxexplan(number); };
}

void TooWideForm::explainFit() { explainer(1); }
void TooWideForm::explainMasterDetail() { explainer(2); }
void TooWideForm::explainOther() { explainer(3); }

std::string vxtoowid() {
  auto logic = std::make_shared<TooWideForm>();
  auto form = shell::makeForm("vxtoowid_rdf", "vxformsrdf", logic);
  if (!form) return "Cancel";
  form->showModal();
  return logic->answer();
}

}  // namespace layout
