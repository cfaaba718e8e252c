/*
 * Carries a label request's style, orientation and paper size between the request and the rows of
 * three lists. Requery turns the stored values into row numbers, with -1 for a value its list
 * lacks. Each choose method sets one row and calls ApplyChanges, which writes back every row that
 * is not -1 and then calls windowChanged; without a request from Requery it does nothing.
 */
#include "workbench/labeloptions.h"

#include "model/lineitems.h"
#include "model/orequest.h"
#include "model/partlock.h"
#include "model/vkelinfo.h"
#include "platform/papers.h"
#include "runtime/expr/chars.h"

namespace workbench {

namespace {

std::string trimmed(const std::string& s) { return std::string(rt::chars::trim(s)); }

// The code of the paper whose name begins with `name`.
int paperCode(std::string_view name) {
  // The first match wins and 0 means none. The colon in "Letter:" keeps longer names that merely
  // begin with Letter from matching.
  for (const plat::Paper& p : plat::paperTable())
    if (p.name.starts_with(name)) return p.code;
  return 0;
}

}  // namespace

const std::vector<std::string>& LabelOptionsLogic::orientations() {
  static const std::vector<std::string> rows = {"Automatic", "Portrait", "Landscape"};
  return rows;
}

const std::vector<PaperEntry>& LabelOptionsLogic::papers() {
  static const std::vector<PaperEntry> rows = {{"Letter", paperCode("Letter:")}, {"Legal", paperCode("Legal:")}};
  return rows;
}

bool LabelOptionsLogic::locked() const { return request_ && model::partLocked(*request_, "LockOutput"); }

void LabelOptionsLogic::Requery(std::shared_ptr<model::orequest> request) {
  if (!request) return;
  request_ = std::move(request);
  if (templates.empty()) templates = model::collectionNames(request_->oKelvane(), "Styles");
  style = -1;
  const std::string wanted = rt::chars::upper(trimmed(request_->text("Style")));
  for (size_t i = 0; i < templates.size() && !wanted.empty(); ++i)
    if (rt::chars::upper(trimmed(templates[i])) == wanted) {
      style = static_cast<int>(i);
      break;
    }
  const double o = request_->number("Orientation");
  // Only the whole numbers 0, 1 and 2 are rows; 1.5 or 7 gives -1, which leaves the stored value
  // untouched.
  orientation = o >= 0 && o <= 2 && o == static_cast<int>(o) ? static_cast<int>(o) : -1;
  const double code = request_->number("PaperSize");
  paper = -1;
  // This preselected row is written by the next ApplyChanges, even when the user changed another
  // list.
  if (code < 1) paper = 0;  // no paper yet: Letter
  for (size_t i = 0; i < papers().size(); ++i)
    if (code == papers()[i].code) paper = static_cast<int>(i);
}

void LabelOptionsLogic::chooseTemplate(int row) {
  style = row >= 0 && row < static_cast<int>(templates.size()) ? row : -1;
  ApplyChanges();
}

void LabelOptionsLogic::chooseOrientation(int row) {
  orientation = row >= 0 && row < static_cast<int>(orientations().size()) ? row : -1;
  ApplyChanges();
}

void LabelOptionsLogic::choosePaper(int row) {
  paper = row >= 0 && row < static_cast<int>(papers().size()) ? row : -1;
  ApplyChanges();
}

void LabelOptionsLogic::ApplyChanges() {
  if (!request_ || locked()) return;
  if (style >= 0) request_->setStyle(rt::Value::text(templates[static_cast<size_t>(style)]));
  if (orientation >= 0) request_->set("Orientation", rt::Value::number(orientation));
  if (paper >= 0) request_->set("PaperSize", rt::Value::number(papers()[static_cast<size_t>(paper)].code));
  if (windowChanged) windowChanged();
}

}  // namespace workbench
