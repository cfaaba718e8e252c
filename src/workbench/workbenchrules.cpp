#include "workbench/workbenchrules.h"

#include <cstdio>

#include "model/textrules.h"

namespace workbench {

std::array<std::string, 6> creationCaptions() {
  return {"\\<Request Info", "Select \\<Data Items", "Select \\<Filters", "Select Sort and \\<Group Options",
          "Select \\<Output", "Cus\\<tom Processing"};
}

std::array<std::string, 6> tabCaptions(int width) {
  if (width > 585)
    return {"Describe Request", "Select \\<Data Items", "\\<Filter Results", "Sort and \\<Group Results",
            "Specify \\<Output", "Cus\\<tom Processing"};
  if (width > 550)
    return {"Describe Req", "Select \\<Data", "\\<Filter Results", "Sort/\\<Group Results", "Specify \\<Output",
            "Cus\\<tom Processing"};
  if (width > 520)
    return {"Describe Req", "Select \\<Data", "\\<Filter Results", "Sort/\\<Group", "\\<Output Results",
            "Custom Processing"};
  if (width > 450)
    return {"Describe", "Select \\<Data", "\\<Filter Results", "Sort/\\<Group", "\\<Output", "Cus\\<tom Processing"};
  return {"Request", "\\<Data Items", "\\<Filter", "Srt/\\<Grp", "\\<Output", "Cus\\<tom"};
}

EnabledTabs enabledTabs(bool hasItems, std::string_view type) {
  EnabledTabs t;
  if (!hasItems) return t;
  t.filters = t.output = true;
  using model::beginsWith;
  t.sorts = !(beginsWith(type, "Cross") || beginsWith(type, "X") || beginsWith(type, "Form Fill"));
  return t;
}

int tabHelpTopic(int tab) {
  constexpr int topics[6] = {301, 275, 278, 290, 300, 89};
  return tab >= 1 && tab <= 6 ? topics[tab - 1] : 0;
}

std::string rightAligned(int value) {
  char out[32];
  std::snprintf(out, sizeof out, "%10d", value);
  return out;
}

BarMenu barMenu(bool closeHasCaption, bool pinPressed, bool workbenchShown) {
  return {closeHasCaption ? "Hide Captions" : "Show Captions", pinPressed ? "Undock Workbench" : "Dock Workbench",
          workbenchShown ? "Hide Workbench" : "Show Workbench"};
}

}  // namespace workbench
