/*
 * Lays out the welcome window and passes its buttons to WizardWelcome. Next and Cancel set their
 * verb first and close afterwards, because closing runs done, and done lets the logic cancel if no
 * verb was chosen. Help leaves the window open.
 */
#include "editor/windows/vxreqwizwindow.h"

#include <QHBoxLayout>
#include <QPixmap>
#include <QVBoxLayout>

#include "shell/filecase.h"
#include "ui/shellforms.h"

namespace editor::windows {

vxreqwiz::vxreqwiz(std::shared_ptr<WizardWelcome> logic, shell::ObjectArgs&) : logic_(std::move(logic)) {
  setObjectName("vxreqwiz");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  imgWelcome = new ui::vximage(this);
  imgWelcome->setObjectName("imgWelcome");
  if (auto file = shell::findFile("BMPS\\wizreqedt.bmp"))
    imgWelcome->setPixmap(QPixmap(QString::fromStdString(*file)));
  lblHeading = new ui::vxlabel(logic_->heading(), this);
  lblHeading->setObjectName("lblHeading");
  QFont big = lblHeading->font();
  big.setBold(true);
  // Scales the interface font instead of fixing a size: 10 points become 14.
  big.setPointSizeF(big.pointSizeF() * 1.4);
  lblHeading->setFont(big);
  lblWelcome = new ui::vxlabel(logic_->text(), this);
  lblWelcome->setObjectName("lblWelcome");
  // The text carries setting values and line breaks, which plain text shows as they are; rich text
  // would fold the breaks and read tags.
  lblWelcome->setTextFormat(Qt::PlainText);
  lblWelcome->setWordWrap(true);
  lblWelcome->setMinimumWidth(380);
  auto button = [this](const char* name, const char* caption) {
    auto* b = new ui::vxcmdbtn(caption, this);
    b->setObjectName(name);
    return b;
  };
  cmdHelp = button("cmdHelp", "\\<Help...");
  cmdNext = button("cmdNext", "\\<Next  >");
  cmdNext->setDefault(true);
  cmdCancel = button("cmdCancel", "\\<Cancel");
  cmdCancel->cancel = true;

  auto* body = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(imgWelcome, 0, Qt::AlignTop);
  auto* words = new QVBoxLayout;
  words->addWidget(lblHeading);
  words->addWidget(lblWelcome);
  words->addStretch();
  top->addLayout(words, 1);
  body->addLayout(top, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmdHelp);
  buttons->addStretch();
  buttons->addWidget(cmdNext);
  buttons->addWidget(cmdCancel);
  body->addLayout(buttons);

  connect(cmdNext, &QPushButton::clicked, this, [this] {
    logic_->next();
    accept();
  });
  connect(cmdCancel, &QPushButton::clicked, this, [this] {
    logic_->cancel();
    // Ends in done like every other way out; the verb is already CANCEL by then, so unload changes
    // nothing.
    QDialog::reject();
  });
  connect(cmdHelp, &QPushButton::clicked, this, [this] { logic_->help(); });
  setCaption(WizardWelcome::kCaption);
  cmdNext->setFocus();
  adjustSize();
}

void vxreqwiz::done(int result) {
  // The close box counts as Cancel.
  logic_->unload();
  ui::vxform::done(result);
}

namespace {

// Made without a logic object, the window makes its own.
const shell::ClassRegistrar formClass("vxreqwiz", "vxforms", [](shell::ObjectArgs& args) -> rt::ObjectRef {
  // The new logic goes into args because that is all the factory is given.
  if (args.empty()) args.push_back(rt::Value::object(std::make_shared<WizardWelcome>()));
  return ui::dialogFactory<vxreqwiz, WizardWelcome>()(args);
});

}  // namespace

}  // namespace editor::windows
