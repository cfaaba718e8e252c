#pragma once
// The Sort Options window (class "vxreqsrt" of vxforms, made as vxreqsrt_rdf of vxformsrdf over
// SortOptionsForm) and its page (class "sprreqsrt" of vxcustctrls, made as sprreqsrt_rdf of
// vxrdfcustctrls). The page only holds the controls; the window shows what the logic decides and passes
// every click, key, drop and focus on to it.
//
// Keys: Enter on the available list adds the highlighted item; Enter or Del on the selected list removes
// the current line, Ctrl+Up and Ctrl+Down move it; the buttons have access keys; Esc and the title bar's
// close box cancel.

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

class vxreqsrt : public ui::vxform {
  Q_OBJECT
 public:
  vxreqsrt(std::shared_ptr<SortOptionsForm> logic, shell::ObjectArgs& args);

  SortOptionsForm& logic() { return *logic_; }
  sprreqsrt* sprReqSrt;
  // Shows the logic's state in every control again, and moves the focus where the last act sends it.
  void showState();

  void done(int result) override;
  void reject() override;

 private:
  std::shared_ptr<SortOptionsForm> logic_;
  bool filling_ = false;
};

}  // namespace editor::windows
