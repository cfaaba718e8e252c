#pragma once
// The windows of the Top N Values, Merge Results (Union) and Filter Options dialogs over their logic
// (filteroptions.h). Every control carries its name as its Qt object name. Registered in the class
// library vxforms and made through vxtopten_rdf, vxunion_rdf and vxfltopt_rdf of vxformsrdf.

#include <QPointer>
#include <memory>

#include "editor/filters/filteroptions.h"
#include "shell/newobj.h"
#include "ui/vxforms.h"

class QBoxLayout;
class QGroupBox;
class QPushButton;
class QStandardItemModel;

namespace ui {
class vxchkbox;
class vxcombobox;
class vxlabel;
class vxspinner;
}  // namespace ui

namespace editor::windows {

// The Top N controls: "Include only the first [N] [values] of [level]" and WITH TIES.
struct TopNControls {
  ui::vxlabel* lblTopN = nullptr;
  ui::vxchkbox* chkTopN = nullptr;
  ui::vxspinner* spnTopN = nullptr;
  ui::vxcombobox* cboType = nullptr;
  ui::vxlabel* lblOF = nullptr;
  ui::vxcombobox* cboTopN = nullptr;
  ui::vxchkbox* chkWithTies = nullptr;
};

// The merge controls: the union box, the two-column request list, the label and the duplicates box.
struct UnionControls {
  ui::vxchkbox* chkUnion = nullptr;
  ui::vxcombobox* cboReqs = nullptr;
  ui::vxlabel* lblMergeText = nullptr;
  ui::vxchkbox* chkduplicates = nullptr;
};

// What the three windows share: the groups of controls they hold, the state shown after every click, and
// the placing below the calling control.
class FilterOptionsWindow : public ui::FormDialog {
  Q_OBJECT
 public:
  FilterOptionsWindow(std::shared_ptr<FilterOptionsLogic> logic, shell::ObjectArgs& args,
                      const std::string& caption);
  FilterOptionsLogic& logic() const { return *logic_; }
  const TopNControls& topN() const { return top_; }
  const UnionControls& merge() const { return union_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }

 protected:
  // Builds a group of controls on `parent` into the layout `into`.
  void buildTopN(QWidget* parent, QBoxLayout* into);
  void buildUnion(QWidget* parent, QBoxLayout* into);
  // OK and Cancel, then the first display; `helpContext` 0 for none.
  void buildButtons(const char* cancelName, int helpContext);
  void showState();
  void showEvent(QShowEvent* event) override;

 private:
  void reposition();

  std::shared_ptr<FilterOptionsLogic> logic_;
  QPointer<QWidget> caller_;
  TopNControls top_;
  UnionControls union_;
  QStandardItemModel* requests_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  int helpContext_ = 0;
  bool placed_ = false, showing_ = false;
};

class vxtopten : public FilterOptionsWindow {
  Q_OBJECT
 public:
  vxtopten(std::shared_ptr<FilterOptionsLogic> logic, shell::ObjectArgs& args);
};

class vxunion : public FilterOptionsWindow {
  Q_OBJECT
 public:
  vxunion(std::shared_ptr<FilterOptionsLogic> logic, shell::ObjectArgs& args);
};

// One dialog with a Top N group and a Merge group over the same rules.
class vxfltopt : public FilterOptionsWindow {
  Q_OBJECT
 public:
  vxfltopt(std::shared_ptr<FilterOptionsLogic> logic, shell::ObjectArgs& args);
  QGroupBox* topNGroup() const { return topGroup_; }
  QGroupBox* unionGroup() const { return unionGroup_; }

 private:
  QGroupBox* topGroup_ = nullptr;
  QGroupBox* unionGroup_ = nullptr;
};

}  // namespace editor::windows
