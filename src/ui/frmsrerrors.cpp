#include "ui/frmsrerrors.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/shellforms.h"

namespace ui {

frmsrerrors::frmsrerrors(std::shared_ptr<shell::SrErrorsLogic> logic, shell::ObjectArgs&) : logic_(std::move(logic)) {
  setObjectName("frmsrerrors");
  setWindowTitle(uiText(shell::SrErrorsLogic::kCaptionBeforeOpening));
  setModal(true);
  setWindowFlags((windowFlags() | Qt::WindowStaysOnTopHint) & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                                                 Qt::WindowContextHelpButtonHint));
  auto* layout = new QVBoxLayout(this);
  const auto& rows = logic_->rows();
  list_ = new QTableWidget(static_cast<int>(rows.size()), 4, this);
  QStringList headings;
  for (const char* h : shell::SrErrorsLogic::kHeadings) headings << QString::fromUtf8(h);
  list_->setHorizontalHeaderLabels(headings);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->verticalHeader()->hide();
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < 4; ++c)
      list_->setItem(r, c, new QTableWidgetItem(QString::fromStdString(rows[r].cells[c])));
  list_->setWordWrap(false);
  list_->setColumnWidth(0, 330);
  text_ = new QPlainTextEdit(this);
  text_->setReadOnly(true);
  text_->viewport()->installEventFilter(this);
  layout->addWidget(list_);
  layout->addWidget(text_);
  connect(list_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
    logic_->doubleClickRow(static_cast<size_t>(row));
    showState();
  });
  // Opened: the caption names the operation.
  setWindowTitle(uiText(logic_->caption()));
  showState();
  resize(720, 260);
}

void frmsrerrors::showState() {
  text_->setPlainText(QString::fromStdString(logic_->text()));
  text_->setVisible(logic_->showingText());
  list_->setVisible(!logic_->showingText());
}

void frmsrerrors::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool frmsrerrors::eventFilter(QObject* watched, QEvent* event) {
  if (watched == text_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    logic_->doubleClickText();
    showState();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

namespace {
const shell::ClassRegistrar registrar("frmsrerrors", "vxutilmgrs", dialogFactory<frmsrerrors, shell::SrErrorsLogic>());
}  // namespace

}  // namespace ui
