#pragma once
// The windows of the layout path question (class "vxfrmpth"), the file pick (class "vxgetfil") and the
// file name (class "vxputfil"), made through the replaceable subclass layer. They only show the logic
// of layoutpath.h and filechoice.h.

#include <memory>

#include "editor/filechoice.h"
#include "editor/layoutpath.h"
#include "ui/vxforms.h"

class QLineEdit;
class QListWidget;
class QRadioButton;

namespace editor::windows {

class vxfrmpth : public ui::FormDialog {
 public:
  vxfrmpth(std::shared_ptr<LayoutPathForm> logic, shell::ObjectArgs& args);
  QLineEdit* pathBox() const { return path_; }
  QRadioButton* relativeOption() const { return relative_; }
  QRadioButton* fullOption() const { return full_; }

 private:
  void showPath();
  std::shared_ptr<LayoutPathForm> logic_;
  QLineEdit* path_;
  QRadioButton *relative_, *full_;
};

class vxgetfil : public ui::FormDialog {
 public:
  vxgetfil(std::shared_ptr<FilePickForm> logic, shell::ObjectArgs& args);
  QListWidget* list() const { return list_; }

 private:
  std::shared_ptr<FilePickForm> logic_;
  QListWidget* list_;
};

class vxputfil : public ui::FormDialog {
 public:
  explicit vxputfil(std::shared_ptr<FileNameForm> logic);
  QListWidget* list() const { return list_; }
  QLineEdit* nameBox() const { return name_; }

 private:
  void save();
  std::shared_ptr<FileNameForm> logic_;
  QListWidget* list_;
  QLineEdit* name_;
};

}  // namespace editor::windows
