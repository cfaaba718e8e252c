/*
 * Builds the viewer's window in Qt and turns what the user does in it into calls on the attached
 * OutputViewer. A click sends the button's action name, while focus events lead to the edit
 * warning or to the text being shown again. Two event loops can be nested: run() holds the
 * dialog's own loop, and editText() starts a second one inside it. The pointer to that second loop
 * doubles as the sign that an edit is going on, and Ctrl+W, Esc and the focus handling all look at
 * it first. A factory installed when the program loads hands this window to the viewer's logic.
 */
#include "output/vxoutmgrwindow.h"

#include <QEvent>
#include <QFile>
#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextCursor>
#include <QVBoxLayout>
#include <filesystem>

#include "runtime/besidefile.h"
#include "runtime/error.h"
#include "runtime/value/value.h"
#include "shell/msgsvc.h"
#include "shell/status.h"
#include "shell/values.h"
#include "ui/controllogic.h"
#include "ui/shellforms.h"

namespace output {

namespace {

constexpr const char* kSaveChanges = "Save changes to the output fil";

// The letters are looked for anywhere in the style, so "BI" gives bold italic and "N" or an empty
// style gives neither. The typewriter hint steers Qt to a monospaced substitute when the face is
// not installed, which keeps the columns aligned.
QFont textFont(const OutputFont& f) {
  QFont font(QString::fromStdString(f.face));
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPointSizeF(f.size);
  font.setBold(f.style.find('B') != std::string::npos);
  font.setItalic(f.style.find('I') != std::string::npos);
  return font;
}

}  // namespace

frmvxoutmgr::frmvxoutmgr(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Output"));
  // The output window has no close box; the bar ends the viewer.
  ui::withoutControlBox(*this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 4);
  text = new QPlainTextEdit(this);
  text->setLineWrapMode(QPlainTextEdit::NoWrap);
  text->setReadOnly(true);
  // The filter sees focus changes and keys before the text view handles them.
  text->installEventFilter(this);
  layout->addWidget(text, 1);
  hint = new QLabel(this);
  hint->setAlignment(Qt::AlignCenter);
  hint->hide();
  layout->addWidget(hint);
  auto* bar = new QHBoxLayout;
  bar->addStretch(1);
  QFont buttonFont = font();
  buttonFont.setPointSize(9);
  buttonFont.setBold(true);
  for (size_t i = 0; i < buttons.size(); ++i) {
    const ViewerButton& b = kViewerButtons[i];
    auto* button = new QPushButton(ui::uiText(b.caption), this);
    button->setFont(buttonFont);
    // A focused button does not take over as the dialog's default this way, so Enter still goes to
    // Close, which is made the default below.
    button->setAutoDefault(false);
    button->setProperty("vxhelpno", b.help);
    button->setProperty("action", QString::fromLatin1(b.action));
    button->installEventFilter(this);
    // The action is read at the click, not captured here, because setThirdButton changes it later.
    connect(button, &QPushButton::clicked, this, [this, button] {
      if (viewer_) viewer_->button(button->property("action").toString().toStdString());
    });
    bar->addWidget(button);
    buttons[i] = button;
  }
  buttons[kCloseButton]->setDefault(true);
  bar->addStretch(1);
  layout->addLayout(bar);
  // Ctrl+W ends an edit, or closes the viewer from the bar.
  auto* ctrlW = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
  ctrlW->setContext(Qt::WindowShortcut);
  connect(ctrlW, &QShortcut::activated, this, [this] {
    if (editing()) endEditing(true);
    else if (viewer_) viewer_->button("DONE");
  });
}

frmvxoutmgr::~frmvxoutmgr() = default;

// A file that cannot be opened gives an empty text, which still counts as open. The name is kept
// because writeText and the save question use it.
void frmvxoutmgr::showText(const std::string& file, bool editable, const OutputFont& font) {
  QFile in(QString::fromStdString(file));
  QString content;
  if (in.open(QIODevice::ReadOnly)) content = QString::fromUtf8(in.readAll());
  file_ = file;
  editable_ = editable;
  text->setFont(textFont(font));
  text->setPlainText(content);
  text->setReadOnly(!editable);
  text->document()->setModified(false);
  text->moveCursor(QTextCursor::Start);
  text->setWindowTitle(QString::fromStdString(std::filesystem::path(file).filename().string()));
  open_ = true;
}

// On an error the document stays marked as modified, so closeText keeps the text open and the
// edits can be saved again.
bool frmvxoutmgr::writeText() {
  const QByteArray bytes = text->toPlainText().toUtf8();
  try {
    rt::writeFileBeside(file_, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
  } catch (const rt::Error&) {
    return false;
  }
  text->document()->setModified(false);
  return true;
}

// A closed, read-only or unmodified text passes without a question. Yes writes the edits first, No
// drops them.
bool frmvxoutmgr::closeText() {
  if (!open_) return true;
  if (editable_ && text->document()->isModified()) {
    shell::msgsvcverify(kSaveChanges, "YNC", "Save changes to the output file %C1%?");
    const rt::Value answer = shell::msgsvc(rt::Value::text(kSaveChanges), rt::Value::text(file_));
    const std::string a = answer.isText() ? answer.asString() : std::string();
    // The answer may come as the button's text or as its number, 6 for Yes and 7 for No; both
    // forms are accepted.
    if (a == "Yes" || (answer.isNumeric() && answer.asNumber() == 6)) {
      if (!writeText()) return false;
    } else if (!(a == "No" || (answer.isNumeric() && answer.asNumber() == 7))) {
      return false;  // kept open: the user goes on editing
    }
  }
  text->setReadOnly(true);
  open_ = false;
  return true;
}

// Clears the text without asking. For a re-run, vxoutopt::action has already been through
// closeText, where the user could save.
void frmvxoutmgr::closeOutput() {
  text->clear();
  text->document()->setModified(false);
  open_ = false;
}

void frmvxoutmgr::editText(const std::string& file, bool editable, const OutputFont& font) {
  showText(file, editable, font);
  // The loop is not set yet, but setFocus() reports Qt::OtherFocusReason, so the event filter
  // gives no edit warning here.
  text->setFocus();
  QEventLoop loop;
  // The loop lives on this stack frame, so the pointer must be cleared as soon as exec() returns.
  editLoop_ = &loop;
  loop.exec();
  editLoop_ = nullptr;
}

// With keep, changed text is written without a question; otherwise closeText asks, and when it
// returns false the loop simply goes on.
void frmvxoutmgr::endEditing(bool keep) {
  if (!editLoop_) return;
  if (keep && editable_ && text->document()->isModified()) writeText();
  if (!keep && !closeText()) return;
  open_ = false;
  editLoop_->quit();
}

// Edit Layout, index 4, comes back only if setEditLayoutEnabled last allowed it, so enabling the
// bar after an action does not undo that ban.
void frmvxoutmgr::setButtonsEnabled(bool enabled) {
  for (size_t i = 0; i < buttons.size(); ++i)
    buttons[i]->setEnabled(enabled && (static_cast<int>(i) != 4 || editLayout_));
}

void frmvxoutmgr::setHint(const std::string& h) {
  const bool shown = !h.empty();
  hint->setText(QString::fromStdString(h));
  hint->setVisible(shown);
  // With vx_outoptclr off, the hint appears while the buttons stay visible. An empty hint never
  // returns here, so it brings the buttons back in either case.
  if (shown && !shell::flagSetting("vx_outoptclr", true)) return;
  for (QPushButton* b : buttons) b->setVisible(!shown);
}

// Caption, help number and action change together. Any caption other than the Scroll one gives the
// Edit button.
void frmvxoutmgr::setThirdButton(const std::string& caption) {
  const bool scroll = caption == kScrollButton.caption;
  const ViewerButton& b = scroll ? kScrollButton : kViewerButtons[2];
  buttons[2]->setText(ui::uiText(b.caption));
  buttons[2]->setProperty("vxhelpno", b.help);
  buttons[2]->setProperty("action", QString::fromLatin1(b.action));
}

void frmvxoutmgr::setEditLayoutEnabled(bool enabled) {
  editLayout_ = enabled;
  buttons[4]->setEnabled(enabled);
}

// An index out of range or a disabled button leaves the focus where it was. When the focus does
// move, the event filter calls display(), so this can also bring the text back.
void frmvxoutmgr::focusButton(int index) {
  if (index >= 0 && index < static_cast<int>(buttons.size()) && buttons[static_cast<size_t>(index)]->isEnabled())
    buttons[static_cast<size_t>(index)]->setFocus();
}

void frmvxoutmgr::run() {
  setWindowState(windowState() | Qt::WindowMaximized);
  ending_ = false;
  exec();
}

void frmvxoutmgr::end() {
  ending_ = true;
  // The dialog's loop in run() cannot return while the edit loop is still running inside it.
  if (editLoop_) editLoop_->quit();
  done(QDialog::Accepted);
}

void frmvxoutmgr::reject() {
  // QDialog sends both Esc and a request to close the window here.
  if (editing()) endEditing(false);
  else if (ending_) QDialog::reject();
  // Esc on the bar does nothing: Close or Ctrl+W ends the viewer.
}

bool frmvxoutmgr::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    // Leaving the bar for the text by mouse or Tab gives the edit warning (a focus that comes back when
    // a message box closes does not).
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    if (watched == text && viewer_ && !editing() && (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason ||
                                                     reason == Qt::BacktabFocusReason))
      viewer_->editWarn(true);
    if (auto* b = qobject_cast<QPushButton*>(watched)) {
      ui::controlFocused(rt::Value::number(b->property("vxhelpno").toInt()), "");
      shell::vxmessag(rt::Value::text("#RESET"));
      if (viewer_ && !editing()) viewer_->display();
    }
  } else if (event->type() == QEvent::KeyPress && watched == text && editing()) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
      endEditing(false);
      // Passed on, the key would reach reject(), and a user who chose to keep the text open would
      // be asked a second time.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

namespace {

// The viewer's window, when the run shows windows.
const bool installed = [] {
  // Only the factory is stored at load; whether windows are shown is asked each time a viewer is
  // made.
  setViewerWindowFactory([]() -> std::unique_ptr<ViewerWindow> {
    if (!ui::showsWindows()) return nullptr;
    return std::make_unique<frmvxoutmgr>();
  });
  return true;
}();

}  // namespace

}  // namespace output
