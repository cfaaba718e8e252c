// The request manager window's find: the dialog vxsearch and the search results in the request list.
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "reqmgr/rmxreqmgr.h"
#include "shell/newobj.h"
#include "ui/newobj.h"
#include "ui/showmodal.h"
#include "ui/vxform.h"

namespace reqmgr {

namespace {

// Two ways to search: a text in the description, or the requests of the last N days.
class vxsearch : public ui::vxform {
 public:
  vxsearch() {
    setCaption("Find Requests");
    auto* grid = new QGridLayout(this);
    byText_ = new QRadioButton(tr("with "), this);
    byText_->setChecked(true);
    text_ = new QLineEdit(this);
    byDate_ = new QRadioButton(tr("requests modified in the last "), this);
    days_ = new QSpinBox(this);
    days_->setRange(1, 365);
    days_->setValue(7);
    days_->setEnabled(false);
    grid->addWidget(byText_, 0, 0);
    grid->addWidget(text_, 0, 1);
    grid->addWidget(new QLabel(tr("in the name"), this), 0, 2);
    grid->addWidget(byDate_, 1, 0);
    grid->addWidget(days_, 1, 1);
    grid->addWidget(new QLabel(tr("days"), this), 1, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    grid->addWidget(buttons, 2, 0, 1, 3);
    connect(byText_, &QRadioButton::toggled, this, [this](bool on) {
      text_->setEnabled(on);
      days_->setEnabled(!on);
    });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
      result_ = byText_->isChecked() ? text_->text().toStdString() : "{DATE}" + std::to_string(days_->value());
      accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    text_->setFocus();
  }
  const std::string& result() const { return result_; }

 private:
  QRadioButton *byText_, *byDate_;
  QLineEdit* text_;
  QSpinBox* days_;
  std::string result_;
};

}  // namespace

void rmxreqmgr::findrequests() {
  vxsearch dialog;
  if (ui::showModal(dialog) != QDialog::Accepted || dialog.result().empty()) return;
  logic_.props().set("cLastSearch", rt::Value::text(dialog.result()));
  logic_.fillfindresults();
  rq_readwhen();
}

}  // namespace reqmgr
