#pragma once
// The "Layout Options" window (class "vxrpopts" of vxforms, made as vxrpopts_rdf of vxformsrdf over
// output::LayoutOptions, which decides what is enabled). The option controls are bound to the output
// dialog's working values and the count texts to the request's fld_ values; the driver output::vxrpopts
// keeps or puts them back by okcan.
//
// Keys: Tab walks the controls in the order of the window; every option has an access key; the spinners
// answer the arrow keys; Enter is OK and Esc Cancel.

#include <memory>

#include "output/vxrpopts.h"
#include "shell/newobj.h"
#include "ui/basecontrols.h"
#include "ui/vxform.h"

class QRadioButton;

namespace editor::windows {

class vxrpopts : public ui::vxform {
  Q_OBJECT
 public:
  vxrpopts(std::shared_ptr<output::LayoutOptions> logic, shell::ObjectArgs& args);

  output::LayoutOptions& logic() { return *logic_; }
  // opts_show: the captions and enabled states the request and the layout decide.
  void opts_show();

  ui::vxoptiongrp* opgShowFilter;
  QRadioButton *optNone, *optAll, *optAsk;
  ui::vxchkbox *chkHdrPrompt, *chkSummary, *chkFit2pg;
  ui::vxspinner *spnColumnSpaces, *spnRepeatValues, *spnOtLines1, *spnOtlines2;
  ui::vxtextbox *txtFldDispCnt, *txtFldLblCnt, *txtfldlblTot;
  ui::vxcmdbtn *cmdOK, *cmdCancel;

  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::shared_ptr<output::LayoutOptions> logic_;
};

}  // namespace editor::windows
