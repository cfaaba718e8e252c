#pragma once
// What the Request Properties dialog knows of a request, without a window: the summary of its columns,
// sorts and filters, the file of its sample picture, its permissions, and the name check of its General
// page. Qt-free.

#include <string>

#include "model/orequest.h"

namespace workbench {

// The summary text: report set, request, the columns (a column whose data item is no longer in the
// dictionary, and that has no calculation, ends with "(not found)"), the sort lines and the filter lines.
// Lines end with a carriage return and a line feed.
std::string requestOverview(const model::orequest& request);

// The request's sample picture: the preview folder (pg_previewpath), the trimmed request name and
// ".JPG", as a path of this system; found in any letter case.
std::string sampleImageFile(const model::orequest& request);

// The four locks of a request, in the order of the Permissions page.
inline constexpr const char* kLockProperties[4] = {"LockDataItems", "LockFilters", "LockSorts", "LockOutput"};
bool requestLocked(const model::orequest& request);

// A right of the logged-on user (`Designer`, `Administrator` of the application's User); false without one.
bool userRight(const model::orequest& request, const char* right);

// Whether a right of the preference set ("ShowSQL", "AllowHide", ...) is in force for the logged-on user:
// the set's own right is on, and the user either keeps to the set's privileges (OverridePrivileges off) or
// has the right too. Every panel, band, menu and dialog of the editor asks this, and nothing else.
bool rightInForce(const model::orequest& request, const std::string& right);

// The request-name rules: normalise the name in place and say whether it is acceptable, showing the
// message of the first rule it breaks. The editor's rules (VXVALNAM of the function registry) when the
// program has them; else a stand-in that normalises the name (blanks to underscores, padded to the name
// width) and checks its characters (a letter A to Z first, then letters, digits and underscores).
// `stored`: the edited request's stored name, which the editor's rules accept as it stands.
bool requestNameRules(std::string& name, const std::string& stored = {});
bool standInNameRules(std::string& name);

// Whether the logged-on user may change the request's permissions: an administrator, or the request's
// owner (its User is the logged-on user's id).
bool mayChangePermissions(const model::orequest& request);

// Tells the user that a save failed, with the request's reason.
void reportNotUpdated(const std::string& reason);

// Loads the request object again from its row of the request table, dropping edits that were not saved;
// the table's row and the selected work area stay as they were. False when the row cannot be reached.
bool reloadRequest(model::orequest& request);

// The name check of the General page.
struct NameCheck {
  bool applied = false;    // RequestName was set
  bool error = false;      // the rules refused the name (lError)
  bool refused = false;    // the rename was not allowed ("Can't change name"); the box gets `restore`
  std::string restore;     // the request's present name, for the box
};
// `typed` is the name box's text; `administrator` whether the logged-on user is one. Reads ed_new and
// ed_change, sets ed_change as the editor expects.
NameCheck validateRequestName(model::orequest& request, const std::string& typed, bool administrator);

}  // namespace workbench
