#include "systables/tagbuild.h"

#include <string>

#include "runtime/index/indexes.h"

namespace systables {

void buildTag(rt::WorkArea& area, const TagDef& tag) {
  rt::IndexOnOptions o;
  o.tag = std::string(tag.name);
  o.forExpr = std::string(tag.forExpr);
  o.descending = (tag.flags & TagDescending) != 0;
  o.unique = (tag.flags & TagUnique) != 0;
  o.candidate = (tag.flags & TagCandidate) != 0;
  rt::indexOn(area, std::string(tag.key), o);
}

}  // namespace systables
