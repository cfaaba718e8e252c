#pragma once
// The windows of character printing: "Print Settings" (frmvxprprep over PrintPreparation), the printer
// driver's "Printer Setup" (frmvxpdsetup over PdSetupForm), "Printer Devices" (frmvxprdevs over
// DevicePick), the printer-not-ready question (frmvxprnerr over PrinterNotReady), the OK/Cancel button
// group cmgwa_okcancel and the "System Configuration" viewer vxcfgdmp. Each control carries its help
// number in the property "vxhelpno".

#include <QDialog>
#include <QWidget>
#include <memory>

#include "output/pdsetup.h"
#include "output/printers.h"
#include "output/printprep.h"
#include "shell/newobj.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace output {

class frmvxprprep : public QDialog {
 public:
  frmvxprprep(std::shared_ptr<PrintPreparation> logic, shell::ObjectArgs& args);
  void refresh();

 private:
  std::shared_ptr<PrintPreparation> p_;
  QComboBox* printer_;
  QSpinBox *lines_, *copies_;
  QButtonGroup* size_;
  QCheckBox *compressed_, *landscape_;
  QPushButton *options_, *ok_, *cancel_;
};

class frmvxpdsetup : public QDialog {
 public:
  frmvxpdsetup(std::shared_ptr<PdSetupForm> logic, shell::ObjectArgs& args);
  bool tryOk();

 private:
  void take();
  std::shared_ptr<PdSetupForm> f_;
  QLineEdit *name_, *description_, *printerName_, *sizes_, *start_, *end_, *compressed_, *landscape_;
  QComboBox* device_;
  QCheckBox* default_;
  QSpinBox *pitch_, *size_, *orientation_, *top_, *lpi_;
};

class frmvxprdevs : public QDialog {
 public:
  frmvxprdevs(std::shared_ptr<DevicePick> logic, shell::ObjectArgs& args);

 private:
  std::shared_ptr<DevicePick> d_;
};

class frmvxprnerr : public QDialog {
 public:
  frmvxprnerr(std::shared_ptr<PrinterNotReady> logic, shell::ObjectArgs& args);

 private:
  std::shared_ptr<PrinterNotReady> e_;
};

// An "OK" / "Cancel" button pair: OK sets the form's lReturn true, Cancel false; both close the form.
class cmgwa_okcancel : public QWidget {
 public:
  explicit cmgwa_okcancel(QDialog* form);
  bool lReturn = false;
};

// The "System Configuration" viewer of the text file `outname`.
class vxcfgdmp : public QDialog {
 public:
  explicit vxcfgdmp(const std::string& outname, QWidget* parent = nullptr);
  // "Print...": the file on the current printer, at most 60 lines a page.
  void print();
  // "Save...": a copy where the save dialog says.
  void save();
  QPlainTextEdit* text() const { return text_; }

 private:
  std::string file_;
  QPlainTextEdit* text_;
};

}  // namespace output
