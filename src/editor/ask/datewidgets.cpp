/*
 * Connects the date logic to Qt: the widgets pass keys, menu choices and picked rows to a logic
 * object and then redraw from its state. The text box copies its value into the logic before a
 * step and back afterwards; the combo rebuilds its list and edit text in showLogic. The Custom
 * Date Range window edits named values that DateCombo::customRange must have declared before the
 * window is built. At load time the classes are registered by name and the window is installed as
 * the dialog runner.
 */
#include "editor/ask/datewidgets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <algorithm>

#include "editor/ask/txtdatedropdown.h"
#include "shell/valuesource.h"
#include "ui/controllogic.h"
#include "ui/newobj.h"

namespace editor::windows {

namespace {

QString q(const std::string& s) {
  return QString::fromStdString(s);
}
std::string s(const QString& q) {
  return q.toStdString();
}

}  // namespace

// ---- the date text box ----

aardatetextbox::aardatetextbox(QWidget* parent) : ui::vxtextbox(parent) {
  allowzoom = false;  // the shortcut menu and the keys below take the zoom's place
  resize(80, 23);
  setValue(rt::Value::date(0));
}

// The widget holds the current value and box_ only works on it, so each step starts by copying it
// in. Any step, even one that changes nothing, writes the value back to the widget and to its
// control source.
void aardatetextbox::act(const std::function<double()>& step) {
  box_.value = value();
  const double wider = step();
  setValue(box_.value);
  if (!controlsource.empty()) ui::setBoundValue(controlsource, box_.value);
  if (wider != 0) resize(width() + static_cast<int>(wider), height());
}

void aardatetextbox::togglecentury() {
  act([this] { return box_.togglecentury(); });
}

std::unique_ptr<QMenu> aardatetextbox::shortcutMenu() {
  auto menu = std::make_unique<QMenu>(this);
  const std::vector<std::string> entries = box_.menuEntries();
  for (size_t i = 0; i < entries.size(); ++i)
    connect(menu->addAction(q(entries[i])), &QAction::triggered, this, [this, i] {
      act([this, i] { return box_.choose(i); });
    });
  return menu;
}

void aardatetextbox::openMenu(const QPoint& at) {
  std::unique_ptr<QMenu> menu = shortcutMenu();
  menu->exec(at);
}

void aardatetextbox::contextMenuEvent(QContextMenuEvent* e) {
  e->accept();
  openMenu(e->globalPos());
}

void aardatetextbox::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Menu || (e->key() == Qt::Key_F10 && e->modifiers() == Qt::ShiftModifier)) {
    openMenu(mapToGlobal(rect().center()));
    return;
  }
  const QString typed = e->text();
  // Shift is let through because keys such as '+', '<' and '{' may need it, and the keypad flag
  // for its plus and minus. Ctrl and Alt combinations go on to the base class, as do control
  // characters such as Backspace.
  const bool plain = (e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == 0;
  if (plain && typed.size() == 1 && typed[0].unicode() >= 32 && typed[0].unicode() < 127) {
    const char c = static_cast<char>(typed[0].unicode());
    bool hot = false;
    act([&] {
      hot = box_.key(c);
      return 0.0;
    });
    if (hot) return;
  }
  ui::vxtextbox::keyPressEvent(e);
}

void aardatetextbox::focusInEvent(QFocusEvent* e) {
  box_.gotFocus();
  ui::vxtextbox::focusInEvent(e);
}

void aardatetextbox::focusOutEvent(QFocusEvent* e) {
  // The base class goes first, so the value read next includes whatever it did on leaving; only
  // then is the text rewritten for the restored century.
  ui::vxtextbox::focusOutEvent(e);
  box_.value = value();
  box_.lostFocus();
  setValue(box_.value);
}

// ---- the date combos ----

DateComboBox::DateComboBox(DateCombo::Kind kind, QWidget* parent) : ui::vxcombobox(parent), logic_(kind) {
  setEditable(true);
  // With another policy, Enter would add the typed text as an item, and the widget's row numbers
  // would no longer match those of the logic.
  setInsertPolicy(QComboBox::NoInsert);
  setMaxVisibleItems(12);
  resize(200, fontMetrics().height() + 4 + 6);
  // Qt sends activated and textEdited for the user's own actions, not for changes made in code, so
  // redrawing does not come back as a choice.
  connect(this, &QComboBox::activated, this, [this](int row) { pickRow(row); });
  connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
    if (showing_) return;
    logic_.type(s(text));
  });
  showLogic();
}

DateCombo& DateComboBox::logic() {
  // The object name can be set after construction, so it is copied on each access; SelectList uses
  // it to find the settings when no alias is given.
  logic_.name = s(objectName());
  return logic_;
}

void DateComboBox::showLogic() {
  showing_ = true;
  const QSignalBlocker blocker(this);
  clear();
  for (const DateChoice& row : logic_.aValues()) addItem(q(row.caption), q(row.value));
  // Selecting an item puts its caption into the edit line, so the shown text has to be set after
  // it; a picked range shows its bare value there.
  setCurrentIndex(static_cast<int>(logic_.selected()));
  setEditText(q(logic_.shown()));
  // The list is as wide as its longest caption, though the box keeps its width.
  int widest = 0;
  for (const DateChoice& row : logic_.aValues()) widest = std::max(widest, view()->fontMetrics().horizontalAdvance(q(row.caption)));
  view()->setMinimumWidth(widest + 24);
  showing_ = false;
}

void DateComboBox::pickRow(int row) {
  // Qt has already put the caption into the box, and a custom range may have inserted a row, so
  // the whole list is redrawn after the pick.
  logic().pick(row);
  showLogic();
}

void DateComboBox::SelectList() {
  logic().SelectList();
  showLogic();
}

void DateComboBox::focusOutEvent(QFocusEvent* e) {
  ui::vxcombobox::focusOutEvent(e);
  logic_.leave();
}

QString DateComboBox::Operator() const { return q(logic_.Operator()); }
void DateComboBox::setOperator(const QString& v) {
  logic_.setOperator(s(v));
  showLogic();
}
QString DateComboBox::cAlias() const { return q(logic_.settings.cAlias); }
// A nonblank alias makes SelectList use these settings as given instead of looking them up by
// name.
void DateComboBox::setcAlias(const QString& v) { logic_.settings.cAlias = s(v); }
QString DateComboBox::cFile() const { return q(logic_.settings.cFile); }
void DateComboBox::setcFile(const QString& v) { logic_.settings.cFile = s(v); }
QString DateComboBox::cTmpAlias() const { return q(logic_.settings.cTmpAlias); }
void DateComboBox::setcTmpAlias(const QString& v) { logic_.settings.cTmpAlias = s(v); }
QString DateComboBox::cField() const { return q(logic_.settings.cField); }
void DateComboBox::setcField(const QString& v) { logic_.settings.cField = s(v); }
QString DateComboBox::cFieldDef() const { return q(logic_.settings.cFieldDef); }
void DateComboBox::setcFieldDef(const QString& v) { logic_.settings.cFieldDef = s(v); }
QString DateComboBox::cFilterDef() const { return q(logic_.settings.cFilterDef); }
void DateComboBox::setcFilterDef(const QString& v) { logic_.settings.cFilterDef = s(v); }
bool DateComboBox::lEnforce() const { return logic_.settings.lEnforce; }
void DateComboBox::setlEnforce(bool v) { logic_.settings.lEnforce = v; }
bool DateComboBox::Setup() const { return logic_.Setup; }
void DateComboBox::setSetup(bool v) { logic_.Setup = v; }
QString DateComboBox::Value() const { return q(logic_.Value().asString()); }
void DateComboBox::setValue(const QString& v) {
  // Changes only what is shown; the control source is written on a pick, on typing or on leaving.
  logic_.setValue(rt::Value::text(s(v)));
  showLogic();
}
QString DateComboBox::ControlSource() const { return q(logic_.ControlSource); }
void DateComboBox::setControlSource(const QString& v) { logic_.ControlSource = s(v); }

// ---- Custom Date Range ----

namespace {

// A member under its name at its place.
template <class T>
T* placed(T* widget, const char* name, const QRect& at) {
  widget->setObjectName(name);
  widget->setGeometry(at);
  return widget;
}

}  // namespace

frmDateRange::frmDateRange(QWidget* parent) : ui::vxform(parent) {
  setObjectName("frmDateRange");
  setModal(true);
  setCaption("Custom Date Range");
  auto* text = placed(new ui::vxlabel("Specify a start and ending date from the date combos below:", this), "lblText",
                      {10, 8, 300, 36});
  text->setWordWrap(true);
  placed(new ui::vxlabel("From:", this), "lblFrom", {10, 54, 45, 22});
  txtFrom = placed(new txtdatedropdown(this), "txtFrom", {60, 52, 130, 24});
  // Reads pdFrom at once, so the value has to exist by now; otherwise a message appears and the
  // box stays unbound.
  txtFrom->setControlSource("pdFrom");
  placed(new ui::vxlabel("To:", this), "lblTo", {10, 86, 45, 22});
  txtTo = placed(new txtdatedropdown(this), "txtTo", {60, 84, 130, 24});
  txtTo->setControlSource("pdTo");
  cmdSelect = placed(new ui::vxcmdbtn("Choose...", this), "cmdSelect", {210, 52, 90, 27});
  cmdOK = placed(new ui::vxcmdbtn("\\<OK", this), "cmdOK", {70, 124, 80, 27});
  cmdOK->setDefault(true);
  cmdCancel = placed(new ui::vxcmdbtn("\\<Cancel", this), "cmdCancel", {160, 124, 80, 27});
  cmdCancel->cancel = true;
  connect(cmdSelect, &QPushButton::clicked, this, [this] {
    // Choose and OK both accept the dialog, so the shared flags, not the dialog's result, tell
    // customRange which was pressed.
    DateRangeForm::choose();
    accept();
  });
  connect(cmdOK, &QPushButton::clicked, this, [this] {
    DateRangeForm::ok();
    accept();
  });
  connect(cmdCancel, &QPushButton::clicked, this, &frmDateRange::reject);
  setFixedSize(315, 162);
}

void frmDateRange::reject() {
  DateRangeForm::cancel();
  QDialog::reject();
}

void frmDateRange::showEvent(QShowEvent* e) {
  ui::vxform::showEvent(e);
  txtFrom->setFocus();
}

void frmDateRange::closeEvent(QCloseEvent* e) {
  // An accepted dialog must not be marked as cancelled, as that would undo the flag set by OK.
  // Repeating the cancel after reject is harmless, since it writes the same false.
  if (result() != QDialog::Accepted) DateRangeForm::cancel();
  ui::vxform::closeEvent(e);
}

// ---- the sample makes combo ----

aarcarmakecbo::aarcarmakecbo(QWidget* parent) : ui::vxcombobox(parent) {
  LookupSettings settings;
  settings.cAlias = "MAKES";
  settings.cField = "make_name";
  settings.cTmpAlias = "cmake";
  std::string reason;
  // On failure makes_ is null and the combo stays empty, which is why the destructor tests it. On
  // success the source stays open as long as the widget lives.
  makes_ = openLookupValues(settings, 0, /*ordered=*/false, reason);
  if (!makes_) {
    showLookupFailure(reason);
    return;
  }
  makes_->fetchAll();
  for (size_t i = 0; i < makes_->count(); ++i) addItem(q(makes_->text(i)));
}

aarcarmakecbo::~aarcarmakecbo() {
  if (makes_) makes_->close();
}

namespace {

const ui::QtClassRegistrar dateTextClass("aardatetextbox", "VXAARCTRLS", ui::widgetFactory<aardatetextbox>());
const ui::QtClassRegistrar dateComboClass("aarDatecombo", "VXAARCTRLS", ui::widgetFactory<aarDatecombo>());
const ui::QtClassRegistrar dateTextComboClass("aarDateTextcombo", "VXAARCTRLS", ui::widgetFactory<aarDateTextcombo>());
const ui::QtClassRegistrar makesClass("aarcarmakecbo", "VXAARCTRLS", ui::widgetFactory<aarcarmakecbo>());

const bool windowInstalled = [] {
  setDateRangeRunner([] {
    // Tested when the dialog is wanted, not at load time, when no application object need exist.
    // Without a QApplication no window is built, both flags stay false and the range counts as
    // cancelled.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    frmDateRange window;
    window.exec();
  });
  return true;
}();

}  // namespace

}  // namespace editor::windows
