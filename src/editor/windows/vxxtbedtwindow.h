#pragma once
// The classic cross-tab editor window (class "vxxtbedt" of vxforms, made as vxxtbedt_rdf of vxformsrdf
// over ClassicCrossTabLogic; made by name without a logic object it makes its own) and its two pages:
// the editor page (class "sprxtbedt" of vxcustctrls, made as sprxtbedt_rdf of vxrdfcustctrls) and the
// wizard page ("sprxtbwiz", made as sprxtbwiz_rdf). The pages hold the controls and their bindings; the
// window passes every change to the logic and shows what its redraw decides.
//
// The window opens maximised. On the editor page every verb button closes the window with its verb,
// Close with CANCEL after a change (then Esc answers it) and DONE otherwise; in wizard mode the window has
// no close box and Esc answers Cancel. The arrow picture beside an axis's order buttons switches the
// order. Tab goes through the controls in the order they stand.

#include <QStringList>
#include <array>
#include <memory>

#include "editor/windows/crosstabeditor.h"
#include "shell/newobj.h"
#include "ui/basecontrols.h"
#include "ui/vxform.h"

namespace editor::windows {

// What both pages hold.
class xtbpage : public ui::vxcontainer {
  Q_OBJECT
 public:
  ui::vxlabel *lblName, *lblDescription, *lblView, *lblSummaries, *lblXSort, *lblYSort;
  ui::vxtextbox *txtName, *txtDescription;
  ui::vxcombobox *cboViews, *cboCalcType, *cboCalcFld, *cboXaxis, *cboYaxis;
  ui::vxchkbox *chkRowSums, *chkColSums;
  // The order of the row values and of the column values: two picture buttons each, 1 ascending and 2
  // descending.
  ui::vxoptiongrp *opg_X_sort, *opg_Y_sort;
  // The arrow pictures beside them.
  ui::vximage *imgXArrow, *imgYArrow;
  std::array<ui::vxlabel*, 3> lblxsamp{}, lblysamp{};

 protected:
  explicit xtbpage(QWidget* parent);
  // The controls both pages share, made in their tab order; the caller places them.
  void makeShared(const char* calcCaption, const char* ofCaption, const char* rowTotals, const char* colTotals);
  QWidget* sampleGrid(ui::vxcombobox* rows, ui::vxcombobox* columns);
  ui::vxlabel *lblCalcType = nullptr, *lblOf = nullptr;
};

class sprxtbedt : public xtbpage {
  Q_OBJECT
 public:
  explicit sprxtbedt(QWidget* parent = nullptr);

  ui::vxlabel *lblForEach, *lblBy, *lblShowThe, *lblOfItem;
  // The twins of cboXaxis and cboYaxis beside the samples.
  ui::vxcombobox *Rows, *Columns;
  ui::vxlabel* lblOutput;
  std::array<ui::vxlabel*, 3> lbledtdspflt{};
  ui::vxcmdbtn *cmdFilter, *cmdOutput, *cmdRun, *cmdPreview, *cmdCount, *cmdSave, *cmdSaveAs, *cmdShowSql, *cmdClose;
};

class sprxtbwiz : public xtbpage {
  Q_OBJECT
 public:
  explicit sprxtbwiz(QWidget* parent = nullptr);

  ui::vximage* imgStep;
  ui::vxlabel* lblStepDesc;
  // The wizard's step list, when the program has one (cbowizardselector_rdf); else nullptr.
  QWidget* cboSelector = nullptr;
  ui::vxcmdbtn *cmdNext, *cmdBack, *cmdFinish, *cmdCancel, *cmdPreview, *cmdHelp;
};

class vxxtbedt : public ui::vxform {
  Q_OBJECT
 public:
  vxxtbedt(std::shared_ptr<ClassicCrossTabLogic> logic, shell::ObjectArgs& args);

  ClassicCrossTabLogic& logic() { return *logic_; }
  // The page, under the name sprxtbedt: the editor page or, in wizard mode, the wizard page.
  xtbpage* page = nullptr;
  sprxtbedt* editorPage() const { return dynamic_cast<sprxtbedt*>(page); }
  sprxtbwiz* wizardPage() const { return dynamic_cast<sprxtbwiz*>(page); }

  // Refresh: xtb_show shown in every control.
  void showState();
  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void connectShared();
  void connectEditor(sprxtbedt& p);
  void connectWizard(sprxtbwiz& p);
  void after(void (ClassicCrossTabLogic::*handler)());
  void nameChecked();
  void descriptionChecked();

  std::shared_ptr<ClassicCrossTabLogic> logic_;
  bool validating_ = false;
};

}  // namespace editor::windows
