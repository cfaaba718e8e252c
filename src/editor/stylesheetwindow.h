#pragma once
// The plain-text editor of a request's stylesheet: the class "vxedtxsl" of the library vxforms, a modal
// window with the file's text in an edit box, Save (writes the file and closes) and Cancel (closes and
// leaves the file as it was).

#include <memory>

#include "editor/stylesheettext.h"
#include "ui/vxform.h"

namespace ui {
class vxcmdbtn;
class vxeditbox;
}  // namespace ui

namespace editor::windows {

class vxedtxsl : public ui::vxform {
  Q_OBJECT
 public:
  vxedtxsl(std::shared_ptr<StylesheetText> logic, shell::ObjectArgs& args);

  ui::vxeditbox* edtSheet;
  ui::vxcmdbtn* cmdSave;
  ui::vxcmdbtn* cmdCancel;

 private:
  std::shared_ptr<StylesheetText> logic_;
};

}  // namespace editor::windows
