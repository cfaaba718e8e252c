/*
 * Lays out the report set window and passes its events on to PrefChooserWindow, which holds the
 * rules. The list items stand in the same order as logic_.rows(), so an item's index plus one is
 * the row number the logic expects. The constructor fills the list and picks the opening row
 * before it connects the signals. After that, selection changes, buttons and double clicks go to
 * the logic, and fill copies its rows back into the list.
 */
#include "maintenance/prefchooserform.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/basecontrols.h"
#include "ui/shellforms.h"

namespace maintenance {

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

vxpkpref::vxpkpref(std::shared_ptr<model::PrefChooser> chooser, shell::ObjectArgs&) : logic_(std::move(chooser)) {
  setObjectName("vxpkpref");
  setCaption("Choose Report Set");
  vxhelpno = rt::Value::number(302);
  auto* body = new QVBoxLayout(this);
  header1_ = new QLabel(q(logic_.heading()), this);
  header1_->setObjectName("lblheader1");
  header1_->setVisible(!logic_.heading().empty());
  body->addWidget(header1_);

  list_ = new QTreeWidget(this);
  list_->setObjectName("lstPreferences");
  list_->setColumnCount(4);
  std::vector<std::string> headings = logic_.columnHeadings();
  // The fourth column carries the start-up mark and has no heading of its own.
  list_->setHeaderLabels({q(headings[0]), q(headings[1]), q(headings[2]), QString()});
  list_->setRootIsDecorated(false);
  list_->setAllColumnsShowFocus(true);
  list_->setUniformRowHeights(true);
  list_->header()->setSectionsMovable(false);
  list_->setStatusTip(tr("Pick pref list"));
  // At least the widths the list was designed with, wide enough for the texts.
  const int designed[] = {250, 50, 100};
  const QFontMetrics metrics(list_->font());
  for (int c = 0; c < 3; ++c) {
    int text = metrics.horizontalAdvance(list_->headerItem()->text(c));
    for (const model::PrefRow& r : logic_.rows()) text = std::max(text, metrics.horizontalAdvance(q(r[static_cast<size_t>(c)])));
    // In the first column a text 240 pixels wide asks for 260 and beats the designed 250; one of
    // 200 asks for 220, so 250 stays.
    list_->setColumnWidth(c, std::max(designed[c], text + 20));
  }
  list_->setMinimumSize(list_->columnWidth(0) + list_->columnWidth(1) + list_->columnWidth(2) +
                            metrics.horizontalAdvance("Use at startup") + 40,
                        180);
  body->addWidget(list_);

  auto* buttons = new QHBoxLayout;
  ok_ = new ui::vxcmdbtn("OK", this);
  ok_->setObjectName("cmdOK");
  ok_->setDefault(true);
  cancel_ = new ui::vxcmdbtn("Cancel", this);
  cancel_->setObjectName("cmdCancel");
  cancel_->cancel = true;
  edit_ = new ui::vxcmdbtn("\\<Edit...", this);
  edit_->setObjectName("cmdEdit");
  edit_->setStatusTip(tr("Maintain Preferences"));
  startup_ = new ui::vxcmdbtn("\\<Use at Startup", this);
  startup_->setObjectName("cmdStartup");
  startup_->setStatusTip(tr("Make Startup"));
  buttons->addStretch();
  for (QWidget* b : {static_cast<QWidget*>(ok_), static_cast<QWidget*>(cancel_), static_cast<QWidget*>(edit_),
                     static_cast<QWidget*>(startup_)})
    buttons->addWidget(b);
  buttons->addStretch();
  body->addLayout(buttons);
  edit_->setVisible(logic_.editShown());
  startup_->setVisible(logic_.startupShown());

  fill();
  // The signals are not connected yet, so this selection does not reach logic_.select. The button
  // state it would have set is set at the end of the constructor instead.
  if (int first = logic_.firstRow(); first > 0) list_->setCurrentItem(list_->topLevelItem(first - 1));

  connect(list_, &QTreeWidget::currentItemChanged, this, [this] {
    logic_.select(row());
    startup_->setEnabled(logic_.startupEnabled(row()));
  });
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { choose(); });
  connect(list_, &QTreeWidget::itemActivated, this, [this] { choose(); });
  connect(ok_, &QPushButton::clicked, this, [this] { choose(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
  connect(edit_, &QPushButton::clicked, this, [this] {
    // The window closes only when edit() went ahead; a refusal leaves it open.
    if (logic_.edit()) accept();
  });
  connect(startup_, &QPushButton::clicked, this, [this] {
    int at = row();
    // The result is not needed: after a refusal the rows are unchanged and fill writes the same
    // texts again. The row is selected again in either case.
    logic_.useAtStartup(at);
    fill();
    if (at > 0) list_->setCurrentItem(list_->topLevelItem(at - 1));
    startup_->setEnabled(logic_.startupEnabled(at));
  });
  startup_->setEnabled(logic_.startupEnabled(row()));
  adjustSize();
}

void vxpkpref::fill() {
  const auto& rows = logic_.rows();
  // Items are reused rather than made anew, so the current one survives a refill. With five items
  // for three rows, the last two are deleted and the first three rewritten. Signals are blocked
  // because deleting the current item would otherwise call select in the middle of the refill.
  QSignalBlocker quiet(list_);
  while (list_->topLevelItemCount() > static_cast<int>(rows.size())) delete list_->takeTopLevelItem(list_->topLevelItemCount() - 1);
  for (size_t i = 0; i < rows.size(); ++i) {
    QTreeWidgetItem* item = static_cast<int>(i) < list_->topLevelItemCount() ? list_->topLevelItem(static_cast<int>(i))
                                                                             : new QTreeWidgetItem(list_);
    for (int c = 0; c < 4; ++c) item->setText(c, q(rows[i][static_cast<size_t>(c)]));
  }
}

int vxpkpref::row() const {
  QTreeWidgetItem* item = list_->currentItem();
  // The 0 for no current item is turned away by both choose and startupEnabled.
  return item ? list_->indexOfTopLevelItem(item) + 1 : 0;
}

void vxpkpref::choose() {
  if (row() < 1) return;
  logic_.ok(row());
  accept();
}

namespace {
const shell::ClassRegistrar base("vxpkpref", "vxgenforms", ui::dialogFactory<vxpkpref, model::PrefChooser>());
// The customisation class adds nothing.
const shell::ClassRegistrar layer("vxpkpref_rdf", "vxgenforms", ui::dialogFactory<vxpkpref, model::PrefChooser>());
}  // namespace

}  // namespace maintenance
