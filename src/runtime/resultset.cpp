#include "runtime/resultset.h"

#include "runtime/names/names.h"
#include "runtime/runtime.h"

namespace rt {

namespace {
CursorSink& sinkSlot() {
  static CursorSink sink;
  return sink;
}
CursorSource& sourceSlot() {
  static CursorSource source;
  return source;
}
}  // namespace

int ResultSet::columnIndex(std::string_view name) const {
  std::string key = upperName(name);
  for (size_t i = 0; i < columns.size(); ++i)
    if (upperName(columns[i].name) == key) return static_cast<int>(i);
  return -1;
}

void setCursorSink(CursorSink sink) {
  sinkSlot() = std::move(sink);
}
void setCursorSource(CursorSource source) {
  sourceSlot() = std::move(source);
}

void deliverCursor(const std::string& alias, ResultSet&& result) {
  if (sinkSlot()) {
    sinkSlot()(alias, std::move(result));
    return;
  }
  current().get<ResultCursors>().byAlias[upperName(alias)] = std::move(result);
}

const ResultSet* findCursor(const std::string& alias) {
  if (sourceSlot()) return sourceSlot()(alias);
  return current().get<ResultCursors>().find(alias);
}

const ResultSet* ResultCursors::find(std::string_view alias) const {
  auto it = byAlias.find(upperName(alias));
  return it == byAlias.end() ? nullptr : &it->second;
}

}  // namespace rt
