#pragma once
// The Edit Expression window: the controls of the expression dialog over its logic
// (expressioneditor.h). It only shows the logic's state and passes each button and choice on to it.
// Made by class name as "vxedtexp" of the library vxforms, and so through its customisation class
// vxedtexp_rdf of vxformsrdf.

#include <memory>

#include "editor/expressioneditor.h"
#include "ui/shellforms.h"
#include "ui/vxform.h"

class QLabel;
class QRadioButton;

namespace ui {
class vxcmdbtn;
class vxcombobox;
class vxlistbox;
class vxtextbox;
class vxeditbox;
class vxchkbox;
class vxspinner;
}  // namespace ui

namespace editor::windows {

class vxedtexp : public ui::vxform {
 public:
  explicit vxedtexp(std::shared_ptr<ExpressionEditorLogic> logic, QWidget* parent = nullptr);

  ExpressionEditorLogic& logic() { return *logic_; }
  // Shows the logic's state in every control again.
  void showState();

  ui::vxcombobox *cboGroup, *cboString, *cboDate, *cboType;
  ui::vxlistbox* cboItems;
  ui::vxcmdbtn *cmdInsert, *cmdInsertWord, *cmdInsertDate, *cmdPlus, *cmdMinus, *cmdTimes, *cmdDivide;
  ui::vxcmdbtn *cmdOpen, *cmdClose, *cmdPercent, *cmdInsertText, *cmdSpace, *cmdInsertNumber, *cmdBracket;
  ui::vxcmdbtn *cmdUndo, *cmdExpressionBuilder, *cmdClear, *cmdOK, *cmdCancel;
  ui::vxtextbox *txtText, *txtNumber, *txtResult;
  ui::vxeditbox* edtEditExp;
  QRadioButton *optPlain, *optActual;
  ui::vxchkbox* chkRound;
  ui::vxspinner* txtDecimals;
  QLabel *lblExpression, *lblResult;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::shared_ptr<ExpressionEditorLogic> logic_;
  bool showing_ = false;
};

// The window handed to the shell: the dialog, with the result object and the answer as its properties
// (oRet, edt_ok, Caption).
class ExpressionEditorForm : public ui::DialogForm {
 public:
  explicit ExpressionEditorForm(std::unique_ptr<vxedtexp> dialog);
  vxedtexp& window() const;
  bool getProperty(std::string_view name, rt::Value& out) const override;
  bool setProperty(std::string_view name, const rt::Value& v) override;
};

}  // namespace editor::windows
