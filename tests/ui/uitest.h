#pragma once
// The offscreen application of the window tests.

#include <QApplication>

namespace ui::testing {

inline QApplication& offscreenApp() {
  static int argc = 1;
  static char name[] = "kv_tests_ui";
  static char* argv[] = {name, nullptr};
  static QApplication* a = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *a;
}

// Saves a picture of a window for a person to look at, when KV_SHOTS names a folder.
inline void shoot(QWidget& w, const char* name) {
  QByteArray folder = qgetenv("KV_SHOTS");
  if (folder.isEmpty()) return;
  w.show();
  w.grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
}

}  // namespace ui::testing
