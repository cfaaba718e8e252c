/*
 * Makes a panel's dialog by class name through ui::newobj and turns it into a floating tool
 * window. openPanelDialog adds the show() to what makePanelDialog returns, so both answer nullptr
 * when no widget was made.
 */
#include "workbench/panelcontrols.h"

#include <memory>

#include "runtime/error.h"
#include "shell/msgsvc.h"
#include "ui/newobj.h"

namespace workbench {

QWidget* makePanelDialog(QWidget* panel, const char* className, const std::vector<rt::Value>& argsIn, const QPoint& at,
                         const char* key, const char* text) {
  shell::ObjectArgs args = argsIn;
  std::unique_ptr<QObject> made;
  try {
    made = ui::newobj(className, "vxui", args);
  } catch (const rt::Error& e) {
    // Only an unregistered class becomes a message; other errors go on to the caller.
    if (e.number() != rt::err::ClassNotFound) throw;
    shell::msgsvcverify(key, "OK", text);
    shell::msgsvc(rt::Value::text(key));
    return nullptr;
  }
  // A dialog that cannot be made has said why.
  auto* widget = qobject_cast<QWidget*>(made.get());
  if (!widget) return nullptr;
  // Until here the unique_ptr would delete an object that is no widget; from now on
  // WA_DeleteOnClose ends the dialog's life.
  made.release();
  widget->setParent(panel ? panel->window() : nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
  widget->setAttribute(Qt::WA_DeleteOnClose);
  widget->move(at);
  return widget;
}

QWidget* openPanelDialog(QWidget* panel, const char* className, const std::vector<rt::Value>& args, const QPoint& at,
                         const char* key, const char* text) {
  QWidget* widget = makePanelDialog(panel, className, args, at, key, text);
  if (widget) widget->show();
  return widget;
}

}  // namespace workbench
