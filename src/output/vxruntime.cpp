// The "Runtime Options" window.

#include "output/vxruntime.h"

#include <QMetaObject>
#include <QPushButton>
#include <QResizeEvent>

#include "runtime/functions.h"
#include "ui/newobj.h"
#include "ui/shellforms.h"

namespace output {

vxruntime::vxruntime(rt::ObjectRef request, std::string_view interfaceClass, QWidget* parent) : QDialog(parent) {
  setObjectName("vxruntime");
  setWindowTitle(ui::uiText("Runtime Options"));
  setModal(true);
  resize(300, 200);
  ok_ = new QPushButton("&OK", this);
  cancel_ = new QPushButton("&Cancel", this);
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, [this] {
    // The container's values go into the request before accept() ends exec(), so the caller finds
    // the request already refreshed when the window closes.
    o_.ok();
    accept();
  });
  connect(cancel_, &QPushButton::clicked, this, &vxruntime::reject);
  // 1. The request, the interface, the layout, the query and the centring.
  o_.orequest = std::move(request);
  // Ownership passes in two steps: a made widget is released from the unique_ptr and then belongs
  // to this dialog through setParent. An object that is not a widget stays with the pointer and is
  // destroyed here, leaving the window with its buttons only.
  if (std::unique_ptr<QObject> made = ui::newobj(interfaceClass)) {
    if (auto* w = qobject_cast<QWidget*>(made.get())) {
      made.release();
      interface_ = w;
      w->setParent(this);
      w->setObjectName("Interface");
    }
  }
  relayout();
  // Qt hides a widget when its parent changes, so the container must be shown explicitly.
  if (interface_) interface_->setVisible(true);
  requery();
  if (parentWidget()) move(parentWidget()->geometry().center() - rect().center());
}

void vxruntime::requery() {
  o_.requery();
  if (interface_) QMetaObject::invokeMethod(interface_, "Requery");
}

// Esc and the Cancel button both arrive here, so the cancellation is recorded before the dialog
// closes.
void vxruntime::reject() {
  o_.cancel();
  QDialog::reject();
}

void vxruntime::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  relayout();
}

void vxruntime::relayout() {
  // The resize below can send a resizeEvent that calls back into this method; the flag ends that
  // inner call at once.
  if (laying_) return;
  laying_ = true;
  const QSize button = ok_->sizeHint();
  const RuntimeLayout l = layoutRuntime(width(), height(), interface_ != nullptr, interface_ ? interface_->width() : 0,
                                        button.width(), button.height());
  if (l.formWidth != width()) resize(l.formWidth, height());
  ok_->setGeometry(l.okX, l.okY, button.width(), button.height());
  cancel_->setGeometry(l.cancelX, l.cancelY, button.width(), button.height());
  if (interface_) interface_->setGeometry(l.interfaceX, l.interfaceY, l.interfaceWidth, l.interfaceHeight);
  laying_ = false;
}

bool showRuntimeOptions(rt::ObjectRef request, std::string_view interfaceClass) {
  // The answer comes from lcancel, not from the result of exec().
  vxruntime form(std::move(request), interfaceClass);
  form.exec();
  return form.options().lcancel;
}

namespace {
// vxruntime(request, class name) for the program's procedures: true when the user cancelled.
const rt::FunctionRegistrar kRegistered{{"vxruntime", 2, 2, [](std::vector<rt::CallArg>& a) {
                                           rt::ObjectRef request =
                                               a[0].value.type() == rt::Type::Object ? a[0].value.asObject() : nullptr;
                                           const std::string cls = a[1].value.isText() ? a[1].value.asString() : "";
                                           // Without windows nobody can answer, so the call counts
                                           // as cancelled and no dialog is made.
                                           if (!ui::showsWindows()) return rt::Value::logical(true);
                                           return rt::Value::logical(showRuntimeOptions(std::move(request), cls));
                                         }}};
}  // namespace

}  // namespace output
