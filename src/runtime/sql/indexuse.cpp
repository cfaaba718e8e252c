#include "runtime/sql/indexuse.h"

namespace rt {

namespace {

IndexFinder& slot() {
  static IndexFinder finder;
  return finder;
}

}  // namespace

void setIndexFinder(IndexFinder finder) { slot() = std::move(finder); }
const IndexFinder& indexFinder() { return slot(); }

}  // namespace rt
