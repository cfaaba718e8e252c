/*
 * Adds dropped data items to the request and asks the custom layout question. Both the drop and
 * the menu offer depend on the LockDataItems lock.
 */
#include "workbench/detailband.h"

#include "model/crqstitem.h"
#include "model/orequest.h"
#include "model/partlock.h"
#include "model/textrules.h"
#include "shell/msgsvc.h"
#include "shell/prompts.h"
#include "workbench/reqprops.h"

namespace workbench {
namespace {

constexpr const char* kLayoutKey = "You have chosen to use a forei";
constexpr const char* kLayoutText =
    "You have chosen to use a foreign (custom) layout for this %C1% output.|Changes made here may not show "
    "in that layout.";

}  // namespace

bool detailEditable(const model::orequest& request) { return !model::partLocked(request, "LockDataItems"); }

bool offersNewDataItem(const model::orequest& request) {
  return detailEditable(request) && rightInForce(request, "AccessDataItems");
}

int dropDataItems(model::orequest& request, bool& autoSecondLine, const std::vector<std::string>& names,
                  bool leftHalf, const OversizedQuestion& ask) {
  auto columns = request.columns();
  if (!columns || !detailEditable(request)) return 0;
  int added = 0;
  for (const std::string& name : names) {
    if (model::trimmedRight(name).empty()) continue;
    // The position the new column will have at the end. With three columns and two names dropped
    // on the left half, the first is added at 4 and moved to 1, the second at 5 and moved to 2,
    // which keeps their order.
    const size_t at = columns->Count() + 1;
    if (!addDataItem(request, autoSecondLine, name, {}, ask).added) break;
    ++added;
    if (leftHalf) columns->moveitem(rt::Value::number(static_cast<double>(at)), rt::Value::number(added));
  }
  return added;
}

bool passLayoutWarning(model::orequest& request) {
  if (model::trimmedRight(request.text("Layout")).empty() || request.flag("lIgnoreLayoutWarning")) return true;
  // Set before asking, so a later call passes without a question even if this one is cancelled.
  request.set("lIgnoreLayoutWarning", rt::Value::logical(true));
  shell::msgsvcverify(kLayoutKey, "Continue;Explain;Cancel", kLayoutText, "EXCLAM.BMP");
  const rt::Value answer = shell::msgsvc(rt::Value::text(kLayoutKey), rt::Value::text(request.text("RequestType")));
  // The answer may be a button number or a caption; both become 1 for Continue, 2 for Explain and
  // 3 for Cancel, and an answer of another kind counts as Continue.
  const double n = answer.isNumeric() ? answer.asNumber()
                   : answer.isText()  ? (model::sameName(answer.asString(), "Explain") ? 2
                                         : model::sameName(answer.asString(), "Cancel") ? 3
                                                                                         : 1)
                                      : 1;
  if (n == 2) shell::vxexplan(5);
  return n != 3;
}

}  // namespace workbench
