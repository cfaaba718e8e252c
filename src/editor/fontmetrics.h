#pragma once
// Font metrics in pixels for the editor's drawings, from the Host (its fixed table when the run has
// none), so that a drawing measures with the fonts the screen shows.

#include <string_view>

#include "runtime/host/host.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"

namespace editor {

inline int averageWidth(const rt::Font& f) {
  rt::Runtime& run = rt::current();
  return run.hasHost() ? run.host().averageCharWidth(f) : rt::fixedTableAverageCharWidth(f);
}
inline int lineHeightOf(const rt::Font& f) {
  rt::Runtime& run = rt::current();
  return run.hasHost() ? run.host().lineHeight(f) : rt::fixedTableLineHeight(f);
}
inline int widthOf(std::string_view text, const rt::Font& f) {
  rt::Runtime& run = rt::current();
  return run.hasHost() ? run.host().textWidth(text, f) : rt::fixedTableTextWidth(text, f);
}

}  // namespace editor
