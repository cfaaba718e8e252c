/*
 * Shows the label picker as a Qt dialog and keeps no choice of its own. The controls are first set
 * from LabelPicker and only then connected, so filling them calls no setter. After that a change
 * of number across, units or order goes to the logic, which moves the table, and refresh rebuilds
 * the list from it. Picking a row goes the same way without a rebuild.
 */
#include "editor/vxlblpckwindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "shell/newobj.h"
#include "ui/shellforms.h"

namespace editor::windows {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

vxlblpck::vxlblpck(std::shared_ptr<LabelPicker> logic, shell::ObjectArgs&)
    : FormDialog(LabelPicker::kCaption), logic_(std::move(logic)) {
  list_ = new QTreeWidget(this);
  list_->setColumnCount(3);
  list_->setHeaderLabels({"Type", "Height", "Width"});
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setAllColumnsShowFocus(true);
  list_->header()->setStretchLastSection(false);
  // The name column takes the width left over, while refresh fits the other two to their contents.
  list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  list_->setMinimumSize(420, 220);
  body_->addWidget(list_);

  auto* acrossRow = new QHBoxLayout;
  auto* shown = new QLabel("Label &types displayed", this);
  across_ = new QComboBox(this);
  for (const char* n : {"1", "2", "3", "4"}) across_->addItem(n);
  shown->setBuddy(across_);
  acrossRow->addWidget(shown);
  acrossRow->addWidget(across_);
  acrossRow->addWidget(new QLabel("across", this));
  acrossRow->addStretch();
  body_->addLayout(acrossRow);

  auto* options = new QHBoxLayout;
  auto* units = new QGroupBox(this);
  auto* unitLayout = new QVBoxLayout(units);
  inches_ = new QRadioButton("&inches", units);
  millimeters_ = new QRadioButton("&millimeters", units);
  unitLayout->addWidget(inches_);
  unitLayout->addWidget(millimeters_);
  auto* unitGroup = new QButtonGroup(this);
  unitGroup->addButton(inches_);
  unitGroup->addButton(millimeters_);
  auto* sort = new QGroupBox("Sort list by", this);
  auto* sortLayout = new QVBoxLayout(sort);
  byName_ = new QRadioButton("&Name", sort);
  byHeight_ = new QRadioButton("Height and &Width", sort);
  sortLayout->addWidget(byName_);
  sortLayout->addWidget(byHeight_);
  auto* sortGroup = new QButtonGroup(this);
  sortGroup->addButton(byName_);
  sortGroup->addButton(byHeight_);
  options->addWidget(units);
  options->addWidget(sort);
  body_->addLayout(options);

  makeDefault_ = new QCheckBox(ui::uiText(std::string("Make this the \\<default label type")), this);
  // A hidden box still exists and keeps its place in the tab chain and the connections, so no
  // later code needs to test for it.
  makeDefault_->setVisible(logic_->defaultShown());
  makeDefault_->setChecked(logic_->makeDefault());
  body_->addWidget(makeDefault_);

  addButton({"OK", 1, true, false}, [this] { logic_->ok(); });
  addButton({"Cancel", 0, false, true}, [this] { logic_->cancel(); });

  // The box counts from 0 and the logic from 1: two across is index 1, and the handler below adds
  // the 1 again.
  across_->setCurrentIndex(logic_->across() - 1);
  inches_->setChecked(!logic_->millimetres());
  millimeters_->setChecked(logic_->millimetres());
  byName_->setChecked(!logic_->byHeight());
  byHeight_->setChecked(logic_->byHeight());

  // There is no current item when the list is empty, so a null is passed over. The item's index
  // serves as the row number because refresh adds the items in the order of rows().
  connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (item) logic_->select(static_cast<size_t>(list_->indexOfTopLevelItem(item)));
  });
  // Goes through the OK button, so a double click ends the dialog just as OK does.
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { button(0)->click(); });
  connect(across_, &QComboBox::currentIndexChanged, this, [this](int i) {
    logic_->setAcross(i + 1);
    refresh();
  });
  // One button of the pair is enough: choosing inches switches this one off, and the handler then
  // runs with false. Connecting both would refresh the list twice for each change. The sort
  // buttons work the same way.
  connect(millimeters_, &QRadioButton::toggled, this, [this](bool on) {
    logic_->setMillimetres(on);
    refresh();
  });
  connect(byHeight_, &QRadioButton::toggled, this, [this](bool on) {
    logic_->setByHeight(on);
    refresh();
  });
  connect(makeDefault_, &QCheckBox::toggled, this, [this](bool on) { logic_->setMakeDefault(on); });

  onFocus(list_, [] { LabelPicker::focused(LabelPicker::kListHelp); });
  onFocus(across_, [] { LabelPicker::focused(LabelPicker::kAcrossHelp); });
  for (QWidget* w : {static_cast<QWidget*>(inches_), static_cast<QWidget*>(millimeters_)})
    onFocus(w, [] { LabelPicker::focused(LabelPicker::kUnitsHelp); });
  for (QWidget* w : {static_cast<QWidget*>(byName_), static_cast<QWidget*>(byHeight_)})
    onFocus(w, [] { LabelPicker::focused(LabelPicker::kSortHelp); });
  onFocus(makeDefault_, [] { LabelPicker::focused(LabelPicker::kDefaultHelp); });

  // The two buttons can be named here only because addButton has already run. Each neighbouring
  // pair is linked, so a new control must be put into this list at its place on the screen.
  const QWidget* chain[] = {list_, across_, inches_, millimeters_, byName_, byHeight_, makeDefault_, button(0), button(1)};
  for (size_t i = 1; i < std::size(chain); ++i) setTabOrder(const_cast<QWidget*>(chain[i - 1]), const_cast<QWidget*>(chain[i]));
  refresh();
  finishLayout();
  list_->setFocus();
}

void vxlblpck::refresh() {
  // Clearing the list and setting the current item would otherwise signal a change of row, and the
  // handler would call select and move the table in the middle of the rebuild.
  QSignalBlocker quiet(list_);
  list_->clear();
  for (const LabelPicker::Row& r : logic_->rows())
    list_->addTopLevelItem(new QTreeWidgetItem(QStringList{qs(r.name), qs(r.height), qs(r.width)}));
  // An empty list has no item at row 0; the pointer is then null and nothing is highlighted.
  if (QTreeWidgetItem* current = list_->topLevelItem(static_cast<int>(logic_->row()))) list_->setCurrentItem(current);
  for (int c = 1; c < 3; ++c) list_->resizeColumnToContents(c);
}

namespace {
// Registers the dialog while static objects are initialised, under its class name and library; the
// factory ties it to a LabelPicker as its logic.
const shell::ClassRegistrar pickerClass("vxlblpck", "vxforms", ui::dialogFactory<vxlblpck, LabelPicker>());
}  // namespace

}  // namespace editor::windows
