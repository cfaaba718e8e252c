/*
 * Opens the report layout designer as a modal window with a reduced menu. At load time
 * openDesigner is handed to setLayoutDesigner, so callers reach it without linking to the window
 * code. A request is turned into designer options, then the menu bar is rebuilt from the
 * EditReport table, and last the key filter is installed. Captions tie the table to the designer:
 * each ordinary entry passes its caption to command() and commandEnabled().
 */
#include "output/designerwindow.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

#include "output/editreport.h"
#include "reports/designer.h"

namespace output {

namespace {

// Swallows F1 and F6 in the designer window: they do nothing there.
class QuietKeys : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    // The type test comes first because only key events may be cast to QKeyEvent; everything else
    // passes through untouched.
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride) return false;
    int key = static_cast<QKeyEvent*>(e)->key();
    return key == Qt::Key_F1 || key == Qt::Key_F6;
  }
};

QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

std::vector<std::string> applyEditReport(rpt::Designer& designer) {
  QMenuBar* bar = designer.menuBar();
  // The designer's own menu commands keep working through command(), but lose their shortcuts, which
  // the reduced menu's entries take over.
  for (QAction* pad : bar->actions())
    if (QMenu* menu = pad->menu())
      for (QAction* a : menu->actions()) a->setShortcut(QKeySequence());
  // clear() takes the menus off the bar without deleting them, so their actions still exist for
  // the search by object name below.
  bar->clear();
  auto* right = new QMenuBar(bar);
  std::vector<std::string> missing;
  for (const MenuPad& pad : EditReport()) {
    QMenu* menu = (pad.right ? right : bar)->addMenu(qs(markedCaption(pad.caption, pad.accessKey)));
    menu->setObjectName(qs(pad.caption));
    menu->menuAction()->setStatusTip(qs(pad.status));
    for (const MenuEntry& e : pad.entries) {
      // An empty caption in the table stands for a separator.
      if (e.caption.empty()) {
        menu->addSeparator();
        continue;
      }
      QAction* a = menu->addAction(qs(markedCaption(e.caption, e.accessKey)));
      a->setObjectName(qs(e.caption));
      a->setStatusTip(qs(e.status));
      if (!e.shortcut.empty()) a->setShortcut(QKeySequence(qs(e.shortcut)));
      if (e.action == "help") {
        QObject::connect(a, &QAction::triggered, &designer, [] { openLayoutHelp(); });
      } else if (e.action == "about") {
        QObject::connect(a, &QAction::triggered, &designer, [] { showAbout(); });
      } else {
        // Copied, because the handlers run long after this loop has ended.
        const std::string caption = e.caption;
        QObject::connect(a, &QAction::triggered, &designer, [&designer, caption] { designer.command(caption); });
        // Enabled while the designer's own command is.
        QObject::connect(menu, &QMenu::aboutToShow, a, [&designer, a, caption] {
          a->setEnabled(designer.commandEnabled(caption));
        });
        // Sets the state until the menu is first opened; after that aboutToShow renews it each
        // time.
        a->setEnabled(designer.commandEnabled(caption));
        if (!designer.commandEnabled(caption) && caption != "Save As...") {
          // Either disabled by the designer's state now, or missing: only a missing one is reported.
          bool known = false;
          // The new entry carries the same object name and is itself found here, hence the
          // comparison with a. A caption found on no other action counts as missing.
          for (QAction* own : designer.findChildren<QAction*>(qs(caption)))
            if (own != a) known = true;
          if (!known) missing.push_back(caption);
        }
      }
    }
  }
  bar->setCornerWidget(right, Qt::TopRightCorner);
  right->show();
  return missing;
}

void openDesigner(const DesignRequest& request) {
  // Widgets need a QApplication; with a plain core application, or none, the request is dropped
  // silently.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  rpt::DesignerOptions options;
  options.protectedMode = request.protectedMode;
  options.quietRightButton = request.quietRightButton;
  options.disabledCommands = request.disabled;
  options.caption = request.caption;
  rpt::Designer d(request.file, options);
  applyEditReport(d);
  QuietKeys quiet;
  d.installEventFilter(&quiet);
  // A filter sees only the events of objects it is installed on, so it goes on every child widget.
  // This has to follow applyEditReport(), which creates further menus.
  for (QWidget* w : d.findChildren<QWidget*>()) w->installEventFilter(&quiet);
  d.exec();
}

namespace {
const bool installed = [] {
  setLayoutDesigner(openDesigner);
  return true;
}();
}  // namespace

}  // namespace output
