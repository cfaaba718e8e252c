/*
 * Shows a ReindexStatus object as a window and repaints the list each time that object reports a
 * change. The constructor lets the logic write its opening log line, builds the controls, hooks
 * the change callback and starts a one-second timer. The timer's handler runs the whole loop
 * inside the window's own thread, so the callback has to pump events itself to keep the screen
 * alive. The destructor unhooks the callback before it closes the logic.
 */
#include "maintenance/reindexform.h"

#include <algorithm>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/basecontrols.h"
#include "ui/shellforms.h"

namespace maintenance {

vxfrmreindex::vxfrmreindex(std::shared_ptr<ReindexStatus> logic, shell::ObjectArgs&) : logic_(std::move(logic)) {
  logic_->Init();
  setObjectName("vxreindex");
  setCaption("Reindex Status");
  auto* body = new QVBoxLayout(this);
  list_ = new QTreeWidget(this);
  list_->setObjectName("lstResults");
  list_->setColumnCount(4);
  list_->setHeaderLabels({tr("Alias"), tr("File Name"), tr("Records"), tr("Indexed")});
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  QFont fixed = list_->font();
  fixed.setStyleHint(QFont::Monospace);
  fixed.setFamily("DejaVu Sans Mono");
  list_->setFont(fixed);
  // At least the widths the columns were designed with; wide enough for their texts in this font.
  const QFontMetrics metrics(fixed);
  // The first list is in pixels, the second in characters: 35 is the length to which ReindexStatus
  // cuts a file path and 8 the width of its counts. With a 9-pixel letter the file column needs 35
  // x 9 + 16 = 331, which beats the designed 200.
  const int designed[] = {100, 200, 50, 50}, characters[] = {10, 35, 8, 8};
  int total = 0;
  for (int c = 0; c < 4; ++c) {
    const int text = std::max(metrics.horizontalAdvance(QString(characters[c], 'X')),
                              list_->header()->fontMetrics().horizontalAdvance(list_->headerItem()->text(c)));
    const int width = std::max(designed[c], text + 16);
    list_->setColumnWidth(c, width);
    total += width;
  }
  list_->header()->setStretchLastSection(false);
  list_->setMinimumSize(total + 24, 260);
  body->addWidget(list_);
  auto* buttons = new QHBoxLayout;
  close_ = new QPushButton(ui::uiText("\\<Close"), this);
  close_->setObjectName("cmdClose");
  buttons->addStretch();
  buttons->addWidget(close_);
  buttons->addStretch();
  body->addLayout(buttons);
  connect(close_, &QPushButton::clicked, this, [this] { accept(); });

  logic_->changed = [this] {
    show_();
    // The loop runs inside the timer's handler, so without this call no row would be painted
    // before the last table is done.
    QCoreApplication::processEvents();
  };
  timer_ = new ui::vxtimer(this);
  timer_->setInterval(1000);
  connect(timer_, &ui::vxtimer::timer, this, [this] {
    // Stopped before the run starts, because the events pumped during the loop could otherwise
    // deliver a further tick.
    timer_->setEnabled(false);
    logic_->reindex();
    if (logic_->noStop()) accept();
  });
  timer_->setEnabled(true);
  adjustSize();
}

vxfrmreindex::~vxfrmreindex() {
  // The callback captures this window while the logic is shared and may live longer, so it is
  // cleared first.
  logic_->changed = nullptr;
  logic_->Destroy();
}

void vxfrmreindex::show_() {
  setCaption(logic_->caption());
  const auto& rows = logic_->rows();
  while (list_->topLevelItemCount() > static_cast<int>(rows.size())) delete list_->takeTopLevelItem(0);
  // Items already in the list are reused and get new texts; a new one is made just for a row
  // beyond them.
  for (size_t i = 0; i < rows.size(); ++i) {
    QTreeWidgetItem* item = static_cast<int>(i) < list_->topLevelItemCount() ? list_->topLevelItem(static_cast<int>(i))
                                                                             : new QTreeWidgetItem(list_);
    const ReindexStatus::Line& r = rows[i];
    item->setText(0, QString::fromStdString(r.alias));
    item->setText(1, QString::fromStdString(r.file));
    item->setText(2, QString::fromStdString(r.records));
    item->setText(3, QString::fromStdString(r.indexed));
  }
  if (list_->topLevelItemCount() > 0) list_->scrollToItem(list_->topLevelItem(list_->topLevelItemCount() - 1));
}

namespace {
const shell::ClassRegistrar registrar("vxreindex", "vxgenforms", ui::dialogFactory<vxfrmreindex, ReindexStatus>());
}  // namespace

}  // namespace maintenance
