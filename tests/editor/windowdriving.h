#pragma once
// What the editor's window tests share: a screen host whose message boxes are only recorded, keys sent
// to the widget that has the focus, Tab until a control has it, and one visit of a modal window with
// code acting on it once it is up.

#include <QApplication>
#include <QKeyEvent>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../ui/uitest.h"
#include "ui/qthost.h"

namespace editor::testing {

// The Qt host with message boxes that are only recorded, each answered with its first button.
class MessageRecordingHost : public ui::QtHost {
 public:
  rt::MessageAnswer messageBox(const rt::MessageRequest& request) override {
    messages.push_back(request.text);
    return rt::answerFor(request, 1);
  }
  std::vector<std::string> messages;
};

// A key pressed and released on the window's focused control (the window itself when none has it).
inline void key(QWidget& window, int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
  QWidget* to = window.focusWidget() ? window.focusWidget() : &window;
  QKeyEvent press(QEvent::KeyPress, k, m), release(QEvent::KeyRelease, k, m);
  QApplication::sendEvent(to, &press);
  QApplication::sendEvent(to, &release);
}

// Tabs until `target` has the focus; false when it is not reached.
inline bool tabTo(QWidget& window, QWidget* target) {
  for (int i = 0; i < 40 && QApplication::focusWidget() != target; ++i) key(window, Qt::Key_Tab);
  return QApplication::focusWidget() == target;
}

// Runs `open` (which shows the modal window of type W) with `play` acting on the window once it is up;
// a window that `play` leaves open is a failure and is closed.
template <class W>
void visitModal(const std::function<void()>& open, std::function<void(W&)> play) {
  bool met = false;
  ui::testing::whenModalIs<W>([&](W& w) {
    met = true;
    w.activateWindow();
    QApplication::processEvents();
    play(w);
    if (w.isVisible()) {
      ADD_FAILURE() << "the window stayed open";
      w.reject();
    }
  });
  open();
  EXPECT_TRUE(met) << "the window was not made";
}

}  // namespace editor::testing
