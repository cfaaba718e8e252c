/*
 * Shows and edits one request on four tabbed pages that work on the same request object. The pages
 * write changes straight into that object and report them through edited signals, which set a flag
 * in the dialog. OK saves the object with Update, while cancelling has to reload it when the flag
 * is set. Requery with a request fills the pages; without one it only applies the designer rule,
 * which is what the General page asks for through its relay.
 */
#include "workbench/vxreqprops.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdio>
#include <filesystem>

#include "model/lineitems.h"
#include "model/vxapplication.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/value/date.h"
#include "shell/text.h"
#include "shell/values.h"
#include "shell/vocabulary.h"
#include "ui/newobj.h"
#include "workbench/reqprops.h"
#include "workbench/panelhost.h"
#include "workbench/requestinfo.h"

namespace workbench {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }


}  // namespace

// ---- General

// What the panel asks of its window, passed on to the dialog: every change marks the request edited, and
// a re-query of the pages re-applies the dialog's designer rule.
class cntreqprops::Relay : public PanelHost {
 public:
  explicit Relay(cntreqprops& page) : page_(page) {}
  void ShowChanges(bool, bool) override { emit page_.edited(); }
  void Requery(int) override {
    // edited goes first, so the dialog has noted the change before it handles the re-query.
    emit page_.edited();
    emit page_.requeryWanted();
  }
  bool InFilter() const override { return false; }
  void setInFilter(bool) override {}

 private:
  cntreqprops& page_;
};

cntreqprops::cntreqprops(QWidget* parent) : cntgeneral(parent), txtName(txtReqName), relay_(std::make_unique<Relay>(*this)) {
  setObjectName("cntreqprops");
  setHost(relay_.get());
  // Hidden rather than deleted, so that the pointers inherited from cntgeneral stay valid.
  for (QWidget* w : {static_cast<QWidget*>(chkDisplay), static_cast<QWidget*>(cboDispComments),
                     static_cast<QWidget*>(chkFirstPage)})
    w->hide();
  for (QToolButton* button : optAlign) button->hide();
  lblType->setMinimumWidth(100);
  // The dialog's pages and buttons take S, M and C.
  lblcomments->setText(QString::fromStdString(shell::vxtranslate("Commen&ts")));
  Label4->setText(QString::fromStdString(shell::vxtranslate("Last Mo&dified:")));
  lblUser->setText(QString::fromStdString(shell::vxtranslate("&User:")));
}

// Defined here because the header only declares Relay, and unique_ptr needs the full class to
// delete it.
cntreqprops::~cntreqprops() = default;

void cntreqprops::arrange() {
  // One column: the title and comments boxes as wide as the page, the type sentence the rest of it.
  constexpr int margin = 6, label = 96, row = 24, box = 21;
  // At a width of 400 this is 400 - 6 - 96 - 6 = 292; a narrow page still gets 100.
  const int full = std::max(width() - margin - label - margin, 100);
  int y = margin;
  // Places a caption and its field, then moves y down by the field's height plus a gap of 24 - 21
  // = 3: one row advances 24 pixels, the three-row comments box 63 + 3 = 66.
  auto line = [&](QWidget* caption, QWidget* field, int fieldWidth, int rows = 1) {
    const int height = rows * box;
    caption->setGeometry(margin, y + 3, label, 16);
    field->setGeometry(margin + label, y, fieldWidth, height);
    y += height + row - box;
  };
  line(Label1, txtReqName, std::min(full, 160));
  line(Label2, txtDescription, full);
  line(lblcomments, txtNotes, full, 3);
  lblType->setGeometry(margin, y, std::max(width() - 2 * margin, 100), 32);
  y += 36;
  line(Label4, txtDate, std::min(full, 220));
  line(lblUser, txtUser, std::min(full, 220));
  lblRun->setGeometry(margin, y, width() - 2 * margin, 16);
  lblLast->setGeometry(margin, y + 17, width() - 2 * margin, 16);
  y += 38;
  // isHidden is true only for a widget hidden explicitly, whereas isVisible would also be false
  // while the page itself is not yet shown. Without the list, the preference line moves up into
  // its place.
  if (!cboViews->isHidden()) line(lblView, cboViews, std::min(full, 200));
  line(lblPreference, txtPreference, full);
  fitReportSet();
}

// ---- Permissions

cntreqlock::cntreqlock(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(q(shell::vxtranslate("Allow other users to change:")), this));
  // The order must match kLockProperties, as the same index picks the caption, the box and the
  // property.
  const char* captions[4] = {"Data Items", "Filters", "Sort order or group breaks", "Output options"};
  for (int i = 0; i < 4; ++i) {
    boxes_[i] = new QCheckBox(q(shell::vxtranslate(captions[i])), this);
    layout->addWidget(boxes_[i]);
    connect(boxes_[i], &QCheckBox::toggled, this, [this, i](bool ticked) {
      // Requery keeps request_ null while it sets the boxes, so the toggles that filling causes
      // end here and neither write to a request nor mark the dialog edited.
      if (!request_) return;
      // The property is a lock and the box a permission, so the value is inverted: ticking stores
      // false.
      request_->set(kLockProperties[i], rt::Value::logical(!ticked));
      emit edited();
    });
  }
  layout->addStretch();
}

void cntreqlock::Requery(const std::shared_ptr<model::orequest>& request) {
  if (!request) return;
  request_ = nullptr;  // filling is no change
  const bool mayChange = mayChangePermissions(*request);
  for (int i = 0; i < 4; ++i) {
    boxes_[i]->setChecked(!request->flag(kLockProperties[i]));
    boxes_[i]->setEnabled(mayChange);
  }
  request_ = request;
}

// ---- Summary

cntreqoverview::cntreqoverview(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  text_ = new QPlainTextEdit(this);
  text_->setReadOnly(true);
  layout->addWidget(text_);
}

void cntreqoverview::Requery(const std::shared_ptr<model::orequest>& request) {
  if (!request) return;
  std::string text = requestOverview(*request);
  std::string shown;
  for (char c : text)
    if (c != '\r') shown += c;  // the box breaks lines at the line feed
  text_->setPlainText(q(shown));
}

// ---- Sample

cntsample::cntsample(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  picture_ = new QLabel(this);
  picture_->setAlignment(Qt::AlignCenter);
  // A label showing a pixmap otherwise asks for at least the pixmap's size, and the page could
  // then grow but not shrink again.
  picture_->setMinimumSize(1, 1);
  layout->addWidget(picture_);
}

void cntsample::Requery(const std::shared_ptr<model::orequest>& request) {
  if (!request) return;
  const std::string file = sampleImageFile(*request);
  delete image_;
  // Cleared before the file test, so a request without a picture leaves nothing of the previous
  // one for scale to draw.
  image_ = nullptr;
  if (std::filesystem::exists(file)) image_ = new QPixmap(q(file));
  scale();
}

void cntsample::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  scale();
}

void cntsample::scale() {
  // A file that Qt cannot read as a picture gives a null pixmap, which is treated like no picture.
  if (!image_ || image_->isNull()) {
    picture_->clear();
    return;
  }
  // Scaling starts from the full picture each time, so repeated resizing does not blur it. An 800
  // by 600 picture in a 400 by 400 label becomes 400 by 300.
  picture_->setPixmap(image_->scaled(picture_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// ---- The dialog

vxreqprops::vxreqprops(const std::shared_ptr<model::orequest>& request, int page, QWidget* parent) : ui::vxform(parent) {
  setCaption("Request Properties");
  vxhelpno = rt::Value::number(304);
  setMinimumSize(412, 297);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(5, 5, 5, 5);
  pages_ = new QTabWidget(this);
  // The pages are made without a parent; addTab hands them to the tab widget.
  general_ = new cntreqprops;
  lock_ = new cntreqlock;
  overview_ = new cntreqoverview;
  sample_ = new cntsample;
  // Ctrl+Tab moves between the pages, and each caption has its access key.
  pages_->addTab(general_, q(shell::vxtranslate("&General")));
  pages_->addTab(lock_, q(shell::vxtranslate("&Permissions")));
  pages_->addTab(overview_, q(shell::vxtranslate("&Summary")));
  pages_->addTab(sample_, q(shell::vxtranslate("Sa&mple")));
  layout->addWidget(pages_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  ok_ = new QPushButton(q(shell::vxtranslate("&OK")), this);
  cancel_ = new QPushButton(q(shell::vxtranslate("&Cancel")), this);
  cancel_->setProperty("cancel", true);
  buttons->addWidget(ok_);
  buttons->addSpacing(5);
  buttons->addWidget(cancel_);
  layout->addLayout(buttons);
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &vxreqprops::ok);
  connect(cancel_, &QPushButton::clicked, this, &vxreqprops::reject);
  connect(general_, &cntreqprops::edited, this, [this] { edited_ = true; });
  connect(lock_, &cntreqlock::edited, this, [this] { edited_ = true; });
  // The General page's redraw requests have nothing to redraw here; its re-query requests apply the
  // designer rule again.
  connect(general_, &cntreqprops::requeryWanted, this, [this] { Requery(); });

  // Pages count from 1 and tabs from 0, so page 3 opens tab 2, Summary; a number outside 1 to 4
  // opens General.
  pages_->setCurrentIndex(page >= 1 && page <= 4 ? page - 1 : 0);
  Requery(request);
  // Requery may have removed the Sample tab. Page 4 is then greater than the count of 3, and
  // General opens instead of whichever tab Qt moved to.
  if (pages_->currentIndex() < 0 || page > pages_->count()) pages_->setCurrentIndex(0);
  resize(520, 380);
}

vxreqprops::~vxreqprops() = default;

void vxreqprops::Requery(const std::shared_ptr<model::orequest>& request) {
  if (request) {
    oRequest = request;
    if (!std::filesystem::exists(sampleImageFile(*request))) {
      // removeTab does not delete the page, so sample_ can still be filled below. On a later call
      // indexOf gives -1 and nothing is removed; the tab is not put back.
      if (int at = pages_->indexOf(sample_); at >= 0) pages_->removeTab(at);
    }
    general_->Requery(request);
    lock_->Requery(request);
    overview_->Requery(request);
    sample_->Requery(request);
  }
  // This only ever takes OK away. The remaining button leads to reject, which drops any edits.
  if (!oRequest || !userRight(*oRequest, "Designer")) {
    ok_->hide();
    cancel_->setText(q(shell::vxtranslate("&Close")));
  }
}

void vxreqprops::ok() {
  if (!oRequest) return reject();
  // Enter presses the default button while the name box keeps the focus, so a name still being
  // typed is validated before the save.
  if (general_->txtName->hasFocus()) general_->ValidateRequestName();
  // After a failed save edited_ keeps its value, so a later Cancel still reloads the changed
  // object.
  if (!oRequest->Update()) {
    reportNotUpdated(oRequest->cErrorMsg.empty() ? "the request table could not be written" : oRequest->cErrorMsg);
    return;
  }
  lUpdated = true;
  edited_ = false;
  accept();
}

void vxreqprops::reject() {
  // The pages have already written into the shared object, so closing the dialog alone would leave
  // cancelled edits in it for its other holders.
  if (edited_ && oRequest) reloadRequest(*oRequest);
  edited_ = false;
  ui::vxform::reject();
}

namespace {

// Made by class name with the request object and the page to open first.
const ui::QtClassRegistrar registrar{"vxreqprops", "vxworkbench", [](shell::ObjectArgs& args) -> QObject* {
  std::shared_ptr<model::orequest> request;
  if (!args.empty() && args[0].type() == rt::Type::Object)
    request = std::dynamic_pointer_cast<model::orequest>(args[0].asObject());
  if (!request) return nullptr;
  // A missing or non-numeric page means 1; the constructor deals with numbers out of range.
  int page = args.size() > 1 && args[1].isNumeric() ? static_cast<int>(args[1].asNumber()) : 1;
  return new vxreqprops(request, page);
}};

}  // namespace

}  // namespace workbench
