// The preview window and the targets of a report command: preview, printer (QPrinter) and files.

#include "reports/preview.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <set>

#include "reports/painter.h"
#include "reports/textout.h"
#include "runtime/error.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"

namespace rpt {

namespace {

// The windows built and not yet closed or destroyed. The set does not own them: the constructor
// enters a window, closeEvent and the destructor take it out.
std::set<PreviewWindow*>& openPreviews() {
  static std::set<PreviewWindow*> s;
  return s;
}

constexpr double kScreenDpi = 96;

// The printer dialog, where a person can answer it; an offscreen or unattended run prints without asking.
bool askPrinter(QPrinter& printer) {
  // On these platforms nobody can see a dialog, so the answer is yes and the job goes on with the
  // settings made.
  QString platform = QGuiApplication::platformName();
  if (platform == "offscreen" || platform == "minimal") return true;
  QPrintDialog dialog(&printer);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace

// ---- the printer ----

struct PrintJob::Impl {
  std::unique_ptr<QPrinter> made;  // made on the first print, once the application object exists
  // Points at `made` or at a printer the caller lent through usePrinter, which must outlive the
  // job.
  QPrinter* printer = nullptr;
  // Declared after `made`, so it is destroyed before the printer it paints on.
  QPainter painter;
  bool open = false;
  bool first = true;
};

PrintJob::PrintJob() : impl_(std::make_unique<Impl>()) {}
PrintJob::~PrintJob() { close(); }

// Ignored once the job is open, because the painter is then bound to its printer.
void PrintJob::usePrinter(QPrinter* printer) {
  if (!impl_->open) impl_->printer = printer;
}

// The first successful call sets the printer up and opens the job; later calls add their pages to
// it, and the printer name, copies and paper stay those of the first document. A cancelled dialog
// answers false and leaves the job unopened, so the next call sets up afresh.
bool PrintJob::print(const Document& doc, const ReportCommand& command) {
  ensureGui();
  Impl& j = *impl_;
  if (!j.printer) j.made = std::make_unique<QPrinter>(QPrinter::HighResolution), j.printer = j.made.get();
  if (!j.open) {
    auto installed = [](const std::string& name) {
      for (const auto& n : QPrinterInfo::availablePrinterNames())
        if (n.toStdString() == name) return true;
      return false;
    };
    // The command's printer must be there; the one a layout names (it may come from another machine) is
    // used when it is, and the default printer otherwise.
    if (!command.printer.empty()) {
      if (!installed(command.printer))
        throw rt::Error::withMessage(rt::err::NotAvailable, "The printer '" + command.printer + "' is not available.");
      j.printer->setPrinterName(QString::fromStdString(command.printer));
    } else if (!doc.device.empty() && installed(doc.device)) {
      j.printer->setPrinterName(QString::fromStdString(doc.device));
    } else if (QPrinterInfo::defaultPrinter().isNull()) {
      throw rt::Error::withMessage(rt::err::NotAvailable, "No printer is available.");
    }
    // A command asking for more than one copy wins, then the document's own number, then 1. With 1
    // in the command and 3 in the document, 3 are printed.
    int copies = command.copies > 1 ? command.copies : doc.copies > 0 ? doc.copies : 1;
    j.printer->setCopyCount(std::clamp(copies, 1, 999));
    // Puts the origin at the corner of the paper instead of the printable area, so that positions
    // count from the paper's edge.
    j.printer->setFullPage(true);
    j.printer->setPageOrientation(doc.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    double w = pageWidthInch(doc), h = pageHeightInch(doc);
    // The paper size is given upright and the orientation turns it: a landscape page 11 wide and
    // 8.5 high is set as 8.5 by 11.
    if (doc.landscape) std::swap(w, h);
    j.printer->setPageSize(QPageSize(QSizeF(w, h), QPageSize::Inch));
    // The dialog comes after the settings, so it opens with them, and before begin(), so that its
    // changes still take effect.
    if (command.printerPrompt && !askPrinter(*j.printer)) return false;
    if (!j.painter.begin(j.printer)) throw rt::Error::withMessage(rt::err::NotAvailable, "The printer could not be opened.");
    j.open = true;
  }
  for (const auto& page : doc.pages) {
    // A new page is begun before each page but the first. The flag lives in the job, not in this
    // call, so a second document starts on a fresh sheet as well.
    if (!j.first) j.printer->newPage();
    j.first = false;
    paintPage(j.painter, doc, page, j.printer->resolution());
  }
  return true;
}

// Ending the painter hands the job over to the printer. The open flag lets the destructor call
// this again without effect.
void PrintJob::close() {
  if (impl_ && impl_->open) impl_->painter.end(), impl_->open = false;
}

// ---- the preview window ----

PreviewWindow::PreviewWindow(Document doc, ReportCommand command, QWidget* parent)
    : QWidget(parent), doc_(std::move(doc)), command_(std::move(command)) {
  setObjectName("Report Designer");
  setWindowTitle("Report Designer");
  // By default the window outlives its closing and belongs to whoever made it; run() turns this
  // round for windows nobody holds.
  setAttribute(Qt::WA_DeleteOnClose, false);
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  // The buttons and the zoom list take no focus, so that the arrow and page keys reach
  // keyPressEvent of the window.
  auto button = [&](const char* caption, const char* name, auto fn) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QPushButton::clicked, this, fn);
    bar->addWidget(b);
    return b;
  };
  button("|<", "first", [this] { showPage(0); });
  button("<", "previous", [this] { showPage(page_ - 1); });
  button(">", "next", [this] { showPage(page_ + 1); });
  button(">|", "last", [this] { showPage(pageCount() - 1); });
  zoomBox_ = new QComboBox(this);
  zoomBox_->setObjectName("zoom");
  zoomBox_->setFocusPolicy(Qt::NoFocus);
  // Each entry carries its factor as data ("75%" holds 0.75), which is what setZoom gets.
  for (int z : {50, 75, 100, 150, 200}) zoomBox_->addItem(QString::number(z) + "%", z / 100.0);
  // Entry 2 is 100%, the starting value of zoom_.
  zoomBox_->setCurrentIndex(2);
  connect(zoomBox_, &QComboBox::activated, this, [this](int i) { setZoom(zoomBox_->itemData(i).toDouble()); });
  bar->addWidget(zoomBox_);
  button("Print", "print", [this] { print(); });
  button("Close", "close", [this] { close(); });
  status_ = new QLabel(this);
  status_->setObjectName("status");
  bar->addWidget(status_);
  bar->addStretch();
  layout->addLayout(bar);
  scroll_ = new QScrollArea(this);
  image_ = new QLabel;
  // Without tracking, moves arrive only while a button is held down, and tooltips would not show
  // on hovering.
  image_->setMouseTracking(true);
  image_->installEventFilter(this);
  scroll_->setWidget(image_);
  scroll_->setAlignment(Qt::AlignHCenter);
  layout->addWidget(scroll_);
  setFocusPolicy(Qt::StrongFocus);
  resize(900, 1000);
  // render() uses the image and status labels, so it has to come after they are made.
  openPreviews().insert(this);
  render();
}

// Covers a window deleted without being closed. After a normal close reported_ is already set, so
// onClosed does not run twice.
PreviewWindow::~PreviewWindow() {
  openPreviews().erase(this);
  if (!reported_) {
    reported_ = true;
    if (onClosed) onClosed();
  }
}

// A window that was built but not shown, or is hidden, does not count as open.
bool PreviewWindow::anyOpen() {
  return std::any_of(openPreviews().begin(), openPreviews().end(), [](PreviewWindow* w) { return w->isVisible(); });
}

void PreviewWindow::closeAll() {
  // Works on a copy, since closeEvent erases from the set and would upset the loop over it.
  auto open = openPreviews();
  for (auto* w : open) w->close();
}

void PreviewWindow::showPage(int page) {
  // The callers pass page_ - 1 or page_ + 1 unchecked and rely on this limit. The inner max keeps
  // the upper bound at 0 for a document without pages.
  page_ = std::clamp(page, 0, std::max(0, pageCount() - 1));
  render();
}

void PreviewWindow::setZoom(double zoom) {
  zoom_ = std::clamp(zoom, 0.25, 4.0);
  render();
}

// Draws the page anew at the zoomed resolution instead of stretching a picture, so text stays
// sharp: 150% is drawn at 144 dpi. The label is resized to the image so that mouse positions on it
// are page pixels, as eventFilter expects.
void PreviewWindow::render() {
  QImage img = pageImage(doc_, static_cast<size_t>(page_), kScreenDpi * zoom_);
  image_->setPixmap(QPixmap::fromImage(img));
  image_->resize(img.size());
  status_->setText(QString("Page %1 of %2").arg(pageCount() ? page_ + 1 : 0).arg(pageCount()));
}

// Prints through a job of its own, which ends on return. A runtime error is shown in the status
// label and answered with false, so it does not escape into the event loop.
bool PreviewWindow::print() {
  ReportCommand c = command_;
  c.printerPrompt = command_.previewPrintPrompt || command_.printerPrompt;
  try {
    PrintJob job;
    return job.print(doc_, c);
  } catch (const rt::Error& e) {
    status_->setText(QString::fromStdString(e.message()));
    return false;
  }
}

const Item* PreviewWindow::linkAt(double x, double y) const {
  // Holds for a document without pages, where page_ is 0 and so is the count.
  if (page_ >= pageCount()) return nullptr;
  // Edges count as inside, and where areas overlap the first in the item list wins. Items with
  // just a tooltip match too, so clickAt has to check href itself.
  for (const auto& it : doc_.pages[static_cast<size_t>(page_)].items)
    if ((!it.href.empty() || !it.tooltip.empty()) && x >= it.x && x <= it.x + it.w && y >= it.y && y <= it.y + it.h) return &it;
  return nullptr;
}

void PreviewWindow::clickAt(double x, double y) {
  const Item* it = linkAt(x, y);
  if (!it || it->href.empty()) return;
  if (it->href[0] == '#') {
    // Goes to the first page holding the anchor; an unknown name does nothing.
    for (int p = 0; p < pageCount(); ++p)
      for (const auto& a : doc_.pages[static_cast<size_t>(p)].items)
        if (a.anchor == it->href.substr(1)) return showPage(p);
    return;
  }
  if (onLink) onLink(it->href);
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == image_ && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove)) {
    auto* me = static_cast<QMouseEvent*>(event);
    double dpi = kScreenDpi * zoom_;
    // Undoes the scaling of render(): at 100%, pixel 48 is 5000 in a graphical layout and column 5
    // on a character page.
    double ux = doc_.character ? me->position().x() / (kCharColumnInch * dpi) : me->position().x() * 10000.0 / dpi;
    double uy = doc_.character ? me->position().y() / (kCharRowInch * dpi) : me->position().y() * 10000.0 / dpi;
    if (event->type() == QEvent::MouseButtonPress) {
      clickAt(ux, uy);
    } else if (const Item* it = linkAt(ux, uy); it && !it->tooltip.empty()) {
      QToolTip::showText(me->globalPosition().toPoint(), QString::fromStdString(it->tooltip), image_);
    }
  }
  // The event is passed on, so the label still handles it as usual.
  return QWidget::eventFilter(watched, event);
}

void PreviewWindow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_PageDown:
    case Qt::Key_Right:
    case Qt::Key_Down: showPage(page_ + 1); break;
    case Qt::Key_PageUp:
    case Qt::Key_Left:
    case Qt::Key_Up: showPage(page_ - 1); break;
    case Qt::Key_Home: showPage(0); break;
    case Qt::Key_End: showPage(pageCount() - 1); break;
    // Zoom moves by a factor, so a plus and a minus cancel out while the limits of setZoom are not
    // reached.
    case Qt::Key_Plus: setZoom(zoom_ * 1.25); break;
    case Qt::Key_Minus: setZoom(zoom_ / 1.25); break;
    case Qt::Key_Escape: close(); break;
    default: QWidget::keyPressEvent(event);
  }
}

void PreviewWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // Leaves the set before reporting, so a callback that asks anyOpen() no longer finds this
  // window. reported_ is set before the calls, so a close from within them does not report again.
  openPreviews().erase(this);
  if (!reported_) {
    reported_ = true;
    emit closed();
    if (onClosed) onClosed();
  }
}

// ---- running a command ----

bool run(const ReportCommand& command, PrintJob* job) {
  std::string ext = std::filesystem::path(command.file).extension().string();
  // The cast matters: tolower is undefined for negative char values, which bytes beyond ASCII can
  // be.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (command.target == ReportCommand::Target::File && ext == ".pdf") {
    // Written as the pages come: a long report is never held whole.
    PdfStream pdf(command.file);
    render(command, pdf);
    return true;
  }
  Document doc = render(command);
  switch (command.target) {
    case ReportCommand::Target::File: {
      const std::string& file = command.file;
      if (ext == ".png" || std::filesystem::is_directory(file)) {
        // "out/sales.png" stands for the folder "out/sales", which gets the numbered pages; an
        // existing folder is used as it is.
        writePng(doc, ext == ".png" ? std::filesystem::path(file).replace_extension().string() : file);
      } else if (doc.character) {
        writeText(doc, file);
      } else {
        writePdf(doc, file);  // the printer language of a graphical layout printed to a file
      }
      return true;
    }
    case ReportCommand::Target::Printer: {
      // A job passed in stays open afterwards, so several reports can share it; one made here ends
      // on return.
      if (job) return job->print(doc, command);
      PrintJob own;
      return own.print(doc, command);
    }
    case ReportCommand::Target::Preview: {
      ensureGui();
      QWidget* host = nullptr;
      if (!command.previewWindow.empty())
        for (QWidget* w : QApplication::topLevelWidgets())
          if (w->objectName().toStdString() == command.previewWindow) host = w;
      auto* window = new PreviewWindow(std::move(doc), command, host);
      // Nobody keeps the pointer, so the window has to delete itself when it closes.
      window->setAttribute(Qt::WA_DeleteOnClose, true);
      // Without the window flag the preview becomes a child shown inside the host.
      if (host) window->setWindowFlag(Qt::Window, false);
      window->show();
      // Waiting for the preview to close needs someone who can close it: an unattended run or a run
      // without a screen goes on at once (the window stays until the program closes it).
      QString platform = QGuiApplication::platformName();
      bool someone = platform != "offscreen" && platform != "minimal" &&
                     (!rt::current().hasHost() || rt::current().host().keysCanArrive());
      if (command.modal && someone) {
        // Holds the caller here while events still run, until closeEvent emits closed().
        QEventLoop loop;
        QObject::connect(window, &PreviewWindow::closed, &loop, &QEventLoop::quit);
        loop.exec();
      }
      return true;
    }
  }
  return true;
}

}  // namespace rpt
