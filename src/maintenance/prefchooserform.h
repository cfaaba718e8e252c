#pragma once
// The "Choose Report Set" window, the class "vxpkpref" of the library "vxgenforms" with its customisation
// class "vxpkpref_rdf": the report sets with their owner, department and the start-up mark, OK (also a
// double click or Enter on a row), Cancel (also Esc), Edit... and Use at Startup.

#include <QTreeWidget>
#include <memory>

#include "maintenance/prefchooser.h"
#include "shell/newobj.h"
#include "ui/vxform.h"

class QLabel;

namespace ui {
class vxcmdbtn;
}

namespace maintenance {

class vxpkpref : public ui::vxform {
 public:
  vxpkpref(std::shared_ptr<model::PrefChooser> chooser, shell::ObjectArgs& args);

  PrefChooserWindow& logic() { return logic_; }
  QTreeWidget* lstPreferences() const { return list_; }
  ui::vxcmdbtn* cmdOK() const { return ok_; }
  ui::vxcmdbtn* cmdCancel() const { return cancel_; }
  ui::vxcmdbtn* cmdEdit() const { return edit_; }
  ui::vxcmdbtn* cmdStartup() const { return startup_; }

 private:
  void fill();
  int row() const;  // the selected row, 1-based
  void choose();
  PrefChooserWindow logic_;
  QLabel* header1_;
  QTreeWidget* list_;
  ui::vxcmdbtn *ok_, *cancel_, *edit_, *startup_;
};

}  // namespace maintenance
