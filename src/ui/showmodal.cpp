/*
 * Runs a dialog or menu according to the host of the current runtime. Under the scripted host a
 * step is taken from the front of a queue kept in that runtime, does the user's part, and control
 * comes straight back; under other hosts the call waits for a real close. Forms and menus have
 * separate queues, so a step queued for one is never used up by the other.
 */
#include "ui/showmodal.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <deque>

#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "ui/qthost.h"

namespace ui {

namespace {

struct FormSteps {
  std::deque<std::function<void(QDialog&)>> steps;
};
struct MenuSteps {
  std::deque<std::function<QAction*(QMenu&, const QPoint&)>> steps;
};

std::string text(const QString& s) { return s.toStdString(); }

std::string controlText(const QWidget& w) {
  // Check boxes and radio buttons are QAbstractButtons too, so they are tested before it;
  // otherwise their state would be lost. A ticked box "Print" gives "[x] Print".
  if (auto* check = qobject_cast<const QCheckBox*>(&w))
    return (check->isChecked() ? "[x] " : "[ ] ") + text(check->text());
  if (auto* option = qobject_cast<const QRadioButton*>(&w))
    return (option->isChecked() ? "(o) " : "( ) ") + text(option->text());
  if (auto* button = qobject_cast<const QAbstractButton*>(&w)) return text(button->text());
  if (auto* label = qobject_cast<const QLabel*>(&w)) return text(label->text());
  if (auto* edit = qobject_cast<const QLineEdit*>(&w)) return text(edit->text());
  if (auto* box = qobject_cast<const QPlainTextEdit*>(&w)) return text(box->toPlainText());
  if (auto* combo = qobject_cast<const QComboBox*>(&w)) return text(combo->currentText());
  return {};
}

int scripted(QDialog& form, rt::ScriptedHost& host) {
  bool offScreen = form.testAttribute(Qt::WA_DontShowOnScreen);
  form.setAttribute(Qt::WA_DontShowOnScreen, true);
  // A dialog object may be shown again after it was accepted; this keeps the old result from being
  // reported.
  form.setResult(QDialog::Rejected);
  form.show();  // the form's own opening work runs (its controls' creation work and refresh)
  auto& queued = rt::current().get<FormSteps>().steps;
  if (!queued.empty()) {
    // The step leaves the queue before it runs, so a second form opened from within it takes the
    // next step and not this one again.
    auto step = std::move(queued.front());
    queued.pop_front();
    step(form);
  }
  // Read after the step, so the record holds what the step left in the controls, and before the
  // closing below can change them.
  std::string caption = text(form.windowTitle());
  std::string texts = formTexts(form);
  if (form.isVisible()) form.reject();  // as the close box does
  // A form may override reject() to stay open, as sqlerror does; it is hidden here so that it does
  // not outlast the call.
  if (form.isVisible()) form.hide();
  int result = form.result();
  host.recordForm(caption, texts, result == QDialog::Accepted ? "(accepted)" : "(closed)");
  form.setAttribute(Qt::WA_DontShowOnScreen, offScreen);
  return result;
}

}  // namespace

std::string formTexts(const QWidget& form) {
  std::string out;
  for (const QWidget* w : form.findChildren<QWidget*>()) {
    // isHidden() speaks of the control itself, not of its parents, so a form that its step has
    // already closed still gives its texts.
    if (w->isHidden()) continue;
    std::string t = controlText(*w);
    if (t.empty()) continue;
    if (!out.empty()) out += "\n";
    out += t;
  }
  return out;
}

int showModal(QDialog& form) {
  rt::Runtime& run = rt::current();
  if (run.hasHost())
    if (auto* scriptedHost = dynamic_cast<rt::ScriptedHost*>(&run.host())) return scripted(form, *scriptedHost);
  if (run.hasHost())
    if (auto* host = dynamic_cast<QtHost*>(&run.host())) return host->execOver(form);
  // Without a host, or with one of another kind, the dialog runs its own event loop.
  return form.exec();
}

void queueFormStep(std::function<void(QDialog&)> step) {
  // The step belongs to the runtime that is current now, so the form must be shown under that same
  // runtime.
  rt::current().get<FormSteps>().steps.push_back(std::move(step));
}

size_t pendingFormSteps() { return rt::current().get<FormSteps>().steps.size(); }

QAction* showMenu(QMenu& menu, const QPoint& at) {
  rt::Runtime& run = rt::current();
  if (run.hasHost() && dynamic_cast<rt::ScriptedHost*>(&run.host())) {
    auto& queued = run.get<MenuSteps>().steps;
    if (queued.empty()) return nullptr;
    auto step = std::move(queued.front());
    queued.pop_front();
    QAction* chosen = step(menu, at);
    // The step may have shown the menu and left it open.
    if (menu.isVisible()) menu.hide();
    return chosen;
  }
  return menu.exec(at);
}

void queueMenuStep(std::function<QAction*(QMenu&, const QPoint&)> step) {
  rt::current().get<MenuSteps>().steps.push_back(std::move(step));
}

size_t pendingMenuSteps() { return rt::current().get<MenuSteps>().steps.size(); }

}  // namespace ui
