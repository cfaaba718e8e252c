#include "workbench/itemdialog.h"

#include <QWidget>
#include <memory>

#include "model/lineitems.h"
#include "model/orequest.h"
#include "workbench/panelcontrols.h"
#include "workbench/panelhost.h"

namespace workbench {

namespace {

constexpr const char* kNotAvailableKey = "The data item dialog is not av";
constexpr const char* kNotAvailableText = "The data item dialog is not available yet.";

}  // namespace

ItemDialog* openItemDialog(const std::vector<rt::Value>& args, QWidget* caller, PanelHost* host, const QPoint& beside) {
  QWidget* widget = makePanelDialog(caller, "frmitemeditquick_rdf", args, beside, kNotAvailableKey, kNotAvailableText);
  auto* dialog = dynamic_cast<ItemDialog*>(widget);
  if (!dialog) {
    delete widget;  // not the data item dialog
    return nullptr;
  }
  dialog->setOwner(host);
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
