#pragma once
// The Label Fields window (class "vxlblfld" of vxforms, made as vxlblfld_rdf of vxformsrdf over
// LabelFieldsLogic) and its two pages: the editing page "sprlblfld" and the wizard's page "sprlblfldwiz"
// (of vxcustctrls, made as sprlblfld_rdf and sprlblfldwiz_rdf of vxrdfcustctrls). The pages hold the
// controls in character cells of the window's font and the label sheet; the window shows what the logic
// decides and hands every click, double click, choice and focus change to it.
//
// Keys: Tab goes through the format button, the source, the available items, the lines, Select,
// Remove, the four punctuation buttons, Space, Text... and the indent; every one of them has an access
// key (the punctuation buttons Alt with their own character, the indent through its label), so that
// every entry is added and removed without a mouse. The format box never takes the focus. Esc is Cancel;
// the editing page's title bar close is Cancel too, the wizard's window has no close box.

#include <memory>

#include "editor/windows/labelfields.h"
#include "shell/newobj.h"
#include "ui/basecontrols.h"
#include "ui/vxform.h"

class QComboBox;

namespace editor::windows {

// The label sheet as the logic last drew it, in the area of the page it covers.
class LabelSheetView : public QWidget {
  Q_OBJECT
 public:
  LabelSheetView(const LabelFieldsLogic& logic, double top, double left, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const LabelFieldsLogic& logic_;
  double top_, left_;
};

class sprlblfld : public ui::vxcontainer {
  Q_OBJECT
 public:
  explicit sprlblfld(QWidget* parent = nullptr) : sprlblfld(false, parent) {}

  bool wizard() const noexcept { return wizard_; }
  // Cells to pixels.
  QRect cells(double top, double left, double height, double width) const;
  // The sheet's view, once the window gives it its logic.
  void showSheet(const LabelFieldsLogic& logic);

  ui::vxlabel *lblLabelType, *lblAvailable, *lblSelected, *lblIndent;
  ui::vxtextbox* txtFormat;
  ui::vxcmdbtn* cmdChoose;
  ui::vxcombobox* cboSource;
  ui::vxlistbox *lstAvailable, *lstLines;
  ui::vxcmdbtn *cmdSelect, *cmdRemove, *cmdComma, *cmdColon, *cmdPeriod, *cmdDash, *cmdSpace, *cmdText;
  ui::vximage* imgIndent;
  ui::vxspinner* spnIndent;
  ui::vxshape* shpSheetBack;
  LabelSheetView* sheetView = nullptr;
  // The editing page's.
  ui::vxcmdbtn *cmdOK = nullptr, *cmdCancel = nullptr, *cmdDictionary = nullptr;
  ui::vxcmdbtn* cmdHelp;
  // The wizard page's.
  ui::vxlabel* lblStepDesc = nullptr;
  ui::vximage* imgWizard = nullptr;
  QComboBox* cboSelector = nullptr;  // when the step list's class is there
  ui::vxcmdbtn *cmdNext = nullptr, *cmdBack = nullptr, *cmdFinish = nullptr, *cmdPreview = nullptr;

 protected:
  sprlblfld(bool wizard, QWidget* parent);

 private:
  bool wizard_;
  double cellWidth_, cellHeight_;
};

class sprlblfldwiz : public sprlblfld {
  Q_OBJECT
 public:
  explicit sprlblfldwiz(QWidget* parent = nullptr) : sprlblfld(true, parent) {}
};

class vxlblfld : public ui::vxform {
  Q_OBJECT
 public:
  vxlblfld(std::shared_ptr<LabelFieldsLogic> logic, shell::ObjectArgs& args);

  LabelFieldsLogic& logic() { return *logic_; }
  sprlblfld* page;
  // Refresh: show_it in every control.
  void showState();

  void done(int result) override;

 private:
  // Runs a control's work, then shows the state and closes when the logic ended the form.
  void act(const std::function<void()>& work);
  std::shared_ptr<LabelFieldsLogic> logic_;
  bool showing_ = false;
};

}  // namespace editor::windows
