#pragma once
// What the linked-report dialog decides, without a window: the rows of its request picker, the columns of
// the parent request that show the chosen data item, and the child request it creates. Qt-free.
//
// A column's link names a child request: on the finished report the column's values run that request.
// A child suits the link when it asks, at run time, for a value of the column's data item.

#include <memory>
#include <string>
#include <vector>

#include "model/orequest.h"

namespace workbench {

// The keys of the picker's two fixed rows. Request names hold only letters, digits and underscores, so no
// request can take them.
inline constexpr const char* kNoLinkKey = "*NONE*";
inline constexpr const char* kNewRequestKey = "*NEWREQUEST*";

struct PickerRow {
  std::string key, text, description, third, fourth;
};

// Whether one of the request's filter lines is asked at run time on the data item (names compared
// trimmed and whole).
bool asksForItem(const model::orequest& request, const std::string& item);
// Whether one of the request's columns shows the data item.
bool showsItem(const model::orequest& request, const std::string& item);

// The picker's rows: "None", "Create a new request", then the requests of the application's Requests
// in their order, each once. `include`: those that ask for the item at run time; otherwise those that show
// it without asking for it (the parent request among them).
std::vector<PickerRow> pickerRows(const rt::ObjectRef& app, const std::string& item, bool include);
// The key of the row to select: the current link's row under `include`, else "None".
std::string preselectedKey(const std::vector<PickerRow>& rows, const std::string& currentLink, bool include);

// Sets the link of every column of the parent that shows the item; the number of such columns.
int linkColumns(model::orequest& parent, const std::string& item, const std::string& link);

// The name a new child request of the item gets: "L_" and the item's name, every character but letters,
// digits and underscores made "_", in capitals, cut to the request-name width; when a stored request has
// that name, the first free one with a running number at its end.
std::string childRequestName(const std::string& item);

struct ChildRequest {
  bool created = false;
  std::string name;     // the stored name; the link
  std::string message;  // why the save failed (the request's cErrorMsg); empty when the name was refused
};
// Creates and stores the child request of the item for the parent's application: one column on the item
// and one filter line on it ("Is", "Like", no value) asked at run time. A name the request-name rules
// refuse creates nothing (the rules have said why).
ChildRequest createChildRequest(const model::orequest& parent, const std::string& item);

// What OK does with the picker's selected key: the empty link for "None", a new child request for
// "Create a new request", else the chosen request. False (nothing linked, the dialog stays open) when the
// child could not be made; a failed save has been reported. A parent without a column of the item is
// left as it is.
bool applyPickedLink(model::orequest& parent, const std::string& item, const std::string& key);

}  // namespace workbench
