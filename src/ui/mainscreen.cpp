#include "ui/mainscreen.h"

#include <QCloseEvent>
#include <QLabel>
#include <QStatusBar>

#include "shell/handlers.h"
#include "ui/qthost.h"

namespace ui {

MainScreen::MainScreen(QtHost& host, QWidget* parent) : QMainWindow(parent), host_(host) {
  setObjectName("screen");
  // The main screen's default font is the fixed-pitch interface font.
  QFont fixed("Courier New", 9);
  fixed.setStyleHint(QFont::Monospace);
  setFont(fixed);
  auto* desk = new QLabel(this);
  desk->setObjectName("desktop");
  desk->setAutoFillBackground(true);
  setCentralWidget(desk);
  statusBar()->setSizeGripEnabled(true);
  resize(960, 640);
  host_.setMainWindow(this);
}

MainScreen::~MainScreen() {
  if (host_.mainWindow() == this) host_.setMainWindow(nullptr);
}

void MainScreen::closeEvent(QCloseEvent* event) {
  if (shell::vxshutdn() == shell::Shutdown::Refused)
    event->ignore();
  else
    event->accept();
}

rt::Screen& MainScreen::screenObject() const { return host_.screen(); }

}  // namespace ui
