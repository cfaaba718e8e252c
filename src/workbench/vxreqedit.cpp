/*
 * Builds the menu bar from the table that designerMenus() returns and carries out what is chosen
 * in it. Choices and enabled states both depend on the running editor, which is looked up by name
 * at each use, so the bar keeps no pointer to it. Editing commands go to the focused text control
 * and need no editor; the others act on the form set, after which refresh sets the states again.
 */
#include "workbench/vxreqedit.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "model/orequest.h"
#include "runtime/runtime.h"
#include "ui/newobj.h"
#include "ui/qthost.h"
#include "workbench/frmvxreport.h"
#include "workbench/panelcontrols.h"
#include "workbench/vxrepset.h"

namespace workbench {

namespace {

using C = MenuCommand;

// Qt's own editing command on the text control with the focus.
void editFocused(MenuCommand command) {
  QWidget* w = QApplication::focusWidget();
  // An editable combo box holds the focus on behalf of its line edit, so the command is redirected
  // to that inner box; a list-only combo has none and nothing happens.
  if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit()) w = combo->lineEdit();
  auto act = [command](auto* box) {
    switch (command) {
      case C::Undo: box->undo(); break;
      case C::Redo: box->redo(); break;
      case C::Cut: box->cut(); break;
      case C::Copy: box->copy(); break;
      case C::Paste: box->paste(); break;
      default: break;
    }
  };
  if (auto* line = qobject_cast<QLineEdit*>(w)) {
    act(line);
    // The control hears of the change as of a keystroke.
    if (command != C::Copy) emit line->textEdited(line->text());
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
    act(plain);
  } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
    act(rich);
  }
}

bool editing(MenuCommand c) { return c == C::Undo || c == C::Redo || c == C::Cut || c == C::Copy || c == C::Paste; }

}  // namespace

vxreqedit::vxreqedit(QWidget* parent) : QMenuBar(parent) {
  setObjectName("vxreqedit");
  for (const DesignerMenu& menu : designerMenus()) {
    QMenu* m = addMenu(ui::qtCaption(menu.title));
    m->setObjectName(menu.name);
    for (const MenuEntry& e : menu.entries) {
      if (!e.caption) {
        m->addSeparator();
        continue;
      }
      QAction* a = m->addAction(panelPicture(e.image), ui::qtCaption(e.caption));
      if (*e.shortcut) {
        a->setShortcut(QKeySequence(QString::fromLatin1(e.shortcut)));
        // The editor's windows have the focus while the bar stands on the main screen.
        a->setShortcutContext(Qt::ApplicationShortcut);
      }
      // Command and tab share one integer, which refresh divides by 10 to get the command back:
      // command 7 with tab 3 is stored as 73, and 73 / 10 is 7. This needs tabs from 0 to 9.
      a->setData(static_cast<int>(e.command) * 10 + e.tab);
      connect(a, &QAction::triggered, this, [this, command = e.command, tab = e.tab] { choose(command, tab); });
    }
    connect(m, &QMenu::aboutToShow, this, [this] { refresh(); });
  }
  // A shortcut fires without its menu being opened, and a disabled action ignores its shortcut, so
  // the states have to be set before the first aboutToShow.
  refresh();
}

// Gives null when the name is unknown or holds an array, a null or an object of another class. The
// shared pointer keeps the form set alive until the caller is done, even if the command releases
// it.
std::shared_ptr<vxrepset> vxreqedit::editor() const {
  const rt::Variable* v = rt::current().names().find("loReqForm");
  if (!v || v->isArray() || v->value.type() != rt::Type::Object || v->value.isNull()) return nullptr;
  return std::dynamic_pointer_cast<vxrepset>(v->value.asObject());
}

QMenu* vxreqedit::menu(const std::string& name) const {
  for (QMenu* m : findChildren<QMenu*>())
    if (m->objectName().toStdString() == name) return m;
  return nullptr;
}

QAction* vxreqedit::entry(const std::string& caption) const {
  for (QMenu* m : findChildren<QMenu*>())
    for (QAction* a : m->actions())
      if (QString(a->text()).remove('&').toStdString() == caption) return a;
  return nullptr;
}

void vxreqedit::refresh() {
  std::shared_ptr<vxrepset> set = editor();
  const bool administrator = set && set->oRequest && debugMenuShown(*set->oRequest);
  if (QMenu* debug = menu("Debug")) debug->menuAction()->setVisible(administrator);
  for (QMenu* m : findChildren<QMenu*>())
    for (QAction* a : m->actions()) {
      if (a->isSeparator() || !a->data().isValid()) continue;
      const auto command = static_cast<MenuCommand>(a->data().toInt() / 10);
      a->setEnabled(editing(command) || (set && menuEntryEnabled(*set, command)));
    }
}

void vxreqedit::choose(MenuCommand command, int tab) {
  if (editing(command)) return editFocused(command);
  std::shared_ptr<vxrepset> set = editor();
  if (!set) return;
  // choose can also be called directly, without the Debug menu showing, so the right is checked
  // again here.
  if (command == C::CoverageOn || command == C::CoverageOff || command == C::Debugger)
    if (!set->oRequest || !debugMenuShown(*set->oRequest)) return;
  // Save runs whenever it is chosen, with or without changes pending, so it goes to the design window's
  // own step rather than through its button, which is disabled while nothing is pending.
  if (command == C::Save) {
    if (auto* design = dynamic_cast<frmvxreport*>(set->Form1()); design && !set->released()) design->logic().Save();
  } else {
    runMenuCommand(*set, command, tab);
  }
  refresh();
}

namespace {
const ui::QtClassRegistrar registrar{"vxreqedit", "vxlivedesign", [](shell::ObjectArgs&) -> QObject* { return new vxreqedit; }};
}  // namespace

}  // namespace workbench
