/*
 * Asks whether an existing item may be overwritten and returns the answer as a number. A click
 * stores the button's value in nRetVal and accepts the form, and showOverwrite reads that value
 * after the modal display ends.
 */
#include "exchange/overwrite.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "exchange/rqstimp.h"
#include "shell/text.h"
#include "ui/showmodal.h"

namespace exchange {

overwrite::overwrite(const std::string& warning, QWidget* parent) : ui::vxform(parent) {
  setObjectName("overwrite");
  setCaption("Overwrite Warning");
  // No close box: one of the four answers closes it.
  setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) & ~Qt::WindowCloseButtonHint);
  std::string text(shell::text::trimAll(warning));
  if (text.empty()) text = "Item already exists.";
  lblWarning = new ui::vxlabel("", this);
  lblWarning->setObjectName("lblWarning");
  lblWarning->setTextFormat(Qt::PlainText);  // the warning names a request: shown as it is
  lblWarning->setText(QString::fromStdString(text + "\nDo you want to overwrite?"));
  lblWarning->setWordWrap(true);
  lblWarning->setMinimumWidth(320);
  cmdYes = new ui::vxcmdbtn("\\<Yes", this);
  cmdYesAll = new ui::vxcmdbtn("Yes to \\<All", this);
  cmdNo = new ui::vxcmdbtn("\\<No", this);
  cmdNoAll = new ui::vxcmdbtn("No to All", this);
  cmdNo->cancel = true;
  cmdYes->setDefault(true);
  auto* buttons = new QHBoxLayout;
  // The sign and size carry the scope: 1 and 2 are yes for one and for all, 0 and -1 are no for
  // one and for all.
  const std::pair<ui::vxcmdbtn*, int> answers[] = {{cmdYes, 1}, {cmdYesAll, 2}, {cmdNo, 0}, {cmdNoAll, -1}};
  for (auto [button, value] : answers) {
    buttons->addWidget(button);
    // The value is copied into the handler because the loop variable is gone by the time of a
    // click.
    connect(button, &QPushButton::clicked, this, [this, v = value] {
      nRetVal = v;
      accept();
    });
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblWarning);
  layout->addLayout(buttons);
}

int showOverwrite(const std::string& warning) {
  // Without a Qt application no window can be shown, so the answer is No and nothing is
  // overwritten unasked.
  if (!QApplication::instance()) return 0;
  overwrite form(warning);
  ui::showModal(form);
  return form.nRetVal;
}

int askOverwrite(const std::string& warning) {
  return showOverwrite(warning);
}

}  // namespace exchange
