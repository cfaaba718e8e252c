#include "workbench/itemdialog.h"

#include <QAbstractButton>
#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <memory>

#include "model/crqstitem.h"
#include "model/lineitems.h"
#include "model/orequest.h"
#include "workbench/panelcontrols.h"
#include "workbench/panelhost.h"
#include "ui/showmodal.h"

namespace workbench {

namespace {

constexpr const char* kNotAvailableKey = "The data item dialog is not av";
constexpr const char* kNotAvailableText = "The data item dialog is not available yet.";
constexpr const char* kFormatKey = "The item appearance dialog is";
constexpr const char* kFormatText = "The item appearance dialog is not available yet.";

}  // namespace

QPoint keptOnScreen(const QPoint& wanted, const QSize& size, const QWidget* near) {
  QScreen* screen = near && near->screen() ? near->screen() : QGuiApplication::primaryScreen();
  if (!screen) return wanted;
  const QRect room = screen->availableGeometry();
  return {std::max(room.left(), std::min(wanted.x(), room.right() + 1 - size.width())),
          std::max(room.top(), std::min(wanted.y(), room.bottom() + 1 - size.height()))};
}

ItemDialog* openItemDialog(const std::vector<rt::Value>& args, QWidget* caller, PanelHost* host, const QPoint& beside,
                           const std::shared_ptr<model::orequest>& request) {
  QWidget* widget = makePanelDialog(caller, "frmitemeditquick_rdf", args, beside, kNotAvailableKey, kNotAvailableText);
  auto* dialog = dynamic_cast<ItemDialog*>(widget);
  if (!dialog) {
    delete widget;  // not the data item dialog
    return nullptr;
  }
  dialog->setOwner(host);
  dialog->setRequest(request);
  if (host) {
    host->setDictDialog(dialog);
    QObject::connect(widget, &QObject::destroyed, caller ? static_cast<QObject*>(caller) : widget,
                     [host, dialog] {
                       if (host->DictDialog() == dialog) host->setDictDialog(nullptr);
                     });
  }
  widget->adjustSize();
  widget->move(keptOnScreen(beside, widget->frameGeometry().size(), caller));
  auto* modal = qobject_cast<QDialog*>(widget);
  if (!modal) {
    widget->show();
    return dialog;
  }
  QPointer<QDialog> open = modal;
  ui::showModal(*modal);
  if (open && !open->isVisible()) open->deleteLater();
  return nullptr;
}

void openAppearanceDialog(const std::shared_ptr<model::crqstitem>& column, const std::shared_ptr<model::orequest>& request,
                          QWidget* caller, PanelHost* host, const QPoint& beside, bool writable) {
  if (!column || !request) return;
  const rt::ObjectRef app = request->oKelvane();
  if (AppearanceDialog* open = host ? host->FormatDialog() : nullptr) {
    open->setRequest(request);
    open->Requery(column, app);
    open->setApplyEnabled(writable);
    if (auto* w = dynamic_cast<QWidget*>(open)) w->raise();
    return;
  }
  QWidget* w = makePanelDialog(caller, "frmitemformat_rdf", {rt::Value::object(column), rt::Value::object(app)}, beside,
                               kFormatKey, kFormatText);
  if (!w) return;
  if (auto* dialog = dynamic_cast<AppearanceDialog*>(w)) {
    dialog->setOwner(host);
    dialog->setRequest(request);
    dialog->setApplyEnabled(writable);
    if (host) host->setFormatDialog(dialog);
  }
  if (!writable)
    if (auto* apply = w->findChild<QAbstractButton*>("cmdApply")) apply->setEnabled(false);
  w->adjustSize();
  w->move(keptOnScreen(beside, w->frameGeometry().size(), caller));
  auto* modal = qobject_cast<QDialog*>(w);
  if (!modal) return w->show();
  QPointer<QDialog> open = modal;
  ui::showModal(*modal);
  if (open && !open->isVisible()) open->deleteLater();
}

NewItemDialog createDataItem(const std::shared_ptr<model::orequest>& request, QWidget* caller, PanelHost* host,
                             const QPoint& beside, const std::function<void(const rt::ObjectRef& item)>& made) {
  NewItemDialog out;
  if (!request) return out;
  rt::ObjectRef items = model::objectProperty(request->oKelvane(), "DataItems");
  rt::Value fresh;
  if (!items || !items->callMethod("AddItem", {}, fresh) || fresh.type() != rt::Type::Object) return out;
  out.item = fresh.asObject();
  if (made) made(out.item);
  out.dialog = openItemDialog({fresh, rt::Value::object(request->oKelvane()), rt::Value::logical(true)}, caller,
                              host, beside, request);
  return out;
}

}  // namespace workbench
