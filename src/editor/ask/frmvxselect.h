#pragma once
// The Data Item Values pick list (frmvxselect, class library "filtline") over its logic (vxselect.h): the
// values in a paged list, OK and Cancel. Every member carries its own name as its Qt object name
// (lstBrowse, cmdOK, cmdCancel), so callers and tests find it by name.

#include <QListView>
#include <memory>
#include <string>

#include "editor/ask/vxselect.h"
#include "shell/newobj.h"
#include "ui/basecontrols.h"
#include "ui/vxform.h"

namespace ui {
class ValueListModel;
}

namespace editor {

// The kind of a calling control: a label, a container or any other control.
CallerKind callerKind(const QWidget& control);

// The form vxselect: opens the list beside the calling control (centred when there is none), with the
// title as its caption when one is given, and answers the picked value, or empty text.
std::string vxselect(QWidget* caller, const std::string& title);

namespace windows {

class frmvxselect : public ui::vxform {
  Q_OBJECT
 public:
  // The arguments: the calling control (a UiObject, or anything else for none) and the title.
  explicit frmvxselect(shell::ObjectArgs& args, std::shared_ptr<SelectLogic> logic = {});

  SelectLogic& logic() const { return *logic_; }
  // Places the dialog beside the calling control, inside the screen.
  void Reposition(const QWidget& caller);
  QListView* lstBrowse = nullptr;
  ui::vxcmdbtn* cmdOK = nullptr;
  ui::vxcmdbtn* cmdCancel = nullptr;

  void pressOk();
  void pressCancel();
  void reject() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  std::shared_ptr<SelectLogic> logic_;
  ui::ValueListModel* model_ = nullptr;
  SelectLayout designed_;
  bool placed_ = false;
  QPoint place_;
};

}  // namespace windows
}  // namespace editor
