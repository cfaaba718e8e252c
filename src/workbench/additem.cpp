/*
 * Adds a data item to a request's columns after two checks, one for memo items and one for the
 * page width. addDataItem looks the item up, refuses or measures it, lets placeOverflow settle
 * where an overflowing column goes, and then adds the column and the items associated with it.
 * Both checks come before the column is added, so a stopped call leaves the columns as they were.
 * The second-line switch is passed by reference, so a "LINE2" answer for one item also holds for
 * the next.
 */
#include "workbench/additem.h"

#include <algorithm>

#include "model/crqstitem.h"
#include "model/lineitems.h"
#include "model/odataitem.h"
#include "model/orequest.h"
#include "shell/msgsvc.h"
#include "shell/text.h"
#include "ui/wrapperforms.h"
#include "workbench/vxrepset.h"

namespace workbench {
namespace {

constexpr const char* kMemoKey = "No Grouping for Memo Fields";
constexpr const char* kMemoText = "Sorry but you cannot use memo fields for summary or cross-tab requests.";

// Ignores case; an empty start matches every text.
bool beginsWith(const std::string& text, std::string_view start) {
  return shell::text::upper(text).rfind(shell::text::upper(std::string(start)), 0) == 0;
}

bool isMemo(const rt::ObjectRef& item) {
  const std::string type = shell::text::upper(std::string(shell::text::trimAll(model::textProperty(item, "FieldType"))));
  return type == "MEMO" || type == "M";
}

}  // namespace

Placement placeOverflow(model::orequest& request, bool& autoSecondLine, const OversizedQuestion& ask,
                        std::string_view askedFor) {
  if (autoSecondLine) return Placement::Line2;
  if (!beginsWith(request.text("OutputType"), askedFor) || request.flag("FitToPage") ||
      request.number("Orientation") == 2)
    return Placement::Line1;
  const rt::Value answer = ask ? ask(request.shared_from_this()) : rt::Value();
  // With no callback, a null answer or one that is not text, the column is cancelled rather than
  // placed.
  const std::string said = answer.isText() && !answer.isNull() ? shell::text::upper(answer.asString()) : "CANCEL";
  if (said.find("CANCEL") != std::string::npos) return Placement::Cancelled;
  // The words are looked for independently, so an answer holding both AUTOSIZE and LINE2 sets
  // FitToPage and also turns the switch on.
  if (said.find("AUTOSIZE") != std::string::npos) request.set("FitToPage", rt::Value::logical(true));
  if (said.find("LANDSCAPE") != std::string::npos) request.set("Orientation", rt::Value::number(2));
  if (said.find("LINE2") != std::string::npos) {
    autoSecondLine = true;
    return Placement::Line2;
  }
  return Placement::Line1;
}

OversizedQuestion oversizedDialog() {
  return [](const rt::ObjectRef& request) { return rt::Value::text(ui::vxoversized(request)); };
}

AddedItem addDataItem(model::orequest& request, bool& autoSecondLine, const std::string& name,
                      const std::string& calculation, const OversizedQuestion& ask) {
  AddedItem out;
  auto columns = request.columns();
  if (!columns) return out;
  // An item that is not found skips both checks and is still handed to additem below.
  const rt::ObjectRef found = model::findItemIn(request.oKelvane(), name);
  if (found && isMemo(found) &&
      (beginsWith(request.text("RequestType"), "Summary") || beginsWith(request.text("RequestType"), "Cross"))) {
    shell::msgsvcverify(kMemoKey, "OK", kMemoText);
    shell::msgsvc(rt::Value::text(kMemoKey));
    out.stopped = true;
    return out;
  }
  Placement placement = Placement::Line1;
  if (auto item = std::dynamic_pointer_cast<model::odataitem>(found)) {
    request.getpapersize();
    const double needed = request.number("PageUsedSpace") + item->getestimatedstylewidth(request.text("Style"));
    // 90 used plus an estimated 15 against a total of 100 goes to placeOverflow; a sum of exactly
    // 100 does not.
    if (needed > request.number("PageTotalSpace")) placement = placeOverflow(request, autoSecondLine, ask);
  }
  if (placement == Placement::Cancelled) {
    out.stopped = true;
    return out;
  }
  if (!columns->additem(name, false, calculation)) return out;
  out.added = true;
  // The new column is taken to be the last one, and its position is the count itself, not the
  // count less one.
  if (auto column = columns->column(columns->Count())) {
    if (beginsWith(calculation, "Distinct") && column->number("ReportWidth") < 15)
      column->setProperty("ReportWidth", rt::Value::number(15));
    if (placement == Placement::Line2) column->setProperty("Line2", rt::Value::logical(true));
  }
  if (found) {
    if (auto associated = std::dynamic_pointer_cast<model::namelist>(model::objectProperty(found, "AssociatedItems")))
      for (const model::namelist::Entry& e : associated->entries()) {
        // Associated items go in as plain columns, with no calculation and no width check of their
        // own.
        columns->additem(e.name);
        out.hadAssociatedItems = true;
      }
  }
  return out;
}

AddedItem addDataItem(vxrepset& formSet, const std::string& name, const std::string& calculation,
                      const OversizedQuestion& ask) {
  if (!formSet.oRequest) return {};
  return addDataItem(*formSet.oRequest, formSet.AutoSecondLine, name, calculation, ask);
}

}  // namespace workbench
