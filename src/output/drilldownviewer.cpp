/*
 * Shows drill-down pages as tabs of one modal window, with a toolbar, dynamic filters and an
 * outline list beside them. The drill-down procedures see only the DrillDownViewer interface;
 * ViewerHandle implements it and owns the window, while the window points back to it weakly. Each
 * added document becomes an embedded preview whose link clicks go to followLink(), which may add
 * further tabs to the same viewer. Loading this code installs newDrillDownViewer() as the viewer
 * factory.
 */
#include "output/drilldownviewer.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include "output/previewtoolbarwidgets.h"
#include "reports/painter.h"
#include "reports/preview.h"

namespace output {

namespace {

// Translates between page numbers, which start at 1, and tab indexes, which start at 0. The
// QPointer turns null if the window is destroyed elsewhere, so each call tests it and then answers
// 0, false or an empty text, or does nothing.
class ViewerHandle : public DrillDownViewer, public std::enable_shared_from_this<ViewerHandle> {
 public:
  ViewerHandle() : window_(new frmvxdrilldown) {}
  ~ViewerHandle() override { delete window_.data(); }
  frmvxdrilldown* window() const { return window_; }

  int pageCount() const override { return window_ ? window_->pages->count() : 0; }
  std::string pageCaption(int page) const override {
    return window_ && page >= 1 && page <= pageCount() ? window_->pages->tabText(page - 1).toStdString() : std::string();
  }
  // With no tabs the current index is -1, which gives page 0.
  int activePage() const override { return window_ ? window_->pages->currentIndex() + 1 : 0; }
  void setActivePage(int page) override {
    if (window_ && page >= 1 && page <= pageCount()) window_->pages->setCurrentIndex(page - 1);
  }
  void addPage(rpt::Document document, const rpt::ReportCommand& command, const std::string& caption) override {
    if (window_) window_->addPage(std::move(document), command, caption);
  }
  bool visible() const override { return window_ && window_->isVisible(); }
  void showModal() override {
    if (!window_) return;
    if (QScreen* screen = QGuiApplication::primaryScreen()) window_->setGeometry(screen->availableGeometry());
    window_->setWindowState(Qt::WindowMaximized);
    // Runs its own event loop, so link clicks are handled, and pages added, while this call is
    // still active.
    window_->exec();
  }

 private:
  QPointer<frmvxdrilldown> window_;
};

}  // namespace

frmvxdrilldown::frmvxdrilldown(QWidget* parent) : QDialog(parent) {
  setObjectName("frmvxdrilldown");
  setWindowTitle("Report Preview");
  setModal(true);
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  toolbar = new vxtlbar(this);
  toolbar->setProperty("hostform", QVariant::fromValue(static_cast<QObject*>(this)));
  toolbar->logic().viewerToolbar = [this]() -> std::optional<ViewerToolbarPlace> {
    // Read whenever the logic asks, because the toolbar has no final position yet during
    // construction. A hidden or floating toolbar reports false in the first field.
    return ViewerToolbarPlace{toolbar->isVisible() && !toolbar->isFloating(), toolbar->y(), toolbar->x()};
  };
  v->addWidget(toolbar);
  // The dynamic filters of the request, when it has dynamic filter lines (the toolbar hides itself otherwise).
  filters = new dynamicfiltertoolbar([this] { return handle.lock(); }, this);
  v->addWidget(filters);
  auto* split = new QSplitter(this);
  outline = new QListWidget(split);
  outline->setObjectName("outline");
  outline->hide();
  pages = new QTabWidget(split);
  pages->setObjectName("pages");
  split->addWidget(outline);
  split->addWidget(pages);
  // Extra width goes to the pages; the outline keeps its share.
  split->setStretchFactor(1, 1);
  split->setSizes({180, 820});
  v->addWidget(split, 1);
  connect(pages, &QTabWidget::currentChanged, this, [this](int) { showOutline(); });
  connect(outline, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    if (auto* preview = qobject_cast<rpt::PreviewWindow*>(pages->currentWidget()))
      preview->showPage(item->data(Qt::UserRole).toInt());
  });
}

void frmvxdrilldown::addPage(rpt::Document document, const rpt::ReportCommand& command, const std::string& caption) {
  // Copied first, because the document is moved into the preview on the next line.
  std::vector<rpt::OutlineEntry> entries = document.outline;
  auto* preview = new rpt::PreviewWindow(std::move(document), command, pages);
  // Makes the preview an ordinary child widget, so it can sit in a tab instead of being a window
  // of its own.
  preview->setWindowFlags(Qt::Widget);
  preview->setProperty("outline", QVariant::fromValue(entries.size()));
  QStringList titles;
  QList<int> pagesOf;
  for (const auto& e : entries) titles << QString::fromStdString(e.title), pagesOf << e.page;
  // Titles and page numbers are parallel lists stored on the preview itself. They must be set
  // before the tab is added, since the tab change already runs showOutline().
  preview->setProperty("outlineTitles", titles);
  preview->setProperty("outlinePages", QVariant::fromValue(pagesOf));
  // A strong pointer here would close a ring from handle to window to preview and back, and the
  // viewer would never be freed.
  std::weak_ptr<DrillDownViewer> weak = handle;
  preview->onLink = [weak](const std::string& href) {
    if (auto viewer = weak.lock()) followLink(href, viewer);
  };
  // A page whose preview is closed (by the program ending the preview) goes; the viewer with the last one.
  connect(preview, &rpt::PreviewWindow::closed, this, [this, preview] {
    int at = pages->indexOf(preview);
    if (at >= 0) pages->removeTab(at);
    // removeTab() does not delete the widget, and the preview is still emitting its signal here,
    // so deletion waits for the event loop.
    preview->deleteLater();
    if (pages->count() == 0) reject();
  });
  pages->setCurrentIndex(pages->addTab(preview, QString::fromStdString(caption)));
  for (int i = 0; i < pages->count(); ++i) pages->setTabToolTip(i, pages->tabText(i));
  showOutline();
}

void frmvxdrilldown::showOutline() {
  outline->clear();
  QWidget* page = pages->currentWidget();
  // With no page left, the list stays empty and its visibility is not changed.
  if (!page) return;
  const QStringList titles = page->property("outlineTitles").toStringList();
  const QList<int> at = page->property("outlinePages").value<QList<int>>();
  for (int i = 0; i < titles.size(); ++i) {
    auto* item = new QListWidgetItem(titles[i], outline);
    item->setData(Qt::UserRole, i < at.size() ? at[i] : 0);
  }
  // A report without outline entries gives the whole width to its pages.
  outline->setVisible(!titles.isEmpty());
}

std::shared_ptr<DrillDownViewer> newDrillDownViewer() {
  // Has to come first, since the handle's constructor already creates a widget.
  rpt::ensureGui();
  auto viewer = std::make_shared<ViewerHandle>();
  // Possible only once the shared pointer exists. The window's callbacks look the handle up when
  // they run, so setting it after construction is in time.
  viewer->window()->handle = viewer;
  return viewer;
}

frmvxdrilldown* viewerWindow(const std::shared_ptr<DrillDownViewer>& viewer) {
  // Gives nullptr for an empty pointer, for another implementation of the interface and for a
  // handle whose window is gone.
  auto* h = dynamic_cast<ViewerHandle*>(viewer.get());
  return h ? h->window() : nullptr;
}

namespace {
// The report-export program previews in this viewer once the window layer is loaded.
const bool installed = [] {
  setViewerFactory(newDrillDownViewer);
  return true;
}();
}  // namespace

}  // namespace output
