#pragma once
// The preview window: the pages of a report with page navigation (Page Up / Page Down, Home / End, the
// arrow keys), zoom (+ and -, or the zoom list), and printing from the preview, with or without the
// printer dialog. It is named "Report Designer", so that the program can tell whether a preview is still
// open; it reports its closing through closed() and onClosed.

#include <QWidget>
#include <functional>

#include "reports/command.h"
#include "reports/document.h"

class QLabel;
class QComboBox;
class QScrollArea;

namespace rpt {

class PreviewWindow : public QWidget {
  Q_OBJECT

 public:
  // `command` is what the preview's print action prints (its printer prompt decides the dialog).
  PreviewWindow(Document doc, ReportCommand command, QWidget* parent = nullptr);
  ~PreviewWindow() override;

  int pageCount() const { return static_cast<int>(doc_.pages.size()); }
  const Document& document() const { return doc_; }
  int currentPage() const { return page_; }  // 0-based
  double zoom() const { return zoom_; }
  void showPage(int page);
  void setZoom(double zoom);
  // Prints the pages with the command's printer settings; false when the printer dialog was cancelled.
  bool print();

  // Called once when the window closes, by the user or by the program.
  std::function<void()> onClosed;
  // A click on a link area: an address "#name" goes to the place its anchor names; any other address goes
  // here (nothing happens when it is not set).
  std::function<void(const std::string& href)> onLink;
  // A click at a point of the current page, in the layout's units (what the mouse does).
  void clickAt(double x, double y);

  // Whether a preview window is open, and closing every open one (the program ends a preview).
  static bool anyOpen();
  static void closeAll();

 signals:
  void closed();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void render();
  const Item* linkAt(double x, double y) const;

  Document doc_;
  ReportCommand command_;
  int page_ = 0;
  double zoom_ = 1.0;
  bool reported_ = false;
  QLabel* image_ = nullptr;
  QLabel* status_ = nullptr;
  QComboBox* zoomBox_ = nullptr;
  QScrollArea* scroll_ = nullptr;
};

}  // namespace rpt
