#pragma once
// The toolbar customisation dialog's window (class vxtbrcst of vxforms): a small modal form with the two
// choices of ToolbarCustomizeDialog as option groups, OK and Cancel.

#include <memory>

#include "reqmgr/vxtbrcst.h"
#include "ui/vxform.h"

namespace ui {
class vxcmdbtn;
class vxoptiongrp;
}  // namespace ui

namespace reqmgr::windows {

class vxtbrcst : public ui::vxform {
  Q_OBJECT
 public:
  explicit vxtbrcst(std::shared_ptr<ToolbarCustomizeDialog> logic);
  ui::vxoptiongrp* styleGroup() const { return style_; }
  ui::vxoptiongrp* positionGroup() const { return position_; }
  ui::vxcmdbtn* okButton() const { return ok_; }
  ui::vxcmdbtn* cancelButton() const { return cancel_; }

 private:
  std::shared_ptr<ToolbarCustomizeDialog> logic_;
  ui::vxoptiongrp* style_;
  ui::vxoptiongrp* position_;
  ui::vxcmdbtn* ok_;
  ui::vxcmdbtn* cancel_;
};

}  // namespace reqmgr::windows
