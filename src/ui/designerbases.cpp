/*
 * Implements the widgets the report designer is built from and registers them by class name, so
 * that they can be made from a name. Bands and items follow the same pattern: a mouse event or
 * setter changes stored state, and a helper then carries that state to the Qt widgets. An item
 * stacks a button over a label, so mouse events reach the children first and come back through an
 * event filter. Clicks travel from there to the objects the item points at, while the form learns
 * through a dynamic property which item is under the mouse.
 */
#include "ui/designerbases.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QEnterEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>

#include "runtime/runtime.h"
#include "shell/text.h"
#include "ui/controllogic.h"
#include "ui/newobj.h"
#include "ui/qthost.h"

namespace ui {

// The lowest byte is red: 33023 is 255 + 256 * 128, which gives red 255, green 128, blue 0. Bits
// above the third byte are ignored.
QColor qtColor(int color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }

int colorNumber(const QColor& c) { return c.red() + 256 * c.green() + 65536 * c.blue(); }

namespace {

// The palette takes the colour even when the widget is not opaque; it is the auto-fill flag that
// decides whether Qt paints it behind the contents.
void paintBack(QWidget& w, int color, bool opaque) {
  QPalette p = w.palette();
  p.setColor(QPalette::Window, qtColor(color));
  w.setPalette(p);
  w.setAutoFillBackground(opaque);
}

}  // namespace

// ---- cntobjcontainer

cntobjcontainer::cntobjcontainer(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::NoFrame);
  setLineWidth(0);
}

cntobjcontainer::~cntobjcontainer() { oRequest.reset(); }

void cntobjcontainer::Requery(rt::ObjectRef request) { oRequest = std::move(request); }

void cntobjcontainer::focusInEvent(QFocusEvent* e) {
  focused();
  QFrame::focusInEvent(e);
}

// ---- cntrepband

cntrepband::cntrepband(QWidget* parent) : cntobjcontainer(parent), txtTitle(new QLabel("Band Title", this)) {
  txtTitle->setObjectName("txtTitle");
  // The title spans the band at its right, where it does not cover the band's items, which begin at the left.
  txtTitle->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  txtTitle->setContentsMargins(0, 0, 6, 0);
  txtTitle->hide();
  colors_.HighlightColor = bandHighlightColor();
  // Starts from the palette's own colour, so the first apply does not change how the band looks.
  colors_.backColor = colorNumber(palette().color(QPalette::Window));
  apply();
}

void cntrepband::Requery(rt::ObjectRef request) { cntobjcontainer::Requery(std::move(request)); }

// The one place where the stored colours and the title's visibility reach the widgets. Each setter
// therefore ends with it, and a change made directly through colors() shows only after the next
// call.
void cntrepband::apply() {
  paintBack(*this, colors_.backColor, colors_.opaque);
  txtTitle->setVisible(colors_.titleVisible);
}

void cntrepband::Highlight() {
  colors_.Highlight();
  apply();
}

void cntrepband::Unhighlight() {
  colors_.Unhighlight();
  apply();
}

void cntrepband::setShowCaptions(bool shown) {
  colors_.setShowCaptions(shown);
  apply();
}

void cntrepband::setBackColor(int color) {
  colors_.backColor = color;
  apply();
}

namespace {

// True while a band changes its look for the mouse. Showing or hiding a title (or a band's item) under the
// mouse makes Qt report an enter or a leave at once, from inside setVisible, for the widget that is under
// the mouse now; that report is the band's own change, not a move of the mouse, and handling it would
// change the look again, and again (a band's highlight first clears every band's, its own title included).
bool bandChanging = false;

}  // namespace

void cntrepband::mouseEntered() {
  if (bandChanging) return;
  // The flag is shared by all bands, since clearing the highlight can raise enter and leave
  // reports for other bands too. The rollback resets it on every way out, exceptions included.
  QScopedValueRollback<bool> changing(bandChanging, true);
  // The preview surface first takes the highlight away from its other bands.
  if (auto* surface = dynamic_cast<HighlightSurface*>(parentWidget())) surface->ClearHighlight();
  // Comes after ClearHighlight, which would otherwise take away the highlight this band has just
  // received.
  colors_.mouseEntered();
  apply();
}

void cntrepband::mouseLeft() {
  if (bandChanging) return;
  QScopedValueRollback<bool> changing(bandChanging, true);
  colors_.mouseLeft();
  apply();
}

// Qt reports the band's enter and leave also when the mouse comes or goes over its title, and not when it
// moves between the band and its title.
void cntrepband::enterEvent(QEnterEvent* e) {
  mouseEntered();
  cntobjcontainer::enterEvent(e);
}

void cntrepband::leaveEvent(QEvent* e) {
  mouseLeft();
  cntobjcontainer::leaveEvent(e);
}

void cntrepband::resizeEvent(QResizeEvent* e) {
  cntobjcontainer::resizeEvent(e);
  QFont bold = txtTitle->font();
  bold.setBold(true);
  // The height passed in is that of the bold form of the title's font, whether or not the title is
  // bold now.
  int size = titleSizeAfterResize(txtTitle->font().pointSize(), colors_.titleVisible, QFontMetrics(bold).height(),
                                  height());
  if (size != txtTitle->font().pointSize()) {
    QFont f = txtTitle->font();
    f.setPointSize(size);
    txtTitle->setFont(f);
  }
  // Read after the font may have changed, because the hint depends on it. The title is then
  // centred vertically: in a band 40 high, a title 16 high starts at y 12.
  int h = txtTitle->sizeHint().height();
  txtTitle->setGeometry(0, (height() - h) / 2, width(), h);
  if (auto* arranger = dynamic_cast<LabelArranger*>(this); arranger && width() != nOldWidth) {
    // Stored before the call, so a resize that ArrangeLabels causes at the same width does not
    // arrange the items again. A change of height alone never gets here.
    nOldWidth = width();
    arranger->ArrangeLabels();
  }
}

// ---- lblvxbase

lblvxbase::lblvxbase(QWidget* parent) : QFrame(parent), Label(new QLabel(this)), Command(new QPushButton(this)) {
  Label->setObjectName("Label");
  Command->setObjectName("Command");
  // The button lies over the label and shows nothing of its own.
  Command->setFlat(true);
  Command->setStyleSheet("QPushButton { background: transparent; border: none; }");
  Command->setFocusPolicy(Qt::NoFocus);
  // The two children cover the frame and receive the mouse events in its place, so the item
  // listens to both.
  Label->installEventFilter(this);
  Command->installEventFilter(this);
  connect(Command, &QPushButton::clicked, this, [this] { Click(); });
  QFont f = Label->font();
  f.setFamily("Arial");
  f.setPointSize(10);
  Label->setFont(f);
  setBackStyle(1);
  fit();
}

lblvxbase::~lblvxbase() {
  oObj = nullptr;
  oRequest.reset();
  oVX.reset();
}

void lblvxbase::init() {
  if (!caption_.empty()) {
    setCaption(caption_);
    fit();
  }
  // 0 is the initial value and means no colour was assigned; the label then keeps its palette's
  // colour.
  if (foreColor_ != 0) setForeColor(foreColor_);
}

void lblvxbase::setCaption(std::string_view value) {
  std::string caption = itemCaption(value);
  std::string tip = ToolTipText();
  // Needs the old and the new caption together, so it must run before caption_ is overwritten.
  std::string follows = tooltipAfterCaption(tip, caption_, caption);
  caption_ = caption;
  if (follows != tip) setToolTipText(follows);
  Label->setText(QString::fromStdString(caption_));
  if (AutoSize) fit();
}

// The tip is set on all three widgets because Qt shows that of the widget under the mouse, which
// is normally the button on top. ToolTipText reads it back from the frame.
void lblvxbase::setToolTipText(std::string_view tipArg) {
  QString tip = QString::fromStdString(std::string(shell::text::trimRight(tipArg)));
  setToolTip(tip);
  Label->setToolTip(tip);
  Command->setToolTip(tip);
}

std::string lblvxbase::ToolTipText() const { return toolTip().toStdString(); }

// Every font setter goes through here: the label's font is copied, changed and set again, so the
// other attributes survive, and an auto-sized item is fitted to the new text size.
void lblvxbase::applyFont(const std::function<void(QFont&)>& change) {
  QFont f = Label->font();
  change(f);
  Label->setFont(f);
  if (AutoSize) fit();
}

void lblvxbase::setFontName(std::string_view name) {
  QString family = QString::fromStdString(std::string(name));
  applyFont([&](QFont& f) { f.setFamily(family); });
}

void lblvxbase::setFontSize(const rt::Value& v) {
  double size = 0;
  if (v.isNumeric() && !v.isNull()) {
    size = v.asNumber();
  } else if (v.isText()) {
    std::string t(shell::text::trimAll(v.asString()));
    char* end = nullptr;
    size = t.empty() ? 0 : std::strtod(t.c_str(), &end);
    // strtod stops at the first character it cannot use, so "10.5" leaves nothing over and is
    // taken, while "10pt" leaves "pt" and is ignored.
    if (end && *end) size = 0;  // not the text of a number
  }
  if (size <= 0) return;
  applyFont([&](QFont& f) { f.setPointSizeF(size); });
}

void lblvxbase::setFontBold(bool on) {
  applyFont([&](QFont& f) { f.setBold(on); });
}
void lblvxbase::setFontItalic(bool on) {
  applyFont([&](QFont& f) { f.setItalic(on); });
}
void lblvxbase::setFontUnderline(bool on) {
  applyFont([&](QFont& f) { f.setUnderline(on); });
}
void lblvxbase::setFontStrikeThru(bool on) {
  applyFont([&](QFont& f) { f.setStrikeOut(on); });
}

void lblvxbase::setAlignment(int alignment) {
  Qt::Alignment a = alignment == 1 ? Qt::AlignRight : alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
  Label->setAlignment(a | Qt::AlignVCenter);
}

void lblvxbase::setBorderStyle(int style) {
  borderStyle_ = style;
  // The label fills the whole frame, so a box on the frame alone would lie hidden under an opaque
  // label.
  for (QFrame* f : {static_cast<QFrame*>(this), static_cast<QFrame*>(Label)}) {
    f->setFrameShape(style ? QFrame::Box : QFrame::NoFrame);
    f->setLineWidth(style ? 1 : 0);
  }
}

void lblvxbase::setBackStyle(int style) {
  backStyle_ = style;
  setAutoFillBackground(style != 0);
  Label->setAutoFillBackground(style != 0);
}

void lblvxbase::setForeColor(int color) {
  foreColor_ = color;
  QPalette p = Label->palette();
  p.setColor(QPalette::WindowText, qtColor(color));
  Label->setPalette(p);
}

void lblvxbase::fit() {
  if (AutoSize) {
    Label->adjustSize();
    resize(Label->size());
  }
  // Set here as well as in resizeEvent: without AutoSize there may be no resize at all, and Qt can
  // hold back the event of a hidden widget until it is shown.
  Label->setGeometry(rect());
  Command->setGeometry(rect());
  // The button must stay on top, or the label would take the clicks.
  Command->raise();
}

void lblvxbase::resizeEvent(QResizeEvent* e) {
  QFrame::resizeEvent(e);
  Label->setGeometry(rect());
  Command->setGeometry(rect());
}

void lblvxbase::entered() {
  QWidget* form = window();
  // Only a form that already has the property is told; setting it on another form would create it
  // there.
  if (form && form->property("oHighlight").isValid()) form->setProperty("oHighlight", QVariant::fromValue<QObject*>(this));
  setBackStyle(1);
  setBorderStyle(1);
}

void lblvxbase::enterEvent(QEnterEvent* e) {
  entered();
  QFrame::enterEvent(e);
}

// After the mouse has left, both styles are 0, whatever they were before it came.
void lblvxbase::leaveEvent(QEvent* e) {
  DisableTimer();
  setBackStyle(0);
  setBorderStyle(0);
  QFrame::leaveEvent(e);
}

// A right press is handled here and consumed, so the button or label under the mouse does not see
// it. Enter, left press and double click are only observed and go on to the child.
bool lblvxbase::eventFilter(QObject* watched, QEvent* e) {
  switch (e->type()) {
    case QEvent::Enter: entered(); break;
    case QEvent::MouseButtonDblClick:
      // The label's double click is the item's; the button's double click arrives as its second click.
      if (watched == Label) DblClick();
      break;
    case QEvent::MouseButtonPress:
      if (static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
        RightClick();
        return true;
      }
      break;
    default: break;
  }
  return QFrame::eventFilter(watched, e);
}

void lblvxbase::DisableTimer() {
  QWidget* form = window();
  // A QVariant holding a null QObject pointer is still valid, so the form keeps the property and
  // the next enter can set it again. An empty QVariant would remove it.
  if (form && form->property("oHighlight").isValid()) form->setProperty("oHighlight", QVariant::fromValue<QObject*>(nullptr));
}

void lblvxbase::Click() {
  // The interval is read from Qt at each click, so a changed desktop setting applies at once.
  if (clicks_.click(rt::current().clock().steady(), QApplication::doubleClickInterval())) DblClick();
}

// Walks the path one part at a time: for "Parent.txtA" the dot is at 6, so "Parent" steps up, then
// start becomes 7 and "txtA" is looked up among the parent's direct children. "Parent" and "This"
// match in any case, object names only exactly. Empty parts are skipped, and a name not found ends
// the walk with nullptr.
QObject* lblvxbase::objectAtPath() const {
  std::string path(shell::text::trimAll(cObj));
  if (path.empty()) return nullptr;
  QObject* at = const_cast<lblvxbase*>(this);
  size_t start = 0;
  while (at && start <= path.size()) {
    size_t dot = path.find('.', start);
    std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (shell::text::upper(part) == "PARENT") {
      at = at->parent();
    } else if (!part.empty() && shell::text::upper(part) != "THIS") {
      at = at->findChild<QObject*>(QString::fromStdString(part), Qt::FindDirectChildrenOnly);
    }
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  // A path that ends at the item itself counts as none, so passOn cannot call back into the same
  // item through it.
  return at == this ? nullptr : at;
}

// The object in oObj is served first, then the one cObj names. The cast yields null for a missing
// object, for one already deleted, which QPointer clears, and for one that is not an
// ItemClickTarget, so each of these is passed over.
void lblvxbase::passOn(void (ItemClickTarget::*call)()) {
  if (auto* target = dynamic_cast<ItemClickTarget*>(oObj.data())) (target->*call)();
  if (auto* target = dynamic_cast<ItemClickTarget*>(objectAtPath())) (target->*call)();
}

void lblvxbase::DblClick() { passOn(&ItemClickTarget::DblClick); }

void lblvxbase::RightClick() { passOn(&ItemClickTarget::RightClick); }

// With the design window's pin box checked, its hide button folds or unfolds the docked workbench tabs;
// otherwise the floating workbench (the design window's property "oWorkbench", set by the request editor)
// is shown when hidden and hidden when shown.
void lblvxbase::ShowWB() {
  QWidget* design = window();
  if (!design) return;
  auto* pin = design->findChild<QCheckBox*>("chkPin");
  auto* hide = design->findChild<QAbstractButton*>("cmdHide");
  // All three conditions are needed: a checked pin without a hide button falls through to the
  // floating workbench.
  if (pin && pin->isChecked() && hide) {
    hide->click();
    return;
  }
  if (auto* workbench = qobject_cast<QWidget*>(design->property("oWorkbench").value<QObject*>()))
    workbench->setVisible(!workbench->isVisible());
}

// ---- cmdrolloverbutton

cmdrolloverbutton::cmdrolloverbutton(const std::string& caption, QWidget* parent)
    : vxcmdbtn(caption, parent), backColor_(colorNumber(palette().color(QPalette::Button))) {
  nOldColor = backColor_;
}

// Leaves nOldColor alone, so with lRollover on, the next leave brings nOldColor back. A colour
// meant to last must be stored there too.
void cmdrolloverbutton::setBackColor(int color) {
  backColor_ = color;
  QPalette p = palette();
  p.setColor(QPalette::Button, qtColor(color));
  setPalette(p);
}

void cmdrolloverbutton::enterEvent(QEnterEvent* e) {
  if (lRollover) setBackColor(HighlightColor);
  vxcmdbtn::enterEvent(e);
}

void cmdrolloverbutton::leaveEvent(QEvent* e) {
  if (lRollover) setBackColor(nOldColor);
  vxcmdbtn::leaveEvent(e);
}

// ---- designer controls

vx80textbox::vx80textbox(QWidget* parent) : vxtextbox(parent) {
  setDragEnabled(true);
  setAcceptDrops(true);
}

// Returned by reference, so a family assigned here is used by the labels made afterwards; existing
// ones keep their font.
std::string& vx80label::designerFamily() {
  static std::string family = "Segoe UI";
  return family;
}

vx80label::vx80label(const std::string& caption, QWidget* parent) : vxlabel(caption, parent) {
  QString family = QString::fromStdString(designerFamily());
  // Without this check Qt would silently substitute another font; the label keeps the one vxlabel
  // gave it instead.
  if (QFontDatabase::families().contains(family, Qt::CaseInsensitive)) {
    QFont f = font();
    f.setFamily(family);
    setFont(f);
  }
}

namespace {

template <class T>
QtFactory made() {
  // The creation arguments are ignored and the object has no parent, so whoever calls the factory
  // must take ownership. T needs a constructor callable without arguments.
  return [](shell::ObjectArgs&) -> QObject* { return new T; };
}

// Built during static initialisation, so a new designer class needs only a row here: its name, its
// library and its factory.
const QtClassRegistrar classes[] = {
    {"cntobjcontainer", "vx80base", made<cntobjcontainer>()},
    {"cntrepband", "vx80base", made<cntrepband>()},
    {"lblvxbase", "vx80base", made<lblvxbase>()},
    {"cmdrolloverbutton", "vx80base", made<cmdrolloverbutton>()},
    {"vx80combo", "vx80base", made<vx80combo>()},
    {"vx80listbox", "vx80base", made<vx80listbox>()},
    {"vx80textbox", "vx80base", made<vx80textbox>()},
    {"vx80label", "vx80base", made<vx80label>()},
};

}  // namespace

}  // namespace ui
