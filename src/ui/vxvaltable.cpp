/*
 * Lets the user choose a row of a ValTablePick from a drop-down, whose choices go straight to the
 * pick object while the dialog is still open.
 */
#include "ui/vxvaltable.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/shellforms.h"
#include "ui/valuelistmodel.h"

namespace ui {

vxvaltable::vxvaltable(std::shared_ptr<shell::ValTablePick> pick, shell::ObjectArgs&) : pick_(std::move(pick)) {
  setObjectName("vxvaltable");
  setModal(true);
  withoutControlBox(*this);
  auto* layout = new QVBoxLayout(this);
  label_ = new QLabel(uiText(shell::ValTablePick::kLabel), this);
  label_->setWordWrap(true);
  values_ = new QComboBox(this);
  values_->setEditable(false);
  // The values come from the cursor a page at a time, as the drop-down is scrolled.
  auto* model = new ValueListModel(values_);
  // The model gets its source before the box gets the model, and the index is set last, because
  // setModel() resets the current index.
  model->setSource(pick_->source());
  values_->setModel(model);
  values_->setCurrentIndex(pick_->current());
  close_ = new QPushButton(uiText(shell::ValTablePick::kClose), this);
  close_->setDefault(true);
  layout->addWidget(label_);
  layout->addWidget(values_);
  layout->addWidget(close_, 0, Qt::AlignHCenter);
  // activated comes only from the user's own choice, so setting the starting index above does not
  // call choose().
  connect(values_, &QComboBox::activated, this, [this](int index) { pick_->choose(index); });
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);
  setMinimumWidth(360);
  adjustSize();
}

namespace {
const shell::ClassRegistrar registrar("vxvaltable", "", dialogFactory<vxvaltable, shell::ValTablePick>());
}  // namespace

}  // namespace ui
