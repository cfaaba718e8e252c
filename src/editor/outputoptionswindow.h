#pragma once
// The output options dialog (class "vxrptype" of vxforms, made as vxrptype_rdf of vxformsrdf over the
// driver's output::OutputTypes) and its page (class "sprreqout" of vxcustctrls, made as sprreqout_rdf of
// vxrdfcustctrls, whose customisation adds "Email To" chkEmail and the recipients txtEmail). The page
// only holds the controls; the window shows what OutputOptions decides and passes every choice on.
//
// In the guided wizard the window holds the wizard's page sproutwiz (class "sproutwiz" of vxcustctrls,
// made as sproutwiz_rdf of vxrdfcustctrls, which adds the same "Email To" pair): the type, style, printer
// and destination controls without OK, the layout box, the layout buttons and the custom processing,
// inside the wizard's frame, whose Cancel and Help stand for the page's; no close box.
//
// Keys: Tab walks the controls in the page's order; a list takes its choice when it is left; Enter is OK,
// Esc and the close box Cancel; Edit..., Choose..., Save as, Auto Format and Help... have access keys, and
// so do the entries of the "Setup..." menu (Esc closes it without effect).

#include <memory>
#include <string>

#include "editor/outputoptions.h"
#include "editor/windows/wizardwindows.h"
#include "shell/newobj.h"
#include "ui/basecontrols.h"
#include "ui/vxform.h"

class QBoxLayout;
class QRadioButton;

namespace editor::windows {

class sprreqout : public ui::vxcontainer {
  Q_OBJECT
 public:
  explicit sprreqout(QWidget* parent = nullptr);

  ui::vxcmdbtn* cmdOk;
  ui::vxcombobox *cboRptType, *cboRptOption, *cboStyle, *cboDosPrint;
  ui::vxtextbox *txt_ntv_frx, *txt_ntv_file;
  ui::vxcmdbtn *cmdEdit, *cmdChoose, *cmdSaveAs, *cmdAutoFrx, *cmdRptOptions;
  ui::vxcmdbtn *cmdPrintSetup, *cmdPrintOptions, *cmdRptSpec, *cmdCancel, *cmdHelp;
  ui::vxoptiongrp* opgSendTo;
  QRadioButton *optPrinter, *optScreen, *optFile, *optPdf;
  QBoxLayout* buttonRow;  // OK, Cancel and Help: kept last under what the customisation adds
};

class sproutwiz : public sprreqout {
  Q_OBJECT
 public:
  explicit sproutwiz(QWidget* parent = nullptr);
  std::unique_ptr<WizardFrame> frame;
};

class vxrptype : public ui::vxform {
  Q_OBJECT
 public:
  vxrptype(std::shared_ptr<output::OutputTypes> logic, shell::ObjectArgs& args);

  OutputOptions& logic() { return logic_; }
  sprreqout* sprReqOut;
  sproutwiz* sprOutWiz = nullptr;  // the same page, in the wizard
  // Shows the logic's state in every control again (show_it).
  void showState();
  // "Setup...": the menu, then the printer manager.
  void setupPrinter();

  void done(int result) override;
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // What a list does when it is left (and before OK, when Enter is pressed in it).
  void leave(QObject* list);
  void tabOrder();

  OutputOptions logic_;
  bool filling_ = false;
};

}  // namespace editor::windows
