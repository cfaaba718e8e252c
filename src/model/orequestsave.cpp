// Verifying the request object and building its saved value groups.

#include "model/orequest.h"

namespace model {

void orequest::verify() {}

void orequest::buildGroups() {}

}  // namespace model
