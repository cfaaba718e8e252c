#pragma once
// The Select Type of New Request window: the class "vxreqnew" of the library vxforms, over the logic
// NewRequestForm. One tab per request type above a shared area: the type's description, the template
// list, the template's description, the sample and the drill-down box; OK and Cancel below. The pages are
// reached with Ctrl+Tab and their access keys, the list with the arrows; Enter or a double click on the
// list is OK, Esc is Cancel.

#include <memory>

#include "editor/newrequest.h"
#include "ui/vxform.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QWidget;

namespace editor::windows {

class vxreqnew : public ui::vxform {
 public:
  explicit vxreqnew(std::shared_ptr<NewRequestForm> logic, shell::ObjectArgs& args);
  QTabWidget* pages() const { return pages_; }
  QListWidget* list() const { return list_; }
  QCheckBox* drillDown() const { return drill_; }
  QLabel* info() const { return info_; }
  QLabel* preview() const { return preview_; }
  QLabel* noSample() const { return noSample_; }
  void accept() override;
  void reject() override;

 private:
  void showPage(int page);
  std::shared_ptr<NewRequestForm> logic_;
  QTabWidget* pages_;
  QWidget* area_;
  QLabel *info_, *styleInfo_, *preview_, *previewImage_, *noSample_;
  QListWidget* list_;
  QCheckBox* drill_;
  QPushButton *ok_, *cancel_;
};

}  // namespace editor::windows
