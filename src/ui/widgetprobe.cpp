// The widget map of the real-window tests (see the header): a listening Unix socket watched by the event
// loop, and one walk over the shown windows per connection.
#include "ui/widgetprobe.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QSocketNotifier>
#include <QTabBar>
#include <QTreeView>
#include <QWidget>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace ui {

namespace {

// Tabs and line breaks separate the fields and lines of the map, so inside a text they become
// blanks; otherwise one widget could look like several fields or lines.
std::string clean(const QString& text) {
  std::string s = text.toStdString();
  for (char& c : s)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return s;
}

// The first class of Qt's own that W is made from.
const char* qtBase(const QObject* w) {
  // Walks up the meta-objects to a class name that begins with Q. For ui::vxvaltable the first
  // name begins with 'u', so the walk goes on to QDialog.
  for (const QMetaObject* m = w->metaObject(); m; m = m->superClass())
    if (m->className()[0] == 'Q') return m->className();
  return "QWidget";
}

// The window test comes first, so a top-level widget reports its title whatever its class. A
// widget of none of these kinds gives an empty text.
QString textOf(const QWidget* w) {
  if (w->isWindow()) return w->windowTitle();
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
  if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
  if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
  if (auto* t = qobject_cast<const QPlainTextEdit*>(w)) return t->toPlainText();
  if (auto* t = qobject_cast<const QTextEdit*>(w)) return t->toPlainText();
  return {};
}

// Collects the lines of one answer. widget() walks down a window's children and hands tab bars,
// menus and item views to their own steps, because tabs, entries and rows are not widgets and
// would not be met on the walk.
class Map {
 public:
  void add(WId window, const char* kind, const char* base, const QString& name, QRect global, std::string flags,
           const QString& text) {
    // Empty flags are written as \"-\", so that column always holds something.
    out_ += QString::number(window, 16).toStdString() + '\t' + kind + '\t' + base + '\t' + clean(name) + '\t' +
            std::to_string(global.x()) + '\t' + std::to_string(global.y()) + '\t' + std::to_string(global.width()) +
            '\t' + std::to_string(global.height()) + '\t' + (flags.empty() ? "-" : flags) + '\t' + clean(text) +
            '\n';
  }

  void widget(WId window, QWidget* w) {
    // A hidden widget ends the walk here, since its children are not visible either.
    if (!w->isVisible()) return;
    const QRect global(w->mapToGlobal(QPoint(0, 0)), w->size());
    std::string flags;
    if (w->isEnabled()) flags += 'e';
    if (w->hasFocus()) flags += 'f';
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isChecked()) flags += 'c';
    add(window, w->metaObject()->className(), qtBase(w), w->objectName(), global, flags, textOf(w));
    if (auto* bar = qobject_cast<QTabBar*>(w))
      for (int i = 0; i < bar->count(); ++i)
        add(window, "tab", "QTabBar", bar->objectName(), QRect(w->mapToGlobal(bar->tabRect(i).topLeft()), bar->tabRect(i).size()),
            bar->isTabEnabled(i) ? (i == bar->currentIndex() ? "ec" : "e") : "", bar->tabText(i));
    if (auto* menu = qobject_cast<QMenu*>(w)) actions(window, w, menu->actions(), [menu](QAction* a) { return menu->actionGeometry(a); });
    if (auto* bar = qobject_cast<QMenuBar*>(w)) actions(window, w, bar->actions(), [bar](QAction* a) { return bar->actionGeometry(a); });
    if (auto* view = qobject_cast<QAbstractItemView*>(w)) items(window, view);
    // A child that is a window of its own is left out here; answer() meets it among the top-level
    // widgets and lists it under its own window id.
    for (QObject* child : w->children())
      if (auto* cw = qobject_cast<QWidget*>(child); cw && !cw->isWindow()) widget(window, cw);
  }

  // The entries of a menu or a menu bar.
  void actions(WId window, QWidget* w, const QList<QAction*>& list, const std::function<QRect(QAction*)>& geometry) {
    for (QAction* a : list)
      if (a->isVisible() && !a->isSeparator()) {
        QRect r = geometry(a);
        // An entry without an area has no place on the screen to report.
        if (r.isEmpty()) continue;
        add(window, "action", qtBase(w), a->objectName(), QRect(w->mapToGlobal(r.topLeft()), r.size()),
            a->isEnabled() ? "e" : "", a->text().section('\t', 0, 0));  // without its shortcut
      }
  }

  // The rows of a list, table or tree that are in sight (a tree's rows under its open branches).
  void items(WId window, QAbstractItemView* view) {
    QAbstractItemModel* model = view->model();
    if (!model) return;
    auto* tree = qobject_cast<QTreeView*>(view);
    const QRect sight = view->viewport()->rect();
    // Limits one view to 2000 reported items. Only items in sight use it up, and both loops stop
    // when it reaches 0, also inside nested branches.
    int budget = 2000;
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
      for (int row = 0; row < model->rowCount(parent) && budget > 0; ++row)
        for (int col = 0; col < model->columnCount(parent) && budget > 0; ++col) {
          QModelIndex i = model->index(row, col, parent);
          // visualRect() is in viewport coordinates, so it is compared with the viewport's
          // rectangle and mapped through the viewport, not through the view with its frame and
          // headers.
          QRect r = view->visualRect(i);
          if (r.isValid() && r.intersects(sight)) {
            --budget;
            add(window, "item", "QAbstractItemView", view->objectName(),
                QRect(view->viewport()->mapToGlobal(r.topLeft()), r.size()),
                view->selectionModel() && view->selectionModel()->isSelected(i) ? "ec" : "e",
                i.data(Qt::DisplayRole).toString());
          }
          // Child rows hang on column 0, so the branch is followed once per row and not once per
          // cell. The test for being expanded stands outside the test for being in sight, so an
          // open parent scrolled out of sight still has its shown children listed.
          if (col == 0 && tree && tree->isExpanded(i)) walk(i);
        }
    };
    walk(view->rootIndex());
  }

  // The closing \"end\" lets the reader tell a whole map from one that was cut off.
  std::string text() { return out_ + "end\n"; }

 private:
  std::string out_;
};

// Serves one connection from start to finish on the event loop: accept, build the map, send it,
// close. No request is read; connecting is the request.
void answer(int listener) {
  int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  if (client < 0) return;
  // Layouts still to be done (a window just maximized) are done first, so that the map shows where the
  // widgets are when the next event comes.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  Map map;
  // internalWinId() is used because winId() would create a native window where there is none yet,
  // and the probe would then change what it looks at.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->isVisible() && top->internalWinId()) map.widget(top->internalWinId(), top);
  const std::string text = map.text();
  // send() may take only part of the text, so the loop goes on from what was sent. MSG_NOSIGNAL
  // turns a reader that has gone into an error return instead of a SIGPIPE that would end the
  // program.
  for (size_t sent = 0; sent < text.size();) {
    ssize_t n = ::send(client, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  ::close(client);
}

}  // namespace

// Each failure on the way returns quietly, and the program runs on without the probe.
void startWidgetProbe() {
  const char* path = std::getenv("KV_WIDGET_PROBE");
  if (!path || !*path) return;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path as long as sun_path is refused too, because strcpy() also needs room for the closing
  // zero.
  if (std::strlen(path) >= sizeof address.sun_path) return;
  std::strcpy(address.sun_path, path);
  // The listener does not block, so accept4() cannot hold up the event loop if a connection has
  // gone by the time it is called.
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return;
  // Only this user may connect: the socket is made with no rights for others.
  const mode_t former = ::umask(077);
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::umask(former);
  if (!bound || ::listen(fd, 4) != 0) {
    ::close(fd);
    return;
  }
  // The notifier belongs to qApp and lives as long as it does; the descriptor stays open for the
  // same time, captured by value in the handler.
  auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, qApp, [fd] { answer(fd); });
}

}  // namespace ui
