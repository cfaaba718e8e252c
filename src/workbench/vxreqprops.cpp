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
#include "workbench/requestinfo.h"

namespace workbench {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string trimmed(std::string_view s) { return std::string(shell::text::trimAll(s)); }


}  // namespace

// ---- General

cntreqprops::cntreqprops(QWidget* parent) : QWidget(parent) {
  auto* grid = new QGridLayout(this);
  auto label = [this](const char* text) { return new QLabel(q(shell::vxtranslate(text)), this); };
  txtName = new QLineEdit(this);
  txtDescription = new QLineEdit(this);
  txtNotes = new QPlainTextEdit(this);
  lblType = new QLabel(this);
  lblType->setWordWrap(true);
  lblType->setMinimumWidth(100);
  txtDate = new QLineEdit(this);
  txtUser = new QLineEdit(this);
  txtPreference = new QLineEdit(this);
  for (QLineEdit* box : {txtDate, txtUser, txtPreference}) box->setReadOnly(true);
  lblRun = new QLabel(this);
  lblLast = new QLabel(this);
  int row = 0;
  grid->addWidget(label(shell::textSetting("lb_request", "Request").c_str()), row, 0);
  grid->addWidget(txtName, row++, 1, 1, 3);
  grid->addWidget(label("Title"), row, 0);
  grid->addWidget(txtDescription, row++, 1, 1, 3);
  grid->addWidget(label("Comments"), row, 0, Qt::AlignTop);
  grid->addWidget(txtNotes, row++, 1, 1, 3);
  grid->addWidget(lblType, row++, 0, 1, 4);
  grid->addWidget(label("Last Modified:"), row, 0);
  grid->addWidget(txtDate, row, 1);
  grid->addWidget(label("User:"), row, 2);
  grid->addWidget(txtUser, row++, 3);
  grid->addWidget(lblRun, row++, 0, 1, 4);
  grid->addWidget(lblLast, row++, 0, 1, 4);
  grid->addWidget(label("Report Set"), row, 0);
  grid->addWidget(txtPreference, row++, 1, 1, 3);
  lblView = label("View");
  cboViews = new QComboBox(this);
  grid->addWidget(lblView, row, 0);
  grid->addWidget(cboViews, row++, 1);
  connect(cboViews, &QComboBox::textActivated, this, [this](const QString& view) {
    if (!request_) return;
    request_->set("View", rt::Value::text(view.toStdString()));
    emit edited();
  });
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);

  connect(txtName, &QLineEdit::textEdited, this, [this](const QString& text) {
    int at = txtName->cursorPosition();
    txtName->setText(text.toUpper());
    txtName->setCursorPosition(at);
    lChanged = true;
  });
  connect(txtName, &QLineEdit::editingFinished, this, [this] {
    if (lChanged && nameToCheck(txtName->text().toStdString())) {
      ValidateRequestName();
      if (!lError) emit requeryWanted();
    }
  });
  connect(txtDescription, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (!request_) return;
    request_->set("Description", rt::Value::text(text.toStdString()));
    emit edited();
  });
  connect(txtDescription, &QLineEdit::editingFinished, this, [this] {
    if (!request_) return;
    if (txtDescription->text().isEmpty()) txtDescription->setText(kDescribeRequestWords);
    else request_->set("Description", rt::Value::text(txtDescription->text().toStdString()));
    emit requeryWanted();
  });
  connect(txtNotes, &QPlainTextEdit::textChanged, this, [this] {
    if (!request_ || filling_) return;
    request_->set("Notes", rt::Value::text(txtNotes->toPlainText().toStdString()));
    emit edited();
    emit requeryWanted();
  });
  txtDescription->installEventFilter(this);
}

bool cntreqprops::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtDescription && event->type() == QEvent::FocusIn &&
      RequestInfoLogic::clearsOnFocus(txtDescription->text().toStdString()))
    txtDescription->clear();
  return QWidget::eventFilter(watched, event);
}

void cntreqprops::Requery(const std::shared_ptr<model::orequest>& request) {
  if (!request) return;
  request_ = request;
  filling_ = true;
  txtName->setMaxLength(requestNameWidth());
  txtName->setText(q(trimmed(request->text("RequestName"))));
  const std::string title(shell::text::trimRight(request->text("Description")));
  txtDescription->setText(trimmed(title).empty() ? kDescribeRequest : q(title));
  txtNotes->setPlainText(q(request->text("Notes")));
  txtPreference->setText(q(reportSetName(*request)));
  BuildTypeCaption();
  lblRun->setText(q(averageRunText(*request)));
  lblLast->setText(q(lastRunText(*request)));
  txtUser->setText(q(trimmed(request->text("User"))));
  txtDate->setText(q(longDateText(request->value("Date"))));
  // A text longer than its box shows from its beginning.
  for (QLineEdit* box : {txtName, txtDescription, txtPreference, txtUser, txtDate}) box->setCursorPosition(0);
  PopulateViewList();
  filling_ = false;
}

void cntreqprops::PopulateViewList() {
  const ViewChoices views = request_ ? populateViewList(*request_) : ViewChoices{};
  lblView->setVisible(views.shown);
  cboViews->setVisible(views.shown);
  cboViews->clear();
  for (const std::string& row : views.rows) cboViews->addItem(q(row));
  cboViews->setCurrentIndex(views.selected);
}

void cntreqprops::BuildTypeCaption() {
  if (request_) lblType->setText(q(requestTypeCaption(*request_)));
}

bool cntreqprops::ValidateRequestName() {
  if (!request_) return true;
  NameCheck check = validateRequestName(*request_, txtName->text().toStdString(), userRight(*request_, "Administrator"));
  if (check.refused) txtName->setText(q(trimmed(check.restore)));
  if (check.applied) emit edited();
  lError = check.error;
  return true;
}

// ---- Permissions

cntreqlock::cntreqlock(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(q(shell::vxtranslate("Allow other users to change:")), this));
  const char* captions[4] = {"Data Items", "Filters", "Sort order or group breaks", "Output options"};
  for (int i = 0; i < 4; ++i) {
    boxes_[i] = new QCheckBox(q(shell::vxtranslate(captions[i])), this);
    layout->addWidget(boxes_[i]);
    connect(boxes_[i], &QCheckBox::toggled, this, [this, i](bool ticked) {
      if (!request_) return;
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
  picture_->setMinimumSize(1, 1);
  layout->addWidget(picture_);
}

void cntsample::Requery(const std::shared_ptr<model::orequest>& request) {
  if (!request) return;
  const std::string file = sampleImageFile(*request);
  delete image_;
  image_ = nullptr;
  if (std::filesystem::exists(file)) image_ = new QPixmap(q(file));
  scale();
}

void cntsample::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  scale();
}

void cntsample::scale() {
  if (!image_ || image_->isNull()) {
    picture_->clear();
    return;
  }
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

  pages_->setCurrentIndex(page >= 1 && page <= 4 ? page - 1 : 0);
  Requery(request);
  if (pages_->currentIndex() < 0 || page > pages_->count()) pages_->setCurrentIndex(0);
  resize(520, 380);
}

vxreqprops::~vxreqprops() = default;

void vxreqprops::Requery(const std::shared_ptr<model::orequest>& request) {
  if (request) {
    oRequest = request;
    if (!std::filesystem::exists(sampleImageFile(*request))) {
      if (int at = pages_->indexOf(sample_); at >= 0) pages_->removeTab(at);
    }
    general_->Requery(request);
    lock_->Requery(request);
    overview_->Requery(request);
    sample_->Requery(request);
  }
  if (!oRequest || !userRight(*oRequest, "Designer")) {
    ok_->hide();
    cancel_->setText(q(shell::vxtranslate("&Close")));
  }
}

void vxreqprops::ok() {
  if (!oRequest) return reject();
  if (general_->txtName->hasFocus()) general_->ValidateRequestName();
  if (!oRequest->Update()) {
    reportNotUpdated(oRequest->cErrorMsg.empty() ? "the request table could not be written" : oRequest->cErrorMsg);
    return;
  }
  lUpdated = true;
  edited_ = false;
  accept();
}

void vxreqprops::reject() {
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
  int page = args.size() > 1 && args[1].isNumeric() ? static_cast<int>(args[1].asNumber()) : 1;
  return new vxreqprops(request, page);
}};

}  // namespace

}  // namespace workbench
