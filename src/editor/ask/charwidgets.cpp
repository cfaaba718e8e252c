/*
 * Puts the filter value controls and the Filter Lookup Value dialog on screen and passes their
 * focus, key and mouse events to the logic classes. A text box runs its entry check on gaining
 * focus and its value check on losing it; the lookup box adds the pick list, and the Between
 * holder watches focus across the application to learn when both halves have been left. At static
 * initialisation the controls are registered by class name and the dialog is installed as the
 * runner for lookups, so the logic can open it without knowing Qt.
 */
#include "editor/ask/charwidgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListView>
#include <QScreen>

#include "editor/ask/txtdatedropdown.h"
#include "ui/newobj.h"
#include "ui/valuelistmodel.h"

namespace editor::windows {

namespace {

QString q(const std::string& s) {
  return QString::fromStdString(s);
}

// The container counts as inside itself, so a move between it and one of its members is not a
// departure.
bool inside(const QWidget* w, const QWidget* container) {
  return w && (w == container || container->isAncestorOf(w));
}

}  // namespace

// ---- the character box ----

aarchartextbox::aarchartextbox(QWidget* parent) : ui::vxtextbox(parent) {
  resize(104, 24);
}

const CharBox& aarchartextbox::logic() {
  // The name and binding can be set on the widget after construction, so they are copied again on
  // each call; using box_ directly could work with old values.
  box_.name = objectName().toStdString();
  box_.ControlSource = controlsource;
  return box_;
}

void aarchartextbox::focusInEvent(QFocusEvent* e) {
  statusbartext = filterValueStatusText();
  logic().when();
  ui::vxtextbox::focusInEvent(e);  // the box takes the focus whatever the rule answers
}

void aarchartextbox::focusOutEvent(QFocusEvent* e) {
  // A window that is being hidden or closed also takes the focus away, and its boxes are not
  // checked then. The check gets mouse as true for a click elsewhere or Shift+Tab, and false for a
  // forward Tab. The refresh follows because the check may have changed the bound value.
  if (window()->isVisible()) {
    logic().valid(e->reason() == Qt::MouseFocusReason || e->reason() == Qt::BacktabFocusReason, lookup());
    refresh();
  }
  ui::vxtextbox::focusOutEvent(e);
}

// ---- the lookup box ----

aarlookupbox::aarlookupbox(QWidget* parent) : aarchartextbox(parent) {
  setToolTip("Right-click to open pick list");
}

void aarlookupbox::rightClick() {
  QWidget* host = window();
  // A modal host would end its own run if it were hidden: it is made invisible instead.
  const double opacity = host->windowOpacity();
  auto hide = [host] { host->setWindowOpacity(0.0); };
  auto show = [this, host, opacity] {
    host->setWindowOpacity(opacity);
    host->raise();
    // The focus returns to this box once the host is visible again, so typing continues where the
    // lookup was opened.
    setFocus();
  };
  if (lookupRightClick(logic(), lookup_, hide, show)) refresh();
}

void aarlookupbox::contextMenuEvent(QContextMenuEvent* e) {
  e->accept();
  rightClick();
}

void aarlookupbox::keyPressEvent(QKeyEvent* e) {
  // The Menu key and Shift+F10 are the keyboard forms of a right-click; they are consumed here so
  // that the base class does not act on them too.
  if (e->key() == Qt::Key_Menu || (e->key() == Qt::Key_F10 && e->modifiers() == Qt::ShiftModifier)) {
    rightClick();
    return;
  }
  aarchartextbox::keyPressEvent(e);
}

// ---- the Between holder ----

aarbetweencontainer::aarbetweencontainer(QWidget* parent) : ui::vxcontainer(parent) {
  setFrameShape(QFrame::NoFrame);
  label = new ui::vxlabel(",", this);
  label->setObjectName("Label1");
  resize(static_cast<int>(aarsizedt), 24);
  // A container gets no focus event of its own when one of its children loses the focus, so the
  // application-wide signal is used instead.
  connect(qApp, &QApplication::focusChanged, this, &aarbetweencontainer::focusMoved);
}

aarbetweencontainer::~aarbetweencontainer() = default;

void aarbetweencontainer::focusMoved(QWidget* from, QWidget* to) {
  // Moving from the left half to the right stores nothing; the pair is written once the focus goes
  // outside, including when it goes to no widget at all.
  if (inside(from, this) && !inside(to, this)) LostFocus();
}

std::string aarbetweencontainer::halfText(QWidget* half) {
  // The order matters: the specific controls come before the general Qt types, so that a vxtextbox
  // gives its typed value and a date keeps its date format instead of being read as plain
  // line-edit text. The Value property is the last resort.
  if (auto* date = qobject_cast<txtdatedropdown*>(half)) return date->GetValue().toStdString();
  if (auto* box = dynamic_cast<ui::vxtextbox*>(half)) return betweenHalfText(box->value());
  if (auto* edit = qobject_cast<QLineEdit*>(half)) return edit->text().toStdString();
  if (auto* combo = qobject_cast<QComboBox*>(half)) return combo->currentText().toStdString();
  const QVariant v = half->property("Value");
  return v.isValid() ? v.toString().toStdString() : std::string();
}

QString aarbetweencontainer::LostFocus() {
  // The halves are the members after the label, in the order they were added.
  std::vector<QWidget*> halves;
  for (QObject* child : children())
    if (auto* w = qobject_cast<QWidget*>(child); w && w != label) halves.push_back(w);
  // With fewer than two halves there is no pair, so the stored filter value is left as it is.
  if (halves.size() < 2) return {};
  return q(storeBetween(fltvar_, halfText(halves[0]), halfText(halves[1])));
}

// ---- Filter Lookup Value ----

frmLookupVal::frmLookupVal(LookupValForm& logic, QWidget* parent) : ui::vxform(parent), logic_(logic) {
  setObjectName("frmLookupVal");
  setModal(true);
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setCaption("Filter Lookup Value");
  auto* available = new ui::vxlabel("Available Values", this);
  available->setObjectName("lblAvailable");
  available->setGeometry(10, 8, 220, 18);
  lstValues = new QListView(this);
  lstValues->setObjectName("lstValues");
  lstValues->setUniformItemSizes(true);  // scrolling reads only the pages it reaches
  lstValues->setGeometry(10, 28, 220, 180);
  model_ = new ui::ValueListModel(this);
  model_->setSource(logic_.values());
  lstValues->setModel(model_);
  auto* selected = new ui::vxlabel("Selected Value", this);
  selected->setObjectName("lblSelected");
  selected->setGeometry(10, 214, 220, 18);
  txtValue = new ui::vxtextbox(this);
  txtValue->setObjectName("txtValue");
  txtValue->setGeometry(10, 234, 220, 24);
  cmdOK = new ui::vxcmdbtn("\\<OK", this);
  cmdOK->setObjectName("cmdOK");
  cmdOK->setGeometry(40, 268, 75, 27);
  cmdOK->setDefault(true);
  cmdCancel = new ui::vxcmdbtn("Cancel", this);
  cmdCancel->setObjectName("cmdCancel");
  cmdCancel->setGeometry(125, 268, 75, 27);
  cmdCancel->cancel = true;
  // The logic decides what a picked row means and the box then shows its answer; setText fires
  // textChanged, which writes the same text back.
  connect(lstValues, &QListView::clicked, this, [this](const QModelIndex& index) {
    logic_.pick(static_cast<size_t>(index.row()));
    txtValue->setText(q(logic_.txtValue));
  });
  connect(txtValue, &QLineEdit::textChanged, this, [this](const QString& text) { logic_.txtValue = text.toStdString(); });
  connect(cmdOK, &QPushButton::clicked, this, &frmLookupVal::pressOk);
  connect(cmdCancel, &QPushButton::clicked, this, &frmLookupVal::pressCancel);
  setFixedSize(240, 305);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - QPoint(width() / 2, height() / 2));
}

void frmLookupVal::pressOk() {
  logic_.txtValue = txtValue->text().toStdString();
  // The dialog stays open when the logic refuses the value.
  if (logic_.ok()) accept();
}

void frmLookupVal::pressCancel() {
  logic_.cancel();
  // The base version is called by name because reject() here leads back to pressCancel(); calling
  // it plainly would recurse without end. Esc arrives through reject() and so cancels the logic as
  // well.
  QDialog::reject();
}

void frmLookupVal::reject() {
  pressCancel();
}

void frmLookupVal::closeEvent(QCloseEvent* e) {
  logic_.close();
  ui::vxform::closeEvent(e);
}

namespace {

const ui::QtClassRegistrar charClass("aarchartextbox", "VXAARCTRLS", ui::widgetFactory<aarchartextbox>());
const ui::QtClassRegistrar lookupClass("aarlookupbox", "VXAARCTRLS", ui::widgetFactory<aarlookupbox>());
const ui::QtClassRegistrar betweenClass("aarbetweencontainer", "VXAARCTRLS", ui::widgetFactory<aarbetweencontainer>());

const bool windowInstalled = [] {
  setLookupValRunner([](LookupValForm& form) {
    // Without a QApplication no widget may be created, so the lookup returns with the form
    // untouched.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    frmLookupVal window(form);
    window.exec();
  });
  return true;
}();

}  // namespace

}  // namespace editor::windows
