/*
 * Shows the text of a StylesheetText in an edit box without line wrap and in a fixed-pitch font.
 * The box holds its own copy, and the logic object receives it only when Save is clicked. A class
 * registrar makes the window available by name, which is how editStylesheet gets it.
 */
#include "editor/stylesheetwindow.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "shell/newobj.h"
#include "ui/basecontrols.h"
#include "ui/shellforms.h"

namespace editor::windows {

vxedtxsl::vxedtxsl(std::shared_ptr<StylesheetText> logic, shell::ObjectArgs&) : logic_(std::move(logic)) {
  setCaption(logic_->caption());
  auto* layout = new QVBoxLayout(this);
  edtSheet = new ui::vxeditbox(this);
  edtSheet->lallowzoom = false;
  edtSheet->setLineWrapMode(QPlainTextEdit::NoWrap);
  edtSheet->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  edtSheet->setValue(logic_->text());
  edtSheet->setMinimumSize(640, 400);
  layout->addWidget(edtSheet);
  auto* row = new QHBoxLayout;
  row->addStretch();
  cmdSave = new ui::vxcmdbtn("\\<Save", this);
  cmdCancel = new ui::vxcmdbtn("\\<Cancel", this);
  cmdCancel->cancel = true;
  // Qt makes the buttons of a dialog auto-default, so Enter could press one of them; both are
  // taken out of that.
  cmdSave->setAutoDefault(false);
  cmdCancel->setAutoDefault(false);
  row->addWidget(cmdSave);
  row->addWidget(cmdCancel);
  layout->addLayout(row);
  connect(cmdSave, &QPushButton::clicked, this, [this] {
    logic_->edit(edtSheet->toPlainText().toStdString());
    // The window stays open when the write fails, so the typed text is not lost.
    if (logic_->save()) accept();
  });
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
  edtSheet->setFocus();
}

namespace {
const shell::ClassRegistrar sheetClass("vxedtxsl", "vxforms", ui::dialogFactory<vxedtxsl, StylesheetText>());
}

}  // namespace editor::windows
