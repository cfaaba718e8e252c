/*
 * Builds the Yes/No prompt window around a logic object that supplies its texts and receives its
 * answer. The constructor reads the caption, question, picture and box text once, and each button
 * writes its answer to the logic before closing the dialog. The registrar at the end lets the form
 * be created by its class name.
 */
#include "maintenance/promptform.h"

#include <QHBoxLayout>
#include <QPixmap>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/basecontrols.h"
#include "ui/shellforms.h"

namespace maintenance {

vxprompt::vxprompt(std::shared_ptr<shell::PromptForm> logic, shell::ObjectArgs&) : logic_(std::move(logic)) {
  setObjectName("vxprompt");
  setWindowTitle("Prompt");
  setCaption(logic_->caption());
  auto* body = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  img_ = new QLabel(this);
  img_->setObjectName("img");
  QPixmap picture;
  // The path is kept only when the file really loaded; "info.bmp" is never tried, and an
  // unreadable file falls back to the style's icon.
  if (logic_->picture() != "info.bmp" && picture.load(QString::fromStdString(logic_->picture())))
    picture_ = QString::fromStdString(logic_->picture());
  else
    picture = style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48);
  img_->setPixmap(picture);
  img_->setAlignment(Qt::AlignTop);
  top->addWidget(img_);
  caption_ = new QLabel(QString::fromStdString(logic_->question()), this);
  caption_->setObjectName("lblCaption");
  caption_->setWordWrap(true);
  caption_->setMinimumWidth(280);
  top->addWidget(caption_, 1);
  body->addLayout(top);
  noMore_ = new QCheckBox(ui::uiText(logic_->checkCaption()), this);
  noMore_->setObjectName("chkNoMore");
  body->addWidget(noMore_);
  auto* buttons = new QHBoxLayout;
  yes_ = new ui::vxcmdbtn("\\<Yes", this);
  yes_->setObjectName("cmdYes");
  yes_->setDefault(true);
  no_ = new ui::vxcmdbtn("\\<No", this);
  no_->setObjectName("cmdNo");
  no_->cancel = true;
  buttons->addStretch();
  buttons->addWidget(yes_);
  buttons->addWidget(no_);
  buttons->addStretch();
  body->addLayout(buttons);
  connect(yes_, &QPushButton::clicked, this, [this] {
    // The box is read at the click, before accept() ends the dialog, so the logic already holds
    // the answer when the caller continues.
    logic_->yes(noMore_->isChecked());
    accept();
  });
  connect(no_, &QPushButton::clicked, this, [this] {
    logic_->no();
    reject();
  });
  adjustSize();
}

namespace {
const shell::ClassRegistrar registrar("vxprompt", "vxgenforms", ui::dialogFactory<vxprompt, shell::PromptForm>());
}  // namespace

}  // namespace maintenance
