#include "workbench/itemdialog.h"

#include <QWidget>
#include <memory>

#include "model/lineitems.h"
#include "model/orequest.h"
#include "runtime/error.h"
#include "shell/msgsvc.h"
#include "ui/newobj.h"
#include "workbench/panelhost.h"

namespace workbench {

namespace {

constexpr const char* kNotAvailableKey = "The data item dialog is not av";
constexpr const char* kNotAvailableText = "The data item dialog is not available yet.";

}  // namespace

ItemDialog* openItemDialog(const std::vector<rt::Value>& argsIn, QWidget* caller, PanelHost* host,
                           const QPoint& beside) {
  shell::ObjectArgs args = argsIn;
  std::unique_ptr<QObject> made;
  try {
    made = ui::newobj("frmitemeditquick_rdf", "vxui", args);
  } catch (const rt::Error& e) {
    if (e.number() != rt::err::ClassNotFound) throw;
    shell::msgsvcverify(kNotAvailableKey, "OK", kNotAvailableText);
    shell::msgsvc(rt::Value::text(kNotAvailableKey));
    return nullptr;
  }
  // A dialog that cannot be made has said why.
  auto* widget = qobject_cast<QWidget*>(made.get());
  auto* dialog = dynamic_cast<ItemDialog*>(made.get());
  if (!widget || !dialog) return nullptr;
  made.release();
  widget->setParent(caller ? caller->window() : nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
  widget->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setOwner(host);
  widget->move(beside);
  if (host) {
    host->setDictDialog(dialog);
    QObject::connect(widget, &QObject::destroyed, caller ? static_cast<QObject*>(caller) : widget,
                     [host, dialog] {
                       if (host->DictDialog() == dialog) host->setDictDialog(nullptr);
                     });
  }
  widget->show();
  return dialog;
}

NewItemDialog createDataItem(const model::orequest& request, QWidget* caller, PanelHost* host,
                             const QPoint& beside) {
  NewItemDialog out;
  rt::ObjectRef items = model::objectProperty(request.oKelvane(), "DataItems");
  rt::Value made;
  if (!items || !items->callMethod("AddItem", {}, made) || made.type() != rt::Type::Object) return out;
  out.item = made.asObject();
  out.dialog = openItemDialog({made, rt::Value::object(request.oKelvane()), rt::Value::logical(true)}, caller,
                              host, beside);
  return out;
}

}  // namespace workbench
