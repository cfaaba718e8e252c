/*
 * Decides which summary buttons a request offers for a selected data item. The fixed button table
 * and the enabled states share one index order, so a position in one means the same button in the
 * other. The states depend on the owner's lock, the item's type in the dictionary and the
 * calculations already on the request's columns.
 */
#include "workbench/sumbuttons.h"

#include "model/crqstitem.h"
#include "model/lineitems.h"
#include "model/partlock.h"
#include "shell/text.h"

namespace workbench {

namespace {

bool beginsWith(const std::string& text, std::string_view start) {
  return shell::text::upper(text).rfind(shell::text::upper(start), 0) == 0;
}

// Whether a column of the request has a calculation beginning with `start`.
bool hasCalculation(const model::orequest& request, std::string_view start) {
  // Columns are numbered from 1, and a request without a column collection counts as having no
  // calculation.
  if (!request.columns()) return false;
  for (size_t n = 1; n <= request.columns()->Count(); ++n)
    if (auto c = request.columns()->column(n); c && beginsWith(c->text("Calculation"), start)) return true;
  return false;
}

}  // namespace

const std::array<SumButton, kSumButtons>& sumButtons() {
  // The rows must stay in SumButtonIndex order, since sumButtonStates sets its flags by those
  // constants.
  static const std::array<SumButton, kSumButtons> buttons = {{
      {"cmdCount", "# of Items", "number of records included within each group (i.e. a record count)", 1110, "Count",
       "Item Count"},
      {"cmdSum", "Sum", "Totals the value of the selected data item", 1105, "Sum", nullptr},
      {"cmdAvg", "Average", "Averages the value", 1106, "Avg", nullptr},
      {"cmdMin", "Min", "Shows the lowest value or date ", 1107, "Min", nullptr},
      {"cmdMax", "Max", "Shows the greatest value or date", 1108, "Max", nullptr},
      {"cmdDistCount", "# of Values", "number of different values for this item contained within each group", 1109,
       "Distinct Count", nullptr},
  }};
  return buttons;
}

std::array<bool, kSumButtons> sumButtonStates(const model::orequest& request, const std::string& itemArg) {
  std::array<bool, kSumButtons> on{};
  if (model::partLocked(request, "LockDataItems")) return on;
  const std::string item(shell::text::trimAll(itemArg));
  std::string type;
  // An item the dictionary lacks leaves the type empty, which rules out Min, Max, Sum and Average
  // but not "# of Values".
  if (!item.empty())
    if (rt::ObjectRef found = model::findItemIn(request.oKelvane(), item))
      type = std::string(shell::text::trimAll(model::textProperty(found, "FieldType")));
  const bool number = type == "Number", date = type == "Date";
  on[kMin] = on[kMax] = number || date;
  on[kSum] = on[kAvg] = number;
  on[kDistinct] = !item.empty() && !hasCalculation(request, "Distinct");
  // "Distinct Count" does not begin with "Count", so a distinct count column leaves this button
  // enabled.
  on[kCount] = !hasCalculation(request, "Count");
  return on;
}

}  // namespace workbench
