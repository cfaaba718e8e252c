#pragma once
// frmdialog: the base of the newer dialogs. OK and Cancel stay in the bottom right corner whatever the
// size, and one panel, `Interface`, may fill the rest. Both buttons close the dialog (OK accepted, Cancel
// rejected); a subclass that wants more overrides onOK() and onCancel() and decides what it returns.

#include "ui/vxform.h"

namespace ui {

class vxcmdbtn;

// The OK (default) and Cancel (answers Esc) buttons of a form, named cmdOK and cmdCancel.
void makeOkCancel(QWidget* form, vxcmdbtn*& ok, vxcmdbtn*& cancel);

class frmdialog : public vxform {
  Q_OBJECT
 public:
  explicit frmdialog(QWidget* parent = nullptr);

  // Makes a widget the dialog's `Interface` panel (the dialog owns it).
  void setInterface(QWidget* panel);
  QWidget* interfacePanel() const;

  vxcmdbtn* cmdOK;
  vxcmdbtn* cmdCancel;

 protected:
  virtual void onOK() { accept(); }
  virtual void onCancel() { reject(); }
  void resizeEvent(QResizeEvent* event) override;

 private:
  void arrange();
};

}  // namespace ui
