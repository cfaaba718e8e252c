#pragma once
// The buttons and labels the workbench panels are made of: each carries its own name as its Qt object
// name, a button its help number and the focus by Tab.

#include <QIcon>
#include <QWidget>
#include <optional>
#include <string>

#include "shell/filecase.h"
#include "ui/basecontrols.h"
#include "ui/designerbases.h"

namespace workbench {

inline ui::vxcmdbtn* panelButton(QWidget* parent, const char* name, const char* caption, double help) {
  auto* b = new ui::vxcmdbtn(caption, parent);
  b->setObjectName(name);
  b->vxhelpno = rt::Value::number(help);
  b->setFocusPolicy(Qt::StrongFocus);
  return b;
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

}  // namespace workbench
