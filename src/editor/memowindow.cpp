/*
 * Shows a memo text in a resizable dialog and hands every change straight to the shared editor
 * logic, so the logic holds the current text at all times. Each way out calls its own logic method
 * before the dialog ends, and that call settles whether the edit is kept. The registrar at the end
 * makes the window by class name.
 */
#include "editor/memowindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/newobj.h"
#include "ui/shellforms.h"

namespace editor {

MemoWindow::MemoWindow(std::shared_ptr<MemoEditor> logic) : QDialog(QApplication::activeWindow()), logic_(std::move(logic)) {
  setWindowTitle(QString::fromStdString(logic_->title()));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 6);
  edit_ = new QPlainTextEdit(QString::fromStdString(logic_->text()), this);
  edit_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  edit_->setReadOnly(logic_->readOnly());
  edit_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  layout->addWidget(edit_);
  // Connected after the text is loaded, so opening the window does not count as a change.
  connect(edit_, &QPlainTextEdit::textChanged, this, [this] { logic_->setText(edit_->toPlainText().toStdString()); });

  // OK keeps the edit; Cancel drops it at once (a read-only window has nothing to drop, so only OK).
  buttons_ = new QDialogButtonBox(this);
  ok_ = buttons_->addButton(QDialogButtonBox::Ok);
  // In a read-only window cancel_ stays null, so it must be tested before use.
  if (!logic_->readOnly()) cancel_ = buttons_->addButton(QDialogButtonBox::Cancel);
  layout->addWidget(buttons_);
  buttons_->setContentsMargins(6, 0, 6, 0);
  connect(ok_, &QPushButton::clicked, this, [this] {
    logic_->close();
    done(QDialog::Accepted);
  });
  if (cancel_)
    connect(cancel_, &QPushButton::clicked, this, [this] {
      logic_->cancel();
      done(QDialog::Rejected);
    });

  const QFontMetrics m(edit_->font());
  const int column = m.horizontalAdvance(QLatin1Char('M')), row = m.lineSpacing();
  // The text area plus frames and slack, with the button row, spacing and bottom margin added to
  // the height. If "M" is 8 pixels wide and the frame 1, 60 columns give 480 + 2 + 8 = 490.
  resize(column * MemoEditor::kColumns + 2 * edit_->frameWidth() + 8,
         row * MemoEditor::kRows + 2 * edit_->frameWidth() + 8 + buttons_->sizeHint().height() + layout->spacing() + 6);
  // Without an active window there is no corner to measure from, so the position is left to the
  // system.
  if (QWidget* active = parentWidget(); active && !logic_->centre())
    move(active->frameGeometry().topLeft() + QPoint(column * MemoEditor::kColumnsRight, row * MemoEditor::kRowsDown));
  edit_->setFocus();
}

// The window stays open when escape() returns false. The Cancel button calls done() directly and
// so skips this question.
void MemoWindow::reject() {
  if (logic_->escape()) QDialog::reject();
}

// Does not call the base handler, which would go through reject() and treat the close box like
// Esc.
void MemoWindow::closeEvent(QCloseEvent* event) {
  logic_->close();
  event->accept();
  done(QDialog::Accepted);
}

namespace {

const shell::ClassRegistrar memoClass("vxedttxt", "vxeditor", [](shell::ObjectArgs& args) -> rt::ObjectRef {
  std::shared_ptr<MemoEditor> logic = shell::formLogic<MemoEditor>(args);
  // With no logic of the right type, or where windows are not shown, no object is made, and the
  // caller has to expect null.
  if (!logic || !ui::showsWindows()) return nullptr;
  return std::make_shared<ui::DialogForm>(std::make_unique<MemoWindow>(std::move(logic)));
});

}  // namespace

}  // namespace editor
