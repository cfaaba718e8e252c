/*
 * Puts the filter-line editor on screen as two frameless Qt dialogs: the line form over a row of
 * the Request Filters list, and the button form over that window's buttons. User actions go from
 * Qt signals and the event filter to LineFormSet, which answers through the LineFormsView methods
 * that vxfltline implements. Positions arrive in character cells and are turned into pixels with
 * column_ and row_, which must be measured before anything is placed. showing_ marks changes made
 * by the program and closed_ the end of the edit, so handlers can ignore the events these cause.
 * Tab runs through both dialogs as one chain.
 */
#include "editor/filters/vxfltlinewindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTimer>
#include <cmath>

#include "editor/ask/adderhost.h"
#include "editor/ask/askfilterform.h"
#include "editor/filters/filterlistvalues.h"
#include "editor/filters/requestfilterswindow.h"
#include "runtime/expr/chars.h"
#include "runtime/runtime.h"
#include "shell/fonts.h"
#include "shell/shipped.h"
#include "shell/values.h"
#include "ui/shellforms.h"
#include "ui/showmodal.h"

namespace editor::windows {

namespace {

namespace chars = rt::chars;
using L = FilterListValues;
using rt::Value;

QString q(const std::string& s) {
  return QString::fromStdString(s);
}

const shell::ShippedMessage kRefusedLine{"Custom property line refused", "%C1%", "OK", "EXCLAM.BMP"};

void showRefusal(const std::string& text) {
  shell::showShipped(kRefusedLine, text);
}

Value namedValue(std::string_view name) {
  const rt::Variable* v = rt::current().names().find(name);
  return v && !v->isArray() ? v->value : Value::text("");
}

// The fixed-pitch font of the Request Filters list (vx_fixfont: face, size).
QFont fixedFont() {
  // Starts from the built-in face at 9 points; the array's first element replaces the face when it
  // is text and not blank.
  QFont f(shell::kFixedScreenFont, 9);
  const rt::Variable* v = rt::current().names().find("vx_fixfont");
  if (v && v->isArray() && v->array->size() >= 1 && v->array->at(1).isText()) {
    const std::string face(chars::trim(v->array->at(1).asString()));
    if (!face.empty()) f.setFamily(q(face));
  }
  return f;
}

// The Request Filters window that is up: the modal one, else any shown.
QDialog* requestFiltersUp() {
  // With no modal widget the cast gets null and yields null, so the search goes on to the visible
  // top-level windows.
  if (auto* w = dynamic_cast<vxreqflt*>(QApplication::activeModalWidget())) return w;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* r = dynamic_cast<vxreqflt*>(w); r && r->isVisible()) return r;
  return nullptr;
}

// An adder host in cells: the adders place the value control in the line form's character units.
class CellAdderHost : public AdderHost {
 public:
  CellAdderHost(QWidget* form, double column, double row) : widgets_(form), column_(column), row_(row) {}
  bool has(std::string_view path) const override { return widgets_.has(path); }
  void remove(std::string_view path) override { widgets_.remove(path); }
  bool add(std::string_view holder, std::string_view cls, std::string_view name) override {
    return widgets_.add(holder, cls, name);
  }
  bool set(std::string_view path, std::string_view setting, const Value& v) override {
    // Positions and sizes are rounded to whole pixels: with a column of 8 pixels, a Left of 45.5
    // becomes 364. Other settings, and values that are not numbers, pass through unchanged.
    if (const double unit = unitOf(setting); unit > 0 && v.isNumeric())
      return widgets_.set(path, setting, Value::number(std::round(v.asNumber() * unit)));
    return widgets_.set(path, setting, v);
  }
  bool get(std::string_view path, std::string_view setting, Value& out) const override {
    if (!widgets_.get(path, setting, out)) return false;
    // The reverse of set(), so an adder that reads a position back gets cells again: 364 pixels
    // over a column of 8 is 45.5.
    if (const double unit = unitOf(setting); unit > 0 && out.isNumeric())
      out = Value::number(out.asNumber() / unit);
    return true;
  }
  bool call(std::string_view path, std::string_view method, const std::vector<Value>& args) override {
    return widgets_.call(path, method, args);
  }
  std::vector<std::string> members(std::string_view path) const override { return widgets_.members(path); }
  // Font measures are given in cells too, so that adders can mix them with positions: a font 12
  // pixels high on a 16-pixel row counts as 0.75.
  double charHeight(const rt::Font& font) const override { return widgets_.charHeight(font) / row_; }
  double charWidth(const rt::Font& font) const override { return widgets_.charWidth(font) / column_; }
  QWidget* member(std::string_view path) const { return widgets_.member(path); }

 private:
  // Pixels per cell for the setting, compared without regard to case; 0 means the setting is not a
  // measure and must not be scaled.
  double unitOf(std::string_view setting) const {
    const std::string s = chars::upper(setting);
    if (s == "TOP" || s == "HEIGHT") return row_;
    if (s == "LEFT" || s == "WIDTH") return column_;
    return 0;
  }
  WidgetAdderHost widgets_;
  double column_, row_;
};

// Unticks every option of an option group.
void untick(ui::vxoptiongrp& group) {
  auto* buttons = group.findChild<QButtonGroup*>();
  if (!buttons) return;
  // An exclusive QButtonGroup does not let its checked button be unticked, so exclusivity is
  // lifted for the loop and restored after it.
  buttons->setExclusive(false);
  for (QAbstractButton* b : buttons->buttons()) b->setChecked(false);
  buttons->setExclusive(true);
}

bool tabbable(const QWidget* w) {
  return w && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

}  // namespace

// ---- the line form -------------------------------------------------------------------------------------

LineForm::LineForm(vxfltline& set, QWidget* parent) : ui::vxform(parent), set_(set) {
  // The adder request and enterAdderHost use this same name for the form, so the three must change
  // together.
  setObjectName("_fltval");
  setCaption("Filter");
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setFont(fixedFont());
  Shape2 = new ui::vxshape(this);
  Shape2->setObjectName("Shape2");
  Shape2->setFrameStyle(QFrame::Box | QFrame::Plain);
  cboItems = new ui::vxcombobox(this);
  cboItems->setObjectName("cboItems");
  Command1 = new ui::vxcmdbtn("Is", this);
  Command1->setObjectName("Command1");
  cboRelationship = new ui::vxcombobox(this);
  cboRelationship->setObjectName("cboRelationship");
  chkAsk = new ui::vxchkbox("Ask At Runtime with Default", this);
  chkAsk->setObjectName("chkAsk");
  opt = new ui::vxoptiongrp(this);
  opt->setObjectName("opt");
  opt->setFlat(true);
  // The options and the ask box read in the interface's own font; the lists line up with the list's.
  QFont small = QApplication::font();
  small.setPointSizeF(std::max(7.0, small.pointSizeF() - 1));
  opt->setFont(small);
  chkAsk->setFont(QApplication::font());
  for (const char* caption : {"Blanks", "Another Data item...", "Build Expression..."})
    opt->addOption(caption);
  // The three options side by side on the line's second row.
  delete opt->layout();
  // A Qt widget holds one layout at a time, which is why the old one is deleted first; deleting a
  // layout leaves its widgets alive.
  auto* row = new QHBoxLayout(opt);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  int option = 0;
  for (QRadioButton* b : opt->findChildren<QRadioButton*>()) {
    // Numbered from 1 in the same walk that wire() makes, so the button named Option2 reports
    // itself as optionClicked(2).
    b->setObjectName(QString("Option%1").arg(++option));
    row->addWidget(b);
  }

  Shape1 = new ui::vxshape(this);
  Shape1->setObjectName("Shape1");
  Shape1->setFrameStyle(QFrame::HLine | QFrame::Plain);
  // The two lists live as long as the form, so they are watched from here. The value control comes
  // and goes, and buildValueControl installs the filter on it each time.
  for (QWidget* w : {static_cast<QWidget*>(cboItems), static_cast<QWidget*>(cboRelationship)})
    w->installEventFilter(this);
}

QWidget* LineForm::AAROBJ1() const {
  // Looks at direct children and searches afresh on each call, so no pointer to a deleted control
  // is kept. Null means the line has no value control, which is what hasValueControl reports.
  for (QObject* o : children())
    if (auto* w = qobject_cast<QWidget*>(o); w && w->objectName() == "AAROBJ1") return w;
  return nullptr;
}

void LineForm::showEvent(QShowEvent* e) {
  ui::vxform::showEvent(e);  // centres the form and refreshes its controls on its first showing
  // Must follow the base class's handler, whose centring would otherwise undo the placing.
  set_.place();
  set_.showValues();
}

// Qt calls this for Tab and Shift+Tab. Both forms pass it to the form set, because Qt's own focus
// chain stays within one window.
bool LineForm::focusNextPrevChild(bool next) {
  return set_.tab(next);
}

bool LineForm::eventFilter(QObject* watched, QEvent* e) {
  LineFormSet& logic = set_.logic_;
  // Focus moves caused by building or deleting the value control, or by closing, are not the
  // user's and must not change the line. Returning false still lets Qt deliver the event.
  if (set_.showing_ || set_.closed_) return false;
  const QEvent::Type type = e->type();
  // The filter sits on the two lists and on the value control with its parts, so whatever is not a
  // list belongs to the value control.
  const bool value = watched != cboItems && watched != cboRelationship;
  if (value && type == QEvent::KeyPress) {
    // F2 in the value box: the expression editor, when the box's entry rule allowed it.
    auto* k = static_cast<QKeyEvent*>(e);
    // F2 with a modifier, like any other key, goes on to the box.
    if (k->key() != Qt::Key_F2 || k->modifiers() != Qt::NoModifier) return false;
    if (logic.edit().f2Armed) {
      edit_exp();
      set_.showValues();
    }
    // A plain F2 is consumed even when the entry rule has not armed it, so the box never sees it.
    return true;
  }
  if (type != QEvent::FocusIn && type != QEvent::FocusOut) return false;
  const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
  // A list's own drop-down takes the focus for a moment; that is not leaving it.
  if (reason == Qt::PopupFocusReason) return false;
  if (watched == cboItems) {
    type == QEvent::FocusIn ? logic.itemsGotFocus() : logic.itemsLeft();
  } else if (watched == cboRelationship) {
    // Leaving with Tab is handled once control is back in the event loop, because relationshipLeft
    // moves the focus itself and the present move has to finish first. Shift+Tab carries a
    // different reason and does not send the focus on to the value control.
    if (type == QEvent::FocusIn)
      logic.relationshipGotFocus();
    else if (reason == Qt::TabFocusReason)
      QTimer::singleShot(0, this, [this] { set_.logic_.relationshipLeft(); });
  } else if (value && type == QEvent::FocusIn) {
    // The value control (or one of its boxes) was entered: its entry rule may have chosen the value.
    QTimer::singleShot(0, this, [this] { set_.valueGotFocus(); });
  }
  return false;
}

// ---- the button form -----------------------------------------------------------------------------------

ButtonForm::ButtonForm(vxfltline& set, QWidget* parent) : ui::vxform(parent), set_(set) {
  setObjectName("Form2");
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  // The line form is the modal one. This form is its child window, and Qt leaves the children of a
  // modal dialog usable.
  setModal(false);
  auto button = [this](const char* name, const char* caption) {
    auto* b = new ui::vxcmdbtn(caption, this);
    b->setObjectName(name);
    return b;
  };
  cmdOK = button("cmdOK", "\\<OK");
  cmdCancel = button("cmdCancel", "\\<Cancel");
  cmdShowList = button("cmdShowList", "\\<Show list of Values...");
  cmdOK->setDefault(true);
  cmdCancel->cancel = true;
}

void ButtonForm::showEvent(QShowEvent* e) {
  ui::vxform::showEvent(e);
  // Placed again after the base class's handler, which may have moved the form.
  set_.place();
}

bool ButtonForm::focusNextPrevChild(bool next) {
  return set_.tab(next);
}

// ---- the form set --------------------------------------------------------------------------------------

vxfltline::Chooser& vxfltline::chooser() {
  // One chooser serves the whole program; while it is set, it is asked in place of the popup menu.
  static Chooser c;
  return c;
}

vxfltline::vxfltline(std::shared_ptr<ClassicLineEdit> edit, QDialog* requestFilters)
    : edit_(std::move(edit)), over_(requestFilters), logic_(edit_, *this) {
  line_ = new LineForm(*this, over_.data());
  // A second handle on the line form for the destructor, which has to cope with the Request
  // Filters form having deleted its child first.
  owned_ = line_;
  buttons_ = new ButtonForm(*this, line_);
  const QFontMetricsF fm(fixedFont());
  column_ = fm.horizontalAdvance(QLatin1Char('M'));
  row_ = fm.height();
  // A row is a row of the list the line lies over.
  if (over_)
    if (auto* list = over_->findChild<QListWidget*>("lstFilters"); list && list->count() > 0) {
      // The list's real row height is preferred over the font's, since styles may pad rows; even a
      // pixel's difference would add up over many rows. An empty list leaves the font height in
      // force.
      const int pitch = list->visualItemRect(list->item(0)).height();
      if (pitch > 0) row_ = pitch;
    }
  // Needs column_ and row_, so it comes after both are measured; wire() then connects members that
  // already exist.
  placeMembers();
  wire();
  edit_->choose = [this](const std::vector<std::string>& rows, int preselected) {
    if (chooser()) return chooser()(rows, preselected);
    QMenu menu(line_);
    std::vector<QAction*> actions;
    for (const std::string& r : rows) actions.push_back(menu.addAction(q(r)));
    if (preselected >= 0 && static_cast<size_t>(preselected) < actions.size())
      menu.setActiveAction(actions[static_cast<size_t>(preselected)]);
    // The menu opens under the value control, or under the item list while there is none.
    QWidget* at = line_->AAROBJ1() ? line_->AAROBJ1() : line_->cboItems;
    QAction* chosen = menu.exec(at->mapToGlobal(QPoint(0, at->height())));
    // A dismissed menu returns null, which matches no action and so gives -1.
    for (size_t i = 0; i < actions.size(); ++i)
      if (actions[i] == chosen) return static_cast<int>(i);
    return -1;
  };
}

vxfltline::~vxfltline() {
  // The callback captures this object, while the edit is shared and may outlive it, so the
  // callback is taken back first.
  edit_->choose = nullptr;
  delete owned_.data();  // the button form with it, unless the Request Filters form took both along
}

void vxfltline::wire() {
  LineForm& f = *line_;
  // Combo box indexes count from 0 and the logic's rows from 1, so the first entry arrives as row
  // 1.
  QObject::connect(f.cboItems, &QComboBox::activated, &f, [this](int index) {
    if (!showing_) logic_.itemsChanged(static_cast<size_t>(index + 1));
  });
  QObject::connect(f.Command1, &QPushButton::clicked, &f, [this] { logic_.isClicked(); });
  QObject::connect(f.cboRelationship, &QComboBox::activated, &f, [this](int index) {
    if (!showing_) logic_.relationshipChanged(line_->cboRelationship->itemText(index).toStdString());
  });
  QObject::connect(f.chkAsk, &QCheckBox::clicked, &f, [this](bool on) { logic_.askChanged(on); });
  int option = 0;
  for (QRadioButton* b : f.opt->findChildren<QRadioButton*>()) {
    // A fresh copy for the lambda to keep, since the counter goes on changing.
    const int n = ++option;
    QObject::connect(b, &QRadioButton::clicked, &f, [this, n] { logic_.optionClicked(n); });
  }
  ButtonForm& b = *buttons_;
  QObject::connect(b.cmdOK, &QPushButton::clicked, &b, [this] { logic_.okClicked(); });
  QObject::connect(b.cmdCancel, &QPushButton::clicked, &b, [this] { logic_.cancelClicked(); });
  QObject::connect(b.cmdShowList, &QPushButton::clicked, &b, [this] { logic_.showListClicked(); });
  // The button form's access keys, Enter and Esc also work while the line form has the focus (the
  // line form's dialog keys find the button form's default and cancel buttons among its children).
  for (auto [keys, target] : {std::pair{"Alt+O", b.cmdOK}, {"Alt+C", b.cmdCancel}, {"Alt+S", b.cmdShowList}})
    QObject::connect(new QShortcut(QKeySequence(keys), line_), &QShortcut::activated, target, [button = target] {
      // Keeps Alt+S without effect while the list of values is not offered.
      if (button->isEnabled()) button->click();
    });
  // The button form closed by the window system ends the edit as Cancel.
  QObject::connect(buttons_, &QDialog::rejected, line_, [this] {
    // closed_ is already set when the edit has ended by a button, so it is not cancelled a second
    // time.
    if (!closed_) logic_.cancelClicked();
  });
}

// CellRect lists top before left, while QRect takes left first. With cells of 8 by 16 pixels,
// {0.25, 23.25, 7.5, 1.3} becomes x 186, y 4, width 60 and height 21.
QRect vxfltline::cells(const CellRect& r) const {
  return QRect(static_cast<int>(std::lround(r.left * column_)), static_cast<int>(std::lround(r.top * row_)),
               static_cast<int>(std::lround(r.width * column_)),
               static_cast<int>(std::lround(r.height * row_)));
}

void vxfltline::placeMembers() {
  LineForm& f = *line_;
  // A control is never shorter than its style needs; the rows then grow to fit.
  const int tall = std::max({f.cboItems->sizeHint().height(), f.Command1->sizeHint().height(), 1});
  // The layout's 1.3 rows is the least height. A control 24 pixels tall on 16-pixel rows needs 26
  // / 16 = 1.625 rows, which also pushes the second row down to 0.25 + 1.625 + 0.1 = 1.975.
  const double lineRows = std::max(LineFormLayout::cboItems.height, (tall + 2) / row_);
  auto at = [&](QWidget* w, CellRect r, double rows) {
    r.height = rows;
    w->setGeometry(cells(r));
  };
  at(f.cboItems, LineFormLayout::cboItems, lineRows);
  at(f.Command1, LineFormLayout::Command1, lineRows);
  at(f.cboRelationship, LineFormLayout::cboRelationship, lineRows);
  CellRect second = LineFormLayout::opt;
  second.top = LineFormLayout::cboItems.top + lineRows + 0.1;
  at(f.opt, second, std::max(second.height, f.opt->sizeHint().height() / row_));
  CellRect ask = LineFormLayout::chkAsk;
  ask.top = second.top;
  at(f.chkAsk, ask, std::max(ask.height, f.chkAsk->sizeHint().height() / row_));
  const int bottom = std::max(f.opt->geometry().bottom(), f.chkAsk->geometry().bottom()) + 4;
  // A provisional width of 80 columns; place() sets the width anew when there is a Request Filters
  // list to follow.
  lineWidth_ = static_cast<int>(std::lround(80 * column_));
  f.resize(lineWidth_, f.height());
  f.Shape2->setGeometry(0, 0, f.width(), bottom);
  f.Shape1->setGeometry(0, bottom, f.width(), 1);
  // The height comes from the members, with one pixel more for the rule Shape1 at the bottom edge.
  // place() keeps this height and does not use the placement's own.
  f.resize(f.width(), bottom + 1);
}

void vxfltline::place() {
  const bool adding = chars::upper(chars::trim(shell::textSetting("fl_opt"))) == "ADD";
  LineForm& f = *line_;
  ButtonForm& b = *buttons_;
  // Null when there is no Request Filters form or it has no such list; the line form then stays
  // where it is.
  QListWidget* list = over_ ? over_->findChild<QListWidget*>("lstFilters") : nullptr;
  if (!list) {
    // Alone: the button form under the line form.
    b.setGeometry(f.x(), f.y() + f.height(), f.width(), b.sizeHint().height());
  } else {
    RequestFiltersGeometry g;
    const QPoint inside = over_->mapToGlobal(QPoint(0, 0));
    // mapToGlobal gives the top of the form's inside, but the placing rules count from the title
    // bar, 1.5 rows higher. An inside top of 160 pixels with 16-pixel rows gives 10 - 1.5 = 8.5.
    g.form = {inside.y() / row_ - 1.5, inside.x() / column_, over_->width() / column_,
              over_->height() / row_};
    const QPoint rows = list->viewport()->mapTo(over_.data(), QPoint(0, 0));
    const QPoint edge = list->mapTo(over_.data(), QPoint(0, 0));
    // The top is that of the viewport, below any headings, while the left is the list's outer
    // edge. The height is what remains from there to the list's bottom, so bottom() is the real
    // lower edge.
    g.list = {rows.y() / row_, edge.x() / column_, list->width() / column_,
              (edge.y() + list->height() - rows.y()) / row_};
    g.currentRow = L::pos();
    g.rowCount = L::rows() ? L::rows()->count() : static_cast<size_t>(list->count());
    // Probes just inside the viewport's corner for the first visible row; an empty list has no
    // item there and counts as starting at row 1.
    const QModelIndex top = list->indexAt(QPoint(1, 1));
    g.topRow = top.isValid() ? static_cast<size_t>(top.row()) + 1 : 1;
    placement_ = placeLineForms(g, adding);
    const QRect lineAt = cells(placement_.line);
    f.setGeometry(lineAt.x(), lineAt.y(), lineAt.width(), f.height());
    b.setGeometry(cells(placement_.buttons));
  }
  // Taken before fitLine may widen the form, so that after a wide value control is replaced the
  // form can shrink back to this width.
  lineWidth_ = f.width();
  fitLine();
  // The buttons stand in a row at the right, level with the Request Filters form's own, inside its edge.
  const int overhang = over_ ? std::max(0, b.geometry().right() - over_->geometry().right()) : 0;
  // The button form is as wide as the Request Filters form but starts at its list's left edge, so
  // it can stick out on the right. Taking off that overhang keeps the buttons inside the visible
  // edge.
  int x = b.width() - 8 - overhang;
  const int h = b.cmdOK->sizeHint().height();
  // Placed from the right, so they read OK, Cancel, Show list from left to right, as in the tab
  // order. With a width of 600, no overhang and a Show list button of 150, that button starts at
  // 592 - 150 = 442 and Cancel ends 6 pixels before it.
  for (QPushButton* button : {b.cmdShowList, b.cmdCancel, b.cmdOK}) {
    const int w = std::max(button->sizeHint().width(), 80);
    x -= w;
    button->setGeometry(x, std::max(0, b.height() - h - 8), w, h);
    x -= 6;
  }
}

void vxfltline::fitLine() {
  LineForm& f = *line_;
  // The line form is as wide as the rule makes it, or as its value control needs, whichever is more.
  int width = lineWidth_;
  if (QWidget* value = f.AAROBJ1()) {
    // A holder (the Between pair) may be wider than the boxes it holds.
    const QRect used = value->childrenRect().isEmpty() ? value->rect() : value->childrenRect();
    // A control at x 364 whose boxes end at 299 needs 364 + 299 + 6 = 669 pixels; a narrower one
    // leaves the rule's width in force.
    width = std::max(width, value->x() + used.right() + 6);
  }
  f.resize(width, f.height());
  f.Shape2->resize(width, f.Shape2->height());
  f.Shape1->resize(width, 1);
}

void vxfltline::showModal() {
  // The line is filled in and its value control built before either form appears. The buttons are
  // shown next, because showModal does not return until the line form has closed.
  logic_.open();
  buttons_->show();
  buttons_->raise();
  line_->cboItems->setFocus();
  ui::showModal(*line_);
  // Set here as well as in close(), for a line form that was ended by some other way.
  closed_ = true;
  buttons_->hide();
}

// ---- what the logic shows ------------------------------------------------------------------------------

void vxfltline::setItems(const std::vector<std::string>& rows) {
  QSignalBlocker block(line_->cboItems);
  line_->cboItems->clear();
  for (const std::string& r : rows) line_->cboItems->addItem(q(r));
}

void vxfltline::showItem(size_t row) {
  QSignalBlocker block(line_->cboItems);
  // A row of 0 or past the end clears the selection, which item() then reports as 0.
  line_->cboItems->setCurrentIndex(
      row >= 1 && static_cast<int>(row) <= line_->cboItems->count() ? static_cast<int>(row) - 1 : -1);
}

size_t vxfltline::item() const {
  const int i = line_->cboItems->currentIndex();
  return i < 0 ? 0 : static_cast<size_t>(i) + 1;
}

void vxfltline::setOperators(const std::vector<std::string>& rows) {
  ui::vxcombobox& c = *line_->cboRelationship;
  QSignalBlocker block(&c);
  const QString shown = c.currentText();
  c.clear();
  for (const std::string& r : rows) c.addItem(q(r));
  // The drop-down is made long enough to show the whole list without scrolling; the 1 covers an
  // empty list.
  c.setMaxVisibleItems(std::max(1, c.count()));
  // The operator shown before is kept if the new list still has it; otherwise findText gives -1
  // and nothing is selected.
  c.setCurrentIndex(c.findText(shown));
}

void vxfltline::showOperator(const std::string& display) {
  ui::vxcombobox& c = *line_->cboRelationship;
  QSignalBlocker block(&c);
  // The match is exact, so blanks around the setting are trimmed off; an operator not in the list
  // leaves the box blank.
  c.setCurrentIndex(c.findText(q(display).trimmed()));
}

void vxfltline::showNot(const std::string& caption) {
  line_->Command1->setText(q(caption));
}

void vxfltline::showAsk(bool ticked) {
  QSignalBlocker block(line_->chkAsk);
  line_->chkAsk->setChecked(ticked);
}

bool vxfltline::hasValueControl() const {
  return line_->AAROBJ1() != nullptr;
}

void vxfltline::removeValueControl() {
  // Deleting a control that has the focus raises focus events, which the event filter ignores
  // while this is set. It is a plain flag and not a counter, so functions that set it must not
  // call one another: the inner one would clear it too early.
  showing_ = true;
  // Deleted at once and not later, so the name AAROBJ1 is free for the next control; deleting null
  // does nothing.
  delete line_->AAROBJ1();
  showing_ = false;
}

void vxfltline::plainBox(const ValueControlPlan& plan) {
  auto* box = new aartextbox(line_);
  // Named as an adder's control would be, so the lookup, focus and removal code treats both alike.
  box->setObjectName("AAROBJ1");
  box->cformtype = "DesignTime";
  box->coperator = shell::textSetting("fl_opr");
  box->FilterLine = 1;
  box->InputMask = plan.inputMask;
  box->Format = plan.format;
  box->setFont(fixedFont());
  box->setGeometry(cells({LineFormLayout::valueTop, LineFormLayout::valueLeft, plan.width, 0}));
  // The height was passed as 0 above because it follows the item list's real height, which may
  // exceed the layout's 1.3 rows.
  box->resize(box->width(), line_->cboItems->height());
  box->controlsource = "fl_val";
  box->setValue(Value::text(""));
  box->refresh();
  box->show();
}

void vxfltline::buildValueControl(const ValueControlPlan& plan) {
  showing_ = true;
  bool built = false;
  if (plan.kind == ValueControlPlan::Kind::Adder) {
    CellAdderHost host(line_, column_, row_);
    // While the control is made the adders reach the line form by its name.
    enterAdderHost("_fltval", &host);
    // Both tests count: the adder must report success and the control must really be on the form.
    built = placeByAdder(plan.adder, nullptr, showRefusal) && host.has("AAROBJ1");
    // The preference set's control is handed the value after it is set up.
    if (built && !plan.itemsOwn && !splitValue()) host.set("AAROBJ1", "Value", namedValue("fl_val"));
    // The host is a local object, so its registration has to end before this block does.
    enterAdderHost("_fltval", nullptr);
    // A failed adder may leave a partly made control, which would otherwise be found in place of
    // the plain box.
    if (!built && host.has("AAROBJ1")) host.remove("AAROBJ1");
  }
  if (!built) plainBox(plan);
  if (QWidget* value = line_->AAROBJ1()) {
    value->show();
    value->installEventFilter(line_);
    // In a composite control the inner boxes are what take the focus and the keys, so they are
    // watched as well as the holder.
    for (QWidget* part : value->findChildren<QWidget*>()) part->installEventFilter(line_);
  }
  fitLine();
  showing_ = false;
}

bool vxfltline::splitValue() {
  QWidget* value = line_->AAROBJ1();
  auto* left = value ? dynamic_cast<ui::vxtextbox*>(value->findChild<QWidget*>("AAROBJ1L")) : nullptr;
  auto* right = value ? dynamic_cast<ui::vxtextbox*>(value->findChild<QWidget*>("AAROBJ1R")) : nullptr;
  const Value v = namedValue("fl_val");
  // False tells the caller to show the value in the ordinary way: there is no pair of boxes, or
  // the value is not text with a comma. A value of "10,20" puts 10 in the left box and 20 in the
  // right.
  if (!left || !right || !v.isText() || v.asString().find(',') == std::string::npos) return false;
  // A Between pair shows the text on either side of the first comma.
  const auto [first, second] = betweenHalves(v);
  left->setValue(first);
  right->setValue(second);
  return true;
}

void vxfltline::showValues() {
  showing_ = true;
  LineForm& f = *line_;
  // A pair that splitValue has just filled is not refreshed; any other control is, along with its
  // parts.
  if (QWidget* value = f.AAROBJ1(); value && !splitValue()) {
    if (auto* c = dynamic_cast<ui::BaseControl*>(value)) c->refresh();
    for (QWidget* part : value->findChildren<QWidget*>())
      if (auto* c = dynamic_cast<ui::BaseControl*>(part)) c->refresh();
  }
  // The chosen kind of value, and the options this line and user may take.
  const int kind = L::voprad();
  // Kinds 1 to 3 match the three options; any other number leaves them all unticked.
  if (kind >= 1 && kind <= 3)
    f.opt->setValue(kind);
  else
    untick(*f.opt);
  const auto options = f.opt->findChildren<QRadioButton*>();
  // Guards the fixed indexes below. The middle option is not touched, so it stays available.
  if (options.size() == 3) {
    options[0]->setEnabled(edit_->emptyOffered());
    options[2]->setEnabled(edit_->expressionOffered());
  }
  f.Command1->setFocusPolicy(logic_.isButtonTakesFocus() ? Qt::StrongFocus : Qt::NoFocus);
  showing_ = false;
}

void vxfltline::enableShowList(bool enabled) {
  buttons_->cmdShowList->setEnabled(enabled);
}

void vxfltline::focus(std::string_view member) {
  QWidget* w = nullptr;
  if (member == "AAROBJ1") {
    if (QWidget* value = line_->AAROBJ1()) {
      w = value;
      // A holder that does not take Tab itself passes the focus to its first part that does.
      if (!(value->focusPolicy() & Qt::TabFocus))
        for (QWidget* part : value->findChildren<QWidget*>())
          if (part->focusPolicy() & Qt::TabFocus) {
            w = part;
            break;
          }
    }
  } else {
    // The search goes through all descendants, and the button form is a child of the line form, so
    // cmdOK is found from here too.
    w = line_->findChild<QWidget*>(q(std::string(member)));
  }
  if (!w) return;
  if (w->window() != QApplication::activeWindow()) w->window()->activateWindow();
  // This reason is not a Tab, so when the program moves the focus off the operator list,
  // relationshipLeft does not run.
  w->setFocus(Qt::OtherFocusReason);
}

void vxfltline::close() {
  // Set before anything is hidden, so the focus events that follow cannot change the finished
  // line.
  closed_ = true;
  buttons_->hide();
  // okClicked and cancelClicked both end here; the edit's outcome in fl_modopt decides which
  // result the dialog returns.
  const bool accepted = chars::trim(shell::textSetting("fl_modopt")) == "OK";
  accepted ? line_->accept() : line_->reject();
}

void vxfltline::valueGotFocus() {
  // Runs from a timer after the focus event, so the forms may have closed in between. The request
  // to go on to OK is used once and then cleared.
  if (closed_ || !edit_->focusOk) return;
  edit_->focusOk = false;
  focus("cmdOK");
}

// ---- the keyboard ------------------------------------------------------------------------------------

std::vector<QWidget*> vxfltline::tabChain() const {
  LineForm& f = *line_;
  std::vector<QWidget*> chain = {f.cboItems, f.Command1, f.cboRelationship};
  if (QWidget* value = f.AAROBJ1()) {
    // A holder that takes Tab comes before its own parts; one that does not is left out and just
    // its parts are listed.
    if (value->focusPolicy() & Qt::TabFocus) chain.push_back(value);
    for (QWidget* part : value->findChildren<QWidget*>())
      if (part->focusPolicy() & Qt::TabFocus) chain.push_back(part);
  }
  chain.push_back(f.chkAsk);
  for (QRadioButton* b : f.opt->findChildren<QRadioButton*>()) chain.push_back(b);
  chain.insert(chain.end(), {buttons_->cmdOK, buttons_->cmdCancel, buttons_->cmdShowList});
  return chain;
}

bool vxfltline::tab(bool next) {
  const std::vector<QWidget*> chain = tabChain();
  QWidget* now = QApplication::focusWidget();
  const auto found = std::find(chain.begin(), chain.end(), now);
  const size_t n = chain.size();
  // If the focus is outside the chain, the start is chosen so that the first step lands on an end:
  // forward from n - 1 wraps to 0, backward from 0 wraps to n - 1.
  size_t at = found == chain.end() ? (next ? n - 1 : 0) : static_cast<size_t>(found - chain.begin());
  for (size_t step = 0; step < n; ++step) {
    // Going back adds n - 1 instead of subtracting 1, because an unsigned 0 - 1 would wrap to a
    // huge number.
    at = next ? (at + 1) % n : (at + n - 1) % n;
    QWidget* w = chain[at];
    if (!tabbable(w)) continue;
    // The next member may be in the other form, whose window has to be active to receive keys.
    if (w->window() != QApplication::activeWindow()) w->window()->activateWindow();
    // The event filter relies on this reason to tell a forward Tab out of the operator list from
    // other ways of leaving it.
    w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  }
  return false;
}

namespace {

// The form set over a line's ClassicLineEdit; the second argument, when given, the Request Filters form.
const shell::ClassRegistrar formSet("vxfltline", "vxforms", [](shell::ObjectArgs& args) -> rt::ObjectRef {
  auto edit = shell::formLogic<ClassicLineEdit>(args);
  // No object is made without an edit to work on, or where the program runs without windows.
  if (!edit || !ui::showsWindows()) return nullptr;
  QDialog* over = nullptr;
  if (args.size() > 1 && args[1].type() == rt::Type::Object)
    if (auto form = std::dynamic_pointer_cast<ui::DialogForm>(args[1].asObject())) over = form->dialog();
  // This may still find nothing; the form set then stands alone, with the buttons placed under the
  // line.
  if (!over) over = requestFiltersUp();
  return std::make_shared<vxfltline>(std::move(edit), over);
});

}  // namespace

}  // namespace editor::windows
