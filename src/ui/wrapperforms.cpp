/*
 * Opens two dialogs by class name, runs each modally and turns the way it was closed into a plain
 * result. A dialog that cannot be made counts as not confirmed.
 */
#include "ui/wrapperforms.h"

#include <QDialog>

#include "ui/newobj.h"
#include "ui/showmodal.h"

namespace ui {

// The words are joined without a separator: with autosize and line2 checked the answer is
// \"AUTOSIZELINE2\".
std::string oversizedAnswer(bool ok, bool autosize, bool landscape, bool line2) {
  if (!ok) return "Cancel";
  std::string answer;
  if (autosize) answer += "AUTOSIZE";
  if (landscape) answer += "LANDSCAPE";
  if (line2) answer += "LINE2";
  return answer;
}

std::string vxoversized(const rt::ObjectRef& request) {
  shell::ObjectArgs args{rt::Value::object(request)};
  std::unique_ptr<QDialog> dialog = newobjAs<QDialog>("vxoversized_rdf", "vxui", args);
  if (!dialog) return "Cancel";
  bool ok = showModal(*dialog) == QDialog::Accepted;
  // OversizedChoices is no base of QDialog, so a dynamic_cast has to cross over to it. The dialog
  // object outlives its closing, so its boxes can still be read.
  auto* choices = dynamic_cast<OversizedChoices*>(dialog.get());
  if (!choices) return "Cancel";
  return oversizedAnswer(ok, choices->autosizeChecked(), choices->landscapeChecked(), choices->line2Checked());
}

bool vxreqprops(const rt::ObjectRef& request, std::optional<int> page) {
  // No page, 0 or 5 all give page 1; 1 to 4 pass unchanged.
  int first = page && *page >= 1 && *page <= 4 ? *page : 1;
  shell::ObjectArgs args{rt::Value::object(request), rt::Value::number(first)};
  std::unique_ptr<QDialog> dialog = newobjAs<QDialog>("vxreqprops", "vxworkbench", args);
  if (!dialog) return false;
  return showModal(*dialog) == QDialog::Accepted;
}

}  // namespace ui
