#pragma once
// The window of the free-name dialog (class vxreqofl of the dialog library, made through vxreqofl_rdf).

#include <memory>

#include "reqmgr/freename.h"
#include "ui/vxforms.h"

class QLineEdit;

namespace reqmgr::windows {

class vxreqofl : public ui::FormDialog {
  Q_OBJECT
 public:
  vxreqofl(std::shared_ptr<reqmgr::FreeNameForm> logic, shell::ObjectArgs& args);
  QLineEdit* nameBox() const { return box_; }
  // The box is left: the name check, which keeps the focus in the box when it refuses the name.
  bool leaveBox();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void keepFocus();
  std::shared_ptr<reqmgr::FreeNameForm> logic_;
  QLineEdit* box_;
  QPushButton* ok_;
  QPushButton* cancelButton_;
};

}  // namespace reqmgr::windows
