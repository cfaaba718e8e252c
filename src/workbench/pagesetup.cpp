#include "workbench/pagesetup.h"

#include <algorithm>

#include "model/orequest.h"
#include "model/partlock.h"
#include "workbench/panelhost.h"

namespace workbench {

namespace {

// A whole number of the request; -1 for anything else.
int wholeNumber(const rt::Value& v) {
  if (!v.isNumeric() || v.isNull()) return -1;
  const double d = v.asNumber();
  return d == static_cast<int>(d) ? static_cast<int>(d) : -1;
}

}  // namespace

const std::vector<std::string>& PageSetupLogic::spacings() {
  static const std::vector<std::string> list{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
  return list;
}

const std::vector<std::string>& PageSetupLogic::orientations() {
  static const std::vector<std::string> list{"Portrait", "Landscape"};
  return list;
}

int PageSetupLogic::nearestSpacing(int typed) { return std::clamp(typed, 1, 10) - 1; }

void PageSetupLogic::Requery(std::shared_ptr<model::orequest> request, const PanelHost* window) {
  if (!request) return;
  request_ = std::move(request);
  locked_ = model::partLocked(*request_, "LockOutput");
  const int columns = wholeNumber(request_->value("ColumnSpacing"));
  spacing = columns >= 1 && columns <= 10 ? columns - 1 : -1;
  // 0 (automatic), and any code the list has not, leave the list without a selection.
  const int paper = wholeNumber(request_->value("Orientation"));
  orientation = paper == 1 || paper == 2 ? paper - 1 : -1;
  indent = request_->flag("IndentGroups");
  autoSize = request_->flag("FitToPage");
  secondLine = window && window->AutoSecondLine();
}

void PageSetupLogic::ApplyChanges(PanelHost* window) {
  if (!request_ || locked_) return;
  if (spacing >= 0) request_->set("ColumnSpacing", rt::Value::number(spacing + 1));
  // A stored code the list has not stays until the user picks an orientation.
  const int stored = wholeNumber(request_->value("Orientation"));
  if (orientation >= 0 || stored == 0 || stored == 1 || stored == 2)
    request_->set("Orientation", rt::Value::number(orientation + 1));
  request_->set("IndentGroups", rt::Value::logical(indent));
  request_->set("FitToPage", rt::Value::logical(autoSize));
  if (window) window->setAutoSecondLine(secondLine);
}

}  // namespace workbench
