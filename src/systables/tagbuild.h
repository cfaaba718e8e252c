#pragma once
// Building one described tag on an open table.

#include "systables/tabledef.h"

namespace rt {
class WorkArea;
}

namespace systables {

// INDEX ON the tag's key with its FOR condition and flags, into the table's structural index.
void buildTag(rt::WorkArea& area, const TagDef& tag);

}  // namespace systables
