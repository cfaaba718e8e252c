#pragma once
// The buttons and labels the workbench panels are made of: each carries its own name as its Qt object
// name, a button its help number and the focus by Tab.

#include <QAction>
#include <QFont>
#include <QIcon>
#include <QMenu>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/filecase.h"
#include "ui/basecontrols.h"
#include "runtime/value/value.h"
#include "ui/designerbases.h"

namespace workbench {

// A control of a panel: its name, its help number and the focus by Tab and click.
template <class T>
T* panelControl(T* control, const char* name, double help) {
  control->setObjectName(name);
  control->vxhelpno = rt::Value::number(help);
  control->setFocusPolicy(Qt::StrongFocus);
  return control;
}

inline ui::vxcmdbtn* panelButton(QWidget* parent, const char* name, const char* caption, double help) {
  return panelControl(new ui::vxcmdbtn(caption, parent), name, help);
}

inline ui::vxchkbox* panelCheck(QWidget* parent, const char* name, const char* caption, double help = 0) {
  return panelControl(new ui::vxchkbox(caption, parent), name, help);
}

inline ui::vxcombobox* panelList(QWidget* parent, const char* name, double help = 0) {
  return panelControl<ui::vxcombobox>(new ui::vx80combo(parent), name, help);
}

inline ui::vx80label* panelLabel(QWidget* parent, const char* name, const char* text) {
  auto* l = new ui::vx80label(text, parent);
  l->setObjectName(name);
  return l;
}

// A picture of the program's BMPS folder, found in any letter case; none when the file is missing.
inline QIcon panelPicture(const char* file) {
  std::optional<std::string> path = shell::findFile(std::string("BMPS\\") + file);
  return path ? QIcon(QString::fromStdString(*path)) : QIcon();
}

// A shortcut menu of a panel: its entries in order (one without a caption is a separator), an entry in
// bold for the list's own action; a chosen entry's action goes to `act`. The menu deletes itself when it
// closes. Entry has caption, action, bold and enabled.
template <class Entry>
QMenu* panelMenu(QWidget* owner, const std::vector<Entry>& entries, std::function<void(typename Entry::Action)> act) {
  auto* menu = new QMenu(owner);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const Entry& e : entries) {
    if (e.caption.empty()) {
      menu->addSeparator();
      continue;
    }
    QAction* a = menu->addAction(QString::fromStdString(e.caption));
    a->setEnabled(e.enabled);
    if (e.bold) {
      QFont f = a->font();
      f.setBold(true);
      a->setFont(f);
    }
    QObject::connect(a, &QAction::triggered, owner, [act, action = e.action] { act(action); });
  }
  return menu;
}

// A dialog of the live design made through the customisation layer with `args`, as a tool window of the
// panel's window (none without a panel) at `at`, deleted when closed, not shown yet. While its class is
// not registered, the message `key` (with `text` as its default) says so and the answer is nullptr.
QWidget* makePanelDialog(QWidget* panel, const char* className, const std::vector<rt::Value>& args, const QPoint& at,
                         const char* key, const char* text);
// The same dialog, shown.
QWidget* openPanelDialog(QWidget* panel, const char* className, const std::vector<rt::Value>& args, const QPoint& at,
                         const char* key, const char* text);

}  // namespace workbench
