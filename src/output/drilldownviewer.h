#pragma once
// frmvxdrilldown: the tabbed report viewer. Each page is a report preview (the main report, and the
// drill-down and linked pages opened from it); a click on a link of a page goes to followLink. The
// outline entries of the active page are listed beside it, and the output toolbar vxtlbar and, for a
// request with dynamic filter lines, dynamicfiltertoolbar are docked above. Loading this file installs
// the viewer as the one the report-export program previews in.

#include <QDialog>
#include <memory>

#include "output/drilldown.h"

class QListWidget;
class QTabWidget;

namespace output {

class vxtlbar;
class dynamicfiltertoolbar;

class frmvxdrilldown : public QDialog {
 public:
  explicit frmvxdrilldown(QWidget* parent = nullptr);
  QTabWidget* pages = nullptr;
  QListWidget* outline = nullptr;
  vxtlbar* toolbar = nullptr;
  dynamicfiltertoolbar* filters = nullptr;
  // The viewer object the drill-down procedures see (thisviewer); set by the handle that owns the window.
  std::weak_ptr<DrillDownViewer> handle;

  void addPage(rpt::Document document, const rpt::ReportCommand& command, const std::string& caption);

 private:
  void showOutline();
};

// A new viewer: the handle owns its window.
std::shared_ptr<DrillDownViewer> newDrillDownViewer();
// The window of a viewer made by newDrillDownViewer (nullptr for any other).
frmvxdrilldown* viewerWindow(const std::shared_ptr<DrillDownViewer>& viewer);

}  // namespace output
