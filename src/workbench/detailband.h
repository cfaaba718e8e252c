#pragma once
// What the detail band of the live preview does besides drawing, without its widgets: the data items
// dropped on it, whether its menu offers a new data item, and the question a custom layout asks before
// one is made. Qt-free.

#include <string>
#include <vector>

#include "workbench/additem.h"

namespace model {
class orequest;
}

namespace workbench {

// Whether the band takes drops and offers "Create New Data Item": not while the request's data items
// are locked to the logged-on user.
bool detailEditable(const model::orequest& request);
// Whether the menu offers "Create New Data Item": editable and the AccessDataItems right in force.
bool offersNewDataItem(const model::orequest& request);

// Adds the dropped data items in list order, each through addDataItem; the first that is refused stops
// the rest. Dropped on the left half of the band, the added ones go to the front in the same order.
// Returns the number added (0 while the band is not editable).
int dropDataItems(model::orequest& request, bool& autoSecondLine, const std::vector<std::string>& names,
                  bool leftHalf, const OversizedQuestion& ask = oversizedDialog());

// Before a new data item on a request with a custom layout: the warning, asked once per request object
// however it is answered (Explain shows the explanation and goes on). False when the user cancelled.
bool passLayoutWarning(model::orequest& request);

}  // namespace workbench
