#pragma once
// The Sort Options window (class "vxreqsrt" of vxforms, made as vxreqsrt_rdf of vxformsrdf over
// SortOptionsForm) and its page (class "sprreqsrt" of vxcustctrls, made as sprreqsrt_rdf of
// vxrdfcustctrls). The page only holds the controls; the window shows what the logic decides and passes
// every click, key, drop and focus on to it.
//
// Keys: Enter on the available list adds the highlighted item; Enter or Del on the selected list removes
// the current line, Ctrl+Up and Ctrl+Down move it; the buttons have access keys; Esc and the title bar's
// close box cancel.
//
// In the guided wizard the window holds the wizard's page sprsrtwiz (class "sprsrtwiz" of vxcustctrls,
// made as sprsrtwiz_rdf of vxrdfcustctrls): the same lists and buttons without OK, Cancel and Dictionary,
// inside the wizard's frame, whose Help stands for the page's; no close box, Esc is the wizard's Cancel.

#include <memory>
#include <string>

#include "editor/vxreqfldwindow.h"
#include "editor/vxreqsrt.h"
#include "shell/newobj.h"
#include "ui/basecontrols.h"
#include "ui/vxform.h"

namespace editor::windows {

class sprreqsrt : public ui::vxcontainer {
  Q_OBJECT
 public:
  explicit sprreqsrt(QWidget* parent = nullptr);

  FieldList *lstAvailable, *lstSelected;
  ui::vxlabel *lblAvailable, *lblSortBy, *lblGroup;
  ui::vxcmdbtn *cmdOrder, *cmdGroup, *cmdOptions, *cmdDictionary, *cmdHelp, *cmdOK, *cmdCancel;
  ui::vxoptiongrp* opgDisplay;
  ui::vxchkbox* chkAskRuntime;
};

class sprsrtwiz : public sprreqsrt {
  Q_OBJECT
 public:
  explicit sprsrtwiz(QWidget* parent = nullptr);
  std::unique_ptr<WizardFrame> frame;
};

class vxreqsrt : public ui::vxform {
  Q_OBJECT
 public:
  vxreqsrt(std::shared_ptr<SortOptionsForm> logic, shell::ObjectArgs& args);

  SortOptionsForm& logic() { return *logic_; }
  sprreqsrt* sprReqSrt;
  sprsrtwiz* sprSrtWiz = nullptr;  // the same page, in the wizard
  // Shows the logic's state in every control again, and moves the focus where the last act sends it.
  void showState();

  void done(int result) override;
  void reject() override;

 private:
  std::shared_ptr<SortOptionsForm> logic_;
  bool filling_ = false;
};

}  // namespace editor::windows
