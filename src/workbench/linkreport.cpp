/*
 * Finds the requests that can serve as a linked report for a data item and writes the chosen link
 * into the parent's columns. pickerRows offers the choices and preselectedKey picks the starting
 * row. The chosen key comes back to applyPickedLink, which for a new request runs
 * createChildRequest first and then hands the link to linkColumns. Data item names are compared
 * trimmed and with their case, links without regard to case.
 */
#include "workbench/linkreport.h"

#include "editor/vxvalnam.h"
#include "model/crqstfilter.h"
#include "model/crqstfltline.h"
#include "model/crqstitem.h"
#include "model/crqstsorts.h"
#include "model/lineitems.h"
#include "model/syscollections.h"
#include "runtime/expr/chars.h"
#include "runtime/session/session.h"
#include "shell/text.h"
#include "workbench/reqprops.h"

namespace workbench {

namespace {

std::string trimmed(std::string_view s) { return std::string(shell::text::trimAll(s)); }

// A character that arrives as more than one byte is refused whole, so childRequestName puts a
// single underscore in its place.
bool nameChar(std::string_view ch) {
  if (ch.size() != 1) return false;
  const char c = ch[0];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The request collection of the application, or nullptr.
std::shared_ptr<model::vorequest> requestsOf(const rt::ObjectRef& app) {
  return std::dynamic_pointer_cast<model::vorequest>(model::objectProperty(app, "Requests"));
}

// Looks in the work area of the request table. When that area is missing or not in use, every name
// counts as free and childRequestName returns its first candidate unnumbered.
bool nameTaken(const std::string& name) {
  rt::WorkArea* area = rt::session().find(model::kRequestAlias);
  return area && area->used() && model::rowNamed(*area, name) != 0;
}

}  // namespace

bool asksForItem(const model::orequest& request, const std::string& item) {
  const std::string wanted = trimmed(item);
  if (auto filters = request.filters()) {
    for (const rt::ObjectRef& l : filters->lines()) {
      auto line = std::dynamic_pointer_cast<model::crqstfltline>(l);
      if (line && line->runtime() && trimmed(line->dataItemName()) == wanted) return true;
    }
  }
  return false;
}

bool showsItem(const model::orequest& request, const std::string& item) {
  const std::string wanted = trimmed(item);
  if (auto columns = request.columns())
    for (const rt::ObjectRef& column : columns->lines())
      if (trimmed(model::textProperty(column, "DataItemName")) == wanted) return true;
  return false;
}

std::vector<PickerRow> pickerRows(const rt::ObjectRef& app, const std::string& item, bool include) {
  std::vector<PickerRow> rows{{kNoLinkKey, "None", "", "", ""}, {kNewRequestKey, "Create a new request", "", "", ""}};
  auto requests = requestsOf(app);
  if (!requests) return rows;
  // Going through the collection selects each request in turn; the selection is put back afterwards.
  const size_t former = requests->GetIndex();
  for (size_t n = 1; n <= requests->Count(); ++n) {
    auto request = std::dynamic_pointer_cast<model::orequest>(requests->GetItem(n));
    if (!request) continue;
    const bool asks = asksForItem(*request, item);
    // With include, only requests that ask for the item pass; without it, only those that show the
    // item and do not ask for it. A request that does both is therefore listed only under include,
    // and one that does neither is not listed at all.
    if (include ? !asks : asks || !showsItem(*request, item)) continue;
    const std::string name = trimmed(request->text("RequestName"));
    rows.push_back({name, name, trimmed(request->text("Description")), "", ""});
  }
  if (former >= 1) requests->SetIndex(former);
  return rows;
}

// The search starts at index 2, past the two fixed rows, and returns the row's own spelling of the
// key. A link to a request that is not among the rows falls back to "None", and confirming that
// row through applyPickedLink clears the link.
std::string preselectedKey(const std::vector<PickerRow>& rows, const std::string& currentLink, bool include) {
  const std::string link = trimmed(currentLink);
  if (include && !link.empty())
    for (size_t i = 2; i < rows.size(); ++i)
      if (shell::text::upper(rows[i].key) == shell::text::upper(link)) return rows[i].key;
  return kNoLinkKey;
}

int linkColumns(model::orequest& parent, const std::string& item, const std::string& link) {
  int linked = 0;
  const std::string wanted = trimmed(item);
  if (auto columns = parent.columns()) {
    for (const rt::ObjectRef& column : columns->lines()) {
      if (trimmed(model::textProperty(column, "DataItemName")) != wanted) continue;
      column->setProperty("LinkedReport", rt::Value::text(link));
      ++linked;
    }
  }
  return linked;
}

std::string childRequestName(const std::string& item) {
  std::string base = "L_";
  rt::chars::forEach(trimmed(item), [&](std::string_view ch) { base += nameChar(ch) ? std::string(ch) : "_"; });
  base = shell::text::upper(base);
  const size_t width = editor::requestNameWidth();
  std::string name = base.substr(0, width);
  // A running number at the end keeps an existing request of the name as it is.
  for (int number = 1; nameTaken(name); ++number) {
    // Each candidate is cut from the full base, so the number takes the place of the last
    // characters when the name would be too long. With a width of 10, "Sale Date" gives the base
    // L_SALE_DATE and first L_SALE_DAT; if that is taken, L_SALE_DA1 follows, and number 10 gives
    // L_SALE_D10.
    const std::string digits = std::to_string(number);
    name = base.substr(0, width > digits.size() ? width - digits.size() : 0) + digits;
  }
  return name;
}

ChildRequest createChildRequest(const model::orequest& parent, const std::string& item) {
  ChildRequest result;
  const std::string itemName = trimmed(item);
  std::string name = childRequestName(itemName);
  if (!requestNameRules(name)) return result;
  result.name = trimmed(name);

  const rt::ObjectRef app = parent.oKelvane();
  std::shared_ptr<model::orequest> child;
  auto requests = requestsOf(app);
  if (requests) {
    const rt::Value made = requests->AddItem("");
    if (made.type() == rt::Type::Object) child = std::dynamic_pointer_cast<model::orequest>(made.asObject());
  }
  if (!child) {
    child = std::make_shared<model::orequest>();
    child->Init(true, app);
  }
  // A new request starts from the current request values, which are the parent's while it is edited:
  // the child takes none of its filters or sorts.
  for (model::crqstcollections* lines :
       std::initializer_list<model::crqstcollections*>{child->filters().get(), child->groupFilters().get(),
                                                        child->sorts().get()})
    while (lines && lines->Count() > 0) lines->removeAt(lines->Count());
  child->set("RequestName", rt::Value::text(result.name));
  child->set("Description", rt::Value::text("Linked Report for " + itemName));
  child->columns()->additem(itemName);
  // The last argument makes this a run-time line, which is what asksForItem looks for, so the new
  // request qualifies for the picker under include.
  child->filters()->additem(itemName, "Is", "Like", "", true);
  // The message is never empty on this path. applyPickedLink relies on that to tell a failed save,
  // which it reports, from a name refused by requestNameRules.
  if (!child->Update()) {
    result.message = child->cErrorMsg.empty() ? "the request table could not be written" : child->cErrorMsg;
    return result;
  }
  result.created = true;
  result.name = trimmed(child->text("RequestName"));
  // The collection lists the new request from now on.
  if (requests) requests->load();
  return result;
}

bool applyPickedLink(model::orequest& parent, const std::string& item, const std::string& key) {
  // Tested before anything is created, so a parent with no column to link does not leave a stored
  // child request behind.
  if (!showsItem(parent, item)) return true;
  std::string link = key;
  if (key == kNoLinkKey) {
    link.clear();
  } else if (key == kNewRequestKey) {
    const ChildRequest child = createChildRequest(parent, item);
    if (!child.created) {
      if (!child.message.empty()) reportNotUpdated(child.message);
      return false;
    }
    link = child.name;
  }
  linkColumns(parent, item, link);
  return true;
}

}  // namespace workbench
