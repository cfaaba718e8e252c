#pragma once
// cntoptspreadsheet: the spreadsheet panel of the Output tab (class "cntoptspreadsheet" of "vxworkbench",
// made through "cntoptspreadsheet_rdf" under the name grdOpts): the file type, "AutoFit column widths"
// (which only redraws and is not stored) and "Launch after creating", both usable only for Excel. The
// rules are SpreadsheetLogic's (sheetoptions.h); the panel shows its state.

#include "workbench/cntoptlist.h"
#include "workbench/sheetoptions.h"

namespace ui {
class vx80label;
class vxchkbox;
class vxcombobox;
}  // namespace ui

namespace workbench {

class cntoptspreadsheet : public cntoptlist {
  Q_OBJECT
 public:
  explicit cntoptspreadsheet(QWidget* parent = nullptr);

  void Requery(rt::ObjectRef request) override;
  std::string GetOutputType(const std::string& shown) override;
  void setReadOnly(bool locked) override;
  // Enables the check boxes while Excel is chosen.
  void Refresh();
  SpreadsheetLogic& logic() { return logic_; }

  ui::vx80label* lblFormat;
  ui::vxcombobox* cboFormat;
  ui::vxchkbox *chkAutoFit, *chkLaunch;

 private:
  void showState();

  SpreadsheetLogic logic_;
  bool showing_ = false;
  bool locked_ = false;
};

}  // namespace workbench
