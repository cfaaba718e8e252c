#pragma once
// The windows of the character print options: "Printing Options for Reports and Labels" (frmvxrpcprt)
// over RequestCharPrint and the print's "Options" (frmvxpropts) over PrintSettingsOptions. Each control
// carries its help number in the property "vxhelpno".

#include <QDialog>
#include <memory>

#include "output/charprint.h"
#include "shell/newobj.h"

class QButtonGroup;
class QCheckBox;
class QSpinBox;
class QWidget;

namespace output {

class frmvxrpcprt : public QDialog {
 public:
  frmvxrpcprt(std::shared_ptr<RequestCharPrint> logic, shell::ObjectArgs& args);
  // OK as the button does it: closes only when the logic accepts.
  bool tryOk();
  void refresh();

 private:
  std::shared_ptr<RequestCharPrint> o_;
  QSpinBox *indent_, *top_, *cols_, *lines_, *bottom_;
  QButtonGroup *topGroup_, *colsGroup_, *linesGroup_, *compressed_, *landscape_;
  QCheckBox *before_, *after_, *prompt_;
  QWidget* colsRow_ = nullptr;
};

class frmvxpropts : public QDialog {
 public:
  frmvxpropts(std::shared_ptr<PrintSettingsOptions> logic, shell::ObjectArgs& args);
  bool tryOk();
  void refresh();

 private:
  std::shared_ptr<PrintSettingsOptions> o_;
  QSpinBox *top_, *bottom_, *indent_, *cols_;
  QButtonGroup *topGroup_, *colsGroup_;
  QCheckBox *before_, *after_;
};

}  // namespace output
