/*
 * Works out the texts and positions the batch step panel shows. Filter captions go from a request
 * object's Filters collection through runtimeFilterCaptions into the one line runtimeCaption
 * builds, while the run-conditions caption comes from the step's text alone. The scheduler caption
 * is read from a queue table opened for that one question and closed again, with the session's
 * selected area put back. The layout is plain arithmetic on pixel widths and touches no shared
 * state.
 */
#include "exchange/batchpanel.h"

#include <algorithm>

#include <filesystem>

#include "model/vxapplication.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/session/structure.h"
#include "shell/batchfile.h"
#include "shell/vocabulary.h"

namespace exchange {

namespace {

rt::Value property(const rt::ObjectRef& o, std::string_view name) {
  rt::Value v;
  if (o) o->getProperty(name, v);
  return v;
}

// The file in a folder whatever the letter case of its name on disk.
std::string fileIn(const std::string& folder, std::string_view name) {
  std::error_code ec;
  // With the error code passed in, a folder that cannot be opened lists as empty instead of
  // throwing, and the caller gets an empty path.
  for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, ec))
    if (rt::chars::upper(entry.path().filename().string()) == rt::chars::upper(name)) return entry.path().string();
  return {};
}

// Opens the queue in a free area under a name of its own; nullptr when it cannot be opened.
rt::WorkArea* openQueue(const std::string& path, bool exclusive) {
  try {
    return &rt::session().use(path, shell::inFreeArea("_VXQUEUECHK", exclusive));
  } catch (const rt::Error&) {
    return nullptr;
  }
}

}  // namespace

std::vector<std::string> runtimeFilterCaptions(const rt::ObjectRef& request) {
  std::vector<std::string> out;
  rt::Value filters = property(request, "Filters");
  if (filters.type() != rt::Type::Object || !filters.asObject()) return out;
  const rt::ObjectRef& list = filters.asObject();
  const int count = static_cast<int>(property(list, "Count").asNumber());
  // The collection counts from 1, so the last index is Count itself. An entry that cannot be
  // fetched or is not an object is passed over, and the order of the rest is kept.
  for (int i = 1; i <= count; ++i) {
    rt::Value line;
    if (!list->callMethod("Items", {rt::Value::number(i)}, line) || line.type() != rt::Type::Object) continue;
    rt::Value runtime = property(line.asObject(), "Runtime");
    if (runtime.type() == rt::Type::Logical && runtime.asLogical())
      out.emplace_back(rt::chars::trimRight(property(line.asObject(), "Caption").asString()));
  }
  return out;
}

std::string runtimeCaption(const rt::ObjectRef& request) {
  std::string joined;
  for (const std::string& c : runtimeFilterCaptions(request)) joined += (joined.empty() ? "" : ", ") + c;
  return joined.empty() ? shell::vxtranslate("No Ask at runtime Filters") : joined;
}

std::string conditionsCaption(std::string_view b4gen) {
  if (rt::chars::trim(b4gen).empty()) return shell::vxtranslate("(no conditions)");
  if (shell::hasRunConditions(b4gen)) {
    std::string words = model::vxapplication::readvxschedule(b4gen);
    return words.empty() ? "(none)" : words;
  }
  return shell::vxtranslate("(custom conditions)");
}

// Nothing comes back only when the file is missing or its open fails; an open queue without a
// match still gives a caption.
std::optional<std::string> schedulerCaption(const std::string& folder, std::string_view batchName) {
  const std::string path = fileIn(folder, "VXQUEUE.DBF");
  if (path.empty()) return std::nullopt;
  rt::Session& s = rt::session();
  const int former = s.selected();
  std::optional<std::string> caption;
  rt::WorkArea* queue = openQueue(path, false);
  if (queue) {
    // An older queue has no batch column (the system-table upgrade adds it): nothing of it is queued.
    const std::string wanted(rt::chars::trimRight(batchName));
    const int group = queue->table().fieldIndex("cgroup"), id = queue->table().fieldIndex("reqid");
    std::string first;
    bool found = false;
    for (uint32_t r = 1; r <= queue->table().recordCount() && !found && id >= 0 && group >= 0; ++r) {
      queue->goTo(r);
      // Only trailing blanks are ignored, so letter case matters in the batch name. The first
      // undeleted match ends the search, and a blank reqid in it counts as not queued.
      if (queue->deleted() || rt::chars::trimRight(queue->get(group).asString()) != wanted) continue;
      first = std::string(rt::chars::trim(queue->get(id).asString()));
      found = true;
    }
    caption = shell::vxtranslate(first.empty() ? "Not in Kelvane! Scheduler" : "In Kelvane! Scheduler");
    s.close(queue->number());
  }
  s.select(former);
  return caption;
}

// With width 400, buttons 60, caption end 100 and rows 20, buttonLeft is 310 and 205 pixels lie
// between. Text of 150 fits there and the height is 24; text of 250 moves to the second row, 390
// wide, and the height is 44.
PanelLayout panelLayout(int width, int buttonWidth, int captionEnd, int rowHeight, int textWidth) {
  PanelLayout l;
  l.buttonLeft = width - buttonWidth * 3 / 2;
  const int between = l.buttonLeft - captionEnd - 5;
  l.captionWidth = std::max(0, between);
  if (between >= std::max(kPromptMinWidth, textWidth)) {
    l.promptLeft = captionEnd;
    l.promptWidth = between;
    l.height = rowHeight + 4;
  } else {  // a narrow panel: the captions below the prompt, the whole width
    l.promptLeft = 5;
    l.promptTop = rowHeight;
    l.promptWidth = std::max(0, width - 10);
    l.rowShift = 1;
    l.height = 2 * rowHeight + 4;
  }
  return l;
}

}  // namespace exchange
