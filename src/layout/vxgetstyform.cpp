/*
 * Builds the modal dialog around a shared StylePickerForm, which holds the choice and the answer
 * while the widgets only pass events to it. Row changes go to choose, and the two buttons call
 * edit or cancel on the logic before the dialog closes, so the answer is settled when the modal
 * call returns. Closing by Esc is routed through the Cancel button and takes the same path. A
 * static registrar ties the class to its form library name.
 */
#include "layout/vxgetstyform.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/shellforms.h"
#include "ui/vxgetfont.h"

namespace layout {

vxgetstyform::vxgetstyform(std::shared_ptr<StylePickerForm> logic, shell::ObjectArgs&) : logic_(std::move(logic)) {
  setWindowTitle(logic_->caption().empty() ? tr("Template Style") : QString::fromStdString(logic_->caption()));
  setModal(true);
  auto* body = new QVBoxLayout(this);
  body->addWidget(new QLabel(tr("Template associated\nwith Layout Style"), this));
  list_ = new QListWidget(this);
  const std::vector<std::string> shown = logic_->shown();
  for (size_t i = 0; i < shown.size(); ++i) {
    auto* item = new QListWidgetItem(QString::fromStdString(shown[i]), list_);
    // Rows count from 0 and the logic's entries from 1, hence i + 1. Without both flags the user
    // can neither pick nor highlight a marked entry.
    if (!logic_->enabled(i + 1)) item->setFlags(item->flags() & ~Qt::ItemIsEnabled & ~Qt::ItemIsSelectable);
  }
  // With no choice made, 0 - 1 gives row -1, which Qt takes as no current row. The signal is
  // connected only afterwards, so this first selection does not call choose.
  list_->setCurrentRow(static_cast<int>(logic_->chosen()) - 1);
  list_->setStatusTip(QString::fromStdString(logic_->listStatus()));
  list_->setMinimumWidth(260);
  body->addWidget(list_);
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    // Qt reports -1 when no row is current; otherwise row 2 becomes entry 3.
    if (row >= 0) logic_->choose(static_cast<size_t>(row) + 1);
  });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  edit_ = new QPushButton(tr("&Edit"), this);
  edit_->setDefault(true);
  edit_->setStatusTip(QString::fromStdString(logic_->editStatus()));
  cancel_ = new QPushButton(tr("&Cancel"), this);
  buttons->addWidget(edit_);
  buttons->addWidget(cancel_);
  body->addLayout(buttons);
  connect(edit_, &QPushButton::clicked, this, [this] {
    logic_->edit();
    accept();
  });
  connect(cancel_, &QPushButton::clicked, this, [this] {
    logic_->cancel();
    // The base class version is named on purpose: the override below clicks this same button, so
    // calling it here would go round in a circle.
    QDialog::reject();
  });
  adjustSize();
}

void vxgetstyform::reject() { cancel_->click(); }

std::string vxgetfontForm(const std::string& name, double size, const std::string& styles, double color) {
  return ui::getfont(name, size, styles, color);
}

namespace {
// Runs during static initialisation, so the class is registered before a window is asked for by
// these two names.
const shell::ClassRegistrar registrar("vxgetstyle", "vxforms", ui::dialogFactory<vxgetstyform, StylePickerForm>());
}  // namespace

}  // namespace layout
