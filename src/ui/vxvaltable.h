#pragma once
// vxvaltable: the pick list of the lookup check. A label, a drop-down of the list's values (picking one
// moves the list to its row) and "Close"; it has no control box and cannot be closed any other way.

#include <QDialog>
#include <memory>

#include "shell/valtable.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace ui {

class vxvaltable : public QDialog {
  Q_OBJECT

 public:
  vxvaltable(std::shared_ptr<shell::ValTablePick> pick, shell::ObjectArgs& args);

  QLabel* label() const { return label_; }
  QComboBox* values() const { return values_; }
  QPushButton* closeButton() const { return close_; }

 public slots:
  // Esc and the window system's close leave it open: only Close closes it.
  void reject() override {}

 private:
  std::shared_ptr<shell::ValTablePick> pick_;
  QLabel* label_;
  QComboBox* values_;
  QPushButton* close_;
};

}  // namespace ui
