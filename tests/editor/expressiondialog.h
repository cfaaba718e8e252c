#pragma once
// Catching the Edit Expression dialog that a window opens: `act` runs on it once it is up; any other
// modal window (a not-available message, say) is closed and leaves `opened` false.

#include <QWidget>

#include <functional>

#include "../ui/uitest.h"
#include "editor/expressioneditorform.h"

namespace editor::testing {

inline void whenExpressionDialog(bool& opened, std::function<void(windows::vxedtexp&)> act) {
  ui::testing::whenModal([&opened, act](QWidget* top) {
    auto* e = dynamic_cast<windows::vxedtexp*>(top);
    opened = e != nullptr;
    if (!e) {
      if (top) top->close();
      return;
    }
    act(*e);
  });
}

}  // namespace editor::testing
