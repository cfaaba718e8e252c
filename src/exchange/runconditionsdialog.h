#pragma once
// vxbatchconditions, "Run If": the run conditions of one batch step. Opened with the step's request name,
// its before-generation text and, optionally, its record number in TMP_BATCH; closes with the conditions
// text as its result, or "Cancel". Also made by its class name, with the same arguments.

#include <QButtonGroup>
#include <array>
#include <string>

#include "exchange/runconditions.h"
#include "ui/frmdialog.h"

class QRadioButton;
class QPlainTextEdit;

namespace ui {
class vxchkbox;
class vxcombobox;
class vxlabel;
}  // namespace ui

namespace exchange {

class vxbatchconditions : public ui::frmdialog {
  Q_OBJECT
 public:
  vxbatchconditions(const std::string& requestName, const std::string& b4gen, uint32_t stepRecord = 0,
                    QWidget* parent = nullptr);

  std::string requestname;
  std::string cresult;

  ui::vxchkbox* chkTime;
  QRadioButton* optAlways;
  QRadioButton* optSpecific;
  std::array<ui::vxchkbox*, 7> chkDays{};  // Monday ... Sunday, as shown
  ui::vxcombobox* cboDay;
  ui::vxcombobox* cboMonth;
  ui::vxchkbox* chkSuccess;
  QRadioButton* optAllPrior;
  QRadioButton* optStep;
  ui::vxcombobox* cboStep;
  std::array<QRadioButton*, 4> optResult{};
  ui::vxchkbox* chkCustom;
  QPlainTextEdit* edtCustom;
  // Kept, never shown.
  ui::vxchkbox* chkSpecificDate;
  ui::vxcombobox* cboDayName;
  QRadioButton* optDayOfWeek;
  QRadioButton* optCalendar;

 protected:
  void onOK() override;
  void onCancel() override;

 private:
  void toLogic();
  void fromLogic();
  void applyRule();
  RunIfLogic logic_;
  bool updating_ = false;
};

}  // namespace exchange
