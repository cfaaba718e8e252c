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

 private:
  std::shared_ptr<reqmgr::FreeNameForm> logic_;
  QLineEdit* box_;
};

}  // namespace reqmgr::windows
