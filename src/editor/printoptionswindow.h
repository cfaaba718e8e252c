#pragma once
// The print options window (class "vxrpgprt", made through vxrpgprt_rdf with output::PrintOptions): it
// shows what PrintOptionsForm decides and passes the buttons on to it.

#include <memory>

#include "editor/printoptions.h"
#include "ui/vxforms.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace editor::windows {

class vxrpgprt : public ui::FormDialog {
 public:
  vxrpgprt(std::shared_ptr<output::PrintOptions> options, shell::ObjectArgs& args);
  const PrintOptionsForm& logic() const { return logic_; }
  QCheckBox* useDefaultBox() const { return useDefault_; }
  QCheckBox* promptBox() const { return prompt_; }
  QPushButton* modifyButton() const { return modify_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }
  QLabel* printerLabel() const { return printer_; }
  QLabel* paperLabel() const { return paper_; }
  QLabel* orientationLabel() const { return orientation_; }
  QLabel* note() const { return note_; }

 private:
  void refreshShown();
  PrintOptionsForm logic_;
  QLabel *printer_, *paper_, *orientation_, *note_;
  QCheckBox *useDefault_, *prompt_;
  QPushButton *modify_, *save_, *ok_, *cancel_;
};

}  // namespace editor::windows
