#include "reqmgr/vxtbrcstwindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "shell/newobj.h"
#include "ui/basecontrols.h"
#include "ui/frmdialog.h"
#include "ui/shellforms.h"

namespace reqmgr::windows {

vxtbrcst::vxtbrcst(std::shared_ptr<ToolbarCustomizeDialog> logic) : logic_(std::move(logic)) {
  setObjectName("vxtbrcst");
  setCaption(ToolbarCustomizeDialog::kCaption);
  auto* body = new QVBoxLayout(this);
  auto group = [this, body](const char* name, const char* title, const std::vector<std::string>& options, int value) {
    auto* g = new ui::vxoptiongrp(this);
    g->setObjectName(name);
    g->setTitle(QString::fromStdString(title));
    for (const std::string& o : options) g->addOption(o);
    g->setValue(value);
    body->addWidget(g);
    return g;
  };
  style_ = group("opgStyle", ToolbarCustomizeDialog::kStyleTitle, ToolbarCustomizeDialog::styles(), logic_->style());
  position_ = group("opgPosition", ToolbarCustomizeDialog::kPositionTitle, ToolbarCustomizeDialog::positions(),
                    logic_->position());
  // The caption's place is offered while the buttons show their caption.
  auto follow = [this] {
    logic_->setStyle(style_->value());
    position_->setEnabled(logic_->positionApplies());
  };
  for (QRadioButton* option : style_->findChildren<QRadioButton*>()) connect(option, &QRadioButton::toggled, this, follow);
  follow();

  auto* row = new QHBoxLayout;
  row->addStretch();
  ui::makeOkCancel(this, ok_, cancel_);
  row->addWidget(ok_);
  row->addWidget(cancel_);
  body->addLayout(row);
  connect(ok_, &QPushButton::clicked, this, [this] {
    logic_->setStyle(style_->value());
    logic_->setPosition(position_->value());
    logic_->ok();
    accept();
  });
  connect(cancel_, &QPushButton::clicked, this, [this] {
    logic_->cancel();
    reject();
  });
  adjustSize();
}

namespace {

// Made over its logic object whenever the run has a Qt application; a run without a screen shows it
// through the scripted host, which closes it unless a step works it.
const shell::ClassRegistrar windowClass("vxtbrcst", "vxforms", [](shell::ObjectArgs& args) -> rt::ObjectRef {
  std::shared_ptr<ToolbarCustomizeDialog> logic = shell::formLogic<ToolbarCustomizeDialog>(args);
  if (!logic || !qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  return std::make_shared<ui::DialogForm>(std::make_unique<vxtbrcst>(std::move(logic)));
});

}  // namespace

}  // namespace reqmgr::windows
