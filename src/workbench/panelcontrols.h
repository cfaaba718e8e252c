#pragma once
// The buttons and labels the workbench panels are made of: each carries its own name as its Qt object
// name, a button its help number and the focus by Tab.

#include <QWidget>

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

}  // namespace workbench
