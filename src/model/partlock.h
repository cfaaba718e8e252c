#pragma once
// The lock rule of a request's parts (data items, filters, sorts, output): one rule for every window,
// tab, panel, dialog and the save. A part is closed to the logged-on user when its lock flag is set, the
// request is stored, the user is not its owner and the user's security level is not "*".

#include <string>
#include <string_view>

namespace model {

class orequest;

// The logged-on user's id: the application object's UserLogon (loVX), else pf_user, which the logon
// fills with the same id.
std::string loggedOnUser();

// The rule over plain values: the part's lock flag, the request's owner and whether it is new. Owner and
// user are compared trimmed, in any letter case.
bool partLocked(bool lockFlag, std::string_view owner, bool isNew);
// The same for a part of a request object: "LockDataItems", "LockFilters", "LockSorts" or "LockOutput".
bool partLocked(const orequest& request, std::string_view part);

}  // namespace model
