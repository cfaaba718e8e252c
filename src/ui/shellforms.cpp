/*
 * Tells whether a run has both a Qt application and the Qt host, and gives dialogs their modal
 * run, caption text and frame without a close button.
 */
#include "ui/shellforms.h"

#include <QApplication>
#include <QMainWindow>

#include "runtime/runtime.h"
#include "ui/qthost.h"
#include "ui/showmodal.h"

namespace ui {

bool showsWindows() {
  rt::Runtime& run = rt::current();
  return qobject_cast<QApplication*>(QCoreApplication::instance()) && run.hasHost() &&
         dynamic_cast<QtHost*>(&run.host()) != nullptr;
}

void DialogForm::showModal() { ui::showModal(*dialog_); }

QString uiText(const std::string& text) { return qtCaption(text); }

void withoutControlBox(QDialog& dialog) {
  // CustomizeWindowHint lets the title bar hints count one by one; the dialog's other flags are
  // kept.
  dialog.setWindowFlags((dialog.windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                        ~(Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint | Qt::WindowContextHelpButtonHint));
}

}  // namespace ui
