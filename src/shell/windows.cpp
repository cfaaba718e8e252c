#include "shell/windows.h"

#include <algorithm>

#include "runtime/runtime.h"
#include "shell/text.h"

namespace shell {

void OpenWindows::open(WindowPlace place) {
  if (WindowPlace* existing = find(place.name))
    *existing = std::move(place);
  else
    windows_.push_back(std::move(place));
}

void OpenWindows::close(std::string_view name) {
  std::string key = text::upper(text::trimAll(name));
  windows_.erase(std::remove_if(windows_.begin(), windows_.end(),
                                [&](const WindowPlace& w) { return text::upper(w.name) == key; }),
                 windows_.end());
}

WindowPlace* OpenWindows::find(std::string_view name) {
  std::string key = text::upper(text::trimAll(name));
  for (WindowPlace& w : windows_)
    if (text::upper(w.name) == key) return &w;
  return nullptr;
}

bool windowExists(std::string_view name) { return rt::current().get<OpenWindows>().exists(name); }

}  // namespace shell
