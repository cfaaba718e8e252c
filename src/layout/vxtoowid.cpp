// The too-wide question's logic and its call.

#include "layout/vxtoowid.h"

#include "shell/msgsvc.h"
#include "shell/prompts.h"
#include "shell/values.h"

namespace layout {

TooWideForm::TooWideForm()
    : caption_(" " + shell::textSetting("vx_title", "Kelvane!") + " "),
      title_(shell::messageText("Too Wide Title")),
      options_(shell::messageText("Too Wide Options")),
      techniques_(shell::messageText("Too Wide Expain techniques")),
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
