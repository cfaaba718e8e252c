/*
 * Answers the run time's requests for dialogs, wait notes, progress, status text, font sizes and
 * documents with Qt widgets. The dialog methods build a window from the request, run it through
 * execOver(), which blocks in a nested event loop, and turn the outcome into an answer; time-outs
 * go through the replaceable scheduler. An application-wide event filter feeds main-screen keys to
 * the keyboard buffer and tracks the open modal dialogs, which decide whether the progress window
 * may show. The wait window can outlive the call that made it, so a QPointer holds it.
 */
#include "ui/qthost.h"

#include <QApplication>
#include <algorithm>
#include <cstdint>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QProgressBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include "platform/qtprintsetup.h"

namespace ui {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

QFont qfont(const rt::Font& font) {
  QFont f(q(font.face));
  f.setPointSizeF(font.size > 0 ? font.size : 9);
  f.setBold(font.bold());
  f.setItalic(font.italic());
  return f;
}

QMessageBox::Icon qicon(rt::Icon icon) {
  switch (icon) {
    case rt::Icon::None: return QMessageBox::NoIcon;
    case rt::Icon::Information: return QMessageBox::Information;
    case rt::Icon::Question: return QMessageBox::Question;
    case rt::Icon::Warning: return QMessageBox::Warning;
    case rt::Icon::Stop: return QMessageBox::Critical;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

// The progress window: a first line, a second line and a bar with its percentage; always on top and
// without a title bar.
class ProgressWindow : public QWidget {
 public:
  // The window flags here and the attribute set below keep the window from taking the focus, so
  // the keyboard stays with the window the user is working in.
  ProgressWindow()
      : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
    setObjectName("frmstatusbar");
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(this);
    first_ = new QLabel(this);
    second_ = new QLabel(this);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 100);
    bar_->setTextVisible(true);
    layout->addWidget(first_);
    layout->addWidget(second_);
    layout->addWidget(bar_);
    setMinimumWidth(360);
  }
  void setLines(const rt::ProgressState& s) {
    first_->setText(q(s.firstLine));
    second_->setText(q(s.secondLine));
    bar_->setValue(s.percent);
  }
  void show(const rt::ProgressState& s, QWidget* over) {
    setLines(s);
    if (!isVisible()) {
      adjustSize();
      QRect area = over ? over->geometry() : QApplication::primaryScreen()->availableGeometry();
      move(area.center() - rect().center());
      QWidget::show();
    }
  }

 private:
  QLabel* first_;
  QLabel* second_;
  QProgressBar* bar_;
};

QString qtCaption(const std::string& caption) {
  QString out = q(caption);
  out.replace("\\<", "&");
  return out;
}

int keyCode(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text) {
  switch (qtKey) {
    case Qt::Key_Escape: return rt::key::Esc;
    case Qt::Key_Return:
    case Qt::Key_Enter: return rt::key::Enter;
    case Qt::Key_Tab: return rt::key::Tab;
    case Qt::Key_Up: return rt::key::Up;
    case Qt::Key_Down: return rt::key::Down;
    case Qt::Key_PageUp: return rt::key::PageUp;
    case Qt::Key_PageDown: return rt::key::PageDown;
    case Qt::Key_Insert: return rt::key::Ins;
    case Qt::Key_Delete: return rt::key::Del;
    case Qt::Key_F1: return rt::key::F1;
    default: break;
  }
  // Ctrl with a letter gives the control code of the letter (Ctrl+W is 23).
  if ((modifiers & Qt::ControlModifier) && qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey - Qt::Key_A + 1;
  // Named keys are settled before this, since the text of Enter or Esc is a control character and
  // not printable. Other keys give the first UTF-16 unit of their text, so "a" gives 97 and "A"
  // gives 65.
  if (!text.isEmpty() && text.at(0).isPrint()) return static_cast<int>(text.at(0).unicode());
  return rt::key::None;
}

QtHost::QtHost() {
  schedule_ = [](int64_t ms, QObject* context, std::function<void()> fire) {
    // A longer time is cut to INT32_MAX, about 24.8 days, so that the cast to int cannot change
    // it. Qt drops the timer when the context object is destroyed, which the time-outs below rely
    // on.
    QTimer::singleShot(static_cast<int>(std::min<int64_t>(ms, INT32_MAX)), context, std::move(fire));
  };
  if (qApp) qApp->installEventFilter(this);
  screen().onCaption = [this](const std::string& caption) {
    if (main_) main_->setWindowTitle(q(caption));
  };
}

QtHost::~QtHost() {
  // The callback holds this object's address, so it is taken back first. The wait window has no
  // parent that would delete it, so it is deleted here.
  screen().onCaption = nullptr;
  if (qApp) qApp->removeEventFilter(this);
  delete wait_.data();
}

void QtHost::setMainWindow(QMainWindow* window) {
  main_ = window;
  if (main_) main_->setWindowTitle(q(screen().caption()));
}

bool QtHost::eventFilter(QObject* watched, QEvent* event) {
  if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched->isWidgetType()) {
    auto* w = static_cast<QWidget*>(watched);
    if (w->isWindow() && w->isModal() && w != progress_window_.get()) modalShown(w, event->type() == QEvent::Show);
  }
  if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
    auto* k = static_cast<QKeyEvent*>(event);
    // A key press counts once, where it is first delivered (Qt offers it to the parents as well).
    if (k == lastKeyEvent_ && k->timestamp() == lastKeyTime_) return false;
    // The address alone does not identify an event, because a later one can be built at the same
    // place in memory; the time stamp is therefore compared too.
    lastKeyEvent_ = k;
    lastKeyTime_ = k->timestamp();
    int code = keyCode(k->key(), k->modifiers(), k->text());
    // Keys typed into a window of the program (a dialog, the request manager, a list) belong to it; those
    // that reach the main screen are the run's typeahead. So an Esc that closed a menu of the request
    // manager is not read back by the run that the manager starts next.
    const QWidget* window = static_cast<QWidget*>(watched)->window();
    const bool typeahead = !QApplication::activeModalWidget() && (!main_ || window == main_.data());
    // Repeats of a key held down are left out, so holding it puts one code in the buffer. The
    // event itself still goes on to the widget.
    if (code && !k->isAutoRepeat() && typeahead) {
      lastKey_ = code;
      pushKey(code);
    }
  }
  return QObject::eventFilter(watched, event);
}

rt::MessageAnswer QtHost::messageBox(const rt::MessageRequest& request) {
  auto captions = rt::buttonCaptions(request.buttons, request.captions);
  QMessageBox box(main_);
  box.setWindowTitle(q(request.title));
  box.setText(q(request.text));
  box.setIcon(qicon(request.icon));
  std::vector<QPushButton*> buttons;
  // One role for every button keeps them in the order of the set.
  for (const std::string& c : captions) buttons.push_back(box.addButton(qtCaption(c), QMessageBox::ActionRole));
  rt::MessageAnswer fallback = rt::answerFor(request, request.defaultButton);
  // Button numbers start at 1 and the vector at 0, hence the subtraction here and the addition
  // below: a click on the third button is found at index 2 and answered as 3. The fallback also
  // serves when the box closes without a clicked button.
  box.setDefaultButton(buttons[fallback.button - 1]);
  if (int esc = rt::escapeButton(captions)) box.setEscapeButton(buttons[esc - 1]);
  if (!request.checkBox.empty()) box.setCheckBox(new QCheckBox(qtCaption(request.checkBox)));

  bool timedOut = false;
  if (request.timeoutMs > 0) {
    // The box is the timer's context, so the timer goes with it and cannot write to timedOut after
    // this method returns. If a click has already hidden the box, a late time-out is ignored and
    // the click counts.
    QPointer<QMessageBox> guard(&box);
    schedule_(request.timeoutMs, &box, [guard, &timedOut] {
      if (!guard || !guard->isVisible()) return;
      timedOut = true;
      guard->done(0);
    });
  }
  execOver(box);

  rt::MessageAnswer answer;
  // Closing by done(0) leaves no clicked button, so only the flag can tell a time-out from a plain
  // close.
  if (timedOut) {
    answer = rt::timeoutAnswer(request);
  } else {
    auto it = std::find(buttons.begin(), buttons.end(), box.clickedButton());
    answer = it == buttons.end() ? fallback : rt::answerFor(request, static_cast<int>(it - buttons.begin()) + 1);
  }
  if (box.checkBox()) answer.checked = box.checkBox()->isChecked();
  return answer;
}

QWidget* QtHost::makeWaitWindow(const rt::WaitRequest& request) {
  auto* w = new QLabel(q(request.text), nullptr,
                       Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  w->setObjectName("waitwindow");
  w->setFrameStyle(QFrame::Box | QFrame::Plain);
  w->setMargin(8);
  w->adjustSize();
  QRect area = main_ ? main_->geometry() : QApplication::primaryScreen()->availableGeometry();
  QPoint origin;
  if (request.at) {
    QFontMetrics fm(main_ ? main_->font() : QApplication::font());
    origin = area.topLeft() + QPoint(request.at->col * fm.averageCharWidth(), request.at->row * fm.height());
  } else {
    // Without a requested place the note sits just inside the top right corner: for a main window
    // 1000 wide at x 0, right() is 999, so a note 200 wide starts at 791.
    origin = QPoint(area.right() - w->width() - 8, area.top() + 8);
  }
  w->move(origin);
  return w;
}

rt::WaitAnswer QtHost::waitWindow(const rt::WaitRequest& request) {
  rt::WaitAnswer answer;
  // A note shown while the work goes on takes the place of the one before it (a long loop shows one per
  // step) and is painted at once: the program's own loop runs again only when the work is done.
  if (!request.wait && request.timeoutMs <= 0 && !request.at && wait_ && wait_->property("goesOn").toBool()) {
    // The goesOn mark is set below on notes with no wait, no time-out and no place of their own.
    // Other notes are replaced by a new window, since a timer of the old one could otherwise close
    // the new text.
    if (auto* label = qobject_cast<QLabel*>(wait_.data())) {
      label->setText(q(request.text));
      label->adjustSize();
      const QRect area = main_ ? main_->geometry() : QApplication::primaryScreen()->availableGeometry();
      label->move(area.right() - label->width() - 8, area.top() + 8);
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      return answer;
    }
  }
  clearWait();
  QWidget* w = makeWaitWindow(request);
  wait_ = w;
  w->show();
  if (!request.wait) {
    if (request.timeoutMs <= 0 && !request.at) w->setProperty("goesOn", true);
    // Leaving user input in the queue keeps a click or key from starting other work in the middle
    // of the caller's step.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // It stays until the next one or clearWait(), or until its time-out closes it.
    if (request.timeoutMs > 0) {
      QPointer<QWidget> guard(w);
      schedule_(request.timeoutMs, w, [this, guard] {
        // A later note may have taken this one's place by then; the comparison keeps the old timer
        // from closing the new note.
        if (guard && wait_ == guard) clearWait();
      });
    }
    return answer;
  }

  // Wait for a key or a click anywhere, or for the time-out.
  QEventLoop loop;
  struct Catch : QObject {
    QEventLoop* loop;
    int key = 0;
    // A key without a code, such as a lone Shift, is let through and the wait goes on. A key or
    // click that ends the wait is swallowed, so no widget acts on it.
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        key = keyCode(k->key(), k->modifiers(), k->text());
        if (!key) return false;
        loop->quit();
        return true;
      }
      if (e->type() == QEvent::MouseButtonPress) {
        loop->quit();
        return true;
      }
      return false;
    }
  } catcher;
  catcher.loop = &loop;
  bool timedOut = false;
  if (request.timeoutMs > 0) {
    QPointer<QWidget> guard(w);
    // The loop is the context, so the timer ends with it and does not fire once the locals it
    // refers to are gone.
    schedule_(request.timeoutMs, &loop, [guard, &timedOut, &loop] {
      if (!guard) return;
      timedOut = true;
      loop.quit();
    });
  }
  // Qt calls the filter installed last first, so the catcher sees a key before this host's own
  // filter does. A key it swallows therefore never reaches the keyboard buffer, and lastKey_ has
  // to be set by hand below. The catcher is a local and is removed as soon as the loop ends.
  qApp->installEventFilter(&catcher);
  loop.exec();
  qApp->removeEventFilter(&catcher);
  answer.timedOut = timedOut;
  answer.key = timedOut ? 0 : catcher.key;
  if (answer.key) lastKey_ = answer.key;
  clearWait();
  return answer;
}

void QtHost::clearWait() {
  // Off the screen at once: the deferred delete may come only when the program's own loop next runs.
  if (wait_) {
    wait_->hide();
    wait_->close();
    wait_->deleteLater();
  }
  // The QPointer stays set until the deferred delete runs, so it is cleared by hand; otherwise the
  // next note could write into a window on its way out.
  wait_ = nullptr;
}

rt::InputAnswer QtHost::inputBox(const rt::InputRequest& request) {
  QInputDialog dlg(main_);
  dlg.setWindowTitle(q(request.title));
  dlg.setLabelText(q(request.prompt));
  if (request.masked) dlg.setTextEchoMode(QLineEdit::Password);
  dlg.setTextValue(q(request.text));
  bool timedOut = false;
  if (request.timeoutMs > 0) {
    QPointer<QInputDialog> guard(&dlg);
    schedule_(request.timeoutMs, &dlg, [guard, &timedOut] {
      if (!guard || !guard->isVisible()) return;
      timedOut = true;
      guard->reject();
    });
  }
  int result = execOver(dlg);
  rt::InputAnswer answer;
  // A time-out closes the box by reject(), just as Cancel does, so the flag is asked first.
  // Cancelling takes neither branch: the typed text is dropped and the answer stays as it was
  // made.
  if (timedOut) {
    answer.timedOut = true;
    answer.text = request.timeoutText;
  } else if (result == QDialog::Accepted) {
    answer.ok = true;
    answer.text = dlg.textValue().toStdString();
  }
  return answer;
}

std::optional<std::string> QtHost::runFileDialog(const rt::FileRequest& request, bool save) {
  QFileDialog dlg(main_, q(request.title));
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  QStringList filters;
  for (const std::string& f : rt::fileFilters(request.extensions)) filters << q(f);
  dlg.setNameFilters(filters);
  dlg.setDirectory(request.folder.empty() ? QDir::currentPath() : q(request.folder));
  if (!request.fileName.empty()) dlg.selectFile(q(request.fileName));
  if (!request.buttonCaption.empty()) dlg.setLabelText(QFileDialog::Accept, qtCaption(request.buttonCaption));
  if (execOver(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
  std::string path = dlg.selectedFiles().front().toStdString();
  return save ? rt::withExtension(path, request.extensions) : path;
}

std::optional<std::string> QtHost::getFile(const rt::FileRequest& request) { return runFileDialog(request, false); }
std::optional<std::string> QtHost::putFile(const rt::FileRequest& request) { return runFileDialog(request, true); }

std::optional<std::string> QtHost::getFolder(const rt::FolderRequest& request) {
  QFileDialog dlg(main_, q(request.title));
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setFileMode(QFileDialog::Directory);
  dlg.setOption(QFileDialog::ShowDirsOnly);
  dlg.setDirectory(request.folder.empty() ? QDir::currentPath() : q(request.folder));
  if (execOver(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
  return dlg.selectedFiles().front().toStdString();
}

std::optional<rt::PrinterSetup> QtHost::printerDialog(const rt::PrinterDialogRequest& request) {
  QPrinter printer(QPrinter::HighResolution);
  plat::applySetup(printer, request.start);
  QPrintDialog dlg(&printer, main_);
  if (!request.title.empty()) dlg.setWindowTitle(q(request.title));
  dlg.setOption(QAbstractPrintDialog::PrintToFile, false);
  dlg.setOption(QAbstractPrintDialog::PrintSelection, false);
  dlg.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dlg.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  // It chooses a printer and its settings; nothing is printed when it closes.
  for (QDialogButtonBox* box : dlg.findChildren<QDialogButtonBox*>())
    for (QAbstractButton* b : box->buttons())
      if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) b->setText("OK");
  if (execOver(dlg) != QDialog::Accepted || printer.outputFormat() != QPrinter::NativeFormat) return std::nullopt;
  rt::PrinterSetup chosen = plat::setupOf(printer);
  chosen.port = request.start.port;
  // Qt's dialog puts the printer's default paper and portrait in place whenever its paper page was not
  // used; on the printer it started on, the paper and orientation it started with then stand.
  if (chosen.printer == request.start.printer) {
    const rt::PrinterSetup& start = request.start;
    // For example, the request starts on Legal and the printer's default is Letter: if Letter
    // comes back, Legal is put in again, its name, code and size together so that they agree. A
    // start paper code of 0 leaves nothing to put back, and the dialog's paper stays.
    if (printer.pageLayout().pageSize().isEquivalentTo(QPrinterInfo(printer).defaultPageSize()) && start.paperCode) {
      chosen.paperName = start.paperName, chosen.paperCode = start.paperCode;
      chosen.paperWidth = start.paperWidth, chosen.paperHeight = start.paperHeight;
    }
    if (chosen.orientation == 1 && start.orientation) chosen.orientation = start.orientation;
  }
  return chosen;
}

void QtHost::progressChanged() {
  // Made on the first report and kept from then on, hidden when not needed. placeProgress() uses
  // the pointer untested, so it may be called only once the window exists.
  if (!progress_window_) progress_window_ = std::make_unique<ProgressWindow>();
  placeProgress();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtHost::modalShown(QWidget* dialog, bool shown) {
  // The dialog is taken out even when it is being shown, so a second show moves it to the end
  // instead of listing it twice.
  modals_.removeIf([dialog](const QPointer<QWidget>& d) { return !d || d == dialog; });
  if (shown) modals_.append(dialog);
  if (progress_window_) placeProgress();
}

void QtHost::placeProgress() {
  modals_.removeIf([](const QPointer<QWidget>& d) { return !d || !d->isVisible(); });
  // The progress window stays above every other window, so it gives way while a dialog is open: the
  // dialog's buttons would be hidden under it.
  if (progress().open && modals_.isEmpty()) {
    progress_window_->show(progress(), main_);
    return;
  }
  progress_window_->setLines(progress());
  progress_window_->hide();
}

QWidget* QtHost::dialogOwner() const {
  auto usable = [this](QWidget* w) {
    return w && w->isVisible() && w != progress_window_.get() && w != wait_.data();
  };
  if (QWidget* modal = QApplication::activeModalWidget(); usable(modal)) return modal;
  if (QWidget* active = QApplication::activeWindow(); usable(active)) return active;
  return main_.data();
}

int QtHost::execOver(QDialog& dialog) {
  QPointer<QWidget> opener = dialogOwner();
  // Without its window flags, setParent() would turn the dialog into a child widget embedded in
  // the main window.
  if (!dialog.parent() && main_) dialog.setParent(main_, dialog.windowFlags());
  // The window manager keeps a dialog above the window it belongs to, and gives that one the focus back.
  if (opener && opener->windowHandle() && opener != dialog.parentWidget()) {
    // Asking for winId() forces the native window into being; before that windowHandle() can be
    // null, with nothing to stack. This is needed only when the opener is not the parent, since Qt
    // stacks a dialog over its parent by itself.
    dialog.winId();
    if (QWindow* window = dialog.windowHandle()) window->setTransientParent(opener->windowHandle());
  }
  const int result = dialog.exec();
  // The opener may have been closed while the dialog ran; if it was deleted, the QPointer is null.
  if (opener && opener->isVisible()) {
    opener->raise();
    opener->activateWindow();
  }
  return result;
}

QWidget* QtHost::topWindow() const {
  for (auto it = modals_.crbegin(); it != modals_.crend(); ++it)
    if (*it && (*it)->isVisible()) return it->data();
  if (progress_window_ && progress_window_->isVisible()) return progress_window_.get();
  if (wait_ && wait_->isVisible()) return wait_.data();
  return main_.data();
}

QWidget* QtHost::progressWindow() const { return progress_window_.get(); }
QWidget* QtHost::waitWindowWidget() const { return wait_; }

// The test is isHidden() and not isVisible(), so a bar that is switched on does not count as
// absent just because the main window itself is hidden.
bool QtHost::hasStatusBar() const { return main_ && !main_->statusBar()->isHidden(); }

void QtHost::showStatusBar(bool shown) {
  if (main_) main_->statusBar()->setVisible(shown);
}

void QtHost::setStatus(const std::string& text) {
  Host::setStatus(text);
  if (main_) main_->statusBar()->showMessage(q(text));
}

void QtHost::beep() { QApplication::beep(); }

void QtHost::processEvents() { QCoreApplication::processEvents(); }

int QtHost::averageCharWidth(const rt::Font& font) { return QFontMetrics(qfont(font)).averageCharWidth(); }

int QtHost::textWidth(std::string_view text, const rt::Font& font) {
  // A string_view need not end in a zero byte, so the length is passed along.
  return QFontMetrics(qfont(font)).horizontalAdvance(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
}

int QtHost::lineHeight(const rt::Font& font) { return QFontMetrics(qfont(font)).height(); }

int QtHost::maxCharWidth(const rt::Font& font) { return QFontMetrics(qfont(font)).maxWidth(); }

bool QtHost::fontOffered(std::string_view face, double size) {
  QString wanted = q(std::string(face)).trimmed();
  for (const QString& family : QFontDatabase::families()) {
    if (family.compare(wanted, Qt::CaseInsensitive) != 0) continue;
    if (QFontDatabase::isSmoothlyScalable(family) || QFontDatabase::isScalable(family)) return true;
    // A font that does not scale counts only at a size it has; the cast drops the fraction, so
    // 10.5 asks for 10.
    return QFontDatabase::pointSizes(family).contains(static_cast<int>(size));
  }
  // Families with the metrics of the common Windows faces.
  static const std::pair<const char*, const char*> compatible[] = {
      {"arial", "liberation sans"},       {"arial", "arimo"},
      {"courier new", "liberation mono"}, {"courier new", "cousine"},
      {"times new roman", "liberation serif"}, {"times new roman", "tinos"},
  };
  // Font matching comes up with a substitute for an unknown face, so having one proves nothing; it
  // counts only as a listed pair. With Liberation Sans standing in for Arial, matched is
  // "liberation sans" and the answer is true.
  QString matched = QFontInfo(QFont(wanted)).family().toLower();
  for (const auto& [from, to] : compatible)
    if (wanted.toLower() == from && matched == to) return true;
  return false;
}

bool QtHost::setClipboardText(const std::string& text) {
  QClipboard* board = QGuiApplication::clipboard();
  if (!board) return false;
  board->setText(q(text));
  return true;
}

bool QtHost::openDocument(const std::string& pathOrUrl) {
  QString target = q(pathOrUrl);
  QFileInfo info(target);
  // A file with a place in it ("kelvane-help.html#Find Requests").
  QString fragment;
  // The whole name is tried first, so a file with a # in its own name opens as it is. Otherwise
  // "a.html#Top" splits into the file "a.html" and the fragment "Top", provided that file exists.
  if (qsizetype hash = target.indexOf('#'); !info.exists() && hash > 0 && QFileInfo(target.left(hash)).isFile()) {
    fragment = target.mid(hash + 1);
    info = QFileInfo(target.left(hash));
  }
  QUrl url = info.exists() ? QUrl::fromLocalFile(info.absoluteFilePath()) : QUrl(target);
  // The fragment is set apart from the path because fromLocalFile() would take a # as part of the
  // file name.
  if (!fragment.isEmpty()) url.setFragment(fragment);
  // Text that is neither an existing file nor has a scheme, such as "missing.txt", is refused here
  // and not handed to the desktop.
  if (!url.isValid() || url.scheme().isEmpty()) return false;
  return QDesktopServices::openUrl(url);
}

}  // namespace ui
