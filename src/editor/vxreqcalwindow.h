#pragma once
// The grouping options window (class "vxreqcal" of vxforms, made as vxreqcal_rdf of vxformsrdf over
// CalcOptionsForm) and its page (class "sprreqcal" of vxcustctrls, made as sprreqcal_rdf of
// vxrdfcustctrls). The page only holds the controls; the window shows what the logic decides and passes
// every click, key, drop and focus on to it.
//
// The selected list shows the visible part of each line in a fixed-pitch font that has the box-drawing
// characters of the break lines; the hidden fields stay in each row's data. Keys: Tab and the access keys
// reach the views, the lists and the kind buttons; Enter on an available row adds it in the formatting
// view; Del removes the highlighted line; Ctrl+Up and Ctrl+Down move it; Esc and the title bar's close box
// cancel.

#include <memory>
#include <string>
#include <vector>

#include "editor/vxreqcal.h"
#include "editor/vxreqfldwindow.h"
#include "shell/newobj.h"
#include "ui/basecontrols.h"
#include "ui/vxform.h"

class QRadioButton;

namespace editor::windows {

class sprreqcal : public ui::vxcontainer {
  Q_OBJECT
 public:
  explicit sprreqcal(QWidget* parent = nullptr);

  // The option buttons of an option group, in their order.
  static std::vector<QRadioButton*> options(ui::vxoptiongrp* group);

  ui::vxoptiongrp *opgOptionType, *opgAvailable, *opgSelected;
  FieldList *lstAvailable, *lstSelected;
  ui::vxlabel *lblavlprmt, *lblSelPrmt;
  ui::vxcmdbtn *cmdSum, *cmdMin, *cmdMax, *cmdAvg, *cmdCount, *cmdWavg, *cmdVariance, *cmdStdDev;
  ui::vxcmdbtn *cmdOK, *cmdCancel;
};

class vxreqcal : public ui::vxform {
  Q_OBJECT
 public:
  vxreqcal(std::shared_ptr<CalcOptionsForm> logic, shell::ObjectArgs& args);

  CalcOptionsForm& logic() { return *logic_; }
  sprreqcal* sprReqCal;
  // Shows the logic's state in every control again.
  void showState();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::vector<std::pair<ui::vxcmdbtn*, std::string>> kinds() const;

  std::shared_ptr<CalcOptionsForm> logic_;
  bool filling_ = false, displayed_ = false;
};

}  // namespace editor::windows
