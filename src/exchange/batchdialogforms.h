#pragma once
// The batch option dialogs: vxrunbatch "Batch Run Options" (vxrundash "Dashboard Options" is the same
// form for a dashboard), vxbatchoptions "Batch Options" and vxreqbatchoptions "Request Runtime Options".
// Their decisions are in batchdialogs.h; the forms show them.

#include <memory>
#include <string>

#include "exchange/batchdialogs.h"
#include "ui/vxform.h"

class QSpinBox;
class QPlainTextEdit;
class QTreeWidget;

namespace ui {
class vxcmdbtn;
class vxchkbox;
class vxcombobox;
class vxlabel;
class vxtextbox;
}  // namespace ui

namespace exchange {

class vxrunbatch : public ui::vxform {
  Q_OBJECT
 public:
  explicit vxrunbatch(const std::string& batchFile, bool dashboard = false, QWidget* parent = nullptr);
  RunBatchLogic logic;
  std::string cRetValue;

  ui::vxtextbox* txtBatchName;
  ui::vxtextbox* txtShortcut;
  ui::vxchkbox* chkShortcut;
  ui::vxcmdbtn* cmdRunNow;
  ui::vxcmdbtn* cmdOK;
  ui::vxcmdbtn* cmdCancel;
  ui::vxcmdbtn* cmdSchedule;
  ui::vxtextbox* txtEmail;  // bound to pb_BatchEmail, not shown
};

class vxbatchoptions : public ui::vxform {
  Q_OBJECT
 public:
  vxbatchoptions(const std::string& batchFile, int64_t now, QWidget* parent = nullptr);
  BatchOptionsLogic logic;
  std::string cRetValue;

  ui::vxtextbox* txtBatchName;
  QPlainTextEdit* edtNotes;
  ui::vxcombobox* cboType;
  ui::vxtextbox* txtCombined;
  ui::vxcmdbtn* cmdBrowse;
  ui::vxcombobox* cboRunWhen;
  std::array<ui::vxchkbox*, 7> chkDays{};
  QSpinBox* spnHour;
  QSpinBox* spnMinute;
  ui::vxcombobox* cboAmPm;
  ui::vxcmdbtn* cmdShortcut;
  ui::vxcmdbtn* cmdOK;
  ui::vxcmdbtn* cmdCancel;
  ui::vxtextbox* txtSendTo;  // not shown
  ui::vxchkbox* chkCombine;  // not shown

 private:
  void typeChanged();
};

class vxreqbatchoptions : public ui::vxform {
  Q_OBJECT
 public:
  explicit vxreqbatchoptions(QWidget* parent = nullptr);
  // False when the request does not exist: the dialog is not to be shown.
  bool open(const std::string& request, uint32_t stepRecord);
  ReqBatchOptionsLogic logic;
  std::string cRequest;

  ui::vxtextbox* txtName;
  QSpinBox* spnTimeout;
  ui::vxcombobox* cboSendTo;
  QTreeWidget* lstFilters;
  ui::vxchkbox* chkPrompt;
  ui::vxcmdbtn* cmdOK;
  ui::vxcmdbtn* cmdCancel;

  // A double-click on a filter line: the input box for its answer.
  void editLine(int line);
};

}  // namespace exchange
