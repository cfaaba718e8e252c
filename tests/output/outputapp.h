#pragma once
// The Qt application of the window tests: offscreen, unless KV_SCREENSHOTS asks for pictures of a real
// display (run under xvfb-run).

#include <QApplication>

namespace output::testing {

inline QApplication& app() {
  static int argc = 1;
  static char name[] = "kv_tests_output";
  static char* argv[] = {name, nullptr};
  static QApplication* a = [] {
    if (!qEnvironmentVariableIsSet("KV_SCREENSHOTS")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *a;
}

}  // namespace output::testing
