/*
 * Shows a report preview inside a modal, frameless window and returns to the caller once that
 * window has closed. vxreppreview builds the form and enters its event loop; the first showing
 * queues start(), which runs the command and docks the resulting preview window under the
 * toolbars. The preview's closed signal or the hidden Close button ends the dialog. An error
 * raised by the run is kept in the form and raised again to the caller after the loop has ended.
 */
#include "output/reppreviewform.h"

#include <QApplication>
#include <QKeySequence>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "output/vxreppreview.h"
#include "reports/painter.h"
#include "reports/preview.h"
#include "runtime/runtime.h"
#include "shell/newobj.h"
#include "shell/values.h"
#include "ui/newobj.h"

namespace output {

namespace {

// A toolbar made by its class name from the library that holds it (loaded for the moment of the creation
// when it is not open), or nullptr when no library holds the class: the form then goes on without it.
QWidget* toolbar(const char* className, QWidget* host) {
  const shell::ClassRegistry::Entry* entry = shell::classes().find(className);
  if (!entry) return nullptr;
  shell::ObjectArgs args;
  std::unique_ptr<QWidget> bar = ui::newobjAs<QWidget>(className, entry->library, args);
  if (!bar) return nullptr;
  // From here the host owns the bar as its Qt parent, so the unique_ptr must let go of it below or
  // it would be deleted twice.
  bar->setParent(host);
  bar->setProperty("hostform", QVariant::fromValue(static_cast<QObject*>(host)));
  return bar.release();
}

}  // namespace

ReportPreviewForm::ReportPreviewForm(rpt::ReportCommand command, QWidget* parent)
    : QDialog(parent), command_(std::move(command)) {
  command_.previewWindow = kPreviewHostName;  // inside this form
  command_.modal = false;                      // the form waits
  setObjectName(kPreviewHostName);
  setWindowTitle("Report Preview");
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setModal(true);
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  infoBar_ = toolbar("vxreqinfotlbar", this);
  outputBar_ = toolbar("vxtlbar", this);
  for (QWidget* bar : {infoBar_, outputBar_})
    if (bar) {
      bar->hide();
      layout_->addWidget(bar);
    }
  auto* close = new QPushButton("&Close", this);
  close->setObjectName("cmdClose");
  // The button stays out of sight and out of the layout; it exists so that Alt+C has something to
  // click, which works on a hidden button.
  close->hide();
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  auto* key = new QShortcut(QKeySequence("Alt+C"), this);
  connect(key, &QShortcut::activated, close, &QPushButton::click);
}

ReportPreviewForm::~ReportPreviewForm() {
  // The preview is deleted with the other children by the base destructor, after this class's part
  // is gone; a signal sent then must not reach previewGone.
  if (preview_) disconnect(preview_, nullptr, this, nullptr);
}

QString ReportPreviewForm::commandText() const {
  std::string what = command_.kind == rpt::ReportCommand::Kind::Label ? "LABEL FORM " : "REPORT FORM ";
  what += command_.layoutVariable.empty() ? command_.layout : "(" + command_.layoutVariable + ")";
  if (command_.summary) what += " SUMMARY";
  what += " PREVIEW WINDOW ";
  what += kPreviewHostName;
  return QString::fromStdString(what);
}

void ReportPreviewForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The zero timer lets the showing finish before the report runs from the event loop.
  if (startup_) QTimer::singleShot(0, this, &ReportPreviewForm::start);
}

void ReportPreviewForm::start() {
  if (!startup_) return;
  // Cleared before the run, so a second showing or call during it cannot run the command twice.
  startup_ = false;
  for (QWidget* bar : {infoBar_, outputBar_})
    if (bar) bar->show();
  try {
    rpt::run(command_);
  } catch (...) {
    // An exception must not pass through Qt's event loop, so it is held until exec() has returned.
    failure_ = std::current_exception();
  }
  for (QObject* child : children())
    if (auto* p = qobject_cast<rpt::PreviewWindow*>(child)) preview_ = p;
  // Without a preview, whether the run failed or made none, nothing could end the dialog for the
  // user, so it closes itself.
  if (!preview_) {
    reject();
    return;
  }
  layout_->addWidget(preview_, 1);
  connect(preview_, &rpt::PreviewWindow::closed, this, &ReportPreviewForm::previewGone);
}

void ReportPreviewForm::previewGone() {
  if (rt::current().names().exists("opb_done")) rt::current().names().assign("opb_done", rt::Value::text("Done"));
  reject();
}

void ReportPreviewForm::done(int result) {
  // Cut first, so that a preview closing along with the dialog does not call reject() a second
  // time.
  if (preview_) disconnect(preview_, nullptr, this, nullptr);
  QDialog::done(result);
}

void vxreppreview(const rpt::ReportCommand& command) {
  rpt::ensureGui();
  ReportPreviewForm form(command);
  // Maximised; without a window manager to do it, the form takes the screen's free area itself.
  if (QScreen* screen = QGuiApplication::primaryScreen()) form.setGeometry(screen->availableGeometry());
  form.setWindowState(Qt::WindowMaximized);
  form.exec();
  if (form.failure()) std::rethrow_exception(form.failure());
}

}  // namespace output
