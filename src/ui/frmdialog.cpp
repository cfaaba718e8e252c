/*
 * Builds a dialog with OK and Cancel buttons and an optional panel, and keeps them in place as the
 * form changes size. The constructor, setInterface and resizeEvent all end in arrange, which hands
 * the present sizes to frmdialogLayout and applies the boxes it returns.
 */
#include "ui/frmdialog.h"

#include <QResizeEvent>

#include "ui/basecontrols.h"
#include "ui/dialoglayout.h"

namespace ui {

namespace {
Box boxOf(const QWidget& w) { return {w.x(), w.y(), w.width(), w.height()}; }
void place(QWidget& w, const Box& b) { w.setGeometry(b.left, b.top, b.width, b.height); }
}  // namespace

void makeOkCancel(QWidget* form, vxcmdbtn*& ok, vxcmdbtn*& cancel) {
  // Both buttons are children of `form`, which deletes them; the references only hand back
  // pointers.
  ok = new vxcmdbtn("\\<OK", form);
  ok->setObjectName("cmdOK");
  ok->setDefault(true);
  cancel = new vxcmdbtn("\\<Cancel", form);
  cancel->setObjectName("cmdCancel");
  cancel->cancel = true;
}

frmdialog::frmdialog(QWidget* parent) : vxform(parent) {
  // A utility window: window managers give it the smaller title bar.
  setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Tool);
  setCaption("Form");
  makeOkCancel(this, cmdOK, cmdCancel);
  // Sized before arrange, because the layout moves the buttons but keeps their width and height.
  for (vxcmdbtn* b : {cmdOK, cmdCancel}) b->resize(84, 27);
  connect(cmdOK, &QPushButton::clicked, this, [this] { onOK(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { onCancel(); });
  resize(375, 250);
  // Qt holds back the resize event of a hidden widget until it is shown, so the first placing is
  // done here.
  arrange();
}

void frmdialog::setInterface(QWidget* panel) {
  if (QWidget* old = interfacePanel()) old->deleteLater();
  panel->setParent(this);
  panel->setObjectName("Interface");
  // The panel comes before the buttons in the tab order, as it would had it been made first.
  QWidget::setTabOrder(panel, cmdOK);
  QWidget::setTabOrder(cmdOK, cmdCancel);
  arrange();
}

// Found by its object name among the direct children, so a widget of that name deeper inside the
// panel is not taken; null until setInterface gives one.
QWidget* frmdialog::interfacePanel() const { return findChild<QWidget*>("Interface", Qt::FindDirectChildrenOnly); }

void frmdialog::resizeEvent(QResizeEvent* event) {
  vxform::resizeEvent(event);
  arrange();
}

void frmdialog::arrange() {
  QWidget* panel = interfacePanel();
  DialogLayout l = frmdialogLayout(width(), height(), boxOf(*cmdOK), boxOf(*cmdCancel),
                                   panel ? std::optional(boxOf(*panel)) : std::nullopt);
  place(*cmdOK, l.ok);
  place(*cmdCancel, l.cancel);
  if (panel && l.panel) place(*panel, *l.panel);
}

}  // namespace ui
