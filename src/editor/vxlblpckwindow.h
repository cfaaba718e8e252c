#pragma once
// The "Label Type" window (class "vxlblpck", made through vxlblpck_rdf with editor::LabelPicker): the list
// of label stocks with the number across, the unit system and the order that limit it, and the box that
// makes the chosen stock the default.

#include <memory>

#include "editor/vxlblpck.h"
#include "ui/vxforms.h"

class QCheckBox;
class QComboBox;
class QRadioButton;
class QTreeWidget;

namespace editor::windows {

class vxlblpck : public ui::FormDialog {
 public:
  vxlblpck(std::shared_ptr<LabelPicker> logic, shell::ObjectArgs& args);
  LabelPicker& logic() const { return *logic_; }
  QTreeWidget* lstLabels() const { return list_; }
  QComboBox* cboNumLabels() const { return across_; }
  QRadioButton* inches() const { return inches_; }
  QRadioButton* millimeters() const { return millimeters_; }
  QRadioButton* byName() const { return byName_; }
  QRadioButton* byHeight() const { return byHeight_; }
  QCheckBox* chkMakeDefault() const { return makeDefault_; }

 private:
  void refresh();
  std::shared_ptr<LabelPicker> logic_;
  QTreeWidget* list_;
  QComboBox* across_;
  QRadioButton *inches_, *millimeters_, *byName_, *byHeight_;
  QCheckBox* makeDefault_;
};

}  // namespace editor::windows
