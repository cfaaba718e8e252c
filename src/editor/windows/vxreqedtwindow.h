#pragma once
// The Request Editor window (class "vxreqedt" of vxforms, made as vxreqedt_rdf of vxformsrdf over
// RequestEditorForm) and its main page (class "sprreqedt" of vxcustctrls, made as sprreqedt_rdf of
// vxrdfcustctrls, whose customisation makes the views combo follow the in-request rule). The page holds
// the controls in character cells of the window's font; the drawing of the report page or the label
// sheet places its own controls on it. The window shows what the logic decides.
//
// Keys: every button by its access key; Tab goes through name, description, view and the buttons; Esc
// and the title bar's close box are Close.
//
// In the guided wizard the window holds the wizard's first page sprreqwiz (class "sprreqwiz" of
// vxcustctrls, made as sprreqwiz_rdf of vxrdfcustctrls) in place of the main page: no close box, Esc is
// the wizard's Cancel, and the window stays where it was put.

#include <array>
#include <QPoint>
#include <memory>
#include <optional>
#include <string>

#include "editor/windows/requesteditor.h"
#include "editor/windows/wizardwindows.h"
#include "shell/newobj.h"
#include "ui/basecontrols.h"
#include "ui/vxform.h"

class QMoveEvent;

namespace editor::windows {

class sprreqedt : public ui::vxcontainer {
  Q_OBJECT
 public:
  explicit sprreqedt(QWidget* parent = nullptr);

  ui::vxlabel *lblName, *lblDescription, *lblView;
  ui::vxtextbox *txtName, *txtDescription;
  ui::vxcombobox* cboViews;
  ui::vxlabel *lblOutputDesc, *lbldspout, *lblDspType, *lblFilters, *lblSorts;
  std::array<ui::vxlabel*, 5> lbledt_dspflt{}, lblDspSrt{}, lbldspArrow{}, lbledt_dspgrp{};
  ui::vxlabel *lblFltDownArrow, *lblSrtDownArrow;
  ui::vxcmdbtn *cmdDataItems, *cmdFilters, *cmdSortGroup, *cmdOutput, *cmdJoins, *cmdComments;
  ui::vxcmdbtn *cmdRun, *cmdPreview, *cmdCount, *cmdSave, *cmdSaveas, *cmdShowSql, *cmdClose;
  // The mock-up area: the report page and its frame, the label sheet's frame.
  ui::vxshape *shpback, *shpbacktop, *shpbackbottom, *shpbackleft, *shpbackright;
  ui::vxshape *shpPageBack, *shpPage;
  ui::vximage* imgPageBtm;
  ui::vxshape *shplblBack, *shplblTop, *shplblBottom, *shplblLeft, *shplblRight;

  // The button of that name.
  ui::vxcmdbtn* button(const std::string& name) const;
  // Cells to pixels.
  QRect cells(double top, double left, double height, double width) const;
  // Puts a drawing's control on the page in place of one of the same name.
  void place(const PageControl& control);
  // The drawing's texts back in the faces they were measured in, after the form gave every control the
  // interface font.
  void restoreDrawingFonts();
  // Shows the report page's shapes or the label sheet's frame.
  void showReportPage(bool report);

 private:
  double cellWidth_ = 7, cellHeight_ = 15;
};

class sprreqwiz : public ui::vxcontainer {
  Q_OBJECT
 public:
  explicit sprreqwiz(QWidget* parent = nullptr);

  ui::vxlabel *lblName, *lblDescription, *lblView, *lblOutput, *lblReqType, *lbldspout, *lblDspType;
  ui::vxtextbox *txtName, *txtDescription;
  ui::vxcombobox* cboViews;
  std::unique_ptr<WizardFrame> frame;
};

class vxreqedt : public ui::vxform {
  Q_OBJECT
 public:
  vxreqedt(std::shared_ptr<RequestEditorForm> logic, shell::ObjectArgs& args);

  RequestEditorForm& logic() { return *logic_; }
  // The page: the main page, or in the wizard its first page (the other is null).
  sprreqedt* sprReqEdt = nullptr;
  sprreqwiz* sprReqWiz = nullptr;
  // Refresh: edt_show shown in every control.
  void showState();

  void done(int result) override;
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void buildMainPage();
  void buildWizardPage();
  void showWizardState();
  void nameChecked();
  void descriptionChecked();
  std::shared_ptr<RequestEditorForm> logic_;
  ui::vxtextbox *name_ = nullptr, *description_ = nullptr;
  std::optional<QPoint> placed_;  // where the wizard's window stays
  bool validating_ = false;
};

}  // namespace editor::windows
