#pragma once
// The rights a logged-on user lays over the loaded preference set. A user whose account overrides the
// set's privileges (lg_ovrpriv) brings 26 right flags of his own; each replaces the set's flag of the
// same name after the prefix (lg_chgdir the set's pf_chgdir, and so on). Both the loaded pf_ values and
// the application object's preference-set object take the user's rights from here, so the two never
// disagree about what a user may do.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"

namespace shell {

// The 26 flags without their prefix, in the order they are applied.
std::span<const std::string_view> overridableRights();

struct RightOverride {
  std::string setField;  // pf_ name
  rt::Value value;       // the user's flag
};

// The user's value of a lg_ field, or nothing when the user's row has no such field.
using UserValue = std::function<std::optional<rt::Value>(std::string_view field)>;

// The set's flags that the user's rights replace: none unless lg_ovrpriv is true; a flag the user's row
// lacks is left to the set.
std::vector<RightOverride> userRightOverrides(const UserValue& user);

}  // namespace shell
