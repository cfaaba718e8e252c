#include "ui/shellforms.h"

#include <QApplication>
#include <QMainWindow>

#include "runtime/runtime.h"
#include "ui/qthost.h"

namespace ui {

bool showsWindows() {
  rt::Runtime& run = rt::current();
  return qobject_cast<QApplication*>(QCoreApplication::instance()) && run.hasHost() &&
         dynamic_cast<QtHost*>(&run.host()) != nullptr;
}

void DialogForm::showModal() {
  if (auto* host = dynamic_cast<QtHost*>(&rt::current().host()); host && host->mainWindow() && !dialog_->parent())
    dialog_->setParent(host->mainWindow(), dialog_->windowFlags());
  dialog_->exec();
}

QString uiText(const std::string& text) { return qtCaption(text); }

void withoutControlBox(QDialog& dialog) {
  dialog.setWindowFlags((dialog.windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                        ~(Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint | Qt::WindowContextHelpButtonHint));
}

}  // namespace ui
