/*
 * Turns stock Qt widgets into controls that can show a named runtime value and write the user's
 * changes back to it. In a control that shows its binding, refresh() reads the value through
 * boundValue(), and a handler connected in the constructor writes it with setBoundValue(); an
 * empty controlsource skips both. Which Qt signal a handler listens to matters, because some fire
 * for changes made in code as well as by the user. Visibility comes from the in-request rules, and
 * focus handlers report to focused() before the Qt base class acts. The zoom editor, the
 * self-rearming timer and the docked bar stand beside this scheme.
 */
#include "ui/basecontrols.h"
#include "ui/pictureentry.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QRadioButton>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include "runtime/expr/format.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "ui/controllogic.h"
#include "ui/inrequest.h"
#include "ui/qthost.h"
#include "ui/vxzoomexp.h"

namespace ui {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// The keypad modifier is masked out, so F2 still counts as plain with it set, while Shift+F2 or
// Ctrl+F2 does not.
bool plainF2(const QKeyEvent* e) { return e->key() == Qt::Key_F2 && (e->modifiers() & ~Qt::KeypadModifier) == 0; }

QString clipboardText() {
  QClipboard* c = QApplication::clipboard();
  return c ? c->text() : QString();
}

// Opens the zoom editor on a text; the text as it stands after the editor closed.
std::string zoomText(const std::string& text, QWidget* over, std::string_view caption, bool upper,
                     std::string_view type, bool nobuilder) {
  // The editor works on a named variable, not on a string, so the text is lent to it as a private
  // name in a frame of its own. The frame is held until the function returns, and the result has
  // to be read before that. Without an editor, or when the variable no longer holds text, the
  // caller gets its own text back.
  rt::Names& names = rt::current().names();
  auto frame = names.pushFrame();
  const char* working = "vx_zoomtext";
  names.declarePrivate(working);
  names.assign(working, rt::Value::text(text));
  auto editor = vxzoomexp::create(working, caption, upper, type, nobuilder, over);
  if (!editor) return text;
  editor->exec();
  rt::Value v = names.value(working);
  return v.isText() ? v.asString() : text;
}

// The value a text stands for when it replaces a value of `like`'s type.
rt::Value typed(const QString& shown, const rt::Value& like) {
  // The type of the former value picks the conversion, because the typed characters alone do not
  // tell a number or a date from text. A Number also keeps its count of decimals: with a former
  // value of two decimals, the new one is built with two as well.
  const rt::Settings& sets = rt::current().sets();
  std::string text = shown.toStdString();
  switch (like.type()) {
    case rt::Type::Number:
    case rt::Type::Float:
    case rt::Type::Integer:
    case rt::Type::Currency:
    case rt::Type::Double: {
      rt::Value v = rt::valOf(text, sets);
      return like.type() == rt::Type::Number ? rt::Value::number(v.asNumber(), -1, like.decimals()) : v;
    }
    case rt::Type::Date: return rt::Value::date(rt::ctod(text, sets));
    case rt::Type::DateTime: return rt::Value::dateTime(rt::ctot(text, sets));
    case rt::Type::Memo: return rt::Value::memo(text);
    // Case and outer blanks do not matter: " .t. " becomes ".T." and is true, and so is a lone
    // "t". Anything else, such as "yes" or "true", gives false.
    case rt::Type::Logical: return rt::Value::logical(shown.trimmed().toUpper().startsWith(".T") || shown.trimmed().toUpper() == "T");
    default: return rt::Value::text(text);
  }
}

// Text is shown untouched by the display settings and an undefined value as nothing; the other
// types are formatted by the current settings.
QString shownText(const rt::Value& v) {
  if (v.isText()) return q(v.asString());
  if (v.isUndefined()) return {};
  return q(rt::displayText(v, rt::current().sets()));
}

}  // namespace

// ---- what every control shares

void BaseControl::focused() const {
  controlFocused(vxhelpno, controlsource);
  if (!statusbartext.empty() && rt::current().hasHost()) rt::current().host().setStatus(statusbartext);
}

// A tooltip the widget already has wins, so the help table is not even asked then.
void BaseControl::tooltipFromHelp(QWidget& self) const {
  if (!self.toolTip().isEmpty()) return;
  std::string tip = gettooltip(vxhelpno);
  if (!tip.empty()) self.setToolTip(q(tip));
}

// A rule that gives no answer leaves the visibility as it is; it does not mean hidden.
void BaseControl::applyVisibility(QWidget& self, std::optional<bool> shown) {
  if (shown) self.setVisible(*shown);
}

// ---- vxlabel

vxlabel::vxlabel(const std::string& caption, QWidget* parent) : QLabel(qtCaption(caption), parent) {}

// The rule is also given whether the label is hidden now. The search for a buddy needs the
// following controls to exist already, and it walks the focus chain, which is a ring, until it
// comes back to the label. Only a widget of the same window that Tab can reach is taken; a buddy
// set earlier is kept.
void vxlabel::init() {
  applyVisibility(*this, labelRule(ninrequest, inRequest(), !isHidden()));
  // A label's access key moves to the control that follows it in the tab order.
  if (!buddy() && text().contains('&')) {
    for (QWidget* next = nextInFocusChain(); next && next != this; next = next->nextInFocusChain()) {
      if (next->window() == window() && (next->focusPolicy() & Qt::TabFocus)) {
        setBuddy(next);
        break;
      }
    }
  }
}

// ---- vxtextbox

vxtextbox::vxtextbox(QWidget* parent) : QLineEdit(parent) {
  // textEdited fires for the user's edits but not for setText(), so showing a value does not write
  // it back. Code that changes the text on the user's behalf has to call edited() itself.
  connect(this, &QLineEdit::textEdited, this, [this](const QString& t) { edited(t); });
}

void vxtextbox::init() { tooltipFromHelp(*this); }

void vxtextbox::refresh() {
  if (!controlsource.empty()) {
    rt::Value v = boundValue(controlsource);
    if (!v.isUndefined()) setValue(v);
  }
  applyVisibility(*this, ninrequestRule(ninrequest, inRequest()));
}

// The value is kept beside the text, since the text alone would lose its type. An undefined value
// bypasses the picture and shows as empty.
void vxtextbox::setValue(const rt::Value& v) {
  value_ = v;
  const PictureEntry picture(InputMask, Format);
  setText(picture.empty() || v.isUndefined() ? shownText(v) : q(picture.shown(v)));
}

// The former value serves as the pattern for the new one, so value_ must be read before it is
// replaced.
void vxtextbox::edited(const QString& t) {
  value_ = typed(t, value_);
  if (!controlsource.empty()) setBoundValue(controlsource, value_);
}

// A memo stays a memo after zooming. The binding is written here explicitly because setValue()
// does not trigger edited().
void vxtextbox::zoom() {
  if (!value_.isText()) return;
  std::string after = zoomText(value_.asString(), window(), "Edit Window", false, "", !allowbuilder);
  rt::Value v = value_.type() == rt::Type::Memo ? rt::Value::memo(after) : rt::Value::text(after);
  setValue(v);
  if (!controlsource.empty()) setBoundValue(controlsource, v);
}

void vxtextbox::focusInEvent(QFocusEvent* e) {
  focused();
  // The base class runs first because it may select the whole text when the focus arrives by Tab;
  // the cursor or selection set below must come after it to last.
  QLineEdit::focusInEvent(e);
  const PictureEntry picture(InputMask, Format);
  if (picture.selectsOnEntry()) selectAll();
  else if (!picture.empty()) setCursorPosition(0);  // typing starts at the first place
}

void vxtextbox::keyPressEvent(QKeyEvent* e) {
  if (plainF2(e) && allowzoom) {
    zoom();
    return;
  }
  const PictureEntry picture(InputMask, Format);
  const QString typedText = e->text();
  // Only printable ASCII typed without Ctrl, Alt or the like is entered by picture. Cursor keys,
  // Backspace and shortcuts such as Ctrl+C go on to QLineEdit.
  if (!picture.empty() && typedText.size() == 1 && typedText[0].unicode() >= 32 && typedText[0].unicode() < 127 &&
      (e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == 0) {
    const char c = static_cast<char>(typedText[0].unicode());
    // A multiple-choice picture reacts to the space bar alone, which steps to the next choice;
    // other printable keys are swallowed.
    if (picture.multipleChoice()) {
      if (c == ' ')
        if (auto next = picture.nextChoice(text().toStdString())) {
          setText(q(*next));
          edited(text());
        }
      return;
    }
    // Typing over a selection starts where it starts, with what it held taken out.
    std::string current = text().toStdString();
    size_t at = static_cast<size_t>(cursorPosition());
    if (hasSelectedText()) {
      at = static_cast<size_t>(selectionStart());
      const size_t length = static_cast<size_t>(selectedText().toStdString().size());
      // Without a positional mask the text closes up; with one, blanks fill the gap so that later
      // characters keep their places. Taking "23" out of "12345" gives "145" in the first case and
      // "1  45" in the second.
      if (InputMask.empty() || InputMask.front() == '@') current.erase(at, length);
      else current.replace(at, length, std::string(length, ' '));
    }
    // When the picture refuses the character, nothing changes, not even the selection, and the key
    // is still used up.
    if (auto after = picture.type(current, at, c)) {
      setText(q(after->text));
      setCursorPosition(static_cast<int>(after->cursor));
      edited(text());
    }
    return;
  }
  QLineEdit::keyPressEvent(e);
}

void vxtextbox::contextMenuEvent(QContextMenuEvent* e) {
  if (!allowzoom) return;
  QMenu menu(this);
  QAction* zoomIt = menu.addAction(qtCaption("\\<Zoom"));
  if (menu.exec(e->globalPos()) == zoomIt) zoom();
}

// ---- vxeditbox

vxeditbox::vxeditbox(QWidget* parent) : QPlainTextEdit(parent) {
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    // textChanged also fires for setPlainText(), so showing_ keeps a value that is merely being
    // shown from being written back.
    if (!showing_ && !controlsource.empty()) setBoundValue(controlsource, rt::Value::text(value()));
  });
}

void vxeditbox::refresh() {
  if (!controlsource.empty()) {
    rt::Value v = boundValue(controlsource);
    // Equal text is not set again, since setPlainText() would reset the cursor and the undo
    // history at each refresh.
    if (v.isText() && v.asString() != value()) setValue(v.asString());
  }
  applyVisibility(*this, disableRule(ldisableinrequest, inRequest()));
}

std::string vxeditbox::value() const { return toPlainText().toStdString(); }

void vxeditbox::setValue(const std::string& text) {
  showing_ = true;
  setPlainText(q(text));
  showing_ = false;
}

void vxeditbox::zoom() {
  std::string after = zoomText(value(), window(), ccaption, forceupper, ctype, nobuilder);
  if (after != value()) {
    setValue(after);
    // setValue() suppresses the write to the binding, so the zoomed text is stored here.
    if (!controlsource.empty()) setBoundValue(controlsource, rt::Value::text(after));
  }
}

bool vxeditbox::pasteAtEnd() {
  QString clip = clipboardText();
  if (clip.isEmpty()) return false;
  // Appended as one edit at the end, the cursor after it.
  QTextCursor c = textCursor();
  c.movePosition(QTextCursor::End);
  // showing_ is off here, so the insertion reaches the binding through textChanged like typed
  // text.
  c.insertText(clip);
  setTextCursor(c);
  return true;
}

void vxeditbox::focusInEvent(QFocusEvent* e) {
  focused();
  QPlainTextEdit::focusInEvent(e);
}

void vxeditbox::keyPressEvent(QKeyEvent* e) {
  if (plainF2(e) && lallowzoom) {
    zoom();
    return;
  }
  if (e->matches(QKeySequence::Paste) && pasteAtEnd()) return;
  QPlainTextEdit::keyPressEvent(e);
}

void vxeditbox::contextMenuEvent(QContextMenuEvent* e) {
  if (clipboardText().isEmpty()) return;
  QMenu menu(this);
  QAction* paste = menu.addAction("Paste");
  if (menu.exec(e->globalPos()) == paste) pasteAtEnd();
}

// ---- vxcombobox

vxcombobox::vxcombobox(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  // activated fires only when the user picks an item, so the index set by refresh() is not written
  // back.
  connect(this, &QComboBox::activated, this, [this](int) {
    if (!controlsource.empty()) setBoundValue(controlsource, rt::Value::text(currentText().toStdString()));
  });
}

void vxcombobox::init() { tooltipFromHelp(*this); }

void vxcombobox::refresh() {
  if (!controlsource.empty()) {
    rt::Value v = boundValue(controlsource);
    if (v.isText()) {
      // The bound text may be padded with blanks: "ABC  " finds the item "ABC". Text that matches
      // no item leaves the present choice standing.
      int i = findText(q(v.asString()).trimmed());
      if (i >= 0) setCurrentIndex(i);
    }
  }
  applyVisibility(*this, disableRule(ldisableinrequest, inRequest()));
}

void vxcombobox::focusInEvent(QFocusEvent* e) {
  focused();
  QComboBox::focusInEvent(e);
}

// ---- vxchkbox

vxchkbox::vxchkbox(const std::string& caption, QWidget* parent) : QCheckBox(qtCaption(caption), parent) {
  connect(this, &QCheckBox::toggled, this, [this](bool on) {
    if (controlsource.empty()) return;
    // A check box bound to a number writes 1 and 0.
    rt::Value former = boundValue(controlsource);
    setBoundValue(controlsource, former.isNumeric() ? rt::Value::number(on ? 1 : 0) : rt::Value::logical(on));
  });
}

void vxchkbox::init() { tooltipFromHelp(*this); }

void vxchkbox::refresh() {
  if (!controlsource.empty()) {
    rt::Value v = boundValue(controlsource);
    if (v.type() == rt::Type::Logical) setChecked(v.asLogical());
    else if (v.isNumeric()) setChecked(v.asNumber() != 0);
  }
  applyVisibility(*this, disableRule(ldisableinrequest, inRequest()));
}

void vxchkbox::focusInEvent(QFocusEvent* e) {
  focused();
  QCheckBox::focusInEvent(e);
}

// ---- vxcmdbtn

vxcmdbtn::vxcmdbtn(const std::string& caption, QWidget* parent) : QPushButton(qtCaption(caption), parent) {
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
  // one of them.
  setAutoDefault(false);
}

void vxcmdbtn::init() { tooltipFromHelp(*this); }

void vxcmdbtn::refresh() { applyVisibility(*this, disableRule(ldisableinrequest, inRequest())); }

void vxcmdbtn::focusInEvent(QFocusEvent* e) {
  focused();
  QPushButton::focusInEvent(e);
}

// ---- vxlistbox

vxlistbox::vxlistbox(QWidget* parent) : QListWidget(parent) {
  connect(this, &QListWidget::currentTextChanged, this, [this](const QString& t) {
    if (!controlsource.empty()) setBoundValue(controlsource, rt::Value::text(t.toStdString()));
  });
}

void vxlistbox::refresh() { applyVisibility(*this, disableRule(ldisableinrequest, inRequest())); }

void vxlistbox::focusInEvent(QFocusEvent* e) {
  focused();
  QListWidget::focusInEvent(e);
}

// ---- vxspinner

vxspinner::vxspinner(QWidget* parent) : QDoubleSpinBox(parent) {
  setDecimals(0);
  // QDoubleSpinBox starts with a range of 0 to 99.99 and would clamp bound values outside it.
  setRange(-1e9, 1e9);
  connect(this, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    if (!controlsource.empty()) setBoundValue(controlsource, rt::Value::number(v));
  });
}

void vxspinner::refresh() {
  if (!controlsource.empty()) {
    rt::Value v = boundValue(controlsource);
    if (v.isNumeric() && !v.isNull()) setValue(v.asNumber());
  }
  applyVisibility(*this, disableRule(ldisableinrequest, inRequest()));
}

// ---- vxoptiongrp

vxoptiongrp::vxoptiongrp(QWidget* parent) : QGroupBox(parent), buttons_(new QButtonGroup(this)) {
  new QVBoxLayout(this);
  // idClicked answers to clicks only, so setValue() from refresh() does not write the binding.
  connect(buttons_, &QButtonGroup::idClicked, this, [this](int id) {
    if (!controlsource.empty()) setBoundValue(controlsource, rt::Value::number(id));
  });
}

void vxoptiongrp::addOption(const std::string& caption) {
  auto* b = new QRadioButton(qtCaption(caption), this);
  // The id is the count before adding plus one, so options are numbered 1, 2, 3 in the order
  // added, and that number is the group's value.
  buttons_->addButton(b, static_cast<int>(buttons_->buttons().size()) + 1);
  layout()->addWidget(b);
}

// checkedId() is -1 when no option is chosen, which becomes 0.
int vxoptiongrp::value() const { return std::max(0, buttons_->checkedId()); }

void vxoptiongrp::setValue(int option) {
  // A number without a button, 0 included, leaves the present choice alone.
  if (QAbstractButton* b = buttons_->button(option)) b->setChecked(true);
}

void vxoptiongrp::refresh() {
  if (!controlsource.empty()) {
    rt::Value v = boundValue(controlsource);
    if (v.isNumeric() && !v.isNull()) setValue(static_cast<int>(v.asNumber()));
  }
  applyVisibility(*this, ninrequestRule(ninrequest, inRequest()));
}

// ---- the controls without behaviour of their own

vxpageframe::vxpageframe(QWidget* parent) : QTabWidget(parent) {
  tabBar()->setExpanding(false);
  setUsesScrollButtons(true);
}

vxcontainer::vxcontainer(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::NoFrame);
  setLineWidth(0);
}

vxgrid::vxgrid(QWidget* parent) : QTableWidget(parent) {}

vxshape::vxshape(QWidget* parent) : QFrame(parent) { setFrameShape(QFrame::Box); }

vximage::vximage(QWidget* parent) : QLabel(parent) {}

// ---- vxtimer

void vxtimer::setInterval(int ms) {
  interval_ = ms;
  arm();
}

void vxtimer::setEnabled(bool enabled) {
  enabled_ = enabled;
  arm();
}

void vxtimer::reset() { arm(); }

void vxtimer::arm() {
  // Each call makes any shot still pending stale, even when the timer is now off or the interval
  // is not positive. With 1000 ms, a reset() after 600 ms makes the old shot do nothing at 1000
  // and the new one fire at 1600.
  unsigned mine = ++generation_;
  if (!enabled_ || interval_ <= 0) return;
  auto fire = [this, mine] {
    if (mine != generation_ || !enabled_) return;
    emit timer();
    // A timer() handler that changed the interval, enabled state or count has armed the timer
    // already; arming again here would discard that shot and restart the count.
    if (mine == generation_) arm();
  };
  QtHost* host = rt::current().hasHost() ? dynamic_cast<QtHost*>(&rt::current().host()) : nullptr;
  if (host)
    host->schedule(interval_, this, fire);
  else
    QTimer::singleShot(interval_, this, fire);
}

// ---- vxcmdgroup

vxcmdgroup::vxcmdgroup(QWidget* parent) : QGroupBox(parent), buttons_(new QButtonGroup(this)) {
  new QVBoxLayout(this);
  connect(buttons_, &QButtonGroup::idClicked, this, [this](int id) {
    // The number is stored and bound before clicked() is emitted, so a handler finds value() up to
    // date.
    value_ = id;
    if (!controlsource.empty()) setBoundValue(controlsource, rt::Value::number(id));
    emit clicked(id);
  });
}

vxcmdbtn* vxcmdgroup::addButton(const std::string& caption) {
  auto* b = new vxcmdbtn(caption, this);
  buttons_->addButton(b, static_cast<int>(buttons_->buttons().size()) + 1);
  layout()->addWidget(b);
  return b;
}

// ---- vxdescbar

vxdescbar::vxdescbar(QWidget* parent) : QStatusBar(parent), label_(new QLabel(this)) {
  setSizeGripEnabled(false);
  addWidget(label_, 1);
  // The bar is not in a layout, so it watches its parent's events to follow its size.
  if (parent) parent->installEventFilter(this);
  dock();
}

void vxdescbar::setText(const std::string& text) { label_->setText(q(text)); }

std::string vxdescbar::text() const { return label_->text().toStdString(); }

bool vxdescbar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) dock();
  // The event is passed on, so the parent still handles its own resize or show.
  return QStatusBar::eventFilter(watched, event);
}

void vxdescbar::dock() {
  QWidget* p = parentWidget();
  if (!p) return;
  int h = sizeHint().height();
  // In a parent 400 wide and 300 high, a bar with a size hint 22 high lies at y = 278 across all
  // 400.
  setGeometry(0, p->height() - h, p->width(), h);
}

}  // namespace ui
