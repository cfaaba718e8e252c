#pragma once
// The data item dialog of the live design ("frmitemeditquick" of the library "vxlivedesign", made as
// "frmitemeditquick_rdf"): creates a data item in the dictionary, or changes the everyday properties of
// one, without leaving the request. Made by class name with the item's name (or the fresh item), the
// application object, whether it creates the item and the calling control; a name to edit that the
// dictionary lacks makes no dialog. The opener then gives it its window and request, places it and shows it
// modally. Every step is ItemEditLogic's (itemedit.h); the widget shows its state and passes the gestures on.

#include <QPlainTextEdit>
#include <array>
#include <memory>

#include "ui/vxform.h"
#include "workbench/itemedit.h"
#include "workbench/panelhost.h"

class QAbstractButton;
class QButtonGroup;
class QLabel;

namespace ui {
class vxcmdbtn;
class vxcombobox;
class vxlabel;
class vxtextbox;
}  // namespace ui

namespace workbench {

// The expression box: F2 opens an expression editor on the text, and leaving it is reported.
class ItemExpressionBox : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit ItemExpressionBox(QWidget* parent = nullptr);

 signals:
  void f2Pressed();
  void left();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
};

class frmitemeditquick : public ui::vxform, public ItemDialog {
  Q_OBJECT
 public:
  explicit frmitemeditquick(QWidget* parent = nullptr);

  ItemEditLogic& logic() { return logic_; }
  // Opening with the creation values; false when there is nothing to edit.
  bool create(const std::string& name, const rt::ObjectRef& app, bool adding);

  // ItemDialog
  void Requery(const std::string& itemName) override;
  void setOwner(PanelHost* owner) override { logic_.oForm = owner; }
  void setRequest(const std::shared_ptr<model::orequest>& request) override;

  // Shows the logic's state in the controls.
  void showState();

  ui::vxtextbox* txtName;
  ui::vxtextbox* txtDesc;
  ItemExpressionBox* txtExpression;
  ui::vxcmdbtn* cmdEdit;
  ui::vxtextbox* txtHdr1;
  ui::vxtextbox* txtHdr2;
  ui::vxtextbox* txtPrefix;
  ui::vxtextbox* txtWidth;
  ui::vxtextbox* txtPicture;
  ui::vxtextbox* txtSample;
  ui::vxcombobox* cboSummary;
  ui::vxcombobox* cboFilter;
  std::array<QAbstractButton*, 3> optAlign;
  std::array<QAbstractButton*, 3> optHeaderAlign;
  ui::vxcmdbtn* cmdFont;
  QLabel* lblFont;
  ui::vxcombobox* cboType;
  ui::vxcombobox* txtGroup;
  ui::vxcmdbtn* cmdEditFull;
  ui::vxcmdbtn* cmdApply;
  ui::vxcmdbtn* cmdCancel;
  // The hidden values.
  ui::vxcombobox* txtAlias;
  ui::vxtextbox* txtField;
  ui::vxtextbox* txtFile;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Takes what the boxes hold into the logic.
  void takeBoxes();
  void focusOn(ItemControl control);
  void apply();
  void showAlignments();
  void showFont();

  ItemEditLogic logic_;
  QButtonGroup* alignGroup_ = nullptr;
  QButtonGroup* headerGroup_ = nullptr;
  bool showing_ = false;
  bool byButton_ = false;           // closed by OK or Cancel, not by the close box
  bool expressionRefused_ = false;  // leaving the expression was refused just now
};

}  // namespace workbench
