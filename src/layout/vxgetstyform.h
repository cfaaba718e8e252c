#pragma once
// The template style picker's window, the class "vxgetstyle" of the form library: a two-line label, the
// style list with entry 1 selected, Edit and Cancel (also Esc); the status bar shows help texts 617 and 618.

#include <QDialog>
#include <memory>

#include "layout/vxgetsty.h"
#include "shell/newobj.h"

class QListWidget;
class QPushButton;

namespace layout {

class vxgetstyform : public QDialog {
 public:
  vxgetstyform(std::shared_ptr<StylePickerForm> logic, shell::ObjectArgs& args);
  QListWidget* list() const { return list_; }
  QPushButton* editButton() const { return edit_; }
  QPushButton* cancelButton() const { return cancel_; }
  void reject() override;  // Esc: Cancel

 private:
  std::shared_ptr<StylePickerForm> logic_;
  QListWidget* list_;
  QPushButton *edit_, *cancel_;
};

}  // namespace layout
