/*
 * Creates the item dialogs, places them and ties them to the panel host and the request. Both
 * openers follow one order: owner and request are set first, then the size is settled, then the
 * window is moved, and the modal run comes last because it returns only when the dialog closes.
 * createDataItem first adds an item to the dictionary collection and then goes through
 * openItemDialog.
 */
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
#include "workbench/itemformat.h"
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

namespace {

PlaceRect placeRect(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

// Falls back to the primary screen; with no screen at all the rectangle is empty, and its width of
// 0 tells the callers that there is nothing to keep to.
PlaceRect screenRoom(const QWidget* near) {
  QScreen* screen = near && near->screen() ? near->screen() : QGuiApplication::primaryScreen();
  return screen ? placeRect(screen->availableGeometry()) : PlaceRect{};
}

// The top left corner for a dialog of `size` opened from `beside`.
QPoint placed(const Beside& beside, const QSize& size, const QWidget* near) {
  // Without a calling control the wanted point itself is used, pulled back onto the screen of
  // `near`.
  if (!beside.caller) return keptOnScreen(beside.at, size, near);
  const PlaceRect room = screenRoom(beside.caller);
  const PlaceRect caller = placeRect(QRect(beside.caller->mapToGlobal(QPoint(0, 0)), beside.caller->size()));
  constexpr PlaceRect kAnywhere{-1000000, -1000000, 2000000, 2000000};  // no screen to keep to
  const PlacePoint at = placeBesideCaller(caller, beside.kind, size.width(), size.height(), room.width > 0 ? room : kAnywhere);
  return {at.x, at.y};
}

}  // namespace

QPoint keptOnScreen(const QPoint& wanted, const QSize& size, const QWidget* near) {
  const PlaceRect room = screenRoom(near);
  if (room.width <= 0) return wanted;
  const PlacePoint at = pulledOnScreen({wanted.x(), wanted.y()}, size.width(), size.height(), room);
  return {at.x, at.y};
}

ItemDialog* openItemDialog(const std::vector<rt::Value>& args, QWidget* caller, PanelHost* host, const Beside& beside,
                           const std::shared_ptr<model::orequest>& request) {
  QWidget* widget = makePanelDialog(caller, "frmitemeditquick_rdf", args, beside.at, kNotAvailableKey, kNotAvailableText);
  // The widget may be of a class that is no ItemDialog, in which case it is deleted here; deleting
  // a null widget does nothing.
  auto* dialog = dynamic_cast<ItemDialog*>(widget);
  if (!dialog) {
    delete widget;  // not the data item dialog
    return nullptr;
  }
  dialog->setOwner(host);
  dialog->setRequest(request);
  if (host) {
    host->setDictDialog(dialog);
    // The context object decides how long the handler lives: with a caller given, Qt drops the
    // connection once that caller is destroyed.
    QObject::connect(widget, &QObject::destroyed, caller ? static_cast<QObject*>(caller) : widget,
                     [host, dialog] {
                       // The dialog is already being destroyed, so its address is compared but
                       // never followed. A host that has been given another dialog meanwhile keeps
                       // that one.
                       if (host->DictDialog() == dialog) host->setDictDialog(nullptr);
                     });
  }
  widget->adjustSize();
  widget->move(placed(beside, widget->frameGeometry().size(), caller));
  auto* modal = qobject_cast<QDialog*>(widget);
  if (!modal) {
    widget->show();
    return dialog;
  }
  // The pointer turns null if the dialog is deleted during its modal run, so it is not touched
  // afterwards. One that is still visible is left alone.
  QPointer<QDialog> open = modal;
  ui::showModal(*modal);
  if (open && !open->isVisible()) open->deleteLater();
  return nullptr;
}

void openAppearanceDialog(const std::shared_ptr<model::crqstitem>& column, const std::shared_ptr<model::orequest>& request,
                          QWidget* caller, PanelHost* host, const Beside& beside, bool writable) {
  if (!column || !request) return;
  const rt::ObjectRef app = request->oKelvane();
  // A host with an open appearance dialog gets no second one: the open one is given the new column
  // and lock state and is raised.
  if (AppearanceDialog* open = host ? host->FormatDialog() : nullptr) {
    open->setRequest(request);
    open->Requery(column, app);
    open->setApplyEnabled(writable);
    if (auto* w = dynamic_cast<QWidget*>(open)) w->raise();
    return;
  }
  QWidget* w = makePanelDialog(caller, "frmitemformat_rdf", {rt::Value::object(column), rt::Value::object(app)}, beside.at,
                               kFormatKey, kFormatText);
  if (!w) return;
  if (auto* dialog = dynamic_cast<AppearanceDialog*>(w)) {
    dialog->setOwner(host);
    dialog->setRequest(request);
    dialog->setApplyEnabled(writable);
    if (host) host->setFormatDialog(dialog);
  }
  // Looked up by object name, so the button is also disabled on a widget that is no
  // AppearanceDialog.
  if (!writable)
    if (auto* apply = w->findChild<QAbstractButton*>("cmdApply")) apply->setEnabled(false);
  w->adjustSize();
  const QSize size = w->frameGeometry().size();
  QPoint at = placed(beside, size, caller);
  // The main window's frame may shift the dialog sideways, which can push it off the screen; hence
  // the second keptOnScreen below.
  if (const QWidget* main = caller ? caller->window() : nullptr)
    at.setX(appearanceLeft(at.x(), size.width(), placeRect(main->frameGeometry())));
  w->move(keptOnScreen(at, size, caller));
  auto* modal = qobject_cast<QDialog*>(w);
  if (!modal) return w->show();
  QPointer<QDialog> open = modal;
  ui::showModal(*modal);
  if (open && !open->isVisible()) open->deleteLater();
}

NewItemDialog createDataItem(const std::shared_ptr<model::orequest>& request, QWidget* caller, PanelHost* host,
                             const Beside& beside, const std::function<void(const rt::ObjectRef& item)>& made) {
  NewItemDialog out;
  if (!request) return out;
  rt::ObjectRef items = model::objectProperty(request->oKelvane(), "DataItems");
  rt::Value fresh;
  // When no item could be added, both members of the answer stay null.
  if (!items || !items->callMethod("AddItem", {}, fresh) || fresh.type() != rt::Type::Object) return out;
  out.item = fresh.asObject();
  if (made) made(out.item);
  // A modal dialog has closed by the time this returns, so `dialog` is then null while `item` is
  // still set.
  out.dialog = openItemDialog({fresh, rt::Value::object(request->oKelvane()), rt::Value::logical(true)}, caller,
                              host, beside, request);
  return out;
}

}  // namespace workbench
