#pragma once
// frmExpReq: the window of the export dialog vxexp, over its logic (vxexp.h). The program opens it through
// the request manager's exchange table (exchangeServices().vxexp), filled when this library loads.

#include <string>

#include "exchange/vxexp.h"
#include "ui/vxform.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace exchange {

class frmExpReq : public ui::vxform {
 public:
  explicit frmExpReq(const std::string& proposedPath, QWidget* parent = nullptr);

  ExportDialog& logic() noexcept { return logic_; }
  // Shows the logic's state again.
  void showState();

  QLabel* lblFile;
  QLineEdit* txtFile;
  QPushButton* cmdBrowse;
  QCheckBox* chkExportDefs;
  QCheckBox* chkFolder;
  QCheckBox* chkEmail;
  QLabel* lblFormat;
  QComboBox* cboEmailOpts;
  QLabel* lblDefault;
  QCheckBox* chkDefault;
  QLabel *lblServer, *lblFromName, *lblFromEmail, *lblLogin, *lblPassword;
  QLineEdit *txtServer, *txtFromName, *txtFromEmail, *txtLogin, *txtPassword;
  QPushButton* cmdOK;
  QPushButton* cmdCancel;

 private:
  ExportDialog logic_;
  bool showing_ = false;  // while showState writes the controls, their signals change nothing
};

// Opens the dialog modally with the proposed path; the chosen path, or empty text.
std::string vxexp(const std::string& proposedPath);

}  // namespace exchange
