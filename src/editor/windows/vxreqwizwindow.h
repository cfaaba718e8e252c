#pragma once
// The request wizard's welcome window (class "vxreqwiz" of vxforms, made as vxreqwiz_rdf of vxformsrdf
// over WizardWelcome): the greeting, and Next (the default), Cancel (Esc and the close box) and Help.

#include <memory>

#include "editor/windows/vxreqwiz.h"
#include "shell/newobj.h"
#include "ui/basecontrols.h"
#include "ui/vxform.h"

namespace editor::windows {

class vxreqwiz : public ui::vxform {
  Q_OBJECT
 public:
  vxreqwiz(std::shared_ptr<WizardWelcome> logic, shell::ObjectArgs& args);

  ui::vximage* imgWelcome;
  ui::vxlabel *lblHeading, *lblWelcome;
  ui::vxcmdbtn *cmdNext, *cmdCancel, *cmdHelp;

  void done(int result) override;

 private:
  std::shared_ptr<WizardWelcome> logic_;
};

}  // namespace editor::windows
