#pragma once
// The "Output Choices" window (class "vxoutgui" of vxforms, made as vxoutgui_rdf of vxformsrdf over
// NextActionForm): what follows a preview. It has no close box; Esc is Close and Enter Go.

#include <memory>

#include "editor/nextaction.h"
#include "shell/newobj.h"
#include "ui/basecontrols.h"
#include "ui/vxform.h"

namespace editor::windows {

class vxoutgui : public ui::vxform {
  Q_OBJECT
 public:
  vxoutgui(std::shared_ptr<NextActionForm> logic, shell::ObjectArgs& args);
  NextActionForm& logic() { return *logic_; }

  ui::vxlabel *lblNextAction, *lblRequest, *lblReqname, *lblReqDesc, *lblRequestTypeIs, *lblOutput, *lblReqOutput,
      *lblReqType, *lblSqlTally;
  ui::vxcombobox* vxSendTo;
  ui::vxchkbox* chkEmail;
  ui::vxtextbox* txtEmail;
  ui::vxcmdbtn *cmdGO, *cmdLayout, *cmdPreview, *cmdShowSql, *cmdClose;

 private:
  void showState();
  std::shared_ptr<NextActionForm> logic_;
};

}  // namespace editor::windows
