#pragma once
// ui::MainScreen: the main window that stands for the run time's main screen. Its caption follows the
// screen's caption (the program sets it from `vx_title`), its status bar is the status line, and the
// screen object it shows holds the properties code hangs on the main screen, the application object
// under "oVX" among them.

#include <QMainWindow>

namespace rt {
class Screen;
}

namespace ui {

class QtHost;

class MainScreen : public QMainWindow {
  Q_OBJECT

 public:
  // Binds itself to the host: the host's status line and caption are this window's from now on.
  explicit MainScreen(QtHost& host, QWidget* parent = nullptr);

 protected:
  // Closing the main screen is a shut-down request: the shell's handler decides whether it is taken.
  void closeEvent(QCloseEvent* event) override;

 public:
  ~MainScreen() override;

  rt::Screen& screenObject() const;

 private:
  QtHost& host_;
};

}  // namespace ui
