/*
 * Shows the choice of request type and template while NewRequestForm holds the state. A tab or row
 * signal calls the form, and showPage then copies the form's texts, drill-down state and sample
 * into the widgets. One set of controls serves all tabs and moves into the page that becomes
 * active. The constructor sets the picture check and builds the widgets before the first
 * switchpage and showPage, which rely on them.
 */
#include "editor/newrequestwindow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "shell/newobj.h"
#include "ui/shellforms.h"

namespace editor::windows {

namespace {

constexpr int kSampleWidth = 300, kSampleHeight = 225;

// The access-key caption of a page.
QString pageCaption(const std::string& caption) {
  // Cancel already answers to Alt+C, so this page takes T; a leading ampersand would make both
  // share the key.
  if (caption == "Cross-Tab") return QStringLiteral("Cross-&Tab");
  return QStringLiteral("&") + QString::fromStdString(caption);
}

// Loads the bytes with Qt much as showPage does later, so that a stored picture accepted by the
// lookup can also be drawn. Empty bytes give false.
bool decodes(const std::string& bytes) {
  QImage image;
  return image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
}

}  // namespace

vxreqnew::vxreqnew(std::shared_ptr<NewRequestForm> logic, shell::ObjectArgs&) : logic_(std::move(logic)) {
  setObjectName("vxreqnew");
  setWindowTitle(QString::fromLatin1(NewRequestForm::kTitle));
  setFixedSize(NewRequestForm::kWidth, NewRequestForm::kHeight);
  vxhelpno = rt::Value::number(NewRequestForm::kHelp);
  logic_->setPictureCheck(decodes);

  auto* layout = new QVBoxLayout(this);
  pages_ = new QTabWidget(this);
  for (const NewRequestForm::Page& p : logic_->pages()) {
    auto* page = new QWidget;
    // showPage puts the shared area into the page through this layout, so each page needs one from
    // the start.
    new QVBoxLayout(page);
    pages_->addTab(page, pageCaption(p.caption));
  }
  layout->addWidget(pages_);

  area_ = new QWidget(this);
  auto* grid = new QHBoxLayout(area_);
  auto* left = new QVBoxLayout;
  auto wrapped = [this](const char* name, int height) {
    auto* label = new QLabel(area_);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setMinimumHeight(height);
    label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    return label;
  };
  info_ = wrapped("lblInfo", 48);
  left->addWidget(info_);
  auto* lblStyle = new QLabel(QStringLiteral("Choose Request Template"), area_);
  lblStyle->setObjectName("lblStyle");
  left->addWidget(lblStyle);
  list_ = new QListWidget(area_);
  list_->setObjectName("ListView");
  for (const NewRequestForm::Template& t : logic_->templates()) list_->addItem(QString::fromStdString(t.name));
  lblStyle->setBuddy(list_);
  left->addWidget(list_, 1);
  styleInfo_ = wrapped("lblStyleInfo", 40);
  left->addWidget(styleInfo_);
  drill_ = new QCheckBox(QStringLiteral("Create as a &drill-down report"), area_);
  drill_->setObjectName("chkDrillDown");
  drill_->setVisible(logic_->drillDownVisible());
  left->addWidget(drill_);
  grid->addLayout(left, 1);

  // The sample: "No Sample Available" lies beneath both picture controls.
  auto* sample = new QWidget(area_);
  sample->setFixedSize(kSampleWidth, kSampleHeight);
  noSample_ = new QLabel(QString::fromLatin1(NewRequestForm::kNoSample), sample);
  noSample_->setObjectName("Label1");
  noSample_->setAlignment(Qt::AlignCenter);
  noSample_->setGeometry(0, 0, kSampleWidth, kSampleHeight);
  preview_ = new QLabel(sample);
  preview_->setObjectName("Preview");
  preview_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  preview_->setGeometry(0, 0, kSampleWidth, kSampleHeight);
  previewImage_ = new QLabel(sample);
  previewImage_->setObjectName("PreviewImage");
  previewImage_->setAlignment(Qt::AlignCenter);
  previewImage_->setGeometry(0, 0, kSampleWidth, kSampleHeight);
  grid->addWidget(sample, 0, Qt::AlignTop);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* ok = new QPushButton(QStringLiteral("&OK"), this);
  ok->setObjectName("cmdOK");
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
  cancel->setObjectName("cmdCancel");
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  ok_ = ok;
  cancel_ = cancel;

  connect(ok, &QPushButton::clicked, this, &vxreqnew::accept);
  connect(cancel, &QPushButton::clicked, this, &vxreqnew::reject);
  // Connected after the tabs were added, so building them does not reach the form; the constructor
  // makes the first call itself at its end. Index -1 means no tab: the form is not told and
  // showPage skips the move.
  connect(pages_, &QTabWidget::currentChanged, this, [this](int i) {
    if (i >= 0) logic_->switchpage(static_cast<size_t>(i));
    showPage(i);
  });
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row < 0 || row == logic_->line()) return;
    logic_->selectLine(row);
    showPage(pages_->currentIndex());
  });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
  connect(drill_, &QCheckBox::toggled, this, [this](bool on) {
    logic_->setDrillDown(on);
    // The form keeps a tick just when drill-down is enabled. A refused tick is taken back here,
    // with signals blocked so that this handler is not entered again.
    if (on != logic_->drillDownChecked()) {
      const QSignalBlocker quiet(drill_);
      drill_->setChecked(logic_->drillDownChecked());
    }
  });

  if (list_->count() > 0) {
    // Blocked so that highlighting the first row does not run selectLine and showPage ahead of
    // switchpage(0).
    const QSignalBlocker quiet(list_);
    list_->setCurrentRow(0);
  }
  logic_->switchpage(0);
  showPage(0);
}

void vxreqnew::showPage(int page) {
  // Adding the area to another page's layout also changes its parent, and Qt hides a widget whose
  // parent changes, hence the show() below.
  if (page >= 0)
    if (QWidget* w = pages_->widget(page)) w->layout()->addWidget(area_);
  area_->show();
  // The shared area moved into the active page: the list follows the pages again.
  setTabOrder(pages_, list_);
  setTabOrder(list_, drill_);
  setTabOrder(drill_, ok_);
  setTabOrder(ok_, cancel_);
  info_->setText(QString::fromStdString(logic_->info()));
  styleInfo_->setText(QString::fromStdString(logic_->styleInfo()));
  {
    // Without the blocker, loading the form's state would go back to it as if the user had
    // clicked.
    const QSignalBlocker quiet(drill_);
    drill_->setEnabled(logic_->drillDownEnabled());
    drill_->setChecked(logic_->drillDownChecked());
  }
  preview_->hide();
  previewImage_->hide();
  const Sample& s = logic_->sample();
  QPixmap picture;
  if (s.kind == Sample::Kind::Stored &&
      picture.loadFromData(reinterpret_cast<const uchar*>(s.bytes.data()), static_cast<int>(s.bytes.size()))) {
    preview_->setPixmap(picture);  // at its own size, clipped
    preview_->show();
  } else if (s.kind == Sample::Kind::File && picture.load(QString::fromStdString(s.path))) {
    // Fitted to the frame with its proportions kept: 600 by 300 becomes 300 by 150, and 100 by 100
    // grows to 225 by 225.
    previewImage_->setPixmap(picture.scaled(kSampleWidth, kSampleHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    previewImage_->show();
  }
  // isHidden reports the hide() calls themselves; isVisible would be false for both labels during
  // the constructor, before the window is on screen.
  noSample_->setVisible(preview_->isHidden() && previewImage_->isHidden());
}

// The OK button and a double click in the list both end here. The form records the choice before
// the base class closes the dialog.
void vxreqnew::accept() {
  logic_->ok();
  ui::vxform::accept();
}

void vxreqnew::reject() {
  logic_->cancel();
  ui::vxform::reject();
}

namespace {
const shell::ClassRegistrar windowClass("vxreqnew", "vxforms", ui::dialogFactory<vxreqnew, NewRequestForm>());
}  // namespace

}  // namespace editor::windows
