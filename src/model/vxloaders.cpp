// The application object's loaders of its collections, its view list, the filter operators of each data
// type and its fixed lists.

#include <algorithm>

#include "model/codes.h"
#include "model/groups.h"
#include "model/keepselection.h"
#include "model/odataitem.h"
#include "model/styles.h"
#include "model/syscollections.h"
#include "model/textrules.h"
#include "model/vxapplication.h"
#include "runtime/expr/chars.h"
#include "runtime/session/session.h"
#include "shell/handlers.h"

namespace model {

namespace {

using rt::chars::trim;
using rt::chars::upper;

// The sort key of a data item: its sort prefix without trailing blanks and its name, in capitals, 36 wide.
constexpr const char* kItemSortKey = "PADR(UPPER(RTRIM(rdi_srtprf)+rdi_name), 36) AS srtkey";
// Shown when loadgroups finds the folder table closed and cannot open it.
constexpr const char* kGroupsMissing = "Groups File could not be found. Please contact support.";
constexpr int kUserError = 1098;

// An alias can be known to the session while its work area holds no table, so both are checked.
bool isOpen(std::string_view alias) {
  rt::WorkArea* a = rt::session().find(alias);
  return a && a->used();
}

// A collection made anew over its alias; row 1 becomes the selected row without making its object.
template <class T>
std::shared_ptr<T> fresh(std::string_view alias, const rt::ObjectRef& app) {
  // The collection is only built and bound to its alias here; the caller stores it with
  // addProperty, and until then the property keeps the earlier collection.
  auto c = std::make_shared<T>();
  c->Init(std::string(alias), app);
  return c;
}
void markFirst(vkelinfo& c) {
  // An empty collection has no row 1, so its Index stays as Init and the load left it.
  if (c.Count() > 0) c.setProperty("Index", numberValue(1));
}

// One empty element.
rt::Array emptyList() {
  // One empty text stands for "no entries": addview overwrites it and viewcount_access counts it
  // as 0, so a list must not start with zero elements.
  rt::Array a(1, 0);
  a.at(1) = rt::Value::text("");
  return a;
}

// Finds a delimiter from a position, in any letter case.
size_t findDelimiter(std::string_view text, std::string_view delimiter, size_t from) {
  if (from > text.size()) return std::string_view::npos;
  // The position found in the capitals copy is used on the original text, so this relies on upper
  // keeping the length.
  std::string t = upper(text), d = upper(delimiter);
  return t.find(d, from);
}

}  // namespace

// Gives a null object for a property that was not added yet, so getrequests, getitems and getjoins
// can be called before their load.
rt::Value vxapplication::property(std::string_view name) const {
  const rt::Value* v = findAdded(name);
  return v ? *v : nullObject();
}

// The new collection replaces the old one under Requests only after it is filled and its first row
// selected.
void vxapplication::loadrequests() {
  auto requests = fresh<vorequest>("_VXREQS", shared_from_this());
  requests->load();
  markFirst(*requests);
  addProperty("Requests", rt::Value::object(requests));
}

void vxapplication::loaditems() {
  if (!isOpen("_VXITEMS")) openvxfile("ITEMS");
  auto items = fresh<vodataitems>("_VXITEMS", shared_from_this());
  addProperty("DataItems", rt::Value::object(items));
  x_axis = emptyList();
  y_axis = emptyList();
  x_calc = emptyList();
  // The second argument is the position of srtkey in the column list: 4 here, 2 in the cross-tab
  // query below. Adding a column before it means changing that number too.
  items->loadInfo(std::string("rdi_name, rdi_fldnam, rdi_rptexp, ") + kItemSortKey, "4");
  // The cross-tab lists leave out the items that serve only as filters.
  auto list = [&](const char* flag) {
    // The flag field is itself the condition, so "rdi_xtaxis" gives "rdi_xtaxis AND rdi_filter <>
    // 'O'".
    std::string filter = std::string(flag) + " AND rdi_filter <> 'O'";
    // No rows and a negative result both end as the one-element empty list, so aRetList is read
    // only after a query that found something.
    if (items->GetList(std::string("rdi_name, ") + kItemSortKey, "2", filter) <= 0) return emptyList();
    return items->aRetList();
  };
  x_axis = list("rdi_xtaxis");
  // Both axes offer the same items, so one query serves them.
  y_axis = x_axis;
  x_calc = list("rdi_xtcalc");
  if (items->Count() > 0) {
    rt::WorkArea* area = rt::session().find("_VXITEMS");
    int field = area ? area->table().fieldIndex("rdi_name") : -1;
    // The name length comes from the open table's own structure, so a table with a wider rdi_name
    // needs no change here. It stays untouched when there are no items or the field is missing.
    if (field >= 0) items->DataItemLength = area->table().fields()[static_cast<size_t>(field)].width;
  }
  markFirst(*items);
}

void vxapplication::loadstyles() {
  auto styles = fresh<vostyles>("_VXSTYLES", shared_from_this());
  styles->load();
  markFirst(*styles);
  addProperty("Styles", rt::Value::object(styles));
}

bool vxapplication::loadgroups() {
  // A folder table that is already open is used as it is. When opening fails, the Groups property
  // of an earlier load stays in place.
  if (!isOpen("_VXGRPS") && openvxfile("GROUPS") != code::Ok) {
    shell::vxerroru(kUserError, kGroupsMissing, "LOADGROUPS", 0);
    return false;
  }
  auto groups = fresh<vogroups>("_VXGRPS", shared_from_this());
  // There is no markFirst here as in the other loaders; the selection is whatever the collection's
  // own loadgroups leaves.
  groups->loadgroups();
  addProperty("Groups", rt::Value::object(groups));
  return true;
}

void vxapplication::loadlabels() {
  // Returning here keeps the Labels property of an earlier load, if there was one.
  if (!isOpen("LABELS")) return;
  auto labels = fresh<volabels>("LABELS", shared_from_this());
  labels->load();
  markFirst(*labels);
  addProperty("Labels", rt::Value::object(labels));
}

void vxapplication::loadscheduler() {
  if (!isOpen("VXQUEUE")) return;
  auto queue = fresh<vxschedules>("VXQUEUE", shared_from_this());
  queue->load();
  markFirst(*queue);
  addProperty("Scheduler", rt::Value::object(queue));
}

std::string vxapplication::getfiltervalues(std::string_view typeArg) {
  return odataitem::setfilters(std::string(typeArg));
}

// Collects names in table order through addview, which drops duplicates, then sorts them into a
// new array.
void vxapplication::loadviews() {
  aViews = emptyList();
  KeepSelection keep;
  for (auto [alias, field] : {std::pair{"_VXITEMS", "rdi_views"}, std::pair{"_VXJOINS", "join_views"}}) {
    rt::WorkArea* area = rt::session().find(alias);
    // A closed table or one without the view field is passed over, so the other table still
    // supplies its names.
    if (!area || !area->used() || area->table().fieldIndex(field) < 0) continue;
    rt::session().select(area->number());  // the set's row filter reads the table's own fields
    for (area->goTop(); !area->eof(); area->skip(1)) {
      rt::Value v = area->get(field);
      if (v.isText() && !v.isNull() && !trim(v.asString()).empty()) addview(v.asString());
    }
    // The scan ends past the last row; this puts the table back on its first one.
    area->goTop();
  }
  std::vector<std::string> names;
  for (size_t i = 1; i <= aViews.size(); ++i)
    if (aViews.at(i).isText() && !aViews.at(i).asString().empty()) names.push_back(aViews.at(i).asString());
  // Strings compare byte by byte, so capitals sort before small letters: "Zeta" comes before
  // "alpha".
  std::sort(names.begin(), names.end());
  // With no names aViews keeps its single empty element, the form viewcount_access reports as 0.
  if (names.empty()) return;
  aViews = rt::Array(names.size(), 0);
  // The vector counts from 0 and rt::Array from 1.
  for (size_t i = 0; i < names.size(); ++i) aViews.at(i + 1) = rt::Value::text(names[i]);
}

// Starting from the empty list, "Sales, HR,, Sales" puts Sales in the empty element, appends HR,
// skips the blank name and finds the second Sales already held. Names compare with case, so
// "sales" would be added as another name.
void vxapplication::addview(std::string_view listArg) {
  std::string list(trim(listArg));
  while (!list.empty()) {
    // parselist shortens the list on each pass, even for a blank name, and that is what ends the
    // loop.
    std::string name(trim(parselist(list)));
    if (name.empty()) continue;
    bool held = false, placeholder = aViews.size() == 1 && aViews.at(1).isText() && aViews.at(1).asString().empty();
    for (size_t i = 1; i <= aViews.size() && !placeholder; ++i)
      held = held || (aViews.at(i).isText() && aViews.at(i).asString() == name);
    if (held) continue;
    if (placeholder) {
      aViews.at(1) = rt::Value::text(name);
      continue;
    }
    // Growing means a new array one element longer with the old names copied over.
    rt::Array grown(aViews.size() + 1, 0);
    for (size_t i = 1; i <= aViews.size(); ++i) grown.at(i) = aViews.at(i);
    grown.at(aViews.size() + 1) = rt::Value::text(name);
    aViews = std::move(grown);
  }
}

// In "a,b",c with the double quotes part of the text, the first comma is at 2, inside the section
// from 0 to 4. The search goes on from 5 and finds the comma there, which is returned.
size_t vxapplication::embedded(char quote, std::string_view text, size_t position, std::string_view delimiter) {
  char close = quote == '[' ? ']' : quote;
  size_t from = 0;
  while (position != std::string_view::npos) {
    size_t open = text.find(quote, from);
    // A section that opens after the delimiter cannot enclose it, so the position stands.
    if (open == std::string_view::npos || open > position) break;
    size_t end = text.find(close, open + 1);
    if (end == std::string_view::npos) break;  // an unclosed quote protects nothing
    if (end > position) position = findDelimiter(text, delimiter, end + 1);
    // Going on behind the closing mark keeps it from being read as the opening of another section.
    from = end + 1;
  }
  return position;
}

std::string vxapplication::parselist(std::string& list, std::string_view delimiterArg) {
  std::string delimiter = delimiterArg.empty() ? std::string(",") : std::string(delimiterArg);
  size_t at = findDelimiter(list, delimiter, 0);
  // Each kind of quote starts from the position the one before it left.
  for (char quote : {'"', '\'', '['}) at = embedded(quote, list, at, delimiter);
  std::string element;
  if (at == std::string::npos) {
    element = std::move(list);
    // A moved-from string has unspecified contents, and addview loops until the list is empty, so
    // it is cleared explicitly.
    list.clear();
  } else {
    element = list.substr(0, at);
    // Skips the whole delimiter, which may be longer than one character. Quote marks stay in the
    // element.
    list = list.substr(at + delimiter.size());
  }
  return element;
}

double vxapplication::viewcount_access() const {
  if (aViews.size() == 0) return 0;
  // A single element that is not text also counts as no views.
  if (aViews.size() == 1 && (!aViews.at(1).isText() || aViews.at(1).asString().empty())) return 0;
  return static_cast<double>(aViews.size());
}

void vxapplication::fillreserved() {
  static const char* const words[] = {"DIST",   "ALL",   "UNION",   "SELECT", "TOP",     "DISTINCT", "FROM",
                                      "INTO",   "PRINTER", "FILE",  "SCREEN", "GROUP",   "HAVING",   "NOWAIT",
                                      "PREFERENCE", "NOCONSOLE", "PLAIN", "ORDER", "DESC"};
  // The size follows the word table, so a new word needs only an entry there; the same holds for
  // the papers below.
  aReserved = rt::Array(std::size(words), 0);
  for (size_t i = 0; i < std::size(words); ++i) aReserved.at(i + 1) = rt::Value::text(words[i]);
}

void vxapplication::loadpapers() {
  static const char* const papers[] = {"Letter", "Legal", "A4", "A3"};
  aPapers = rt::Array(std::size(papers), 0);
  for (size_t i = 0; i < std::size(papers); ++i) aPapers.at(i + 1) = rt::Value::text(papers[i]);
}

// Runs a loader operation called by name. A name it does not know gives false with result
// untouched; operations without a value of their own give true.
bool vxapplication::loaderMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) {
  auto done = [&] { result = rt::Value::logical(true); };
  struct Loader {
    const char* name;
    void (vxapplication::*run)();
  };
  static const Loader loaders[] = {{"loadrequests", &vxapplication::loadrequests},
                                   {"loaditems", &vxapplication::loaditems},
                                   {"loadstyles", &vxapplication::loadstyles},
                                   {"loadlabels", &vxapplication::loadlabels},
                                   {"loadscheduler", &vxapplication::loadscheduler},
                                   {"loadviews", &vxapplication::loadviews}};
  for (const Loader& l : loaders)
    if (isName(name, l.name)) {
      (this->*l.run)();
      done();
      return true;
    }
  // Kept out of the table above because its own success or failure is the result.
  if (isName(name, "loadgroups"))
    result = rt::Value::logical(loadgroups());
  else if (isName(name, "getrequests"))
    result = getrequests();
  else if (isName(name, "getitems"))
    result = getitems();
  else if (isName(name, "getjoins"))
    result = getjoins();
  else if (isName(name, "getfiltervalues"))
    result = rt::Value::text(getfiltervalues(textArg(args, 0)));
  else if (isName(name, "addview")) {
    addview(textArg(args, 0));
    done();
  } else if (isName(name, "parselist")) {
    // The cut is made on a local copy, so a caller by name gets the first element while its own
    // list keeps its text.
    std::string list = textArg(args, 0);
    result = rt::Value::text(parselist(list, textArg(args, 1)));
  } else if (isName(name, "viewcount_access"))
    result = numberValue(viewcount_access());
  else
    return false;
  return true;
}

}  // namespace model
